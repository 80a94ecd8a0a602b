// A whole run of the program: start-up in its fixed order, the main sequence,
// and the end. Everything the run touches outside itself comes in through
// ProcessSetup, so tests run it in process over a directory and a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "console/console_printer.h"
#include "console/output_sink.h"
#include "console/screen_model.h"
#include "input/field_reader.h"
#include "input/file_identity.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "report/command_line.h"

namespace ranker {

struct ProcessSetup {
  // Anything but the report is answered on the sink alone: no file is read
  // and the console is neither asked nor touched.
  CommandLineRequest request = CommandLineRequest::report;
  // Where "VXM.CFG" and "WINNERS.VXM" are looked up.
  int directoryFd = platform::kCurrentDirectory;
  OutputSink sink;                         // standard output
  std::optional<FileIdentity> outputFile;  // standard output, when it is a regular file
  platform::TerminalFacts console;         // used when probeConsole is not set
  std::function<platform::TerminalFacts()> probeConsole;
  // The display's start position, asked only when a run needs it
  // (PrinterSetup::learnStart); unset: console.startRow and startColumn.
  StartPlaceSource learnStartPlace;
  std::function<void()> takeOverPlatform;
  std::function<void()> releasePlatform;
  // The terminal's screen-lost mark (PrinterSetup::takeScreenLost).
  std::function<bool()> takeScreenLost;
  std::function<void()> waitForKey;  // the end-of-run prompt's key
  // Whether the console window goes with the process (a double-click): the
  // run then ends with closingWindowText and waitForKey, once the console
  // has been given back (not after the untrapped-error report, whose own
  // prompt waits for a key).
  std::function<bool()> windowClosesAtEnd;
  bool exitAtEnd = false;  // the real process: exit() once the run has ended, nothing freed
  std::function<void(const ScreenModel&)> screenAtEnd;  // for tests: the display as the run left it
  // A test seam: the run with the field reader's and the printer's quick
  // ways off (FieldReader::TEST_setQuickWays, ConsolePrinter::TEST_setQuickWays),
  // for a test to compare with the usual run.
  bool TEST_quickWaysOff = false;
};

// Runs the program once and returns its exit status, which is always 0.
int runRankerProcess(ProcessSetup&& setup);

// The real process: standard output, the current directory and the terminal.
// `arguments` are the command line's, after the program's name.
// Called once per process.
int runOnConsole(std::span<const char* const> arguments);

}  // namespace ranker
