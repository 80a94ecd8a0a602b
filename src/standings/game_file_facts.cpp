#include "standings/game_file_facts.h"

#include <string_view>

#include "input/file_opening.h"
#include "platform/host_failure.h"

namespace ranker {
namespace {

// The name the lookup takes: `name` itself, or the first in byte order of
// those equal to it ignoring letter case.
std::string lookedUpName(int directoryFd, const char* name) {
  int err = 0;
  const platform::FileHandle file = platform::openForReading(directoryFd, name, err);
  if (file != platform::kNoFile) platform::closeFile(file);
  if (file != platform::kNoFile || platform::classifyHostError(err) != platform::HostFailure::missingFile) return name;
  std::string found = fileNamedIgnoringCase(directoryFd, name);
  return found.empty() ? std::string(name) : found;
}

}  // namespace

std::optional<std::string> openFailureCause(int directoryFd, const char* name) {
  const std::string found = lookedUpName(directoryFd, name);
  // Asked before the open, because POSIX lets a directory be opened for reading, which would pass
  // here for success.
  if (platform::isDirectory(directoryFd, found)) return "is a directory";
  int err = 0;
  const platform::FileHandle file = platform::openForReading(directoryFd, found, err);
  if (file != platform::kNoFile) {
    platform::closeFile(file);
    return std::nullopt;
  }
  // "Permission denied" -> "permission denied".
  std::string cause = platform::hostErrorText(err);
  if (!cause.empty() && cause[0] >= 'A' && cause[0] <= 'Z') cause[0] = static_cast<char>(cause[0] - 'A' + 'a');
  return cause;
}

std::optional<LineFacts> lineFactsOf(platform::FileHandle file, bool firstLineOnly) {
  LineFacts facts;
  char block[64 * 1024];
  std::uint64_t offset = 0;
  bool lineHasData = false;  // the line being read holds a byte other than a blank
  bool inLine = false;       // bytes after the last line end
  bool lastLineEmpty = false;
  bool afterCr = false;
  for (;;) {
    int err = 0;
    const std::ptrdiff_t n = platform::readFileAt(file, block, sizeof block, offset, err);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    offset += static_cast<std::uint64_t>(n);
    const std::string_view bytes(block, static_cast<std::size_t>(n));
    const std::size_t end = bytes.find('\x1A');
    for (const char c : bytes.substr(0, end)) {
      // Past the first line end (and the LF of its CR LF).
      if (firstLineOnly && facts.lines > 0 && !(afterCr && c == '\n')) return facts;
      if (c == '\n' && afterCr) {  // the LF of a CR LF: the line has ended at the CR
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\n' || c == '\r') {
        if (c == '\n') facts.lfLineEnds = true;
        ++facts.lines;
        lastLineEmpty = !lineHasData;
        lineHasData = inLine = false;
      } else {
        inLine = true;
        if (c != ' ' && c != '\t' && c != '\0') lineHasData = true;
      }
    }
    if (end != std::string_view::npos) break;
  }
  if (inLine) {
    ++facts.lines;
    lastLineEmpty = !lineHasData;
  }
  facts.endsInEmptyLine = facts.lines > 0 && lastLineEmpty;
  return facts;
}

std::optional<std::string> directoryNameOf(int directoryFd) { return platform::directoryName(directoryFd); }

std::optional<std::int64_t> modificationTime(platform::FileHandle file) {
  const std::optional<platform::FileFacts> facts = platform::fileFacts(file);
  if (!facts || facts->kind != platform::FileKind::regular) return std::nullopt;
  return facts->modified;
}

}  // namespace ranker
