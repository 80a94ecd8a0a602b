// The state of one run of the program that the error machinery works on: the
// error state, the console printer and the console facts of start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "console/console_printer.h"

namespace ranker {

// Where a raised error stood: which statement of the driver was running. The
// untrapped-error report prints it as "SSSS:OOOO" in upper-case hexadecimal:
// SSSS is the number of the driver's step and OOOO how many times that step
// had begun (the field number in the configuration file, the record number
// in the winners file, 1 for the steps that run once), at most FFFF.
struct StatementLocation {
  std::uint16_t step = 0;
  std::uint32_t repeat = 0;  // not held at 0xFFFF: the report holds it there
};

struct ErrorState {
  std::function<void()> routeHandler;  // none until a route is installed
  bool handlingError = false;
  bool reportingUntrapped = false;  // the untrapped-error report has begun
  std::uint16_t currentErrorCode = 0;
  StatementLocation errorLocation;
  StatementLocation statement;  // the statement in progress
  std::vector<std::function<void()>> errorResetSteps;
  std::vector<std::function<void()>> terminationSteps;
};

// The console as the end of the run needs it.
struct ConsoleInput {
  bool stdinIsConsole = false;
  bool stdoutIsConsole = false;  // a terminal, a dumb one too
  // Pauses briefly, discards the keys typed so far, waits for one key read
  // without echo and restores the terminal settings.
  std::function<void()> waitForKey;
  // Gives back whatever start-up took over of the platform.
  std::function<void()> releasePlatform;
};

// The printer points into itself: a run context stays where it was made.
struct RunContext {
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  ErrorState errors;
  ConsolePrinter printer;
  ConsoleInput console;
};

}  // namespace ranker
