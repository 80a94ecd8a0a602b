// Output kept back until the whole reading has succeeded: in an unnamed
// temporary file (so memory stays as small as when streaming, and nothing
// is left behind, whatever ends the process), or in memory where no
// temporary file can be made.
#pragma once

#include <string>
#include <string_view>

#include "console/output_sink.h"
#include "platform/files.h"

namespace ranker {

class HeldOutput {
 public:
  // The file is made in the user's temporary folder ($TMPDIR, or /tmp).
  HeldOutput();
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  // Keeps `bytes`; returns 0 or the host error of a failed write.
  int keep(std::string_view bytes);
  // Hands everything kept to `sink`, in order; returns 0, the host error of
  // a failed read of the file (negated), or the sink's error.
  int handOn(const OutputSink& sink);

 private:
  platform::FileHandle fd_ = platform::kNoFile;
  std::string memory_;
};

}  // namespace ranker
