// What a command line asks of ranker. The report takes no arguments: only a
// command line that is exactly "--help" or exactly "--version" asks for
// something else, and every other command line is ignored.
//   {}                     -> report
//   {"--help"}             -> usage
//   {"--version"}          -> version
//   {"--help", "x"}, {"-h"}, {"foo"}, {"--HELP"} -> report
#pragma once

#include <span>
#include <string_view>

namespace ranker {

enum class CommandLineRequest { report, usage, version };

// `arguments` are those after the program's own name.
CommandLineRequest requestOf(std::span<const char* const> arguments);

// The text printed for a request other than the report, LF line ends:
// the usage text, or "ranker 1.0.0\n" with the package version.
std::string_view requestText(CommandLineRequest request);

}  // namespace ranker
