// Address space held from start-up for the moment an allocation first fails.
//
// When memory runs out, what comes next needs a little of it: the exception
// object that reports the failure, the message, the rest of a small run.
// While a MemoryReserve is held it is the process's new-handler: the first
// failed allocation gives the reserve back and is tried again; a second one
// fails as usual (std::bad_alloc).
//
// Start-up takes the reserve before anything else can fail, and counts the
// start as failed ("Out of memory") when the reserve could not be had or
// was needed before the run began: a run that starts therefore has the whole
// reserve for its own needs.
#pragma once

#include <cstddef>
#include <new>

namespace ranker {

class MemoryReserve {
 public:
  // Tries to take `bytes`; held() tells whether it could.
  explicit MemoryReserve(std::size_t bytes) noexcept;
  // Gives back what is still held and the new-handler that was there before.
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // True while the whole reserve is held: no allocation has failed since it
  // was taken.
  bool held() const noexcept;

 private:
  std::new_handler previous_ = nullptr;
};

}  // namespace ranker
