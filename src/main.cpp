// Process entry: start-up on the real console, then the run.
#include <cstdlib>

#include "platform/command_prompt.h"
#include "platform/process_notifications.h"
#include "report/process.h"

int main(int argc, char** argv) {
  // The report's bytes reach standard output unchanged, line ends included.
  ranker::platform::useBinaryStandardOutput();
  int status = 0;
  try {
    status = ranker::runOnConsole(ranker::platform::commandLineArguments(argc, argv));
  } catch (...) {
    // Every failure is handled inside the run; this only keeps the promise
    // of exit status 0 should anything unforeseen escape it.
  }
  std::exit(status);
}
