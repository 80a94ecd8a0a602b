#include <csignal>
#include <cstddef>

#include "platform/command_prompt.h"
#include "platform/device_names.h"
#include "platform/process_notifications.h"
#include "platform/text_console.h"

namespace ranker::platform {

void takeOverFailureNotifications() {
  // A vanished pipe reader or an exceeded file size must show up as a failed
  // write, never as a signal that kills the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void releaseFailureNotifications() {}

void useBinaryStandardOutput() {}

std::span<const char* const> commandLineArguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return {argv + 1, static_cast<std::size_t>(argc - 1)};
}

DeviceName deviceNamed(std::string_view) { return DeviceName::none; }

void showUtf8OnConsole() {}
void giveConsoleCharacterSetBack() {}
bool consoleClosesWithTheProcess() { return false; }

const PromptConventions& promptConventions() {
  static constexpr PromptConventions kPosix{"\n", false, '/', "/", true};
  return kPosix;
}

}  // namespace ranker::platform
