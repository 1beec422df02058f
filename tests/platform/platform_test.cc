// The platform services on both systems: tick counter, process id, file times and
// the directory cursor (listing, status, identities, entering and leaving).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "platform/clock.h"
#include "platform/dir_cursor.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace {

// name -> entry of the current directory of `c`.
std::map<std::string, DirEntry> read_all(DirCursor* c) {
  DirListing l;
  EXPECT_TRUE(dir_cursor_read(c, &l));
  std::map<std::string, DirEntry> m;
  for (const DirEntry& e : l.entries) m[std::string(l.name(e), e.name_len)] = e;
  return m;
}

TEST(Platform, TickCounterAdvancesInMilliseconds) {
  const std::uint32_t a = platform_tick_ms();
  std::uint32_t b = a;
  for (int i = 0; i < 50000000 && b == a; ++i) b = platform_tick_ms();
  EXPECT_NE(a, b);
  EXPECT_LT(static_cast<std::uint32_t>(b - a), 10000u);  // wraps like the 32-bit count
}

TEST(Platform, ProcessIdIsStable) {
  EXPECT_NE(platform_pid(), 0u);
  EXPECT_EQ(platform_pid(), platform_pid());
}

TEST(Platform, PrivateDirectoryFailsWithErrno) {
  testsupport::TempDir tmp;
  const std::string d = tmp.sub("d");
  EXPECT_TRUE(platform_dir_make_private(d.c_str()));
  errno = 0;
  EXPECT_FALSE(platform_dir_make_private(d.c_str()));
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_FALSE(platform_file_set_times(tmp.sub("missing").c_str(), 0));
  EXPECT_EQ(errno, ENOENT);
}

TEST(DirCursor, ListsFilesAndDirectoriesWithStatus) {
  testsupport::TempDir tmp;
  const std::string f = tmp.write_file("f.bin", 1234);
  tmp.write_file(".dot", 0);
  tmp.make_dir("sub");
  tmp.write_file("sub/inner", 5);
  struct Row {
    std::int64_t when;
  };
  const Row times[] = {{0}, {86400}, {1700000000}, {4102444800LL}};
  DirCursor* c = dir_cursor_create();
  ASSERT_NE(c, nullptr);
  for (const Row& t : times) {
    SCOPED_TRACE(t.when);
    ASSERT_TRUE(platform_file_set_times(f.c_str(), t.when));
    DirId top;
    ASSERT_TRUE(dir_cursor_open_top(c, tmp.path().c_str(), &top));
    auto m = read_all(c);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.count("."), 0u);
    EXPECT_EQ(m.count(".."), 0u);
    EXPECT_EQ(m["f.bin"].kind, kDirEntryFile);
    EXPECT_EQ(m["f.bin"].size, 1234);
    EXPECT_EQ(m["f.bin"].mtime, t.when);
    EXPECT_EQ(m[".dot"].kind, kDirEntryFile);
    EXPECT_EQ(m["sub"].kind, kDirEntryDir);

    DirId sub;
    ASSERT_TRUE(dir_cursor_enter(c, "sub", &sub));
    EXPECT_FALSE(sub == top);
    auto inner = read_all(c);
    EXPECT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner["inner"].size, 5);
    dir_cursor_leave(c);
    // Back on the top: entering again gives the same identity.
    DirId again;
    ASSERT_TRUE(dir_cursor_enter(c, "sub", &again));
    EXPECT_TRUE(again == sub);
    dir_cursor_leave(c);
    dir_cursor_leave(c);
  }
  dir_cursor_free(c);
}

TEST(DirCursor, RefusesWhatIsNoDirectory) {
  testsupport::TempDir tmp;
  const std::string f = tmp.write_file("file", 1);
  DirCursor* c = dir_cursor_create();
  DirId id;
  EXPECT_FALSE(dir_cursor_open_top(c, f.c_str(), &id));
  EXPECT_FALSE(dir_cursor_open_top(c, tmp.sub("missing").c_str(), &id));
  ASSERT_TRUE(dir_cursor_open_top(c, tmp.path().c_str(), &id));
  const char* const children[] = {"file", "missing"};
  for (const char* name : children) {
    SCOPED_TRACE(name);
    DirId child{0, 0};
    EXPECT_FALSE(dir_cursor_enter(c, name, &child));
  }
  // A refused child leaves the cursor where it was.
  DirListing l;
  ASSERT_TRUE(dir_cursor_read(c, &l));
  EXPECT_EQ(l.entries.size(), 1u);
  // Freeing a cursor that still stands somewhere closes everything.
  ASSERT_TRUE(dir_cursor_open_top(c, tmp.path().c_str(), &id));
  dir_cursor_free(c);
}

}  // namespace
