// ranker-standings as a whole, in process: the command line, each format's
// bytes on a small game, and what failures write where.
#include "standings/standings_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/command_line.h"
#include "report/run_cases.h"
#include "standings/entry_texts.h"
#include "standings/standings_command.h"
#include "support/standings_run.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

using Outcome = StandingsOutcome;

// A nonzero outFailure is the error number that writes to standard output should fail with. At the
// default 0 the run's output is simply collected in the outcome.
Outcome standings(const TempDir& dir, std::vector<const char*> arguments, int outFailure = 0) {
  return runStandingsIn(dir, std::move(arguments), outFailure);
}

// Calls the parser directly, so no game directory is needed, and compares what each argument list
// turns into.
TEST(StandingsCommand, ReadsFormatDirectoryAndRequests) {
  struct Case {
    std::vector<const char*> arguments;
    StandingsRequest request;
    std::string_view format;
    std::string directory;
  };
  // Options may stand before or after the directory. After "--" an argument is a directory even if
  // it looks like an option, so "--format=csv" there leaves the format at json. A lone "-" is a
  // directory name too, but an empty argument or a second directory is bad usage.
  const Case cases[] = {
      {{}, StandingsRequest::standings, "json", ""},
      {{"--format=csv", "game"}, StandingsRequest::standings, "csv", "game"},
      {{"game", "--format", "html"}, StandingsRequest::standings, "html", "game"},
      {{"--", "--format=csv"}, StandingsRequest::standings, "json", "--format=csv"},
      {{"-"}, StandingsRequest::standings, "json", "-"},
      {{"--help"}, StandingsRequest::usage, "", ""},
      {{"--version"}, StandingsRequest::version, "", ""},
      {{"--format=xml"}, StandingsRequest::badUsage, "", ""},
      {{"--format"}, StandingsRequest::badUsage, "", ""},
      {{"--formats=csv"}, StandingsRequest::badUsage, "", ""},
      {{"-x"}, StandingsRequest::badUsage, "", ""},
      {{"a", "b"}, StandingsRequest::badUsage, "", ""},
      {{""}, StandingsRequest::badUsage, "", ""},
  };
  for (const Case& c : cases) {
    const StandingsCommand command = standingsCommandOf(c.arguments);
    // The first row has no arguments, so arguments[0] must not be read for it.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(command.request, c.request) << shown;
    // The format is reached through a pointer, and only a standings request is expected to have
    // one. For the other requests the empty strings in the table are placeholders and are not
    // compared.
    if (c.request != StandingsRequest::standings) continue;
    EXPECT_EQ(command.format->name, c.format) << shown;
    EXPECT_EQ(command.directory, c.directory) << shown;
  }
}

