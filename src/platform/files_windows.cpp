#include <windows.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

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

// Windows has no descriptor of a directory to look names up in: an opened
// directory is its full path, and `directory` its index among them.
std::vector<std::wstring>& openedDirectories() {
  static std::vector<std::wstring> directories;
  return directories;
}

std::wstring underDirectory(int directory, std::string_view path) {
  if (directory == kCurrentDirectory) return wideName(path);
  return openedDirectories()[static_cast<std::size_t>(directory)] + L'\\' + wideName(path);
}

// Whether `leaf` is one of the names that Windows takes for a device in any
// folder ("COM1", "nul.txt", ...), whatever follows a dot.
bool isReservedName(std::wstring_view leaf) {
  const std::wstring_view base = leaf.substr(0, leaf.find(L'.'));
  auto is = [&](std::wstring_view name) {
    return base.size() == name.size() && std::equal(base.begin(), base.end(), name.begin(), [](wchar_t a, wchar_t b) {
             return (a >= L'a' && a <= L'z' ? a - 32 : a) == b;
           });
  };
  if (is(L"CON") || is(L"PRN") || is(L"AUX") || is(L"NUL")) return true;
  return base.size() == 4 && (is(std::wstring(L"COM") + base[3]) || is(std::wstring(L"LPT") + base[3])) &&
         base[3] >= L'1' && base[3] <= L'9';
}

// The name to give the system for `path` under `directory`: a file called
// like a device is a file of its folder, so such a name goes whole
// ("\\?\" and the full path) past the system's device names.
std::wstring systemName(int directory, std::string_view path) {
  const std::wstring name = underDirectory(directory, path);
  const std::size_t slash = name.find_last_of(L"/\\");
  const std::wstring leaf = slash == std::wstring::npos ? name : name.substr(slash + 1);
  if (!isReservedName(leaf)) return name;
  const std::wstring folder = slash == std::wstring::npos ? L"." : name.substr(0, slash + 1);
  const DWORD length = ::GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(folder.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return name;
  full.resize(written);
  if (full.back() != L'\\') full += L'\\';
  return L"\\\\?\\" + full + leaf;
}

}  // namespace

int openDirectory(int directory, const std::string& path, int& hostError) {
  const std::wstring name = systemName(directory, path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    hostError = attributes == INVALID_FILE_ATTRIBUTES ? static_cast<int>(::GetLastError()) : ERROR_DIRECTORY;
    return -1;
  }
  const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) {
    hostError = static_cast<int>(::GetLastError());
    return -1;
  }
  full.resize(written);
  openedDirectories().push_back(std::move(full));
  return static_cast<int>(openedDirectories().size() - 1);
}

void closeDirectory(int directory) {
  if (directory >= 0) openedDirectories()[static_cast<std::size_t>(directory)].clear();
}

FileHandle openForReading(int directory, const std::string& path, int& hostError) {
  // Other programs may go on reading and writing the file meanwhile; a
  // program that holds it without sharing fails this open with a sharing
  // violation.
  const HANDLE file =
      ::CreateFileW(systemName(directory, path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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

bool isDirectory(int directory, const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(systemName(directory, path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool listDirectory(int directory, const std::string& path, const std::function<void(std::string_view)>& each) {
  std::wstring pattern = underDirectory(directory, path);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'/';
  pattern += L'*';
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    each(narrowName(entry.cFileName));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return true;
}

bool readsAtOnce(FileHandle handle) {
  // A pipe tells what it holds; a disk file never waits. Anything else (a
  // console) may.
  const HANDLE h = systemHandle(handle);
  switch (::GetFileType(h)) {
    case FILE_TYPE_DISK: return true;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      return !::PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) || available > 0;
    }
    default: return false;
  }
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

FileHandle openTemporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || ::GetTempFileNameW(folder, L"rks", 0, name) == 0) return kNoFile;
  // Deleted when its last handle is closed, which the system does when the
  // process ends, however it ends.
  const HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(name);
    return kNoFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

int rewindFile(FileHandle handle) {
  LARGE_INTEGER start{};
  return ::SetFilePointerEx(systemHandle(handle), start, nullptr, FILE_BEGIN) ? 0 : static_cast<int>(::GetLastError());
}

FileHandle standardOutput() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return output == nullptr ? kNoFile : reinterpret_cast<FileHandle>(output);
}

FileHandle standardError() {
  const HANDLE output = ::GetStdHandle(STD_ERROR_HANDLE);
  return output == nullptr ? kNoFile : reinterpret_cast<FileHandle>(output);
}

bool isOpen(FileHandle handle, int& hostError) {
  if (handle != kNoFile && (::GetFileType(systemHandle(handle)) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR)) {
    return true;
  }
  hostError = ERROR_INVALID_HANDLE;
  return false;
}

std::string hostErrorText(int hostError) {
  // The words of the POSIX C library for the same failures, so that a
  // message reads the same on every host; the system's own texts depend on
  // its language.
  switch (static_cast<DWORD>(hostError)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "No such file or directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_DIRECTORY: return "Not a directory";
    case ERROR_INVALID_HANDLE: return "Bad file descriptor";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return "Broken pipe";
    case ERROR_SHARING_VIOLATION: return "Text file busy";
    case ERROR_LOCK_VIOLATION: return "Resource temporarily unavailable";
    case ERROR_WRITE_PROTECT: return "Read-only file system";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
    default: return "Windows error " + std::to_string(hostError);
  }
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
