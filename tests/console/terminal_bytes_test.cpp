// How many bytes the display sends to the terminal per character it shows,
// on the example report in a UTF-8 locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/test_support.h"

namespace ranker::testing {
namespace {

TEST(TerminalBytes, ExampleReportCostsFewBytesPerCharacterShown) {
  TempDir dir;
  dir.write("VXM.CFG", readFile(RANKER_SOURCE_DIR "/examples/game/VXM.CFG"));
  dir.write("WINNERS.VXM", readFile(RANKER_SOURCE_DIR "/examples/game/WINNERS.VXM"));
  const RunResult plain = runInProcess(dir);
  const long shown = static_cast<long>(plain.out.size()) - 2 * std::count(plain.out.begin(), plain.out.end(), '\n');
  TerminalFacts console;
  console.stdoutIsTerminal = true;
  console.utf8 = true;
  console.startRow = 24;
  const RunResult drawn = runInProcess(dir, console);
  const double ratio = static_cast<double>(drawn.out.size()) / static_cast<double>(shown);
  std::printf("terminal bytes %zu for %ld characters shown: %.3f bytes per character\n", drawn.out.size(), shown,
              ratio);
  EXPECT_LE(ratio, 1.10);
}

}  // namespace
}  // namespace ranker::testing
