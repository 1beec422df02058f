// The console handling of common options: what is refused, what is checked and
// dropped, what ends the run, and which arguments are handed back.
#include "app/console_options.h"

#include <gtest/gtest.h>

#include "app/format.h"
#include "app/result.h"

namespace {

using Args = std::vector<std::string>;

// Feeds argument lists to console_precheck_logic and compares its return value, the exit code,
// both output lists and the arguments left over. The expected messages are written out here, as
// constants or through the small builders, so a changed wording fails the test. Rows share no
// state and may be added or reordered freely.
const char kGui[] = "tarnscan: error: console-only app: GUI option %s is not supported";
const char kLogNeedsFile[] = "tarnscan: error: --logging needs a file";
const char kLogRefused[] =
    "tarnscan: error: --logging not supported by this app: one-shot scan/report on a "
    "user-supplied path; no time series";
const char kIntervalNeedsValue[] = "tarnscan: error: --interval needs a value (seconds > 0)";

// Takes the bare option name: the row for "--theme=dark" expects "--theme" here, without the '='
// part.
std::string gui_error(const char* name) {
  return fmt(kGui, name);
}
// The value is quoted exactly as given, so "2 " keeps its blank and an empty value shows as ''.
std::string bad_interval(const char* value) {
  return fmt("tarnscan: error: invalid --interval '%s' (want seconds > 0)", value);
}
// The interval is text, not a number: "0.25" expects interval=0.25s. Rows without --interval pass
// "5".
std::string verbose_line(const char* interval) {
  return fmt("tarnscan: console options: logging=off interval=%ss verbosity=1", interval);
}

TEST(ConsolePrecheck, Table) {
  struct Row {
    Args args;
    bool done;
    int rc;
    Args out;
    Args err;
    Args kept;  // the argument list afterwards
  };
  // Where `done` is true the arguments come back untouched; where it is false, the checked options
  // are gone and the rest keeps its order, as "--interval 2.5 d" leaving "d". The first fault met
  // is the one reported: a bad interval ahead of --theme hides the GUI error. "--logging -n"
  // counts "-n" as the file, so it is refused rather than found without a value. A leading blank
  // in an interval passes but a trailing one does not, and 1e309 is refused as beyond the range of
  // a double.
  const Row rows[] = {
      // Nothing to do: everything is kept.
      {{"dir", "-n", "3"}, false, 0, {}, {}, {"dir", "-n", "3"}},
      {{}, false, 0, {}, {}, {}},
      // GUI-only options, bare or with '=', named by their bare name.
      {{"--theme"}, true, 2, {}, {gui_error("--theme")}, {"--theme"}},
      {{"--theme=dark", "--help"}, true, 2, {}, {gui_error("--theme")}, {"--theme=dark", "--help"}},
      {{"x", "--geometry=1x1"}, true, 2, {}, {gui_error("--geometry")}, {"x", "--geometry=1x1"}},
      {{"--fullscreen"}, true, 2, {}, {gui_error("--fullscreen")}, {"--fullscreen"}},
      {{"--screenshot", "a.png"},
       true,
       2,
       {},
       {gui_error("--screenshot")},
       {"--screenshot", "a.png"}},
      {{"--themes"}, false, 0, {}, {}, {"--themes"}},
      // The event log is refused; without a value it needs a file.
      {{"--logging"}, true, 2, {}, {kLogNeedsFile}, {"--logging"}},
      {{"--logging="}, true, 2, {}, {kLogNeedsFile}, {"--logging="}},
      {{"--logging", ""}, true, 2, {}, {kLogNeedsFile}, {"--logging", ""}},
      {{"--logging", "-n"}, true, 2, {}, {kLogRefused}, {"--logging", "-n"}},
      {{"--logging=a.csv"}, true, 2, {}, {kLogRefused}, {"--logging=a.csv"}},
      // Intervals: checked, then dropped with their value.
      {{"--interval"}, true, 2, {}, {kIntervalNeedsValue}, {"--interval"}},
      {{"--interval", "2.5", "d"}, false, 0, {}, {}, {"d"}},
      {{"--interval="}, true, 2, {}, {bad_interval("")}, {"--interval="}},
      {{"--interval=0"}, true, 2, {}, {bad_interval("0")}, {"--interval=0"}},
      {{"--interval=-1"}, true, 2, {}, {bad_interval("-1")}, {"--interval=-1"}},
      {{"--interval=inf"}, true, 2, {}, {bad_interval("inf")}, {"--interval=inf"}},
      {{"--interval=nan"}, true, 2, {}, {bad_interval("nan")}, {"--interval=nan"}},
      {{"--interval=1e309"}, true, 2, {}, {bad_interval("1e309")}, {"--interval=1e309"}},
      {{"--interval=2 "}, true, 2, {}, {bad_interval("2 ")}, {"--interval=2 "}},
      {{"--interval=1s"}, true, 2, {}, {bad_interval("1s")}, {"--interval=1s"}},
      {{"--interval= 3"}, false, 0, {}, {}, {}},
      {{"--interval", "abc", "--theme"},
       true,
       2,
       {},
       {bad_interval("abc")},
       {"--interval", "abc", "--theme"}},
      // Verbosity: the last one wins; only 1 adds the line.
      {{"--verbose", "d"}, false, 0, {}, {verbose_line("5")}, {"d"}},
      {{"--verbose", "--interval", "2.5"}, false, 0, {}, {verbose_line("2.5")}, {}},
      {{"--interval=0.25", "--verbose"}, false, 0, {}, {verbose_line("0.25")}, {}},
      {{"--verbose", "--quiet"}, false, 0, {}, {}, {}},
      {{"--quiet", "--verbose"}, false, 0, {}, {verbose_line("5")}, {}},
      // Information options: the first one kept decides.
      {{"--version", "--help"}, true, 0, {"tarnscan 0.1.0"}, {}, {"--version", "--help"}},
      {{"d", "--version"}, true, 0, {"tarnscan 0.1.0"}, {}, {"d", "--version"}},
      {{"--help", "--version"}, false, 0, {}, {}, {"--help", "--version"}},
      {{"--verbose", "--help"}, false, 0, {}, {}, {"--help"}},
      {{"-h", "--verbose", "--version"}, false, 0, {}, {}, {"-h", "--version"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    // The call edits the list it is given, so it gets a copy and the row stays intact for the
    // comparison with `kept`.
    Args args = row.args;
    // A new Result for each row keeps lines of earlier rows out of the comparison.
    Result r;
    EXPECT_EQ(console_precheck_logic(args, r), row.done);
    EXPECT_EQ(r.rc, row.rc);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(args, row.kept);
  }
}

}  // namespace
