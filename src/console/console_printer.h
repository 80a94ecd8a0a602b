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
#include <optional>
#include <string>
#include <string_view>

#include "console/byte_buffer.h"
#include "console/output_sink.h"
#include "console/plain_text.h"
#include "console/row_bytes.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"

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

class ConsolePrinter;

// The fit rule, then the text's bytes with putByte. The line is not ended.
inline void printItem(ConsolePrinter& printer, std::string_view text);
// printItem for a text known to hold no byte 0x09-0x0D (see isPlainText).
inline void printPlainItem(ConsolePrinter& printer, std::string_view text);
// printItem, then endLine.
inline void printLine(ConsolePrinter& printer, std::string_view text);
// Ends the current line: putByte(0x0D).
inline void endLine(ConsolePrinter& printer);
// Moves to column ((n - 1) mod W) + 1 (column 1 for n < 1), on a new line when
// the position is already past it. moveToColumn(81) with W = 80 is column 1.
inline void moveToColumn(ConsolePrinter& printer, std::int16_t n);

// One row: its pieces (row_bytes.h) printed as printItem, printPlainItem
// and moveToColumn print them, then endLine. The bytes, the pieces the sink
// is handed and the state left behind are theirs; the usual row is written
// in one go (see printRowInOneGo).
//   printRow(printer, RowItem{"Alice"}, RowColumn{18}, RowPlainItem{" 150 "});
template <class... Pieces>
void printRow(ConsolePrinter& printer, const Pieces&... pieces);

// The printer's state is its own: it changes only through the operations below.
class ConsolePrinter {
 public:
  ConsolePrinter() = default;
  // The screen model points at the renderer, and the renderer at the
  // pending bytes: a printer stays where it was made.
  ConsolePrinter(const ConsolePrinter&) = delete;
  ConsolePrinter& operator=(const ConsolePrinter&) = delete;

  // The display as the printer models it (on redirected output: unused).
  const ScreenModel& screen() const { return screen_; }
  // Where the bytes go; empty until initializePrinter.
  OutputSink& outputSink() { return sink_; }

 private:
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

  template <class... Pieces>
  friend bool printRowInOneGo(ConsolePrinter&, const Pieces&...);
  friend bool showRowOnDisplay(ConsolePrinter&, const RowBytes&, size_t);
  friend void initializePrinter(ConsolePrinter&, PrinterSetup);
  friend void printItem(ConsolePrinter&, std::string_view);
  friend void printPlainItem(ConsolePrinter&, std::string_view);
  friend void printLine(ConsolePrinter&, std::string_view);
  friend void endLine(ConsolePrinter&);
  friend void moveToColumn(ConsolePrinter&, std::int16_t);
  friend void clearScreen(ConsolePrinter&);
  friend void putByte(ConsolePrinter&, std::uint8_t);
  friend void noteExternalLineEnd(ConsolePrinter&);
  friend int linePosition(const ConsolePrinter&);
  friend void flushOutput(ConsolePrinter&);
  friend void writeExternal(ConsolePrinter&, std::string_view);
  friend void finishPrinter(ConsolePrinter&);
  friend void discardOutput(ConsolePrinter&);
  friend void printItemInGeneral(ConsolePrinter&, std::string_view);
  friend void moveToColumnInGeneral(ConsolePrinter&, std::int16_t);

  bool outputRedirected_ = true;
  int lineWidth_ = 80;                   // W
  std::uint8_t redirectedPosition_ = 0;  // counts modulo 256
  ScreenModel screen_;
  TerminalRenderer renderer_;
  OutputSink sink_;
  ByteBuffer pending_;            // bytes not yet handed to the sink
  size_t flushThreshold_ = 0;     // kFlushThreshold, or kTerminalFlushThreshold on a terminal
  bool outputDiscarded_ = false;  // see discardOutput
  bool glyphLines_ = false;       // see PrinterSetup
  bool glyphsInUtf8_ = false;
  ByteBuffer rowText_;                    // on the display, the row printRow composes
  std::function<bool()> takeScreenLost_;  // see PrinterSetup
  StartPlaceSource learnStart_;           // see PrinterSetup; empty once learned
};

void initializePrinter(ConsolePrinter& printer, PrinterSetup setup);

// Blanks the display and homes its position; writes nothing to redirected output.
void clearScreen(ConsolePrinter& printer);
// One byte, control bytes acting as the destination does.
void putByte(ConsolePrinter& printer, std::uint8_t byte);
// Another writer has ended a line on standard output.
void noteExternalLineEnd(ConsolePrinter& printer);

// The number of characters already on the current line.
int linePosition(const ConsolePrinter& printer);

// Hands the gathered bytes to the sink. A device failure reported by the
// sink raises its run error (the bytes are dropped); any other failed write
// is ignored and the bytes are lost. Either way the bytes are gone from the
// printer, so a second flush never writes them again.
void flushOutput(ConsolePrinter& printer);
// For another writer: flushes the printer, then writes `bytes` straight to
// the sink; failures are ignored and nothing is raised.
void writeExternal(ConsolePrinter& printer, std::string_view bytes);
// Gives a terminal back its whole screen, the cursor at the display position,
// and flushes; failures are ignored and nothing is raised.
void finishPrinter(ConsolePrinter& printer);
// From now on nothing reaches the sink: every write fails and its bytes are
// lost, without a device failure. For an output that must not be written,
// such as a data file that standard output turns out to be.
void discardOutput(ConsolePrinter& printer);

// --- inline: what a report row does on redirected output ----------------------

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

void printItemInGeneral(ConsolePrinter& printer, std::string_view text);
void moveToColumnInGeneral(ConsolePrinter& printer, std::int16_t n);

