#include "host/sheet/planilha.h"

#include <charconv>

namespace nrw {

TnCtbDMPlanilha::TnCtbDMPlanilha(TObject* owner, std::unique_ptr<TAction> action)
    : FOwner(owner), FAction(std::move(action)) {}

TnCtbDMPlanilha::~TnCtbDMPlanilha() = default;

TnCtbDMPlanilha* TnCtbDMPlanilha::Resolver(const std::string& handleText) {
  int32_t h = 0;
  const char* b = handleText.data();
  const char* e = b + handleText.size();
  auto [p, ec] = std::from_chars(b, e, h);
  if (ec != std::errc() || p != e || h <= 0) return nullptr;
  return HandleRegistry::ResolveAs<TnCtbDMPlanilha>(h);
}

}  // namespace nrw
