// The host's files as the program uses them: opening an existing file for
// reading by a relative name, its kind and identity, reading blocks,
// writing, closing, and standard output. One implementation for each host
// (files_posix.cpp, files_windows.cpp); no other file asks which host it is.
//
// Every failure is returned as a host error number (errno on POSIX, the
// system error code on Windows), which host_failure.h sorts into kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ranker::platform {

// An open file: a descriptor or a handle, held as an integer.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// A directory that relative names are looked up in: an open directory
// descriptor, or kCurrentDirectory for the process's current directory (on
// Windows the only one taken so far).
inline constexpr int kCurrentDirectory = -100;

// Which file a handle is, so that two handles can be told to be the same
// file: the device (volume) and the file's number on it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class FileKind { regular, directory, other };

struct FileFacts {
  FileKind kind = FileKind::other;
  FileIdentity identity;  // meaningful for a regular file
  // The last change of a regular file's data, in whole seconds since 1970
  // (UTC), rounded down.
  std::int64_t modified = 0;
};

// Opens the directory `path` (relative to `directory`) for looking names up
// in. Returns -1 and sets `hostError` on failure; closeDirectory gives it up.
int openDirectory(int directory, const std::string& path, int& hostError);
void closeDirectory(int directory);

// Opens the existing file `path` (relative to `directory`) for reading only,
// and lets other programs read and write it meanwhile. The open never waits
// (a FIFO without a writer); reads of the handle do wait for data. Returns
// kNoFile and sets `hostError` on failure.
FileHandle openForReading(int directory, const std::string& path, int& hostError);

// The kind and identity of the open file `handle`; nothing when they cannot
// be asked (a handle that is not open).
std::optional<FileFacts> fileFacts(FileHandle handle);

// Whether `path` (relative to `directory`) is an existing directory.
bool isDirectory(int directory, const std::string& path);

// Which directory `directory` is (kCurrentDirectory: the current one);
// nothing when it cannot be told, and on Windows, whose names of files
// never differ in letter case alone.
std::optional<FileIdentity> directoryIdentity(int directory);

// The last component of the full path of `directory` (kCurrentDirectory:
// the current one), as the system names it: "vexmoor" for /srv/vexmoor or
// C:\\games\\vexmoor; nothing when it cannot be told (a directory that has
// been removed), or for the root.
std::optional<std::string> directoryName(int directory);

// Calls `each` with the name of every entry of the directory `path`
// (relative to `directory`; empty: `directory` itself). False when the
// directory cannot be listed.
bool listDirectory(int directory, const std::string& path, const std::function<void(std::string_view)>& each);

// Reads up to `size` bytes into `to`: the count, 0 at the end of the file,
// or -1 with `hostError` set. An interrupted read is tried again.
std::ptrdiff_t readFile(FileHandle handle, void* to, std::size_t size, int& hostError);

// Reads up to `size` bytes from `offset` on into `to`, as readFile does,
// and leaves the position of `handle` where it was.
std::ptrdiff_t readFileAt(FileHandle handle, void* to, std::size_t size, std::uint64_t offset, int& hostError);

// Whether a read of `handle` would return at once (data, the end of the
// file or a failure) as far as can be told without reading; false when it
// may have to wait.
bool readsAtOnce(FileHandle handle);

// Writes all of `bytes` and returns 0, or the host error of the failure
// (bytes may then be lost). Short writes and interruptions are retried, and
// a handle that is not yet writable is waited for.
int writeAll(FileHandle handle, std::string_view bytes);

// Closes `handle` and returns 0, or the host error of a failed close; the
// handle is given up either way.
int closeFile(FileHandle handle);

// A new file without a name for reading and writing, readable by its owner
// alone, in the user's temporary folder; it is gone with its handle (and
// with the process, however that ends). kNoFile when none can be made.
FileHandle openTemporaryFile();

// Sets the position of `handle` back to the start; returns 0 or the host error.
int rewindFile(FileHandle handle);

// The process's standard output and standard error.
FileHandle standardOutput();
FileHandle standardError();

// Whether `handle` is an open file: a standard stream that was closed
// before the process started is not, and `hostError` is then set to what
// an operation on it fails with.
bool isOpen(FileHandle handle, int& hostError);

// The text of the host error `hostError`, in English, as the C library of
// POSIX words it ("No such file or directory").
std::string hostErrorText(int hostError);

// Whether `handle` is an interactive terminal (the console).
bool isTerminal(FileHandle handle);

}  // namespace ranker::platform
