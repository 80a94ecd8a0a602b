/*
 * Sorts the command line into one of three requests and holds the fixed texts that answer the two
 * besides the report.
 */
#include "report/command_line.h"

#include <cstring>

#ifndef RANKER_VERSION
#error "RANKER_VERSION must be defined by the build"
#endif

namespace ranker {

namespace {

constexpr char kUsage[] =
    "Usage: ranker\n"
    "Print the ranking list of the Vexmoor game in the current directory, read\n"
    "from its configuration file VXM.CFG and its winners file WINNERS.VXM.\n"
    "It takes no arguments; any others than these two alone are ignored:\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "The exit status is always 0. More in the manual page: man ranker\n";

// RANKER_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
constexpr char kVersion[] = "ranker " RANKER_VERSION "\n";

}  // namespace

CommandLineRequest requestOf(std::span<const char* const> arguments) {
  // The count is tested first, so arguments[0] is read only when it exists; strcmp must not get a
  // null pointer.
  if (arguments.size() != 1 || arguments[0] == nullptr) return CommandLineRequest::report;
  if (std::strcmp(arguments[0], "--help") == 0) return CommandLineRequest::usage;
  if (std::strcmp(arguments[0], "--version") == 0) return CommandLineRequest::version;
  return CommandLineRequest::report;
}

std::string_view requestText(CommandLineRequest request) {
  switch (request) {
    case CommandLineRequest::usage: return kUsage;
    case CommandLineRequest::version: return kVersion;
    case CommandLineRequest::report: break;
  }
  // Reached for the report, which has no fixed text; the other views point into static arrays and
  // never dangle.
  return {};
}

}  // namespace ranker
