/*
 * Turns the arguments into one request, and that request into the text to print. Both steps ask
 * promptConventions about the host, so "/?" is accepted just where the usage text lists it. The
 * constants end their lines in LF alone, which withHostLineEnds converts once the text is put
 * together.
 */
#include "report/command_line.h"

#include <cstring>

#include "platform/command_prompt.h"

#ifndef RANKER_VERSION
#error "RANKER_VERSION must be defined by the build"
#endif

namespace ranker {

namespace {

constexpr char kUsageHead[] =
    "Usage: ranker\n"
    "Print the ranking list of the Vexmoor game in the current directory, read\n"
    "from its configuration file VXM.CFG and its winners file WINNERS.VXM.\n"
    "It takes no arguments; any others than these two alone are ignored:\n";
constexpr char kOptions[] =
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";
constexpr char kOptionsWithSlash[] =
    "  --help, /?  print this text and exit\n"
    "  --version   print the version and exit\n";
// No line end here: the sentence on the manual page or README.txt goes on in the same line.
constexpr char kExitStatus[] = "The exit status is always 0. ";
constexpr char kMoreInTheManual[] = "More in the manual page: man ranker\n";
constexpr char kMoreInTheReadme[] = "More in README.txt, beside ranker.exe.\n";

constexpr char kVersion[] = "ranker " RANKER_VERSION "\n";

}  // namespace

std::string withHostLineEnds(std::string_view text) {
  const std::string_view lineEnd = platform::promptConventions().lineEnd;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    // A CR already in the text is copied as it is, so "\r\n" would become "\r\r\n" where the line
    // end is CR LF.
    if (c == '\n') {
      out += lineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

CommandLineRequest requestOf(std::span<const char* const> arguments) {
  // The count is tested first, so arguments[0] is read only when it exists; strcmp must not get a
  // null pointer.
  if (arguments.size() != 1 || arguments[0] == nullptr) return CommandLineRequest::report;
  if (std::strcmp(arguments[0], "--help") == 0) return CommandLineRequest::usage;
  if (std::strcmp(arguments[0], "/?") == 0 && platform::promptConventions().slashQuestionMarkIsHelp) {
    return CommandLineRequest::usage;
  }
  if (std::strcmp(arguments[0], "--version") == 0) return CommandLineRequest::version;
  return CommandLineRequest::report;
}

std::string requestText(CommandLineRequest request) {
  const platform::PromptConventions& host = platform::promptConventions();
  switch (request) {
    case CommandLineRequest::usage:
      // The std::string comes first because + cannot join two character arrays.
      return withHostLineEnds(std::string(kUsageHead) + (host.slashQuestionMarkIsHelp ? kOptionsWithSlash : kOptions) +
                              kExitStatus + (host.manualPages ? kMoreInTheManual : kMoreInTheReadme));
    case CommandLineRequest::version: return withHostLineEnds(kVersion);
    case CommandLineRequest::report: break;
  }
  return {};
}

}  // namespace ranker
