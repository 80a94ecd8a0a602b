// What a Windows user meets at the command prompt: arguments in any
// language (the system's command line is UTF-16; the C runtime's argv has
// only the ANSI code page), NUL and the other devices as -o's FILE, "/?",
// the help in CR LF lines, and a folder joined to its file with a backslash
// in messages. The programs are started with a UTF-16 command line, as cmd,
// PowerShell and Explorer start them.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/command_prompt.h"
#include "platform/device_names.h"
#include "platform/windows_names.h"
#include "report/command_line.h"
#include "report/run_cases.h"
#include "standings/standings_command.h"
#include "support/standings_run.h"
#include "support/test_support.h"
#include "support/test_support_windows.h"

namespace ranker::testing {
namespace {

using platform::narrowName;
using platform::wideName;

// "Été à Montréal" and "ゲーム", in UTF-8.
constexpr char kFrenchFolder[] =
    "\xc3\x89t\xc3\xa9 \xc3\xa0 Montr\xc3\xa9"
    "al";
constexpr char kJapaneseFolder[] = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0";

std::filesystem::path pathOf(const TempDir& dir, std::string_view utf8Name = {}) {
  std::filesystem::path path(wideName(dir.path()));
  return utf8Name.empty() ? path : path / wideName(utf8Name);
}

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeGame(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / L"VXM.CFG", std::ios::binary) << configWith("10");
  std::ofstream(folder / L"WINNERS.VXM", std::ios::binary) << "150,Alice\r\n40,Bob\r\n";
}

// Every name in `folder`, as the system lists them: a file named like a
// device shows here too.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAW entry{};
  const std::wstring name = folder.wstring();
  const HANDLE search =
      ::FindFirstFileW(((name.starts_with(L"\\\\?\\") ? name : L"\\\\?\\" + name) + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = narrowName(entry.cFileName);
    if (name != "." && name != "..") names.insert(name);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return names;
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// ranker.exe or ranker-standings.exe (`program`) run in `directory` with
// `arguments` (UTF-8, given to it in UTF-16), standard input from NUL and
// its two outputs gathered.
ProgramRun runProgram(const wchar_t* program, const std::filesystem::path& directory,
                      const std::vector<std::string>& arguments) {
  ProgramRun run;
  const TempDir capture;
  const std::wstring outPath = wideName(capture.file("out")), errPath = wideName(capture.file("err"));
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE in =
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
  const HANDLE out =
      ::CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
  const HANDLE err =
      ::CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
  std::vector<std::wstring> wideArguments;
  for (const std::string& a : arguments) wideArguments.push_back(wideName(a));
  const HANDLE process =
      startProgram(testsFolder().parent_path() / program, wideArguments, in, out, directory.wstring(), err);
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  if (process == nullptr) return run;
  if (::WaitForSingleObject(process, 30000) == WAIT_TIMEOUT) {
    ::TerminateProcess(process, 137);
    ::WaitForSingleObject(process, INFINITE);
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process, &status);
  ::CloseHandle(process);
  run.status = static_cast<int>(status);
  run.out = readWhole(outPath);
  run.err = readWhole(errPath);
  return run;
}

ProgramRun runStandingsProgram(const std::filesystem::path& directory, const std::vector<std::string>& arguments) {
  return runProgram(L"ranker-standings.exe", directory, arguments);
}

TEST(WindowsCommandLine, SplitAsTheCRuntimeSplitsIt) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {L"ranker.exe", {}},
      {L"ranker.exe   ", {}},
      {L"ranker.exe a b", {"a", "b"}},
      {L"ranker.exe\t a \t b ", {"a", "b"}},
      {L"\"C:\\Program Files\\ranker.exe\" --help", {"--help"}},
      // A backslash is only a backslash in the program's name.
      {L"\"C:\\games\\\" a", {"a"}},
      {L"x \"b c\" d", {"b c", "d"}},
      {L"x a\"b c\"d", {"ab cd"}},
      {L"x C:\\games\\", {"C:\\games\\"}},
      {L"x a\\\\b", {"a\\\\b"}},
      {L"x a\\\"b", {"a\"b"}},
      {L"x a\\\\\"b c\"", {"a\\b c"}},
      {L"x a\\\\\\\"b", {"a\\\"b"}},
      {L"x \"\" b", {"", "b"}},
      {L"x \"a\"\"b\" c", {"a\"b", "c"}},
      {L"x \"C:\\My Games\\\\\" b", {"C:\\My Games\\", "b"}},
      {L"x \"unclosed b", {"unclosed b"}},
      {L"x --title=\"Ligue d'\u00e9t\u00e9 \u6771\u4eac\"",
       {"--title=Ligue d'\xc3\xa9t\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac"}},
      {L"x \U0001F3C6", {"\xf0\x9f\x8f\x86"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::splitCommandLine(c.line), c.arguments) << narrowName(c.line);
  }
}

// The folders, the output file's name and the title reach the files and
// the page as they were typed: what the same arguments give in process,
// where they are UTF-8 from the start, as on Linux.
TEST(WindowsCommandLine, NamesInAnyLanguageReachTheFilesAndThePage) {
  for (const char* folder : {kFrenchFolder, kJapaneseFolder}) {
    TempDir dir;
    writeGame(pathOf(dir, folder));
    const StandingsOutcome expected = runStandingsIn(dir, {"--format=csv", folder});
    ASSERT_EQ(expected.status, 0) << expected.err;
    const ProgramRun csv = runStandingsProgram(pathOf(dir), {"--format=csv", folder});
    EXPECT_EQ(csv.status, 0) << folder;
    EXPECT_EQ(csv.err, "") << folder;
    EXPECT_EQ(csv.out, expected.out) << folder;

    // "classement-été.html", and the title "Ligue d'été 東京".
    const std::string page = "classement-\xc3\xa9t\xc3\xa9.html";
    const std::string title = "--title=Ligue d'\xc3\xa9t\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac";
    const ProgramRun html = runStandingsProgram(pathOf(dir), {"--format=html", "-o", page, title, folder});
    EXPECT_EQ(html.status, 0) << html.err;
    EXPECT_EQ(namesIn(pathOf(dir)), (std::set<std::string>{folder, page}));
    const std::string written = readWhole(pathOf(dir, page));
    EXPECT_NE(written.find("<title>Ligue d&#39;\xc3\xa9t\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac"), std::string::npos);
    std::filesystem::remove(pathOf(dir, page));
    ASSERT_EQ(runStandingsIn(dir, {"--format=html", "-o", page.c_str(), title.c_str(), folder}).status, 0);
    EXPECT_EQ(written, readWhole(pathOf(dir, page))) << folder;
  }
}

// A game folder and an output file deeper than the system's 260 characters
// of old: the names go to the system in their long form ("\\?\").
TEST(WindowsLongPaths, AGameAndAnOutputFileDeeperThan260Characters) {
  TempDir dir;
  std::string deep;
  for (int level = 0; level < 6; ++level)
    deep += (level > 0 ? "\\" : "") + std::string(50, static_cast<char>('a' + level));
  const std::filesystem::path folder = L"\\\\?\\" + (pathOf(dir) / wideName(deep)).wstring();
  writeGame(folder);
  ASSERT_GT(folder.wstring().size(), 300u);
  const std::string page = deep + "\\" + std::string(40, 'p') + ".html";
  const StandingsOutcome expected = runStandingsIn(dir, {"--format=csv", deep.c_str()});
  EXPECT_EQ(expected.status, 0) << expected.err;
  const ProgramRun csv = runStandingsProgram(pathOf(dir), {"--format=csv", deep});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, expected.out);
  const ProgramRun html = runStandingsProgram(pathOf(dir), {"--format=html", "--title=Deep", "-o", page, deep});
  EXPECT_EQ(html.status, 0) << html.err;
  EXPECT_NE(readWhole(L"\\\\?\\" + (pathOf(dir) / wideName(page)).wstring()).find("<h1>Deep</h1>"), std::string::npos);
  EXPECT_EQ(namesIn(folder).size(), 3u);  // VXM.CFG, WINNERS.VXM and the page, no temporary file left

  // Wine takes long names without "\\?\", Windows only where the registry
  // allows them: the names given to the system show it.
  const std::wstring full = platform::fullPath(wideName(page));
  EXPECT_EQ(platform::systemName(platform::kCurrentDirectory, page), L"\\\\?\\" + full);
  EXPECT_EQ(platform::systemName(platform::kCurrentDirectory, "page.html"), L"page.html");
  EXPECT_EQ(platform::longPathOf(L"\\\\server\\share\\page.html"), L"\\\\?\\UNC\\server\\share\\page.html");
}

TEST(WindowsOutputDevices, TheDevicesOfEveryFolder) {
  using platform::DeviceName;
  struct Case {
    const char* path;
    DeviceName device;
  } cases[] = {
      {"NUL", DeviceName::discard},  {"nul", DeviceName::discard},         {"NUL:", DeviceName::discard},
      {"NUL ", DeviceName::discard}, {"out\\NUL", DeviceName::discard},    {"C:nul", DeviceName::discard},
      {"CON", DeviceName::other},    {"con.html", DeviceName::other},      {"nul.html", DeviceName::other},
      {"Com1", DeviceName::other},   {"out/LPT9.csv", DeviceName::other},  {"AUX", DeviceName::other},
      {"PRN", DeviceName::other},    {"NULL", DeviceName::none},           {"COM0", DeviceName::none},
      {"console", DeviceName::none}, {"nul\\page.html", DeviceName::none}, {"CONFIG.html", DeviceName::none},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::deviceNamed(c.path), c.device) << c.path;
}

// -o NUL reads the game as for a file and keeps nothing; another device is
// refused. No file is made, named after a device, that Explorer could not
// delete.
TEST(WindowsOutputDevices, NulDiscardsTheOutputAndOtherDevicesAreRefused) {
  TempDir dir;
  writeGame(pathOf(dir));
  const std::set<std::string> game{"VXM.CFG", "WINNERS.VXM"};
  for (const char* nul : {"NUL", "nul", "NUL:"}) {
    for (const char* format : {"--format=html", "--format=json", "--sort=points"}) {
      const ProgramRun run = runStandingsProgram(pathOf(dir), {format, "-o", nul});
      EXPECT_EQ(run.status, 0) << nul << " " << format << ": " << run.err;
      EXPECT_EQ(run.out, "") << nul;
      EXPECT_EQ(run.err, "") << nul;
      EXPECT_EQ(namesIn(pathOf(dir)), game) << nul;
    }
  }
  // A game that cannot be read fails as it does with a file.
  TempDir empty;
  const ProgramRun failed = runStandingsProgram(pathOf(empty), {"-o", "NUL"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "ranker-standings: VXM.CFG: not found\n");
  EXPECT_TRUE(namesIn(pathOf(empty)).empty());

  for (const char* device : {"CON", "con.html", "COM1", "nul.html", "PRN"}) {
    const ProgramRun run = runStandingsProgram(pathOf(dir), {"-o", device});
    EXPECT_EQ(run.status, 1) << device;
    EXPECT_EQ(run.out, "") << device;
    EXPECT_EQ(run.err, "ranker-standings: " + std::string(device) +
                           ": is a device, not a file (without -o the output goes to standard output)\n");
    EXPECT_EQ(namesIn(pathOf(dir)), game) << device;
  }
}

bool hasOnlyCrLfLineEnds(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return text.ends_with("\r\n");
}

// "/?" asks for the help as "--help" does; the help and the version come in
// CR LF lines, and the help sends the reader to README.txt (Windows has no
// manual pages, and the zip none).
TEST(WindowsHelp, SlashQuestionMarkAndTheHelpInCrLfLinesPointingToTheReadme) {
  TempDir dir;
  writeGame(pathOf(dir));
  const std::string usage = requestText(CommandLineRequest::usage);
  const std::string standingsUsage = standingsUsageText();
  for (const std::string& text : {usage, standingsUsage}) {
    EXPECT_TRUE(hasOnlyCrLfLineEnds(text)) << text;
    EXPECT_NE(text.find("README.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("/?"), std::string::npos) << text;
    EXPECT_EQ(text.find("man "), std::string::npos) << text;
    // Lines that fit a console of 80 columns.
    for (std::size_t begin = 0, end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
      EXPECT_LE(end - begin, 79u) << text.substr(begin, end - begin);
    }
  }
  for (const char* asking : {"/?", "--help"}) {
    const ProgramRun run = runProgram(L"ranker.exe", pathOf(dir), {asking});
    EXPECT_EQ(run.status, 0) << asking;
    EXPECT_EQ(run.out, usage) << asking;
  }
  const std::vector<std::vector<std::string>> standingsAsking{{"/?"}, {"-h"}, {"--help"}, {"--format=csv", "/?"}};
  for (const std::vector<std::string>& asking : standingsAsking) {
    const ProgramRun run = runStandingsProgram(pathOf(dir), asking);
    EXPECT_EQ(run.status, 0) << asking.back();
    EXPECT_EQ(run.out, standingsUsage) << asking.back();
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(runProgram(L"ranker.exe", pathOf(dir), {"--version"}).out, "ranker " RANKER_VERSION "\r\n");
  EXPECT_EQ(runStandingsProgram(pathOf(dir), {"--version"}).out, "ranker-standings " RANKER_VERSION "\r\n");
  // "/?" with another argument is no request of ranker's: the report.
  const ProgramRun report = runProgram(L"ranker.exe", pathOf(dir), {"/?", "x"});
  EXPECT_NE(report.out.find("Alice"), std::string::npos);
}

// A message names a file in a folder as Windows writes it: "My Games\VXM.CFG",
// and "Z:\VXM.CFG" for a folder given with its backslash.
TEST(WindowsMessages, AFolderAndItsFileAreJoinedWithABackslash) {
  TempDir dir;
  std::filesystem::create_directories(pathOf(dir, "My Games"));
  struct Case {
    std::string folder;
    std::string named;
  } cases[] = {
      {"My Games", "My Games\\VXM.CFG"},
      {"My Games\\", "My Games\\VXM.CFG"},
      {"My Games/", "My Games/VXM.CFG"},
      {dir.path() + "\\My Games", dir.path() + "\\My Games\\VXM.CFG"},
      {".\\My Games\\", ".\\My Games\\VXM.CFG"},
      // The root of the temporary folder's drive: "C:\".
      {dir.path().substr(0, 3), dir.path().substr(0, 3) + "VXM.CFG"},
  };
  for (const Case& c : cases) {
    const StandingsOutcome o = runStandingsIn(dir, {c.folder.c_str()});
    EXPECT_EQ(o.status, 1) << c.folder;
    EXPECT_EQ(o.err, "ranker-standings: " + c.named + ": not found\n") << c.folder;
  }
  const ProgramRun run = runStandingsProgram(pathOf(dir), {"My Games"});
  EXPECT_EQ(run.err, "ranker-standings: My Games\\VXM.CFG: not found\n");
}

}  // namespace
}  // namespace ranker::testing
