// The sink for a file descriptor: every byte arrives however the descriptor
// is set up, and only a real failure is reported.
#include "console/output_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace ranker::testing {
namespace {

// A parent that set O_NONBLOCK on the pipe, and a reader slower than us.
TEST(FileDescriptorSink, NonBlockingPipeWithASlowReaderGetsEveryByte) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  std::string bytes(1 << 20, 'x');
  for (size_t i = 0; i < bytes.size(); i += 997) bytes[i] = static_cast<char>('a' + i % 26);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
  });
  const int result = fileDescriptorSink(fds[1])(bytes);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

TEST(FileDescriptorSink, ReportsARealFailure) {
  const int full = ::open("/dev/full", O_WRONLY | O_NONBLOCK);
  ASSERT_GE(full, 0);
  EXPECT_EQ(fileDescriptorSink(full)("x"), ENOSPC);
  ::close(full);
}

}  // namespace
}  // namespace ranker::testing
