// The end of a run in a console window that closes with the program, as
// the window that a double-click in Explorer opens does: without a wait
// the report or the message would be gone within a second. The run ends
// with a line that asks for a key, and waits for one; in a folder without
// a game the line before it says where the program belongs.
#pragma once

#include <string>
#include <string_view>

namespace ranker {

// The lines written before the wait, CR LF line ends, after an empty line:
//   closingWindowText("ranker.exe", false) ->
//     "\r\nPress any key to close this window.\r\n"
//   closingWindowText("ranker.exe", true) ->
//     "\r\nPut ranker.exe in the game's folder, beside VXM.CFG and\r\n"
//     "WINNERS.VXM, and start it there.\r\n"
//     "Press any key to close this window.\r\n"
std::string closingWindowText(std::string_view program, bool noGameHere);

// Whether the folder `directoryFd` (platform::kCurrentDirectory: the
// current one) has no configuration file of a game (one it cannot read,
// held by another program, say, does not count).
bool noGameIn(int directoryFd);

}  // namespace ranker
