#include "platform/windows_names.h"

#include <algorithm>

namespace ranker::platform {
namespace {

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

}  // namespace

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

// The name to give the system for `path` under `directory`: a file called
// like a device is a file of its folder, so such a name goes whole
// ("\\?\" and the full path) past the system's device names.
std::wstring systemName(int directory, std::string_view path) {
  const std::wstring name = underDirectory(directory, path);
  const std::size_t slash = name.find_last_of(L"/\\");
  const std::wstring leaf = slash == std::wstring::npos ? name : name.substr(slash + 1);
  if (!isReservedName(leaf)) return name;
  std::wstring full = fullPath(slash == std::wstring::npos ? L"." : name.substr(0, slash + 1));
  if (full.empty()) return name;
  if (full.back() != L'\\') full += L'\\';
  return L"\\\\?\\" + full + leaf;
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
