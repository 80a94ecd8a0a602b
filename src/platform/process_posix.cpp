#include <csignal>

#include "platform/process_notifications.h"

namespace ranker::platform {

void takeOverFailureNotifications() {
  // A vanished pipe reader or an exceeded file size must show up as a failed
  // write, never as a signal that kills the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void releaseFailureNotifications() {}

void useBinaryStandardOutput() {}

}  // namespace ranker::platform
