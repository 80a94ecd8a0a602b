// -o FILE while another process holds FILE open (hold_file.exe): replaced
// where that process shares FILE for deletion and the system can rename
// over an open file (Windows 10 on; not wine 8, which lacks that rename);
// otherwise a failure that says why, with FILE byte for byte as it was and
// nothing left beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "report/run_cases.h"
#include "standings/output_file_support.h"
#include "support/standings_run.h"
#include "support/test_support.h"
#include "support/test_support_windows.h"

namespace ranker::testing {
namespace {

// hold_file.exe holding `path` with the share mode `share` until this
// object goes (its standard input is then closed).
class HeldFile {
 public:
  HeldFile(const std::string& share, const std::string& path) {
    const std::filesystem::path program = testsFolder() / L"hold_file.exe";
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead = nullptr, outWrite = nullptr;
    if (!::CreatePipe(&inRead, &input_, &inherited, 0) || !::CreatePipe(&output_, &outWrite, &inherited, 0)) return;
    // Only the child's ends are inherited.
    ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    process_ =
        startProgram(program, {std::filesystem::path(share).wstring(), std::filesystem::path(path).wstring(), L"120"},
                     inRead, outWrite);
    ::CloseHandle(inRead);
    ::CloseHandle(outWrite);
    if (process_ == nullptr) return;
    // Its first line, once it holds the file.
    char c = 0;
    DWORD got = 0;
    while (::ReadFile(output_, &c, 1, &got, nullptr) && got == 1 && c != '\n') line_ += c;
  }
  ~HeldFile() {
    if (input_ != nullptr) ::CloseHandle(input_);
    if (process_ != nullptr) {
      ::WaitForSingleObject(process_, 30000);
      ::CloseHandle(process_);
    }
    if (output_ != nullptr) ::CloseHandle(output_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // "held", or "failed N".
  const std::string& line() const { return line_; }

 private:
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  HANDLE process_ = nullptr;
  std::string line_;
};

TEST(HeldOutputFile, ReplacedWhenSharedForDeletionOtherwiseAFailureThatKeepsIt) {
  struct Case {
    const char* share;
    bool mayBeReplaced;
  };
  const Case cases[] = {
      {"read+write+delete", true},
      {"read+write", false},
      {"read", false},
      {"none", false},
  };
  const std::string old = "<p>the page as it was</p>\n";
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    dir.write("WINNERS.VXM", "150,Alice\r\n2000,Orrin\r\n");
    std::filesystem::create_directories(dir.file("pub"));
    dir.write("pub/standings.html", old);
    const std::string file = dir.file("pub/standings.html");
    for (const char* format : {"--format=html", "--format=csv"}) {
      const std::string expected = runStandingsIn(dir, {format}).out;
      StandingsOutcome o;
      {
        const HeldFile held(c.share, file);
        ASSERT_EQ(held.line(), "held") << c.share;
        o = runStandingsIn(dir, {format, "-o", file.c_str()});
      }
      EXPECT_EQ(o.out, "") << c.share << " " << format;
      if (c.mayBeReplaced && o.status == 0) {
        EXPECT_EQ(o.err, "") << c.share << " " << format;
        EXPECT_EQ(readFile(file), expected) << c.share << " " << format;
        dir.write("pub/standings.html", old);
      } else {
        EXPECT_EQ(o.status, 1) << c.share << " " << format;
        EXPECT_EQ(o.err, "ranker-standings: " + file + ": is in use by another program\n") << c.share << " " << format;
        EXPECT_EQ(readFile(file), old) << c.share << " " << format;
      }
      EXPECT_EQ(entriesOf(dir.file("pub")), std::vector<std::string>{"standings.html"}) << c.share << " " << format;
    }
  }
}

// The program's own exit status, and its message, for a FILE it cannot replace.
TEST(HeldOutputFile, TheProgramExitsWith1) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n");
  dir.write("page.json", "old");
  const HeldFile held("read", dir.file("page.json"));
  ASSERT_EQ(held.line(), "held");
  const BinaryResult r = runBinaryIn(dir.path(), nullptr, 60, RANKER_STANDINGS_BINARY, {"-o", "page.json"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(dir.file("page.json")), "old");
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"VXM.CFG", "WINNERS.VXM", "page.json"}));
}

}  // namespace
}  // namespace ranker::testing
