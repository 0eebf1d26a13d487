// A request to stop the running print, made by the user (Ctrl-C, SIGTERM,
// SIGHUP) from a signal handler or from another thread. The engine, the
// providers and the data layer look at it where a run spends its time
// (every section printed, every provider run, every block of rows read,
// every few thousand steps of a SQLite statement) and raise
// EInterrupcao, which no module is meant to catch: the run unwinds and
// its output is dropped.
#pragma once
#include "host/core/exception.h"

namespace nrw {

class EInterrupcao : public Exception {
public:
  EInterrupcao();
  ~EInterrupcao() override;
};

// Async-signal-safe: a lock-free atomic store, then the registered stops of
// work running elsewhere (a statement on a database server).
void PedirInterrupcao() noexcept;

// A stop for work that does not run in this process, so that no check of
// ours would see the request until it ends: a long statement on a database
// server. PedirInterrupcao calls every registered one, possibly from a
// signal handler, so it must be async-signal-safe.
using TParadaExterna = void (*)(void* contexto) noexcept;
// Registers a stop; answers its slot, or -1 when every slot is taken (the
// work then stops only when it ends by itself).
int RegistrarParadaExterna(TParadaExterna parada, void* contexto) noexcept;
// Removes a stop: on return no call of it runs or will start (a call running
// on another thread is waited for), so its context may be freed.
void RemoverParadaExterna(int slot) noexcept;
// Whether a stop was asked for since the last LimparInterrupcao.
bool InterrupcaoPedida() noexcept;
void LimparInterrupcao() noexcept;
// Raises EInterrupcao when a stop was asked for.
inline void VerificarInterrupcao() {
  if (InterrupcaoPedida()) throw EInterrupcao();
}

}  // namespace nrw
