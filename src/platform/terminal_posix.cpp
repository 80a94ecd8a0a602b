#include "platform/terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace ranker::platform {
namespace {

constexpr int kAnswerDeadlineMs = 250;
// How long after the query an answer that is still due when the run ends
// is waited for, so that it never reaches the next reader.
constexpr int kLateAnswerBoundMs = 1000;
// How long after a key's first byte its other bytes may come.
constexpr int kRestOfKeyMs = 30;

// While the terminal's settings are changed (the cursor query, the key wait),
// the settings to give back and the descriptor they belong to, so that a
// signal handler can restore them.
termios gSavedSettings{};
termios gRawSettings{};  // taken again when a stopped run goes on
volatile sig_atomic_t gChangedTerminal = -1;

// Set when what the terminal shows is no longer what was drawn on it: its
// size changed, or the run was stopped and the shell had the terminal.
volatile sig_atomic_t gScreenLost = 0;

// Changes the settings of terminal `fd` to `raw`, remembering `saved`.
bool enterRawSettings(int fd, const termios& saved, const termios& raw) {
  gSavedSettings = saved;
  gRawSettings = raw;
  gChangedTerminal = fd;
  if (tcsetattr(fd, TCSANOW, &raw) == 0) return true;
  gChangedTerminal = -1;
  return false;
}

void leaveRawSettings(int fd, const termios& saved) {
  tcsetattr(fd, TCSANOW, &saved);
  gChangedTerminal = -1;
}

bool localeIsUtf8() {
  // Only LC_CTYPE is taken from the environment: numbers never go through
  // the C library's locale-dependent conversions.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = previous ? previous : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

// Finds ESC [ row ; col R in `bytes`, skipping whatever stands before it;
// [first, last) is where it stands.
bool findCursorReport(const char* bytes, size_t n, int& row, int& column, size_t& first, size_t& last) {
  for (size_t start = 0; start + 1 < n; ++start) {
    if (bytes[start] != '\x1b' || bytes[start + 1] != '[') continue;
    int values[2] = {0, 0};
    int index = 0;
    size_t i = start + 2;
    bool digits = false;
    for (; i < n; ++i) {
      char c = bytes[i];
      if (c >= '0' && c <= '9') {
        values[index] = std::min(values[index] * 10 + (c - '0'), 10000);
        digits = true;
      } else if (c == ';' && index == 0 && digits) {
        index = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i < n && bytes[i] == 'R' && index == 1 && digits) {
      row = values[0];
      column = values[1];
      first = start;
      last = i + 1;
      return true;
    }
  }
  return false;
}

// The terminal of standard output as the query reaches it: where the query
// is written and where its answer is read. `opened`: `in` and `out` are one
// descriptor of the probe's own, closed when the query is over.
struct TerminalLine {
  int in = -1;
  int out = -1;
  bool opened = false;
};

bool isSameTerminal(int fd, const struct stat& terminal) {
  struct stat other {};
  return isatty(fd) == 1 && ::fstat(fd, &other) == 0 && other.st_rdev == terminal.st_rdev;
}

// The process's own terminal, /dev/tty, when standard output is that
// terminal; else standard input and output themselves when both are one
// terminal. Never the path of standard output's terminal, which may belong
// to another user (after su or runuser) and not open for this one. in < 0:
// none.
TerminalLine reachOutputTerminal() {
  struct stat terminal {};
  if (isatty(STDOUT_FILENO) != 1 || ::fstat(STDOUT_FILENO, &terminal) != 0) return {};
  // Only the controlling terminal has a session to tell.
  if (tcgetsid(STDOUT_FILENO) == getsid(0)) {
    const int own = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0) return {own, own, true};
  }
  if (isSameTerminal(STDIN_FILENO, terminal)) return {STDIN_FILENO, STDOUT_FILENO, false};
  return {};
}

void letGo(const TerminalLine& line) {
  if (line.opened) ::close(line.in);
}

// A cursor query that is not over when its answer is taken or its deadline
// passes: its terminal, kept without echo and line editing until the run
// ends, so that a late answer neither shows on the screen nor becomes part
// of a line the shell reads, and keys typed while the query was out go back
// before any typed after them. in < 0: none.
TerminalLine gOutstandingQuery;

// Whether bytes the user typed wait to be read on terminal `fd`. In line
// mode only whole lines count; without it, every byte.
bool inputPending(int fd) {
  int waiting = 0;
  return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

enum class QueryOutcome { answered, late, failed };

using Clock = std::chrono::steady_clock;

// What the query has read from the terminal's input: the answer, until it
// is found and taken out, and the keys the user typed meanwhile, which go
// back to the terminal's input once its settings are restored.
struct QueryInput {
  char bytes[256];
  size_t count = 0;
  Clock::time_point sentAt;
  bool answered = false;  // the answer has been taken out
};
QueryInput gQueryInput;

// Reads the terminal's input until it holds the cursor report, which is
// taken out of it (true), or until `deadline` (false). What else came stays
// in gQueryInput.
bool readCursorReport(int fd, Clock::time_point deadline, int& row, int& column) {
  QueryInput& in = gQueryInput;
  for (;;) {
    size_t first = 0;
    size_t last = 0;
    if (findCursorReport(in.bytes, in.count, row, column, first, last)) {
      std::memmove(in.bytes + first, in.bytes + last, in.count - last);
      in.count -= last - first;
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A full buffer holds no answer: what it holds is typed keys.
    if (left <= 0 || in.count == sizeof in.bytes) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::read(fd, in.bytes + in.count, sizeof in.bytes - in.count);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    in.count += static_cast<size_t>(got);
  }
}

// Adds what terminal `fd`'s input holds now to gQueryInput, without waiting.
void takePendingInput(int fd) {
  QueryInput& in = gQueryInput;
  while (in.count < sizeof in.bytes) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    const ssize_t got = ::read(fd, in.bytes + in.count, sizeof in.bytes - in.count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    in.count += static_cast<size_t>(got);
  }
}

// Puts the keys the query read back into terminal `fd`'s input, in the
// order they came, as if typed now: with the settings restored, they echo
// and are edited as any typing is. Linux lets a process do this on its
// controlling terminal; where it does not (see keysCanBeGivenBack), no
// query is made.
void giveBackTypedKeys(int fd) {
  QueryInput& in = gQueryInput;
  for (size_t i = 0; i < in.count; ++i) {
    if (::ioctl(fd, TIOCSTI, in.bytes + i) != 0) break;
  }
  in.count = 0;
}

// Sends the cursor query on terminal `line` (in raw settings) and waits, up
// to the deadline, for the answer.
QueryOutcome queryCursor(const TerminalLine& line, int& row, int& column) {
  static constexpr char kQuery[] = "\x1b[6n";
  if (::write(line.out, kQuery, sizeof kQuery - 1) != static_cast<ssize_t>(sizeof kQuery - 1)) {
    return QueryOutcome::failed;
  }
  gQueryInput.count = 0;
  gQueryInput.sentAt = Clock::now();
  const auto deadline = gQueryInput.sentAt + std::chrono::milliseconds(kAnswerDeadlineMs);
  gQueryInput.answered = readCursorReport(line.in, deadline, row, column);
  return gQueryInput.answered ? QueryOutcome::answered : QueryOutcome::late;
}

// The whole of the small file `path` (a file of /proc or /sys); false when
// it cannot be read.
bool readSmallFile(const char* path, std::string& text) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char block[256];
  ssize_t got;
  while ((got = ::read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) text.append(block, static_cast<size_t>(got));
  }
  ::close(fd);
  return got == 0;
}

// Whether the process holds CAP_SYS_ADMIN as the kernel counts it for
// TIOCSTI: among its effective capabilities, in the first user namespace
// (a namespace of its own maps user 0 to another user; its capabilities
// do not count there).
bool mayAdministerTheSystem() {
  constexpr unsigned kCapSysAdmin = 21;
  std::string status;
  if (!readSmallFile("/proc/self/status", status)) return false;
  const size_t at = status.find("\nCapEff:");
  if (at == std::string::npos) return false;
  const unsigned long long effective = std::strtoull(status.c_str() + at + 8, nullptr, 16);
  if (((effective >> kCapSysAdmin) & 1) == 0) return false;
  std::string map;
  if (!readSmallFile("/proc/self/uid_map", map)) return true;  // a kernel without user namespaces
  char* rest = map.data();
  const unsigned long long inside = std::strtoull(rest, &rest, 10);
  const unsigned long long outside = std::strtoull(rest, &rest, 10);
  const unsigned long long count = std::strtoull(rest, &rest, 10);
  return inside == 0 && outside == 0 && count == 4294967295ULL;
}

// Whether keys read from terminal `fd` can be put back into its input
// (TIOCSTI), as far as the process can tell before it reads any: Linux
// allows it on the process's controlling terminal, and from 6.2 on only
// while the sysctl dev.tty.legacy_tiocsti is 1 (current distributions'
// kernels have 0); CAP_SYS_ADMIN allows it anywhere.
bool keysCanBeGivenBack(int fd) {
  std::string legacy;
  const bool legacyAllowed =
      !readSmallFile("/proc/sys/dev/tty/legacy_tiocsti", legacy) || legacy.empty() || legacy[0] != '0';
  const bool controlling = tcgetsid(fd) == getsid(0);
  if (legacyAllowed && controlling) return true;
  return mayAdministerTheSystem();
}

// A job in the background would be stopped for changing the terminal's
// settings; it does without the answer. So does a run with typed-ahead input
// waiting: the answer would come mixed with it, and reading the one would
// take the other away from the shell.
// Nor is the query made where keys typed while it is out could not be put
// back: they would be lost, or a line would be cut in two.
bool mayAskTerminal(int fd) { return tcgetpgrp(fd) == getpgrp() && !inputPending(fd) && keysCanBeGivenBack(fd); }

// The query under settings without echo and line mode. `saved` is restored
// at once unless the answer is late or keys were typed while the query was
// out: settleCursorQuery restores it then, at the end of the run, and puts
// the keys back. Put back now, they would echo where the run is about to
// print, and keys typed after them would come before them.
QueryOutcome queryInRawSettings(const TerminalLine& line, const termios& saved, int& row, int& column) {
  const int fd = line.in;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (!enterRawSettings(fd, saved, raw)) return QueryOutcome::failed;
  // Out of line mode a line typed but not yet ended is pending too.
  const QueryOutcome outcome = inputPending(fd) ? QueryOutcome::failed : queryCursor(line, row, column);
  if (outcome == QueryOutcome::failed || (outcome == QueryOutcome::answered && gQueryInput.count == 0)) {
    leaveRawSettings(fd, saved);
  }
  return outcome;
}

}  // namespace

bool askCursorPosition(int& row, int& column) {
  const TerminalLine line = reachOutputTerminal();
  if (line.in < 0) return false;
  termios saved{};
  QueryOutcome outcome = QueryOutcome::failed;
  if (mayAskTerminal(line.in) && tcgetattr(line.in, &saved) == 0) {
    outcome = queryInRawSettings(line, saved, row, column);
  }
  if (outcome == QueryOutcome::late || (outcome == QueryOutcome::answered && gQueryInput.count > 0)) {
    gOutstandingQuery = line;  // settled by settleCursorQuery
    return outcome == QueryOutcome::answered;
  }
  letGo(line);
  return outcome == QueryOutcome::answered;
}

namespace {

constexpr int kRestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t gSendsSequences = 1;

// Gives the terminal its whole screen and its settings back, with only
// async-signal-safe calls; returns the descriptor whose settings were
// changed, or -1.
int giveTerminalBack() {
  if (gSendsSequences) {
    ssize_t ignored = ::write(STDOUT_FILENO, kWholeScreenBack, sizeof kWholeScreenBack - 1);
    (void)ignored;
  }
  const int changed = gChangedTerminal;
  if (changed >= 0) tcsetattr(changed, TCSANOW, &gSavedSettings);
  return changed;
}

extern "C" void restoreTerminalAndReraise(int signalNumber) {
  giveTerminalBack();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

extern "C" void noteScreenLost(int) { gScreenLost = 1; }

void installHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;  // a stop or a resize does not cut the run's reads and writes short
  sigemptyset(&action.sa_mask);
  // A signal the caller chose to ignore stays ignored.
  if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  sigaction(signalNumber, &action, nullptr);
}

// The stop key (Ctrl-Z): the terminal is given back whole, as at the end of
// a run, and the job stops; when it goes on (fg) it takes the terminal again
// and has the screen drawn anew.
extern "C" void stopAndGoOn(int) {
  const int savedErrno = errno;
  const int changed = giveTerminalBack();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);
  // Going on.
  installHandler(SIGTSTP, stopAndGoOn);
  if (changed >= 0) tcsetattr(changed, TCSANOW, &gRawSettings);
  gScreenLost = 1;
  errno = savedErrno;
}

}  // namespace

void installTerminalRestore(bool sequences) {
  gSendsSequences = sequences ? 1 : 0;
  for (int signalNumber : kRestoredSignals) installHandler(signalNumber, restoreTerminalAndReraise);
  installHandler(SIGTSTP, stopAndGoOn);
  if (sequences) installHandler(SIGWINCH, noteScreenLost);
}

void removeTerminalRestore() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH}) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) == 0 &&
        (current.sa_handler == restoreTerminalAndReraise || current.sa_handler == stopAndGoOn ||
         current.sa_handler == noteScreenLost)) {
      std::signal(signalNumber, SIG_DFL);
    }
  }
}

