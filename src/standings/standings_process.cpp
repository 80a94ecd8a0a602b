#include "standings/standings_process.h"

#include <new>
#include <string>

#include "platform/files.h"
#include "standings/chunked_output.h"
#include "standings/held_output.h"
#include "standings/standings_command.h"

namespace ranker {
namespace {

constexpr char kProgramName[] = "ranker-standings";

// A failed write of the output, with what failed.
struct WriteFailure {
  std::string message;
};

void report(const StandingsSetup& setup, std::string_view message) {
  if (setup.err) setup.err(std::string(kProgramName) + ": " + std::string(message) + "\n");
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

int writeStandings(const StandingsSetup& setup, const StandingsCommand& command) {
  StandingsReading reading;
  reading.directoryFd = setup.baseDirectoryFd;
  reading.outputFile = setup.outputFile;
  int ownFd = -1;
  if (!command.directory.empty()) {
    std::string message;
    ownFd = openDirectory(setup, command.directory, message);
    if (ownFd < 0) {
      report(setup, message);
      return 1;
    }
    reading.directoryFd = ownFd;
    reading.fileNamePrefix = command.directory.ends_with('/') ? command.directory : command.directory + "/";
  }
  struct CloseOnExit {
    int fd;
    ~CloseOnExit() {
      if (fd >= 0) platform::closeDirectory(fd);
    }
  } closeDirectory{ownFd};

  const StandingsFormat& format = *command.format;
  std::optional<HeldOutput> held;
  if (format.heldUntilEnd) held.emplace();
  ChunkedOutput out([&](std::string_view bytes) {
    if (held) {
      if (const int err = held->keep(bytes)) throw WriteFailure{outputFailure("temporary file", err)};
    } else if (const int err = setup.out ? setup.out(bytes) : 0) {
      throw WriteFailure{outputFailure("standard output", err)};
    }
  });
  StandingsReceiver receiver;
  receiver.pointsPerRank = [&](float pointsPerRank) { format.head(out, pointsPerRank); };
  receiver.entry = [&](const StandingEntry& entry) { format.entry(out, entry); };
  try {
    if (const std::optional<std::string> failure = readStandings(reading, receiver)) {
      // What streams has been written up to the failed record; what is held goes nowhere.
      if (!held) out.flush();
      report(setup, *failure);
      return 1;
    }
    format.tail(out);
    out.flush();
  } catch (const WriteFailure& failure) {
    report(setup, failure.message);
    return 1;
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

}  // namespace

int runStandings(const StandingsSetup& setup) {
  const StandingsCommand command = standingsCommandOf(setup.arguments);
  switch (command.request) {
    case StandingsRequest::usage:
    case StandingsRequest::version: {
      const std::string_view text =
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
  try {
    return writeStandings(setup, command);
  } catch (const std::bad_alloc&) {
    report(setup, "out of memory");
    return 1;
  }
}

int runStandingsOnConsole(std::span<const char* const> arguments) {
  // A closed standard output would be the number of the next file opened,
  // and the output would go there: it is a failed write from the start.
  if (int err = 0; !platform::isOpen(platform::standardOutput(), err)) {
    const std::string message = std::string(kProgramName) + ": " + outputFailure("standard output", err) + "\n";
    fileDescriptorSink(platform::standardError())(message);
    return 1;
  }
  StandingsSetup setup;
  setup.arguments = arguments;
  setup.out = fileDescriptorSink(platform::standardOutput());
  setup.err = fileDescriptorSink(platform::standardError());
  setup.outputFile = regularFileIdentity(platform::standardOutput());
  return runStandings(setup);
}

}  // namespace ranker
