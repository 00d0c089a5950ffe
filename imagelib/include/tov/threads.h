// The worker threads of the operations that split large images into bands of rows.
#pragma once

extern "C" {

// Threads an operation may use, the calling one included; 0 means one per processor (the default).
// Returns the count before the call. Results are the same for every count.
int TovSetThreads(int count);

}  // extern "C"
