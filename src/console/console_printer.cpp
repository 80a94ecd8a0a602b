#include "console/console_printer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/terminal_renderer.h"
#include "errors/device_failure.h"
#include "errors/run_error.h"

namespace ranker {

ConsolePrinter::ConsolePrinter() = default;
ConsolePrinter::~ConsolePrinter() = default;

// On glyph lines (a dumb terminal) no control byte goes out, and the layout
// is that of redirected output: a tab is spaces to its stop, 0x0B and 0x0C
// are glyphs that start the count of the line's characters anew.
void ConsolePrinter::putRedirected(std::uint8_t byte) {
  switch (byte) {
    case 0x0A:
    case 0x0D:
      pending_ += "\r\n";
      redirectedPosition_ = 0;
      return;
    case 0x0B:
    case 0x0C:
      if (glyphLines_) {
        appendGlyph(pending_, byte, glyphsInUtf8_);
      } else {
        pending_.push_back(static_cast<char>(byte));
      }
      redirectedPosition_ = 0;
      return;
    case 0x09: {
      const auto stop = static_cast<std::uint8_t>((redirectedPosition_ / 8 + 1) * 8);
      if (glyphLines_) {
        pending_.append(static_cast<size_t>(static_cast<std::uint8_t>(stop - redirectedPosition_)), ' ');
      } else {
        pending_.push_back(static_cast<char>(byte));
      }
      redirectedPosition_ = stop;
      return;
    }
    default: break;
  }
  if (glyphLines_) {
    appendGlyph(pending_, byte, glyphsInUtf8_);
  } else {
    pending_.push_back(static_cast<char>(byte));
  }
  ++redirectedPosition_;
}

void ConsolePrinter::initialize(PrinterSetup setup) {
  outputRedirected_ = setup.outputRedirected;
  lineWidth_ = std::clamp(setup.width, 1, 255);
  const int rows = std::clamp(setup.rows, 2, 255);
  redirectedPosition_ = 0;
  sink_ = std::move(setup.sink);
  outputDiscarded_ = false;
  glyphLines_ = setup.outputRedirected && setup.glyphLines;
  glyphsInUtf8_ = setup.utf8;
  takeScreenLost_ = std::move(setup.takeScreenLost);
  learnStart_ = setup.outputRedirected ? nullptr : std::move(setup.learnStart);
  quickWays_ = true;
  plainAppends_ = outputRedirected_ && !glyphLines_;
  flushThreshold_ = !setup.outputRedirected || setup.glyphLines ? kTerminalFlushThreshold : kFlushThreshold;
  pending_.clear();
  pending_.reserve(flushThreshold_ + 512);  // a row in one go relies on it (printRowInOneGo)
  initializeScreen(screen_, lineWidth_, rows, setup.startRow, setup.startColumn);
  screen_.renderer = nullptr;
  if (!outputRedirected_) {
    if (!renderer_) renderer_ = std::make_unique<TerminalRenderer>();
    startRenderer(*renderer_, &pending_, lineWidth_, rows, setup.utf8);
    screen_.renderer = renderer_.get();
  }
}

void ConsolePrinter::learnStartPosition() {
  const std::optional<DisplayPlace> place = std::exchange(learnStart_, nullptr)();
  const int rows = screen_.rows;
  if (place) {
    initializeScreen(screen_, lineWidth_, rows, std::clamp(place->row, 1, rows),
                     std::clamp(place->column, 1, lineWidth_));
  } else {
    initializeScreen(screen_, lineWidth_, rows, rows - 1, 1);
    startBelowTheCursor(*renderer_);
  }
}

void ConsolePrinter::printItemInGeneral(std::string_view text) {
  if (!outputRedirected_) settleStart();
  if (startsNewLine(linePosition(), lineWidth_, text.size())) putByte(0x0D);
  if (plainAppends_ && isPlainText(text)) {
    pending_.append(text);
    redirectedPosition_ = static_cast<std::uint8_t>(redirectedPosition_ + text.size());
  } else if (!outputRedirected_) {
    displayText(screen_, text);
  } else {
    for (char c : text) putByte(static_cast<std::uint8_t>(c));
  }
  if (pending_.size() >= flushThreshold_) flushOutput();
}

void ConsolePrinter::moveToColumn(std::int16_t n) {
  if (!outputRedirected_) settleStart();
  const ColumnMove move = columnMove(linePosition(), lineWidth_, n);
  if (move.endsLine) endLine();
  if (move.spaces == 0) return;
  if (outputRedirected_) {
    pending_.append(static_cast<size_t>(move.spaces), ' ');
    redirectedPosition_ = static_cast<std::uint8_t>(redirectedPosition_ + move.spaces);
  } else {
    static constexpr std::array<char, 255> kSpaces = [] {
      std::array<char, 255> blanks{};
      blanks.fill(' ');
      return blanks;
    }();
    displayText(screen_, std::string_view(kSpaces.data(), static_cast<size_t>(move.spaces)));  // spaces < W <= 255
  }
}

// A cleared screen starts at its home: no start position is needed.
void ConsolePrinter::clearScreen() {
  learnStart_ = nullptr;
  clearDisplay(screen_);
}

void ConsolePrinter::putByte(std::uint8_t byte) {
  if (outputRedirected_) {
    putRedirected(byte);
  } else {
    settleStart();
    displayByte(screen_, byte);
  }
}

void ConsolePrinter::noteExternalLineEnd() {
  if (!outputRedirected_) settleStart();
  noteDisplayLineEnd(screen_);
}

// A terminal whose screen was lost after drawing began (resized, or the run
// was stopped) is set up again and shown the whole model; what was gathered
// for it since the last write is part of that.
void ConsolePrinter::redrawIfScreenLost() {
  if (outputRedirected_ || !renderer_->started || !takeScreenLost_ || !takeScreenLost_()) return;
  pending_.clear();
  redrawScreen(screen_);
}

// Hands the pending bytes to the sink and returns its result.
int ConsolePrinter::handOver() {
  redrawIfScreenLost();
  if (!outputRedirected_) renderCursor(*renderer_, screen_.row, screen_.column);
  if (pending_.empty()) return 0;
  const int err = sink_ && !outputDiscarded_ ? sink_(pending_.view()) : 0;
  pending_.clear();
  return err;
}

void ConsolePrinter::flushOutput() {
  if (const int err = handOver(); err != 0) {
    if (auto code = deviceFailureCode(err)) raiseRunError(*code);
  }
}

void ConsolePrinter::writeExternal(std::string_view bytes) {
  // Where the other writer starts, before it has moved the cursor.
  if (!outputRedirected_) settleStart();
  handOver();
  if (sink_ && !outputDiscarded_) sink_(bytes);
  if (!outputRedirected_) renderCursorLost(*renderer_);
}

void ConsolePrinter::discardOutput() {
  outputDiscarded_ = true;
  pending_.clear();
}

void ConsolePrinter::finish() {
  redrawIfScreenLost();
  if (!outputRedirected_) finishRenderer(*renderer_, screen_.row, screen_.column);
  handOver();
}

}  // namespace ranker
