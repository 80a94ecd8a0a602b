#include "input/open_failure.h"

#include <cerrno>

#include "errors/device_failure.h"
#include "errors/run_error.h"

namespace ranker {

std::uint16_t openFailureCode(int err, bool parentExists) {
  switch (err) {
    case ENOENT: return parentExists ? kFileNotFound : kPathNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kPathFileAccessError;
    case ETXTBSY:
    case EAGAIN: return kPermissionDenied;
    case ENAMETOOLONG: return kBadFileName;
    case ENOMEM: return kOutOfMemory;
    default: break;
  }
  if (auto code = deviceFailureCode(err)) return *code;
  return kFileNotFound;
}

std::uint16_t readFailureCode(int err) {
  if (auto code = deviceFailureCode(err)) return *code;
  return kPathFileAccessError;
}

}  // namespace ranker