TEST(StandingsCommand, ReadsOutputSortAndTitleInEverySpelling) {
  struct Case {
    std::vector<const char*> arguments;
    StandingsRequest request;
    // An absent option and an empty value are different results: nullopt means the option was not
    // given, while a title of "" was asked for.
    std::optional<std::string> outputPath;
    StandingsSort sort;
    std::optional<std::string> title;
    std::string directory;
  };
  using R = StandingsRequest;
  using S = StandingsSort;
  // An option that needs a value takes the next argument whatever it looks like, so "--title
  // --sort=points" sets the title to "--sort=points" and leaves the order at file. A repeated
  // option keeps its last value: "--title=a=b" followed by an empty title gives "". The first "="
  // ends the option's name. An empty title is accepted, but an empty output path is bad usage.
  const Case cases[] = {
      {{"-o", "a.html"}, R::standings, "a.html", S::file, std::nullopt, ""},
      {{"-oa.html", "game"}, R::standings, "a.html", S::file, std::nullopt, "game"},
      {{"--output=a.html"}, R::standings, "a.html", S::file, std::nullopt, ""},
      {{"--output", "-"}, R::standings, "-", S::file, std::nullopt, ""},
      {{"--sort=points"}, R::standings, std::nullopt, S::points, std::nullopt, ""},
      {{"--sort", "file"}, R::standings, std::nullopt, S::file, std::nullopt, ""},
      {{"--title=a=b", "--title", ""}, R::standings, std::nullopt, S::file, "", ""},
      {{"--title", "--sort=points"}, R::standings, std::nullopt, S::file, "--sort=points", ""},
      {{"-h"}, R::usage, std::nullopt, S::file, std::nullopt, ""},
      {{"-o"}, R::badUsage, std::nullopt, S::file, std::nullopt, ""},
      {{"--output="}, R::badUsage, std::nullopt, S::file, std::nullopt, ""},
      {{"--sort=name"}, R::badUsage, std::nullopt, S::file, std::nullopt, ""},
      {{"--sort"}, R::badUsage, std::nullopt, S::file, std::nullopt, ""},
      {{"--title"}, R::badUsage, std::nullopt, S::file, std::nullopt, ""},
      {{"--help=x"}, R::badUsage, std::nullopt, S::file, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const StandingsCommand command = standingsCommandOf(c.arguments);
    // Each row of this table has at least one argument, so no fallback text is needed here.
    const std::string shown = c.arguments[0];
    EXPECT_EQ(command.request, c.request) << shown;
    if (c.request != StandingsRequest::standings) continue;
    EXPECT_EQ(command.outputPath, c.outputPath) << shown;
    EXPECT_EQ(command.sort, c.sort) << shown;
    EXPECT_EQ(command.title, c.title) << shown;
    EXPECT_EQ(command.directory, c.directory) << shown;
  }
}

TEST(StandingsTexts, NumbersAreTheShortestTextThatReadsBack) {
  // The float nearest to 0.1 is not exactly 0.1, but "0.1" reads back to the same float, so no
  // further digits are written. Negative zero keeps its sign, and an exponent has at least two
  // digits, as in "1e-07". Plain digits are used where they are no longer than the exponent form,
  // as for 1234567.
  const std::pair<float, const char*> cases[] = {
      {150.0f, "150"},      {-3.25f, "-3.25"},       {0.1f, "0.1"},
      {-0.0f, "-0"},        {1234567.0f, "1234567"}, {1e30f, "1e+30"},
      {3.4e38f, "3.4e+38"}, {1e-7f, "1e-07"},        {16777216.0f, "16777216"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(shortestNumber(value), text) << text;
}

// A game with what each format must take care of: quotation marks,
// backslashes, commas and markup in names, control and high bytes, a star
// row, negative and fractional points.
class StandingsFormats : public ::testing::Test {
 protected:
  // At 10 points per rank the three records cover three cases: 150 gives rank 15, 215 gives 21
  // with the fraction dropped, and -2.5 gives -1, because -0.25 goes down to the next whole number
  // and not to 0.
  void SetUp() override {
    dir_.write("VXM.CFG", configWith("10"));
    // The second name is quoted in the file because it holds a comma; those outer marks are not
    // part of the name. The third field does not begin with a quotation mark, so the marks around
    // q belong to the name.
    dir_.write("WINNERS.VXM",
               "150,Alice\r\n"
               "215,\"Bob, the <b>&</b>\"\r\n"
               "-2.5,C:\\\x01\xe9\x7f'\"q\"\r\n");
  }
  // GoogleTest builds a new fixture object for each test, so a test may overwrite these files
  // without affecting the others.
  TempDir dir_;
};

TEST_F(StandingsFormats, Json) {
  const Outcome o = standings(dir_, {});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  // The name is readable text, with bytes 01, e9 and 7f shown as the characters U+263A, U+0398 and
  // U+2302. Since that loses the original bytes, nameBytes repeats the name in hexadecimal: 43 3a
  // 5c is "C:\", then 01 e9 7f follow unchanged.
  EXPECT_EQ(o.out,
            "{\"pointsPerRank\":10,\"players\":[\n"
            "{\"name\":\"Alice\",\"nameBytes\":\"416c696365\",\"points\":150,\"pointsText\":\"150\",\"rank\":15,"
            "\"title\":\"Colonel\",\"stars\":0},\n"
            "{\"name\":\"Bob, the <b>&</b>\",\"nameBytes\":\"426f622c20746865203c623e263c2f623e\","
            "\"points\":215,\"pointsText\":\"215\",\"rank\":21,\"title\":\"6 Star General\",\"stars\":6},\n"
            "{\"name\":\"C:\\\\\u263A\u0398\u2302'\\\"q\\\"\",\"nameBytes\":\"433a5c01e97f27227122\",\"points\":-2.5,"
            "\"pointsText\":\"-2.5\",\"rank\":-1,\"title\":\"Civilian\",\"stars\":0}\n"
            "]}\n");
}

TEST_F(StandingsFormats, Csv) {
  const Outcome o = standings(dir_, {"--format=csv"});
  EXPECT_EQ(o.status, 0);
  // Only a field that needs it is quoted. The comma puts Bob's name in quotation marks; in the
  // last name each inner mark is doubled, so "q" at its end becomes ""q"" and one more mark closes
  // the field.
  EXPECT_EQ(o.out,
            "name,points,pointsText,rank,title,stars\n"
            "Alice,150,150,15,Colonel,0\n"
            "\"Bob, the <b>&</b>\",215,215,21,6 Star General,6\n"
            "\"C:\\\u263A\u0398\u2302'\"\"q\"\"\",-2.5,-2.5,-1,Civilian,0\n");
}

// A name that a spreadsheet would take for a formula is written as text,
// with a leading apostrophe inside the field; the points stay numbers.
TEST(StandingsCsv, FormulaNamesGetALeadingApostropheAndNumbersStayNumbers) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  // The names begin with the characters =, +, - and @, alone or after blanks. The name "-5" is
  // included because it is text here, although it looks like a number. The points -5 and -0.5
  // check that a minus sign in a number column gets no apostrophe.
  dir.write("WINNERS.VXM",
            "-5,=1+2\r\n"
            "+7,+cmd\r\n"
            "-0.5,-5\r\n"
            "3,@SUM(A1)\r\n"
            "4,\"=HYPERLINK(B3,'Click me')\"\r\n"
            "5,a=b\r\n"
            "6, =1\r\n"  // the reading drops the blank before a name
            // A spreadsheet that trims spaces on import sees a formula.
            "7,\" =1\"\r\n"
            "8,\"  @A1, x\"\r\n"
            "9,\"  a=b\"\r\n");
  const Outcome o = standings(dir, {"--format=csv"});
  EXPECT_EQ(o.status, 0) << o.err;
  // The apostrophe alone does not cause quoting, so '=1+2 stays bare, while the names with a comma
  // get it inside their quotation marks. Two blanks before a=b lead to no formula, so that name is
  // unchanged. The column pointsText shows -.5 where points shows -0.5.
  EXPECT_EQ(o.out,
            "name,points,pointsText,rank,title,stars\n"
            "'=1+2,-5,-5,-1,Civilian,0\n"
            "'+cmd,7,7,0,Civilian,0\n"
            "'-5,-0.5,-.5,-1,Civilian,0\n"
            "'@SUM(A1),3,3,0,Civilian,0\n"
            "\"'=HYPERLINK(B3,'Click me')\",4,4,0,Civilian,0\n"
            "a=b,5,5,0,Civilian,0\n"
            "'=1,6,6,0,Civilian,0\n"
            "' =1,7,7,0,Civilian,0\n"
            "\"'  @A1, x\",8,8,0,Civilian,0\n"
            "  a=b,9,9,0,Civilian,0\n");
  // JSON keeps the name exact.
  const Outcome json = standings(dir, {});
  EXPECT_NE(json.out.find("{\"name\":\"=1+2\",\"nameBytes\":\"3d312b32\""), std::string::npos);
}

// A game file with LF line ends that reads without a failure gives the
// records as ranker reads them (a bare LF ends no field), and a warning
// that names the file; a CR LF file gives none.
TEST(StandingsWarnings, LfLineEndsThatReadWithoutAFailureAreNamed) {
  // Starts with the colon because each case puts the program's name and the file's name in front
  // of it.
  const std::string lfWarning =
      ": its line ends are LF, and the game's files need CR LF; its records are as ranker reads them, not the "
      "file's lines\n";
  struct Case {
    const char* name;
    std::string config;
    const char* winners;
    std::string err;
    const char* csv;
  };
  std::string lfConfig;  // the 25 fields on one line
  // Writes 24 fields; the 10 added after the loop is the 25th and serves as the points per rank,
  // which is why 10 points give rank 1 in the last case.
  for (int field = 1; field < 25; ++field) lfConfig += "x,";
  lfConfig += "10\n";
  // In the LF winners case only commas end fields, so the first name runs on to "Alice", LF, "20"
  // and is shown as Alice20. The next field, "Bob" with its LF, is then read as points and counts
  // as 0, which belongs to Carol. Three lines thus give two records, and the run still succeeds.
  const Case cases[] = {
      {"CR LF", configWith("10"), "10,Alice\r\n20,Bob\r\n", "",
       "name,points,pointsText,rank,title,stars\nAlice,10,10,1,Private,0\nBob,20,20,2,Private First Class,0\n"},
      {"LF winners", configWith("10"), "10,Alice\n20,Bob\n,Carol\n",
       "ranker-standings: warning: WINNERS.VXM" + lfWarning,
       "name,points,pointsText,rank,title,stars\nAlice20,10,10,1,Private,0\nCarol,0,0,0,Civilian,0\n"},
      {"LF config", lfConfig, "10,Alice\r\n", "ranker-standings: warning: VXM.CFG" + lfWarning,
       "name,points,pointsText,rank,title,stars\nAlice,10,10,1,Private,0\n"},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps the files of one case out of the next.
    TempDir dir;
    dir.write("VXM.CFG", c.config);
    dir.write("WINNERS.VXM", c.winners);
    const Outcome o = standings(dir, {"--format=csv"});
    EXPECT_EQ(o.status, 0) << c.name << ": " << o.err;
    EXPECT_EQ(o.err, c.err) << c.name;
    EXPECT_EQ(o.out, c.csv) << c.name;
  }
}

// What a message echoes of the command line shows its control bytes escaped.
TEST(StandingsFailures, ControlBytesOfTheCommandLineAreEscapedInMessages) {
  TempDir dir;
  // An unknown option is a usage error with status 2; the directory below is well formed as an
  // argument and fails only when it is opened, with status 1.
  const Outcome option = standings(dir, {"--\x1b[2Jx"});
  EXPECT_EQ(option.status, 2);
  EXPECT_TRUE(option.err.starts_with("ranker-standings: unknown option '--\\x1b[2Jx'\n")) << option.err;
  const Outcome directory = standings(dir, {"game\x1b]0;title\x07"});
  EXPECT_EQ(directory.status, 1);
#ifdef _WIN32
  // Windows takes no control character in a name.
  EXPECT_EQ(directory.err, "ranker-standings: game\\x1b]0;title\\x07: Invalid argument\n");
#else
  EXPECT_EQ(directory.err, "ranker-standings: game\\x1b]0;title\\x07: No such file or directory\n");
#endif
  // The literal is split because a hexadecimal escape takes as many digits as follow: joined, the
  // c of csv would become part of \x9b.
  const Outcome format = standings(dir, {"--format=\x9b"
                                         "csv"});
  EXPECT_TRUE(format.err.starts_with("ranker-standings: unknown format '\\x9bcsv' (json, csv or html)\n"))
      << format.err;
}

TEST_F(StandingsFormats, HtmlEscapesEveryName) {
  const Outcome o = standings(dir_, {"--format", "html"});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.out.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(o.out.ends_with("</html>\n"));
  EXPECT_NE(o.out.find("<caption>In the order of the winners file; 10 points per rank</caption>"), std::string::npos);
  // Six stars are drawn one by one. The title already says 6, so no hidden count follows them,
  // unlike for the ranks whose title has no number.
  EXPECT_NE(o.out.find("<tr><td class=\"place\">2</td><td class=\"name\">Bob, the "
                       "&lt;b&gt;&amp;&lt;/b&gt;</td><td class=\"points\">215</td><td class=\"title\">6 Star "
                       "General <span class=\"stars\" aria-hidden=\"true\">\u2605\u2605\u2605\u2605\u2605\u2605</span>"
                       "</td></tr>\n"),
            std::string::npos);
  // Both kinds of quotation mark are escaped as well as the markup characters, while the backslash
  // and the mapped characters stand as they are.
  EXPECT_NE(
      o.out.find("<td class=\"name\">C:\\\u263A\u0398\u2302&#39;&quot;q&quot;</td><td class=\"points\">-2.5</td>"),
      std::string::npos);
  // Self-contained: nothing is fetched and nothing runs.
  for (const char* outside : {"<script", "<link", "src=", "href=", "@import", "url("}) {
    // Searches the whole page, names included, so the fixture's names must not contain any of
    // these texts.
    EXPECT_EQ(o.out.find(outside), std::string::npos) << outside;
  }
}

// No byte of any format is a control character but the line feed.
TEST_F(StandingsFormats, NoFormatWritesAControlByte) {
  std::string names;
  for (int b = 1; b < 256; ++b) {
    // CR, LF, comma and quotation mark have a meaning in the winners file, so they are left out
    // along with 0x1A; 250 of the 255 values remain, one record each. The x in front keeps the
    // blank from being dropped as the start of a name.
    if (b != '\r' && b != '\n' && b != ',' && b != '"' && b != 0x1A) names += "1,x" + std::string(1, char(b)) + "\r\n";
  }
  // Replaces the fixture's winners file; its configuration stays in use.
  dir_.write("WINNERS.VXM", names);
  for (const char* format : {"--format=json", "--format=csv", "--format=html"}) {
    const Outcome o = standings(dir_, {format});
    ASSERT_EQ(o.status, 0) << format << o.err;
    for (const char c : o.out) {
      // A plain char may be signed, and the bytes of UTF-8 text above 0x7F would then be negative
      // and fail the comparison with 0x20.
      const auto b = static_cast<unsigned char>(c);
      // ASSERT ends the test at the first bad byte, where EXPECT could report thousands.
      ASSERT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F)) << format << ": byte " << int(b);
    }
  }
}

