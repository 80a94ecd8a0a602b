// The display path: a whole run in process, drawn for an 80x25 terminal in a
// UTF-8 locale, over a generated winners file (bench/gen_winners.py DIR N).
// Prints the time per record and the terminal bytes per character shown;
// bench/run-bench runs it under callgrind for the instructions per record.
//
// Usage: display_bench DIR [redirected]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "report/process.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [redirected]\n", argv[0]);
    return 2;
  }
  const bool redirected = argc > 2 && std::string_view(argv[2]) == "redirected";
  const int dir = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::size_t bytes = 0;
  ranker::ProcessSetup setup;
  setup.directoryFd = dir;
  setup.console.stdoutIsTerminal = !redirected;
  setup.console.utf8 = true;
  setup.console.width = 80;
  setup.console.rows = 25;
  setup.console.startRow = 24;
  setup.sink = [&](std::string_view out) {
    bytes += out.size();
    return 0;
  };
  const auto start = std::chrono::steady_clock::now();
  ranker::runRankerProcess(std::move(setup));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %zu bytes, %.3f s\n", redirected ? "redirected" : "display", bytes, seconds);
  ::close(dir);
}
