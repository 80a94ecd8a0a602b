// A row of the report composed as redirected output has it, for printRow
// to write in one go: its pieces, and the bytes they make (CR LF line ends).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace ranker {

// The pieces of a row (see printRow).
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

// Columns up to this one are on every line that a row is written in one go on.
inline constexpr int kRowMaxColumn = 32;
// How far past its end a piece of a row may write; the next piece overwrites it.
inline constexpr size_t kRowSlack = 32;

// A row's bytes being written at `w`, with kRowSlack bytes of room past every piece.
class RowBytes {
 public:
  RowBytes(char* start, int width) : start_(start), w_(start), width_(width) {}

  void item(std::string_view text) {
    fitRule(text.size());
    w_ = copyText(w_, text);
    position_ = static_cast<std::uint8_t>(position_ + text.size());
  }

  // REQUIRES: 1 <= n <= kRowMaxColumn.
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

  void add(const RowItem& piece) { item(piece.text); }
  void add(const RowPlainItem& piece) { item(piece.text); }
  void add(const RowColumn& piece) { moveToColumn(piece.n); }
  void add(const RowRepeat& piece) { repeated(piece.byte, piece.count); }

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
  // and may write up to kRowSlack bytes past the copy.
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
  static char* putSpaces(char* w, size_t n) {  // n <= kRowSlack
    static constexpr char kSpaces[kRowSlack + 1] = "                                ";
    std::memcpy(w, kSpaces, kRowSlack);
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

}  // namespace ranker
