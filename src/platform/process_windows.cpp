#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "platform/process_notifications.h"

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

}  // namespace ranker::platform