// On the display: shows the lines of `row`, composed from `pieces` pieces,
// one after another; false, with nothing shown, when one of them is wider
// than the display or the terminal's bytes could reach the flush threshold.
bool showRowOnDisplay(ConsolePrinter& printer, const RowBytes& row, size_t pieces);

#define RANKER_INLINE [[gnu::always_inline]] inline

// printItem for a text without layout bytes, which need not be checked.
RANKER_INLINE void printPlainItem(ConsolePrinter& p, std::string_view text) {
  const bool fits =
      p.redirectedPosition_ == 0 || static_cast<long>(text.size()) <= p.lineWidth_ - p.redirectedPosition_;
  if (!p.outputRedirected_ || !fits || p.glyphLines_) return printItemInGeneral(p, text);
  p.pending_.append(text);
  p.redirectedPosition_ = static_cast<std::uint8_t>(p.redirectedPosition_ + text.size());
  if (p.pending_.size() >= kFlushThreshold) flushOutput(p);
}

RANKER_INLINE void printItem(ConsolePrinter& p, std::string_view text) {
  if (!isPlainText(text)) return printItemInGeneral(p, text);
  printPlainItem(p, text);
}

RANKER_INLINE void endLine(ConsolePrinter& p) {
  if (!p.outputRedirected_) return putByte(p, 0x0D);
  p.pending_.append("\r\n");
  p.redirectedPosition_ = 0;
}

RANKER_INLINE void printLine(ConsolePrinter& p, std::string_view text) {
  printItem(p, text);
  endLine(p);
}

RANKER_INLINE void moveToColumn(ConsolePrinter& p, std::int16_t n) {
  if (!p.outputRedirected_ || n < 1 || n > p.lineWidth_ || p.redirectedPosition_ > n - 1) {
    return moveToColumnInGeneral(p, n);
  }
  const int spaces = n - 1 - p.redirectedPosition_;
  p.pending_.append(static_cast<size_t>(spaces), ' ');
  p.redirectedPosition_ = static_cast<std::uint8_t>(n - 1);
}

// --- inline: rows -------------------------------------------------------------

// What a piece adds to its row's text bytes; false when the row cannot be
// written in one go for it: an item's text not plain, or on the display
// with a byte the display acts on; a column that not every line has.
inline bool addRowPieceBytes(const RowItem& piece, bool display, size_t& bytes) {
  bytes += piece.text.size();
  return isPlainText(piece.text) && !(display && mayActOnDisplay(piece.text));
}
inline bool addRowPieceBytes(const RowPlainItem& piece, bool, size_t& bytes) {
  bytes += piece.text.size();
  return true;
}
inline bool addRowPieceBytes(const RowColumn& piece, bool, size_t&) { return piece.n >= 1 && piece.n <= kRowMaxColumn; }
inline bool addRowPieceBytes(const RowRepeat& piece, bool, size_t& bytes) {
  bytes += piece.count;
  return true;
}

inline void printRowPiece(ConsolePrinter& p, const RowItem& piece) { printItem(p, piece.text); }
inline void printRowPiece(ConsolePrinter& p, const RowPlainItem& piece) { printPlainItem(p, piece.text); }
inline void printRowPiece(ConsolePrinter& p, const RowColumn& piece) { moveToColumn(p, piece.n); }
inline void printRowPiece(ConsolePrinter& p, const RowRepeat& piece) {
  for (std::uint32_t i = 0; i < piece.count; ++i) printPlainItem(p, std::string_view(&piece.byte, 1));
}

// The row in one go, or false with nothing written when it is not a row
// that can be: it must start a line, on lines wider than kRowMaxColumn, on
// redirected output without glyph lines; the pending bytes must not be able
// to reach the flush threshold inside it (one piece at a time, they are
// handed to the sink inside the row that does); on the display each of its
// lines must fit on a display line (see showRowOnDisplay). Beside
// printRowInGeneral, for tests that compare the two.
template <class... Pieces>
bool printRowInOneGo(ConsolePrinter& p, const Pieces&... pieces) {
  const bool display = !p.outputRedirected_;
  if (p.lineWidth_ <= kRowMaxColumn) return false;
  if (display) p.settleStart();
  if (display ? p.screen_.column != 1 : p.glyphLines_ || p.redirectedPosition_ != 0) return false;
  size_t textBytes = 0;
  if (!(addRowPieceBytes(pieces, display, textBytes) && ...)) return false;
  // Every text byte at most thrice (a repeated item: a byte and a line end),
  // every piece a line end and its spaces, and the row's own line end.
  const size_t reserved = 3 * textBytes + sizeof...(Pieces) * (kRowMaxColumn + 2) + 2;
  if (display) [[unlikely]] {
    if (textBytes > 255) return false;
    p.rowText_.clear();
    RowBytes row(p.rowText_.spare(reserved + kRowSlack), p.lineWidth_);
    (row.add(pieces), ...);
    row.endLine();
    return showRowOnDisplay(p, row, sizeof...(Pieces));
  }
  if (p.pending_.size() + reserved >= p.flushThreshold_) return false;
  RowBytes row(p.pending_.spare(reserved + kRowSlack), p.lineWidth_);
  (row.add(pieces), ...);
  row.endLine();
  p.pending_.commit(row.size());
  p.redirectedPosition_ = 0;
  return true;
}

// The row one piece at a time.
template <class... Pieces>
void printRowInGeneral(ConsolePrinter& p, const Pieces&... pieces) {
  (printRowPiece(p, pieces), ...);
  endLine(p);
}

template <class... Pieces>
void printRow(ConsolePrinter& p, const Pieces&... pieces) {
  if (printRowInOneGo(p, pieces...)) [[likely]] {
    return;
  }
  printRowInGeneral(p, pieces...);
}

#undef RANKER_INLINE

}  // namespace ranker
