/*
 * Runs runStandings over a test's directory, with callbacks that gather its two outputs and its
 * status in one StandingsOutcome.
 */
#include "support/standings_run.h"

#include "standings/standings_process.h"

namespace ranker::testing {

StandingsOutcome runStandingsIn(const TempDir& dir, std::vector<const char*> arguments, int outFailure) {
  StandingsOutcome o;
  StandingsSetup setup;
  setup.arguments = arguments;
  setup.baseDirectoryFd = dir.fd();
  setup.out = [&o, outFailure](std::string_view bytes) {
    // A failing write appends nothing, so `out` stays empty whenever outFailure is not 0.
    if (outFailure != 0) return outFailure;
    o.out.append(bytes);
    return 0;
  };
  setup.err = [&o](std::string_view bytes) {
    o.err.append(bytes);
    return 0;
  };
  o.status = runStandings(setup);
  return o;
}

}  // namespace ranker::testing
