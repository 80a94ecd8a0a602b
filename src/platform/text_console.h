// The console of a program that writes lines of text, not a screen
// (ranker-standings): its messages and output are UTF-8, and a console
// that shows another character set is switched to UTF-8 while the program
// runs. On Windows the console's output code page (the OEM one, 437 or 850,
// unless the user changed it) is set to UTF-8 and set back at the end, and
// on Ctrl-C, Ctrl-Break or a closed window, as the terminal's settings are
// (terminal.h). On POSIX nothing changes: the terminal's character set is
// the user's to choose.
#pragma once

namespace ranker::platform {

// Switches the console of standard output, or else of standard error, to
// UTF-8. Does nothing when neither is a console, or it shows UTF-8 already.
void showUtf8OnConsole();
// Gives back what showUtf8OnConsole changed.
void giveConsoleCharacterSetBack();

}  // namespace ranker::platform
