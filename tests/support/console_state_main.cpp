// Prints what a program finds of the console it is attached to: the modes
// of its screen and its input and the output code page, one line on
// standard output (which may be a file). Run before and after ranker.exe
// on one console, it shows whether the run gave back what it changed.
#include <windows.h>

#include <cstdio>

namespace {

// The mode of the console's CONOUT$ or CONIN$, or -1.
long consoleMode(const wchar_t* name) {
  const HANDLE handle = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  DWORD mode = 0;
  const bool known = ::GetConsoleMode(handle, &mode) != 0;
  ::CloseHandle(handle);
  return known ? static_cast<long>(mode) : -1;
}

}  // namespace

int main() {
  std::printf("output mode %lx, input mode %lx, code page %u\n", consoleMode(L"CONOUT$"), consoleMode(L"CONIN$"),
              ::GetConsoleOutputCP());
  return 0;
}
