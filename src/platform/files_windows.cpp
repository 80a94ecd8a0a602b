/*
 * Carries out the file operations of files.h with Win32 calls and sorts the resulting error codes
 * into the shared failure kinds. Narrow names, looked up from a directory number, pass through
 * systemName to the wide calls, and file handles travel as integers that systemHandle turns back.
 * Directory numbers are indexes into the list openedDirectories(), which openDirectory extends and
 * closeDirectory blanks, so such a number has meaning only between those two calls. Failures leave
 * as GetLastError codes or ones chosen here, which hostErrorText words and classifyHostError
 * sorts.
 */
#include <windows.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/host_failure.h"
#include "platform/windows_names.h"

namespace ranker::platform {
namespace {

// File times count steps of 100 ns, so 10,000,000 make one second.
constexpr std::int64_t kStepsPerSecond = 10'000'000;
// The 11,644,473,600 seconds from 1601 to 1970, in the same steps; subtracting them moves a file
// time to the 1970 epoch.
constexpr std::int64_t kStepsFrom1601To1970 = 11'644'473'600 * kStepsPerSecond;

}  // namespace

// No system handle is held for the directory: its path is checked once and remembered, and the
// number returned stands for that path.
int openDirectory(int directory, const std::string& path, int& hostError) {
  const std::wstring name = systemName(directory, path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    // An existing name that is not a directory sets no system error, so ERROR_DIRECTORY is
    // supplied; it reads "Not a directory" and sorts as missingDirectory.
    hostError = attributes == INVALID_FILE_ATTRIBUTES ? static_cast<int>(::GetLastError()) : ERROR_DIRECTORY;
    return -1;
  }
  std::wstring full = fullPath(name);
  if (full.empty()) {
    hostError = static_cast<int>(::GetLastError());
    return -1;
  }
  openedDirectories().push_back(std::move(full));
  // The number is the new entry's index, 0 or more, so it cannot be mistaken for -1 or for
  // kCurrentDirectory (-100).
  return static_cast<int>(openedDirectories().size() - 1);
}

void closeDirectory(int directory) {
  // The entry is emptied, not erased: erasing would shift the later entries and make their numbers
  // name other directories. Negative numbers, a failed open or kCurrentDirectory, have no entry.
  if (directory >= 0) openedDirectories()[static_cast<std::size_t>(directory)].clear();
}

FileHandle openForReading(int directory, const std::string& path, int& hostError) {
  // Other programs may go on reading and writing the file meanwhile; a
  // program that holds it without sharing fails this open with a sharing
  // violation.
  const HANDLE file =
      ::CreateFileW(systemName(directory, path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. A directory fails here too,
  // with access denied, because the open lacks FILE_FLAG_BACKUP_SEMANTICS.
  if (file == INVALID_HANDLE_VALUE) {
    hostError = static_cast<int>(::GetLastError());
    return kNoFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

std::optional<FileFacts> fileFacts(FileHandle handle) {
  const DWORD type = ::GetFileType(systemHandle(handle));
  // FILE_TYPE_UNKNOWN is both a valid answer and the sign of a failure; only the last error tells
  // them apart.
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return std::nullopt;
  FileFacts facts;
  // Pipes and consoles keep the defaults, kind other and a zero identity, so two of them would
  // compare equal: identities count for disk files only.
  if (type != FILE_TYPE_DISK) return facts;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(systemHandle(handle), &information)) return std::nullopt;
  facts.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory : FileKind::regular;
  facts.identity.device = information.dwVolumeSerialNumber;
  // The file's number comes in two 32-bit halves: high 1 and low 2 make 4,294,967,298.
  facts.identity.file = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  // 100 ns steps since 1601, as seconds since 1970, rounded down.
  const std::int64_t steps =
      static_cast<std::int64_t>((std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                                information.ftLastWriteTime.dwLowDateTime) -
      kStepsFrom1601To1970;
  // Integer division rounds towards zero, so times before 1970 are negated and rounded up first:
  // -1 step gives -1 second, not 0, and -10,000,000 steps give exactly -1.
  facts.modified = steps >= 0 ? steps / kStepsPerSecond : -((-steps + kStepsPerSecond - 1) / kStepsPerSecond);
  return facts;
}

bool isDirectory(int directory, const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(systemName(directory, path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<FileIdentity> directoryIdentity(int) { return std::nullopt; }

std::optional<std::string> directoryName(int directory) {
  std::wstring path;
  if (directory == kCurrentDirectory) {
    // Asked with no buffer, the call returns the length with the closing null; the second call
    // returns it without. For C:\games\vexmoor that is 17, then 16. A result not below the first
    // length means the directory changed in between, and no name is given.
    const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
    path.resize(length);
    const DWORD written = ::GetCurrentDirectoryW(length, path.data());
    if (written == 0 || written >= length) return std::nullopt;
    path.resize(written);
  } else {
    // The number must come from openDirectory. A closed directory's entry is empty, finds no
    // separator below and gives nothing.
    path = openedDirectories()[static_cast<std::size_t>(directory)];
  }
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  const std::size_t slash = path.find_last_of(L"/\\");
  // A drive's root ("C:\\") has no name of its own.
  if (slash == std::wstring::npos) return std::nullopt;
  std::string name = narrowName(path.c_str() + slash + 1);
  if (name.empty()) return std::nullopt;
  return name;
}

bool listDirectory(int directory, const std::string& path, const std::function<void(std::string_view)>& each) {
  std::wstring pattern = systemName(directory, path);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'/';
  pattern += L'*';
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  // FindFirstFileW has already filled in the first entry, so it is handed on before the next is
  // asked for. A callback that keeps a name must copy it.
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
      // A failed peek counts as ready, since a read would then not wait either; with a vanished
      // writer readFile returns 0. An open pipe holding 0 bytes gives false.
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

std::ptrdiff_t readFileAt(FileHandle handle, void* to, std::size_t size, std::uint64_t offset, int& hostError) {
  // A read at an offset moves a handle's position on Windows: it is put back.
  const HANDLE h = systemHandle(handle);
  LARGE_INTEGER position{};
  // Moving by 0 from the current position changes nothing and only reports where the handle
  // stands.
  if (!::SetFilePointerEx(h, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
    hostError = static_cast<int>(::GetLastError());
    return -1;
  }
  OVERLAPPED at{};
  // The offset is split into 32-bit halves: 5,000,000,000 becomes high 1 and low 705,032,704.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  std::ptrdiff_t result = 0;
  if (::ReadFile(h, to, static_cast<DWORD>(size), &got, &at)) {
    result = got;
  } else if (const DWORD error = ::GetLastError(); error != ERROR_HANDLE_EOF) {
    // Reading at or past the end fails with ERROR_HANDLE_EOF, which leaves the result 0. The error
    // is taken before the position is put back, as that call may overwrite it.
    hostError = static_cast<int>(error);
    result = -1;
  }
  ::SetFilePointerEx(h, position, nullptr, FILE_BEGIN);
  return result;
}

int writeAll(FileHandle handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so at most 1 GiB goes at a time: 2.5 GiB takes at least
    // three writes.
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(systemHandle(handle), bytes.data(), chunk, &written, nullptr)) {
      return static_cast<int>(::GetLastError());
    }
    // A write that succeeds with 0 bytes would repeat forever; it is reported as a device error,
    // like EIO on POSIX.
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
  // With a unique number of 0, GetTempFileNameW creates an empty file to reserve the name. The
  // open below therefore uses CREATE_ALWAYS, and its share mode of 0 keeps other opens out.
  if (length == 0 || length > MAX_PATH || ::GetTempFileNameW(folder, L"rks", 0, name) == 0) return kNoFile;
  // Deleted when its last handle is closed, which the system does when the
  // process ends, however it ends.
  const HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // Delete-on-close takes effect only through an open handle, so after a failed open the reserved
  // file must be removed by name.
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
  // Null means the process has no such stream. A failed call gives INVALID_HANDLE_VALUE, which as
  // an integer is already kNoFile.
  return output == nullptr ? kNoFile : reinterpret_cast<FileHandle>(output);
}

FileHandle standardError() {
  const HANDLE output = ::GetStdHandle(STD_ERROR_HANDLE);
  return output == nullptr ? kNoFile : reinterpret_cast<FileHandle>(output);
}

bool isOpen(FileHandle handle, int& hostError) {
  // kNoFile is ruled out before the system is asked; for the rest, an unknown type counts as
  // closed only when an error came with it, as in fileFacts.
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
    // The wording of ETXTBSY, which the POSIX side also sorts as a sharing violation.
    case ERROR_SHARING_VIOLATION: return "Text file busy";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_CANT_RESOLVE_FILENAME: return "Too many levels of symbolic links";
    case ERROR_INVALID_NAME: return "Invalid argument";
    case ERROR_LOCK_VIOLATION: return "Resource temporarily unavailable";
    case ERROR_WRITE_PROTECT: return "Read-only file system";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
    // Codes without a counterpart above keep their number: ERROR_NOT_READY gives "Windows error
    // 21".
    default: return "Windows error " + std::to_string(hostError);
  }
}

bool isTerminal(FileHandle handle) {
  DWORD mode = 0;
  // Only a console has a mode, so success is the answer and the mode itself is dropped. The file
  // type would not do: NUL is a character device too.
  return ::GetConsoleMode(systemHandle(handle), &mode) != 0;
}

HostFailure classifyHostError(int hostError) {
  switch (static_cast<DWORD>(hostError)) {
    case ERROR_FILE_NOT_FOUND: return HostFailure::missingFile;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return HostFailure::missingDirectory;
    case ERROR_ACCESS_DENIED: return HostFailure::accessRefused;
    case ERROR_SHARING_VIOLATION: return HostFailure::sharingViolation;
    // Kept apart from a sharing violation: the open succeeded, but a range of the file is locked.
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
    // ERROR_GEN_FAILURE is also what writeAll returns for a write that makes no progress.
    case ERROR_GEN_FAILURE:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_IO_DEVICE: return HostFailure::deviceError;
    default: return HostFailure::other;
  }
}

}  // namespace ranker::platform
