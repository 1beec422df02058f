// The platform services on both systems: tick counter, process id, file times and
// the directory cursor (listing, status, identities, entering and leaving).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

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

// The count against the standard library's steady clock over a 300 ms sleep. Each read
// of the count is bracketed by clock reads, so the count's interval lies between the
// inner and the outer clock interval (give or take one tick of the count's granularity,
// about 16 ms on Windows) however the machine is loaded. A count in another unit, or one
// that stands still, lands outside.
TEST(Platform, TickCounterCountsMilliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  const Clock::time_point outer_start = Clock::now();
  const std::uint32_t first = platform_tick_ms();
  const Clock::time_point inner_start = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Clock::time_point inner_end = Clock::now();
  const std::uint32_t last = platform_tick_ms();
  const Clock::time_point outer_end = Clock::now();
  // Unsigned difference: the count wraps like the 32-bit Win32 tick count.
  const long long counted = static_cast<std::uint32_t>(last - first);
  constexpr long long kGranularity = 20;
  EXPECT_GE(counted, ms(inner_end - inner_start) - kGranularity);
  EXPECT_LE(counted, ms(outer_end - outer_start) + kGranularity);
  EXPECT_GE(counted, 300 - kGranularity);
}

// Two reads give the same number, and it is this process's: the platform-specific
// tests compare it with the system's own answer.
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
