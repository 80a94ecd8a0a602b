/*
 * Builds the table of whole runs that the tests replay: the text of both input files and the exact
 * bytes the run must print. makeCases composes the expected rows from spaces and stars, so that
 * columns are compared byte by byte. In those rows the rank is normally the whole part of the
 * points divided by the configuration's 25th field, and a star count is that rank less 15: 215
 * over 10 gives 21, hence 6 stars. runCases builds the table on its first call and returns the
 * same vector afterwards.
 */
#include "report/run_cases.h"

#include "support/test_support.h"

namespace ranker::testing {
namespace {

std::string sp(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string stars(int n) { return std::string(static_cast<size_t>(n), '*'); }

const std::string kHeader =
    crlfLines({"Vexmoor v1.6a Ranking Program", "By Maelgrin", "", "Player name       Points Rank",
               "~~~~~~~~~~~~~~~~~ ~~~~~~ ~~~~~~~~~~~~~~~~~~~~~~~"});
// Opens with a line end of its own, so an empty line parts it from the header or last row.
const std::string kNoRankings = "\r\nNO RANKINGS\r\n";
const std::string kConfigNotFound = "VXM.CFG Not Found\r\n";

std::vector<RunCase> makeCases() {
  std::vector<RunCase> cases;
  auto add = [&](std::string name, std::string config, std::string winners, std::string expected) {
    RunCase c;
    c.name = std::move(name);
    c.config = std::move(config);
    c.winners = std::move(winners);
    c.expected = std::move(expected);
    cases.push_back(std::move(c));
  };
  const std::string per10 = configWith("10");

  // Columns: name from 1, the points' sign position at 18, the title at 26,
  // a star count's sign position at 25.
  add("WellFormed", per10, "150,Alice\r\n215,Bob\r\n",
      kHeader + "Alice" + sp(12) + " 150 " + sp(3) + "Colonel\r\n" + "Bob" + sp(14) + " 215 " + sp(2) + " 6 " +
          "Star General " + stars(6) + "\r\n");
  {
    RunCase c;
    c.name = "ConfigMissing";
    c.hasConfig = false;
    c.winners = "150,Alice\r\n";
    c.expected = kConfigNotFound;
    cases.push_back(c);
  }
  {
    // With 24 fields the file ends before the 25th, which must print the same message as a missing
    // file. The next case adds a 25th with no line end, and it still counts.
    std::string cfg;
    for (int i = 0; i < 24; ++i) cfg += "x\r\n";
    add("TwentyFourConfigFields", cfg, "150,Alice\r\n", kConfigNotFound);
    add("ExactlyTwentyFiveConfigFields", cfg + "10", "150,Alice\r\n",
        kHeader + "Alice" + sp(12) + " 150 " + sp(3) + "Colonel\r\n");
  }
  // 1000 must act as 100: 150 over 100 is 1.5, rank 1, Private, where 1000 itself would give rank
  // 0, Civilian.
  add("FieldOf1000GivesOneHundred", configWith("1000"), "150,Alice\r\n",
      kHeader + "Alice" + sp(12) + " 150 " + sp(3) + "Private\r\n");
  add("HalfPointPerRankDoublesTheRank", configWith(".5"), "10,Al\r\n",
      kHeader + "Al" + sp(15) + " 10 " + sp(3) + " 5 Star General " + stars(5) + "\r\n");
  add("NegativePointsPerRank", configWith("-10"), "150,Alice\r\n-150,Bob\r\n",
      kHeader + "Alice" + sp(12) + " 150 " + sp(3) + "Civilian\r\n" + "Bob" + sp(14) + "-150 " + sp(3) + "Colonel\r\n");
  add("ExponentField", configWith("1E2"), "250,Cy\r\n",
      kHeader + "Cy" + sp(15) + " 250 " + sp(3) + "Private First Class\r\n");
  add("FieldWithoutANumber", configWith("abc"), "150,Alice\r\n", kHeader + kNoRankings);
  {
    std::string cfg = "a\r\nb\r\nc,d\r\n";
    for (int i = 4; i <= 23; ++i) cfg += "x\r\n";
    cfg += "20\r\n10\r\n";  // the comma makes line 24 the 25th field
    add("CommaShiftsTheConfigFields", cfg, "150,Alice\r\n",
        kHeader + "Alice" + sp(12) + " 150 " + sp(3) + "Sergeant First Class\r\n");
  }
  {
    RunCase c;
    c.name = "WinnersMissing";
    c.config = per10;
    c.hasWinners = false;
    c.expected = kNoRankings;
    cases.push_back(c);
  }
  const std::string aliceRow = "Alice" + sp(12) + " 150 " + sp(3) + "Colonel\r\n";
  add("WinnersEmpty", per10, "", kHeader + kNoRankings);
  add("WinnersEndWithNothing", per10, "150,Alice", kHeader + aliceRow);
  add("WinnersEndWithEndMark", per10, "150,Alice\x1a", kHeader + aliceRow);
  // The literal is split after the end mark because a hex escape takes in every hex digit that
  // follows and would swallow the 20.
  add("WinnersEndWithEndMarkAfterLineEnd", per10,
      "150,Alice\r\n\x1a"
      "20,Gone\r\n",
      kHeader + aliceRow);
  add("WinnersExtraEmptyLine", per10, "150,Alice\r\n\r\n", kHeader + aliceRow + kNoRankings);
  add("RecordRunsOutOfFields", per10, "150,Alice\r\n230", kHeader + aliceRow + kNoRankings);
  add("ZeroPerRankWithPoints", configWith("0"), "150,Alice\r\n", kHeader + kNoRankings);
  add("ZeroPerRankWithZeroPoints", configWith("0"), "0,Alice\r\n", kHeader + kNoRankings);
  // 1E+38 over .01 is 1E+40, past the single precision limit of about 3.4E+38. The row already
  // printed stays, and the third record must not appear.
  add("OverflowAfterGoodRows", configWith(".01"), ".1,Tiny\r\n1E+38,Huge\r\n150,Never\r\n",
      kHeader + "Tiny" + sp(13) + " .1 " + sp(4) + "Second Lieutenant\r\n" + kNoRankings);
  add("TinyQuotientIsRankZero", configWith("999"), "1E-30,Dust\r\n",
      kHeader + "Dust" + sp(13) + " 1E-30 " + sp(1) + "Civilian\r\n");
  add("RankLadder", per10, "0,A\r\n10,B\r\n150,C\r\n160,D\r\n199,E\r\n200,F\r\n215,G\r\n-1,H\r\n9,I\r\n",
      kHeader + "A" + sp(16) + " 0 " + sp(5) + "Civilian\r\n" + "B" + sp(16) + " 10 " + sp(4) + "Private\r\n" + "C" +
          sp(16) + " 150 " + sp(3) + "Colonel\r\n" + "D" + sp(16) + " 160 " + sp(3) + "Brigadier General *\r\n" + "E" +
          sp(16) + " 199 " + sp(3) + "General ****\r\n" + "F" + sp(16) + " 200 " + sp(2) + " 5 Star General " +
          stars(5) + "\r\n" + "G" + sp(16) + " 215 " + sp(2) + " 6 Star General " + stars(6) + "\r\n" + "H" + sp(16) +
          "-1 " + sp(5) + "Civilian\r\n" + "I" + sp(16) + " 9 " + sp(5) + "Civilian\r\n");
  add("NamesOf17And18Characters", per10, "150,ABCDEFGHIJKLMNOPQ\r\n150,ABCDEFGHIJKLMNOPQR\r\n",
      kHeader + "ABCDEFGHIJKLMNOPQ 150 " + sp(3) + "Colonel\r\n" + "ABCDEFGHIJKLMNOPQR\r\n" + sp(17) + " 150 " + sp(3) +
          "Colonel\r\n");
  add("SameNameTwice", per10, "150,Alice\r\n150,Alice\r\n", kHeader + aliceRow + aliceRow);
  // Alice is read as points and gives 0, with Smith as the name; then 150 pairs with 160, and Bob
  // is left as points without a name, which ends in the message.
  add("NameFirstShiftsEveryLaterField", per10, "Alice Smith,150\r\n160,Bob\r\n",
      kHeader + "Smith" + sp(12) + " 0 " + sp(5) + "Civilian\r\n" + "160" + sp(14) + " 150 " + sp(3) + "Colonel\r\n" +
          kNoRankings);
  // 250 less 15 is 235 stars. The first stands in column 43, so 38 reach column 80, then come two
  // full lines of 80 and the last 37.
  add("StarRowWrapsOverSeveralLines", configWith("1"), "250,Z\r\n",
      kHeader + "Z" + sp(16) + " 250 " + sp(2) + " 235 Star General " + stars(38) + "\r\n" + stars(80) + "\r\n" +
          stars(80) + "\r\n" + stars(37) + "\r\n");
  add("QuotedNameWithComma", per10, "2730,\"Kell, the Unbroken\"\r\n",
      kHeader + "Kell, the Unbroken\r\n" + sp(17) + " 2730 " + sp(1) + " 258 Star General " + stars(38) + "\r\n" +
          stars(80) + "\r\n" + stars(80) + "\r\n" + stars(60) + "\r\n");
  add("TitleKeptWhenNoneIsAssigned", per10, "200,Star\r\n150,Col\r\n",
      kHeader + "Star" + sp(13) + " 200 " + sp(2) + " 5 Star General " + stars(5) + "\r\n" + "Col" + sp(14) + " 150 " +
          sp(3) + "Colonel\r\n");
  add("PointsAndNameOnSeparateLines", per10, "150\r\nAlice Smith\r\n",
      kHeader + "Alice Smith" + sp(6) + " 150 " + sp(3) + "Colonel\r\n");
  add("PointsWithTypeMismatch", per10, "150,Alice\r\n1.5%,Bob\r\n", kHeader + aliceRow + kNoRankings);
  // Unlike abc, which reads as 0 and fails after the header, this mismatch must give the message
  // of a missing configuration, with no header.
  add("ConfigTypeMismatch", configWith("1.%"), "150,Alice\r\n", kConfigNotFound);
  return cases;
}

}  // namespace

std::string configWith(std::string_view field25) {
  std::string cfg;
  for (int i = 1; i <= 24; ++i) cfg += "Setting " + std::to_string(i) + "\r\n";
  cfg += std::string(field25) + "\r\nafter\r\n";
  return cfg;
}

const std::vector<RunCase>& runCases() {
  // The first call must come after this file's string constants are initialised, since makeCases
  // reads them; another file's static initialiser could run too early.
  static const std::vector<RunCase> cases = makeCases();
  return cases;
}

}  // namespace ranker::testing
