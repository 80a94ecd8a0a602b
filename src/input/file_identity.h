// Which file a descriptor is, so that two descriptors can be told to be the
// same file: the device and the inode.
#pragma once

#include <optional>
#include <sys/types.h>

namespace ranker {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the regular file open on `fd`; nothing for any other kind
// of file (a terminal, a pipe, a device) or a descriptor that is not open.
std::optional<FileIdentity> regularFileIdentity(int fd);

}  // namespace ranker
