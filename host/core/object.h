// The root of every host object that can be referred to by number, and the
// registry that hands out those numbers.
//
// Callers of the modules pass objects as 32-bit signed integers (the argument
// of Imprimir; the parameters "pReferReport", "pClientRefer", "pCabecalho",
// "pDados"; script arguments). A 64-bit address does not fit in 32 bits, and a
// number must never be dereferenced anyway, so every such object registers
// itself here and is passed by its handle. Resolving a handle checks that the
// object is alive and of the asked type.
#pragma once
#include <cstdint>
#include <string>

namespace nrw {

class TObject {
public:
  TObject();
  TObject(const TObject&);
  TObject& operator=(const TObject&);
  virtual ~TObject();

  // The object's handle: a positive 32-bit number, unique while the object lives.
  int32_t Handle() const { return FHandle; }
  // The handle as decimal text, the form object references take in parameters.
  std::string HandleText() const;

private:
  int32_t FHandle;
};

namespace HandleRegistry {
// The live object behind a handle, or nullptr (0, unknown or freed handle).
TObject* Resolve(int32_t handle);
// The object behind a handle when it is a T (or a descendant), else nullptr.
template <class T> T* ResolveAs(int32_t handle) { return dynamic_cast<T*>(Resolve(handle)); }
// Number of live registered objects (tests use it to see that nothing leaks).
std::size_t LiveCount();
}  // namespace HandleRegistry

}  // namespace nrw
