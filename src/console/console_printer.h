// Prints text items on the current output line: the fit rule, column moves,
// line ends and screen clearing, on the display or on redirected output.
//
// On redirected output every line end is CR LF and the printer counts the
// characters of the current line itself (modulo 256); there is no wrapping.
// On the display the printer keeps a screen model of W x R cells and mirrors
// it on the terminal. Output is gathered and handed to the sink in large
// pieces; flushOutput() must run before any other writer writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "console/byte_buffer.h"
#include "console/line_layout.h"
#include "console/output_sink.h"
#include "console/plain_text.h"
#include "console/row_pieces.h"
#include "console/screen_model.h"

namespace ranker {

// A place on the display: row and column, both from 1.
struct DisplayPlace {
  int row = 1;
  int column = 1;
};

// Where the terminal's cursor stands, asked of the terminal; none when that
// cannot be learned.
using StartPlaceSource = std::function<std::optional<DisplayPlace>()>;

// What start-up learns about standard output.
struct PrinterSetup {
  bool outputRedirected = true;
  int width = 80;    // W; 80 where no display can be asked
  int rows = 25;     // R
  int startRow = 1;  // display position at start, from the terminal's cursor
  int startColumn = 1;
  bool utf8 = false;  // the terminal expects UTF-8
  // With outputRedirected: the lines go to a terminal that takes no control
  // sequence (a dumb one). Every byte is then shown as its glyph, a tab as
  // spaces to the next multiple of 8; CR and LF still end the line.
  bool glyphLines = false;
  OutputSink sink;
  // On the display: whether the terminal's screen may no longer show what
  // was drawn on it since the last call (resized, or the run was stopped),
  // which clears the mark. None: it never is.
  std::function<bool()> takeScreenLost;
  // On the display: when set, the start position is asked of it (in place
  // of startRow and startColumn) at the first operation that depends on it,
  // and a run that clears the screen first never asks. When the position
  // cannot be learned, the output starts on a fresh line below whatever the
  // terminal shows, which is counted as column 1.
  StartPlaceSource learnStart;
};

// The pending bytes are handed to the sink after an item once they reach this:
// large enough to make writes cheap, small enough to keep memory flat. The
// fuzzing build lowers it, so that small inputs make many writes.
#ifndef RANKER_FLUSH_THRESHOLD
#define RANKER_FLUSH_THRESHOLD (size_t{1} << 18)
#endif
inline constexpr size_t kFlushThreshold = RANKER_FLUSH_THRESHOLD;
// On a terminal (the display, or a dumb terminal's lines) the pieces are
// smaller: the terminal draws one while the run gathers the next, where a
// large piece would keep each of them waiting for the other.
inline constexpr size_t kTerminalFlushThreshold = kFlushThreshold < 32768 ? kFlushThreshold : 32768;

struct TerminalRenderer;

// The printer's state is its own: it changes only through these operations.
class ConsolePrinter {
 public:
  ConsolePrinter();
  ~ConsolePrinter();
  // The screen model points at the renderer, and the renderer at the
  // pending bytes: a printer stays where it was made.
  ConsolePrinter(const ConsolePrinter&) = delete;
  ConsolePrinter& operator=(const ConsolePrinter&) = delete;

  void initialize(PrinterSetup setup);

  // The fit rule (line_layout.h), then the text's bytes with putByte. The
  // line is not ended.
  void printItem(std::string_view text);
  // printItem for a text known to hold no byte 0x09-0x0D (see isPlainText).
  void printPlainItem(std::string_view text);
  // printItem, then endLine.
  void printLine(std::string_view text) {
    printItem(text);
    endLine();
  }
  // Ends the current line: putByte(0x0D).
  void endLine();
  // Moves to column ((n - 1) mod W) + 1 (column 1 for n < 1), on a new line
  // when the position is already past it. moveToColumn(81) with W = 80 is column 1.
  void moveToColumn(std::int16_t n);
  // One row: its pieces (row_pieces.h) printed as printItem, printPlainItem
  // and moveToColumn print them, then endLine. Where each piece goes is
  // worked out by the same rules; a row that can be is then written in one
  // go (see printRowInOneGo), with the same bytes, the same pieces handed to
  // the sink and the same state left behind.
  //   printRow(RowItem{"Alice"}, RowColumn{18}, RowPlainItem{" 150 "});
  template <class... Pieces>
  void printRow(const Pieces&... pieces);

  // Blanks the display and homes its position; writes nothing to redirected output.
  void clearScreen();
  // One byte, control bytes acting as the destination does.
  void putByte(std::uint8_t byte);
  // Another writer has ended a line on standard output.
  void noteExternalLineEnd();
  // The number of characters already on the current line.
  int linePosition() const { return outputRedirected_ ? redirectedPosition_ : screen_.column - 1; }

