// The real binary's runs on POSIX: fork and exec, on a pseudo-terminal or
// with standard output to a file.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/test_support.h"

namespace ranker::testing {

namespace {

// The pointers lead into the strings of `arguments`, which must therefore outlive the exec. The
// closing null is how execv finds the end of the list.
std::vector<char*> commandLine(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>("ranker")};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

pid_t startOnTerminal(const std::string& dir, int& master, const std::vector<std::string>& arguments,
                      const std::function<void()>& prepareChild) {
  std::vector<char*> argv = commandLine(arguments);
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    // 126 tells a failed chdir from a failed exec, which gives 127. _exit leaves without running
    // the exit handlers or flushing the stdio buffers copied from the test process.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // A terminal that takes control sequences, whatever TERM the tests run
    // with (a CI machine's is often "dumb").
    ::setenv("TERM", "xterm", 1);
    // Called after TERM is set, so it can still change that variable.
    if (prepareChild) prepareChild();
    ::execv(RANKER_BINARY, argv.data());
    ::_exit(127);
  }
  return pid;
}

std::string readTerminalToTheEnd(int master, int seconds) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    // The short wait brings the loop back to its deadline about every 100 ms even when the program
    // is silent. An interrupted poll is retried in the same way.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    // On Linux a read from the master fails with EIO once the other side is closed, so an error is
    // an ordinary end here, as is 0.
    if (n <= 0) break;  // the program has gone and the terminal has hung up
    seen.append(buffer, static_cast<size_t>(n));
  }
  return seen;
}

TerminalRun runOnTerminal(const std::string& dir, const std::vector<std::string>& arguments,
                          const std::function<void()>& prepareChild, int seconds) {
  TerminalRun run;
  int master = -1;
  const pid_t pid = startOnTerminal(dir, master, arguments, prepareChild);
  if (pid < 0) return run;
  run.out = readTerminalToTheEnd(master, seconds);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

BinaryResult runBinaryIn(const std::string& dir, const std::function<void()>& prepareChild, int timeoutSeconds,
                         const std::string& binary, const std::vector<std::string>& arguments) {
  BinaryResult result;
  // The child opens this path after its chdir and the parent reads it from its own directory, so
  // `dir` has to be absolute for both to mean the same file.
  const std::string outPath = dir + "/.stdout";
  std::vector<char*> argv = commandLine(arguments);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::close(in);
    ::close(out);
    // Runs after the default redirections, so whatever it does to descriptors 0 and 1 wins.
    if (prepareChild) prepareChild();
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    // With WNOHANG the call returns 0 while the child runs, which lets the loop check the deadline
    // between sleeps of 5 ms. wait4 also gives this one child's resource usage, which getrusage
    // would only give summed over all children waited for.
    pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      // The second wait4 blocks until the killed child is reaped, so no zombie is left and
      // `status` is set: the result then has signal 9 and exitStatus -1, unless the child ended by
      // itself just before.
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Linux counts ru_maxrss in KiB, so no conversion is needed.
  result.maxRssKiB = usage.ru_maxrss;
  result.out = readFile(outPath);
  ::unlink(outPath.c_str());
  return result;
}

std::function<void()> limitAddressSpace(long kib, const std::string& errPath) {
  // Captures copies, since the closure runs later, in the child, when the caller's string may be
  // gone.
  return [kib, errPath] {
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(err, 2);
    ::close(err);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    // setrlimit takes bytes, so 1024 KiB becomes 1048576. The hard limit equals the soft one, so
    // an unprivileged program cannot raise it again.
    const rlimit space{static_cast<rlim_t>(kib) * 1024, static_cast<rlim_t>(kib) * 1024};
    ::setrlimit(RLIMIT_AS, &space);
  };
}

bool mayPutBackTerminalInput() {
  std::ifstream sysctl("/proc/sys/dev/tty/legacy_tiocsti");
  int legacy = 1;
  if (!(sysctl >> legacy)) return true;  // a kernel from before the sysctl
  // An effective user of 0 is taken as having the capability.
  return legacy != 0 || ::geteuid() == 0;
}

int hostDiskFullError() { return ENOSPC; }

int hostDeviceError() { return EIO; }

}  // namespace ranker::testing
