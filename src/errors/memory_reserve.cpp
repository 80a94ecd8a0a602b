#include "errors/memory_reserve.h"

#include <cstdlib>

namespace ranker {
namespace {

// The new-handler is a plain function, so the block it gives back is the
// process's own. One MemoryReserve is held at a time.
void* gBlock = nullptr;

void giveBackReserve() {
  if (gBlock != nullptr) {
    std::free(gBlock);
    gBlock = nullptr;  // operator new now tries again
    return;
  }
  std::set_new_handler(nullptr);  // nothing left: operator new throws std::bad_alloc
}

}  // namespace

MemoryReserve::MemoryReserve(std::size_t bytes) noexcept {
  // Not touched: it is address space, not resident memory.
  gBlock = std::malloc(bytes);
  previous_ = std::set_new_handler(giveBackReserve);
}

MemoryReserve::~MemoryReserve() {
  std::free(gBlock);
  gBlock = nullptr;
  std::set_new_handler(previous_);
}

bool MemoryReserve::held() const noexcept { return gBlock != nullptr; }

}  // namespace ranker
