// ranker-standings' reading against ranker, in process, on an arbitrary pair
// of files laid out as the whole-run target has them (so that its corpus
// serves here too): the first byte chooses the destination (ignored: the
// report is always redirected here); when its top bit is set two more bytes
// follow; the next two give the length of "VXM.CFG", the rest is
// "WINNERS.VXM".
//
// Every run: the report that the standings' entries give, laid out as
// ranker lays out its rows, is ranker's own report, byte for byte; and
// every format writes the entries without a control byte.
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "fuzz_support.h"
#include "report/process.h"
#include "standings/standings_process.h"
#include "support/standings_report.h"

namespace {

void put(int dir, const char* name, const std::uint8_t* bytes, size_t n) {
  int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(::write(fd, bytes, n) == static_cast<ssize_t>(n));
  ::close(fd);
}

struct OutputCap {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 3) return 0;
  size_t at = (data[0] & 0x80) != 0 ? 3 : 1;
  if (size < at + 2) return 0;
  const size_t configSize = std::min<size_t>((size_t{data[at]} << 8 | data[at + 1]), size - at - 2);
  const int dir = fuzzWorkDirectory();
  put(dir, "VXM.CFG", data + at + 2, configSize);
  put(dir, "WINNERS.VXM", data + at + 2 + configSize, size - at - 2 - configSize);

  const ranker::testing::GameStandings standings = ranker::testing::standingsIn(dir);
  // Star rows of millions of stars take long to lay out; the whole-run
  // target covers them.
  std::uint64_t stars = 0;
  for (const auto& row : standings.rows) stars += row.stars;
  if (stars > 200000) return 0;

  std::string out;
  ranker::ProcessSetup setup;
  setup.directoryFd = dir;
  setup.sink = [&out](std::string_view bytes) {
    out.append(bytes);
    return 0;
  };
  FUZZ_CHECK(ranker::runRankerProcess(std::move(setup)) == 0);
  FUZZ_CHECK(ranker::testing::reportOf(standings) == out);

  for (const char* format : {"--format=json", "--format=csv", "--format=html"}) {
    const char* const arguments[] = {format};
    std::string written;
    ranker::StandingsSetup run;
    run.arguments = arguments;
    run.baseDirectoryFd = dir;
    run.out = [&written](std::string_view bytes) {
      written.append(bytes);
      return 0;
    };
    const int status = ranker::runStandings(run);
    FUZZ_CHECK(status == (standings.failure ? 1 : 0));
    for (const char c : written) {
      const auto b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b == '\n' || (b >= 0x20 && b != 0x7F));
    }
  }
  return 0;
}
