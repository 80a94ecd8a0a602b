// The whole run, in process, on an arbitrary pair of files and an output
// that may fail. The first byte chooses the destination; when its top bit is
// set, the next two bytes choose how the output fails (a kind, and the
// number of the first write it strikes); the next two give the length of
// "VXM.CFG", the rest is "WINNERS.VXM".
//
// Every run: exit status 0, an end in bounded writes, the same bytes and
// writes as the same run with the quick ways off (ProcessSetup's test seam),
// and on redirected output without failures one of the prescribed endings. Output beyond about 64 KiB ends the run
// there.
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "fuzz_support.h"
#include "report/process.h"

namespace {

void put(int dir, const char* name, const std::uint8_t* bytes, size_t n) {
  int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(::write(fd, bytes, n) == static_cast<ssize_t>(n));
  ::close(fd);
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

enum class Failure : std::uint8_t { none, eioOnce, eioForEver, eagainOnce, enospcForEver, kinds };

// How the output fails: from write number `first` on, as `failure` says.
struct FailingOutput {
  Failure failure = Failure::none;
  int first = 1;
  int writes = 0;
  size_t offered = 0;
  std::string delivered;

  int write(std::string_view bytes) {
    ++writes;
    // A run that keeps writing after its output has failed would never end.
    FUZZ_CHECK(writes < 100000);
    offered += bytes.size();
    if (offered > 64 * 1024) throw OutputCap{};
    const bool strikes =
        writes == first || (writes > first && (failure == Failure::eioForEver || failure == Failure::enospcForEver));
    if (failure != Failure::none && strikes) {
      switch (failure) {
        case Failure::eioOnce:
        case Failure::eioForEver: return EIO;
        case Failure::eagainOnce: return EAGAIN;
        default: return ENOSPC;
      }
    }
    delivered.append(bytes);
    return 0;
  }

  struct OutputCap {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  FailingOutput pattern;
  size_t at = 1;
  if ((flags & 0x80) != 0) {
    if (size < 5) return 0;
    pattern.failure = static_cast<Failure>(data[1] % static_cast<std::uint8_t>(Failure::kinds));
    pattern.first = 1 + data[2] % 64;
    at = 3;
  }
  const bool display = (flags & 1) != 0;
  const size_t configSize = std::min<size_t>((size_t{data[at]} << 8 | data[at + 1]), size - at - 2);
  const int dir = fuzzWorkDirectory();
  put(dir, "VXM.CFG", data + at + 2, configSize);
  put(dir, "WINNERS.VXM", data + at + 2 + configSize, size - at - 2 - configSize);

  // The run, and the same run with the quick ways off.
  const auto run = [&](bool quickWaysOff, FailingOutput& output) {
    ranker::ProcessSetup setup;
    setup.directoryFd = dir;
    setup.console.stdoutIsTerminal = display;
    setup.console.width = 20 + flags % 100;
    setup.console.rows = 2 + flags % 30;
    setup.console.startRow = 1 + flags % 40;
    setup.console.utf8 = (flags & 2) != 0;
    setup.sink = [&output](std::string_view bytes) { return output.write(bytes); };
    setup.TEST_quickWaysOff = quickWaysOff;
    try {
      FUZZ_CHECK(ranker::runRankerProcess(std::move(setup)) == 0);
    } catch (const FailingOutput::OutputCap&) {
      return true;
    }
    return false;
  };
  FailingOutput output = pattern;
  const bool capped = run(false, output);
  FailingOutput general = pattern;
  const bool generalCapped = run(true, general);
  FUZZ_CHECK(capped == generalCapped);
  FUZZ_CHECK(output.delivered == general.delivered);
  FUZZ_CHECK(output.writes == general.writes);
  const std::string out = std::move(output.delivered);
  if (display) {
    // No data byte reaches the terminal as a control byte. A CR comes only
    // before an LF (or where the output was cut): the renderer's way to the
    // next row, and the line ends of the untrapped-error report that a
    // failed write may bring.
    for (size_t i = 0; i < out.size(); ++i) {
      const auto b = static_cast<unsigned char>(out[i]);
      FUZZ_CHECK(b >= 0x20 || b == 0x1B || b == '\n' || b == '\a' ||
                 (b == '\r' && (i + 1 == out.size() || out[i + 1] == '\n')));
    }
    return 0;
  }
  if (capped) return 0;
  if (pattern.failure == Failure::eioOnce) {
    // A device failure is taken by a route (or, striking a route's message,
    // reported): either way the run's last words reach the output.
    FUZZ_CHECK(endsWith(out, "\r\n"));
  }
  if (pattern.failure != Failure::none) return 0;
  static const std::string header =
      "Vexmoor v1.6a Ranking Program\r\nBy Maelgrin\r\n\r\nPlayer name       Points Rank\r\n"
      "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~\r\n";
  const bool configFailed = out == "VXM.CFG Not Found\r\n";
  const bool noRankings = endsWith(out, "\r\nNO RANKINGS\r\n");
  const bool report = out.compare(0, header.size(), header) == 0 && endsWith(out, "\r\n");
  FUZZ_CHECK(configFailed || noRankings || report);
  return 0;
}
