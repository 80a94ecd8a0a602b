// The replaced file on Windows. The rules of replaced_file.h, with what
// the system has for them:
//
// - Windows makes no file without a name in a folder. The temporary file
//   is a named one, made in FILE's folder (CREATE_NEW), and marked for
//   deletion as soon as it is made: the system removes it when its handle
//   is closed, which it does itself when the process ends, however it
//   ends. commit() takes the mark back just before the file gets FILE's
//   name, so only a crash in between leaves it, for a later run to remove.
// - The temporary file is replaced onto FILE with MoveFileExW
//   (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), not ReplaceFileW:
//   one rename within the folder, which FILE's readers see happen whole,
//   for a FILE that exists and one that does not alike, while the new
//   file's handle stays open (it shares the file for deletion, so that
//   the rename may open it). ReplaceFileW asks for an existing FILE and for the new
//   file's handle to be closed, and can end half done (the new file
//   neither renamed nor removed). WRITE_THROUGH returns once the rename is
//   on the disk, as the directory's sync does on POSIX.
// - Permissions: there is no mode to keep. The new file has the
//   permissions that the folder gives a new file, as a file written by a
//   redirection that made it would; a FILE the system does not let be
//   replaced (read-only, or denied) fails with "Permission denied".
// - A FILE that is a symbolic link: the file at its end is replaced, as
//   on POSIX; a link that points nowhere is itself replaced by the file.
// - A FILE another program holds open: MoveFileExW does not replace it
//   (access denied). Where that program shares FILE for deletion, the
//   rename of POSIX (FILE_RENAME_FLAG_POSIX_SEMANTICS, Windows 10 on) does,
//   and the holder reads the old file on; otherwise, and on a system
//   without that rename (wine 8 among them), commit() fails with a sharing
//   violation, FILE keeps its old bytes and the temporary file goes.
// - Stale temporary files of killed runs are removed whoever made them:
//   the folder's permissions decide who may.
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/replaced_file.h"
#include "platform/temporary_names.h"
#include "platform/windows_names.h"

namespace ranker::platform {
namespace {

std::uint64_t processNumber() { return ::GetCurrentProcessId(); }

int lastError() { return static_cast<int>(::GetLastError()); }

ReplacedFileOpening failed(int err) { return ReplacedFileOpening{Refusal::hostError, err}; }

// Marks the file open on `file` for deletion when its last handle is
// closed, or takes the mark back.
bool markForDeletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Where the symbolic link `name` points, when it points to a file; the
// error of a loop of links in `err`.
std::wstring linkTarget(const std::wstring& name, int& err) {
  const HANDLE target =
      ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_CANT_RESOLVE_FILENAME) err = ERROR_CANT_RESOLVE_FILENAME;
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(target, path.data(), static_cast<DWORD>(path.size()), 0);
  if (length >= path.size()) {
    path.resize(length);
    length = ::GetFinalPathNameByHandleW(target, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  ::CloseHandle(target);
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return path;
}

// Gives the file open on `file` the name `target` in place of the file
// there, with the replaced file's handles left to read it on (the rename
// of POSIX, Windows 10's FILE_RENAME_FLAG_POSIX_SEMANTICS). Returns 0 or
// the system error code.
int renameOverOpenFile(HANDLE file, const std::wstring& target) {
  // FileRenameInfoEx, which the headers name for newer targets only: the
  // second class after FileIdExtdDirectoryRestartInfo.
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(FileIdExtdDirectoryRestartInfo + 2);
  // The system's own name of the file: "\\??\\C:\\games\\page.html".
  std::wstring full = fullPath(target);
  if (full.starts_with(L"\\\\?\\")) full.erase(0, 4);
  const std::wstring name = L"\\??\\" + full;
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), rename->FileName);
  if (!::SetFileInformationByHandle(file, kRenameInfoEx, rename, static_cast<DWORD>(buffer.size()))) {
    return lastError();
  }
  return ::FlushFileBuffers(file) ? 0 : lastError();
}

}  // namespace

ReplacedFile::~ReplacedFile() {
  if (fd_ == kNoFile) return;
  // Not committed: the temporary file goes with its handle.
  if (!tempName_.empty()) markForDeletion(systemHandle(fd_), true);
  ::CloseHandle(systemHandle(fd_));
}

