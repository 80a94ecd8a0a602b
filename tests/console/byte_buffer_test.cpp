#include "console/byte_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace ranker::testing {
namespace {

// Short appends copy in overlapping words; every length, after every
// length, must give the bytes a string would, also while the buffer grows.
TEST(ByteBuffer, AppendsOfEveryLengthMatchAString) {
  std::string source;
  for (int i = 0; i < 64; ++i) source.push_back(static_cast<char>('A' + i % 26));
  ByteBuffer buffer;
  std::string expected;
  for (size_t first = 0; first <= 40; ++first) {
    for (size_t second = 0; second <= 40; ++second) {
      buffer.append(std::string_view(source).substr(first % 7, first));
      buffer.append(second, '.');
      buffer.push_back('|');
      buffer += std::string_view(source).substr(second % 5, second);
      expected += source.substr(first % 7, first) + std::string(second, '.') + "|" + source.substr(second % 5, second);
    }
  }
  EXPECT_EQ(buffer.view(), expected);
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
}

TEST(ByteBuffer, SpareRoomIsCommittedOnlyAsFarAsAsked) {
  ByteBuffer buffer;
  buffer.append("head");
  char* room = buffer.spare(100);
  for (int i = 0; i < 100; ++i) room[i] = 'x';
  buffer.commit(3);
  buffer.append("tail");
  EXPECT_EQ(buffer.view(), "headxxxtail");
}

}  // namespace
}  // namespace ranker::testing
