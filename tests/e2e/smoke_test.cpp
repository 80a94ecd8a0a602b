/*
 * Runs the program in-process in an empty directory: a missing configuration gives a message, yet
 * status 0.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace ranker::testing {
namespace {

TEST(Smoke, MissingConfig) {
  TempDir dir;
  RunResult r = runInProcess(dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "VXM.CFG Not Found\r\n");
}

}  // namespace
}  // namespace ranker::testing