bool takeTerminalScreenLost() {
  if (gScreenLost == 0) return false;
  gScreenLost = 0;
  return true;
}

void settleCursorQuery() {
  const TerminalLine line = std::exchange(gOutstandingQuery, TerminalLine{});
  if (line.in < 0) return;
  // An answer still due is waited for, boundedly, and taken out; the keys
  // typed since the query go back to the terminal's input as they came.
  if (!gQueryInput.answered) {
    int row = 0;
    int column = 0;
    readCursorReport(line.in, gQueryInput.sentAt + std::chrono::milliseconds(kLateAnswerBoundMs), row, column);
  }
  takePendingInput(line.in);
  leaveRawSettings(line.in, gSavedSettings);
  giveBackTypedKeys(line.in);
  letGo(line);
}

bool terminalIsDumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

TerminalFacts probeTerminal(bool stdoutIsTerminal) {
  TerminalFacts facts;
  facts.stdoutIsTerminal = stdoutIsTerminal;
  if (!facts.stdoutIsTerminal) return facts;
  facts.stdinIsTerminal = isatty(STDIN_FILENO) == 1;
  facts.utf8 = localeIsUtf8();
  if (terminalIsDumb()) {
    facts.dumb = true;
    return facts;
  }
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    facts.width = std::clamp<int>(size.ws_col, 1, 255);
    facts.rows = std::clamp<int>(size.ws_row, 2, 255);
  }
  facts.startRow = facts.rows - 1;
  facts.startColumn = 1;
  return facts;
}

