// The common-options walk: what each argument does to VnOptions and `rest`, every
// message with its result, the theme from the command line or VANTLE_THEME, the render
// mode the parser sets, and the usage text byte for byte.
#include "frame/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "frame/render_mode.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace {

const char kApp[] = "tarnscan";
const char kVersion[] = "1.0.0";
// The application's own options, each listed bare and with "=". The second form admits an attached
// value, as in "--selftest=1", while "--logic-x" matches neither and is unknown.
const std::vector<std::string> kAppOptions = {"--logic",     "--logic=",   "--min-size",
                                              "--min-size=", "--selftest", "--selftest="};
const std::vector<std::string> kLogFields = {"root_fs_free_bytes", "root_fs_used_bytes"};
// An empty field list stands for an application without sampled values: --logging and --interval
// are refused and the usage text ends in kNoLogTail.
const std::vector<std::string> kNoLogFields;

const char kNoLogTail[] =
    "  --logging/--interval   not supported by this app: one-shot file/content\n"
    "operation, no sampled state (see README)\n";

// The usage text for tarnscan's identity and logged fields (tests/golden/usage.txt), and
// its parts: the head line, the application's line (the parser's input), the common
// block and the logging lines.
struct Usage {
  // The text is head + app_line + "\n" + common + log_tail. app_line is kept without its line end,
  // the form in which the parser takes it.
  std::string text, head, app_line, common, log_tail;
};

const Usage& usage() {
  // Built on the first call and kept, so the golden file is read once and the c_str() pointers
  // handed to the parser stay valid.
  static const Usage u = [] {
    Usage parts;
    parts.text = testsupport::golden_text("usage.txt");
    const std::string& t = parts.text;
    // When no "\n" is found, npos + 1 wraps to 0. That is why the check below treats a line start
    // of 0 as a missing line.
    const std::size_t line2 = t.find('\n') + 1;
    const std::size_t line3 = t.find('\n', line2) + 1;
    const std::size_t logging = t.find("  --logging ");
    // The last condition keeps logging - line3 from wrapping round, which would make the common
    // block run to the end of the text.
    if (line2 == 0 || line3 == 0 || logging == std::string::npos || logging < line3) {
      ADD_FAILURE() << "usage.txt is not head, app line, common block, logging lines";
      // ADD_FAILURE records the failure without leaving the function; the parts stay empty and the
      // tests that compare against them fail too.
      return parts;
    }
    parts.head = t.substr(0, line2);
    // The - 1 leaves out the "\n" that ends the application's line.
    parts.app_line = t.substr(line2, line3 - 1 - line2);
    parts.common = t.substr(line3, logging - line3);
    parts.log_tail = t.substr(logging);
    return parts;
  }();
  return u;
}

constexpr int kUntouched = -1;  // render mode the parser must leave alone

// Sets an environment variable for the rest of the process. An empty value stands for
// "unset": every switch read here treats both alike (and Windows removes the variable).
void set_env(const char* name, const char* value) {
  // A deque does not move its elements on push_back, so pointers given to putenv earlier stay
  // valid. In a vector, growth would move the strings and leave the environment pointing at freed
  // memory.
  static std::deque<std::string> kept;  // putenv keeps the pointer
  kept.push_back(std::string(name) + "=" + value);
  putenv(&kept.back()[0]);
}

std::string read_all(std::FILE* f) {
  // The stream was just written to, and C requires a flush or a reposition before reading from it.
  // The rewind then starts the read at the first byte.
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  return text;
}

