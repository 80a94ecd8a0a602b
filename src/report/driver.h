// The main sequence: the configuration phase takes the points per rank from
// "VXM.CFG", the report phase prints the ranking list from "WINNERS.VXM".
// Each phase has its error route with a fixed message.
#pragma once

#include <optional>

#include "input/field_reader.h"
#include "input/file_identity.h"
#include "report/game_files.h"
#include "report/program_variables.h"
#include "run/run_context.h"

namespace ranker {

inline constexpr char kConfigFailureText[] = "VXM.CFG Not Found";
inline constexpr char kWinnersFailureText[] = "NO RANKINGS";

// Everything one run owns. The clean-up steps of start-up point at its
// reader, its printer into itself: a program stays where it was made.
struct Program {
  // The reader looks its files up relative to `directoryFd`. It is made in
  // place: a reader is large (its channel table), too large for a
  // temporary on a small stack.
  explicit Program(int directoryFd = platform::kCurrentDirectory) : reader(directoryFd) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  RunContext rt;
  FieldReader reader;
  ProgramVariables vars;
  // Standard output, when it is a regular file: a data file that turns out
  // to be the same file is never written to.
  std::optional<FileIdentity> outputFile;
};

// Runs the main sequence inside runWithErrorRoutes: a failure ends the
// program in its route's handler (endProgram throws ProgramExit), the
// normal end returns and runWithErrorRoutes ends the program.
void runRanker(Program& program);

}  // namespace ranker
