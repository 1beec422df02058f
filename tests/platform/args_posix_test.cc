// POSIX arguments reach the program as the bytes they are, invalid UTF-8 included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/args.h"

namespace {

TEST(PlatformArgsPosix, ArgumentsAreTheBytesGiven) {
  std::string a0 = "tarnscan", a1 = "M\xC3\xBCller", a2 = "bad\xFF", a3 = "";
  char* argv[] = {&a0[0], &a1[0], &a2[0], &a3[0], nullptr};
  EXPECT_EQ(platform_args_utf8(4, argv), (std::vector<std::string>{a0, a1, a2, a3}));
  EXPECT_TRUE(platform_args_utf8(0, argv).empty());
}

}  // namespace
