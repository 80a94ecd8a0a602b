// What the standings' messages and page tell about a game file beyond what
// the reading found: the cause of a failed open, the lines of the file and
// their line ends, its modification time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace ranker {

// Why the file the reading looks up as `name` in `directoryFd` (upper-case
// first, then ignoring letter case) cannot be opened: "is a directory",
// "permission denied", ...; nothing when it can be opened after all.
std::optional<std::string> openFailureCause(int directoryFd, const char* name);

// The lines of a file's data (up to a 0x1A byte, as the reading has it),
// as an editor counts them: LF, CR LF and a lone CR each end a line.
struct LineFacts {
  std::uint64_t lines = 0;       // the line the data ends in: "a\r\nb" and "a\r\nb\r\n" end in line 2
  bool lfLineEnds = false;       // some line ends in LF without CR
  bool endsInEmptyLine = false;  // the last line holds nothing but blanks
};
// The facts of the file open on `file`, read from its start (the handle's
// position is left alone); nothing when it cannot be read. With
// `firstLineOnly`, the reading stops at the first line end, whose kind
// lfLineEnds then tells.
std::optional<LineFacts> lineFactsOf(platform::FileHandle file, bool firstLineOnly = false);

// The last component of the directory open on `directoryFd`
// (platform::kCurrentDirectory: the current one), as the system names it: "vexmoor" for /srv/vexmoor;
// nothing when it cannot be told, or for the root.
std::optional<std::string> directoryNameOf(int directoryFd);

// The last modification of the regular file open on `file`, in seconds
// since 1970; nothing for any other kind of file.
std::optional<std::int64_t> modificationTime(platform::FileHandle file);

}  // namespace ranker
