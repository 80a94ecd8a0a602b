#include "standings/standings_command.h"

#include <utility>

#ifndef RANKER_VERSION
#error "RANKER_VERSION must be defined by the build"
#endif

namespace ranker {
namespace {

constexpr char kUsage[] =
    "Usage: ranker-standings [--format=json|csv|html] [DIRECTORY]\n"
    "Write the standings of the Vexmoor game in DIRECTORY (default: the current\n"
    "one) as data: one entry per winner, in the order of WINNERS.VXM, with the\n"
    "name, points, rank, title and stars that ranker prints for it.\n"
    "  --format=json  one JSON object (the default)\n"
    "  --format=csv   CSV with a header row\n"
    "  --format=html  a web page with the standings as a table\n"
    "  --help         print this text and exit\n"
    "  --version      print the version and exit\n"
    "Exit status: 0 on success, 1 when the game cannot be read (the reason on\n"
    "standard error), 2 for a bad command line. More: man ranker-standings\n";

constexpr char kVersion[] = "ranker-standings " RANKER_VERSION "\n";

StandingsCommand asking(StandingsRequest request) {
  StandingsCommand command;
  command.request = request;
  return command;
}

StandingsCommand badUsage(std::string problem) {
  StandingsCommand command = asking(StandingsRequest::badUsage);
  command.problem = std::move(problem);
  return command;
}

}  // namespace

StandingsCommand standingsCommandOf(std::span<const char* const> arguments) {
  StandingsCommand command;
  bool haveDirectory = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i] != nullptr ? arguments[i] : "";
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help") return asking(StandingsRequest::usage);
      if (arg == "--version") return asking(StandingsRequest::version);
      std::string_view name;
      if (arg.starts_with("--format=")) {
        name = arg.substr(9);
      } else if (arg == "--format") {
        if (++i == arguments.size() || arguments[i] == nullptr) return badUsage("option '--format' needs a format");
        name = arguments[i];
      } else {
        return badUsage("unknown option '" + std::string(arg) + "'");
      }
      command.format = formatNamed(name);
      if (command.format == nullptr) return badUsage("unknown format '" + std::string(name) + "' (json, csv or html)");
      continue;
    }
    if (haveDirectory) return badUsage("more than one directory given");
    command.directory = arg;
    haveDirectory = true;
  }
  if (haveDirectory && command.directory.empty()) return badUsage("the directory name is empty");
  return command;
}

std::string_view standingsUsageText() { return kUsage; }
std::string_view standingsVersionText() { return kVersion; }

}  // namespace ranker
