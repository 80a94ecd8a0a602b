// Plain records are taken in one step each and their rows written in one
// go; everything else goes through the record steps. Both must print the
// same bytes, in the same pieces, for every file: whole runs with each fast
// path off alone, all on and all off are compared on generated winners
// files that mix plain and other records.
#include "report/plain_records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "report/run_cases.h"
#include "support/game_generator.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

struct Pieces {
  std::vector<std::string> writes;  // what each call of the sink was given
  int status = -1;
  FastPathCounts counts;
  ProgramVariables variables;  // as the run left them
};

const FastPaths kAllOn;
const FastPaths kAllOff{ReaderFastPaths{.fieldsInBlock = false, .plainRecords = false}, false, false};

// One run over `dir`. The sink fails with `failure` on its `failAt`-th call
// and after it when `failure` is a device's (0: never).
Pieces run(const TempDir& dir, FastPaths fastPaths, int failAt = 0, int failure = 0,
           const TerminalFacts& console = {}) {
  Pieces pieces;
  ProcessSetup setup;
  setup.directoryFd = dir.fd();
  setup.console = console;
  setup.fastPaths = fastPaths;
  setup.fastPathCountsAtEnd = [&pieces](const FastPathCounts& counts) { pieces.counts = counts; };
  setup.variablesAtEnd = [&pieces](const ProgramVariables& v) { pieces.variables = v; };
  int calls = 0;
  setup.sink = [&](std::string_view bytes) {
    pieces.writes.emplace_back(bytes);
    ++calls;
    if (failAt != 0 && (calls == failAt || (calls > failAt && failure == ENOSPC))) return failure;
    return 0;
  };
  pieces.status = runRankerProcess(std::move(setup));
  return pieces;
}

TEST(PlainRecords, PrintWhatTheRecordStepsPrintInTheSamePieces) {
  struct Variant {
    const char* name;
    FastPaths fastPaths;
  };
  const Variant variants[] = {
      {"all on", kAllOn},
      {"plain records off", FastPaths{ReaderFastPaths{.plainRecords = false}, true}},
      {"plain rows off", FastPaths{ReaderFastPaths{}, false}},
      {"fields in the block off", FastPaths{ReaderFastPaths{.fieldsInBlock = false}, true}},
  };
  TempDir dir;
  std::uint64_t taken = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Generator g(seed);
    // Most files are small; some cross the sink's threshold many times.
    writeGame(dir, g, [&g] { return g.chance(90) ? 1 + g.below(60) : 3000 + g.below(4000); });
    const Pieces steps = run(dir, kAllOff);
    ASSERT_EQ(steps.status, 0);
    for (const Variant& v : variants) {
      const Pieces fast = run(dir, v.fastPaths);
      ASSERT_EQ(fast.writes, steps.writes) << "seed " << seed << ", " << v.name;
      ASSERT_EQ(fast.variables, steps.variables) << "seed " << seed << ", " << v.name;
      if (&v == &variants[0]) taken += fast.counts.reader.plainRecords;
    }
  }
  EXPECT_GT(taken, 20000u);  // the comparison is of something
}

// On the display, items are shown a line's run at a time; the terminal gets
// the bytes it gets byte by byte, whatever the size and the starting place.
TEST(PlainRecords, DisplayRunsDrawWhatByteByByteDraws) {
  TempDir dir;
  std::uint64_t runs = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    Generator g(seed);
    writeGame(dir, g, [&g] { return 1 + g.below(80); });
    TerminalFacts console;
    console.stdoutIsTerminal = true;
    console.width = 1 + g.below(120);
    console.rows = 2 + g.below(40);
    console.startRow = 1 + g.below(console.rows);
    console.startColumn = 1 + g.below(console.width);
    console.utf8 = g.chance(50);
    const Pieces byBytes = run(dir, FastPaths{ReaderFastPaths{}, true, false}, 0, 0, console);
    const Pieces inRuns = run(dir, kAllOn, 0, 0, console);
    ASSERT_EQ(inRuns.writes, byBytes.writes) << "seed " << seed;
    EXPECT_EQ(byBytes.counts.displayRuns, 0u);
    runs += inRuns.counts.displayRuns;
  }
  EXPECT_GT(runs, 1000u);
}

