// The terminal for hosts that terminal_posix.cpp does not serve: the
// display is never asked nor changed, and standard output is written as
// redirected output whatever it is.
#include "platform/terminal.h"

namespace ranker::platform {

bool terminalIsDumb() { return false; }

TerminalFacts probeTerminal(bool) { return TerminalFacts{}; }

bool askCursorPosition(int&, int&) { return false; }

void installTerminalRestore(bool) {}

void removeTerminalRestore() {}

bool takeTerminalScreenLost() { return false; }

void settleCursorQuery() {}

void waitForKeyOnTerminal() {}

}  // namespace ranker::platform
