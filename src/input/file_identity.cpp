#include "input/file_identity.h"

#include <sys/stat.h>

namespace ranker {

std::optional<FileIdentity> regularFileIdentity(int fd) {
  struct stat facts {};
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  return FileIdentity{facts.st_dev, facts.st_ino};
}

}  // namespace ranker
