// What a command line asks of ranker-standings:
//   ranker-standings [--format=json|csv|html] [DIRECTORY]
//   {}                          -> standings, json, the current directory
//   {"--format=csv", "game"}    -> standings, csv, "game"
//   {"--format", "html"}        -> standings, html
//   {"--help"}, {"--version"}   -> usage, version
//   {"--format=xml"}, {"-x"}, {"a", "b"} -> bad usage, with its problem
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "standings/formats.h"

namespace ranker {

enum class StandingsRequest { standings, usage, version, badUsage };

struct StandingsCommand {
  StandingsRequest request = StandingsRequest::standings;
  const StandingsFormat* format = &kJsonFormat;
  std::string directory;  // empty: the current one
  std::string problem;    // what is wrong with a bad usage
};

// `arguments` are those after the program's own name.
StandingsCommand standingsCommandOf(std::span<const char* const> arguments);

// The texts of --help and --version, LF line ends.
std::string_view standingsUsageText();
std::string_view standingsVersionText();

}  // namespace ranker
