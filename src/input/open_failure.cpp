/*
 * Maps host error numbers to run errors. A failed open is sorted by the platform's failure class
 * first and by device failure second; a failed read goes straight to the device failures.
 */
#include "input/open_failure.h"

#include "errors/device_failure.h"
#include "errors/run_error.h"
#include "platform/host_failure.h"

namespace ranker {

std::uint16_t openFailureCode(int hostError, bool parentExists) {
  using platform::HostFailure;
  switch (platform::classifyHostError(hostError)) {
    case HostFailure::missingFile: return parentExists ? kFileNotFound : kPathNotFound;
    case HostFailure::missingDirectory: return kPathNotFound;
    case HostFailure::accessRefused: return kPathFileAccessError;
    case HostFailure::sharingViolation: return kPermissionDenied;
    case HostFailure::nameTooLong: return kBadFileName;
    case HostFailure::outOfMemory: return kOutOfMemory;
    default: break;
  }
  // Only classes without a case above get here; what is no device failure either becomes
  // kFileNotFound.
  if (auto code = deviceFailureCode(hostError)) return *code;
  return kFileNotFound;
}

std::uint16_t readFailureCode(int hostError) {
  if (auto code = deviceFailureCode(hostError)) return *code;
  return kPathFileAccessError;
}

}  // namespace ranker
