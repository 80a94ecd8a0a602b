// Error routes and the one way the program ends.
//
// A raised RunError abandons the statement in progress. If the code is 1..255,
// no handler is running and a route is installed, the route's handler runs
// (it prints its message and ends the program). Otherwise the untrapped-error
// report is written straight to standard output and the program ends. Either
// way the exit status is 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "errors/run_error.h"
#include "run/run_context.h"

namespace ranker {

// Thrown by endProgram to leave the run; carries the exit status.
struct ProgramExit {
  int status;
};

// The 8-character module name shown in the untrapped-error report.
inline constexpr char kModuleName[] = "RANKER  ";

// Replaces the installed route (there is one slot; routes do not stack).
// The printer's gathered bytes are handed on first, under the old route.
void installErrorRoute(RunContext& rt, std::function<void()> handler);
// Steps run by every raise, in order of registration, before the route is chosen.
void addErrorResetStep(RunContext& rt, std::function<void()> step);
// Steps run when the program ends, in order of registration.
void addTerminationStep(RunContext& rt, std::function<void()> step);

// Ends the program: the printer's gathered bytes handed on (a device failure
// on them is raised like any other), termination steps, the end-of-run
// prompt after an untrapped error on a console, the platform given back,
// exit status 0.
[[noreturn]] void endProgram(RunContext& rt);

// Runs `body` with run errors handled as raises, and returns the exit
// status. A body that returns ends the program as endProgram does (the
// normal end, with nothing thrown). Nothing escapes it.
int runWithErrorRoutes(RunContext& rt, const std::function<void()>& body);

// The text line of the untrapped-error report, which stands between two CR LF
// pairs; for code 11 raised at step 12 in the first record:
//   "Division by zero in line No line number in module RANKER   at address 000C:0001"
std::string untrappedErrorText(std::uint16_t code, StatementLocation where);

}  // namespace ranker
