// A row of the report as the pieces it is printed in (see printRow), and
// the bytes they make on redirected output (CR LF line ends), composed for
// the printer to write in one go.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/byte_buffer.h"
#include "console/line_layout.h"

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

// The bytes a row's pieces make, as redirected output has them, written at
// `start` from line position `position`, by the printer's own fit rule and
// column move. REQUIRES: room for what rowBytesAtMost gives.
class RowBytes {
 public:
  RowBytes(char* start, int width, std::uint8_t position)
      : start_(start), w_(start), width_(width), position_(position) {}

  [[gnu::always_inline]] void add(const RowItem& piece) { item(piece.text); }
  [[gnu::always_inline]] void add(const RowPlainItem& piece) { item(piece.text); }
  [[gnu::always_inline]] void add(const RowColumn& piece) {
    const ColumnMove move = columnMove(position_, width_, piece.n);
    if (move.endsLine) endLine();
    putSpaces(static_cast<size_t>(move.spaces));
    w_ += move.spaces;
    position_ = static_cast<std::uint8_t>(position_ + move.spaces);
  }
  // One-byte items, a line's run at a time: each fits where one more byte does.
  void add(const RowRepeat& piece) {
    for (std::uint32_t count = piece.count; count > 0;) {
      if (startsNewLine(position_, width_, 1)) endLine();
      const auto room = static_cast<std::uint32_t>(width_ - position_);  // at least 1 now
      const std::uint32_t run = count < room ? count : room;
      std::memset(w_, piece.byte, run);
      w_ += run;
      position_ = static_cast<std::uint8_t>(position_ + run);
      count -= run;
    }
  }
  [[gnu::always_inline]] void endLine() {
    w_[0] = '\r';
    w_[1] = '\n';
    w_ += 2;
    position_ = 0;
  }

  const char* start() const { return start_; }
  size_t size() const { return static_cast<size_t>(w_ - start_); }

 private:
  // `n` spaces; up to 32 as a copy of 32, which is within the piece's room
  // on lines of 32 columns or more (the next piece writes over the rest).
  [[gnu::always_inline]] void putSpaces(size_t n) {
    static constexpr char kSpaces[33] = "                                ";
    if (n <= 32 && width_ >= 32) {
      std::memcpy(w_, kSpaces, 32);
    } else {
      std::memset(w_, ' ', n);
    }
  }

  [[gnu::always_inline]] void item(std::string_view text) {
    if (startsNewLine(position_, width_, text.size())) endLine();
    copyBytes(w_, text.data(), text.size());
    w_ += text.size();
    position_ = static_cast<std::uint8_t>(position_ + text.size());  // modulo 256, as the printer counts
  }

  char* const start_;
  char* w_;
  const int width_;
  std::uint8_t position_;
};

// The most bytes `pieces` pieces holding `textBytes` bytes of text make on
// lines of `width`, the row's own line end included: each byte of a
// repeated item with a line end after it, each piece a line end before it
// and a column's spaces.
constexpr size_t rowBytesAtMost(size_t textBytes, size_t pieces, int width) {
  return 3 * textBytes + pieces * (static_cast<size_t>(width) + 2) + 2;
}

}  // namespace ranker