// Runs the parser on a fresh VnOptions with tarnscan's identity and captures what it
// prints. The process-wide theme, design and render mode are reset for every test.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_env("VANTLE_THEME", "");
    set_env("VANTLE_ROUNDED", "");
    // This reference is g_opts.theme itself, so clearing it also clears the theme in the process
    // options.
    vn_theme_active_ref() = nullptr;
    xf::design_ref() = xf::Design{};
    xf::render_mode_state() = kUntouched;
  }
  // The last row of a test may leave a theme name in the variable, which later tests in this
  // process would pick up.
  void TearDown() override { set_env("VANTLE_THEME", ""); }

  int parse(std::vector<std::string> args,
            const std::vector<std::string>& log_fields = kLogFields) {
    // A fresh record for each call, so a field that the arguments don't mention shows its default
    // and nothing from the parse before.
    opts = VnOptions{};
    return parse_into(opts, std::move(args), log_fields);
  }

  // parse() into the record `target`, which keeps what it held before.
  int parse_into(VnOptions& target, std::vector<std::string> args,
                 const std::vector<std::string>& log_fields = kLogFields) {
    // The walk starts after argv[0], so the program's name goes in front of the arguments under
    // test.
    args.insert(args.begin(), "tarnscan");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not be changed or resized from here
    // on. An empty argument works too, since its first character is the terminator.
    for (std::string& a : args) argv.push_back(&a[0]);
    // A closing null as in main's argv; the count passed on is args.size(), which leaves it out.
    argv.push_back(nullptr);
    // "w+b" empties the file left by the previous parse, allows reading back, and keeps line ends
    // unchanged for the exact comparisons.
    std::FILE* so = std::fopen(dir.sub("out.txt").c_str(), "w+b");
    std::FILE* se = std::fopen(dir.sub("err.txt").c_str(), "w+b");
    EXPECT_TRUE(so && se);
    // No row expects -1, so a capture file that can't be opened is not taken for a parser result.
    if (!so || !se) return -1;
    int rc =
        vn_options_parse_streams(so, se, static_cast<int>(args.size()), argv.data(), kApp, kVersion,
                                 usage().app_line.c_str(), kAppOptions, log_fields, target);
    out = read_all(so);
    err = read_all(se);
    std::fclose(so);
    std::fclose(se);
    return rc;
  }

  // The expected list comes from vn_theme_list() itself, so these tests check where and when it is
  // printed and need no copy of the theme names.
  std::string theme_list() {
    std::FILE* f = std::fopen(dir.sub("list.txt").c_str(), "w+b");
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    vn_theme_list(f);
    std::string text = read_all(f);
    std::fclose(f);
    return text;
  }

  testsupport::TempDir dir;
  VnOptions opts;
  std::string out, err;
};

TEST_F(OptionsTest, UsageTextIsExact) {
  const Usage& u = usage();
  EXPECT_EQ(vn_options_usage(kApp, u.app_line.c_str(), kLogFields), u.text);
  // Without an application line the common block follows the head directly, with no blank line
  // between. A null pointer and an empty string must give the same text.
  const std::string no_line_no_log = u.head + u.common + kNoLogTail;
  EXPECT_EQ(vn_options_usage(kApp, nullptr, kNoLogFields), no_line_no_log);
  EXPECT_EQ(vn_options_usage(kApp, "", kNoLogFields), no_line_no_log);
  EXPECT_EQ(u.text.find('\t'), std::string::npos);
}

TEST_F(OptionsTest, RefusedArgumentsPrintMessageAndUsage) {
  struct Row {
    std::vector<std::string> args;
    const char* message;
  };
  // The geometry rows step one past each limit: 199 and 7681 for the width, 149 and 4321 for the
  // height. Numbers must also fill the whole value, so "800x600px", "800x600 " and "5s" are
  // refused. An empty value counts as missing for --screenshot, --logging and --render-mode, but
  // as an invalid number for --interval.
  const Row rows[] = {
      {{"--geometry", "199x150"}, "invalid --geometry '199x150' (want WxH, 200x150..7680x4320)"},
      {{"--geometry=7681x600"}, "invalid --geometry '7681x600' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "800x149"}, "invalid --geometry '800x149' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "800x4321"}, "invalid --geometry '800x4321' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "800x600px"},
       "invalid --geometry '800x600px' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "800x600 "}, "invalid --geometry '800x600 ' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "800"}, "invalid --geometry '800' (want WxH, 200x150..7680x4320)"},
      {{"--geometry=4294968096x600"},  // 2^32 + 800: must not wrap into range
       "invalid --geometry '4294968096x600' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "--fullscreen"},
       "invalid --geometry '--fullscreen' (want WxH, 200x150..7680x4320)"},
      {{"--geometry"}, "--geometry needs WxH"},
      {{"--screenshot"}, "--screenshot needs a file"},
      {{"--screenshot="}, "--screenshot needs a file"},
      {{"--logging"}, "--logging needs a file"},
      {{"--logging", ""}, "--logging needs a file"},
      {{"--interval"}, "--interval needs seconds"},
      {{"--interval", "0"}, "invalid --interval '0' (must be a number > 0)"},
      {{"--interval", "-1"}, "invalid --interval '-1' (must be a number > 0)"},
      {{"--interval", "5s"}, "invalid --interval '5s' (must be a number > 0)"},
      {{"--interval=nan"}, "invalid --interval 'nan' (must be a number > 0)"},
      {{"--interval="}, "invalid --interval '' (must be a number > 0)"},
      {{"--render-mode"}, "--render-mode needs immediate|dirty|retained"},
      {{"--render-mode="}, "--render-mode needs immediate|dirty|retained"},
      {{"--render-mode", "fast"}, "invalid --render-mode 'fast' (want immediate|dirty|retained)"},
      {{"--render-mode=Dirty"}, "invalid --render-mode 'Dirty' (want immediate|dirty|retained)"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--fullscreen=1"}, "unknown option --fullscreen=1"},
      {{"--logic-x"}, "unknown option --logic-x"},
      {{"--"}, "unknown option --"},
      // The first error ends the walk: --help is never reached.
      {{"--verbose", "--bogus", "--help"}, "unknown option --bogus"},
  };
  // An application without sampled values: both options are refused outright.
  const Row no_log_rows[] = {
      {{"--logging", "x.csv"}, "--logging not supported by this app"},
      {{"--interval", "5"}, "--interval not supported by this app (logging is N/A, see README)"},
  };
  // A refusal returns 2 and puts the message, then the full usage text, on stderr, with nothing on
  // stdout. The usage text has to match the field list, so it is passed in with it.
  auto check = [this](const Row& r, const std::vector<std::string>& log_fields,
                      const std::string& usage) {
    SCOPED_TRACE(::testing::PrintToString(r.args));
    EXPECT_EQ(parse(r.args, log_fields), 2);
    EXPECT_EQ(err, std::string("error: ") + r.message + "\n" + usage);
    EXPECT_EQ(out, "");
  };
  const Usage& u = usage();
  for (const Row& r : rows) check(r, kLogFields, u.text);
  const std::string usage_no_log = u.head + u.app_line + "\n" + u.common + kNoLogTail;
  for (const Row& r : no_log_rows) check(r, kNoLogFields, usage_no_log);
}

