// Process entry of ranker-standings: the run on the real standard output.
#include <new>

#include "platform/command_prompt.h"
#include "platform/files.h"
#include "platform/process_notifications.h"
#include "standings/standings_process.h"

int main(int argc, char** argv) {
  // The formats' bytes reach standard output unchanged, line ends included.
  ranker::platform::useBinaryStandardOutput();
  try {
    return ranker::runStandingsOnConsole(ranker::platform::commandLineArguments(argc, argv));
  } catch (const std::bad_alloc&) {
    // Only the command line's conversion can have come this far.
    (void)ranker::platform::writeAll(ranker::platform::standardError(), "ranker-standings: out of memory\n");
    return 1;
  }
}
