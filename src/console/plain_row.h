// Rows of plain items, each written in one go: on redirected output straight
// into the printer's pending bytes, on the display as one text for the
// screen model.
//
// Each item is written as printPlainItem writes it (the fit rule first),
// each move as moveToColumn makes it, the end as endLine: the bytes, the
// line position left behind and the pieces the sink is handed are theirs. A
// row that the printer's general path must write is declined before
// anything is written: when the printer has the writer switched off, on
// glyph lines, on lines not wider than kMaxColumn, when a line was begun
// before the writer, and when the row could bring the pending bytes to the
// flush threshold (the general path hands them to the sink inside such a
// row). On the display, where items are shown in runs (displayRuns), a row
// is declined at its end, still with nothing written, unless each of its
// lines fits on a display line and its terminal bytes could not bring the
// pending ones to the threshold: then the general path shows the items of
// a line one after another as one text, and each line end. The padded
// items copy their texts in whole words (kTextReadAhead).
//
//   PlainRowWriter rows(printer);
//   PlainRow row;
//   if (rows.begin(name.size() + 8, row)) {
//     row.paddedItem(name);
//     row.moveToColumn(18);
//     row.item(" 150 ");
//     rows.end(row);
//   }
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/console_printer.h"
#include "console/screen_model.h"

namespace ranker {

// One row being written. It lives in the caller's frame, so that its
// position and its write pointer stay in registers.
class PlainRow {
 public:
  // The padded items read a text this far past its start, and to the next
  // multiple of 8 past its end; the bytes read beyond it are never part of
  // the row.
  static constexpr size_t kTextReadAhead = 32;
  // A row has at most this many items and moves, to columns up to kMaxColumn.
  static constexpr size_t kMaxPieces = 8;
  static constexpr int kMaxColumn = 32;

  void item(std::string_view text) {
    fitRule(text.size());
    std::memcpy(w_, text.data(), text.size());
    w_ += text.size();
    position_ = static_cast<std::uint8_t>(position_ + text.size());
  }

  // item() for a text that may be read whole words past its end: see kTextReadAhead.
  void paddedItem(std::string_view text) {
    fitRule(text.size());
    w_ = copyPadded(w_, text);
    position_ = static_cast<std::uint8_t>(position_ + text.size());
  }

  // One item of `before`, `text` and `after`; `text` as for paddedItem.
  void framedPaddedItem(char before, std::string_view text, char after) {
    fitRule(text.size() + 2);
    w_[0] = before;
    char* end = text.size() <= 8 ? (store8(w_ + 1, text.data()), w_ + 1 + text.size()) : copyPadded(w_ + 1, text);
    *end = after;
    w_ = end + 1;
    position_ = static_cast<std::uint8_t>(position_ + text.size() + 2);
  }

  // REQUIRES: 1 <= n <= kMaxColumn (a column the line always has).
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
  void repeatedItem(char byte, size_t count) {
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

 private:
  friend class PlainRowWriter;

  // How far past its end a piece may write; the next piece overwrites it.
  static constexpr size_t kSlack = 32;
  static_assert(kSlack >= kTextReadAhead && kMaxColumn <= static_cast<int>(kSlack));

  static void store8(char* to, const char* from) { std::memcpy(to, from, 8); }
  static void store16(char* to, const char* from) { std::memcpy(to, from, 16); }
  // Exactly `words` words, spelled out so that they stay plain stores: two at
  // a time where it can, as one store where the target has 16-byte registers.
  template <size_t words>
  static void putFixedWords(char* w, const char* from) {
    if constexpr (words >= 2) {
      store16(w, from);
      putFixedWords<words - 2>(w + 16, from + 16);
    } else if constexpr (words > 0) {
      store8(w, from);
      putFixedWords<words - 1>(w + 8, from + 8);
    }
  }
  static char* copyPadded(char* w, std::string_view text) {
    if (text.size() <= kTextReadAhead) {  // the same words for every short text
      putFixedWords<kTextReadAhead / 8>(w, text.data());
    } else {
      for (size_t i = 0; i < text.size(); i += 8) store8(w + i, text.data() + i);
    }
    return w + text.size();
  }
  static char* putSpaces(char* w, size_t n) {  // n <= kSlack
    static constexpr char kSpaces[kSlack + 1] = "                                ";
    putFixedWords<kSlack / 8>(w, kSpaces);
    return w + n;
  }
  static void putLineEnd(char* w) {
    w[0] = '\r';
    w[1] = '\n';
  }

  void fitRule(size_t size) {
    if (position_ != 0 && static_cast<long>(size) > width_ - position_) {
      putLineEnd(w_);
      w_ += 2;
      position_ = 0;
    }
  }

  char* start_ = nullptr;
  char* w_ = nullptr;
  size_t reserved_ = 0;
  int width_ = 0;
  std::uint8_t position_ = 0;  // counts modulo 256, as the printer's
};

// Starts and ends the rows of one printer.
class PlainRowWriter {
 public:
  // REQUIRES: nothing else writes to `printer` while a row is begun, and
  // whatever writes between rows ends its lines.
  explicit PlainRowWriter(ConsolePrinter& printer)
      : printer_(printer),
        redirected_(printer.outputRedirected_),
        usable_(printer.plainRows_ && printer.lineWidth_ > PlainRow::kMaxColumn &&
                (redirected_ ? !printer.glyphLines_ && printer.redirectedPosition_ == 0 : printer.displayRuns_)) {}
  ~PlainRowWriter() { printer_.plainRowsWritten_ += rows_; }
  PlainRowWriter(const PlainRowWriter&) = delete;
  PlainRowWriter& operator=(const PlainRowWriter&) = delete;

