// The directory reader on both systems: what it hands out (status, kinds, links,
// no "." or ".."), identities, opening by relative path and as a child, refusals.
#include "platform/dir_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

// Builds one small tree per test, opens its top and a single reader, and checks what the reader
// reports against that tree. Entries are drained into a map keyed by name, so no check depends on
// the order in which the system lists them. The reader is reused: each successful open replaces
// the directory it had, and a child is opened relative to the directory currently open, so the
// order of opens within a test matters.
struct Seen {
  DirEntryKind kind;
  bool link;
  std::int64_t size;
  std::int64_t mtime;
};

// name -> entry of the directory `r` has open.
std::map<std::string, Seen> read_all(DirReader* r) {
  std::map<std::string, Seen> m;
  DirItem item;
  while (dir_reader_next(r, &item)) {
    EXPECT_EQ(std::string(item.name).size(), item.name_len);
    // Keyed by name, so an entry handed out twice would collapse into one and not show in the
    // map's size.
    m[item.name] = Seen{item.kind, item.link, item.size, item.mtime};
  }
  return m;
}

class DirReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = tmp_.write_file("f.bin", 1234);
    tmp_.write_file(".dot", 0);
    tmp_.write_file("sub/inner", 5);
    tmp_.write_file("sub/deeper/x", 1);
    top_ = dir_top_open(tmp_.path().c_str(), true, &top_info_);
    ASSERT_NE(top_, nullptr);
    r_ = dir_reader_create();
    ASSERT_NE(r_, nullptr);
  }
  void TearDown() override {
    dir_reader_free(r_);
    dir_top_close(top_);
  }
  // Destroyed only after TearDown has run, so the reader and the top are closed before the tree's
  // owner goes away.
  testsupport::TempDir tmp_;
  std::string file_;
  DirInfo top_info_;
  // Null until SetUp fills them: TearDown still runs when an ASSERT in SetUp fails, and then
  // passes these on as they are.
  DirTop* top_ = nullptr;
  DirReader* r_ = nullptr;
};

TEST_F(DirReaderTest, HandsOutFilesAndDirectoriesWithStatus) {
  // The last time is past 2147483647, so a reader that keeps seconds in a signed 32-bit value
  // would fail the mtime check.
  const std::int64_t times[] = {0, 86400, 1700000000, 4102444800LL};
  for (std::int64_t when : times) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(platform_file_set_times(file_.c_str(), when));
    DirInfo info;
    ASSERT_EQ(dir_reader_open(r_, top_, "", 0, &info), kDirOpened);
    EXPECT_TRUE(info.id == top_info_.id);
    auto m = read_all(r_);
    // Only f.bin, .dot and sub count, not what lies inside sub. The size is checked first because
    // m[...] below inserts any name that is absent.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.count("."), 0u);
    EXPECT_EQ(m.count(".."), 0u);
    EXPECT_EQ(m["f.bin"].kind, kDirEntryFile);
    EXPECT_FALSE(m["f.bin"].link);
    EXPECT_EQ(m["f.bin"].size, 1234);
    EXPECT_EQ(m["f.bin"].mtime, when);
    EXPECT_EQ(m[".dot"].kind, kDirEntryFile);
    EXPECT_EQ(m["sub"].kind, kDirEntryDir);
    EXPECT_FALSE(m["sub"].link);
  }
}

TEST_F(DirReaderTest, ChildAndRelativePathGiveTheSameDirectory) {
  DirInfo top, child, by_path, deeper;
  ASSERT_EQ(dir_reader_open(r_, top_, "", 0, &top), kDirOpened);
  ASSERT_EQ(dir_reader_open_child(r_, "sub", &child), kDirOpened);
  EXPECT_FALSE(child.id == top.id);
  EXPECT_FALSE(child.mount_root);
  EXPECT_EQ(child.id.volume, top.id.volume);
  auto inner = read_all(r_);
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(inner["inner"].size, 5);
  EXPECT_EQ(inner["deeper"].kind, kDirEntryDir);
  // The reader still has sub open here, so this succeeds only if the path is resolved from the
  // top; the 3 is the length of "sub".
  ASSERT_EQ(dir_reader_open(r_, top_, "sub", 3, &by_path), kDirOpened);
  EXPECT_TRUE(by_path.id == child.id);
  ASSERT_EQ(dir_reader_open(r_, top_, "sub/deeper", 10, &deeper), kDirOpened);
  EXPECT_EQ(read_all(r_).size(), 1u);
}

TEST_F(DirReaderTest, RefusesWhatIsNoDirectory) {
  DirInfo info;
  int error = 0;
  EXPECT_EQ(dir_top_open(file_.c_str(), true, &info, &error), nullptr);
  EXPECT_EQ(dir_error_text(error), "Not a directory");
  EXPECT_EQ(dir_top_open(tmp_.sub("missing").c_str(), true, &info, &error), nullptr);
  EXPECT_EQ(dir_error_text(error), "No such file or directory");
  EXPECT_TRUE(dir_error_missing(error));
  struct Row {
    const char* rel;
    const char* why;  // the same text on both systems
  };
  const Row rels[] = {{"f.bin", "Not a directory"},
                      {"missing", "No such file or directory"},
                      {"sub/inner", "Not a directory"}};
  for (const Row& row : rels) {
    SCOPED_TRACE(row.rel);
    EXPECT_EQ(dir_reader_open(r_, top_, row.rel, std::string(row.rel).size(), &info),
              kDirOpenFailed);
    EXPECT_EQ(dir_error_text(dir_reader_error(r_)), row.why);
    EXPECT_EQ(dir_error_missing(dir_reader_error(r_)),
              std::string(row.why) == "No such file or directory");
    // A null item is passed, so the call has to return before it fills one in.
    EXPECT_FALSE(dir_reader_next(r_, nullptr));  // nothing open
  }
  // A directory read to its end leaves no error behind.
  ASSERT_EQ(dir_reader_open(r_, top_, "", 0, &info), kDirOpened);
  read_all(r_);
  // The loop above left an error in this same reader, so zero also shows that the old one was
  // cleared.
  EXPECT_EQ(dir_reader_error(r_), 0);
  const char* const children[] = {"f.bin", "missing"};
  for (const char* name : children) {
    SCOPED_TRACE(name);
    // Reopened on each pass, since the failed child open leaves the reader with no parent to start
    // from.
    ASSERT_EQ(dir_reader_open(r_, top_, "", 0, &info), kDirOpened);
    EXPECT_EQ(dir_reader_open_child(r_, name, &info), kDirOpenFailed);
    EXPECT_FALSE(dir_reader_next(r_, nullptr));  // the parent is closed too
  }
  EXPECT_GE(dir_reader_limit(), 1);
}

}  // namespace
