// Process entry: start-up on the real console, then the run.
#include <cstddef>
#include <cstdlib>
#include <span>

#include "platform/process_notifications.h"
#include "report/process.h"

int main(int argc, char** argv) {
  // The report's bytes reach standard output unchanged, line ends included.
  ranker::platform::useBinaryStandardOutput();
  int status = 0;
  try {
    const std::span<const char* const> commandLine(argv, argc > 0 ? static_cast<std::size_t>(argc) : 0);
    status = ranker::runOnConsole(commandLine.empty() ? commandLine : commandLine.subspan(1));
  } catch (...) {
    // Every failure is handled inside the run; this only keeps the promise
    // of exit status 0 should anything unforeseen escape it.
  }
  std::exit(status);
}
