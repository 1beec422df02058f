// The CSV event log: opening with the header check, row format, the single shutdown row,
// the sampled disk values and the parent-directory helper.
#include "frame/csv_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frame/options.h"
#include "support/temp_dir.h"

namespace {

// The header row for kVnLogFields: time, application and event, then the two logged fields in the
// order log() takes their values.
const char kHeader[] = "timestamp,app,event,root_fs_free_bytes,root_fs_used_bytes";

// The file's lines without line ends (a "\r" from text mode is dropped too).
std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  // getline also returns a last line that has no line end, and a final "\n" adds no empty line, so
  // the line counts below are the same in both cases.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string read_bytes(const std::string& path) {
  // Binary mode keeps "\r" and "\n" as stored, which the byte-for-byte comparisons with the
  // earlier content depend on.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before a logger opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

bool open_log(VnCsvLogger& log, const std::string& path, std::string& err) {
  return log.open(path, "tarnscan", kVnLogFields, err);
}

// "<UTC time>,tarnscan,<tail>"
void expect_row(const std::string& row, const std::string& tail) {
  // The time varies, so only its shape is matched. match_continuous ties the match to the start of
  // the row but lets text follow it.
  static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ,tarnscan,)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(row, m, stamp, std::regex_constants::match_continuous)) << row;
  // The matched part is 30 characters, 20 of time and 10 of ",tarnscan,". What follows must equal
  // the tail exactly, so surplus or missing commas fail.
  EXPECT_EQ(row.substr(m.length()), tail);
}

// Leaves the record untouched and reports failure; the log then has to show "0" in both columns.
bool failing_query(DiskSpace&) {
  return false;
}
bool fixed_query(DiskSpace& d) {
  // None of the three figures is a multiple of 4096 (12388, 45055 and 16385 bytes), so a missing
  // rounding step shows up in the result.
  d.avail = 3 * 4096 + 100;
  d.total = 10 * 4096 + 4095;
  d.free = 4 * 4096 + 1;
  return true;
}

}  // namespace

TEST(CsvLog, NewFileInMissingDirectoriesGetsHeaderAndRows) {
  testsupport::TempDir tmp;
  const std::string path = tmp.sub("logs/run/a.csv");
  std::string err;
  {
    VnCsvLogger log;
    ASSERT_TRUE(open_log(log, path, err)) << err;
    EXPECT_EQ(log.header(), kHeader);
    // There are two logged fields, so a third value is dropped, while the single value in the next
    // call is padded with an empty column: "sample,7,".
    log.log({"1", "2", "ignored"}, "sample");
    log.log({"7"}, "sample");
  }  // the destructor writes the shutdown row
  std::vector<std::string> lines = read_lines(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], kHeader);
  expect_row(lines[1], "sample,1,2");
  expect_row(lines[2], "sample,7,");
  expect_row(lines[3], "shutdown,,");
}

