// What a command line asks of ranker. The report takes no arguments: only a
// command line that is exactly "--help" (or on Windows "/?") or exactly
// "--version" asks for something else, and every other command line is
// ignored.
//   {}                     -> report
//   {"--help"}             -> usage
//   {"/?"}                 -> usage on Windows, report elsewhere
//   {"--version"}          -> version
//   {"--help", "x"}, {"-h"}, {"foo"}, {"--HELP"} -> report
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ranker {

enum class CommandLineRequest { report, usage, version };

// `arguments` are those after the program's own name.
CommandLineRequest requestOf(std::span<const char* const> arguments);

// The text printed for a request other than the report, in the host's line
// ends (CR LF on Windows): the usage text, which sends the reader to the
// manual page or, on Windows, to README.txt; or "ranker 1.0.0\n" with the
// package version. Empty for the report.
std::string requestText(CommandLineRequest request);

// `text` with each LF made the host's line end.
std::string withHostLineEnds(std::string_view text);

}  // namespace ranker
