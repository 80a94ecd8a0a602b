// The host's files through the platform layer, on every host: the open
// failures told apart as run errors, identities, and reads in blocks.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "input/field_reader.h"
#include "input/file_identity.h"

namespace ranker::testing {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the current one, named after the test, so that
// the names the tests open are relative to the current directory.
class HereDir {
 public:
  // In upper case: a name that a test opens is upper-cased whole.
  HereDir() : name_(std::string("PLATFORM-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    std::transform(name_.begin(), name_.end(), name_.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    fs::remove_all(name_);
    fs::create_directory(name_);
  }
  ~HereDir() {
    std::error_code ignored;
    fs::remove_all(name_, ignored);
  }
  HereDir(const HereDir&) = delete;
  HereDir& operator=(const HereDir&) = delete;

  std::string path(const std::string& name) const { return name_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

 private:
  std::string name_;
};

int openCode(const std::string& path) {
  FieldReader reader;
  try {
    openForInput(reader, path, 1);
  } catch (const RunError& e) {
    return e.code;
  }
  closeAll(reader);
  return 0;
}

TEST(PlatformFiles, OpenFailuresAreToldApart) {
  HereDir dir;
  dir.write("PLAIN", "x");
  dir.write("lower.vxm", "1,A\r\n");
  fs::create_directory(dir.path("FOLDER"));
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"WINNERS.VXM", 53},          // missing file
      {"NOWHERE/WINNERS.VXM", 76},  // missing directory
      {"PLAIN/WINNERS.VXM", 76},    // a file where a directory should be
      {"FOLDER", 75},               // a directory in place of the file
      {"plain", 0},                 // the name is upper-cased first
      {"LOWER.VXM", 0},             // and found in any letter case
  };
  for (const Case& c : cases) EXPECT_EQ(openCode(dir.path(c.name)), c.code) << c.name;
}

TEST(PlatformFiles, TheSameFileHasTheSameIdentity) {
  HereDir dir;
  dir.write("A", "a");
  dir.write("B", "b");
  int error = 0;
  const platform::FileHandle a1 = platform::openForReading(platform::kCurrentDirectory, dir.path("A"), error);
  const platform::FileHandle a2 = platform::openForReading(platform::kCurrentDirectory, dir.path("A"), error);
  const platform::FileHandle b = platform::openForReading(platform::kCurrentDirectory, dir.path("B"), error);
  ASSERT_NE(a1, platform::kNoFile);
  ASSERT_NE(a2, platform::kNoFile);
  ASSERT_NE(b, platform::kNoFile);
  ASSERT_TRUE(regularFileIdentity(a1).has_value());
  EXPECT_EQ(regularFileIdentity(a1), regularFileIdentity(a2));
  EXPECT_NE(regularFileIdentity(a1), regularFileIdentity(b));
  for (platform::FileHandle h : {a1, a2, b}) EXPECT_EQ(platform::closeFile(h), 0);
  EXPECT_FALSE(regularFileIdentity(a1).has_value());  // closed
}

// Every byte comes back unchanged, CR LF and 0x1A included, in blocks of the
// size asked for and then a read of zero bytes.
TEST(PlatformFiles, ReadsGiveTheBytesInBlocksThenZero) {
  HereDir dir;
  std::string bytes;
  for (int i = 0; i < 1300; ++i) bytes += static_cast<char>(i * 7);
  bytes += "\r\n\n\r\x1A";
  dir.write("DATA", bytes);
  int error = 0;
  const platform::FileHandle file = platform::openForReading(platform::kCurrentDirectory, dir.path("DATA"), error);
  ASSERT_NE(file, platform::kNoFile);
  std::string got;
  std::vector<std::ptrdiff_t> counts;
  char block[512];
  for (;;) {
    const std::ptrdiff_t n = platform::readFile(file, block, sizeof block, error);
    counts.push_back(n);
    if (n <= 0) break;
    got.append(block, static_cast<std::size_t>(n));
  }
  platform::closeFile(file);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(counts, (std::vector<std::ptrdiff_t>{512, 512, 281, 0}));
}

TEST(PlatformFiles, ListsTheEntriesOfADirectory) {
  HereDir dir;
  dir.write("VXM.CFG", "");
  dir.write("winners.vxm", "");
  std::vector<std::string> names;
  ASSERT_TRUE(platform::listDirectory(platform::kCurrentDirectory, dir.path(""),
                                      [&](std::string_view name) { names.emplace_back(name); }));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "VXM.CFG", "winners.vxm"}));
  EXPECT_FALSE(platform::listDirectory(platform::kCurrentDirectory, dir.path("NOWHERE/"), [](std::string_view) {}));
}

}  // namespace
}  // namespace ranker::testing
