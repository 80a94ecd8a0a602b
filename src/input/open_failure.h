// How the host's failures to open, read and close a file map onto run errors.
#pragma once

#include <cstdint>
#include <string_view>

namespace ranker {

// The run error for a failed open with the host error number `hostError`
// (platform/files.h), by its kind (platform/host_failure.h, which says
// which host numbers are which):
//
//   missingFile                    53 "File not found", or 76 "Path not
//                                  found" when the file's directory is
//                                  missing too (`parentExists` false)
//   missingDirectory               76 "Path not found"
//   accessRefused                  75 "Path/File access error"
//   sharingViolation               70 "Permission denied"
//   nameTooLong                    64 "Bad file name"
//   outOfMemory                    7 "Out of memory"
//   a device failure               its error (errors/device_failure.h)
//   anything else                  53 "File not found"
std::uint16_t openFailureCode(int hostError, bool parentExists);

// The run error for a failed read or close: a device failure's own error,
// otherwise 75 "Path/File access error".
std::uint16_t readFailureCode(int hostError);

}  // namespace ranker