TEST(StandingsFailures, MessagesOnStandardErrorAndNothingHeldOnStandardOutput) {
  struct Case {
    const char* name;
    const char* config;   // nullptr: no file
    const char* winners;  // nullptr: no file
    std::string message;
    const char* csvRows;  // what CSV has streamed before the failure
  };
  // The cases hold only pointers into these strings, so the strings need names and must live as
  // long as the table.
  const std::string config10 = configWith("10"), config0 = configWith("0");
  // In the last case the first record is complete, but the second is a 5 with no comma or line end
  // after it. CSV has already written the row for A by then, and the message counts both the
  // record and the line.
  const Case cases[] = {
      {"no configuration", nullptr, "1,A\r\n", "VXM.CFG: not found", ""},
      {"too few fields", "a,b,c\r\n", "1,A\r\n", "VXM.CFG: fewer than 25 fields", ""},
      {"points per rank 0", config0.c_str(), "1,A\r\n", "VXM.CFG: points per rank is 0", ""},
      {"no winners", config10.c_str(), nullptr, "WINNERS.VXM: not found", ""},
      {"cut short", config10.c_str(), "1,A\r\n5", "WINNERS.VXM: record 2 is cut short: the file ends in line 2",
       "A,1,1,0,Civilian,0\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A null pointer leaves the file out altogether, which is not the same as an empty file.
    if (c.config) dir.write("VXM.CFG", c.config);
    if (c.winners) dir.write("WINNERS.VXM", c.winners);
    for (const char* format : {"--format=json", "--format=html", "--format=csv"}) {
      const Outcome o = standings(dir, {format});
      EXPECT_EQ(o.status, 1) << c.name << " " << format;
      EXPECT_EQ(o.err, "ranker-standings: " + c.message + "\n") << c.name << " " << format;
      // The string_view makes this a comparison of the text; two const char* would compare
      // addresses.
      const bool csv = std::string_view(format) == "--format=csv";
      // CSV streams only once both files are open.
      const std::string streamed =
          csv && c.config != nullptr && c.winners != nullptr && c.message.starts_with("WINNERS")
              ? "name,points,pointsText,rank,title,stars\n" + std::string(c.csvRows)
          : csv && c.message == "VXM.CFG: points per rank is 0" ? "name,points,pointsText,rank,title,stars\n"
                                                                : "";
      // JSON and HTML must leave standard output empty on failure. CSV may have written its
      // heading, even for points per rank 0, and the rows read before the failure.
      EXPECT_EQ(o.out, streamed) << c.name << " " << format;
    }
  }
}

TEST(StandingsFailures, ADirectoryArgumentNamesTheFiles) {
  TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("game")));
  // The slash at the end of the argument is not doubled in the message: the path reads
  // game/VXM.CFG.
  const Outcome missing = standings(dir, {"game/"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ranker-standings: game/VXM.CFG: not found\n");
  // A directory that cannot be opened is reported under its own name, with no file name added.
  const Outcome noDirectory = standings(dir, {"elsewhere"});
  EXPECT_EQ(noDirectory.status, 1);
  EXPECT_EQ(noDirectory.err, "ranker-standings: elsewhere: No such file or directory\n");
  EXPECT_EQ(noDirectory.out, "");
}

TEST(StandingsFailures, BadUsageExitsWith2AndWritesNothingOnStandardOutput) {
  TempDir dir;
  // The first element spells out its type so that the list's element type can be deduced; the
  // braces after it then convert to the same vector type.
  for (std::vector<const char*> arguments :
       {std::vector<const char*>{"--format=xml"}, {"-x"}, {"a", "b"}, {"--format"}, {"--sort=name"}, {"-o"}}) {
    // The vector is passed as a copy, so arguments[0] is still there for the messages below.
    const Outcome o = standings(dir, arguments);
    EXPECT_EQ(o.status, 2) << arguments[0];
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(o.err.starts_with("ranker-standings: ")) << o.err;
    EXPECT_TRUE(o.err.ends_with("Try 'ranker-standings --help' for more information.\n")) << o.err;
  }
  for (const char* asking : {"--help", "-h"}) {
    const Outcome help = standings(dir, {asking});
    EXPECT_EQ(help.status, 0) << asking;
    EXPECT_TRUE(help.out.starts_with("Usage: ranker-standings [OPTION]... [DIRECTORY]")) << asking;
    // Help goes to standard output with status 0 and must be exactly the usage text, whichever
    // spelling asked for it.
    EXPECT_EQ(help.out, standingsUsageText()) << asking;
  }
  const Outcome version = standings(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, withHostLineEnds(std::string("ranker-standings ") + RANKER_VERSION + "\n"));
}

TEST(StandingsFailures, AFailedWriteIsAFailure) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "1,A\r\n");
  for (const char* format : {"--format=json", "--format=html", "--format=csv"}) {
    // The game itself is valid, so the status 1 and the message can come only from the failed
    // write. It must fail alike for the formats that hold their output and for CSV, which streams.
    const Outcome o = standings(dir, {format}, hostDiskFullError());
    EXPECT_EQ(o.status, 1) << format;
    EXPECT_EQ(o.err, "ranker-standings: standard output: No space left on device\n") << format;
  }
}

