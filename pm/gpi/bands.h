// Large blits split their rows into bands over a few worker threads and the calling thread; each
// band writes rows of its own, and the call returns when every band is done. Bands run on the
// caller alone in a process made by fork (it has no workers) and while another caller's bands run.
#pragma once

#include <functional>

#include "pm/pmtypes.h"

namespace pm::gpi {

// Calls band(a, b) for consecutive ranges [a, b) covering [first, last), each at least minRows
// long (but the last).
void ForBands(LONG first, LONG last, LONG minRows, const std::function<void(LONG, LONG)>& band);

}  // namespace pm::gpi
