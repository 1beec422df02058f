// The options every application of the framework accepts. vn_options_parse walks the
// command line once, fills g_opts, hands everything else to the application in `rest`,
// resolves the theme and the render mode and applies the design.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "frame/theme.h"

struct VnOptions {
  const VnTheme* theme = nullptr;  // null: built-in look; g_opts's is the active theme
  int width = 0;                   // --geometry; 0: the application's default
  int height = 0;
  bool fullscreen = false;
  std::string screenshot;   // non-empty: capture the window and exit
  int verbosity = 0;        // 1 --verbose, -1 --quiet
  std::string logging;      // non-empty: CSV log file
  double interval = 5.0;    // seconds between log samples
  std::string render_mode;  // verbatim --render-mode text
  bool prerender = false;
  std::vector<std::string> rest;  // arguments left for the application, in order
};

extern VnOptions g_opts;

// 0: go on; 1: help, version or theme list printed (exit 0); 2: error printed (exit 2).
int vn_options_parse(int argc, char** argv, const char* app, const char* version,
                     const char* usage_line, const std::vector<std::string>& app_options,
                     const std::vector<std::string>& log_fields, VnOptions& out);

// vn_options_parse with its printing sent to `out_stream` (help, version, theme list)
// and `err_stream` (errors) instead of stdout and stderr.
int vn_options_parse_streams(std::FILE* out_stream, std::FILE* err_stream, int argc, char** argv,
                             const char* app, const char* version, const char* usage_line,
                             const std::vector<std::string>& app_options,
                             const std::vector<std::string>& log_fields, VnOptions& out);

// The complete usage text, ending in a newline.
std::string vn_options_usage(const char* app, const char* usage_line,
                             const std::vector<std::string>& log_fields);
