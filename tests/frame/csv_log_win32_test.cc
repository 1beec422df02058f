// The CSV log on Windows: a device name such as "NUL" is not a regular file and is
// refused with the log-file error instead of being opened for rows.
#include <gtest/gtest.h>

#include <string>

#include "frame/csv_log.h"

TEST(CsvLogWin32, DeviceNamesAreRefused) {
  for (const char* path : {"NUL", "nul"}) {
    SCOPED_TRACE(path);
    VnCsvLogger log;
    std::string err;
    EXPECT_FALSE(log.open(path, "tarnscan", kVnLogFields, err));
    EXPECT_EQ(err, std::string("cannot open logging file ") + path + ": not a regular file");
    EXPECT_EQ(log.fp, nullptr);
  }
}