TEST_F(OptionsTest, InformationalExitsPrintOnStdout) {
  const std::string list = theme_list();
  struct Row {
    std::vector<std::string> args;
    std::string want;
  };
  // A non-empty want is the text expected on stdout with result 1; an empty one marks a refusal
  // with result 2. --help ends the walk at once, so the "--bogus" behind it is not reported.
  // --theme followed by "--verbose" counts as having no value and prints the list.
  const Row rows[] = {
      {{"--help"}, usage().text},
      {{"-h"}, usage().text},
      {{"/tmp", "--verbose", "--help", "--bogus"}, usage().text},
      {{"--version"}, "tarnscan 1.0.0\n"},
      {{"--theme"}, list},
      {{"--theme", "--verbose"}, list},
      {{"--geometry", "--help"}, ""},  // "--help" is the geometry value: refused, not help
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.args));
    EXPECT_EQ(parse(r.args), r.want.empty() ? 2 : 1);
    EXPECT_EQ(out, r.want);
    // The refused row does write to stderr, so silence there is asked only of the informational
    // rows.
    if (!r.want.empty()) {
      EXPECT_EQ(err, "");
    }
  }
}

TEST_F(OptionsTest, AcceptedOptionsFillTheRecord) {
  // Takes the smallest geometry allowed. --logging takes the next argument as its file even when
  // it begins with dashes, so "--log.csv" is a name here and not an unknown option.
  EXPECT_EQ(parse({"--geometry", "200x150", "--fullscreen", "--screenshot=shot.png", "--verbose",
                   "--quiet", "--logging", "--log.csv", "--interval=0.5", "--prerender"}),
            0);
  EXPECT_EQ(opts.width, 200);
  EXPECT_EQ(opts.height, 150);
  EXPECT_TRUE(opts.fullscreen);
  EXPECT_EQ(opts.screenshot, "shot.png");
  // --verbose and --quiet set the level and do not add up: --quiet comes last and gives -1, not 0.
  // The second parse has them the other way round and gets 1.
  EXPECT_EQ(opts.verbosity, -1);
  EXPECT_EQ(opts.logging, "--log.csv");
  EXPECT_EQ(opts.interval, 0.5);
  EXPECT_TRUE(opts.prerender);
  EXPECT_TRUE(opts.rest.empty());
  EXPECT_EQ(out + err, "");

  // Repeats: the last occurrence wins.
  EXPECT_EQ(parse({"--geometry=7680x4320", "--geometry", "1024x768", "--interval", "1e1", "--quiet",
                   "--verbose"}),
            0);
  EXPECT_EQ(opts.width, 1024);
  EXPECT_EQ(opts.height, 768);
  EXPECT_EQ(opts.interval, 10.0);
  EXPECT_EQ(opts.verbosity, 1);

  // The largest geometry allowed. The interval is not given this time, so the check below sees the
  // default of 5 seconds.
  EXPECT_EQ(parse({"--geometry=7680x4320"}), 0);
  EXPECT_EQ(opts.width, 7680);
  EXPECT_EQ(opts.height, 4320);
  EXPECT_EQ(opts.interval, 5.0);
}

