// The directory reader's POSIX side: links are followed and marked, dangling links and
// other kinds are not handed out, and a reader still opens with one descriptor left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dir_reader.h"
#include "support/temp_dir.h"

namespace {

// d/f, plain, and the links to_dir -> d and to_file -> plain.
void make_linked_tree(const testsupport::TempDir& tmp) {
  tmp.write_file("d/f", 7);
  tmp.write_file("plain", 3);
  ASSERT_EQ(symlink("d", tmp.sub("to_dir").c_str()), 0);
  ASSERT_EQ(symlink("plain", tmp.sub("to_file").c_str()), 0);
}

TEST(DirReaderPosix, LinksAreFollowedAndMarked) {
  testsupport::TempDir tmp;
  make_linked_tree(tmp);
  ASSERT_EQ(symlink("nowhere", tmp.sub("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(tmp.sub("fifo").c_str(), 0600), 0);
  DirInfo info;
  DirTop* top = dir_top_open(tmp.path().c_str(), true, &info);
  ASSERT_NE(top, nullptr);
  DirReader* r = dir_reader_create();
  ASSERT_EQ(dir_reader_open(r, top, "", 0, &info), kDirOpened);
  struct Seen {
    DirEntryKind kind;
    bool link;
    std::int64_t size;
  };
  std::map<std::string, Seen> m;
  DirItem item;
  while (dir_reader_next(r, &item)) m[item.name] = Seen{item.kind, item.link, item.size};
  ASSERT_EQ(m.size(), 4u);  // d, plain, to_dir, to_file
  EXPECT_EQ(m["to_dir"].kind, kDirEntryDir);
  EXPECT_TRUE(m["to_dir"].link);
  EXPECT_EQ(m["to_file"].kind, kDirEntryFile);
  EXPECT_TRUE(m["to_file"].link);
  EXPECT_EQ(m["to_file"].size, 3);
  EXPECT_FALSE(m["d"].link);
  dir_reader_free(r);
  dir_top_close(top);
}

TEST(DirReaderPosix, WithoutFollowingLinksAreNotHandedOut) {
  testsupport::TempDir tmp;
  make_linked_tree(tmp);
  DirInfo info;
  // Nor is a top that is itself a link.
  EXPECT_EQ(dir_top_open(tmp.sub("to_dir").c_str(), false, &info), nullptr);
  DirTop* followed = dir_top_open(tmp.sub("to_dir").c_str(), true, &info);
  EXPECT_NE(followed, nullptr);
  dir_top_close(followed);
  DirTop* top = dir_top_open(tmp.path().c_str(), false, &info);
  ASSERT_NE(top, nullptr);
  DirReader* r = dir_reader_create();
  ASSERT_EQ(dir_reader_open(r, top, "", 0, &info), kDirOpened);
  std::vector<std::string> names;
  DirItem item;
  while (dir_reader_next(r, &item)) names.push_back(item.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"d", "plain"}));
  EXPECT_EQ(dir_reader_open(r, top, "to_dir", 6, &info), kDirOpenFailed);
  dir_reader_free(r);
  dir_top_close(top);
}

// Runs `body` in a child process that has only the standard streams open and may open
// `spare` descriptors more; true when the child exits 0.
template <typename F>
bool with_spare_descriptors(int spare, F body) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    struct rlimit lim = {static_cast<rlim_t>(3 + spare), static_cast<rlim_t>(3 + spare)};
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(3);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DirReaderPosix, OneSpareDescriptorIsEnough) {
  testsupport::TempDir tmp;
  tmp.write_file("a/b/f", 1);
  const std::string path = tmp.path();
  // With one descriptor to spare, the top gives up its own so that a reader can open;
  // a child then needs its parent closed first, and says so.
  EXPECT_TRUE(with_spare_descriptors(1, [&] {
    DirInfo info;
    DirTop* top = dir_top_open(path.c_str(), true, &info);
    if (!top) return false;
    DirReader* r = dir_reader_create();
    bool ok = dir_reader_open(r, top, "a", 1, &info) == kDirOpened &&
              dir_reader_open_child(r, "b", &info) == kDirNoHandles &&
              dir_reader_open(r, top, "a/b", 3, &info) == kDirOpened;
    DirItem item;
    ok = ok && dir_reader_next(r, &item) && std::string(item.name) == "f";
    dir_reader_free(r);
    dir_top_close(top);
    return ok;
  }));
}

}  // namespace
