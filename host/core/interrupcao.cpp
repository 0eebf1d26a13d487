#include "host/core/interrupcao.h"

#include <atomic>

namespace nrw {

namespace {
std::atomic<bool> gPedida{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

EInterrupcao::EInterrupcao() : Exception("Impressão interrompida pelo usuário.") {}
EInterrupcao::~EInterrupcao() = default;

void PedirInterrupcao() noexcept { gPedida.store(true, std::memory_order_relaxed); }
bool InterrupcaoPedida() noexcept { return gPedida.load(std::memory_order_relaxed); }
void LimparInterrupcao() noexcept { gPedida.store(false, std::memory_order_relaxed); }

}  // namespace nrw
