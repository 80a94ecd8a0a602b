#include "standings/standings_reading.h"

#include "errors/run_error.h"
#include "input/field_reader.h"
#include "input/file_opening.h"
#include "report/game_files.h"
#include "report/game_reading.h"
#include "report/program_variables.h"
#include "standings/game_file_facts.h"

namespace ranker {
namespace {

// A failure's cause, for the errors that opening or reading a file raises.
std::string causeOf(std::uint16_t code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound: return "not found";
    case kPathFileAccessError: return "cannot be read";
    case kPermissionDenied: return "is locked by another program";
    case kOutOfMemory: return "out of memory";
    case kIllegalFunctionCall: return "a field of more than " + std::to_string(kMaxFieldLength) + " bytes";
    default: {
      // The device failures: "Device I/O error" -> "device I/O error".
      std::string text(runErrorText(code));
      if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
      return text;
    }
  }
}

// Where the reading stands, for the message of a failure; and the
// standings of the records, handed on.
class Reading {
 public:
  Reading(const StandingsReading& setup, const StandingsReceiver& receiver)
      : setup_(setup), receiver_(receiver), reader_(setup.directoryFd) {}
  ~Reading() { closeOwnFile(); }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  std::optional<std::string> run() {
    try {
      readGame(reader_, vars_, *this);
    } catch (const OutputIsInput& e) {
      return failure(e.cause);
    } catch (const RankFailure& f) {
      return failure(f.cause);
    } catch (const RunError& e) {
      return inWinners_ ? winnersFailure(e.code) : configFailure(e.code);
    }
    if (receiver_.warning) {
      for (const char* name : lfOnlyFiles_) {
        if (name != nullptr) {
          receiver_.warning(setup_.fileNamePrefix + name +
                            ": its line ends are LF, and the game's files need CR LF; "
                            "its records are as ranker reads them, not the file's lines");
        }
      }
    }
    return std::nullopt;
  }

  // The steps of the reading.
  void begin(ReadingStatement statement, std::uint32_t repeat) {
    statement_ = statement;
    if (statement == ReadingStatement::openWinners) {
      file_ = kWinnersFileName;
      inWinners_ = true;
    }
    if (statement == ReadingStatement::readPoints) entry_.position = repeat;
  }
  void opened() {
    const std::optional<FileIdentity> identity = channelFileIdentity(reader_, 1);
    if (setup_.outputFile && identity == setup_.outputFile) throw OutputIsInput{"is also standard output"};
    if (setup_.replacedFile && identity == setup_.replacedFile) throw OutputIsInput{"is also the output file"};
    openOwnFile(identity);
    if (ownFile_ != platform::kNoFile) {
      const std::optional<LineFacts> facts = lineFactsOf(ownFile_, true);
      if (facts && facts->lfLineEnds) lfOnlyFiles_[inWinners_ ? 1 : 0] = file_;
    }
  }
  void configurationRead() {
    if (receiver_.pointsPerRank) receiver_.pointsPerRank(vars_.pointsPerRank);
  }
  void winnersOpened() {
    StandingsFacts facts;
    facts.pointsPerRank = vars_.pointsPerRank;
    if (ownFile_ != platform::kNoFile) facts.winnersModified = modificationTime(ownFile_);
    if (receiver_.begin) receiver_.begin(facts);
  }
  void record(std::uint32_t) {
    try {
      entry_.standing = standingOf(vars_.points, vars_.pointsPerRank);
    } catch (const RunError&) {
      if (vars_.pointsPerRank == 0) {
        file_ = kConfigFileName;
        throw RankFailure{"points per rank is 0"};
      }
      throw RankFailure{recordText(entry_.position) + ": rank out of range"};
    }
    entry_.nameBytes = vars_.playerName;
    if (receiver_.entry) receiver_.entry(entry_);
  }

 private:
  struct OutputIsInput {
    const char* cause;
  };
  struct RankFailure {
    std::string cause;
  };

