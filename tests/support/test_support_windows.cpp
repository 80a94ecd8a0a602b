// The real binary's runs on Windows: CreateProcessW with standard input from
// NUL and standard output to a file. No pseudo-terminal and no preparation
// of the child (there is no fork).
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "support/test_support.h"

namespace ranker::testing {
namespace {

std::wstring wide(const std::string& text) { return std::filesystem::path(text).wstring(); }

// The program beside the tests' own folder: the build's paths are the build
// machine's, not this one's.
std::filesystem::path programNamed(const std::string& binary) {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path tests = std::filesystem::path(std::wstring(self, length)).parent_path();
  return tests.parent_path() / std::filesystem::path(binary).filename();
}

}  // namespace

BinaryResult runBinaryIn(const std::string& dir, const std::function<void()>& prepareChild, int timeoutSeconds,
                         const std::string& binary, const std::vector<std::string>& arguments) {
  if (prepareChild) throw std::logic_error("a child cannot be prepared on Windows");
  BinaryResult result;
  const std::string outPath = dir + "/.stdout";
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE in =
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
  const HANDLE out = ::CreateFileW(wide(outPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                   CREATE_ALWAYS, 0, nullptr);
  const std::filesystem::path program = programNamed(binary);
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  for (const std::string& a : arguments) commandLine += L" \"" + wide(a) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  const BOOL started = ::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, wide(dir).c_str(), &startup, &child);
  ::CloseHandle(in);
  ::CloseHandle(out);
  if (!started) {
    result.exitStatus = 127;
    return result;
  }
  if (::WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeoutSeconds) * 1000) == WAIT_TIMEOUT) {
    result.timedOut = true;
    ::TerminateProcess(child.hProcess, 137);
    ::WaitForSingleObject(child.hProcess, INFINITE);
  }
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  result.exitStatus = static_cast<int>(status);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  result.out = readFile(outPath);
  std::filesystem::remove(outPath);
  return result;
}

int hostDiskFullError() { return ERROR_DISK_FULL; }

int hostDeviceError() { return ERROR_IO_DEVICE; }

}  // namespace ranker::testing
