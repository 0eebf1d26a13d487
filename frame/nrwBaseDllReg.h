// The module frame: the class reference every module registers when it is
// loaded, and the two functions it exports by name.
//
//   ClassDll()        the module's report class (its virtual constructor)
//   Imprimir(Report)  prints on the host's report, given by its 32-bit handle
//
// A module's report unit ends with NRW_MAIN_BLOCK(TnRptX): the library's
// main block, whose one statement stores the report class in FClassDll.
#pragma once
#include <cstdint>

#include "host/report/basedll.h"

extern "C" {
const nrw::TnrwBaseDllClass* ClassDll();
void Imprimir(int32_t Report);
}

namespace nrw {
// The module's one global: its report class, set once at load.
extern const TnrwBaseDllClass* FClassDll;
}  // namespace nrw

#define NRW_MAIN_BLOCK(Cls)                                                          \
  namespace {                                                                        \
  const ::nrw::TnrwBaseDllClass Cls##ClassRef = {                                    \
      #Cls, [](::nrw::TnrwReport* r) -> ::nrw::TnrwBaseDll* { return new Cls(r); }}; \
  struct Cls##MainBlock {                                                            \
    Cls##MainBlock() { ::nrw::FClassDll = &Cls##ClassRef; }                          \
  } Cls##MainBlockRun;                                                               \
  }