TEST_F(OptionsTest, ApplicationArgumentsReachRestInOrder) {
  using Args = std::vector<std::string>;
  struct Row {
    Args args;
    Args rest;
  };
  // Common options are taken out and the other arguments keep their order. After "--logic" the
  // walk stops reading: whatever follows goes to rest as it stands, even "--verbose", "--bogus"
  // and "--help". An argument before it, such as "/tmp", is kept as well.
  const Row rows[] = {
      {{}, {}},
      {{"--min-size=5M"}, {"--min-size=5M"}},
      {{"--min-size", "5M"}, {"--min-size", "5M"}},
      {{"-x", "foo", "--verbose", "/tmp"}, {"-x", "foo", "/tmp"}},
      {{"--selftest", "--selftest=1", "--logic=run"},
       {"--selftest", "--selftest=1", "--logic=run"}},
      {{"--verbose", "--logic", "run", "--theme", "dracula", "--bogus", "--help"},
       {"--logic", "run", "--theme", "dracula", "--bogus", "--help"}},
      {{"/tmp", "--logic", "selftest"}, {"/tmp", "--logic", "selftest"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.args));
    EXPECT_EQ(parse(r.args), 0);
    EXPECT_EQ(opts.rest, r.rest);
    // In the row with "--theme dracula" after "--logic", the pair is in rest and must not have set
    // a theme.
    EXPECT_EQ(opts.theme, nullptr);
    EXPECT_EQ(out + err, "");
  }
}

TEST_F(OptionsTest, ThemeFromCommandLineThenEnvironment) {
  const VnTheme* nord = vn_theme_find("nord");
  const VnTheme* dracula = vn_theme_find("dracula");
  struct Row {
    std::vector<std::string> args;
    const char* env;  // VANTLE_THEME; "" for unset
    int rc;
    const VnTheme* theme;
    const char* unknown;  // the key reported as unknown
  };
  // The variable counts only when the walk has found no --theme: "bogus" does no harm beside
  // "--theme dracula", while a --theme after "--logic" is not seen and nord from the variable
  // applies. Keys are case-sensitive, so "Nord" is unknown. The last --theme decides, so an empty
  // key after "nord" is an error.
  const Row rows[] = {
      {{"--theme", "nord"}, "", 0, nord, nullptr},
      {{"--theme=dracula"}, "", 0, dracula, nullptr},
      {{"--theme=dracula", "--theme", "nord"}, "", 0, nord, nullptr},
      {{}, "nord", 0, nord, nullptr},
      {{"--theme", "dracula"}, "bogus", 0, dracula, nullptr},  // the variable is not read
      {{"--logic", "--theme", "dracula"}, "nord", 0, nord, nullptr},
      {{"--theme=Nord"}, "", 2, nullptr, "Nord"},
      {{"--theme", "nord", "--theme="}, "", 2, nullptr, ""},
      {{"--theme", "-x"}, "", 2, nullptr, "-x"},
      {{}, "bogus", 2, nullptr, "bogus"},
      {{"--verbose"}, "Nord", 2, nullptr, "Nord"},
  };
  const std::string list = theme_list();
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.args) + " VANTLE_THEME=" + r.env);
    set_env("VANTLE_THEME", r.env);
    // Theme and design are process-wide, so without this reset a row could pass on what the row
    // before it had set.
    vn_theme_active_ref() = nullptr;
    xf::design_ref() = xf::Design{};
    EXPECT_EQ(parse(r.args), r.rc);
    // On an error the record must hold no theme, even where an earlier "--theme nord" was valid by
    // itself.
    EXPECT_EQ(opts.theme, r.theme);
    EXPECT_EQ(out, "");
    if (r.unknown) {
      // An unknown theme is followed by the list of themes, where the other refusals print the
      // usage text.
      EXPECT_EQ(err, std::string("error: unknown theme '") + r.unknown + "'\n" + list);
    } else {
      EXPECT_EQ(err, "");
      // The parse fills opts, not g_opts, yet the accepted theme must also become the active one
      // for the process.
      EXPECT_EQ(vn_theme_active_ref(), r.theme);
      EXPECT_TRUE(xf::design_ref().enabled);
      // One colour channel of the background is enough to show that the design was filled from
      // this theme.
      EXPECT_EQ(xf::design_ref().bg.r, r.theme->bg.r);
    }
  }
}

