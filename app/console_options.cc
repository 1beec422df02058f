// The console side of the framework's common options. The scan command can receive
// them unexamined (after "--logic run", or typed into the window's entries): options
// for the window and the event log are refused, --interval, --verbose and --quiet are
// checked and dropped, and --version ends the run with the console version line.
#include "app/console_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/format.h"
#include "app/result.h"

// Filters the argument list in one left-to-right pass, after a first look for help or version
// words. Names are compared by a shared matcher, and the first refused or invalid option ends the
// run at once with one error line and code 2, leaving the caller's list as it was. Only when the
// pass completes does the list of kept arguments replace the caller's, and only then is a version
// request answered, so an error wins over --version wherever it stands.
const std::vector<std::string> kTarnscanAppOptions = {"--logic",
                                                      "--logic=",
                                                      "--min-size",
                                                      "--min-size=",
                                                      "--selftest",
                                                      "--selftest=",
                                                      "--by-dir",
                                                      "--by-dir=",
                                                      "--json",
                                                      "--json=",
                                                      "--no-follow",
                                                      "--no-follow=",
                                                      "--one-file-system",
                                                      "--one-file-system=",
                                                      "--mft",
                                                      "--mft=",
                                                      "--exclude",
                                                      "--exclude=",
                                                      "--merge",
                                                      "--merge="};
const char kTarnscanUsageLine[] =
    "app options: --logic --min-size --selftest (common options come first; --logic ... is "
    "verbatim)";

namespace {

const char* const kGuiOptions[] = {"--theme", "--geometry", "--fullscreen", "--screenshot"};

// `arg` is `name` or `name=...`; `value` gets the text after '=' (or stays null).
bool matches_option(const std::string& arg, const char* name, const char** value) {
  // The length test must come before arg[n] is read. "--theme=x" yields "x", "--theme=" yields an
  // empty but non-null value, and "--themes" is no match. The value points into `arg`, so it lasts
  // only while that string is unchanged.
  const std::size_t n = std::strlen(name);
  if (arg.compare(0, n, name) != 0) return false;
  if (arg.size() == n) {
    *value = nullptr;
    return true;
  }
  if (arg[n] != '=') return false;
  *value = arg.c_str() + n + 1;
  return true;
}

bool is_info_option(const std::string& a) {
  return a == "--help" || a == "-h" || a == "--version";
}

// A valid interval: the whole text a number the way strtod reads it, > 0, <= 1e308.
bool read_interval(const char* text, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // Empty text is refused by the last test, since strtod then returns 0 with `end` at the
  // terminator. Infinity fails the upper bound. `*out` is written only on success.
  if (*end != '\0' || std::isnan(v) || v > 1e308 || !(v > 0)) return false;
  *out = v;
  return true;
}

// Returns true, the "run is over" answer, so that callers can return its result directly.
bool fail(Result& result, std::string line) {
  result.err.push_back(std::move(line));
  result.rc = 2;
  return true;
}

}  // namespace

bool console_precheck_logic(std::vector<std::string>& args, Result& result) {
  bool info = false;
  // Looked up before anything is dropped; it later keeps the verbose line out of a help or version
  // run.
  for (const std::string& a : args) info = info || is_info_option(a);

  int verbosity = 0;
  double interval = 5.0;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const char* value = nullptr;
    for (const char* gui : kGuiOptions) {
      if (matches_option(a, gui, &value))
        return fail(result,
                    fmt("tarnscan: error: console-only app: GUI option %s is not supported", gui));
    }
    if (matches_option(a, "--logging", &value)) {
      // Peeks at the next argument without advancing `i`, because both outcomes below end the run.
      if (!value && i + 1 < args.size()) value = args[i + 1].c_str();
      if (!value || !*value) return fail(result, "tarnscan: error: --logging needs a file");
      return fail(result,
                  "tarnscan: error: --logging not supported by this app: one-shot scan/report "
                  "on a user-supplied path; no time series");
    }
    if (matches_option(a, "--interval", &value)) {
      if (!value) {
        if (i + 1 >= args.size())
          return fail(result, "tarnscan: error: --interval needs a value (seconds > 0)");
        // Advancing `i` consumes the value too: {"--interval", "2", "src"} keeps only "src".
        value = args[++i].c_str();
      }
      if (!read_interval(value, &interval))
        return fail(result,
                    fmt("tarnscan: error: invalid --interval '%s' (want seconds > 0)", value));
      continue;
    }
    if (a == "--verbose") {
      // The last of --verbose and --quiet wins, since each overwrites the other.
      verbosity = 1;
    } else if (a == "--quiet") {
      verbosity = -1;
    } else {
      kept.push_back(a);
    }
  }
  // Done after the loop because `a` and `value` refer to strings inside `args`.
  args.swap(kept);

  if (info) {
    // Whichever comes first decides: --version is answered here, while help stays in `args` and is
    // left to the caller.
    for (const std::string& a : args) {
      if (a == "--version") {
        result.out.push_back("tarnscan 0.1.0");
        return true;
      }
      if (a == "--help" || a == "-h") return false;
    }
  }
  if (verbosity == 1)
    result.err.push_back(
        fmt("tarnscan: console options: logging=%s interval=%gs verbosity=1", "off", interval));
  return false;
}
