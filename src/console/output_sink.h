// Where the program's standard output goes: a function that writes bytes.
#pragma once

#include <functional>
#include <string_view>

namespace ranker {

// Writes all of `bytes` and returns 0, or returns the errno of the failure
// (bytes may then be lost). The process writes to file descriptor 1; tests
// collect the bytes in memory.
using OutputSink = std::function<int(std::string_view bytes)>;

// The sink for file descriptor `fd`: retries short writes and EINTR, and on
// a non-blocking descriptor waits (poll) while it is not writable.
OutputSink fileDescriptorSink(int fd);

}  // namespace ranker
