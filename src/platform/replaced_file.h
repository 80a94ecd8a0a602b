// A file given by its path and replaced whole: the new bytes go to a
// temporary file beside it, which takes the path's place only once all of
// them are on the disk. Until then, and whatever ends the process, the path
// keeps its old file (or none); two writers of the same path leave one of
// their files whole. One implementation for each host
// (replaced_file_posix.cpp, replaced_file_windows.cpp).
//
// The temporary file is unnamed (O_TMPFILE) where the file system has it,
// so that nothing is left behind by a kill; otherwise it is named
// ".NAME.ranker-standings-XXXXXX" beside NAME and removed on every way out
// but a kill or a crash: the termination signals wait while it has a name
// that the rename is about to take. The run holds a lock on it until it
// ends; a later run that replaces the same NAME removes those whose lock it
// can take, the files of runs that are gone.
//
// The new file has the mode a shell redirection gives: an existing file's
// permission bits (and its owner and group, where the process may set
// them), or 0666 less the umask for a new one. A path that is a symbolic
// link keeps its link: the file at the end of the chain of links is the
// one replaced (or made, for a link that points nowhere yet), as a
// redirection writes through the link, with the kernel's limit of 40
// links; a link that belongs to another user in a sticky, world-writable
// directory (/tmp) is not followed unless the directory's owner owns it
// too, whatever the system's fs.protected_symlinks says. A path whose
// directory cannot be written is refused.
//
// On Windows the temporary file is always a named one, and it is marked
// for deletion until commit(), so that the system removes it whatever ends
// the process; the file takes the folder's permissions, as any new file
// there does (see replaced_file_windows.cpp). A FILE that another program
// holds open is replaced when that program shares it for deletion and the
// system renames over an open file (Windows 10 on); otherwise commit()
// fails with a sharing violation and FILE keeps its old bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace ranker::platform {

// The temporary file: unnamed where the file system makes such files, or
// named from the start.
enum class TemporaryFile { unnamedWhereAble, named };

// Why open() did not make the temporary file: the path is a directory, or
// a file that is not a regular one (a device, a FIFO: a redirection writes
// such a file in place, a rename would put a plain file in its stead), or
// a step failed with the host error `hostError` (a loop of symbolic links,
// a missing directory, ...), or the temporary file could not be made in the
// directory `directory` (a path, for messages) with `hostError`; or the
// path leads through a symbolic link of another user in a sticky,
// world-writable directory.
enum class Refusal : std::uint8_t { none, directory, notRegularFile, hostError, cannotMakeFile, foreignLink };
struct ReplacedFileOpening {
  Refusal refusal = Refusal::none;
  int hostError = 0;
  std::string directory = {};
  explicit operator bool() const { return refusal != Refusal::none; }
};

class ReplacedFile {
 public:
  explicit ReplacedFile(TemporaryFile kind = TemporaryFile::unnamedWhereAble) : kind_(kind) {}
  // Removes the temporary file unless commit() succeeded.
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Makes the temporary file for `path`; converts to true when it fails,
  // with the reason. A relative path is taken from `directory` (see
  // files.h; kCurrentDirectory: the current directory).
  ReplacedFileOpening open(int directory, const std::string& path);
  // The file now at the path, when it is a regular file: the one commit()
  // replaces.
  std::optional<FileIdentity> replacedIdentity() const { return replaced_; }
  // The directory that the file is replaced in, and the file's name there
  // (the links of the path followed), once open() has succeeded: nothing
  // where the host cannot tell a directory's identity.
  std::optional<FileIdentity> directoryIdentity() const;
  const std::string& fileName() const { return name_; }
  // Appends `bytes`; returns 0 or the host error of the failed write.
  int write(std::string_view bytes);
  // Puts the bytes on the disk, gives the file the path and puts the
  // directory's new entry on the disk. Returns 0 or the host error of the
  // first failed step. The path keeps its old file unless replaced() tells
  // that the new one has taken its place: then only putting the
  // directory's entry on the disk failed.
  int commit();
  bool replaced() const { return replacedNow_; }

 private:
  ReplacedFileOpening resolve(int directory, std::string path);
  void removeStale() const;

  TemporaryFile kind_;
  int dirFd_ = -1;      // the path's directory (on Windows, which has no descriptor of one: unused)
  std::string folder_;  // on Windows, the path's folder, with its trailing separator
  FileHandle fd_ = kNoFile;
  std::string name_;            // the path's last component
  std::string tempName_;        // the temporary file's name, once it has one
  std::string shownDirectory_;  // the path's directory, as messages show it
  std::optional<FileIdentity> replaced_;
  bool replacedNow_ = false;
};

}  // namespace ranker::platform
