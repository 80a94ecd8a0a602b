/*
 * Turns the name a program gives into an open handle or a run error code. openDataFile tries the
 * upper-cased path first, searches the directory for another spelling only when the host reports a
 * missing file, and then checks what kind of file it got. Its failures travel back in the result,
 * for the caller to raise.
 */
#include "input/file_opening.h"

#include <algorithm>
#include <string>

#include "bytes/ascii_case.h"
#include "errors/run_error.h"
#include "input/open_failure.h"
#include "platform/host_failure.h"

namespace ranker {
namespace {

bool directoryExists(int directoryFd, const std::string& directory) {
  return directory.empty() || platform::isDirectory(directoryFd, directory);
}

bool isMissingFile(int hostError) {
  return platform::classifyHostError(hostError) == platform::HostFailure::missingFile;
}

}  // namespace

std::string fileNamedIgnoringCase(int directoryFd, std::string_view path) {
  const size_t slash = path.rfind('/');
  // The directory part keeps its slash, so its size is where the name starts: "DATA/A.TXT" splits
  // into "DATA/" and "A.TXT".
  const std::string directory(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  const std::string_view name = path.substr(directory.size());
  std::string best;
  platform::listDirectory(directoryFd, directory, [&](std::string_view candidate) {
    // Keeping the smallest match makes the choice independent of listing order: "A.txt" wins over
    // "a.TXT".
    if (equalsIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  });
  return best.empty() ? best : directory + best;
}

[[gnu::noinline]] OpenedFile openDataFile(int directoryFd, std::string_view name) {
  std::string path(name);
  std::transform(path.begin(), path.end(), path.begin(), upperAscii);
  int hostError = 0;
  platform::FileHandle file = platform::openForReading(directoryFd, path, hostError);
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (file == platform::kNoFile && isMissingFile(hostError)) {
    const int missing = hostError;
    const std::string other = fileNamedIgnoringCase(directoryFd, path);
    if (!other.empty()) file = platform::openForReading(directoryFd, other, hostError);
    // The second open may have overwritten the error; a failed fallback still reports the first
    // one.
    if (file == platform::kNoFile) hostError = missing;
  }
  if (file == platform::kNoFile) {
    // The directory is looked up only for a missing file; any other error short-circuits to true.
    return OpenedFile{platform::kNoFile, std::nullopt,
                      openFailureCode(hostError, !isMissingFile(hostError) || directoryExists(directoryFd, directory))};
  }
  const std::optional<platform::FileFacts> facts = platform::fileFacts(file);
  // A directory may open for reading, so the handle is closed here, as the failed result carries
  // none.
  if (!facts || facts->kind == platform::FileKind::directory) {
    platform::closeFile(file);
    return OpenedFile{platform::kNoFile, std::nullopt, kPathFileAccessError};
  }
  if (facts->kind == platform::FileKind::regular) return OpenedFile{file, facts->identity};
  return OpenedFile{file, std::nullopt};
}

bool isDeviceName(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                  "LPT1", "LPT2", "LPT3", "PIPE"};
  // The length test guards name[4]; "COM1" without its colon is no device.
  if (name.size() < 5 || name[4] != ':') return false;
  return std::any_of(std::begin(kDevices), std::end(kDevices),
                     [&](std::string_view device) { return equalsIgnoringAsciiCase(name.substr(0, 4), device); });
}

bool isValidFileName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set.
  return name.find_first_of(std::string_view("*?\0", 3)) == std::string_view::npos;
}

}  // namespace ranker
