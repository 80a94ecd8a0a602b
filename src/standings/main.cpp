// Process entry of ranker-standings: the run on the real standard output.
#include <cstddef>
#include <cstdlib>
#include <span>

#include "platform/process_notifications.h"
#include "standings/standings_process.h"

int main(int argc, char** argv) {
  // The formats' bytes reach standard output unchanged, line ends included.
  ranker::platform::useBinaryStandardOutput();
  const std::span<const char* const> commandLine(argv, argc > 0 ? static_cast<std::size_t>(argc) : 0);
  return ranker::runStandingsOnConsole(commandLine.empty() ? commandLine : commandLine.subspan(1));
}