  // Starts `row`, whose texts (a repeated item counting its bytes) hold
  // `textBytes` bytes in all; false when the printer's general path must
  // write it. REQUIRES: the texts of the row are plain (see isPlainText),
  // at most kMaxPieces items and moves; every row begun is ended before
  // the next. Every row starts a line: the writer starts at a line's start,
  // and each row ends its last line.
  bool begin(size_t textBytes, PlainRow& row) {
    if (!usable_) return false;
    // Every text byte at most thrice (a repeated item: a byte and a line end),
    // every piece a line end and its spaces.
    const size_t reserved = 3 * textBytes + PlainRow::kMaxPieces * (PlainRow::kMaxColumn + 2) + 2;
    if (redirected_) {
      if (printer_.pending_.size() + reserved >= kFlushThreshold) return false;
      row.start_ = printer_.pending_.spare(reserved + PlainRow::kSlack);
    } else {
      // A row from a line's start, composed here: nothing reaches the
      // terminal before end() (which sees whether the pending bytes could
      // reach the flush threshold).
      if (textBytes > kMaxDisplayWidth || printer_.screen_.column != 1) return false;
      row.start_ = display_.data();
    }
    row.w_ = row.start_;
    row.reserved_ = reserved;
    row.width_ = printer_.lineWidth_;
    row.position_ = 0;
    return true;
  }

  // Ends the row's line and the row; false, with nothing written, for a row
  // on the display that the general path must show (see showOnDisplay).
  bool end(PlainRow& row) {
    if (!redirected_) [[unlikely]] {
      return showOnDisplay(row);
    }
    PlainRow::putLineEnd(row.w_);
    const auto written = static_cast<size_t>(row.w_ + 2 - row.start_);
    assert(written <= row.reserved_);
    printer_.pending_.commit(written);
    ++rows_;
    return true;
  }

 private:
  static constexpr size_t kMaxDisplayWidth = 255;
  // The row's text, its moves' spaces and line ends (see begin).
  static constexpr size_t kDisplayRowText =
      3 * kMaxDisplayWidth + PlainRow::kMaxPieces * (PlainRow::kMaxColumn + 2) + 2 + PlainRow::kSlack;
  // What the terminal is sent for a row of `length` bytes (line ends
  // included) on `lines` lines, at most, by either path: each cell's glyph
  // in UTF-8 (3 bytes) or a space; a cursor move (10 bytes) before each
  // piece, each line, and each run of glyphs after a stretch of blanks
  // (more than 16 of them, as the screen model draws fewer over); a scroll
  // (11) for each line; the start of the drawing (13) once.
  static constexpr size_t displayBytesAtMost(size_t length, size_t lines) {
    return 3 * length + 10 * (PlainRow::kMaxPieces + 1 + length / 17 + lines) + 11 * lines + 13;
  }
  // More than a row of at most kMaxDisplayWidth text bytes and kMaxPieces
  // moves has on lines wider than kMaxColumn.
  static constexpr size_t kMaxRowLines = 32;

  // The row's lines, as it broke them (CR LF), shown one after another, each
  // followed by the line end the general path puts there (a CR, which the
  // display takes as a new line); false when a line is wider than the
  // display's, as the display would wrap it.
  bool showOnDisplay(PlainRow& row) {
    const char* const end = row.w_;
    assert(static_cast<size_t>(end - row.start_) + PlainRow::kSlack <= display_.size());
    const auto width = static_cast<size_t>(printer_.lineWidth_);
    // Where each line of the row starts, and where the last one ends. A row
    // no longer than its last line has no line end before it: no search.
    std::array<const char*, kMaxRowLines + 1> starts;
    size_t lines = 0;
    starts[lines++] = row.start_;
    if (static_cast<size_t>(end - row.start_) != row.position_) {
      for (const char* cr; (cr = lineEnd(starts[lines - 1], end)) != nullptr;) {
        if (static_cast<size_t>(cr - starts[lines - 1]) > width || lines == kMaxRowLines) return false;
        starts[lines++] = cr + 2;
      }
    }
    if (static_cast<size_t>(end - starts[lines - 1]) > width) return false;
    // The general path hands the pending bytes on inside the row that
    // brings them to the threshold: that row is its own.
    const auto length = static_cast<size_t>(end - row.start_);
    if (printer_.pending_.size() + displayBytesAtMost(length, lines) >= printer_.flushThreshold_) return false;
    starts[lines] = end + 2;
    for (size_t i = 0; i < lines; ++i) {
      displayPlainText(printer_.screen_,
                       std::string_view(starts[i], static_cast<size_t>(starts[i + 1] - 2 - starts[i])));
      newDisplayLine(printer_.screen_);  // what putByte makes of the CR of a line end
    }
    ++rows_;
    return true;
  }

  // The texts hold no line end: a CR is one the row broke, and an LF follows it.
  static const char* lineEnd(const char* from, const char* end) {
    return static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
  }

  ConsolePrinter& printer_;
  const bool redirected_;
  // Switched on, lines wider than kMaxColumn; on redirected output no glyph
  // lines and at a line's start, on the display shown in runs.
  const bool usable_;
  std::array<char, kDisplayRowText> display_;  // a row for the display
  std::uint64_t rows_ = 0;
};

}  // namespace ranker
