#include "standings/standings_process.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bytes/ascii_case.h"
#include "errors/memory_reserve.h"
#include "platform/command_prompt.h"
#include "platform/device_names.h"
#include "platform/files.h"
#include "platform/host_failure.h"
#include "platform/replaced_file.h"
#include "platform/terminal.h"
#include "platform/text_console.h"
#include "report/closing_window.h"
#include "report/game_files.h"
#include "standings/chunked_output.h"
#include "standings/game_file_facts.h"
#include "standings/held_output.h"
#include "standings/shown_text.h"
#include "standings/standings_command.h"

namespace ranker {
namespace {

constexpr char kProgramName[] = "ranker-standings";
// The status of a run that replaced FILE but could not put the
// directory's new entry on the disk: FILE holds the new bytes now, and a
// crash of the system may yet give it back its old ones.
constexpr int kReplacedUnsynced = 3;

// A failed write of the output, with what failed.
struct WriteFailure {
  std::string message;
};

constexpr char kOutOfMemory[] = "ranker-standings: out of memory\n";
// Held from the start of a run (see MemoryReserve), so that running out of
// memory anywhere still leaves enough for the message and the way out.
constexpr std::size_t kMemoryReserveBytes = std::size_t{256} * 1024;

// The message on standard error; anything of the user's in it (a file
// name, an option) is shown with its control characters escaped.
void report(const StandingsSetup& setup, std::string_view message) {
  if (setup.err) setup.err(std::string(kProgramName) + ": " + terminalSafe(message) + "\n");
}

std::string outputFailure(std::string_view what, int err) {
  return std::string(what) + ": " + platform::hostErrorText(err);
}

// The game's directory; -1 with the message when it cannot be opened.
int openDirectory(const StandingsSetup& setup, const std::string& name, std::string& message) {
  int err = 0;
  const int fd = platform::openDirectory(setup.baseDirectoryFd, name, err);
  if (fd < 0) message = outputFailure(name, err);
  return fd;
}

std::string openOutputFailure(const std::string& path, const platform::ReplacedFileOpening& opening) {
  switch (opening.refusal) {
    case platform::Refusal::directory: return path + ": is a directory";
    case platform::Refusal::notRegularFile: return path + ": is not a regular file";
    case platform::Refusal::foreignLink:
      return path + ": is not followed: a symbolic link of another user in a shared directory";
    case platform::Refusal::cannotMakeFile:
      return path + ": cannot make a file in " + opening.directory + ": " + platform::hostErrorText(opening.hostError);
    default: return outputFailure(path, opening.hostError);
  }
}

// Whether the file that replaces FILE would take the place of a game
// file: FILE in the game's directory under one of its names, in any
// letter case (the game's lookup would find it: "-o vxm.cfg").
const char* gameFileNamed(const platform::ReplacedFile& file, int gameDirectoryFd) {
  const std::optional<platform::FileIdentity> directory = file.directoryIdentity();
  if (!directory || directory != platform::directoryIdentity(gameDirectoryFd)) return nullptr;
  for (const char* name : {kConfigFileName, kWinnersFileName}) {
    if (equalsIgnoringAsciiCase(file.fileName(), name)) return name;
  }
  return nullptr;
}

// The new file could not take FILE's place: another program holds FILE
// without letting it be replaced (on Windows, opened without sharing it
// for deletion), or a step failed.
std::string commitFailure(const std::string& path, int err) {
  if (platform::classifyHostError(err) == platform::HostFailure::sharingViolation) {
    return path + ": is in use by another program";
  }
  return outputFailure(path, err);
}

// The page's title when none is given: the game's directory by name.
// "/srv/vexmoor" -> "Vexmoor standings: vexmoor".
std::string defaultTitle(int directoryFd) {
  const std::optional<std::string> name = directoryNameOf(directoryFd);
  return name ? "Vexmoor standings: " + *name : "Vexmoor standings";
}

// The records kept for sorting: their points and names, in file order.
class KeptRecords {
 public:
  void keep(const StandingEntry& entry) {
    points_.push_back(entry.standing.points);
    names_.append(entry.nameBytes);
    nameEnds_.push_back(names_.size());
  }
  // Each record as an entry, by points (most first; equal points, and
  // any that are not a number after all others, in file order), with
  // its place: one more than the count of entries with more points.
  template <class Write>
  void writeByPoints(float pointsPerRank, Write write) const {
    std::vector<std::uint32_t> order(points_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
      const float pa = points_[a], pb = points_[b];
      return !std::isnan(pa) && (std::isnan(pb) || pa > pb);
    });
    StandingEntry entry;
    for (std::uint32_t i = 0; i < order.size(); ++i) {
      const std::uint32_t record = order[i];
      const bool tied = i > 0 && (points_[record] == points_[order[i - 1]] ||
                                  (std::isnan(points_[record]) && std::isnan(points_[order[i - 1]])));
      if (!tied) entry.place = i + 1;
      entry.position = record + 1;
      entry.shown = i + 1;
      const std::size_t begin = record == 0 ? 0 : nameEnds_[record - 1];
      entry.nameBytes = std::string_view(names_).substr(begin, nameEnds_[record] - begin);
      // The reading has computed this standing once already: it does not fail.
      entry.standing = standingOf(points_[record], pointsPerRank);
      write(entry);
    }
  }