namespace {

// Ends a cursor query still outstanding at the key wait without waiting for
// its answer: the settings go back and what the query read goes, with the
// keys typed before the wait's pause is over. Returns until when its answer
// may still come (the past when it has come).
Clock::time_point letGoOfTheQuery() {
  const TerminalLine line = std::exchange(gOutstandingQuery, TerminalLine{});
  if (line.in < 0) return Clock::time_point{};
  takePendingInput(line.in);
  int row = 0;
  int column = 0;
  size_t first = 0;
  size_t last = 0;
  const bool answered =
      gQueryInput.answered || findCursorReport(gQueryInput.bytes, gQueryInput.count, row, column, first, last);
  gQueryInput.count = 0;
  leaveRawSettings(line.in, gSavedSettings);
  letGo(line);
  return answered ? Clock::time_point{} : gQueryInput.sentAt + std::chrono::milliseconds(kLateAnswerBoundMs);
}

// Reads one key from standard input: its first byte, waiting, and the bytes
// that come with it (an arrow, a function key), so that none is left for
// the shell. Until `answerDue` a late answer to the cursor query may come:
// it is taken out, and the wait goes on unless a key came with it.
void readOneKey(Clock::time_point answerDue) {
  char key[256];
  for (;;) {
    ssize_t got;
    while ((got = ::read(STDIN_FILENO, key, 1)) < 0 && errno == EINTR) {
    }
    if (got <= 0) return;
    size_t count = 1;
    for (;;) {
      pollfd more{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&more, 1, kRestOfKeyMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (more.revents & POLLIN) == 0) break;
      got = ::read(STDIN_FILENO, key + count, sizeof key - count);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      count += static_cast<size_t>(got);
      if (count == sizeof key) count = 0;  // only what came last can hold the answer
    }
    int row = 0;
    int column = 0;
    size_t first = 0;
    size_t last = 0;
    if (Clock::now() > answerDue + std::chrono::milliseconds(kRestOfKeyMs) ||
        !findCursorReport(key, count, row, column, first, last) || count > last - first) {
      return;
    }
    answerDue = Clock::time_point{};
  }
}

}  // namespace

void waitForKeyOnTerminal() {
  // In the background, reading the terminal would stop the job: no wait.
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return settleCursorQuery();
  const Clock::time_point answerDue = letGoOfTheQuery();
  termios saved{};
  bool changed = false;
  if (tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    changed = enterRawSettings(STDIN_FILENO, saved, raw);
  }
  usleep(200 * 1000);
  // The keys typed so far, and an answer come by now, are discarded.
  tcflush(STDIN_FILENO, TCIFLUSH);
  readOneKey(answerDue);
  if (changed) leaveRawSettings(STDIN_FILENO, saved);
}

}  // namespace ranker::platform
