// POSIX-only facts of the platform services: private directories are 0700 whatever
// the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

TEST(PlatformPosix, PrivateDirectoryIs0700UnderAnyUmask) {
  testsupport::TempDir tmp;
  const mode_t masks[] = {0, 022, 077};
  for (mode_t mask : masks) {
    SCOPED_TRACE(mask);
    const mode_t old = umask(mask);
    const std::string d = tmp.sub("d" + std::to_string(mask));
    const bool made = platform_dir_make_private(d.c_str());
    umask(old);
    ASSERT_TRUE(made);
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
}

}  // namespace
