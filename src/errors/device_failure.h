// Which failures of the operating system count as device failures, and the
// run error each one raises.
#pragma once

#include <cstdint>
#include <optional>

namespace ranker {

// The run error for a device failure reported as `hostError` (a host error
// number, platform/files.h), by its kind (platform/host_failure.h, which
// says which host numbers are which), or nothing when it is not a device
// failure (a missing file, a refused access, a full disk, a closed pipe:
// those are handled where they occur):
//
//   deviceError                    57 "Device I/O error"
//   unitMissing                    68 "Device unavailable"
//   deviceNotReady                 24 "Device timeout"
//   diskNotReady                   71 "Disk not ready"
//   mediumUnknown                  72 "Disk-media error"
//   writeFault                     25 "Device fault"
//   outOfPaper                     27 "Out of paper"
//   writeProtected, lockViolation  70 "Permission denied"
std::optional<std::uint16_t> deviceFailureCode(int hostError);

}  // namespace ranker
