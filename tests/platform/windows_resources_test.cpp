// What the system and Explorer read from both programs before they run:
// the manifest (long paths, the UTF-8 code page, the versions of Windows
// they are made for) and the version resource, read back from the built
// programs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support_windows.h"

namespace ranker::testing {
namespace {

const wchar_t* const kPrograms[] = {L"ranker.exe", L"ranker-standings.exe"};

// Takes the programs from the folder above the tests' own, so the result does not depend on the
// current directory of the test run.
std::wstring programPath(const wchar_t* program) { return (testsFolder().parent_path() / program).wstring(); }

// The manifest the system reads at the program's start (resource 1 of
// RT_MANIFEST); empty when there is none.
std::string manifestOf(const wchar_t* program) {
  // Mapped as data, the program is neither started nor are its imports resolved; only its
  // resources are wanted.
  const HMODULE module = ::LoadLibraryExW(programPath(program).c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  // A program that cannot be loaded gives the same empty string as one without a manifest, so the
  // caller's assertion stops on both.
  if (module == nullptr) return "";
  std::string text;
  // The type is spelled as 24 through the wide macro because RT_MANIFEST itself follows the
  // UNICODE setting and may not fit FindResourceW.
  if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const HGLOBAL loaded = ::LoadResource(module, found);
    const char* bytes = static_cast<const char*>(::LockResource(loaded));
    // The resource need not end in a NUL, so its length comes from SizeofResource. The copy has to
    // be made before FreeLibrary, which unmaps the bytes.
    if (bytes != nullptr) text.assign(bytes, ::SizeofResource(module, found));
  }
  ::FreeLibrary(module);
  return text;
}

TEST(WindowsResources, TheManifestAsksForLongPathsUtf8AndNamesWindows7To11) {
  for (const wchar_t* program : kPrograms) {
    const std::string manifest = manifestOf(program);
    ASSERT_FALSE(manifest.empty()) << "no manifest in the program";
    // The element settings start at ">" so that attributes on the opening tag, such as a
    // namespace, do not matter.
    for (const char* setting : {
             ">true</longPathAware>", ">UTF-8</activeCodePage>", "level=\"asInvoker\"",
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
         }) {
      EXPECT_NE(manifest.find(setting), std::string::npos) << setting << " in\n" << manifest;
    }
  }
}

// The texts Explorer shows under Properties, Details.
TEST(WindowsResources, TheVersionResourceNamesTheProductItsVersionAndCopyright) {
  for (const wchar_t* program : kPrograms) {
    const std::wstring path = programPath(program);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    // The text found lies inside `info`, so the lambda returns a copy.
    const auto value = [&info](const wchar_t* name) -> std::wstring {
      const wchar_t* text = nullptr;
      UINT length = 0;
      // Strings are looked up in this one language and code page block; one stored under another
      // block comes back empty and fails the checks below.
      const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
      if (!::VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(const_cast<wchar_t**>(&text)),
                            &length) ||
          length == 0) {
        return {};
      }
      // `length` counts the terminating NUL.
      std::wstring result;
      // For "ranker" `length` is 7 and indexes 0 to 5 are copied.
      for (UINT i = 0; i + 1 < length; ++i) result += text[i];
      return result;
    };
    // Drops the four characters of ".exe". The ": " checked after the name keeps "ranker" from
    // matching a description that starts with "ranker-standings".
    const std::wstring name = std::wstring(program).substr(0, std::wstring(program).size() - 4);
    EXPECT_EQ(value(L"ProductName"), L"ranker");
    // The empty wide literal makes the narrow RANKER_VERSION joined to it wide too.
    EXPECT_EQ(value(L"ProductVersion"), L"" RANKER_VERSION);
    EXPECT_EQ(value(L"FileVersion"), L"" RANKER_VERSION);
    EXPECT_EQ(value(L"OriginalFilename"), program);
    EXPECT_TRUE(value(L"FileDescription").starts_with(name + L": ")) << name;
    EXPECT_TRUE(value(L"LegalCopyright").starts_with(L"Copyright ")) << name;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit parts: 0x00010002 and 0x00030000 give "1.2.3". The fourth part,
    // the low word of the second, is not compared.
    const std::wstring version = std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwProductVersionMS)) + L"." +
                                 std::to_wstring(HIWORD(fixed->dwProductVersionLS));
    EXPECT_EQ(version, L"" RANKER_VERSION);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  }
}

}  // namespace
}  // namespace ranker::testing
