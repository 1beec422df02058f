// The common options: one walk over the command line that fills VnOptions, keeps the
// application's own arguments in `rest`, then resolves the theme (command line, then
// VANTLE_THEME), the render mode and the design. Start at vn_options_parse_streams.
#include "frame/options.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/render_mode.h"
#include "platform/console.h"

VnOptions g_opts;

const VnTheme*& vn_theme_active_ref() {
  return g_opts.theme;
}

namespace {

constexpr int kGeometryMinW = 200;
constexpr int kGeometryMaxW = 7680;
constexpr int kGeometryMinH = 150;
constexpr int kGeometryMaxH = 4320;

const char kCommonBlock[] =
    "common options:\n"
    "  --help                 show this help and exit 0 (no GUI)\n"
    "  --version              print app name + version and exit 0\n"
    "  --theme <name>         color theme (bare --theme lists themes, exit 0)\n"
    "  --theme=<name>         same; VANTLE_THEME env fallback, CLI wins\n"
    "  --geometry WxH         window size, 200x150..7680x4320\n"
    "  --fullscreen           fullscreen window\n"
    "  --screenshot FILE.png  capture own window after settle, then exit\n"
    "  --verbose / --quiet    log verbosity\n"
    "  --render-mode MODE     immediate|dirty|retained (default retained;\n"
    "                         VANTLE_RENDER_MODE env fallback)\n"
    "  --prerender            retained + warm caches on first frame\n";

bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// `arg` is `name` itself or `name` followed by "=" and a value.
bool is_option(const char* arg, const char* name) {
  std::size_t n = std::strlen(name);
  return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

// The value of the option at argv[i]: the text after its first "=", or else the next
// argument, whatever it looks like (i then moves onto it). False when there is none.
bool take_value(int argc, char** argv, int& i, std::string& value) {
  if (const char* eq = std::strchr(argv[i], '=')) {
    value = eq + 1;
    return true;
  }
  if (i + 1 >= argc) return false;
  value = argv[++i];
  return true;
}

// WxH with nothing after the height. NOTE: the numbers are scanned as long long so that
// a value too large for an int is rejected instead of wrapping into the valid range.
bool parse_geometry(const std::string& value, int& w, int& h) {
  long long lw = 0;
  long long lh = 0;
  char extra = 0;
  if (std::sscanf(value.c_str(), "%lldx%lld%c", &lw, &lh, &extra) != 2) return false;
  if (lw < kGeometryMinW || lw > kGeometryMaxW || lh < kGeometryMinH || lh > kGeometryMaxH)
    return false;
  w = static_cast<int>(lw);
  h = static_cast<int>(lh);
  return true;
}

bool is_app_option(const char* arg, const std::vector<std::string>& app_options) {
  for (const std::string& opt : app_options) {
    if (opt == arg) return true;
    if (!opt.empty() && opt.back() == '=' && starts_with(arg, opt.c_str())) return true;
  }
  return false;
}

// Messages that echo what was typed go out as the console shows them (UTF-16 on a
// Windows console), or as bytes anywhere else.
void put_text(std::FILE* stream, const std::string& text) {
  platform_console_write(stream, text.data(), text.size());
}

// Makes the theme named `key` the chosen one of `out` and the active one (one and the
// same for g_opts). An unknown key clears the choice and reports it, with the theme
// list, on `err_stream`.
bool select_theme(const char* key, std::FILE* err_stream, VnOptions& out) {
  const VnTheme* theme = vn_theme_find(key);
  out.theme = theme;
  if (!theme) {
    put_text(err_stream, std::string("error: unknown theme '") + key + "'\n");
    vn_theme_list(err_stream);
    return false;
  }
  vn_theme_active_ref() = theme;
  return true;
}

// Everything parse_args needs besides the arguments themselves.
struct ParseContext {
  std::FILE* out_stream;
  std::FILE* err_stream;
  const char* app;
  const char* version;
  const char* usage_line;
  const std::vector<std::string>& app_options;
  const std::vector<std::string>& log_fields;
  VnOptions& out;
};

// One option that takes a value (--geometry, --screenshot, --logging, --interval,
// --render-mode). Returns the message when the argument is refused, else "".
std::string take_value_option(const ParseContext& c, int argc, char** argv, int& i) {
  const char* arg = argv[i];
  std::string v;
  VnOptions& out = c.out;
  if (is_option(arg, "--geometry")) {
    if (!take_value(argc, argv, i, v)) return "--geometry needs WxH";
    if (!parse_geometry(v, out.width, out.height))
      return "invalid --geometry '" + v + "' (want WxH, 200x150..7680x4320)";
  } else if (is_option(arg, "--screenshot")) {
    if (!take_value(argc, argv, i, v) || v.empty()) return "--screenshot needs a file";
    out.screenshot = v;
  } else if (is_option(arg, "--logging")) {
    if (c.log_fields.empty()) return "--logging not supported by this app";
    if (!take_value(argc, argv, i, v) || v.empty()) return "--logging needs a file";
    out.logging = v;
  } else if (is_option(arg, "--interval")) {
    if (c.log_fields.empty())
      return "--interval not supported by this app (logging is N/A, see README)";
    if (!take_value(argc, argv, i, v)) return "--interval needs seconds";
    char* end = nullptr;
    out.interval = std::strtod(v.c_str(), &end);
    if (end == v.c_str() || *end != '\0' || !(out.interval > 0))  // NaN fails the comparison
      return "invalid --interval '" + v + "' (must be a number > 0)";
  } else {  // --render-mode
    if (!take_value(argc, argv, i, v) || v.empty())
      return "--render-mode needs immediate|dirty|retained";
    if (v != "immediate" && v != "dirty" && v != "retained" && v != "prerender")
      return "invalid --render-mode '" + v + "' (want immediate|dirty|retained)";
    out.render_mode = v;
  }
  return "";
}

bool is_value_option(const char* arg) {
  return is_option(arg, "--geometry") || is_option(arg, "--screenshot") ||
         is_option(arg, "--logging") || is_option(arg, "--interval") ||
         is_option(arg, "--render-mode");
}

// The pass over argv[1..]: 0 when it ran to the end or reached "--logic", 1 after
// printing help, version or the theme list, 2 after printing an error.
int parse_args(const ParseContext& c, int argc, char** argv) {
  VnOptions& out = c.out;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    std::string error;
    if (std::strcmp(arg, "--logic") == 0) {
      out.rest.insert(out.rest.end(), argv + i, argv + argc);
      return 0;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(vn_options_usage(c.app, c.usage_line, c.log_fields).c_str(), c.out_stream);
      return 1;
    } else if (std::strcmp(arg, "--version") == 0) {
      std::fprintf(c.out_stream, "%s %s\n", c.app, c.version);
      return 1;
    } else if (is_option(arg, "--theme")) {
      const char* key = arg + std::strlen("--theme=");
      if (arg[std::strlen("--theme")] == '\0') {
        if (i + 1 >= argc || starts_with(argv[i + 1], "--")) {
          vn_theme_list(c.out_stream);
          return 1;
        }
        key = argv[++i];
      }
      if (!select_theme(key, c.err_stream, out)) return 2;
    } else if (std::strcmp(arg, "--fullscreen") == 0) {
      out.fullscreen = true;
    } else if (std::strcmp(arg, "--verbose") == 0) {
      out.verbosity = 1;
    } else if (std::strcmp(arg, "--quiet") == 0) {
      out.verbosity = -1;
    } else if (std::strcmp(arg, "--prerender") == 0) {
      out.prerender = true;
    } else if (is_value_option(arg)) {
      error = take_value_option(c, argc, argv, i);
    } else if (starts_with(arg, "--") && !is_app_option(arg, c.app_options)) {
      error = std::string("unknown option ") + arg;
    } else {
      out.rest.push_back(arg);
    }
    if (!error.empty()) {
      put_text(c.err_stream,
               "error: " + error + "\n" + vn_options_usage(c.app, c.usage_line, c.log_fields));
      return 2;
    }
  }
  return 0;
}

}  // namespace

