// Screenshot write errors on POSIX: a file-size limit makes the writes fail part way,
// as a full disk would. The failure is reported with its reason, nothing is left under
// the name asked for or beside it, and an earlier screenshot there is kept.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "frame/png.h"
#include "support/names.h"
#include "support/temp_dir.h"

namespace {

// Lowers the soft file-size limit for the test's lifetime; SIGXFSZ is ignored so that
// the write fails with EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = SIG_DFL;
  bool ok_ = false;
};

TEST(PngWritePosix, AWriteThatFailsPartWayIsReportedAndLeavesNothing) {
  struct Case {
    const char* what;
    bool earlier;  // a screenshot under the name already
  } cases[] = {{"new name", false}, {"earlier screenshot kept", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir tmp;
    const std::string path =
        tmp.sub("shots/" + std::string(testsupport::kScriptNames[0].name) + ".png");
    std::string err;
    if (c.earlier) {
      ASSERT_TRUE(vn_write_png_rgb(path, 1, 1, {9, 9, 9}, err)) << err;
    }
    bool failed = false;
    {
      FileSizeLimit limit(4096);
      ASSERT_TRUE(limit.ok());
      failed = !vn_write_png_rgb(path, 200, 100, std::vector<std::uint8_t>(200 * 100 * 3, 5), err);
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(err, "cannot write screenshot " + path + ": " + std::strerror(EFBIG));
    long long size = 0;
    if (c.earlier) {
      ASSERT_TRUE(testsupport::file_size_of(path, size));
      EXPECT_EQ(size, 72);
      EXPECT_EQ(testsupport::dir_names(tmp.sub("shots")).size(), 1u);
    } else {
      EXPECT_FALSE(testsupport::file_size_of(path, size));
      EXPECT_TRUE(testsupport::dir_names(tmp.sub("shots")).empty());
    }
  }
}

}  // namespace
