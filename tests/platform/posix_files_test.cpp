// What a POSIX host must get right about files beyond every host's rules:
// times after January 2038, which a 32-bit time_t cannot hold (32-bit ARM
// and x86 builds).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/standings_run.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

TEST(PosixFiles, GameFilesDatedAfter2038AreReadLikeAnyOther) {
  // Past 2147483647, the most a signed 32-bit time_t holds.
  constexpr std::int64_t k2040 = 2208988800;  // 2040-01-01 00:00:00 UTC
  TempDir dated, plain;
  for (const char* name : {"VXM.CFG", "WINNERS.VXM"}) {
    const std::string bytes = readFile(std::string(RANKER_SOURCE_DIR "/examples/game/") + name);
    dated.write(name, bytes);
    plain.write(name, bytes);
    // Access time, then modification time. They are set after the write, because writing would
    // stamp the file with the present again.
    const timespec times[2] = {{static_cast<std::time_t>(k2040), 0}, {static_cast<std::time_t>(k2040), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dated.file(name).c_str(), times, 0), 0) << std::strerror(errno);
  }
  int err = 0;
  const platform::FileHandle file = platform::openForReading(dated.fd(), "WINNERS.VXM", err);
  ASSERT_NE(file, platform::kNoFile) << platform::hostErrorText(err);
  const std::optional<platform::FileFacts> facts = platform::fileFacts(file);
  platform::closeFile(file);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->modified, k2040);

  // The two folders hold the same bytes under different dates, so the reports must be equal.
  // Looking for "Private" keeps two runs that fail alike from passing.
  const RunResult report = runInProcess(dated);
  EXPECT_EQ(report.out, runInProcess(plain).out);
  EXPECT_NE(report.out.find("Private"), std::string::npos);
  const StandingsOutcome page = runStandingsIn(dated, {"--format=html"});
  EXPECT_EQ(page.status, 0) << page.err;
  // The stamp is midnight UTC: a date taken in a zone west of it would read 2039-12-31.
  EXPECT_NE(page.out.find("2040-01-01"), std::string::npos);
}

}  // namespace
}  // namespace ranker::testing
