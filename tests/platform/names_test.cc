// Files by UTF-8 name in every script: creating, opening, renaming, removing, making
// directories and telling them apart, each checked by listing the folder back, so that
// a name that went through a code page (and came out as '?' or as other characters)
// shows. The console writer's bytes when its stream is no console close the file.
#include "support/names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_open.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

using testsupport::dir_names;
using testsupport::kScriptNames;

bool write_text(const std::string& path, const std::string& text) {
  std::FILE* f = nullptr;
  if (!platform_file_create_new(path.c_str(), f)) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

std::string read_text(const std::string& path) {
  std::FILE* f = nullptr;
  bool not_regular = false;
  if (!platform_file_open_regular(path.c_str(), false, f, not_regular)) return "<unopened>";
  std::string text;
  char buf[256];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

TEST(PlatformNames, FilesAndDirectoriesKeepTheirNames) {
  for (const auto& s : kScriptNames) {
    SCOPED_TRACE(s.script);
    testsupport::TempDir tmp;
    const std::string name = s.name;
    const std::string dir = tmp.sub(name);
    platform_dir_make(dir.c_str());
    ASSERT_EQ(dir_names(tmp.path()), std::vector<std::string>{name});
    EXPECT_TRUE(platform_is_directory(dir.c_str()));

    const std::string file = dir + "/" + name + ".txt";
    ASSERT_TRUE(write_text(file, "first")) << std::strerror(errno);
    EXPECT_FALSE(platform_is_directory(file.c_str()));
    EXPECT_EQ(read_text(file), "first");
    // A new file only: what is there already is neither truncated nor followed.
    std::FILE* again = nullptr;
    EXPECT_FALSE(platform_file_create_new(file.c_str(), again));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_text(file), "first");

    // The rename replaces a file under the new name.
    const std::string other = dir + "/" + name + "-2.txt";
    ASSERT_TRUE(write_text(other, "second"));
    ASSERT_TRUE(platform_file_rename(other.c_str(), file.c_str())) << std::strerror(errno);
    EXPECT_EQ(dir_names(dir), std::vector<std::string>{name + ".txt"});
    EXPECT_EQ(read_text(file), "second");

    // The log's append mode by the same name.
    std::FILE* log = nullptr;
    bool not_regular = false;
    ASSERT_TRUE(platform_file_open_regular(file.c_str(), true, log, not_regular));
    std::fputs("+log", log);
    std::fclose(log);
    EXPECT_EQ(read_text(file), "second+log");

    ASSERT_TRUE(platform_file_remove(file.c_str()));
    EXPECT_TRUE(dir_names(dir).empty());
    EXPECT_FALSE(platform_file_remove(file.c_str()));
  }
}

TEST(PlatformNames, RenameAndRemoveLeaveDirectoriesAlone) {
  testsupport::TempDir tmp;
  const std::string dir = tmp.make_dir("d");
  const std::string file = tmp.sub("f");
  ASSERT_TRUE(write_text(file, "x"));
  EXPECT_FALSE(platform_file_rename(file.c_str(), dir.c_str()));
  EXPECT_FALSE(platform_file_remove(dir.c_str()));
  EXPECT_TRUE(platform_is_directory(dir.c_str()));
  EXPECT_EQ(read_text(file), "x");
  EXPECT_FALSE(platform_is_directory(tmp.sub("missing").c_str()));
}

// Redirected, the console writer hands the stream the bytes as they are: invalid UTF-8
// and a character cut between two writes included.
TEST(PlatformConsole, AStreamThatIsNoConsoleGetsTheBytes) {
  testsupport::TempDir tmp;
  const std::string path = tmp.sub("out.txt");
  std::FILE* f = nullptr;
  ASSERT_TRUE(platform_file_create_new(path.c_str(), f));
  const std::string pieces[] = {kScriptNames[2].name, "\xFF\xFE bad\n", "\xF0\x9F", "\x98\x80\n"};
  std::string all;
  for (const std::string& p : pieces) {
    EXPECT_TRUE(platform_console_write(f, p.data(), p.size()));
    all += p;
  }
  std::fclose(f);
  EXPECT_EQ(read_text(path), all);
}

}  // namespace
