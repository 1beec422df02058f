// tarnscan's entry point: prepares Xlib for threads, lets the framework consume the
// common options, then ends the run at once, opens the window, runs a --logic command
// or runs the default scan, and exits with the status of what ran.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "app/console_options.h"
#include "app/gui_actions.h"
#include "app/map_window.h"
#include "app/progress.h"
#include "app/report.h"
#include "app/result.h"
#include "app/selftest.h"
#include "frame/csv_log.h"
#include "frame/options.h"
#include "frame/theme.h"
#include "platform/args.h"
#include "widgets/window.h"

// The theme the window uses (null: built-in look): the active theme the options parser
// chose, read where it is held.
const VnTheme* const& g_theme = vn_theme_active_ref();

namespace {

int run_scan(const std::vector<const char*>& rest, std::size_t first) {
  std::vector<std::string> args(rest.begin() + static_cast<std::ptrdiff_t>(first), rest.end());
  ScanProgress progress;
  progress_start(progress);
  Result r = logic_run(args);
  progress_stop(progress);
  if (!print_result(r)) return report_write_error(errno);
  return r.rc;
}

int run_logic(const std::vector<const char*>& rest) {
  const std::string cmd = rest.size() > 2 ? rest[2] : "";
  if (rest.size() > 2 && cmd == "mock") {
    Result r = mock_result();
    bool written = false;
    print_result_last_held(r, &written);
    if (!written) return report_write_error(errno);
    return r.rc;
  }
  if (rest.size() > 2 && cmd == "selftest") {
    Result r = selftest_result();
    if (!print_result(r)) return report_write_error(errno);
    return r.rc;
  }
  if (rest.size() > 2 && cmd == "run") return run_scan(rest, 3);
  std::fputs("tarnscan: unknown logic command\n", stderr);
  return 2;
}

// tarnscan --map [PATH]: the age map, which needs a display.
int run_map(const std::vector<const char*>& rest) {
  if (rest.size() > 3 || (rest.size() == 3 && rest[2][0] == '-')) {
    std::fputs("tarnscan: usage: tarnscan --map [PATH] (a PATH that begins with - as ./-x)\n",
               stderr);
    return 2;
  }
  if (!std::getenv("DISPLAY")) {
    std::fputs("tarnscan: --map needs a display (DISPLAY is not set)\n", stderr);
    return 2;
  }
  return map_main(rest.size() == 3 ? rest[2] : ".", g_theme);
}

}  // namespace

int main(int argc, char** argv) {
  XInitThreads();
  // The arguments as UTF-8 (on Windows read again from the UTF-16 command line); they
  // live until the process ends, as the options parsed from them do.
  static std::vector<std::string> args;
  static std::vector<char*> arg_ptrs;
  args = platform_args_utf8(argc, argv);
  arg_ptrs.clear();
  for (std::string& a : args) arg_ptrs.push_back(&a[0]);
  arg_ptrs.push_back(nullptr);
  argc = static_cast<int>(args.size());
  argv = arg_ptrs.data();
  // The scan's options, and the age map's "--map".
  std::vector<std::string> app_options = kTarnscanAppOptions;
  app_options.insert(app_options.end(), {"--map", "--map="});
  const int parsed = vn_options_parse(argc, argv, "tarnscan", "1.0.0", kTarnscanUsageLine,
                                      app_options, kVnLogFields, g_opts);
  if (parsed == 1) return 0;
  if (parsed == 2) return 2;

  static std::vector<const char*> vn_rest;
  vn_rest.clear();
  vn_rest.push_back(argc > 0 ? argv[0] : "tarnscan");
  for (const std::string& a : g_opts.rest) vn_rest.push_back(a.c_str());

  const std::size_t n = vn_rest.size();
  if (n == 1 && std::getenv("DISPLAY")) return gui_main(gui_window_app(g_theme));
  if (n >= 2 && std::string(vn_rest[1]) == "--logic") return run_logic(vn_rest);
  if (n >= 2 && std::string(vn_rest[1]) == "--map") return run_map(vn_rest);
  return run_scan(vn_rest, 1);
}