 private:
  std::vector<float> points_;
  std::string names_;
  std::vector<std::size_t> nameEnds_;
};

int writeStandings(const StandingsSetup& setup, const StandingsCommand& command) {
  StandingsReading reading;
  reading.directoryFd = setup.baseDirectoryFd;
  int ownFd = -1;
  if (!command.directory.empty()) {
    std::string message;
    ownFd = openDirectory(setup, command.directory, message);
    if (ownFd < 0) {
      report(setup, message);
      return 1;
    }
    reading.directoryFd = ownFd;
    // "games" -> "games/VXM.CFG"; on Windows "games" -> "games\VXM.CFG" and
    // "Z:\" -> "Z:\VXM.CFG".
    const platform::PromptConventions& host = platform::promptConventions();
    reading.fileNamePrefix = command.directory;
    if (host.folderSeparators.find(command.directory.back()) == std::string_view::npos) {
      reading.fileNamePrefix += host.folderSeparator;
    }
  }
  struct CloseOnExit {
    int fd;
    ~CloseOnExit() {
      if (fd >= 0) platform::closeDirectory(fd);
    }
  } closeDirectory{ownFd};

  // Where the bytes go: the file that replaces FILE; standard output, held
  // back until the end where the format asks for it; or, sorted, standard
  // output once all records have been read.
  const StandingsFormat& format = *command.format;
  const bool sorted = command.sort == StandingsSort::points;
  std::optional<platform::ReplacedFile> file;
  std::optional<HeldOutput> held;
  // -o NUL on Windows: the run as with a file, and nothing kept. No file
  // is ever made with a device's name, which Explorer could not delete.
  const platform::DeviceName device =
      command.outputPath ? platform::deviceNamed(*command.outputPath) : platform::DeviceName::none;
  const bool discarded = device == platform::DeviceName::discard;
  if (device == platform::DeviceName::other) {
    report(setup, *command.outputPath + ": is a device, not a file (without -o the output goes to standard output)");
    return 1;
  }
  if (command.outputPath && !discarded) {
    file.emplace();
    if (const platform::ReplacedFileOpening opening = file->open(setup.baseDirectoryFd, *command.outputPath)) {
      report(setup, openOutputFailure(*command.outputPath, opening));
      return 1;
    }
    if (const char* name = gameFileNamed(*file, reading.directoryFd)) {
      report(setup, *command.outputPath + ": is the game's " + name);
      return 1;
    }
    reading.replacedFile = file->replacedIdentity();
  } else if (!discarded) {
    reading.outputFile = setup.outputFile;
    if (format.heldUntilEnd && !sorted) held.emplace();
  }
  ChunkedOutput out([&](std::string_view bytes) {
    if (discarded) return;
    if (file) {
      if (const int err = file->write(bytes)) throw WriteFailure{outputFailure(*command.outputPath, err)};
    } else if (held) {
      if (const int err = held->keep(bytes)) throw WriteFailure{outputFailure("temporary file", err)};
    } else if (const int err = setup.out ? setup.out(bytes) : 0) {
      throw WriteFailure{outputFailure("standard output", err)};
    }
  });

  StandingsHead head;
  head.title = pageSafe(command.title ? *command.title : defaultTitle(reading.directoryFd));
  head.sortedByPoints = sorted;
  bool headWritten = false;
  std::uint32_t shown = 0;
  KeptRecords kept;
  StandingsReceiver receiver;
  receiver.begin = [&](const StandingsFacts& facts) {
    head.pointsPerRank = facts.pointsPerRank;
    head.winnersModified = facts.winnersModified;
    if (sorted) return;
    format.head(out, head);
    headWritten = true;
  };
  receiver.warning = [&](const std::string& warning) { report(setup, "warning: " + warning); };
  receiver.entry = [&](const StandingEntry& entry) {
    if (sorted) return kept.keep(entry);
    StandingEntry e = entry;
    e.shown = ++shown;
    format.entry(out, e);
  };
  try {
    if (const std::optional<std::string> failure = readStandings(reading, receiver)) {
      // What streams has been written up to the failed record, once both
      // files were open; what is held goes nowhere.
      if (!held && !file && headWritten) out.flush();
      report(setup, *failure);
      return 1;
    }
    if (sorted) {
      format.head(out, head);
      kept.writeByPoints(head.pointsPerRank, [&](const StandingEntry& entry) { format.entry(out, entry); });
    }
    format.tail(out);
    out.flush();
  } catch (const WriteFailure& failure) {
    report(setup, failure.message);
    return 1;
  }
  if (file) {
    if (const int err = file->commit()) {
      if (file->replaced()) {
        report(setup, *command.outputPath + ": replaced, but its directory's entry may not be on the disk: " +
                          platform::hostErrorText(err));
        return kReplacedUnsynced;
      }
      report(setup, commitFailure(*command.outputPath, err));
      return 1;
    }
  }
  if (held) {
    const OutputSink sink = setup.out ? setup.out : OutputSink([](std::string_view) { return 0; });
    const int err = held->handOn(sink);
    if (err != 0) {
      report(setup, err < 0 ? outputFailure("temporary file", -err) : outputFailure("standard output", err));
      return 1;
    }
  }
  return 0;
}

int runRequest(const StandingsSetup& setup) {
  const StandingsCommand command = standingsCommandOf(setup.arguments);
  switch (command.request) {
    case StandingsRequest::usage:
    case StandingsRequest::version: {
      const std::string text =
          command.request == StandingsRequest::usage ? standingsUsageText() : standingsVersionText();
      const int err = setup.out ? setup.out(text) : 0;
      if (err == 0) return 0;
      report(setup, outputFailure("standard output", err));
      return 1;
    }
    case StandingsRequest::badUsage:
      report(setup, command.problem);
      if (setup.err) setup.err(std::string("Try '") + kProgramName + " --help' for more information.\n");
      return 2;
    case StandingsRequest::standings: break;
  }
  return writeStandings(setup, command);
}

// The run and its status.
int runOnce(const StandingsSetup& setup) {
  const MemoryReserve reserve(kMemoryReserveBytes);
  // The message of a failed allocation is written without allocating.
  const auto outOfMemory = [&setup] {
    if (setup.err) setup.err(kOutOfMemory);
    return 1;
  };
  if (!reserve.held()) return outOfMemory();
  try {
    return runRequest(setup);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}

}  // namespace

int runStandings(const StandingsSetup& setup) {
  const int status = runOnce(setup);
  // Only a run without arguments, as a double-click starts it: a console
  // made for a scheduled run, which has its options, must never wait.
  if (setup.arguments.empty() && setup.windowClosesAtEnd && setup.windowClosesAtEnd()) {
    if (setup.out) setup.out(closingWindowText("ranker-standings.exe", noGameIn(setup.baseDirectoryFd)));
    if (setup.waitForKey) setup.waitForKey();
  }
  return status;
}

int runStandingsOnConsole(std::span<const char* const> arguments) {
  // A closed standard output would be the number of the next file opened,
  // and the output would go there: it is a failed write from the start.
  if (int err = 0; !platform::isOpen(platform::standardOutput(), err)) {
    const std::string message = std::string(kProgramName) + ": " + outputFailure("standard output", err) + "\n";
    fileDescriptorSink(platform::standardError())(message);
    return 1;
  }
  try {
    StandingsSetup setup;
    setup.arguments = arguments;
    setup.out = fileDescriptorSink(platform::standardOutput());
    setup.err = fileDescriptorSink(platform::standardError());
    setup.outputFile = regularFileIdentity(platform::standardOutput());
    setup.windowClosesAtEnd = platform::consoleClosesWithTheProcess;
    setup.waitForKey = platform::waitForKeyOnTerminal;
    // Names shown as they are on a console of another character set; the
    // bytes written are the same either way.
    platform::showUtf8OnConsole();
    const int status = runStandings(setup);
    platform::giveConsoleCharacterSetBack();
    return status;
  } catch (const std::bad_alloc&) {
    // Setting up the run could not have its memory.
    const std::string_view message = kOutOfMemory;
    (void)platform::writeAll(platform::standardError(), message);
    return 1;
  }
}

}  // namespace ranker
