/*
 * Sorts a host error number into a HostFailure through the platform layer, then picks the run
 * error code for it; the code is returned, not raised.
 */
#include "errors/device_failure.h"

#include "errors/run_error.h"
#include "platform/host_failure.h"

namespace ranker {

std::optional<std::uint16_t> deviceFailureCode(int hostError) {
  using platform::HostFailure;
  switch (platform::classifyHostError(hostError)) {
    case HostFailure::writeProtected:
    case HostFailure::lockViolation: return kPermissionDenied;
    case HostFailure::unitMissing: return kDeviceUnavailable;
    case HostFailure::outOfPaper: return kOutOfPaper;
    case HostFailure::writeFault: return kDeviceFault;
    case HostFailure::diskNotReady: return kDiskNotReady;
    case HostFailure::mediumUnknown: return kDiskMediaError;
    case HostFailure::deviceNotReady: return kDeviceTimeout;
    case HostFailure::deviceError: return kDeviceIoError;
    // Every other class gives no code, so a caller must test the optional before using it.
    default: return std::nullopt;
  }
}

}  // namespace ranker
