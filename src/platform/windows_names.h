// The Windows side's file names, shared by its files: UTF-8 names as the
// system's UTF-16 ones and back, the folders opened for looking names up
// in, and the name to give the system for a path.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace ranker::platform {

inline HANDLE systemHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// File names are bytes; the system's are UTF-16. UTF-8 both ways, whatever
// the system's code page, so that the same name is the same file anywhere.
std::wstring wideName(std::string_view name);
std::string narrowName(const wchar_t* name);

// Windows has no descriptor of a directory to look names up in: an opened
// directory is its full path, and `directory` its index among them.
std::vector<std::wstring>& openedDirectories();

// `path` under `directory`, as given: no name of the system's changed.
std::wstring underDirectory(int directory, std::string_view path);

// The full path of `name` ("C:\games\page.html"); empty when the system
// cannot make one.
std::wstring fullPath(const std::wstring& name);

// The full path of `name` after "\\?\" ("\\?\UNC\" for a share's), which
// the system takes as it is, up to 32,767 characters long; `name` itself
// when it has that form already or the system cannot make a full path.
std::wstring longPathOf(const std::wstring& name);

// Whether `path` is absolute on Windows: from the root of a drive or of
// the current drive ("C:\x", "\x", "/x"), or a drive's current folder ("C:x").
bool isAbsolutePath(std::string_view path);

// The name to give the system for `path` under `directory`: a file called
// like a device is a file of its folder, so such a name goes whole
// ("\\?\" and the full path) past the system's device names; and so does
// a path whose full form is too long for the system's names of old
// (MAX_PATH), which "\\?\" takes up to 32,767 characters long.
std::wstring systemName(int directory, std::string_view path);

// The arguments of a command line as the system holds it, after the
// program's name, split as the C runtime splits one: at blanks (spaces and
// tabs) outside double quotes; 2n backslashes before a quote are n, and
// the quote opens or closes a quoted part; 2n+1 are n and a quote of the
// argument; "" inside a quoted part is a quote. Each in UTF-8.
//   L"ranker.exe a \"b c\" d\\\"e" -> {"a", "b c", "d\"e"}
std::vector<std::string> splitCommandLine(std::wstring_view line);

}  // namespace ranker::platform
