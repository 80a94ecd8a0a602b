/*
 * Turns the program's arguments into one StandingsCommand in a single pass from left to right, and
 * puts together the texts for help and version. The pass opens no file and prints nothing: a
 * mistake comes back as a request of its own with its problem in words. Help, version or a mistake
 * ends the pass at once, so whichever comes first decides and later arguments are not looked at.
 */
#include "standings/standings_command.h"

#include <optional>
#include <utility>

#include "platform/command_prompt.h"
#include "report/command_line.h"

#ifndef RANKER_VERSION
#error "RANKER_VERSION must be defined by the build"
#endif

namespace ranker {
namespace {

constexpr char kUsageHead[] =
    "Usage: ranker-standings [OPTION]... [DIRECTORY]\n"
    "Write the standings of the Vexmoor game in DIRECTORY (default: the current\n"
    "one) as data: one entry per winner, in the order of WINNERS.VXM or by\n"
    "points, with the name, points, rank, title and stars that ranker prints.\n"
    "  --format=json     one JSON object (the default)\n"
    "  --format=csv      CSV with a header row\n"
    "  --format=html     a web page with the standings as a table\n"
    "  -o, --output=FILE replace FILE with the output, whole, once all of it is\n"
    "                    written (FILE keeps its old bytes on any failure)\n"
    "  --sort=file       entries in the order of WINNERS.VXM (the default)\n"
    "  --sort=points     entries by points, most first; equal points in file order\n"
    "  --title=TEXT      the web page's title (default: the game's directory)\n";
constexpr char kHelp[] = "  -h, --help        print this text and exit\n";
constexpr char kHelpWithSlash[] = "  -h, --help, /?    print this text and exit\n";
// Ends without a line end, because the piece joined after it either goes on in the same line or
// starts with its own "\n".
constexpr char kUsageTail[] =
    "  --version         print the version and exit\n"
    "Exit status: 0 on success, 1 when the game cannot be read (the reason on\n"
    "standard error), 2 for a bad command line.";
constexpr char kMoreInTheManual[] = " More: man ranker-standings\n";
constexpr char kMoreInTheReadme[] = "\nMore in README.txt, beside ranker-standings.exe.\n";

constexpr char kVersion[] = "ranker-standings " RANKER_VERSION "\n";

StandingsCommand asking(StandingsRequest request) {
  StandingsCommand command;
  command.request = request;
  return command;
}

// Starts from a fresh command, so nothing taken from earlier arguments goes along with the
// problem.
StandingsCommand badUsage(std::string problem) {
  StandingsCommand command = asking(StandingsRequest::badUsage);
  command.problem = std::move(problem);
  return command;
}

}  // namespace

// An option given twice keeps its last value, but a second directory is refused. The strings are
// copied into the command, so it may outlive `arguments`.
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
    // Must come before the directory test, which would take "/?" for a name as it has no leading
    // '-'.
    if (!optionsEnded && arg == "/?" && platform::promptConventions().slashQuestionMarkIsHelp) {
      return asking(StandingsRequest::usage);
    }
    // A lone "-" and an empty argument count as directories too, and after "--" so does "--help".
    if (optionsEnded || arg.size() <= 1 || arg[0] != '-') {
      if (haveDirectory) return badUsage("more than one directory given");
      command.directory = arg;
      haveDirectory = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") return asking(StandingsRequest::usage);
    if (arg == "--version") return asking(StandingsRequest::version);
    // An option with a value: "--name=VALUE", "--name VALUE", and for the
    // output "-o FILE" and "-oFILE".
    std::string_view option = arg;
    std::optional<std::string_view> value;
    // Only the first '=' splits: "--title=a=b" gives the title "a=b". The short form has no '=',
    // so "-o=x" names the file "=x".
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      option = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    } else if (arg.starts_with("-o") && arg.size() > 2) {
      option = "-o";
      value = arg.substr(2);
    }
    if (option != "--format" && option != "--output" && option != "-o" && option != "--sort" && option != "--title") {
      return badUsage("unknown option '" + std::string(arg) + "'");
    }
    if (!value) {
      // The next argument is the value whatever it looks like: "--title --help" sets the title
      // "--help".
      if (++i == arguments.size() || arguments[i] == nullptr) {
        return badUsage("option '" + std::string(option) + "' needs a value");
      }
      value = arguments[i];
    }
    if (option == "--format") {
      command.format = formatNamed(*value);
      // Returning here keeps `format` non-null, which writeStandings relies on when it
      // dereferences it.
      if (command.format == nullptr)
        return badUsage("unknown format '" + std::string(*value) + "' (json, csv or html)");
    } else if (option == "--output" || option == "-o") {
      if (value->empty()) return badUsage("the output file name is empty");
      command.outputPath = std::string(*value);
    } else if (option == "--sort") {
      if (*value == "file") {
        command.sort = StandingsSort::file;
      } else if (*value == "points") {
        command.sort = StandingsSort::points;
      } else {
        return badUsage("unknown order '" + std::string(*value) + "' (file or points)");
      }
    } else {
      // "--title=" sets an empty title, which is not the same as none: the default is not used
      // then.
      command.title = std::string(*value);
    }
  }
  // An empty `directory` stands for the current one, so a given "" has to be refused here or it
  // would pass for no directory at all.
  if (haveDirectory && command.directory.empty()) return badUsage("the directory name is empty");
  return command;
}

std::string standingsUsageText() {
  const platform::PromptConventions& host = platform::promptConventions();
  return withHostLineEnds(std::string(kUsageHead) + (host.slashQuestionMarkIsHelp ? kHelpWithSlash : kHelp) +
                          kUsageTail + (host.manualPages ? kMoreInTheManual : kMoreInTheReadme));
}

std::string standingsVersionText() { return withHostLineEnds(kVersion); }

}  // namespace ranker
