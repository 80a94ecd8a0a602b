// The whole run, in process, on an arbitrary pair of files: the first byte
// chooses the destination, the next two give the length of "VXM.CFG", the
// rest is "WINNERS.VXM". Exit status 0, one of the prescribed endings, and
// the same bytes with the reader's shortcuts off.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool display = (data[0] & 1) != 0;
  const size_t configSize = std::min<size_t>((size_t{data[1]} << 8 | data[2]), size - 3);
  const int dir = fuzzWorkDirectory();
  put(dir, "VXM.CFG", data + 3, configSize);
  put(dir, "WINNERS.VXM", data + 3 + configSize, size - 3 - configSize);

  // Taking fields and records from the block in one pass must change nothing.
  std::string out;
  std::string outByteByByte;
  for (bool shortcuts : {true, false}) {
    std::string& bytesOut = shortcuts ? out : outByteByByte;
    ranker::ProcessSetup setup;
    setup.directoryFd = dir;
    setup.readerShortcuts = shortcuts;
    setup.console.stdoutIsTerminal = display;
    setup.console.width = 20 + data[0] % 100;
    setup.console.rows = 2 + data[0] % 30;
    setup.console.startRow = 1 + data[0] % 40;
    setup.console.utf8 = (data[0] & 2) != 0;
    setup.sink = [&bytesOut](std::string_view bytes) {
      bytesOut.append(bytes);
      return 0;
    };
    FUZZ_CHECK(ranker::runRankerProcess(std::move(setup)) == 0);
  }
  FUZZ_CHECK(out == outByteByByte);
  if (display) {
    for (char c : out) {
      const auto b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b >= 0x20 || b == 0x1B || b == '\n' || b == '\a');
    }
    return 0;
  }
  static const std::string header =
      "Vexmoor v1.6a Ranking Program\r\nBy Maelgrin\r\n\r\nPlayer name       Points Rank\r\n"
      "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~\r\n";
  const bool configFailed = out == "VXM.CFG Not Found\r\n";
  const bool noRankings = endsWith(out, "\r\nNO RANKINGS\r\n");
  const bool report = out.compare(0, header.size(), header) == 0 && endsWith(out, "\r\n");
  FUZZ_CHECK(configFailed || noRankings || report);
  return 0;
}
