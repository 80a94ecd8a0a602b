#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/command_prompt.h"
#include "platform/process_notifications.h"
#include "platform/windows_names.h"

namespace ranker::platform {
namespace {

UINT gErrorModeBefore = 0;

}  // namespace

void takeOverFailureNotifications() {
  // No dialog asks the user about a failing device or a missing disk: the
  // operation fails and the program reports it. A pipe whose reader has gone
  // fails the write; no signal is sent for it.
  gErrorModeBefore = ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void releaseFailureNotifications() { ::SetErrorMode(gErrorModeBefore); }

void useBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

std::vector<std::string> splitCommandLine(std::wstring_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const auto isBlank = [&line](std::size_t at) { return at < line.size() && (line[at] == L' ' || line[at] == L'\t'); };
  // The program's name: up to the first blank, or quoted; a backslash is
  // only a backslash there (a folder's name may end in one).
  bool quoted = false;
  while (i < line.size() && (quoted || !isBlank(i))) {
    if (line[i] == L'"') quoted = !quoted;
    ++i;
  }
  for (;;) {
    while (isBlank(i)) ++i;
    if (i >= line.size()) break;
    std::wstring argument;
    quoted = false;
    while (i < line.size() && (quoted || !isBlank(i))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == L'\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == L'"') {
        // 2n backslashes and a quote: n backslashes, and the quote opens or
        // closes; 2n+1: n backslashes and a quote of the argument's own.
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          argument += L'"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          argument += L'"';  // "" inside quotes: a quote, and still quoted
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(backslashes, L'\\');
        if (i < line.size() && (quoted || !isBlank(i))) argument += line[i++];
      }
    }
    arguments.push_back(narrowName(argument.c_str()));
  }
  return arguments;
}

std::span<const char* const> commandLineArguments(int, char**) {
  static std::vector<std::string> arguments;
  static std::vector<const char*> pointers;
  arguments = splitCommandLine(::GetCommandLineW());
  pointers.clear();
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return pointers;
}

const PromptConventions& promptConventions() {
  static constexpr PromptConventions kWindows{"\r\n", true, '\\', "/\\", false};
  return kWindows;
}

}  // namespace ranker::platform
