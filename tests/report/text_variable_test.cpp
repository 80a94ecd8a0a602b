#include "report/text_variable.h"

#include <gtest/gtest.h>

#include <string>

namespace ranker::testing {
namespace {

// Each length after each length, across the short copy's ways (up to 4, 8,
// 16 and 32 bytes, and longer) and while the storage grows: the variable
// holds exactly the bytes assigned, never a byte of the text before.
TEST(TextVariable, HoldsTheBytesLastAssignedWhateverTheLengths) {
  std::string source;
  for (int i = 0; i < 80; ++i) source.push_back(static_cast<char>('!' + i));
  for (size_t first = 0; first <= 70; ++first) {
    TextVariable v;
    v = std::string_view(source).substr(3, first);
    ASSERT_EQ(v.view(), source.substr(3, first));
    for (size_t second = 0; second <= 70; ++second) {
      v.assign(std::string_view(source).substr(second % 9, second));
      ASSERT_EQ(v.view(), source.substr(second % 9, second)) << first << " then " << second;
    }
    const TextVariable copy = v;
    EXPECT_EQ(copy.view(), v.view());
  }
}

}  // namespace
}  // namespace ranker::testing
