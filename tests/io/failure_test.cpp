#include "io/failure.hpp"

#include <gtest/gtest.h>

namespace purgolix::io {
namespace {

TEST(FailureReport, HasTheFixedFormWithUpperCaseHexLocation) {
  EXPECT_EQ(FormatFailureReport(76, {0x0ABC, 0x00FF}),
            "\r\nPath not found in module PURGOLIX at address 0ABC:00FF\r\n");
}

TEST(FailureReport, NumbersWithoutATextAreUnprintable) {
  EXPECT_EQ(FailureMessage(200), "Unprintable error");
  EXPECT_EQ(FailureMessage(14), "Out of string space");
  EXPECT_EQ(FailureMessage(75), "Path/File access error");
}

TEST(FailureReport, RaiseCarriesTheCallSite) {
  const unsigned line = __LINE__ + 2;
  try {
    RaiseFailure(failure::kDiskFull);
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 61);
    EXPECT_EQ(f.where().offset, line);
  }
}

}  // namespace
}  // namespace purgolix::io
