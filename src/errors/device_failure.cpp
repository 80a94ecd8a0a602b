#include "errors/device_failure.h"

#include <cerrno>

#include "errors/run_error.h"

namespace ranker {

std::optional<std::uint16_t> deviceFailureCode(int err) {
  switch (err) {
    case EIO: return kDeviceIoError;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    case ETIMEDOUT: return kDeviceTimeout;
    case ENOMEDIUM: return kDiskNotReady;
    case EMEDIUMTYPE: return kDiskMediaError;
    case EROFS: return kPermissionDenied;
    default: return std::nullopt;
  }
}

}  // namespace ranker
