// How the host's failures to open, read and close a file map onto run errors.
#pragma once

#include <cstdint>
#include <string_view>

namespace ranker {

// The run error for a failed open with the host error number `hostError`
// (platform/files.h); on POSIX, by errno:
//
//   ENOENT, file missing                       53 "File not found"
//   ENOENT, a directory of the path missing    76 "Path not found"
//   ENOTDIR (a path component is no directory) 76 "Path not found"
//   EACCES, EPERM (access refused)             75 "Path/File access error"
//   EISDIR (a directory in place of the file)  75 "Path/File access error"
//   ETXTBSY, EAGAIN (a lock held by another)   70 "Permission denied"
//   ENAMETOOLONG                               64 "Bad file name"
//   ENOMEM                                     7 "Out of memory"
//   a device failure (EIO, ENXIO, ...)         its device-failure error (57, 68, ...)
//   anything else (ELOOP, EMFILE, ...)         53 "File not found"
//
// Whatever the host's own numbers, a sharing or lock violation held by
// another process is 70 and a missing directory 76 (platform/host_failure.h).
// `parentExists` tells the cases of a missing file apart.
std::uint16_t openFailureCode(int hostError, bool parentExists);

// The run error for a failed read or close: a device failure's own error,
// otherwise 75 "Path/File access error".
std::uint16_t readFailureCode(int hostError);

}  // namespace ranker
