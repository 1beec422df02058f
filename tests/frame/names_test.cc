// The frame's files by names in every script: the screenshot and the CSV log, each in
// folders that do not exist yet, are created under exactly the names asked for (the
// folder listed back through the wide API on Windows), and a screenshot that replaces
// an earlier one leaves nothing beside it.
#include "support/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/csv_log.h"
#include "frame/png.h"
#include "support/temp_dir.h"

namespace {

using testsupport::dir_names;
using testsupport::kScriptNames;

TEST(FrameNames, ScreenshotAndLogAreCreatedUnderTheirNames) {
  for (const auto& s : kScriptNames) {
    SCOPED_TRACE(s.script);
    testsupport::TempDir tmp;
    const std::string name = s.name;
    const std::string dir = tmp.sub(name + "/" + name);
    std::string err;
    ASSERT_TRUE(vn_write_png_rgb(dir + "/" + name + ".png", 1, 1, {1, 2, 3}, err)) << err;
    {
      VnCsvLogger log;
      ASSERT_TRUE(log.open(dir + "/" + name + ".csv", "tarnscan", kVnLogFields, err)) << err;
      log.log({"1", "2"}, "sample");
    }
    EXPECT_EQ(dir_names(tmp.path()), std::vector<std::string>{name});
    EXPECT_EQ(dir_names(dir), (std::vector<std::string>{name + ".csv", name + ".png"}));
    long long size = 0;
    ASSERT_TRUE(testsupport::file_size_of(dir + "/" + name + ".png", size));
    EXPECT_EQ(size, 8 + 25 + 12 + 2 + 5 + 4 + 4 + 12);
  }
}

TEST(FrameNames, AScreenshotReplacesAnEarlierOneWhole) {
  testsupport::TempDir tmp;
  const std::string path = tmp.sub(std::string(kScriptNames[1].name) + ".png");
  std::string err;
  ASSERT_TRUE(vn_write_png_rgb(path, 40, 30, std::vector<std::uint8_t>(40 * 30 * 3, 7), err));
  ASSERT_TRUE(vn_write_png_rgb(path, 1, 1, {1, 2, 3}, err)) << err;
  long long size = 0;
  ASSERT_TRUE(testsupport::file_size_of(path, size));
  EXPECT_EQ(size, 72);
  EXPECT_EQ(dir_names(tmp.path()),
            std::vector<std::string>{std::string(kScriptNames[1].name) + ".png"});
}

}  // namespace
