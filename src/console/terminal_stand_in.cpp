// The terminal for hosts that terminal_probe.cpp does not serve yet: the
// display is never asked nor changed, and standard output is written as
// redirected output whatever it is.
#include "console/terminal_probe.h"

namespace ranker {

bool terminalIsDumb() { return false; }

TerminalFacts probeTerminal(bool) { return TerminalFacts{}; }

bool askCursorPosition(int&, int&) { return false; }

void installTerminalRestore(bool) {}

void removeTerminalRestore() {}

bool takeTerminalScreenLost() { return false; }

void settleCursorQuery() {}

void waitForKeyOnTerminal() {}

}  // namespace ranker
