// What only Windows has: a file held by another handle or process without
// sharing, the error mode that keeps device dialogs away, and
// the system's error codes as run errors (a lock violation among them: wine
// does not enforce byte-range locks on reads, so it is not made for real).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "errors/device_failure.h"
#include "errors/run_error.h"
#include "input/field_reader.h"
#include "input/open_failure.h"
#include "platform/process_notifications.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// A file held open by this process, shared as `share` says.
struct HeldFile {
  explicit HeldFile(const std::string& name, DWORD share) {
    if (!std::filesystem::exists(name)) std::ofstream(name, std::ios::binary) << "150,Alice\r\n";
    handle = ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~HeldFile() { ::CloseHandle(handle); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  HANDLE handle;
};

int runErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& e) {
    return e.code;
  }
  return 0;
}

TEST(WindowsFiles, FileHeldWithoutSharingIsPermissionDenied) {
  const HeldFile held("HELD.VXM", 0);
  ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
  FieldReader reader;
  EXPECT_EQ(runErrorOf([&] { openForInput(reader, "HELD.VXM", 1); }), 70);
  closeAll(reader);
}

TEST(WindowsFiles, FileHeldForReadingAndWritingByAnotherOpens) {
  const HeldFile held("SHARED.VXM", FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
  FieldReader reader;
  EXPECT_EQ(runErrorOf([&] {
              openForInput(reader, "SHARED.VXM", 1);
              beginRead(reader, 1);
              EXPECT_EQ(readStringField(reader), "150");
            }),
            0);
  closeAll(reader);
}

// Windows takes "COM1" and "nul.vxm" for devices in any folder; as data
// file names they are files of the folder, like any other name without a colon.
TEST(WindowsFiles, FilesNamedLikeDevicesAreFilesOfTheirFolder) {
  TempDir dir;
  const std::wstring folder = L"\\\\?\\" + std::filesystem::absolute(dir.path()).wstring() + L"\\";
  for (const char* name : {"COM1", "NUL.VXM"}) {
    const std::wstring path = folder + std::filesystem::path(name).wstring();
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD written = 0;
    ::WriteFile(file, name, static_cast<DWORD>(std::strlen(name)), &written, nullptr);
    ::CloseHandle(file);
  }
  FieldReader reader(dir.fd());
  openForInput(reader, "com1", 1);
  openForInput(reader, "nul.vxm", 2);
  beginRead(reader, 1);
  EXPECT_EQ(readStringField(reader), "COM1");
  beginRead(reader, 2);
  EXPECT_EQ(readStringField(reader), "NUL.VXM");
  closeAll(reader);
  for (const char* name : {"COM1", "NUL.VXM"}) ::DeleteFileW((folder + std::filesystem::path(name).wstring()).c_str());
}

// ranker.exe in a game folder whose file another process (this one) holds
// without sharing prints what it prints when the file is missing.
TEST(WindowsFiles, GameFileHeldByAnotherProcessGivesTheRoutesMessage) {
  for (const char* held : {"VXM.CFG", "WINNERS.VXM"}) {
    TempDir dir;
    TempDir without;
    for (const TempDir* d : {&dir, &without}) {
      d->write("VXM.CFG", configWith("10"));
      d->write("WINNERS.VXM", "150,Alice\r\n");
    }
    std::filesystem::remove(without.file(held));
    const HeldFile holder(dir.file(held), 0);
    ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
    const RunResult run = runBinary(dir.path());
    EXPECT_EQ(run.status, 0) << held;
    EXPECT_EQ(run.out, runInProcess(without).out) << held;
    EXPECT_NE(run.out.find(std::string_view(held) == "VXM.CFG" ? "VXM.CFG Not Found" : "NO RANKINGS"),
              std::string::npos)
        << held;
  }
}

// The four ways an open fails on Windows are four run errors; ranker.exe,
// which opens VXM.CFG by that name alone, prints the route's message for each
// one that such a name can meet. (A missing folder needs a folder in the name.)
TEST(WindowsFiles, TheFourOpenFailuresAreToldApart) {
  enum class Make { nothing, folderInItsPlace, heldWithoutSharing };
  struct Case {
    const char* what;
    Make make;
    const char* name;
    int code;
  } cases[] = {
      {"a missing file", Make::nothing, "VXM.CFG", 53},
      {"a missing folder", Make::nothing, "GONE\\VXM.CFG", 76},
      {"refused access", Make::folderInItsPlace, "VXM.CFG", 75},
      {"a sharing violation", Make::heldWithoutSharing, "VXM.CFG", 70},
  };
  TempDir missing;
  missing.write("WINNERS.VXM", "150,Alice\r\n");
  const RunResult notFound = runBinary(missing.path());
  ASSERT_NE(notFound.out.find("VXM.CFG Not Found"), std::string::npos);
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("WINNERS.VXM", "150,Alice\r\n");
    if (c.make == Make::folderInItsPlace) std::filesystem::create_directory(dir.file("VXM.CFG"));
    if (c.make == Make::heldWithoutSharing) dir.write("VXM.CFG", configWith("10"));
    std::optional<HeldFile> holder;
    if (c.make == Make::heldWithoutSharing) {
      holder.emplace(dir.file("VXM.CFG"), 0);
      ASSERT_NE(holder->handle, INVALID_HANDLE_VALUE);
    }
    FieldReader reader(dir.fd());
    EXPECT_EQ(runErrorOf([&] { openForInput(reader, c.name, 1); }), c.code) << c.what;
    closeAll(reader);
    if (std::string_view(c.name) != "VXM.CFG") continue;
    const RunResult run = runBinary(dir.path());
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, notFound.out) << c.what;
  }
}

// While the run lasts no dialog asks about a failing device; afterwards the
// mode is what it was.
TEST(WindowsProcess, NoDeviceDialogWhileTheRunLasts) {
  const UINT before = ::GetErrorMode();
  ::SetErrorMode(0);
  platform::takeOverFailureNotifications();
  EXPECT_NE(::GetErrorMode() & SEM_FAILCRITICALERRORS, 0u);
  platform::releaseFailureNotifications();
  EXPECT_EQ(::GetErrorMode(), 0u);
  ::SetErrorMode(before);
}

TEST(WindowsFiles, SystemErrorCodesAsRunErrors) {
  struct Case {
    DWORD error;
    int open;  // openFailureCode, the directory present
    int read;  // readFailureCode
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 53, 75},
      {ERROR_PATH_NOT_FOUND, 76, 75},
      {ERROR_ACCESS_DENIED, 75, 75},
      {ERROR_SHARING_VIOLATION, 70, 75},
      {ERROR_LOCK_VIOLATION, 70, 70},
      {ERROR_WRITE_PROTECT, 70, 70},
      {ERROR_NOT_READY, 71, 71},
      {ERROR_OUT_OF_PAPER, 27, 27},
      {ERROR_WRITE_FAULT, 25, 25},
      {ERROR_BAD_UNIT, 68, 68},
      {ERROR_CRC, 57, 57},
      {ERROR_TOO_MANY_OPEN_FILES, 53, 75},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(openFailureCode(static_cast<int>(c.error), true), c.open) << c.error;
    EXPECT_EQ(readFailureCode(static_cast<int>(c.error)), c.read) << c.error;
  }
  EXPECT_EQ(openFailureCode(ERROR_FILE_NOT_FOUND, false), 76);
}

}  // namespace
}  // namespace ranker::testing