  // A second handle of the file the reader has just opened, when it is
  // a regular file: the messages and the page learn more of it than the
  // reading does.
  void openOwnFile(const std::optional<FileIdentity>& identity) {
    closeOwnFile();
    if (!identity) return;
    const OpenedFile file = openDataFile(setup_.directoryFd, file_);
    if (file.failure != 0) return;
    ownFile_ = file.handle;
    if (file.identity != identity) closeOwnFile();
  }
  void closeOwnFile() {
    if (ownFile_ != platform::kNoFile) platform::closeFile(ownFile_);
    ownFile_ = platform::kNoFile;
  }

  // What the file's lines tell of a reading that ran out of data.
  std::string lineHint(bool withLine) const {
    const std::optional<LineFacts> facts = ownFile_ != platform::kNoFile ? lineFactsOf(ownFile_) : std::nullopt;
    if (!facts) return "";
    std::string hint;
    if (withLine) {
      hint = facts->endsInEmptyLine ? ": the file ends in an empty line, line " + std::to_string(facts->lines)
                                    : ": the file ends in line " + std::to_string(facts->lines);
    } else if (facts->endsInEmptyLine) {
      hint = "; the file ends in an empty line";
    }
    if (facts->lfLineEnds) hint += "; its line ends are LF, and the game's files need CR LF";
    return hint;
  }

  // The cause of an open that met a file it may not read, or no file.
  std::string openCause(std::uint16_t code) const {
    const bool opening = statement_ == ReadingStatement::openConfig || statement_ == ReadingStatement::openWinners;
    if (code == kPathFileAccessError && opening) {
      if (std::optional<std::string> cause = openFailureCause(setup_.directoryFd, file_)) return *cause;
    }
    return causeOf(code);
  }

  std::optional<std::string> configFailure(std::uint16_t code) {
    switch (code) {
      case kInputPastEndOfFile:
        return failure("fewer than " + std::to_string(kPointsPerRankField) + " fields" + lineHint(false));
      case kTypeMismatch: return failure("points per rank is not a number (type mismatch)" + lineHint(false));
      default: return failure(openCause(code));
    }
  }

  std::optional<std::string> winnersFailure(std::uint16_t code) {
    const std::string inRecord = recordText(entry_.position);
    const bool readingName = statement_ == ReadingStatement::readName;
    switch (code) {
      case kInputPastEndOfFile:
        return failure(entry_.position == 1 && !readingName ? "holds no records" + lineHint(false)
                                                            : inRecord + " is cut short" + lineHint(true));
      case kIllegalFunctionCall: return failure(inRecord + ": " + causeOf(code));
      // The points' conversion: a type suffix that does not suit them, or too large a value.
      case kTypeMismatch: return failure(inRecord + ": the points are not a number (type mismatch)");
      case kOverflow: return failure(inRecord + ": the points are too large");
      default: return failure(openCause(code));
    }
  }

  static std::string recordText(std::uint32_t position) { return "record " + std::to_string(position); }

  // The files are given back; a failing close adds nothing to the failure.
  std::optional<std::string> failure(const std::string& cause) {
    try {
      closeAll(reader_);
    } catch (const RunError&) {
    }
    return setup_.fileNamePrefix + file_ + ": " + cause;
  }

  const StandingsReading& setup_;
  const StandingsReceiver& receiver_;
  FieldReader reader_;
  ProgramVariables vars_;
  StandingEntry entry_;
  ReadingStatement statement_ = ReadingStatement::openConfig;
  bool inWinners_ = false;
  const char* file_ = kConfigFileName;
  platform::FileHandle ownFile_ = platform::kNoFile;
  // The files whose first line ends in LF alone: VXM.CFG, WINNERS.VXM.
  const char* lfOnlyFiles_[2] = {nullptr, nullptr};
};

}  // namespace

std::optional<std::string> readStandings(const StandingsReading& reading, const StandingsReceiver& receiver) {
  return Reading(reading, receiver).run();
}

}  // namespace ranker
