// What the SQLite connections of a process did, counted whatever the
// machine's speed: the statements' steps, the statements, the closes.
#pragma once
#include <cstdint>

namespace nrw {

// The virtual-machine steps the SQLite statements of this process have run
// so far, to the nearest 4096 below (counted by the progress handler, which
// each statement calls every 4096 steps).
uint64_t SQLiteSteps();

// The statements the SQLite connections of this process have run so far:
// every run of a query, a cursor or a change, one each (a script's
// statements apart). A statement of a few steps, which SQLiteSteps may not
// see, counts here.
uint64_t SQLiteStatements();

// The closes of this process's connections that may remove a -wal (a
// print's, read-only, through a second opening for writing; a writing
// report's; any other opened for writing) so far, and how many of
// them took their turn: held a lock of their own on the database's -wal
// while they closed, so that of two closing at once the second finds the
// first gone and removes the -wal and -shm (a database in WAL mode).
struct TFechamentosSQLite {
  uint64_t Fechamentos = 0;
  uint64_t NaVez = 0;
};
TFechamentosSQLite SQLiteCloses();

}  // namespace nrw