  // Hands the gathered bytes to the sink. A device failure reported by the
  // sink raises its run error (the bytes are dropped); any other failed write
  // is ignored and the bytes are lost. Either way the bytes are gone from the
  // printer, so a second flush never writes them again.
  void flushOutput();
  // For another writer: flushes the printer, then writes `bytes` straight to
  // the sink; failures are ignored and nothing is raised.
  void writeExternal(std::string_view bytes);
  // Gives a terminal back its whole screen, the cursor at the display position,
  // and flushes; failures are ignored and nothing is raised.
  void finish();
  // From now on nothing reaches the sink: every write fails and its bytes are
  // lost, without a device failure. For an output that must not be written,
  // such as a data file that standard output turns out to be.
  void discardOutput();

  // The display as the printer models it (on redirected output: unused).
  const ScreenModel& screen() const { return screen_; }
  // Where the bytes go; empty until initialize.
  OutputSink& outputSink() { return sink_; }

  // --- test seams: not for the program ---
  // Whether the quick ways are taken, as they are unless this says
  // otherwise: rows written in one go, plain items appended at once. Off,
  // every row is printed piece by piece and every item byte by byte.
  void TEST_setQuickWays(bool on) {
    quickWays_ = on;
    plainAppends_ = on && outputRedirected_ && !glyphLines_;
  }
  // How many rows printRow has written in one go.
  std::uint64_t TEST_rowsInOneGo() const { return rowsInOneGo_; }

 private:
  void printItemInGeneral(std::string_view text);
  void putRedirected(std::uint8_t byte);
  // Learns the start position if it is still to be learned (see
  // PrinterSetup::learnStart).
  void settleStart() {
    if (learnStart_) [[unlikely]] {
      learnStartPosition();
    }
  }
  void learnStartPosition();
  void redrawIfScreenLost();
  int handOver();  // the pending bytes to the sink; the sink's result

  // The row in one go, or false with nothing written when it is not a row
  // that can be: on redirected output without glyph lines, its items'
  // texts plain; on the display starting a line, its lines each fitting on
  // a display line (see showRowOnDisplay); and the pending bytes not able to
  // reach the flush threshold inside it (one piece at a time, they are
  // handed to the sink inside the row that does).
  template <class... Pieces>
  bool printRowInOneGo(const Pieces&... pieces);
  // The row piece by piece. Out of line, and given a copy of the pieces
  // made on the way there: the addresses of the pieces themselves are
  // never taken, so that where the row is written in one go the compiler
  // keeps their constants (lengths, columns) through the row's stores.
  template <class... Pieces>
  [[gnu::noinline]] void printPieces(const std::tuple<Pieces...>& pieces);
  // On the display: shows the lines of `row`, composed from `pieces`
  // pieces, one after another; false, with nothing shown, when one of them
  // is wider than the display or the terminal's bytes could reach the flush
  // threshold.
  bool showRowOnDisplay(std::string_view row, size_t pieces);

  // The bytes of text a piece adds to its row.
  static size_t textBytesOf(const RowItem& piece) { return piece.text.size(); }
  static size_t textBytesOf(const RowPlainItem& piece) { return piece.text.size(); }
  static size_t textBytesOf(const RowColumn&) { return 0; }
  static size_t textBytesOf(const RowRepeat& piece) { return piece.count; }
  // On the display: whether the row cannot be shown in one go for the
  // piece, an item's text holding a byte the display acts on (which every
  // layout byte is).
  static bool actsOnDisplay(const RowItem& piece) { return mayActOnDisplay(piece.text); }
  template <class Piece>
  static bool actsOnDisplay(const Piece&) {
    return false;
  }
  void printPiece(const RowItem& piece) { printItem(piece.text); }
  void printPiece(const RowPlainItem& piece) { printPlainItem(piece.text); }
  void printPiece(const RowColumn& piece) { moveToColumn(piece.n); }
  void printPiece(const RowRepeat& piece) {
    for (std::uint32_t i = 0; i < piece.count; ++i) printPlainItem(std::string_view(&piece.byte, 1));
  }