int vn_options_parse_streams(std::FILE* out_stream, std::FILE* err_stream, int argc, char** argv,
                             const char* app, const char* version, const char* usage_line,
                             const std::vector<std::string>& app_options,
                             const std::vector<std::string>& log_fields, VnOptions& out) {
  ParseContext c{out_stream, err_stream, app, version, usage_line, app_options, log_fields, out};
  if (int rc = parse_args(c, argc, argv)) return rc;

  if (!out.theme) {
    const char* env = std::getenv("VANTLE_THEME");
    if (env && *env && !select_theme(env, err_stream, out)) return 2;
  }

  // Touching the state first lets it read VANTLE_RENDER_MODE, so the command line wins.
  if (out.prerender || out.render_mode == "prerender") {
    xf::render_mode_state() = xf::kRenderRetained;
  } else if (!out.render_mode.empty()) {
    xf::render_mode_state() = xf::render_mode_from_text(out.render_mode.c_str());
  }

  vn_apply_design(out.theme);
  return 0;
}

int vn_options_parse(int argc, char** argv, const char* app, const char* version,
                     const char* usage_line, const std::vector<std::string>& app_options,
                     const std::vector<std::string>& log_fields, VnOptions& out) {
  return vn_options_parse_streams(stdout, stderr, argc, argv, app, version, usage_line, app_options,
                                  log_fields, out);
}

std::string vn_options_usage(const char* app, const char* usage_line,
                             const std::vector<std::string>& log_fields) {
  std::string text = std::string("usage: ") + app + " [common options] [app options]\n";
  if (usage_line && *usage_line) text += std::string(usage_line) + "\n";
  text += kCommonBlock;
  if (log_fields.empty()) {
    text +=
        "  --logging/--interval   not supported by this app: one-shot file/content\n"
        "operation, no sampled state (see README)\n";
    return text;
  }
  text += "  --logging FILE.csv     CSV log (append; header timestamp,app,event";
  for (const std::string& field : log_fields) text += "," + field;
  text += ")\n  --interval SECONDS     logging sample interval (default 5, must be > 0)\n";
  return text;
}
