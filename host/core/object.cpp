#include "host/core/object.h"

#include <unordered_map>

namespace nrw {
namespace {

// Handles start well above small integers so that a stray count or code is
// not mistaken for an object, and grow without reuse within a process.
struct Registry {
  std::unordered_map<int32_t, TObject*> live;
  int32_t next = 0x00100000;
};

Registry& Reg() {
  static Registry r;
  return r;
}

int32_t Register(TObject* obj) {
  Registry& r = Reg();
  if (r.next == INT32_MAX) r.next = 0x00100000;
  while (r.live.count(r.next)) ++r.next;
  int32_t h = r.next++;
  r.live[h] = obj;
  return h;
}

}  // namespace

TObject::TObject() : FHandle(Register(this)) {}
TObject::TObject(const TObject&) : FHandle(Register(this)) {}
TObject& TObject::operator=(const TObject&) { return *this; }
TObject::~TObject() { Reg().live.erase(FHandle); }

std::string TObject::HandleText() const { return std::to_string(FHandle); }

namespace HandleRegistry {
TObject* Resolve(int32_t handle) {
  if (handle == 0) return nullptr;
  auto it = Reg().live.find(handle);
  return it == Reg().live.end() ? nullptr : it->second;
}
std::size_t LiveCount() { return Reg().live.size(); }
}  // namespace HandleRegistry

}  // namespace nrw
