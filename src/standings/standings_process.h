// A whole run of ranker-standings: the command line, the reading of the
// game and the chosen format, as a function over a directory and two sinks
// that returns the exit status (0, 1 for a failure, 2 for bad usage).
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "console/output_sink.h"
#include "input/file_identity.h"
#include "platform/files.h"

namespace ranker {

struct StandingsSetup {
  std::span<const char* const> arguments;  // after the program's name
  // The current directory, where DIRECTORY is looked up.
  int baseDirectoryFd = platform::kCurrentDirectory;
  OutputSink out;                          // standard output
  OutputSink err;                          // standard error: "ranker-standings: " and the message, LF
  std::optional<FileIdentity> outputFile;  // standard output, when it is a regular file
  // Whether the console window goes with the process (a double-click): a
  // run without arguments then ends with closingWindowText on `out` and
  // waitForKey.
  std::function<bool()> windowClosesAtEnd;
  std::function<void()> waitForKey;
};

int runStandings(const StandingsSetup& setup);

// The real process: standard output and error, the current directory.
int runStandingsOnConsole(std::span<const char* const> arguments);

}  // namespace ranker
