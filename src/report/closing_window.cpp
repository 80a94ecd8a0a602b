/*
 * Builds the closing lines of a console run and, by trying to open the configuration file, tells
 * whether the folder lacks a game.
 */
#include "report/closing_window.h"

#include "errors/run_error.h"
#include "input/file_opening.h"
#include "platform/files.h"
#include "report/game_files.h"

namespace ranker {

std::string closingWindowText(std::string_view program, bool noGameHere) {
  std::string text = "\r\n";
  if (noGameHere) {
    text += "Put ";
    text += program;
    text += " in the game's folder, beside VXM.CFG and\r\nWINNERS.VXM, and start it there.\r\n";
  }
  text += "Press any key to close this window.\r\n";
  return text;
}

bool noGameIn(int directoryFd) {
  const OpenedFile config = openDataFile(directoryFd, kConfigFileName);
  if (config.failure != 0) return config.failure == kFileNotFound || config.failure == kPathNotFound;
  // The open was only a test: nothing is read, and the handle has to be given back here.
  platform::closeFile(config.handle);
  return false;
}

}  // namespace ranker
