// Which failures of the operating system count as device failures, and the
// run error each one raises.
#pragma once

#include <cstdint>
#include <optional>

namespace ranker {

// The run error for a device failure reported as `hostError` (a host error
// number, platform/files.h), or nothing when it is not a device failure (a
// missing file, a refused access, a full disk, a closed pipe: those are
// handled where they occur). On POSIX, by errno:
//
//   EIO                    57 "Device I/O error" (a failing disk or terminal line)
//   ENXIO, ENODEV          68 "Device unavailable" (the unit does not exist)
//   ETIMEDOUT              24 "Device timeout"
//   ENOMEDIUM              71 "Disk not ready"
//   EMEDIUMTYPE            72 "Disk-media error"
//   EROFS                  70 "Permission denied" (write-protected medium)
//
// and a range locked by another process, met while reading, is 70 too.
std::optional<std::uint16_t> deviceFailureCode(int hostError);

}  // namespace ranker
