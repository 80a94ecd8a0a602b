#include "standings/standings_reading.h"

#include "errors/run_error.h"
#include "input/field_reader.h"
#include "report/game_files.h"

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

class Reading {
 public:
  Reading(const StandingsReading& setup, const StandingsReceiver& receiver)
      : setup_(setup), receiver_(receiver), reader_(setup.directoryFd) {}

  std::optional<std::string> run() {
    try {
      return readAll();
    } catch (const OutputIsInput&) {
      return failure("is also standard output");
    }
  }

 private:
  struct OutputIsInput {};

  std::optional<std::string> readAll() {
    file_ = kConfigFileName;
    float perRank = 0;
    try {
      open(kConfigFileName);
      std::string field;
      for (int n = 1; n <= kPointsPerRankField; ++n) {
        beginRead(reader_, 1);
        field.assign(readStringFieldView(reader_));
        endRead(reader_);
      }
      closeAll(reader_);
      perRank = pointsPerRankOf(field);
    } catch (const RunError& e) {
      switch (e.code) {
        case kInputPastEndOfFile: return failure("fewer than " + std::to_string(kPointsPerRankField) + " fields");
        case kTypeMismatch: return failure("points per rank is not a number (type mismatch)");
        default: return failure(causeOf(e.code));
      }
    }
    if (receiver_.pointsPerRank) receiver_.pointsPerRank(perRank);

    file_ = kWinnersFileName;
    StandingEntry entry;
    std::string name;
    bool readingName = false;  // the record's name is being read
    try {
      open(kWinnersFileName);
      do {
        ++entry.position;
        readingName = false;
        beginRead(reader_, 1);
        const float points = readSingleField(reader_);
        endRead(reader_);
        readingName = true;
        beginRead(reader_, 1);
        name.assign(readStringFieldView(reader_));
        endRead(reader_);
        try {
          entry.standing = standingOf(points, perRank);
        } catch (const RunError&) {
          if (perRank == 0) {
            file_ = kConfigFileName;
            return failure("points per rank is 0");
          }
          return failure(record(entry.position) + ": rank out of range");
        }
        entry.nameBytes = name;
        if (receiver_.entry) receiver_.entry(entry);
      } while (!atEndOfFile(reader_, 1));
      closeAll(reader_);
    } catch (const RunError& e) {
      const std::string inRecord = record(entry.position);
      switch (e.code) {
        case kInputPastEndOfFile:
          return failure(entry.position == 1 && !readingName ? std::string("holds no records")
                                                             : inRecord + " is cut short");
        case kIllegalFunctionCall: return failure(inRecord + ": " + causeOf(e.code));
        // The points' conversion: a type suffix that does not suit them, or too large a value.
        case kTypeMismatch: return failure(inRecord + ": the points are not a number (type mismatch)");
        case kOverflow: return failure(inRecord + ": the points are too large");
        default: return failure(causeOf(e.code));
      }
    }
    return std::nullopt;
  }

  static std::string record(std::uint32_t position) { return "record " + std::to_string(position); }

  void open(const char* name) {
    openForInput(reader_, name, 1);
    if (setup_.outputFile && channelFileIdentity(reader_, 1) == setup_.outputFile) throw OutputIsInput{};
  }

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
  const char* file_ = "";
};

}  // namespace

std::optional<std::string> readStandings(const StandingsReading& reading, const StandingsReceiver& receiver) {
  return Reading(reading, receiver).run();
}

}  // namespace ranker
