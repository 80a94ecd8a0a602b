// Waits for one key on the console it is attached to, as the end-of-run
// prompt does, and writes to the file named by its one argument the console
// input's mode before ("waiting, input mode 1f7"), then once a key has
// ended the wait the mode after ("key, input mode 1f7").
#include <windows.h>

#include <cstdio>

#include "platform/terminal.h"

namespace {

unsigned long inputMode() {
  DWORD mode = 0;
  ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode);
  return mode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return 1;
  std::fprintf(report, "waiting, input mode %lx\n", inputMode());
  std::fflush(report);
  ranker::platform::waitForKeyOnTerminal();
  std::fprintf(report, "key, input mode %lx\n", inputMode());
  std::fclose(report);
  return 0;
}
