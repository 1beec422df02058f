// What the window's controls do, without a display: the text cleaning, the argument list
// built from the entries, the summary rule, and the texts the actions put into the view
// and the two labels (the widgets exist without a connection; nothing is drawn).
#include "app/gui_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/result.h"
#include "app/selftest.h"
#include "support/golden.h"
#include "support/temp_dir.h"
#include "widgets/window.h"

namespace {

// Checks the text helpers as plain functions first, then runs the window's actions and reads the
// outcome from the global view and label widgets. The GuiActions tests share one set of widgets,
// so the fixture clears the entries and the view's length limit before each test, while view and
// label texts stay until the next action replaces them. A scan goes through the three entries, as
// the action reads its input there, and works on temporary trees whose paths appear in the
// expected lines.
TEST(GuiText, SanitizeDisplayKeepsTabNewlineAndPrintable) {
  struct Row {
    std::string in;
    std::string want;
  };
  const Row rows[] = {
      {"plain text ~!", "plain text ~!"},
      {"a\tb\nc", "a\tb\nc"},
      {"cr\r", "cr?"},
      {std::string("nul\0x", 5), "nul?x"},
      {"del\x7f", "del?"},
      {"caf\xc3\xa9", "caf??"},  // each byte of a UTF-8 character
      {"\x1f\x80\xff", "???"},
      {"", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(sanitize_display(r.in), r.want);
  }
}

TEST(GuiText, TrimRemovesOnlyOuterBlanks) {
  struct Row {
    const char* in;
    const char* want;
  };
  // Only blank, tab, carriage return and newline are trimmed; the row with \v and \f shows that a
  // test such as isspace would remove too much.
  const Row rows[] = {
      {"  /tmp/a b  ", "/tmp/a b"}, {"\t\r\n x \n", "x"}, {" \t\r\n", ""}, {"", ""},
      {"\vx\f", "\vx\f"},           {"a\t\tb", "a\t\tb"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(trim(r.in), r.want);
  }
}

TEST(GuiText, ScanArgumentsFillDefaultsForEmptyEntries) {
  struct Row {
    const char* dir;
    const char* top;
    const char* minsize;
    std::vector<std::string> want;
  };
  // Entries are trimmed before the default is chosen, so a lone tab counts as empty. "-x" and
  // "abc" pass through unchecked; the run itself has to judge them.
  const Row rows[] = {
      {"", "", "", {".", "-n", "10", "--min-size", "0"}},
      {"  ", "\t", "\n", {".", "-n", "10", "--min-size", "0"}},
      {" /srv/x ", " 3 ", " 1M", {"/srv/x", "-n", "3", "--min-size", "1M"}},
      {"-x", "abc", "", {"-x", "-n", "abc", "--min-size", "0"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dir);
    EXPECT_EQ(gui_scan_args(r.dir, r.top, r.minsize), r.want);
  }
}

TEST(GuiText, SummaryIsLastErrorElseFirstLineCutAt110) {
  const std::string long_line(200, 'L');
  struct Row {
    std::vector<std::string> out;
    std::vector<std::string> err;
    std::string want;
  };
  // Any error line beats the output, and the last one wins. The 200-character line is cut to 110,
  // and the two bytes of an accented letter give two question marks.
  const Row rows[] = {
      {{"first", "second"}, {}, "first"},
      {{"first"}, {"e1", "e2"}, "e2"},
      {{}, {"only"}, "only"},
      {{}, {}, ""},
      {{long_line}, {}, std::string(110, 'L')},
      {{"x"}, {"bad\xc3\xa9"}, "bad??"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.want);
    Result res;
    res.out = r.out;
    res.err = r.err;
    EXPECT_EQ(gui_summary(res), r.want);
  }
  Result res;
  // The view takes the output lines first, then the error lines, each cleaned and ended by a
  // newline.
  res.out = {"a\x01", "b"};
  res.err = {"c"};
  EXPECT_EQ(gui_view_text(res), "a?\nb\nc\n");
}

// The window's widgets, built once for the program (they are never deleted), with the
// entries cleared before each test.
class GuiActions : public ::testing::Test {
 protected:
  // SetUpTestSuite runs again when the tests are repeated in one process; the check on g_view then
  // keeps the existing widgets.
  static void SetUpTestSuite() {
    if (!g_view) vn_window_build(gui_window_app(nullptr));
  }
  void SetUp() override {
    for (GtkEntry* e : {g_dir_entry, g_top_entry, g_minsize_entry}) e->set_text("");
    // One test sets a limit of 20, which would cut the text that later tests search; 0 lets the
    // whole report in.
    g_view->max_length = 0;
  }
  // Sets all three entries on every call, so a table row that leaves out a value does not inherit
  // it from the row before.
  void scan(const std::string& dir, const std::string& top = "", const std::string& min = "") {
    g_dir_entry->set_text(dir);
    g_top_entry->set_text(top);
    g_minsize_entry->set_text(min);
    run_gui_action();
  }
  // Counts only lines ended by a newline: "a\nb" gives just "a".
  static std::vector<std::string> view_lines() {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : g_view->text) {
      if (c == '\n') {
        lines.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    return lines;
  }
};

TEST_F(GuiActions, ScanShowsReportStatusAndSummary) {
  testsupport::TempDir tree;
  tree.write_file("big.bin", 5000);
  tree.write_file("small.txt", 10);
  tree.write_file("caf\xc3\xa9.bin", 3000);
  struct Row {
    std::string dir, top, min;
    std::string status;
    std::string summary;  // empty: the first report line
    std::vector<std::string> listed;
  };
  const std::string head = "age distribution in " + tree.path() + " (by mtime):";
  // The files have 5000, 3000 and 10 bytes, so a count of 1 and a minimum of "4K" each leave
  // big.bin alone.
  const Row rows[] = {
      {"  " + tree.path() + "\t", "", "", "scan: rc 0", head, {"big.bin", "caf??.bin", "small"}},
      {tree.path(), "1", "", "scan: rc 0", head, {"big.bin"}},
      {tree.path(), "", "4K", "scan: rc 0", head, {"big.bin"}},
      {"-x", "", "", "scan: rc 2", "unknown option: -x (see --help)", {}},
      {"--verbose",
       "",
       "",
       "scan: rc 0",
       "tarnscan: console options: logging=off interval=5s verbosity=1",
       {}},
      {"--help", "", "", "scan: rc 0", testsupport::golden_lines("scan_help.txt").at(0), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dir + " / " + r.top + " / " + r.min);
    scan(r.dir, r.top, r.min);
    EXPECT_EQ(g_status_label->text, r.status);
    EXPECT_EQ(g_summary_label->text, r.summary);
    EXPECT_EQ(g_view->cursor, 0);
    EXPECT_EQ(g_view->top_row, 0);
    const std::string& text = g_view->text;
    // Names are searched up to their first dot, below the tree's path: "big.bin" looks for "big",
    // while "small" has no dot and is used whole.
    for (const std::string& name : r.listed) {
      EXPECT_NE(text.find(tree.sub(name.substr(0, name.find('.')))), std::string::npos) << name;
    }
    if (r.listed.size() == 1) {
      EXPECT_EQ(text.find("small.txt"), std::string::npos);
      EXPECT_EQ(text.find("caf"), std::string::npos);
    }
    // Cleaning changes nothing in text that is already clean, so a difference means a raw byte
    // reached the view.
    EXPECT_EQ(sanitize_display(text), text);
  }
}

TEST_F(GuiActions, UnreadableTopListsNothingAndViewHonoursMaxLength) {
  testsupport::TempDir tree;
  tree.write_file("a.bin", 100);
  scan(tree.path(), "abc");
  // The column heading is the last of the 12 lines, so no file row follows it.
  EXPECT_EQ(view_lines().size(), 12u);
  EXPECT_EQ(view_lines().back(), "AGE(days)       SIZE  FILE");

  g_view->max_length = 20;
  scan(tree.path());
  EXPECT_EQ(g_view->text.size(), 20u);
}

// The lines naming directories that could not be read go to the console alone: the
// view and the summary show a missing tree's report as they always did.
TEST_F(GuiActions, UnreadableLinesStayOffTheWindow) {
  testsupport::TempDir tree;
  scan(tree.sub("missing"));
  EXPECT_EQ(view_lines().size(), 12u);
  EXPECT_EQ(view_lines().back(), "AGE(days)       SIZE  FILE");
  EXPECT_EQ(g_summary_label->text, "age distribution in " + tree.sub("missing") + " (by mtime):");
  Result res;
  res.out = {"report"};
  res.err = {"usage", "console only"};
  // With console_err at 1 the last of the two error lines is withheld, so the summary takes
  // "usage" as the last error.
  res.console_err = 1;
  EXPECT_EQ(gui_view_text(res), "report\nusage\n");
  EXPECT_EQ(gui_summary(res), "usage");
}

TEST_F(GuiActions, SelftestAndExampleDataFillTheLabels) {
  run_selftest_action();
  EXPECT_EQ(g_status_label->text, "selftest: rc 0");
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(g_summary_label->text.rfind("selftest: PASS", 0), 0u) << g_summary_label->text;

  const Result mock = mock_result();
  // Stops the test here if there is no output, because back() on an empty vector below is
  // undefined.
  ASSERT_FALSE(mock.out.empty());
  std::string want;
  for (const std::string& line : mock.out) want += line + "\n";
  for (const char* status : {"mock data (launch)", "mock data"}) {
    SCOPED_TRACE(status);
    show_mock(status);
    EXPECT_EQ(g_view->text, want);
    EXPECT_EQ(g_status_label->text, status);
    // Example data puts its last output line in the summary, unlike a scan without errors, which
    // shows the first.
    EXPECT_EQ(g_summary_label->text, mock.out.back());
  }
}

TEST_F(GuiActions, MessageLinesShowResultTextAsItIs) {
  testsupport::TempDir tmp;
  // The name holds a single and a doubled '&', and display_text must return both unchanged.
  const std::string dir = tmp.make_dir("R&D && more");
  tmp.write_file("R&D && more/a&b.bin", 100);
  scan(dir);
  const std::string head = "age distribution in " + dir + " (by mtime):";
  EXPECT_EQ(g_summary_label->display_text(), head);
  show_result(Result{{"x"}, {"tarnscan: no & here &&"}, 1}, "status & more");
  EXPECT_EQ(g_status_label->display_text(), "status & more");
  EXPECT_EQ(g_summary_label->display_text(), "tarnscan: no & here &&");
}

TEST_F(GuiActions, StatusTextIsSanitized) {
  Result r;
  r.out = {"x"};
  show_result(r, "st\xc3\xa9");
  EXPECT_EQ(g_status_label->text, "st??");
}

}  // namespace