// Output held back goes through a file, not memory: a long game's output
// is handed on in chunks at the end.
TEST(StandingsFailures, HeldOutputIsHandedOnInChunksAtTheEnd) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  std::string winners;
  // Each JSON record takes more than 100 bytes, so 20000 of them make over 2,000,000 bytes, more
  // than 30 pieces of 64 KiB.
  for (int i = 0; i < 20000; ++i) winners += std::to_string(i) + ",Player " + std::to_string(i) + "\r\n";
  dir.write("WINNERS.VXM", winners);
  std::vector<std::size_t> pieces;
  StandingsSetup setup;
  // No arguments means JSON in file order, one of the formats whose output is held until the end.
  const std::vector<const char*> arguments;
  setup.arguments = arguments;
  setup.baseDirectoryFd = dir.fd();
  // Records the size of each piece instead of keeping its bytes; returning 0 tells the run that
  // the write succeeded.
  setup.out = [&pieces](std::string_view bytes) {
    pieces.push_back(bytes.size());
    return 0;
  };
  EXPECT_EQ(runStandings(setup), 0);
  // Stops here if there are too few pieces, since the size limit below would hold trivially for an
  // empty list. One single large write would fail both checks.
  ASSERT_GT(pieces.size(), 10u);
  for (std::size_t size : pieces) EXPECT_LE(size, 64u * 1024);
}

}  // namespace
}  // namespace ranker::testing
