// printRow: a row written in one go where it can be, the pieces one at a
// time where it cannot.
//
// In one go the row's bytes are composed as redirected output has them, its
// line ends as CR LF: on redirected output straight into the pending bytes,
// on the display into the printer's row text, whose lines are then shown
// one after another. A row is taken in one go only when that gives exactly
// what its pieces would give one at a time:
// - it starts a line, its moves go to columns the line always has
//   (kMaxColumn), and on redirected output no glyph lines are drawn;
// - its pending bytes could not reach the flush threshold inside it (the
//   pieces one at a time hand them to the sink inside the row that does);
// - on the display, its texts hold no byte the display acts on, and each of
//   its lines fits on a display line (the display would wrap it).
#include <array>
#include <cassert>
#include <cstring>

#include "console/console_printer.h"
#include "console/screen_model.h"

namespace ranker {
namespace {

// Columns up to this one are on every line the row is written in one go on.
constexpr int kMaxColumn = 32;
// How far past its end a piece may write; the next piece overwrites it.
constexpr size_t kSlack = 32;
// On the display, rows of at most this many text bytes and lines.
constexpr size_t kMaxDisplayText = 255;
constexpr size_t kMaxDisplayLines = 32;

// A row's bytes being written at `w`, with kSlack bytes of room past every piece.
class RowBytes {
 public:
  RowBytes(char* start, int width) : start_(start), w_(start), width_(width) {}

  void item(std::string_view text) {
    fitRule(text.size());
    w_ = copyText(w_, text);
    position_ = static_cast<std::uint8_t>(position_ + text.size());
  }

  // REQUIRES: 1 <= n <= kMaxColumn.
  void moveToColumn(std::int16_t n) {
    const int target = n - 1;
    // Without a branch on whether the line ends: that depends on the text before.
    const bool ends = position_ > target;
    putLineEnd(w_);
    w_ += ends ? 2 : 0;
    w_ = putSpaces(w_, static_cast<size_t>(target - (ends ? 0 : position_)));
    position_ = static_cast<std::uint8_t>(target);
  }

  // `count` items of the one byte `byte`: the line ends where it is full.
  // Every turn writes at least one byte, so the loop ends.
  void repeated(char byte, size_t count) {
    while (count > 0) {
      size_t room = position_ < width_ ? static_cast<size_t>(width_ - position_) : 0;
      if (room == 0) {  // the fit rule: no room for one more byte
        putLineEnd(w_);
        w_ += 2;
        position_ = 0;
        room = static_cast<size_t>(width_);
      }
      const size_t run = count < room ? count : room;
      std::memset(w_, byte, run);
      w_ += run;
      position_ = static_cast<std::uint8_t>(position_ + run);
      count -= run;
    }
  }

  void endLine() {
    putLineEnd(w_);
    w_ += 2;
    position_ = 0;
  }

  char* start() const { return start_; }
  char* end() const { return w_; }
  size_t size() const { return static_cast<size_t>(w_ - start_); }
  std::uint8_t position() const { return position_; }

 private:
  // Copies `text` to `w` and returns its end; reads no byte outside `text`
  // and may write up to kSlack bytes past the copy.
  static char* copyText(char* w, std::string_view text) {
    const char* from = text.data();
    const size_t n = text.size();
    if (n >= 8 && n <= 16) {
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      std::memcpy(w, &head, 8);
      std::memcpy(w + n - 8, &tail, 8);
    } else if (n > 16 && n <= 32) {
      char head[16], tail[16];
      std::memcpy(head, from, 16);
      std::memcpy(tail, from + n - 16, 16);
      std::memcpy(w, head, 16);
      std::memcpy(w + n - 16, tail, 16);
    } else if (n != 0) {
      std::memcpy(w, from, n);
    }
    return w + n;
  }
  static char* putSpaces(char* w, size_t n) {  // n <= kSlack
    static constexpr char kSpaces[kSlack + 1] = "                                ";
    std::memcpy(w, kSpaces, kSlack);
    return w + n;
  }
  static void putLineEnd(char* w) {
    w[0] = '\r';
    w[1] = '\n';
  }

  void fitRule(size_t size) {
    if (position_ != 0 && static_cast<long>(size) > width_ - position_) endLine();
  }

