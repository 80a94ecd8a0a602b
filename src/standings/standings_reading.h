// Reads a game directory as the report does (the same file lookup, fields
// and conversions, in the same order) and hands on its standings one
// record at a time, in file order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "input/file_identity.h"
#include "platform/files.h"
#include "report/standing.h"

namespace ranker {

struct StandingEntry {
  std::uint32_t position = 0;  // 1 for the file's first record
  std::string_view nameBytes;  // valid during the call that receives it
  Standing standing;
  std::uint32_t shown = 0;  // 1 for the first entry written (the reading leaves it 0)
  std::uint32_t place = 0;  // in the standings, when sorted by points: equal points share one
};

// What is known once both files are open and checked.
struct StandingsFacts {
  float pointsPerRank = 0;
  // WINNERS.VXM's last modification, in seconds since 1970 (UTC); nothing
  // when it is not a regular file.
  std::optional<std::int64_t> winnersModified;
};

struct StandingsReceiver {
  std::function<void(float pointsPerRank)> pointsPerRank;  // once VXM.CFG is read
  std::function<void(const StandingsFacts&)> begin;        // once WINNERS.VXM is open, before the first entry
  std::function<void(const StandingEntry&)> entry;
  // Once every record has been read: a word on something the reading did
  // not fail on but that the user should know ("WINNERS.VXM: its line
  // ends are LF, ...").
  std::function<void(const std::string&)> warning;
};

struct StandingsReading {
  int directoryFd = platform::kCurrentDirectory;
  // How messages name the files: "" or a directory with its trailing
  // separator ('/', or on Windows a backslash).
  std::string fileNamePrefix;
  // Standard output, when it is a regular file, and the file the output
  // replaces: reading a game file that is either fails before anything is
  // written.
  std::optional<FileIdentity> outputFile;
  std::optional<FileIdentity> replacedFile;
};

// Reads the whole game and returns nothing when every record was read, or
// the message of the failure, which names the file and the cause:
//   "VXM.CFG: not found", "VXM.CFG: fewer than 25 fields",
//   "VXM.CFG: points per rank is 0", "VXM.CFG: is a directory",
//   "WINNERS.VXM: record 12 is cut short: the file ends in line 12",
// with a hint where the file's line ends are LF, or it ends in an empty line:
//   "VXM.CFG: fewer than 25 fields; its line ends are LF, and the game's files need CR LF".
// Entries before a failure have been handed on. Throws what the receiver
// throws, and std::bad_alloc.
std::optional<std::string> readStandings(const StandingsReading& reading, const StandingsReceiver& receiver);

}  // namespace ranker
