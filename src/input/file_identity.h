// Which file a handle is, so that two handles can be told to be the same
// file: the device and the file's number on it.
#pragma once

#include <optional>

#include "platform/files.h"

namespace ranker {

using FileIdentity = platform::FileIdentity;

// The identity of the regular file open on `handle`; nothing for any other
// kind of file (a terminal, a pipe, a device) or a handle that is not open.
std::optional<FileIdentity> regularFileIdentity(platform::FileHandle handle);

}  // namespace ranker
