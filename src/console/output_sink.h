// Where the program's standard output goes: a function that writes bytes.
#pragma once

#include <functional>
#include <string_view>

#include "platform/files.h"

namespace ranker {

// Writes all of `bytes` and returns 0, or returns the host error of the
// failure (bytes may then be lost). The process writes to its standard
// output; tests collect the bytes in memory.
using OutputSink = std::function<int(std::string_view bytes)>;

// The sink for the open file `fd` (platform::writeAll): retries short and
// interrupted writes, and waits while a non-blocking one is not writable.
OutputSink fileDescriptorSink(platform::FileHandle fd);

}  // namespace ranker
