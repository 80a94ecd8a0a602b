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
};

struct StandingsReceiver {
  std::function<void(float pointsPerRank)> pointsPerRank;  // once, before the first entry
  std::function<void(const StandingEntry&)> entry;
};

struct StandingsReading {
  int directoryFd = platform::kCurrentDirectory;
  // How messages name the files: "" or a directory with its trailing '/'.
  std::string fileNamePrefix;
  // Standard output, when it is a regular file: reading a game file that
  // is also the output fails before anything is written.
  std::optional<FileIdentity> outputFile;
};

// Reads the whole game and returns nothing when every record was read, or
// the message of the failure, which names the file and the cause:
//   "VXM.CFG: not found", "VXM.CFG: fewer than 25 fields",
//   "VXM.CFG: points per rank is 0", "WINNERS.VXM: record 12 is cut short".
// Entries before a failure have been handed on. Throws what the receiver
// throws, and std::bad_alloc.
std::optional<std::string> readStandings(const StandingsReading& reading, const StandingsReceiver& receiver);

}  // namespace ranker
