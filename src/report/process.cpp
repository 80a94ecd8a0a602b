#include "report/process.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "errors/memory_reserve.h"
#include "numtext/float_environment.h"
#include "platform/files.h"
#include "platform/process_notifications.h"
#include "platform/text_console.h"
#include "report/closing_window.h"
#include "report/driver.h"
#include "run/error_routes.h"

namespace ranker {

namespace {

// Held from the first moment of the run (see MemoryReserve): the out-of-memory
// report needs it, and so does the rest of a run once memory runs out.
constexpr std::size_t kMemoryReserveBytes = std::size_t{256} * 1024;
constexpr char kStartUpOutOfMemory[] = "\r\nOut of memory\r\n";

// Start-up steps 1 to 5 (step 6 is the driver). Throws std::bad_alloc when
// memory for the program's data cannot be had. Kept out of line: what it
// builds on the stack is gone before the driver runs, which keeps the whole
// run within a small stack.
[[gnu::noinline]] void startUp(ProcessSetup& setup, Program& program) {
  // 1. The floating-point environment: to nearest, no pending flags. The
  //    number and rank arithmetic does not depend on it, but the single
  //    roundings of the hardware do.
  setFloatingPointEnvironment();
  // 2. Clean-up steps of the field reader (made with the program, over
  //    setup.directoryFd).
  program.outputFile = setup.outputFile;
  addErrorResetStep(program.rt, [&reader = program.reader] { endRead(reader); });
  addTerminationStep(program.rt, [&reader = program.reader] { closeAll(reader); });
  // While a read waits for data (a FIFO fed slowly), what was printed so far
  // is shown.
  setWaitingStep(program.reader, [&printer = program.rt.printer] { flushOutput(printer); });
  // 3. The platform's failure notifications.
  if (setup.takeOverPlatform) setup.takeOverPlatform();
  program.rt.console.releasePlatform = std::move(setup.releasePlatform);
  // 4. The console printer and the console facts.
  const platform::TerminalFacts facts = setup.probeConsole ? setup.probeConsole() : setup.console;
  PrinterSetup printer;
  // A dumb terminal gets the lines of redirected output, shown as glyphs.
  printer.outputRedirected = !facts.stdoutIsTerminal || facts.dumb;
  printer.glyphLines = facts.stdoutIsTerminal && facts.dumb;
  printer.width = facts.stdoutIsTerminal && !facts.dumb ? facts.width : 80;
  printer.rows = facts.rows;
  printer.startRow = facts.startRow;
  printer.startColumn = facts.startColumn;
  printer.utf8 = facts.utf8;
  printer.sink = std::move(setup.sink);
  printer.takeScreenLost = std::move(setup.takeScreenLost);
  printer.learnStart = std::move(setup.learnStartPlace);
  initializePrinter(program.rt.printer, std::move(printer));
  program.rt.console.stdinIsConsole = facts.stdinIsTerminal;
  program.rt.console.stdoutIsConsole = facts.stdoutIsTerminal;
  program.rt.console.waitForKey = std::move(setup.waitForKey);
  // 5. The program variables start empty and zero (ProgramVariables).
}

// The start-up failure: written without the printer and without throwing.
int reportStartUpOutOfMemory(OutputSink& sink) {
  if (sink) sink(kStartUpOutOfMemory);
  return 0;
}

}  // namespace

int runRankerProcess(ProcessSetup&& setup) {
  if (setup.request != CommandLineRequest::report) {
    if (setup.sink) setup.sink(requestText(setup.request));
    return 0;
  }
  const MemoryReserve reserve(kMemoryReserveBytes);
  if (!reserve.held()) return reportStartUpOutOfMemory(setup.sink);
  std::unique_ptr<Program> program(new (std::nothrow) Program(setup.directoryFd));
  if (!program) return reportStartUpOutOfMemory(setup.sink);
  bool started = false;
  try {
    startUp(setup, *program);
    started = reserve.held();  // a start that needed the reserve has failed
  } catch (const std::bad_alloc&) {
  }
  if (!started) {
    // The sink is the printer's once step 4 has begun.
    OutputSink& sink = program->rt.printer.outputSink() ? program->rt.printer.outputSink() : setup.sink;
    if (program->rt.console.releasePlatform) program->rt.console.releasePlatform();
    return reportStartUpOutOfMemory(sink);
  }
  // 6. The driver.
  Program& p = *program;
  if (setup.TEST_quickWaysOff) {
    p.reader.TEST_setQuickWays(false);
    p.rt.printer.TEST_setQuickWays(false);
  }
  const int status = runWithErrorRoutes(p.rt, [&p] { runRanker(p); });
  if (setup.windowClosesAtEnd && !p.rt.errors.reportingUntrapped && setup.windowClosesAtEnd()) {
    if (p.rt.printer.outputSink())
      p.rt.printer.outputSink()(closingWindowText("ranker.exe", noGameIn(setup.directoryFd)));
    if (p.rt.console.waitForKey) p.rt.console.waitForKey();
  }
  if (setup.screenAtEnd) setup.screenAtEnd(p.rt.printer.screen());
  // The process's memory goes back to the system with the process.
  if (setup.exitAtEnd) std::exit(status);
  return status;
}

namespace {

// The setup of the real process. Out of line: the pieces it builds on the
// stack are gone before the run begins.
[[gnu::noinline]] void setUpConsole(ProcessSetup& setup, std::span<const char* const> arguments) {
  setup.request = requestOf(arguments);
  setup.sink = fileDescriptorSink(platform::standardOutput());
  setup.outputFile = regularFileIdentity(platform::standardOutput());
  // Asked once; all else about the console follows from it.
  const bool stdoutIsTerminal = platform::isTerminal(platform::standardOutput());
  setup.exitAtEnd = true;
  setup.probeConsole = [stdoutIsTerminal] { return platform::probeTerminal(stdoutIsTerminal); };
  setup.waitForKey = platform::waitForKeyOnTerminal;
  setup.windowClosesAtEnd = platform::consoleClosesWithTheProcess;
  setup.learnStartPlace = []() -> std::optional<DisplayPlace> {
    DisplayPlace place;
    if (!platform::askCursorPosition(place.row, place.column)) return std::nullopt;
    return place;
  };
  setup.takeScreenLost = platform::takeTerminalScreenLost;
  // A failing device, a vanished pipe reader or an exceeded file size must
  // show up as a failed operation, never as a prompt or a signal.
  setup.takeOverPlatform = [stdoutIsTerminal] {
    platform::takeOverFailureNotifications();
    if (stdoutIsTerminal) platform::installTerminalRestore(!platform::terminalIsDumb());
  };
  // The failure notifications and the terminal are given back. The two
  // signals stay ignored until the process ends, which follows at once.
  setup.releasePlatform = [stdoutIsTerminal] {
    platform::releaseFailureNotifications();
    if (!stdoutIsTerminal) return;
    platform::settleCursorQuery();
    platform::removeTerminalRestore();
  };
}

}  // namespace

int runOnConsole(std::span<const char* const> arguments) {
  // Off the stack, which the run keeps small, and without an allocation
  // before the memory reserve is held. The process has one run.
  static ProcessSetup setup;
  setUpConsole(setup, arguments);
  return runRankerProcess(std::move(setup));
}

}  // namespace ranker
