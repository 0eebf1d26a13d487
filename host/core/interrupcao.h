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

// Async-signal-safe (a lock-free atomic store).
void PedirInterrupcao() noexcept;
// Whether a stop was asked for since the last LimparInterrupcao.
bool InterrupcaoPedida() noexcept;
void LimparInterrupcao() noexcept;
// Raises EInterrupcao when a stop was asked for.
inline void VerificarInterrupcao() {
  if (InterrupcaoPedida()) throw EInterrupcao();
}

}  // namespace nrw
