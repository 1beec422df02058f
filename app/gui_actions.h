// What the window's controls do: the Scan action built from the three entries, the
// self-test and example-data actions, and the routines that put a Result into the text
// view and the two message labels (and on the console, as a console run prints it).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/result.h"

struct VnTheme;      // frame/theme.h
struct VnWindowApp;  // widgets/window.h

// Longest summary line shown for a Result (the example summary is shown whole).
constexpr std::size_t kSummaryMax = 110;

// Copy of `text` with every byte other than tab, line feed and 32..126 replaced by "?";
// the length is kept.
std::string sanitize_display(const std::string& text);

// `text` without leading and trailing space, tab, carriage return and line feed.
std::string trim(const std::string& text);

// The argument list of a scan from the three entry texts: each trimmed, with ".", "10"
// and "0" standing in for an empty one.
std::vector<std::string> gui_scan_args(const std::string& dir, const std::string& top,
                                       const std::string& minsize);

// The text the view shows for `r`: every out line, then every err line, each sanitized
// and followed by a newline.
std::string gui_view_text(const Result& r);

// The summary of `r`: the last err line, else the first out line, else empty; cut to
// kSummaryMax bytes and sanitized.
std::string gui_summary(const Result& r);

// The Scan action: scans with the entries' texts and shows the result.
void run_gui_action();

// The self-test action: runs it and shows it with the status "selftest: rc N".
void run_selftest_action();

// Prints `result` like a console run, then fills the view, the status line (`status`,
// sanitized) and the summary line.
void show_result(const Result& result, const std::string& status);

// Runs the example data and shows it with `message` as the status; its last out line
// (the example summary) becomes the summary line in full.
void show_mock(const std::string& message);

// What gui_main is handed: `theme` and the actions above (the Scan action, the
// self-test action and show_mock).
VnWindowApp gui_window_app(const VnTheme* theme);
