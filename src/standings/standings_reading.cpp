#include "standings/standings_reading.h"

#include "errors/run_error.h"
#include "input/field_reader.h"
#include "report/game_files.h"
#include "report/game_reading.h"
#include "report/program_variables.h"

namespace ranker {
namespace {

// A failure's cause, for the errors that opening or reading a file raises.
std::string causeOf(std::uint16_t code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound: return "not found";
    case kPathFileAccessError: return "cannot be read (no permission, or not a file)";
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

  std::optional<std::string> run() {
    try {
      readGame(reader_, vars_, *this);
    } catch (const OutputIsInput&) {
      return failure("is also standard output");
    } catch (const RankFailure& f) {
      return failure(f.cause);
    } catch (const RunError& e) {
      return inWinners_ ? winnersFailure(e.code) : configFailure(e.code);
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
    if (setup_.outputFile && channelFileIdentity(reader_, 1) == setup_.outputFile) throw OutputIsInput{};
  }
  void configurationRead() {
    if (receiver_.pointsPerRank) receiver_.pointsPerRank(vars_.pointsPerRank);
  }
  void winnersOpened() {}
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
  struct OutputIsInput {};
  struct RankFailure {
    std::string cause;
  };

  std::optional<std::string> configFailure(std::uint16_t code) {
    switch (code) {
      case kInputPastEndOfFile: return failure("fewer than " + std::to_string(kPointsPerRankField) + " fields");
      case kTypeMismatch: return failure("points per rank is not a number (type mismatch)");
      default: return failure(causeOf(code));
    }
  }

  std::optional<std::string> winnersFailure(std::uint16_t code) {
    const std::string inRecord = recordText(entry_.position);
    const bool readingName = statement_ == ReadingStatement::readName;
    switch (code) {
      case kInputPastEndOfFile:
        return failure(entry_.position == 1 && !readingName ? std::string("holds no records")
                                                            : inRecord + " is cut short");
      case kIllegalFunctionCall: return failure(inRecord + ": " + causeOf(code));
      // The points' conversion: a type suffix that does not suit them, or too large a value.
      case kTypeMismatch: return failure(inRecord + ": the points are not a number (type mismatch)");
      case kOverflow: return failure(inRecord + ": the points are too large");
      default: return failure(causeOf(code));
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
};

}  // namespace

std::optional<std::string> readStandings(const StandingsReading& reading, const StandingsReceiver& receiver) {
  return Reading(reading, receiver).run();
}

}  // namespace ranker
