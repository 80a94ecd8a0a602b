#include "platform/windows_names.h"

#include <algorithm>

#include "platform/device_names.h"

namespace ranker::platform {
namespace {

// Whether `leaf` is one of the names that Windows takes for a device in any
// folder ("COM1", "nul.txt", ...), whatever follows a dot.
bool isReservedName(std::wstring_view leaf) {
  std::wstring_view base = leaf.substr(0, std::min(leaf.find(L'.'), leaf.find(L':')));
  // The system drops the spaces at the end of a name.
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  auto is = [&](std::wstring_view name) {
    return base.size() == name.size() && std::equal(base.begin(), base.end(), name.begin(), [](wchar_t a, wchar_t b) {
             return (a >= L'a' && a <= L'z' ? a - 32 : a) == b;
           });
  };
  if (is(L"CON") || is(L"PRN") || is(L"AUX") || is(L"NUL")) return true;
  return base.size() == 4 && (is(std::wstring(L"COM") + base[3]) || is(std::wstring(L"LPT") + base[3])) &&
         base[3] >= L'1' && base[3] <= L'9';
}

// A full path of this many characters or more is past what the system
// takes without "\\?\" (MAX_PATH, 260 with the NUL; a folder's 248, which
// leaves room for a file's 8.3 name in it).
constexpr std::size_t kLongPath = 248;

// `name`, or where its full path is long, that path whole after "\\?\"
// ("\\?\UNC\" for a share's), which the system takes up to 32,767
// characters long whatever the registry says of long paths.
std::wstring longWhereLong(const std::wstring& name) {
  if (name.starts_with(L"\\\\?\\") || name.starts_with(L"\\\\.\\")) return name;
  return fullPath(name).size() < kLongPath ? name : longPathOf(name);
}

}  // namespace

DeviceName deviceNamed(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  // "C:NUL" is NUL too, in the drive's current folder.
  if (slash == std::string_view::npos && isAbsolutePath(path)) slash = 1;
  const std::wstring leaf = wideName(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (!isReservedName(leaf)) return DeviceName::none;
  // "NUL", "nul:", "NUL " are the device that discards; "nul.html" is one
  // for the system too, but is taken as a name meant for a file.
  std::wstring_view base = leaf;
  while (!base.empty() && (base.back() == L' ' || base.back() == L':' || base.back() == L'.')) base.remove_suffix(1);
  const bool nul = base.size() == 3 && (base[0] | 0x20) == L'n' && (base[1] | 0x20) == L'u' && (base[2] | 0x20) == L'l';
  return nul ? DeviceName::discard : DeviceName::other;
}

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

std::vector<std::wstring>& openedDirectories() {
  static std::vector<std::wstring> directories;
  return directories;
}

std::wstring underDirectory(int directory, std::string_view path) {
  if (directory == kCurrentDirectory || isAbsolutePath(path)) return wideName(path);
  return openedDirectories()[static_cast<std::size_t>(directory)] + L'\\' + wideName(path);
}

std::wstring systemName(int directory, std::string_view path) {
  const std::wstring name = underDirectory(directory, path);
  const std::size_t slash = name.find_last_of(L"/\\");
  const std::wstring leaf = slash == std::wstring::npos ? name : name.substr(slash + 1);
  if (!isReservedName(leaf)) return longWhereLong(name);
  std::wstring full = fullPath(slash == std::wstring::npos ? L"." : name.substr(0, slash + 1));
  if (full.empty()) return name;
  if (full.back() != L'\\') full += L'\\';
  return L"\\\\?\\" + full + leaf;
}

std::wstring longPathOf(const std::wstring& name) {
  if (name.starts_with(L"\\\\?\\") || name.starts_with(L"\\\\.\\")) return name;
  const std::wstring full = fullPath(name);
  if (full.empty()) return name;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring fullPath(const std::wstring& name) {
  const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return {};
  full.resize(written);
  return full;
}

bool isAbsolutePath(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace ranker::platform
