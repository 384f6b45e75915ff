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

// The paths one source file reaches the compiler by: a clone anywhere, a build folder of
// its own, -ffile-prefix-map to "." or to a packaging root, or no directory at all.
TEST(FailureReport, SourceFileNumberIgnoresTheDirectories) {
  const std::uint16_t number = SourceFileNumber("io/channels/text_channel.cpp");
  for (const char* path : {"/work/wt-a/src/io/text_channel.cpp", "/tmp/b/c/src/io/text_channel.cpp",
                           "./src/io/text_channel.cpp",
                           "/usr/src/purgolix-1.10/src/io/text_channel.cpp", "text_channel.cpp"}) {
    EXPECT_EQ(SourceFileNumber(path), number) << path;
  }
  EXPECT_NE(SourceFileNumber("io/text.cpp"), number);
  EXPECT_NE(SourceFileNumber("io/channels/text_channel.hpp"), number);
}

}  // namespace
}  // namespace purgolix::io
