// The terminal on Windows: the console, through the console API. The size
// of its window and the place of its cursor are read from the console
// itself, so nothing is written to ask and no key is taken for them. For
// drawing, the console is switched to take the control sequences that
// terminal_renderer.h lists (ENABLE_VIRTUAL_TERMINAL_PROCESSING) and to
// show UTF-8 (its output code page, CP_UTF8); both are set back when the
// run ends, and when Ctrl-C, Ctrl-Break or closing the window ends the
// process.
//
// UTF-8 through the code page rather than UTF-16 through WriteConsoleW:
// standard output is then written in one way whatever it is, the renderer's
// bytes by WriteFile as a file gets them, and the console needs no writer
// of its own. Every console that takes the sequences (Windows 10 on) shows
// UTF-8 written so. The code page belongs to the console, which the shell
// that started the run shares: it is set back on every way out that the
// process is told of.
//
// A console that cannot be switched (before Windows 10) gets the lines of
// redirected output, as a file would: the facts then say that standard
// output is no terminal.
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/terminal.h"
#include "platform/text_console.h"

namespace ranker::platform {
namespace {

// How long the end-of-run prompt waits before it discards the keys typed so
// far, as on the other hosts.
constexpr DWORD kPauseBeforeKeyMs = 200;

// What was changed on the console, to be set back. Written by the run's
// thread under gLock; the console's control handler, which runs on a
// thread of its own, takes gLock too.
struct ConsoleChanges {
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD outputMode = 0;
  UINT outputCodePage = 0;
  bool outputChanged = false;  // outputMode and outputCodePage to be set back
  bool codePageChanged = false;
  bool sequencesTaken = false;  // the console takes control sequences: a screen is drawn
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  bool inputChanged = false;  // during the key wait
};

SRWLOCK gLock = SRWLOCK_INIT;
ConsoleChanges gChanges;
// The run's thread, held still by the control handler while it gives the
// console back, so that nothing is drawn after that.
HANDLE gRunThread = nullptr;
std::atomic<bool> gHandlerInstalled{false};

// The window's size when the console was probed, for takeTerminalScreenLost.
SHORT gWindowColumns = 0;
SHORT gWindowRows = 0;

class Locked {
 public:
  Locked() { ::AcquireSRWLockExclusive(&gLock); }
  ~Locked() { ::ReleaseSRWLockExclusive(&gLock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Sets back what gChanges holds. REQUIRES: gLock held. `wholeScreen`: the
// scroll region goes first, the cursor kept where it stands.
void setConsoleBack(bool wholeScreen) {
  ConsoleChanges& c = gChanges;
  if (c.outputChanged) {
    if (wholeScreen && c.sequencesTaken) {
      DWORD written = 0;
      ::WriteFile(c.output, kWholeScreenBack, sizeof kWholeScreenBack - 1, &written, nullptr);
    }
    ::SetConsoleMode(c.output, c.outputMode);
    if (c.codePageChanged) ::SetConsoleOutputCP(c.outputCodePage);
    c.outputChanged = false;
    c.codePageChanged = false;
    c.sequencesTaken = false;
  }
  if (c.inputChanged) {
    ::SetConsoleMode(c.input, c.inputMode);
    c.inputChanged = false;
  }
}

// Ctrl-C, Ctrl-Break, the window closed, the user logging off or the system
// shutting down: the run is held where it is and the console gets its
// whole screen, its modes and its code page back. Ctrl-C and Ctrl-Break
// then end the process with STATUS_CONTROL_C_EXIT, as Windows ends a
// program that does not handle them (a POSIX shell on Windows sees 130, as
// for SIGINT); the other events take their default course, which ends it.
BOOL WINAPI giveConsoleBackAndEnd(DWORD event) {
  ::AcquireSRWLockExclusive(&gLock);  // kept: the process ends with it held
  if (gRunThread != nullptr) ::SuspendThread(gRunThread);
  setConsoleBack(true);
  // Ended at once: ExitProcess would run the C runtime's exit steps, whose
  // locks the held thread may have.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  }
  return FALSE;
}

bool isModifierKey(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
  }
}

// Switches console output `output` to take the control sequences and to
// UTF-8, and to keep the cursor on the last column once it is written,
// until the next character comes (DISABLE_NEWLINE_AUTO_RETURN), as
// terminals do. (A console that moves it on at once would scroll the text
// window when its bottom row is filled.) False when the console cannot take
// them; its mode is then as it was. `utf8`: whether the code page could be
// switched too.
bool takeSequences(HANDLE output, bool& utf8) {
  DWORD mode = 0;
  if (!::GetConsoleMode(output, &mode)) return false;
  const Locked locked;
  if (!::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN)) {
    return false;
  }
  gChanges.output = output;
  gChanges.outputMode = mode;
  gChanges.outputCodePage = ::GetConsoleOutputCP();
  gChanges.outputChanged = true;
  gChanges.sequencesTaken = true;
  gChanges.codePageChanged = gChanges.outputCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8);
  utf8 = gChanges.outputCodePage == CP_UTF8 || gChanges.codePageChanged;
  return true;
}

}  // namespace

// No TERM on Windows: the console takes the sequences or is no terminal.
bool terminalIsDumb() { return false; }

TerminalFacts probeTerminal(bool stdoutIsTerminal) {
  TerminalFacts facts;
  if (!stdoutIsTerminal) return facts;
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  bool utf8 = false;
  if (!::GetConsoleScreenBufferInfo(output, &info) || !takeSequences(output, utf8)) return facts;
  facts.stdoutIsTerminal = true;
  DWORD inputMode = 0;
  facts.stdinIsTerminal = ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &inputMode) != 0;
  facts.utf8 = utf8;
  gWindowColumns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  gWindowRows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  if (gWindowColumns > 0 && gWindowRows > 0) {
    facts.width = std::clamp<int>(gWindowColumns, 1, 255);
    facts.rows = std::clamp<int>(gWindowRows, 2, 255);
  }
  facts.startRow = facts.rows - 1;
  facts.startColumn = 1;
  return facts;
}

