// The order by points and what the page shows: its title, the time of the
// standings, places with ties, one way of drawing stars, long star runs
// kept short, and the markup that screen readers use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <utime.h>
#include <vector>

#include "report/run_cases.h"
#include "standings/standings_process.h"
#include "support/standings_run.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

using Outcome = StandingsOutcome;

Outcome standings(const TempDir& dir, std::vector<const char*> arguments) {
  return runStandingsIn(dir, std::move(arguments));
}

// 2026-12-24 18:30:05 UTC.
constexpr std::time_t kWinnersTime = 1798137005;

// Ties, a leader that is not the first record, ranks 16-19 and a star run
// of 2^24 stars (3E+38 points at 1 point per rank).
void writeGame(const TempDir& dir, const std::string& sub = ".") {
  std::filesystem::create_directories(dir.file(sub));
  dir.write(sub + "/VXM.CFG", configWith("1"));
  dir.write(sub + "/WINNERS.VXM",
            "5,Tie A\r\n"
            "17,Major\r\n"
            "5,Tie B\r\n"
            "3E+38,Big\r\n"
            "-2,Low\r\n"
            "7,Lead\r\n");
  const struct utimbuf times { kWinnersTime, kWinnersTime };
  ASSERT_EQ(::utime(dir.file(sub + "/WINNERS.VXM").c_str(), &times), 0);
}

TEST(StandingsSort, ByPointsMostFirstTiesInFileOrderWithPlaceAndEntry) {
  TempDir dir;
  writeGame(dir);
  const Outcome csv = standings(dir, {"--format=csv", "--sort=points"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "name,points,pointsText,rank,title,stars,place,entry\n"
            "Big,3e+38,3E+38,3e+38,3E+38 Star General,16777216,1,4\n"
            "Major,17,17,17,Major General **,0,2,2\n"
            "Lead,7,7,7,Sergeant First Class,0,3,6\n"
            "Tie A,5,5,5,Sergeant,0,4,1\n"
            "Tie B,5,5,5,Sergeant,0,4,3\n"
            "Low,-2,-2,-2,Civilian,0,6,5\n");
  const Outcome json = standings(dir, {"--sort=points"});
  EXPECT_NE(json.out.find("\"title\":\"Sergeant\",\"stars\":0,\"place\":4,\"entry\":3}"), std::string::npos);
  // In file order nothing is added: the formats stay as they were.
  const Outcome fileOrder = standings(dir, {"--format=csv", "--sort=file"});
  EXPECT_TRUE(fileOrder.out.starts_with("name,points,pointsText,rank,title,stars\nTie A,5,5,5,Sergeant,0\n"));
  EXPECT_EQ(standings(dir, {"--format=csv"}).out, fileOrder.out);
  EXPECT_EQ(standings(dir, {}).out.find("\"place\""), std::string::npos);
}

TEST(StandingsPage, TitleTimeAndPlacesAreShownAndTheSameFilesGiveTheSameBytes) {
  TempDir dir;
  writeGame(dir);
  // An escape and a C1 control (U+009B, two bytes): one U+FFFD each.
  const char* title =
      "--title=Spring <league> \x1b[31m\xc2\x9b"
      "1m";
  const Outcome page = standings(dir, {"--format=html", "--sort=points", title});
  EXPECT_EQ(page.status, 0) << page.err;
  for (const char* part : {
           "<title>Spring &lt;league&gt; \uFFFD[31m\uFFFD"
           "1m</title>",
           "<h1>Spring &lt;league&gt; \uFFFD[31m\uFFFD"
           "1m</h1>",
           "<p class=\"date\">Standings of <time datetime=\"2026-12-24T18:30:05Z\">2026-12-24 18:30 UTC</time></p>",
           "<caption>By points, the leader first; 1 points per rank</caption>",
           // Number columns and their headings are right-aligned.
           "<thead><tr><th scope=\"col\" class=\"place\">Place</th><th scope=\"col\">Name</th><th "
           "scope=\"col\" class=\"points\">Points</th><th scope=\"col\">Title</th></tr></thead>",
           // A long run: one star and the count, which no line end breaks; the
           // title says how many.
           "<tr><td class=\"place\">1</td><td class=\"name\">Big</td><td class=\"points\">3E+38</td><td "
           "class=\"title\">3E+38 Star General <span class=\"stars\" aria-hidden=\"true\">\u2605\u00D7<span "
           "class=\"count\">16777216</span></span>"
           "</td></tr>",
           // Ranks 16-19 draw their stars as star rows do, the count in hidden text.
           "<td class=\"title\">Major General <span class=\"stars\" aria-hidden=\"true\">\u2605\u2605</span><span "
           "class=\"hidden\">, 2 stars</span></td>",
           "<tr><td class=\"place\">4</td><td class=\"name\">Tie A</td>",
           "<tr><td class=\"place\">4</td><td class=\"name\">Tie B</td>",
           "<tr><td class=\"place\">6</td><td class=\"name\">Low</td>",
       }) {
    EXPECT_NE(page.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(page.out.find("\xc2\x9b"), std::string::npos);
  EXPECT_LT(page.out.size(), 5000u);
  EXPECT_EQ(standings(dir, {"--format=html", "--sort=points", title}).out, page.out);

  // In file order the column is the entry number.
  const Outcome fileOrder = standings(dir, {"--format=html"});
  EXPECT_NE(fileOrder.out.find("<th scope=\"col\" class=\"place\">Entry</th>"), std::string::npos);
  EXPECT_NE(fileOrder.out.find("<tr><td class=\"place\">4</td><td class=\"name\">Big</td>"), std::string::npos);
}

TEST(StandingsPage, TheDefaultTitleNamesTheGamesDirectory) {
  TempDir dir;
  writeGame(dir, "vexmoor");
  for (const char* directory : {"vexmoor", "vexmoor/", "vexmoor/."}) {
    const Outcome page = standings(dir, {"--format=html", directory});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_NE(page.out.find("<title>Vexmoor standings: vexmoor</title>"), std::string::npos) << directory;
  }
}

}  // namespace
}  // namespace ranker::testing
