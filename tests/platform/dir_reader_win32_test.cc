// The directory reader's Windows side: a link whose target is missing is left out
// (its status is never read from a failed look-up), and a link that can be followed
// is described by its target.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/dir_reader.h"
#include "support/temp_dir.h"

namespace {

// Makes `link` a symbolic link to `target` (a directory link when `dir`); false
// where the system does not let this process make links.
bool make_link(const std::string& link, const std::string& target, bool dir) {
  std::wstring wlink, wtarget;
  if (!win32_widen(link.data(), link.size(), wlink) ||
      !win32_widen(target.data(), target.size(), wtarget))
    return false;
  for (std::wstring* w : {&wlink, &wtarget})
    for (wchar_t& c : *w)
      if (c == L'/') c = L'\\';
  // NOTE: 0x2 lets a process without the privilege make links (developer mode).
  const DWORD flags = (dir ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;
  return CreateSymbolicLinkW(wlink.c_str(), wtarget.c_str(), flags) != 0;
}

TEST(DirReaderWin32, DanglingLinkIsLeftOut) {
  testsupport::TempDir tmp;
  tmp.write_file("plain", 7);
  tmp.write_file("d/inner", 3);
  struct Row {
    const char* name;
    const char* target;
    bool dir;
  };
  const Row links[] = {
      {"to_file", "plain", false},
      {"dangling_file", "nowhere", false},
      {"dangling_dir", "nowhere_dir", true},
  };
  for (const Row& l : links)
    if (!make_link(tmp.sub(l.name), l.target, l.dir))
      GTEST_SKIP() << "this system does not let the test make symbolic links";
  DirInfo info;
  DirTop* top = dir_top_open(tmp.path().c_str(), true, &info);
  ASSERT_NE(top, nullptr);
  DirReader* r = dir_reader_create();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(dir_reader_open(r, top, "", 0, &info), kDirOpened);
  std::map<std::string, DirItem> m;
  DirItem item;
  while (dir_reader_next(r, &item)) m[item.name] = item;
  EXPECT_EQ(dir_reader_error(r), 0);
  dir_reader_free(r);
  dir_top_close(top);
  EXPECT_EQ(m.count("dangling_file"), 0u);
  EXPECT_EQ(m.count("dangling_dir"), 0u);
  EXPECT_EQ(m.count("plain"), 1u);
  EXPECT_EQ(m.count("d"), 1u);
  // NOTE: Wine lists a link to a file but cannot open it; where the link is followed,
  // the target's status stands for it.
  if (m.count("to_file")) {
    EXPECT_TRUE(m["to_file"].link);
    EXPECT_EQ(m["to_file"].kind, kDirEntryFile);
    EXPECT_EQ(m["to_file"].size, 7);
  }
}

}  // namespace
