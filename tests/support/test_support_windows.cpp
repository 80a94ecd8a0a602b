// The real binary's runs on Windows: CreateProcessW with standard input from
// NUL and standard output to a file. No pseudo-terminal and no preparation
// of the child (there is no fork).
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "support/test_support.h"
#include "support/test_support_windows.h"

namespace ranker::testing {
namespace {

std::wstring wide(const std::string& text) { return std::filesystem::path(text).wstring(); }

}  // namespace

// A null module handle stands for the running executable, so its full path less the file name is
// the folder.
std::filesystem::path testsFolder() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(std::wstring(self, length)).parent_path();
}

HANDLE startProgram(const std::filesystem::path& program, const std::vector<std::wstring>& arguments, HANDLE in,
                    HANDLE out, const std::wstring& directory, HANDLE err) {
  // The program's path is quoted too, so that spaces in it do not split it: `C:\a b\t.exe` with
  // the argument `x y` gives `"C:\a b\t.exe" "x y"`. CreateProcessW may write into this buffer,
  // which is why it is a mutable string.
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  for (const std::wstring& a : arguments) commandLine += L" \"" + a + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The three handles below count only with this flag, and reach the child only because
  // CreateProcessW is told to inherit handles.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err != nullptr ? err : ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &child)) {
    return nullptr;
  }
  ::CloseHandle(child.hThread);
  // The caller owns this handle and must close it.
  return child.hProcess;
}

BinaryResult runBinaryIn(const std::string& dir, const std::function<void()>& prepareChild, int timeoutSeconds,
                         const std::string& binary, const std::vector<std::string>& arguments) {
  if (prepareChild) throw std::logic_error("a child cannot be prepared on Windows");
  BinaryResult result;
  const std::string outPath = dir + "/.stdout";
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE in =
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
  // CREATE_ALWAYS empties a file left by an earlier run, so old output cannot mix with this run's.
  const HANDLE out = ::CreateFileW(wide(outPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                   CREATE_ALWAYS, 0, nullptr);
  // The program beside the tests' own folder.
  const std::filesystem::path program = testsFolder().parent_path() / std::filesystem::path(binary).filename();
  std::vector<std::wstring> wideArguments;
  for (const std::string& a : arguments) wideArguments.push_back(wide(a));
  const HANDLE process = startProgram(program, wideArguments, in, out, wide(dir));
  ::CloseHandle(in);
  ::CloseHandle(out);
  if (process == nullptr) {
    result.exitStatus = 127;
    return result;
  }
  if (::WaitForSingleObject(process, static_cast<DWORD>(timeoutSeconds) * 1000) == WAIT_TIMEOUT) {
    // TerminateProcess returns before the process has ended, so the second wait must come before
    // the exit code and the output are read. A killed run reports 137 here, not -1.
    result.timedOut = true;
    ::TerminateProcess(process, 137);
    ::WaitForSingleObject(process, INFINITE);
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process, &status);
  // A crash shows as a negative status with `signal` still 0: an access violation, 0xC0000005,
  // becomes -1073741819.
  result.exitStatus = static_cast<int>(status);
  ::CloseHandle(process);
  result.out = readFile(outPath);
  std::filesystem::remove(outPath);
  return result;
}

// Both are Windows system error codes, not errno values.
int hostDiskFullError() { return ERROR_DISK_FULL; }

int hostDeviceError() { return ERROR_IO_DEVICE; }

}  // namespace ranker::testing
