// Finding and opening a data file by the name a program gives: upper-cased,
// found ignoring letter case, device names and wildcards refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/file_identity.h"

namespace ranker {

// Whether `name` is one of the reserved device names ("KYBD:", "COM1:", ...),
// in any letter case, with anything after the colon.
bool isDeviceName(std::string_view name);
// Whether `name` can name a file: no wildcard and no NUL byte.
bool isValidFileName(std::string_view name);

// The path of the file in the directory of `path` (relative to
// `directoryFd`) whose name equals the last part of `path` ignoring ASCII
// letter case, the first in byte order; empty when there is none.
std::string fileNamedIgnoringCase(int directoryFd, std::string_view path);

// Opens the existing file `name`, relative to `directoryFd`, for reading and
// returns its handle. The name is upper-cased first; when no such file
// exists, a file of the same directory whose name matches ignoring letter
// case is taken (the first in byte order). A FIFO without a writer does not
// hang the open. Fails with the errors of openFailureCode, and 75 for a directory.
struct OpenedFile {
  platform::FileHandle handle = platform::kNoFile;
  std::optional<FileIdentity> identity;  // a regular file's
  // The run error of a failed open (fd -1), for the caller to raise once
  // this function's frame (the names, the file's status) is gone; 0 when
  // the file is open.
  std::uint16_t failure = 0;
};
OpenedFile openDataFile(int directoryFd, std::string_view name);

}  // namespace ranker
