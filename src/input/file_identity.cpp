/*
 * Asks the platform for an open handle's facts and passes on the identity only for regular files.
 */
#include "input/file_identity.h"

namespace ranker {

std::optional<FileIdentity> regularFileIdentity(platform::FileHandle handle) {
  const std::optional<platform::FileFacts> facts = platform::fileFacts(handle);
  if (!facts || facts->kind != platform::FileKind::regular) return std::nullopt;
  return facts->identity;
}

}  // namespace ranker
