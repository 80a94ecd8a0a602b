// The console of a program that writes lines of text, not a screen
// (ranker-standings): its messages and output are UTF-8, and a console
// that shows another character set is switched to UTF-8 while the program
// runs. And, for both programs, whether the console's window goes with the
// process. On Windows the console's output code page (the OEM one, 437 or 850,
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

// Whether the console window is the process's alone and goes when it ends:
// the console has no other process attached (no cmd, PowerShell, script or
// program that started this one; GetConsoleProcessList counts only this
// process), and standard input and output are that console, not
// redirected. So it is when a double-click in Explorer starts the program.
// Always false on POSIX, whose terminals belong to a shell.
bool consoleClosesWithTheProcess();

}  // namespace ranker::platform