// Each fast path takes what it should: a file of plain records goes through
// the plain records and their rows (all but the last record, whose end test
// reads on), on the display too; with the rows switched off, the plain
// records still, their rows printed by the printer's general path; a file
// of names with a space before their quotation marks goes through the
// record steps; with a path switched off, nothing goes through it.
TEST(PlainRecords, EachFastPathTakesWhatItShould) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("100"));  // short star rows, that never come near the flush threshold
  std::string plain, quoted;
  for (int i = 0; i < 2000; ++i) {
    plain += std::to_string(i * 7 - 300) + ",Player " + std::to_string(i) + "\r\n";
    quoted += std::to_string(i * 7 - 300) + ",\"Player " + std::to_string(i) + "\"\r\n";
  }
  dir.write("WINNERS.VXM", plain);
  const Pieces on = run(dir, kAllOn);
  EXPECT_EQ(on.counts.reader.plainRecords, 1999u);
  EXPECT_EQ(on.counts.plainRows, 1999u);
  EXPECT_LE(on.counts.reader.fieldsInBlock, 25u + 2u);  // the configuration and the last record
  const Pieces recordsOff = run(dir, FastPaths{ReaderFastPaths{.plainRecords = false}, true});
  EXPECT_EQ(recordsOff.counts.reader.plainRecords, 0u);
  EXPECT_EQ(recordsOff.counts.plainRows, 0u);
  EXPECT_GT(recordsOff.counts.reader.fieldsInBlock, 3900u);  // all but the fields a block's end cuts
  const Pieces rowsOff = run(dir, FastPaths{ReaderFastPaths{}, false});
  EXPECT_EQ(rowsOff.counts.reader.plainRecords, 1999u);
  EXPECT_EQ(rowsOff.counts.plainRows, 0u);
  TerminalFacts display;
  display.stdoutIsTerminal = true;
  display.utf8 = true;
  const Pieces onDisplay = run(dir, kAllOn, 0, 0, display);
  EXPECT_EQ(onDisplay.counts.reader.plainRecords, 1999u);
  // Every row, those whose stars fill more than a line too (broken where
  // redirected output breaks them), but the few that could bring the
  // pending bytes to the terminal's flush threshold.
  EXPECT_GT(onDisplay.counts.plainRows, 1950u);
  EXPECT_LT(onDisplay.counts.plainRows, 1999u);
  EXPECT_EQ(onDisplay.writes, run(dir, kAllOff, 0, 0, display).writes);
  // The terminal gets pieces of about kTerminalFlushThreshold bytes.
  ASSERT_GT(onDisplay.writes.size(), 3u);
  for (const std::string& piece : onDisplay.writes) EXPECT_LT(piece.size(), kTerminalFlushThreshold + 4096);
  const Pieces displayRowsOff = run(dir, FastPaths{ReaderFastPaths{}, false}, 0, 0, display);
  EXPECT_EQ(displayRowsOff.counts.reader.plainRecords, 1999u);
  EXPECT_EQ(displayRowsOff.counts.plainRows, 0u);

  // A points per rank that is no whole number: the rank computation's own
  // division, on the same path (points that keep the star rows short).
  std::string small;
  for (int i = 0; i < 2000; ++i) small += std::to_string(i % 60 - 10) + ",Player " + std::to_string(i) + "\r\n";
  dir.write("WINNERS.VXM", small);
  for (const char* perRank : {"2.5", "-10", ".5"}) {
    dir.write("VXM.CFG", configWith(perRank));
    const Pieces fractional = run(dir, kAllOn);
    EXPECT_EQ(fractional.counts.reader.plainRecords, 1999u) << perRank;
    EXPECT_EQ(fractional.counts.plainRows, 1999u) << perRank;
    EXPECT_EQ(fractional.writes, run(dir, kAllOff).writes) << perRank;
  }
  dir.write("VXM.CFG", configWith("100"));

  // LF line ends: a name runs on to the next points, and the points after
  // it are a word (0); those records are taken in one step too, rows and all.
  std::string lf;
  for (int i = 0; i < 2000; ++i) lf += std::to_string(i * 7 - 300) + (i % 2 == 0 ? ",Elspeth " : ",Kell ") + "\n";
  dir.write("WINNERS.VXM", lf);
  const Pieces lfRun = run(dir, kAllOn);
  EXPECT_EQ(lfRun.counts.reader.plainRecords, 1999u);
  EXPECT_EQ(lfRun.counts.plainRows, 1999u);
  EXPECT_EQ(lfRun.writes, run(dir, kAllOff).writes);

  // Quoted names are plain too; a space before the quotation mark is not.
  dir.write("WINNERS.VXM", quoted);
  const Pieces quotedRun = run(dir, kAllOn);
  EXPECT_EQ(quotedRun.counts.reader.plainRecords, 1999u);
  EXPECT_EQ(quotedRun.counts.plainRows, 1999u);
  EXPECT_EQ(quotedRun.writes, run(dir, kAllOff).writes);
  std::string spaced = quoted;
  for (std::size_t at = 0; (at = spaced.find(",\"", at)) != std::string::npos; at += 3) spaced.insert(at + 1, " ");
  dir.write("WINNERS.VXM", spaced);
  const Pieces spacedRun = run(dir, kAllOn);
  EXPECT_EQ(spacedRun.counts.reader.plainRecords, 0u);
  EXPECT_GT(spacedRun.counts.reader.fieldsInBlock, 1900u);  // the points
}

