// A row of the report as the pieces it is printed in (see printRow), and
// the bytes they make on redirected output (CR LF line ends), composed for
// the printer to write in one go.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/byte_buffer.h"
#include "console/line_layout.h"
#include "console/plain_text.h"

namespace ranker {

struct RowItem {  // printItem
  std::string_view text;
};
// printPlainItem of one of the program's own texts. REQUIRES: no byte below 0x20.
struct RowPlainItem {
  std::string_view text;
};
struct RowColumn {  // moveToColumn
  std::int16_t n;
};
// `count` times printPlainItem of the one byte `byte`. REQUIRES: byte >= 0x20.
struct RowRepeat {
  char byte;
  std::uint32_t count;
};

// Copies a text of more than 32 bytes to `to`. Out of line, where the
// compiler does not take a text it knows to be short for one that may be
// longer.
[[gnu::noinline]] inline void copyLongText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
}

// Room that a piece's spaces or repeated bytes may be written over by a
// fixed-size store (the next piece writes over the rest).
inline constexpr size_t kRowSlack = 32;

// The bytes a row's pieces make, as redirected output has them, written at
// `start` from line position `position`, by the printer's own fit rule and
// column move. Items' texts are copied as they are; whether those of the
// RowItems were plain is noted (plain()). REQUIRES: room for what
// rowBytesAtMost gives.
class RowBytes {
 public:
  // REQUIRES: 1 <= width <= 255, as the printer's lines are.
  RowBytes(char* start, int width, std::uint8_t position)
      : start_(start), w_(start), width_(width), position_(position) {}

  [[gnu::always_inline]] void add(const RowItem& piece) {
    const std::string_view text = piece.text;
    if (startsNewLine(position_, width_, text.size())) endLine();
    if (!copyPlainText(w_, text)) plain_ = false;
    advance(text.size());
  }
  [[gnu::always_inline]] void add(const RowPlainItem& piece) {
    const std::string_view text = piece.text;
    if (startsNewLine(position_, width_, text.size())) endLine();
    if (text.size() <= 32) {
      copyBytes(w_, text.data(), text.size());
    } else {
      copyLongText(w_, text);
    }
    advance(text.size());
  }
  [[gnu::always_inline]] void add(const RowColumn& piece) {
    const ColumnMove move = columnMove(position_, width_, piece.n);
    if (move.endsLine) endLine();
    if (move.spaces < 0) __builtin_unreachable();  // 0 <= spaces < W
    putRun(' ', static_cast<size_t>(move.spaces));
    w_ += move.spaces;
    position_ += move.spaces;
  }
  // One-byte items, a line's run at a time: each fits where one more byte does.
  [[gnu::always_inline]] void add(const RowRepeat& piece) {
    for (std::uint32_t count = piece.count; count > 0;) {
      if (startsNewLine(position_, width_, 1)) endLine();
      const auto room = static_cast<std::uint32_t>(width_ - position_);  // at least 1 now
      const std::uint32_t run = count < room ? count : room;
      putRun(piece.byte, run);
      w_ += run;
      position_ += static_cast<int>(run);
      count -= run;
    }
  }
  [[gnu::always_inline]] void endLine() {
    std::memcpy(w_, "\r\n", 2);
    w_ += 2;
    position_ = 0;
  }

  const char* start() const { return start_; }
  size_t size() const { return static_cast<size_t>(w_ - start_); }
  // Whether the texts of the RowItems added were all plain (isPlainText).
  bool plain() const { return plain_; }

 private:
  // An item's `length` bytes written: the position counts modulo 256, as
  // the printer counts.
  [[gnu::always_inline]] void advance(size_t length) {
    w_ += length;
    position_ = static_cast<int>((static_cast<size_t>(position_) + length) & 0xFF);
  }
  // `n` times `byte`; up to kRowSlack as a store of kRowSlack, within the
  // piece's room (see rowBytesAtMost).
  [[gnu::always_inline]] void putRun(char byte, size_t n) {
    if (n <= kRowSlack) {
      std::memset(w_, byte, kRowSlack);
    } else {
      std::memset(w_, byte, n);
    }
  }

  char* const start_;
  char* w_;
  const int width_;
  int position_;  // 0-255
  bool plain_ = true;
};

// The most bytes `pieces` pieces holding `textBytes` bytes of text make on
// lines of `width`, the row's own line end included: each byte of a
// repeated item with a line end after it, each piece a line end before it
// and a column's spaces, or kRowSlack bytes written over.
constexpr size_t rowBytesAtMost(size_t textBytes, size_t pieces, int width) {
  const size_t room = static_cast<size_t>(width) > kRowSlack ? static_cast<size_t>(width) : kRowSlack;
  return 3 * textBytes + pieces * (room + 2) + 2;
}

}  // namespace ranker
