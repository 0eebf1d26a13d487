#include "host/core/interrupcao.h"

#include <atomic>
#include <thread>

namespace nrw {

namespace {
std::atomic<bool> gPedida{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Slots of the external stops: 0 free, 1 being filled or removed, 2 ready
// to be called. A call reads the function and the context only once the
// slot shows 2, and counts itself in gParadasEmCurso while it runs.
constexpr int kParadas = 32;
struct TSlotParada {
  std::atomic<int> Estado{0};
  std::atomic<TParadaExterna> Parada{nullptr};
  std::atomic<void*> Contexto{nullptr};
};
TSlotParada gParadas[kParadas];
std::atomic<int> gParadasEmCurso{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<void*>::is_always_lock_free &&
                  std::atomic<TParadaExterna>::is_always_lock_free,
              "read from a signal handler");
}  // namespace

EInterrupcao::EInterrupcao() : Exception("Impressão interrompida pelo usuário.") {}
EInterrupcao::~EInterrupcao() = default;

void PedirInterrupcao() noexcept {
  gPedida.store(true, std::memory_order_seq_cst);
  gParadasEmCurso.fetch_add(1, std::memory_order_seq_cst);
  for (TSlotParada& s : gParadas)
    if (s.Estado.load(std::memory_order_seq_cst) == 2) {
      TParadaExterna f = s.Parada.load(std::memory_order_seq_cst);
      void* c = s.Contexto.load(std::memory_order_seq_cst);
      if (f) f(c);
    }
  gParadasEmCurso.fetch_sub(1, std::memory_order_seq_cst);
}

int RegistrarParadaExterna(TParadaExterna parada, void* contexto) noexcept {
  for (int i = 0; i < kParadas; ++i) {
    int livre = 0;
    if (!gParadas[i].Estado.compare_exchange_strong(livre, 1, std::memory_order_seq_cst)) continue;
    gParadas[i].Parada.store(parada, std::memory_order_seq_cst);
    gParadas[i].Contexto.store(contexto, std::memory_order_seq_cst);
    gParadas[i].Estado.store(2, std::memory_order_seq_cst);
    return i;
  }
  return -1;
}

void RemoverParadaExterna(int slot) noexcept {
  if (slot < 0 || slot >= kParadas) return;
  gParadas[slot].Estado.store(1, std::memory_order_seq_cst);
  // A call that saw the slot ready may still be running on another thread
  // (on this thread a signal handler ends before we go on).
  while (gParadasEmCurso.load(std::memory_order_seq_cst) > 0) std::this_thread::yield();
  gParadas[slot].Parada.store(nullptr, std::memory_order_seq_cst);
  gParadas[slot].Contexto.store(nullptr, std::memory_order_seq_cst);
  gParadas[slot].Estado.store(0, std::memory_order_seq_cst);
}
bool InterrupcaoPedida() noexcept { return gPedida.load(std::memory_order_relaxed); }
void LimparInterrupcao() noexcept { gPedida.store(false, std::memory_order_relaxed); }

}  // namespace nrw