  bool outputRedirected_ = true;
  int lineWidth_ = 80;                   // W
  std::uint8_t redirectedPosition_ = 0;  // counts modulo 256
  // Redirected output without glyph lines, and the quick ways taken: a
  // plain item's bytes are appended as they are.
  bool plainAppends_ = true;
  bool quickWays_ = true;  // see TEST_setQuickWays
  ScreenModel screen_;
  std::unique_ptr<TerminalRenderer> renderer_;  // on the display
  OutputSink sink_;
  ByteBuffer pending_;            // bytes not yet handed to the sink
  size_t flushThreshold_ = 0;     // kFlushThreshold, or kTerminalFlushThreshold on a terminal
  bool outputDiscarded_ = false;  // see discardOutput
  bool glyphLines_ = false;       // see PrinterSetup
  bool glyphsInUtf8_ = false;
  ByteBuffer rowText_;                    // on the display, the row printRow composes
  std::function<bool()> takeScreenLost_;  // see PrinterSetup
  StartPlaceSource learnStart_;           // see PrinterSetup; empty once learned
  std::uint64_t rowsInOneGo_ = 0;         // see TEST_rowsInOneGo
};

// --- the printer's operations as the program names them ---------------------

inline void initializePrinter(ConsolePrinter& printer, PrinterSetup setup) { printer.initialize(std::move(setup)); }
inline void printItem(ConsolePrinter& printer, std::string_view text) { printer.printItem(text); }
inline void printPlainItem(ConsolePrinter& printer, std::string_view text) { printer.printPlainItem(text); }
inline void printLine(ConsolePrinter& printer, std::string_view text) { printer.printLine(text); }
inline void endLine(ConsolePrinter& printer) { printer.endLine(); }
inline void moveToColumn(ConsolePrinter& printer, std::int16_t n) { printer.moveToColumn(n); }
template <class... Pieces>
void printRow(ConsolePrinter& printer, const Pieces&... pieces) {
  printer.printRow(pieces...);
}
inline void clearScreen(ConsolePrinter& printer) { printer.clearScreen(); }
inline void putByte(ConsolePrinter& printer, std::uint8_t byte) { printer.putByte(byte); }
inline void noteExternalLineEnd(ConsolePrinter& printer) { printer.noteExternalLineEnd(); }
inline int linePosition(const ConsolePrinter& printer) { return printer.linePosition(); }
inline void flushOutput(ConsolePrinter& printer) { printer.flushOutput(); }
inline void writeExternal(ConsolePrinter& printer, std::string_view bytes) { printer.writeExternal(bytes); }
inline void finishPrinter(ConsolePrinter& printer) { printer.finish(); }
inline void discardOutput(ConsolePrinter& printer) { printer.discardOutput(); }

// --- inline: what a report row does on redirected output ----------------------

#define RANKER_INLINE [[gnu::always_inline]] inline

RANKER_INLINE void ConsolePrinter::printPlainItem(std::string_view text) {
  if (!plainAppends_ || startsNewLine(redirectedPosition_, lineWidth_, text.size())) return printItemInGeneral(text);
  pending_.append(text);
  redirectedPosition_ = static_cast<std::uint8_t>(redirectedPosition_ + text.size());
  if (pending_.size() >= kFlushThreshold) flushOutput();
}

RANKER_INLINE void ConsolePrinter::printItem(std::string_view text) {
  if (!isPlainText(text)) return printItemInGeneral(text);
  printPlainItem(text);
}

RANKER_INLINE void ConsolePrinter::endLine() {
  if (!outputRedirected_) return putByte(0x0D);
  pending_.append("\r\n");
  redirectedPosition_ = 0;
}

template <class... Pieces>
bool ConsolePrinter::printRowInOneGo(const Pieces&... pieces) {
  const size_t textBytes = (textBytesOf(pieces) + ...);
  const size_t reserved = rowBytesAtMost(textBytes, sizeof...(Pieces), lineWidth_);
  if (plainAppends_) [[likely]] {
    // Redirected: the row is composed where the pending bytes end, and
    // becomes part of them only when its items' texts are plain.
    // Below the threshold the room is there: initialize reserves more.
    if (pending_.size() + reserved >= flushThreshold_) return false;
    RowBytes row(pending_.reservedSpare(), lineWidth_, redirectedPosition_);
    (row.add(pieces), ...);
    if (!row.plain()) return false;
    row.endLine();
    pending_.commit(row.size());
    redirectedPosition_ = 0;
    return true;
  }
  if (outputRedirected_) return false;
  settleStart();
  if (!quickWays_ || screen_.column != 1) return false;
  if (textBytes > 255 || (actsOnDisplay(pieces) || ...)) return false;
  rowText_.clear();
  RowBytes row(rowText_.spare(reserved), lineWidth_, 0);
  (row.add(pieces), ...);
  row.endLine();
  return showRowOnDisplay(std::string_view(row.start(), row.size()), sizeof...(Pieces));
}

template <class... Pieces>
void ConsolePrinter::printRow(const Pieces&... pieces) {
  if (printRowInOneGo(pieces...)) [[likely]] {
    ++rowsInOneGo_;
    return;
  }
  printPieces(std::tuple<Pieces...>(pieces...));
}

template <class... Pieces>
void ConsolePrinter::printPieces(const std::tuple<Pieces...>& pieces) {
  std::apply([this](const Pieces&... piece) { (printPiece(piece), ...); }, pieces);
  endLine();
}

#undef RANKER_INLINE

}  // namespace ranker
