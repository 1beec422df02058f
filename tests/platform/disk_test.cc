// The file-system services of the CSV log and the PNG writer: the space of the file
// system holding "/", and making one directory whatever is in the way.
#include "platform/disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

TEST(Disk, RootSpaceIsConsistent) {
  DiskSpace d;
  ASSERT_TRUE(platform_disk_root(d));
  EXPECT_GT(d.total, 0u);
  EXPECT_LE(d.free, d.total);
  EXPECT_LE(d.avail, d.free);  // what this process may use never exceeds what is free
}

TEST(Disk, MakeDirectoryIgnoresEveryError) {
  testsupport::TempDir tmp;
  const std::string made = tmp.sub("made");
  const std::string file = tmp.write_file("file", 3);
  struct Row {
    std::string path;
    bool dir_after;  // a directory stands at `path` afterwards
  } rows[] = {
      {made, true},                   // created
      {made, true},                   // already there: left as it is
      {file, false},                  // a file in the way stays a file
      {tmp.sub("no/parent"), false},  // only one level is made
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    platform_dir_make(r.path.c_str());
    EXPECT_EQ(std::filesystem::is_directory(r.path), r.dir_after);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

}  // namespace
