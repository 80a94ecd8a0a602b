// hold_file.exe: a second process that holds a file open, for the tests of
// what the programs do with a file another program has open (the system
// enforces a share mode between processes, wine's server too).
//
//   hold_file.exe SHARE PATH [SECONDS]
//
// opens the existing file PATH (UTF-8) for reading, letting others share
// it as SHARE says: "none", "read", "read+write" or "read+write+delete"
// (FILE_SHARE_READ, _WRITE and _DELETE). Once it holds the file it writes
// the line "held" to standard output (LF, flushed); it then keeps the file
// until its standard input ends (closed or at its end) or SECONDS have
// passed (default 60), closes it and exits with 0. When the file cannot be
// opened it writes "failed N" (N: the system's error code) and exits with
// 1; a wrong command line gives a usage line on standard error and 2.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A line on standard output as it is, LF and all.
void say(const std::string& line) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::wstring wide(const char* text) {
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), length);
  out.pop_back();
  return out;
}

bool shareMode(const char* name, DWORD& share) {
  if (std::strcmp(name, "none") == 0)
    share = 0;
  else if (std::strcmp(name, "read") == 0)
    share = FILE_SHARE_READ;
  else if (std::strcmp(name, "read+write") == 0)
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  else if (std::strcmp(name, "read+write+delete") == 0)
    share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  else
    return false;
  return true;
}

// Waits for the end of standard input on a thread of its own, so that the
// main thread can wait for it and the timeout at once.
DWORD WINAPI readToTheEnd(void*) {
  char buffer[256];
  DWORD got = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  DWORD share = 0;
  if (argc < 3 || argc > 4 || !shareMode(argv[1], share)) {
    std::fputs("usage: hold_file none|read|read+write|read+write+delete PATH [SECONDS]\n", stderr);
    return 2;
  }
  const DWORD seconds = argc == 4 ? static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)) : 60;
  const HANDLE file =
      ::CreateFileW(wide(argv[2]).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    say("failed " + std::to_string(::GetLastError()) + "\n");
    return 1;
  }
  say("held\n");
  const HANDLE reader = ::CreateThread(nullptr, 0, readToTheEnd, nullptr, 0, nullptr);
  if (reader != nullptr) {
    ::WaitForSingleObject(reader, seconds * 1000);
  } else {
    ::Sleep(seconds * 1000);
  }
  ::CloseHandle(file);
  return 0;
}