  char* const start_;
  char* w_;
  const int width_;
  std::uint8_t position_ = 0;  // counts modulo 256, as the printer's
};

// The row's text bytes (a repeated item counting its items), when the row
// is one that can be written in one go as far as its pieces tell: plain
// texts, moves to columns the line always has. `display`: no text byte that
// the display acts on.
bool rowTextBytes(std::span<const RowPiece> pieces, bool display, size_t& bytes) {
  bytes = 0;
  for (const RowPiece& piece : pieces) {
    switch (piece.kind) {
      case RowPiece::Kind::item:
        if (!isPlainText(piece.text)) return false;
        [[fallthrough]];
      case RowPiece::Kind::plainItem:
        if (display && mayActOnDisplay(piece.text)) return false;
        bytes += piece.text.size();
        break;
      case RowPiece::Kind::column:
        if (piece.column < 1 || piece.column > kMaxColumn) return false;
        break;
      case RowPiece::Kind::repeated: bytes += piece.count; break;
    }
  }
  return true;
}

void compose(RowBytes& row, std::span<const RowPiece> pieces) {
  for (const RowPiece& piece : pieces) {
    switch (piece.kind) {
      case RowPiece::Kind::item:
      case RowPiece::Kind::plainItem: row.item(piece.text); break;
      case RowPiece::Kind::column: row.moveToColumn(piece.column); break;
      case RowPiece::Kind::repeated: row.repeated(piece.text[0], piece.count); break;
    }
  }
  row.endLine();
}

// What the terminal is sent for a row of `length` bytes (line ends
// included) in `pieces` pieces on `lines` lines, at most, by either way:
// each cell's glyph in UTF-8 (3 bytes) or a space; a cursor move (10 bytes)
// before each piece, each line, and each run of glyphs after a stretch of
// blanks (more than 16 of them, as the screen model draws fewer over); a
// scroll (11) for each line; the start of the drawing (13) once.
constexpr size_t displayBytesAtMost(size_t length, size_t pieces, size_t lines) {
  return 3 * length + 10 * (pieces + 1 + length / 17 + lines) + 11 * lines + 13;
}

}  // namespace

bool printRowInOneGo(ConsolePrinter& p, std::span<const RowPiece> pieces) {
  const bool display = !p.outputRedirected_;
  if (p.lineWidth_ <= kMaxColumn) return false;
  if (display ? p.screen_.column != 1 : p.glyphLines_ || p.redirectedPosition_ != 0) return false;
  size_t textBytes = 0;
  if (!rowTextBytes(pieces, display, textBytes)) return false;
  // Every text byte at most thrice (a repeated item: a byte and a line end),
  // every piece a line end and its spaces, and the row's own line end.
  const size_t reserved = 3 * textBytes + pieces.size() * (kMaxColumn + 2) + 2;
  if (!display) {
    if (p.pending_.size() + reserved >= p.flushThreshold_) return false;
    RowBytes row(p.pending_.spare(reserved + kSlack), p.lineWidth_);
    compose(row, pieces);
    assert(row.size() <= reserved);
    p.pending_.commit(row.size());
    p.redirectedPosition_ = 0;
    return true;
  }
  if (textBytes > kMaxDisplayText) return false;
  p.rowText_.clear();
  RowBytes row(p.rowText_.spare(reserved + kSlack), p.lineWidth_);
  compose(row, pieces);
  // The row's lines, each followed by the line end the pieces one at a time
  // put there (a CR, which the display takes as a new line).
  const auto width = static_cast<size_t>(p.lineWidth_);
  std::array<const char*, kMaxDisplayLines + 1> starts;
  size_t lines = 0;
  starts[lines++] = row.start();
  const char* const end = row.end();
  for (const char* from = row.start();;) {
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
    if (static_cast<size_t>(cr - from) > width) return false;
    from = cr + 2;
    if (from == end) break;
    if (lines == kMaxDisplayLines) return false;
    starts[lines++] = from;
  }
  if (p.pending_.size() + displayBytesAtMost(row.size(), pieces.size(), lines) >= p.flushThreshold_) return false;
  starts[lines] = end;
  for (size_t i = 0; i < lines; ++i) {
    displayPlainText(p.screen_, std::string_view(starts[i], static_cast<size_t>(starts[i + 1] - 2 - starts[i])));
    newDisplayLine(p.screen_);  // what putByte makes of the CR of a line end
  }
  return true;
}

void printRowInGeneral(ConsolePrinter& p, std::span<const RowPiece> pieces) {
  for (const RowPiece& piece : pieces) {
    switch (piece.kind) {
      case RowPiece::Kind::item: printItem(p, piece.text); break;
      case RowPiece::Kind::plainItem: printPlainItem(p, piece.text); break;
      case RowPiece::Kind::column: moveToColumn(p, piece.column); break;
      case RowPiece::Kind::repeated:
        for (std::uint32_t i = 0; i < piece.count; ++i) printPlainItem(p, piece.text);
        break;
    }
  }
  endLine(p);
}

void printRow(ConsolePrinter& p, std::span<const RowPiece> pieces) {
  if (printRowInOneGo(p, pieces)) return;
  printRowInGeneral(p, pieces);
}

}  // namespace ranker
