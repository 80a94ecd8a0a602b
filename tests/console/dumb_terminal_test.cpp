// A dumb terminal (TERM=dumb) takes no control sequence: it gets the lines
// of redirected output, with every byte shown as its glyph.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "console/console_printer.h"
#include "console/terminal_renderer.h"
#include "report/run_cases.h"
#include "support/printer_fixture.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

std::unique_ptr<PrinterFixture> glyphLines(bool utf8) {
  PrinterSetup setup;
  setup.outputRedirected = true;
  setup.glyphLines = true;
  setup.utf8 = utf8;
  return PrinterFixture::make(std::move(setup));
}

std::string glyphs(std::string_view bytes, bool utf8) {
  ByteBuffer out;
  for (char c : bytes) appendGlyph(out, static_cast<std::uint8_t>(c), utf8);
  return std::string(out.view());
}

TEST(GlyphLines, ControlBytesShowAsGlyphsAndKeepTheRedirectedLayout) {
  for (bool utf8 : {true, false}) {
    auto f = glyphLines(utf8);
    printItem(f->p(), "A\x1b[31m\tB\x07\x0b\x0c\x9b\xff");
    moveToColumn(f->p(), 18);
    printLine(f->p(), "x");
    // The tab stands for spaces to column 9; after 0x0C the count starts
    // anew, as on redirected output: two glyphs, then spaces to column 18.
    const std::string name = glyphs("A\x1b[31m", utf8) + "  B" + glyphs("\x07\x0b\x0c\x9b\xff", utf8);
    EXPECT_EQ(f->bytes(), name + std::string(15, ' ') + "x\r\n") << utf8;
  }
}

TEST(GlyphLines, LineEndsAreCrLfAndLongLinesDoNotWrap) {
  auto f = glyphLines(true);
  printItem(f->p(), std::string(100, 'N'));
  printItem(f->p(), "a\rb\nc");
  moveToColumn(f->p(), 18);
  printLine(f->p(), "");
  clearScreen(f->p());
  EXPECT_EQ(f->bytes(), std::string(100, 'N') + "\r\na\r\nb\r\nc" + std::string(16, ' ') + "\r\n");
}

// Every byte but the line ends and the tab: the glyph line is the
// redirected line with each byte shown as its glyph, its spaces where the
// redirected line has them ("vt\x0bhome" has its points at column 21).
TEST(GlyphLines, EveryByteKeepsTheRedirectedLayout) {
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n' || b == '\t') continue;
    const std::string name = std::string("vt") + static_cast<char>(b) + "home";
    auto redirected = PrinterFixture::redirected();
    auto glyph = glyphLines(true);
    for (PrinterFixture* f : {redirected.get(), glyph.get()}) {
      printItem(f->p(), name);
      moveToColumn(f->p(), 18);
      printLine(f->p(), "150");
    }
    const std::string line = redirected->bytes();
    EXPECT_EQ(glyph->bytes(), glyphs(line.substr(0, line.size() - 2), true) + "\r\n") << "byte " << b;
  }
}

// Every byte that reaches the terminal is printable, or a CR LF line end.
void expectOnlyLines(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == '\r') {
      ASSERT_LT(i + 1, out.size());
      EXPECT_EQ(out[i + 1], '\n');
      ++i;
      continue;
    }
    EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int{b} << " at " << i;
  }
}

bool isPlainAscii(const std::string& bytes) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\r' && b != '\n') || b >= 0x7F) return false;
  }
  return true;
}

// The whole-run cases on a dumb terminal: the lines of redirected output,
// byte for byte wherever a name holds only printable ASCII.
TEST(DumbTerminal, WholeRunsPrintTheLinesOfRedirectedOutput) {
  int compared = 0;
  for (const RunCase& c : runCases()) {
    TempDir dir;
    if (c.hasConfig) dir.write("VXM.CFG", c.config);
    if (c.hasWinners) dir.write("WINNERS.VXM", c.winners);
    TerminalFacts dumb;
    dumb.stdoutIsTerminal = true;
    dumb.dumb = true;
    dumb.width = 40;  // not used: a dumb terminal's lines are 80 wide
    dumb.utf8 = true;
    const RunResult r = runInProcess(dir, dumb);
    EXPECT_EQ(r.status, 0) << c.name;
    expectOnlyLines(r.out);
    if (isPlainAscii(c.expected)) {
      EXPECT_EQ(r.out, c.expected) << c.name;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10);
}

// The real binary with TERM=dumb on a terminal: no control sequence, no
// cursor query, no bell byte; the report's lines.
TEST(DumbTerminalBinary, WritesNoControlSequence) {
  TempDir dir;
  dir.write("VXM.CFG", configWith("10"));
  dir.write("WINNERS.VXM", "150,Alice\r\n160,Bell\x07Ring\x1b[2J\r\n170,vt\x0bhome\r\n");
  const TerminalRun run = runOnTerminal(dir.path(), {}, [] {
    ::setenv("TERM", "dumb", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
  });
  const std::string& seen = run.out;
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(seen.find('\x1b'), std::string::npos);
  EXPECT_EQ(seen.find('\a'), std::string::npos);
  EXPECT_NE(seen.find("Alice             150    Colonel"), std::string::npos);
  EXPECT_NE(seen.find("Bell\u2022Ring\u2190[2J     160    Brigadier General *"), std::string::npos) << seen;
  // The points where redirected output has them: 0x0B starts the count anew.
  EXPECT_NE(seen.find("vt\u2642home" + std::string(13, ' ') + " 170 "), std::string::npos) << seen;
}

}  // namespace
}  // namespace ranker::testing