TEST(PlainRecords, FailedWritesLoseTheSameBytes) {
  TempDir dir;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    Generator g(seed);
    dir.write("VXM.CFG", configWith("10"));
    dir.write("WINNERS.VXM", g.winners(12000, 10));
    // EAGAIN loses one piece and the run goes on; ENOSPC ends it in the handler.
    for (int failure : {EAGAIN, ENOSPC}) {
      const int failAt = 1 + g.below(4);
      const Pieces fast = run(dir, kAllOn, failAt, failure);
      const Pieces steps = run(dir, kAllOff, failAt, failure);
      ASSERT_EQ(fast.writes, steps.writes) << "seed " << seed << " failure " << failure;
    }
  }
}

// Rows the fast path writes, each followed by another record so that it
// takes them: line breaks before the title and before the star count, a star
// row that fills its line exactly, names at and past the line's width.
TEST(PlainRecords, RowsAtTheColumnLimits) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("1"));
  const std::string name80(80, 'N');
  const std::string name81(81, 'M');
  dir.write("WINNERS.VXM",
            "19,Seven Digits Below\r\n"
            "1234567,X\r\n"
            "-1234567,Y\r\n"
            "54,Fills The Line\r\n"
            "55,One More\r\n"
            "-0,Zero   \r\n"
            "0," +
                name80 +
                "\r\n"
                "0," +
                name81 +
                "\r\n"
                "0,\r\n"
                "3,Last\r\n");
  const Pieces steps = run(dir, kAllOff);
  const Pieces fast = run(dir, kAllOn);
  EXPECT_EQ(fast.writes, steps.writes);
  // All but the last and the row of 1,234,552 stars, which could reach the flush threshold.
  EXPECT_EQ(fast.counts.plainRows, 8u);
  std::string out;
  for (const std::string& piece : fast.writes) out += piece;
  const auto sp = [](size_t n) { return std::string(n, ' '); };
  EXPECT_NE(out.find("Seven Digits Below\r\n" + sp(17) + " 19 " + sp(4) + "General ****\r\n"), std::string::npos);
  EXPECT_NE(out.find("X" + sp(16) + " 1234567 \r\n" + sp(24) + " 1234552 Star General *"), std::string::npos);
  EXPECT_NE(out.find("Y" + sp(16) + "-1234567 \r\n" + sp(25) + "Civilian\r\n"), std::string::npos);
  // 39 stars from column 42 reach column 80; a 40th starts the next line.
  EXPECT_NE(
      out.find("Fills The Line" + sp(3) + " 54 " + sp(3) + " 39 Star General " + std::string(39, '*') + "\r\nOne More"),
      std::string::npos);
  EXPECT_NE(out.find(" 40 Star General " + std::string(39, '*') + "\r\n*\r\n"), std::string::npos);
  EXPECT_NE(out.find("Zero" + sp(13) + " 0 " + sp(5) + "Civilian\r\n"), std::string::npos);
  EXPECT_NE(out.find(name80 + "\r\n" + sp(17) + " 0 "), std::string::npos);
  EXPECT_NE(out.find(name81 + "\r\n" + sp(17) + " 0 "), std::string::npos);
  EXPECT_NE(out.find("\r\n" + sp(17) + " 0 " + sp(5) + "Civilian\r\nLast"), std::string::npos);
}

}  // namespace
}  // namespace ranker::testing
