// What a command line asks of ranker-standings:
//   ranker-standings [--format=json|csv|html] [-o FILE] [--sort=file|points]
//                    [--title=TEXT] [DIRECTORY]
//   {}                          -> standings, json, the current directory
//   {"--format=csv", "game"}    -> standings, csv, "game"
//   {"--format", "html"}        -> standings, html
//   {"-o", "a.html"}, {"-oa.html"}, {"--output=a.html"} -> output to "a.html"
//   {"--sort=points"}           -> sorted by points
//   {"--help"}, {"-h"}, {"--version"} -> usage, version
//   {"/?"}                      -> usage on Windows; elsewhere the directory "/?"
//   {"--format=xml"}, {"-x"}, {"a", "b"} -> bad usage, with its problem
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "standings/formats.h"

namespace ranker {

enum class StandingsRequest { standings, usage, version, badUsage };
enum class StandingsSort { file, points };

struct StandingsCommand {
  StandingsRequest request = StandingsRequest::standings;
  const StandingsFormat* format = &kJsonFormat;
  std::string directory;                  // empty: the current one
  std::optional<std::string> outputPath;  // nothing: standard output
  StandingsSort sort = StandingsSort::file;
  std::optional<std::string> title;  // the page's; nothing: the default
  std::string problem;               // what is wrong with a bad usage
};

// `arguments` are those after the program's own name.
StandingsCommand standingsCommandOf(std::span<const char* const> arguments);

// The texts of --help and --version, in the host's line ends (CR LF on
// Windows); the help sends the reader to the manual page or, on Windows, to
// README.txt.
std::string standingsUsageText();
std::string standingsVersionText();

}  // namespace ranker