// The process's options hold the active theme itself: what the parser sets there is
// what the widgets read, with no copy to fall out of step.
TEST_F(OptionsTest, TheActiveThemeIsTheProcessOptionsTheme) {
  // This test parses into the process-wide record, so the whole record is saved here and put back
  // at the end.
  const VnOptions saved = g_opts;
  // The addresses are compared, not the values: equal pointers in two separate variables would not
  // satisfy this.
  EXPECT_EQ(&vn_theme_active_ref(), &g_opts.theme);
  EXPECT_EQ(parse_into(g_opts, {"--theme", "nord"}), 0);
  EXPECT_EQ(vn_theme_active_ref(), vn_theme_find("nord"));
  // A direct assignment, without the parser, must show through the reference at once.
  g_opts.theme = vn_theme_find("dracula");
  EXPECT_EQ(vn_theme_active_ref(), vn_theme_find("dracula"));
  g_opts = saved;
  vn_theme_active_ref() = nullptr;
}

TEST_F(OptionsTest, NoThemeLeavesTheDesignOff) {
  EXPECT_EQ(parse({"--verbose"}), 0);
  EXPECT_EQ(vn_theme_active_ref(), nullptr);
  EXPECT_FALSE(xf::design_ref().enabled);
}

TEST_F(OptionsTest, RenderModeFromTheCommandLine) {
  struct Row {
    std::vector<std::string> args;
    int mode;
  };
  // "prerender" is accepted as another word for retained. The --prerender flag wins over
  // --render-mode even when that comes later; among several --render-mode options the last one
  // wins, and those after "--logic" are not read. In the last row "dirty" is valid but the walk
  // fails afterwards, so the mode may be set only once the walk has succeeded.
  const Row rows[] = {
      {{}, kUntouched},
      {{"--render-mode", "immediate"}, xf::kRenderImmediate},
      {{"--render-mode=dirty"}, xf::kRenderDirty},
      {{"--render-mode", "retained"}, xf::kRenderRetained},
      {{"--render-mode", "prerender"}, xf::kRenderRetained},
      {{"--prerender"}, xf::kRenderRetained},
      {{"--prerender", "--render-mode", "immediate"}, xf::kRenderRetained},
      {{"--render-mode=dirty", "--render-mode", "immediate"}, xf::kRenderImmediate},
      {{"--render-mode=dirty", "--logic", "--render-mode=immediate"}, xf::kRenderDirty},
      {{"--render-mode=dirty", "--bogus"}, kUntouched},  // an error leaves it alone
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.args));
    xf::render_mode_state() = kUntouched;
    // The result is not checked because the last row fails on purpose; only the mode left behind
    // matters.
    parse(r.args);
    EXPECT_EQ(xf::render_mode_state(), r.mode);
  }
  parse({"--render-mode", "prerender"});
  // The record keeps the word as it was typed, while the mode state holds the value it stands for.
  EXPECT_EQ(opts.render_mode, "prerender");
}

// Parses "--render-mode dirty" under VANTLE_RENDER_MODE=immediate and exits with the
// resulting mode (10 + the parse result if the parse fails).
[[noreturn]] void exit_with_parsed_mode() {
  set_env("VANTLE_RENDER_MODE", "immediate");
  // argv needs writable characters, so the arguments are strings of their own and not literals.
  // The count of 3 below leaves out the closing null.
  std::string a0 = "tarnscan", a1 = "--render-mode", a2 = "dirty";
  char* argv[] = {&a0[0], &a1[0], &a2[0], nullptr};
  VnOptions o;
  int rc = vn_options_parse(3, argv, kApp, kVersion, usage().app_line.c_str(), kAppOptions,
                            kLogFields, o);
  // The exit status is the only thing the parent checks, so it carries the mode. A refused command
  // line, with result 2, would show as 12.
  std::exit(rc == 0 ? xf::render_mode_state() : 10 + rc);
}

// The mode state's first use happens inside the parse, in a fresh child process.
TEST(OptionsFirstUse, CommandLineModeWinsOverEnvironment) {
  // The "threadsafe" style starts the test program again for the child. A plain fork would copy a
  // mode state that earlier tests have already used.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_with_parsed_mode(), ::testing::ExitedWithCode(xf::kRenderDirty), "");
}

}  // namespace