// The cursor as the console holds it, from the window's top left corner;
// false when it stands outside the window (scrolled out of view).
bool askCursorPosition(int& row, int& column) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return false;
  const SMALL_RECT& window = info.srWindow;
  const COORD cursor = info.dwCursorPosition;
  if (cursor.Y < window.Top || cursor.Y > window.Bottom || cursor.X < window.Left || cursor.X > window.Right) {
    return false;
  }
  row = cursor.Y - window.Top + 1;
  column = cursor.X - window.Left + 1;
  return true;
}

// `sequences` is not needed: whether the console takes them is learned when
// it is probed, which comes after this.
void installTerminalRestore(bool) {
  HANDLE self = nullptr;
  if (::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self,
                        THREAD_SUSPEND_RESUME, FALSE, 0)) {
    gRunThread = self;
  }
  gHandlerInstalled = ::SetConsoleCtrlHandler(giveConsoleBackAndEnd, TRUE) != 0;
}

// The renderer has given the screen back by now; the modes and the code
// page follow.
void removeTerminalRestore() {
  {
    const Locked locked;
    setConsoleBack(false);
  }
  if (gHandlerInstalled.exchange(false)) ::SetConsoleCtrlHandler(giveConsoleBackAndEnd, FALSE);
}

// The console keeps its window's contents when the window is resized, but
// not always where they were (the lines may be wrapped anew): a new size
// marks the screen as lost.
bool takeTerminalScreenLost() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (gWindowRows == 0 || !::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return false;
  const SHORT columns = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  if (columns == gWindowColumns && rows == gWindowRows) return false;
  gWindowColumns = columns;
  gWindowRows = rows;
  return true;
}

// No query is ever sent, so none is outstanding.
void settleCursorQuery() {}

void waitForKeyOnTerminal() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode)) return;
  {
    // Without line input and echo; Ctrl-C still reaches the control handler.
    const Locked locked;
    if (::SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT))) {
      gChanges.input = input;
      gChanges.inputMode = mode;
      gChanges.inputChanged = true;
    }
  }
  ::Sleep(kPauseBeforeKeyMs);
  ::FlushConsoleInputBuffer(input);
  // One key pressed: its key-down event. A modifier alone (Shift, Ctrl, ...)
  // is no key, and neither are the mouse, focus and window events; the
  // key's key-up event is left to the next reader, which takes no notice of
  // it.
  for (;;) {
    INPUT_RECORD event{};
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, &event, 1, &read) || read == 0) break;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
        !isModifierKey(event.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  const Locked locked;
  if (gChanges.inputChanged) {
    ::SetConsoleMode(input, gChanges.inputMode);
    gChanges.inputChanged = false;
  }
}

// Only the code page: the console keeps its modes, and is given back on the
// same ways out as for a drawn screen.
void showUtf8OnConsole() {
  DWORD mode = 0;
  HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!::GetConsoleMode(console, &mode)) {
    console = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!::GetConsoleMode(console, &mode)) return;
  }
  {
    const Locked locked;
    const UINT codePage = ::GetConsoleOutputCP();
    if (codePage == CP_UTF8 || !::SetConsoleOutputCP(CP_UTF8)) return;
    gChanges.output = console;
    gChanges.outputMode = mode;
    gChanges.outputCodePage = codePage;
    gChanges.outputChanged = true;
    gChanges.codePageChanged = true;
  }
  installTerminalRestore(false);
}

void giveConsoleCharacterSetBack() { removeTerminalRestore(); }

bool consoleClosesWithTheProcess() {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) ||
      !::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return false;
  }
  // The count of the processes attached, whatever room the list has.
  DWORD processes[2] = {};
  return ::GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace ranker::platform
