// Process entry: start-up on the real console, then the run.
#include <cstdlib>

#include "report/process.h"

int main() {
  int status = 0;
  try {
    status = ranker::runOnConsole();
  } catch (...) {
    // Every failure is handled inside the run; this only keeps the promise
    // of exit status 0 should anything unforeseen escape it.
  }
  std::exit(status);
}
