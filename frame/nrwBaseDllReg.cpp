/*
 * Holds the registered class pointer, null before any constructor runs, so a main block's
 * registration is never overwritten.
 */
#include "frame/nrwBaseDllReg.h"

namespace nrw {
const TnrwBaseDllClass* FClassDll = nullptr;
}  // namespace nrw

extern "C" {

__attribute__((visibility("default"))) const nrw::TnrwBaseDllClass* ClassDll() { return nrw::FClassDll; }

__attribute__((visibility("default"))) void Imprimir(int32_t Report) {
  nrw::ImprimirRelatorio(nrw::FClassDll, Report);
}

}
