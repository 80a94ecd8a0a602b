// The text display as the printer sees it: R rows of W cells, a position, and
// the wrapping and scrolling rules of the text window (rows 1..R-1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ranker {

struct TerminalRenderer;

struct ScreenModel {
  int width = 80;                   // W, 1..255
  int rows = 25;                    // R, 2..255
  int row = 1;                      // displayRow, 1..R-1
  int column = 1;                   // displayColumn, 1..W+1 (W+1: the line is full)
  bool scrollPending = false;       // started on row R: scroll at the first display operation
  std::vector<std::uint8_t> cells;  // rows * width bytes, a row's cells together; 0x20 is blank
  // Where the window's row 1 is stored: its rows rotate as it scrolls, so
  // that a scroll moves no cells. Row R is always the last stored row.
  int top = 0;
  TerminalRenderer* renderer = nullptr;  // mirrors every change on a real terminal, or none
};

// Sets up a blank-celled model of `width` x `rows` with the position at
// (`startRow`, `startColumn`). A start on row R becomes row R-1 with a scroll
// of the window pending. REQUIRES: 1 <= width <= 255, 2 <= rows <= 255.
void initializeScreen(ScreenModel& screen, int width, int rows, int startRow, int startColumn);

// Has the renderer set the terminal up again and draw the whole model on it,
// for a terminal whose screen no longer shows what was drawn.
void redrawScreen(ScreenModel& screen);

// Shows one byte as a glyph at the position, first starting a new line when the line is full.
void showByte(ScreenModel& screen, std::uint8_t byte);
// Column 1 of the next row, scrolling the window when on its bottom row.
void newDisplayLine(ScreenModel& screen);
// Interprets one byte as the display does (control bytes act, others show).
void displayByte(ScreenModel& screen, std::uint8_t byte);
// displayByte for each byte of `text`, with the bytes that only show taken a
// line's run at a time: the cells, the position and the terminal's bytes
// are those of displayByte byte by byte.
void displayText(ScreenModel& screen, std::string_view text);
// Whether displayText may act on a byte of `text` rather than show it:
// whether a byte is below 0x20, where all the bytes that act are.
bool mayActOnDisplay(std::string_view text);
// displayText for a text of which no byte is below 0x20.
void displayPlainText(ScreenModel& screen, std::string_view text);
// Blanks all R rows and homes the position.
void clearDisplay(ScreenModel& screen);
// After another writer's line end: column 1 of the next row, or of the same
// row on the window's bottom row; nothing scrolls, nothing is shown.
void noteDisplayLineEnd(ScreenModel& screen);

// The cell at (row, column), both from 1.
std::uint8_t cellAt(const ScreenModel& screen, int row, int column);
// Row `row` as text, trailing blanks kept.
std::string rowText(const ScreenModel& screen, int row);

}  // namespace ranker
