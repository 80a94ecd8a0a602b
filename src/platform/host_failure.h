// The kinds of failure that the host reports for a file or device operation,
// whatever its own numbers for them are.
#pragma once

#include <cstdint>

namespace ranker::platform {

enum class HostFailure : std::uint8_t {
  missingFile,       // no such file (the directory may be missing too)
  missingDirectory,  // a directory of the path does not exist, or is a file
  accessRefused,     // the file's permissions, or a directory in its place
  sharingViolation,  // another process holds the file without sharing it
  nameTooLong,
  outOfMemory,
  // Device failures:
  lockViolation,  // a range of the file that another process has locked
  writeProtected,
  unitMissing,
  outOfPaper,
  writeFault,
  diskNotReady,
  mediumUnknown,
  deviceNotReady,
  deviceError,
  // Anything else (too many open files, a loop of links, a full disk, ...).
  other,
};

// The kind of the host error number `hostError` (see files.h).
HostFailure classifyHostError(int hostError);

}  // namespace ranker::platform