ReplacedFileOpening ReplacedFile::open(int directory, const std::string& givenPath) {
  // The long form whatever the length: the temporary file's name beside
  // FILE is longer than FILE's.
  std::wstring path = longPathOf(systemName(directory, givenPath));
  if (path.empty() || path.back() == L'\\' || path.back() == L'/') return {Refusal::directory};
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    int err = 0;
    const std::wstring target = linkTarget(path, err);
    if (err != 0) return failed(err);
    if (!target.empty()) {
      path = target;
      attributes = ::GetFileAttributesW(path.c_str());
    }
  }
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::wstring leaf = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (leaf == L"." || leaf == L"..") return {Refusal::directory};
  name_ = narrowName(leaf.c_str());
  folder_ = slash == std::wstring::npos ? std::string() : narrowName(path.substr(0, slash + 1).c_str());

  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return failed(lastError());
  } else {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {Refusal::directory};
    const HANDLE old =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return failed(lastError());
    const std::optional<FileFacts> facts = fileFacts(reinterpret_cast<FileHandle>(old));
    ::CloseHandle(old);
    // A device (a serial port, a named pipe) is written in place.
    if (!facts || facts->kind != FileKind::regular) return {Refusal::notRegularFile};
    replaced_ = facts->identity;
  }
  removeStale();

  const std::wstring folder = wideName(folder_);
  const int err =
      withNewName(tempPrefix(name_), processNumber(), ERROR_FILE_EXISTS, tempName_, [&](const std::string& name) {
        const HANDLE file = ::CreateFileW((folder + wideName(name)).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return lastError();
        fd_ = reinterpret_cast<FileHandle>(file);
        return 0;
      });
  if (err != 0) return failed(err);
  // Where the file system cannot mark it, it is removed on every way out
  // but a kill or a crash, as a named one on POSIX.
  if (kind_ == TemporaryFile::unnamedWhereAble) markForDeletion(systemHandle(fd_), true);
  return {};
}

int ReplacedFile::write(std::string_view bytes) { return writeAll(fd_, bytes); }

int ReplacedFile::commit() {
  const HANDLE file = systemHandle(fd_);
  if (!::FlushFileBuffers(file)) return lastError();
  if (!markForDeletion(file, false)) return lastError();
  const std::wstring folder = wideName(folder_), target = folder + wideName(name_);
  if (!::MoveFileExW((folder + wideName(tempName_)).c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    int err = lastError();
    // A file that another program has open is not replaced by a rename of
    // the old kind: "access denied". When that program shares it for
    // deletion (the file can be opened for it), the rename of POSIX does
    // it; when it does not, that is the cause.
    if (err == ERROR_ACCESS_DENIED) {
      const HANDLE held = ::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (held != INVALID_HANDLE_VALUE) {
        ::CloseHandle(held);
        err = renameOverOpenFile(file, target);
        // A system without that rename (before Windows 10, or wine) has
        // no way to replace a file that is open.
        if (err == ERROR_INVALID_PARAMETER || err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_FUNCTION ||
            err == ERROR_CALL_NOT_IMPLEMENTED) {
          err = ERROR_SHARING_VIOLATION;
        }
      } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
        err = ERROR_SHARING_VIOLATION;
      }
    }
    if (err != 0) return err;
  }
  tempName_.clear();
  replacedNow_ = true;
  return 0;
}

// A game's file under another letter case is the same file here, which
// the files' identities tell apart already.
std::optional<FileIdentity> ReplacedFile::directoryIdentity() const { return std::nullopt; }

void ReplacedFile::removeStale() const {
  const std::wstring folder = wideName(folder_);
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::string prefix = tempPrefix(name_);
  // 100 ns steps since 1601, as the system gives the time of a file.
  FILETIME nowTime{};
  ::GetSystemTimeAsFileTime(&nowTime);
  const std::uint64_t now = (std::uint64_t{nowTime.dwHighDateTime} << 32) | nowTime.dwLowDateTime;
  const std::uint64_t stale = std::uint64_t{kStaleSeconds} * 10'000'000;
  do {
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (!isTempName(narrowName(entry.cFileName), prefix)) continue;
    const std::uint64_t written =
        (std::uint64_t{entry.ftLastWriteTime.dwHighDateTime} << 32) | entry.ftLastWriteTime.dwLowDateTime;
    if (written + stale < now) ::DeleteFileW((folder + entry.cFileName).c_str());
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
}

}  // namespace ranker::platform
