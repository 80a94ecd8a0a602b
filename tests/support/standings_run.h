// ranker-standings run in process over a temporary game directory, with
// what it writes to its two outputs gathered.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"

namespace ranker::testing {

struct StandingsOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A run with `arguments` in `dir`; the output fails with `outFailure` (0: never).
StandingsOutcome runStandingsIn(const TempDir& dir, std::vector<const char*> arguments, int outFailure = 0);

}  // namespace ranker::testing
