// The work of the SQLite statements of a process, whatever the machine's speed.
#pragma once
#include <cstdint>

namespace nrw {

// The virtual-machine steps the SQLite statements of this process have run
// so far, to the nearest 4096 below (counted by the progress handler, which
// each statement calls every 4096 steps).
uint64_t SQLiteSteps();

}  // namespace nrw
