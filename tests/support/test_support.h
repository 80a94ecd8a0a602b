// Fixtures shared by the tests: temporary game directories, in-process runs
// and runs of the real binary.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/terminal.h"
#include "report/process.h"

namespace ranker::testing {

using platform::TerminalFacts;

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  void write(std::string_view name, std::string_view bytes) const;
  // A descriptor of the directory, owned by this object.
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
};

struct RunResult {
  int status = -1;
  std::string out;
};

// The whole program run in process over `dir`, standard output collected.
RunResult runInProcess(const TempDir& dir, const TerminalFacts& console = TerminalFacts{});

// The real binary run with `dir` as its current directory, standard input
// from /dev/null and standard output to a file.
RunResult runBinary(const std::string& dir);

struct BinaryResult {
  int exitStatus = -1;  // -1 when a signal ended it
  int signal = 0;
  bool timedOut = false;
  long maxRssKiB = 0;
  std::string out;  // standard output, when it went to a file
};

// Runs the real binary in `dir`. `prepareChild` runs in the child before the
// program starts (to redirect or close descriptors, drop privileges, ...);
// by default standard input is /dev/null and standard output a file whose
// contents are returned. The run is killed after `timeoutSeconds`.
// `arguments` follow the program's name on its command line.
BinaryResult runBinaryIn(const std::string& dir, const std::function<void()>& prepareChild = nullptr,
                         int timeoutSeconds = 120, const std::string& binary = RANKER_BINARY,
                         const std::vector<std::string>& arguments = {});

// A prepareChild for runBinaryIn: standard error to the file `errPath`, no
// core file, and at most `kib` KiB of address space.
std::function<void()> limitAddressSpace(long kib, const std::string& errPath);

// Starts the real binary in `dir` on a new pseudo-terminal, which is then its
// standard input, output and error, with TERM=xterm; `arguments` follow its
// name, and `prepareChild` runs in the child before it starts. Returns the child's pid
// (or -1) and sets `master` to the terminal's other end, which the caller closes.
pid_t startOnTerminal(const std::string& dir, int& master, const std::vector<std::string>& arguments = {},
                      const std::function<void()>& prepareChild = nullptr);

// Everything the program on the terminal's other end `master` writes until it
// hangs up, or `seconds` have passed.
std::string readTerminalToTheEnd(int master, int seconds);

struct TerminalRun {
  int exitStatus = -1;  // -1 when it did not exit by itself
  std::string out;      // what it wrote to the terminal
};

// startOnTerminal, then everything it writes (for up to `seconds`), and its end.
TerminalRun runOnTerminal(const std::string& dir, const std::vector<std::string>& arguments = {},
                          const std::function<void()>& prepareChild = nullptr, int seconds = 20);

// "\r\n"-joined lines, each ended: lines({"a", "b"}) == "a\r\nb\r\n".
std::string crlfLines(std::initializer_list<std::string_view> lines);

std::string readFile(const std::string& path);

// The host's error numbers (platform/files.h) of a full disk, which a
// write to the display ignores, and of a device's failure, which it does
// not (ENOSPC and EIO on POSIX).
int hostDiskFullError();
int hostDeviceError();

// Whether a process of these tests may put bytes back into its terminal's
// input (TIOCSTI): Linux from 6.2 on refuses it to a process without
// CAP_SYS_ADMIN when the sysctl dev.tty.legacy_tiocsti is 0.
bool mayPutBackTerminalInput();

}  // namespace ranker::testing
