// What the process learns of its terminal at start-up, the terminal given
// back however the process ends, and the one key read at the end of a run.
// One implementation for each host: terminal_posix.cpp (a terminal reached
// through termios and control sequences), terminal_windows.cpp (the
// console). Nothing is left changed when the run is over.
#pragma once

namespace ranker::platform {

// What gives a terminal its whole screen back when the run is cut short:
// the cursor saved, the scroll region dropped (which homes the cursor on
// some terminals), the cursor restored.
inline constexpr char kWholeScreenBack[] =
    "\x1b"
    "7"
    "\x1b[r"
    "\x1b"
    "8";

struct TerminalFacts {
  bool stdoutIsTerminal = false;
  bool stdinIsTerminal = false;
  int width = 80;  // 1..255; 80 where the size cannot be learned
  int rows = 25;   // 2..255; 25 where the size cannot be learned
  int startRow = 24;
  int startColumn = 1;
  bool utf8 = false;  // the locale's character set is UTF-8
  // TERM is "dumb": a terminal that takes no control sequence at all. It
  // gets the layout of redirected output, every byte as its glyph.
  bool dumb = false;
};

// Whether TERM names the dumb terminal, which takes no control sequence.
bool terminalIsDumb();

// Asks the terminal on standard output for its size (a dumb terminal is not
// asked: 80 columns); not for its cursor (askCursorPosition). On Windows
// this also switches the console to take control sequences; a console that
// cannot take them is told as no terminal (standard output then gets the
// lines of redirected output), and removeTerminalRestore switches it back.
// `stdoutIsTerminal` is what isatty says of standard output; standard input
// is looked at only when it is true (the console's facts need both).
TerminalFacts probeTerminal(bool stdoutIsTerminal);

// Asks the terminal on standard output where its cursor stands: true with
// its row and column (from 1, not checked against the size). False when it
// cannot be asked (no terminal to reach, the job in the background, keys
// typed ahead waiting, a terminal whose keys the process could not put back
// into its input) or its answer does not come within a short deadline.
// The query reads the terminal's input: the keys typed while it is out are
// put back into it once the settings are restored (see settleCursorQuery).
bool askCursorPosition(int& row, int& column);

// While the report is drawn the terminal has a scroll region, and during the
// cursor query or the key wait its settings are changed. If a signal ends the
// process (the interrupt key, a hang-up), these handlers give the terminal its
// whole screen and its settings back, the cursor where it stood, and then let
// the signal take its default course. Only async-signal-safe calls are made.
// `sequences`: whether the terminal takes control sequences (not a dumb one).
// The stop key (Ctrl-Z) gives the terminal back the same way before the job
// stops, and takes it again when the job goes on; that, and a change of the
// terminal's size, mark the screen as lost (takeTerminalScreenLost). On
// Windows the console's control handler does the same for Ctrl-C,
// Ctrl-Break and a closed window, and the console's modes and code page go
// back with it.
void installTerminalRestore(bool sequences);
void removeTerminalRestore();

// Whether the terminal's screen may no longer show what was drawn on it
// since the last call, which clears the mark.
bool takeTerminalScreenLost();

// A cursor query that had no answer by its deadline leaves the terminal
// without echo and line editing, so that a late answer shows nowhere. This
// waits for that answer until a bound (a second after the query), takes it
// out of the terminal's input, gives the terminal its settings back and puts
// the keys typed meanwhile back into its input, for the next reader. Call it
// before the run ends; does nothing when no answer is outstanding.
void settleCursorQuery();

// For the end-of-run prompt: pauses briefly, discards the keys typed so far,
// reads one key from standard input without echo and restores the settings.
// A cursor query still outstanding is not waited for: the first key typed
// after the pause ends the wait, and its answer, should it come during the
// wait, is taken out.
void waitForKeyOnTerminal();

}  // namespace ranker::platform
