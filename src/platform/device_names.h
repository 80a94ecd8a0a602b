// Names that the host takes for one of its devices, not a file, wherever
// they stand: on Windows "NUL", "CON", "PRN", "AUX", "COM1" to "COM9" and
// "LPT1" to "LPT9", in any letter case, with or without an extension or a
// colon ("nul", "CON:", "com1.txt"). POSIX has none: its devices have paths
// of their own (/dev/null).
#pragma once

#include <string_view>

namespace ranker::platform {

enum class DeviceName {
  none,     // a file's name
  discard,  // the device that takes what is written and keeps nothing ("NUL")
  other,    // another device; a file of that name, made past the system's
            // device names, could not be deleted in Explorer
};

// What the last component of `path` names: "out\\NUL" and "NUL" are the
// discarding device, "nul.html" and "CON" other devices on Windows.
DeviceName deviceNamed(std::string_view path);

}  // namespace ranker::platform
