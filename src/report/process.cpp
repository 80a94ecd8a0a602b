#include "report/process.h"

#include <cfenv>
#include <csignal>
#include <memory>
#include <new>
#include <unistd.h>
#include <utility>

#include "errors/error_routes.h"
#include "report/driver.h"

namespace ranker {

namespace {

int runStarted(ProcessSetup& setup) {
  auto program = std::make_unique<Program>();
  // 1. The floating-point environment: to nearest, no pending flags. The
  //    number and rank arithmetic does not depend on it, but the single
  //    roundings of the hardware do.
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
  // 2. Clean-up steps of the field reader.
  program->reader.directoryFd = setup.directoryFd;
  program->reader.shortcuts = setup.readerShortcuts;
  registerFieldReader(program->rt, program->reader);
  // 3. The platform's failure notifications.
  if (setup.takeOverPlatform) setup.takeOverPlatform();
  program->rt.console.releasePlatform = std::move(setup.releasePlatform);
  // 4. The console printer and the console facts.
  const TerminalFacts facts = setup.probeConsole ? setup.probeConsole() : setup.console;
  PrinterSetup printer;
  printer.outputRedirected = !facts.stdoutIsTerminal;
  printer.width = facts.stdoutIsTerminal ? facts.width : 80;
  printer.rows = facts.rows;
  printer.startRow = facts.startRow;
  printer.startColumn = facts.startColumn;
  printer.utf8 = facts.utf8;
  printer.sink = std::move(setup.sink);
  initializePrinter(program->rt.printer, std::move(printer));
  program->rt.console.stdinIsConsole = facts.stdinIsTerminal;
  program->rt.console.waitForKey = std::move(setup.waitForKey);
  // 5. The program variables start empty and zero (ProgramVariables).
  // 6. The driver.
  Program& p = *program;
  const int status = runWithErrorRoutes(p.rt, [&p] { runRanker(p); });
  if (setup.screenAtEnd) setup.screenAtEnd(p.rt.printer.screen);
  return status;
}

}  // namespace

int runRankerProcess(ProcessSetup setup) {
  if (setup.request != CommandLineRequest::report) {
    if (setup.sink) setup.sink(requestText(setup.request));
    return 0;
  }
  try {
    return runStarted(setup);
  } catch (const std::bad_alloc&) {
    // No memory for the program's own data: a start-up failure.
    if (setup.sink) setup.sink("\r\nOut of memory\r\n");
    return 0;
  }
}

int runOnConsole(std::span<const char* const> arguments) {
  ProcessSetup setup;
  setup.request = requestOf(arguments);
  setup.sink = fileDescriptorSink(STDOUT_FILENO);
  setup.probeConsole = probeTerminal;
  setup.waitForKey = waitForKeyOnTerminal;
  // A vanished pipe reader or an exceeded file size must show up as a failed
  // write, never as a signal that kills the process.
  setup.takeOverPlatform = [] {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    if (isatty(STDOUT_FILENO) == 1) installTerminalRestore();
  };
  setup.releasePlatform = [] {
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    removeTerminalRestore();
  };
  return runRankerProcess(std::move(setup));
}

}  // namespace ranker
