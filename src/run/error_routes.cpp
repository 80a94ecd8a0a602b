#include "run/error_routes.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace ranker {
namespace {

constexpr char kCrLf[] = "\r\n";

void appendHex4(std::string& out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// Written as one piece per line end, each followed by the printer's note of it.
void writeReportLine(RunContext& rt, std::string_view text) {
  writeExternal(rt.printer, text);
  writeExternal(rt.printer, kCrLf);
  noteExternalLineEnd(rt.printer);
}

void showEndOfRunPrompt(RunContext& rt) {
  writeExternal(rt.printer, kCrLf);
  noteExternalLineEnd(rt.printer);
  writeExternal(rt.printer, "Hit any key to return to system");
  if (rt.console.waitForKey) rt.console.waitForKey();
  writeExternal(rt.printer, kCrLf);
  noteExternalLineEnd(rt.printer);
}

// The end of the program from its second step on; the caller then leaves the run.
void finishEnding(RunContext& rt) {
  rt.errors.handlingError = true;
  // A step may itself raise; it then ends the program again from the top,
  // so each step is taken off the list before it runs.
  while (!rt.errors.terminationSteps.empty()) {
    auto step = std::move(rt.errors.terminationSteps.front());
    rt.errors.terminationSteps.erase(rt.errors.terminationSteps.begin());
    step();
  }
  if (rt.errors.currentErrorCode != 0 && rt.console.stdinIsConsole && rt.console.stdoutIsConsole) {
    showEndOfRunPrompt(rt);
  }
  finishPrinter(rt.printer);
  if (rt.console.releasePlatform) std::exchange(rt.console.releasePlatform, nullptr)();
}

// The end of the program, up to leaving the run.
void endTheProgram(RunContext& rt) {
  // Printed bytes are handed on before the program begins to end, so that a
  // device failure on them is routed as it would have been when they were
  // printed: by the installed route, or, inside a handler, to the report.
  flushOutput(rt.printer);
  rt.errors.currentErrorCode = 0;
  finishEnding(rt);
}

[[noreturn]] void takeRaise(RunContext& rt, RunError error) {
  ErrorState& es = rt.errors;
  es.currentErrorCode = error.code;
  es.errorLocation = es.statement;
  for (auto& step : es.errorResetSteps) step();
  if (error.code >= 1 && error.code <= 255 && !es.handlingError && es.routeHandler) {
    // The bytes printed before the raise were printed under this route: a
    // device failure on them is raised here and taken by the same route.
    flushOutput(rt.printer);
    es.handlingError = true;
    auto handler = es.routeHandler;
    handler();
    endProgram(rt);  // a handler that returns ends the program all the same
  }
  // The report is written once. Its writes raise nothing, but should anything
  // else raise while it is written or after it, the program just ends.
  if (!es.reportingUntrapped) {
    es.reportingUntrapped = true;
    writeExternal(rt.printer, kCrLf);
    noteExternalLineEnd(rt.printer);
    writeReportLine(rt, untrappedErrorText(error.code, es.errorLocation));
  }
  finishEnding(rt);
  throw ProgramExit{0};
}

}  // namespace

void installErrorRoute(RunContext& rt, std::function<void()> handler) {
  // What was printed under the route being replaced is handed on while that
  // route can still take a device failure on it.
  flushOutput(rt.printer);
  rt.errors.routeHandler = std::move(handler);
}

void addErrorResetStep(RunContext& rt, std::function<void()> step) {
  rt.errors.errorResetSteps.push_back(std::move(step));
}

void addTerminationStep(RunContext& rt, std::function<void()> step) {
  rt.errors.terminationSteps.push_back(std::move(step));
}

void endProgram(RunContext& rt) {
  endTheProgram(rt);
  throw ProgramExit{0};
}

std::string untrappedErrorText(std::uint16_t code, StatementLocation where) {
  std::string out(runErrorText(code));
  out += " in line No line number in module ";
  out += kModuleName;
  out += " at address ";
  appendHex4(out, where.step);
  out.push_back(':');
  appendHex4(out, static_cast<std::uint16_t>(where.repeat > 0xFFFF ? 0xFFFF : where.repeat));
  return out;
}

int runWithErrorRoutes(RunContext& rt, const std::function<void()>& body) {
  // How a piece of the run ended: a run error it raised (the library's own
  // failures counted as theirs), or the program's end with its status.
  struct Ending {
    std::optional<RunError> raised;
    int status = 0;
  };
  const auto attempt = [](const std::function<void()>& piece) {
    Ending ending;
    try {
      piece();
    } catch (const RunError& e) {
      ending.raised = e;
    } catch (const std::bad_alloc&) {
      ending.raised = RunError{kOutOfMemory};
    } catch (const std::length_error&) {
      ending.raised = RunError{kOutOfStringSpace};
    } catch (const ProgramExit& exit) {
      ending.status = exit.status;
    }
    return ending;
  };
  // A body that returns has ended normally: the program ends as endProgram
  // ends it, without a throw.
  Ending ending = attempt([&] {
    body();
    endTheProgram(rt);
  });
  // Every raise ends the program; one raised while ending is reported and
  // ends it again, with less left to do each time.
  while (ending.raised) {
    const RunError raised = *ending.raised;
    ending = attempt([&] { takeRaise(rt, raised); });
  }
  return ending.status;
}

}  // namespace ranker