TEST(CsvLog, ExistingFileIsContinuedOnlyWithTheSameHeader) {
  const std::string refused_msg_tail =
      "', expected '" + std::string(kHeader) + "'; refusing to append/truncate";
  struct Case {
    const char* name;
    std::string before;
    bool opens;
  } cases[] = {
      {"same header", std::string(kHeader) + "\nold row\n", true},
      {"header ending in CRLF", std::string(kHeader) + "\r\nold row\r\n", true},
      {"empty file", "", true},
      {"header without fields", "timestamp,app,event\nold row\n", false},
      {"header with one field more", std::string(kHeader) + ",x\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir tmp;
    const std::string path = tmp.sub("a.csv");
    write_bytes(path, c.before);
    VnCsvLogger log;
    std::string err;
    ASSERT_EQ(open_log(log, path, err), c.opens) << err;
    if (!c.opens) {
      // The position of "\n" is also the length of the first line, so the message is expected to
      // quote the header found without its line end.
      std::string first = c.before.substr(0, c.before.find('\n'));
      EXPECT_EQ(err, "logging file " + path + " exists with different header '" + first +
                         refused_msg_tail);
      // A refusal must leave the file exactly as it was, with no row added and nothing truncated.
      EXPECT_EQ(read_bytes(path), c.before);
      continue;
    }
    log.log({"5", "6"}, "sample");
    log.close();
    std::vector<std::string> lines = read_lines(path);
    // A non-empty file brings two lines, header and old row, and gains two, which makes 4. An
    // empty one gains a header as well, which makes 3.
    size_t old = c.before.empty() ? 0 : 2;
    ASSERT_EQ(lines.size(), old + (c.before.empty() ? 3 : 2));
    EXPECT_EQ(lines[0], kHeader);
    expect_row(lines[lines.size() - 2], "sample,5,6");
    expect_row(lines.back(), "shutdown,,");
  }
}

TEST(CsvLog, RowsStartOnALineOfTheirOwnAndTheNextRunReadsTheFile) {
  const std::string h = kHeader;
  struct Case {
    const char* name;
    std::string before;
    std::vector<std::string> old_lines;  // the lines before this run's rows
  } cases[] = {
      {"header without a line end", h, {h}},
      {"header ending in a lone CR", h + "\r", {h}},
      {"old row cut short",
       h + "\n2024-05-01T09:30:00Z,tarnscan,sam",
       {h, "2024-05-01T09:30:00Z,tarnscan,sam"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir tmp;
    const std::string path = tmp.sub("a.csv");
    write_bytes(path, c.before);
    // The first run has to finish the incomplete last line before adding its rows. The second
    // shows that the file it left still passes the header check.
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      VnCsvLogger log;
      std::string err;
      ASSERT_TRUE(open_log(log, path, err)) << err;
      log.log({"5", "6"}, "sample");
      log.close();
    }
    std::vector<std::string> lines = read_lines(path);
    // Two runs add a sample and a shutdown row each, so the row cut short gives 2 + 4 = 6 lines.
    ASSERT_EQ(lines.size(), c.old_lines.size() + 4);
    for (size_t i = 0; i < c.old_lines.size(); ++i) EXPECT_EQ(lines[i], c.old_lines[i]);
    for (size_t i = c.old_lines.size(); i < lines.size(); i += 2) {
      expect_row(lines[i], "sample,5,6");
      expect_row(lines[i + 1], "shutdown,,");
    }
    // rfind with position 0 only looks at the start, so this asks whether the file still begins
    // with its earlier bytes, a lone CR included.
    EXPECT_EQ(read_bytes(path).rfind(c.before, 0), 0u) << "what was there stays";
  }
}

TEST(CsvLog, OpenFailureNamesFileAndReason) {
  testsupport::TempDir tmp;
  // A directory stands where the log file should be, so the open fails.
  const std::string path = tmp.make_dir("is_a_dir");
  VnCsvLogger log;
  std::string err;
  EXPECT_FALSE(open_log(log, path, err));
  EXPECT_EQ(err.rfind("cannot open logging file " + path + ": ", 0), 0u) << err;
  // The reason after the colon is only required to be non-empty; its wording is left open.
  EXPECT_GT(err.size(), ("cannot open logging file " + path + ": ").size());
  EXPECT_EQ(log.fp, nullptr);
}

TEST(CsvLog, ShutdownRowIsWrittenOnceWhicheverPathClosesFirst) {
  testsupport::TempDir tmp;
  const std::string local_path = tmp.sub("local.csv");
  {
    VnCsvLogger log;
    std::string err;
    ASSERT_TRUE(open_log(log, local_path, err)) << err;
    // With the destructor at the end of the scope the log is closed three times, yet the file must
    // hold just the header and one shutdown row.
    log.close();
    log.close();
    log.log({"1", "2"}, "sample");  // a closed log writes nothing more
  }
  EXPECT_EQ(read_lines(local_path).size(), 2u);

  const std::string global_path = tmp.sub("global.csv");
  std::string err;
  // The same rule for the process-wide logger, which is closed through vn_close_logger() instead
  // of its own close().
  ASSERT_TRUE(open_log(g_logger, global_path, err)) << err;
  vn_close_logger();
  vn_close_logger();
  std::vector<std::string> lines = read_lines(global_path);
  ASSERT_EQ(lines.size(), 2u);
  expect_row(lines[1], "shutdown,,");
  EXPECT_TRUE(g_logger.closed);
}

TEST(CsvLog, SampledValuesAreWholeBlocks) {
  EXPECT_EQ(vn_log_values_with(failing_query), (std::vector<std::string>{"0", "0"}));
  // available 3 blocks; total 10 blocks, free 4 blocks: 6 used
  EXPECT_EQ(vn_log_values_with(fixed_query), (std::vector<std::string>{"12288", "24576"}));
  // The real disk's figures are unknown here, so only their form is checked: decimal digits and
  // whole 4096-byte blocks.
  std::vector<std::string> real = vn_log_values();
  ASSERT_EQ(real.size(), 2u);
  for (const std::string& v : real) {
    EXPECT_TRUE(std::regex_match(v, std::regex("[0-9]+"))) << v;
    EXPECT_EQ(std::stoull(v) % 4096, 0u) << v;
  }
  EXPECT_NE(real[1], "0") << "the root file system holds something";
}

TEST(CsvLog, FailingDiskQueryLogsZeros) {
  testsupport::TempDir tmp;
  const std::string path = tmp.sub("a.csv");
  VnCsvLogger log;
  std::string err;
  ASSERT_TRUE(open_log(log, path, err)) << err;
  log.log(vn_log_values_with(failing_query), "sample");
  log.close();
  expect_row(read_lines(path)[1], "sample,0,0");
}

TEST(CsvLog, ParentDirectoriesAreCreated) {
  testsupport::TempDir tmp;
  struct Case {
    std::string path;
    std::string dir;  // must exist afterwards
  } cases[] = {
      {tmp.sub("one/file.csv"), tmp.sub("one")},
      {tmp.sub("a/b/c/file.png"), tmp.sub("a/b/c")},
      {tmp.sub("x//y/file"), tmp.sub("x/y")},
      {tmp.sub("dir/"), tmp.sub("dir")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // What follows the last slash counts as the file name and is not created; for "dir/" that name
    // is empty and "dir" itself is made.
    vn_make_parent_dirs(c.path);
    EXPECT_TRUE(std::filesystem::is_directory(c.dir));
  }
  vn_make_parent_dirs("no-slash-here");  // nothing to create, nothing breaks
  vn_make_parent_dirs("/at-root-only");
}

TEST(CsvLogDeathTest, RefusedLogAtStartUpExitsWithStatus2) {
  testsupport::TempDir tmp;
  const std::string path = tmp.sub("a.csv");
  write_bytes(path, "something else\n");
  // Set before EXPECT_EXIT because vn_open_log_or_exit() takes no argument and reads the path from
  // the process options in the child.
  g_opts.logging = path;
  EXPECT_EXIT(vn_open_log_or_exit(), testing::ExitedWithCode(2),
              "error: logging file .* exists with different header 'something else'");
  // The exit happens in the child, so this process goes on and must clear the path for the tests
  // after it.
  g_opts.logging.clear();
  EXPECT_EQ(read_bytes(path), "something else\n");
}
