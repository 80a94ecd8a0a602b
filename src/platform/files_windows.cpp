#include <windows.h>

#include "platform/files.h"
#include "platform/host_failure.h"

namespace ranker::platform {
namespace {

HANDLE systemHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// File names are bytes; the system's are UTF-16. UTF-8 both ways, whatever
// the system's code page, so that the same name is the same file anywhere.
std::wstring wideName(std::string_view name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, name.data(), size, wide.data(), length);
  return wide;
}

std::string narrowName(const wchar_t* name) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminating NUL
  return narrow;
}

}  // namespace

// REQUIRES (for every function with a `directory`): directory == kCurrentDirectory.

FileHandle openForReading(int, const std::string& path, int& hostError) {
  // Other programs may go on reading and writing the file meanwhile; a
  // program that holds it without sharing fails this open with a sharing
  // violation.
  const HANDLE file = ::CreateFileW(wideName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    hostError = static_cast<int>(::GetLastError());
    return kNoFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

std::optional<FileFacts> fileFacts(FileHandle handle) {
  const DWORD type = ::GetFileType(systemHandle(handle));
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return std::nullopt;
  FileFacts facts;
  if (type != FILE_TYPE_DISK) return facts;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(systemHandle(handle), &information)) return std::nullopt;
  facts.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory : FileKind::regular;
  facts.identity.device = information.dwVolumeSerialNumber;
  facts.identity.file = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  return facts;
}

bool isDirectory(int, const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wideName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool listDirectory(int, const std::string& path, const std::function<void(std::string_view)>& each) {
  std::string pattern = path;
  if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
  pattern += '*';
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(wideName(pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    each(narrowName(entry.cFileName));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return true;
}

std::ptrdiff_t readFile(FileHandle handle, void* to, std::size_t size, int& hostError) {
  DWORD got = 0;
  if (::ReadFile(systemHandle(handle), to, static_cast<DWORD>(size), &got, nullptr)) return got;
  const DWORD error = ::GetLastError();
  // A pipe whose writer has gone has come to its end.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  hostError = static_cast<int>(error);
  return -1;
}

int writeAll(FileHandle handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(systemHandle(handle), bytes.data(), chunk, &written, nullptr)) {
      return static_cast<int>(::GetLastError());
    }
    if (written == 0) return ERROR_GEN_FAILURE;
    bytes.remove_prefix(written);
  }
  return 0;
}

int closeFile(FileHandle handle) {
  if (!::CloseHandle(systemHandle(handle))) return static_cast<int>(::GetLastError());
  return 0;
}

FileHandle standardOutput() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return output == nullptr ? kNoFile : reinterpret_cast<FileHandle>(output);
}

bool isTerminal(FileHandle handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(systemHandle(handle), &mode) != 0;
}

HostFailure classifyHostError(int hostError) {
  switch (static_cast<DWORD>(hostError)) {
    case ERROR_FILE_NOT_FOUND: return HostFailure::missingFile;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return HostFailure::missingDirectory;
    case ERROR_ACCESS_DENIED: return HostFailure::accessRefused;
    case ERROR_SHARING_VIOLATION: return HostFailure::sharingViolation;
    case ERROR_LOCK_VIOLATION: return HostFailure::lockViolation;
    case ERROR_FILENAME_EXCED_RANGE: return HostFailure::nameTooLong;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return HostFailure::outOfMemory;
    case ERROR_WRITE_PROTECT: return HostFailure::writeProtected;
    case ERROR_BAD_UNIT:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST: return HostFailure::unitMissing;
    case ERROR_OUT_OF_PAPER: return HostFailure::outOfPaper;
    case ERROR_WRITE_FAULT: return HostFailure::writeFault;
    case ERROR_NOT_READY: return HostFailure::diskNotReady;
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRONG_DISK:
    case ERROR_UNRECOGNIZED_MEDIA: return HostFailure::mediumUnknown;
    case ERROR_SEM_TIMEOUT:
    case ERROR_TIMEOUT: return HostFailure::deviceNotReady;
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_IO_DEVICE: return HostFailure::deviceError;
    default: return HostFailure::other;
  }
}

}  // namespace ranker::platform
