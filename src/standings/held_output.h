// Output kept back until the whole reading has succeeded: in an unnamed
// temporary file (so memory stays as small as when streaming, and nothing
// is left behind, whatever ends the process), or in memory where no
// temporary file can be made.
#pragma once

#include <string>
#include <string_view>

#include "console/output_sink.h"

namespace ranker {

class HeldOutput {
 public:
  // The file is made in $TMPDIR, or /tmp.
  HeldOutput();
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  bool inFile() const { return fd_ >= 0; }
  // Keeps `bytes`; returns 0 or the errno of a failed write.
  int keep(std::string_view bytes);
  // Hands everything kept to `sink`, in order; returns 0, the errno of a
  // failed read of the file (negated), or the sink's errno.
  int handOn(const OutputSink& sink);

 private:
  int fd_ = -1;
  std::string memory_;
};

}  // namespace ranker
