// The actions behind the window's buttons and directory entry, and how a Result is
// shown: printed on the console exactly as a console run prints it, put into the text
// view, with a status line and a one-line summary. Runs on the event-loop thread;
// gui_window_app hands the actions to the window.
#include "app/gui_actions.h"

#include <algorithm>
#include <cstdio>

#include "app/format.h"
#include "app/report.h"
#include "app/result.h"
#include "app/selftest.h"
#include "widgets/window.h"

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Puts `text` into the view (cut to its max_length by set_text) when the window exists.
void set_view(const std::string& text) {
  if (g_view) g_view->set_text(text);
}

void set_label(GtkLabel* label, const std::string& text) {
  if (label) label->set_text(text);
}

// The `err` lines the window shows: all but those meant for the console alone.
std::size_t shown_err(const Result& r) {
  return r.err.size() - std::min(r.console_err, r.err.size());
}

}  // namespace

std::string sanitize_display(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u != 9 && u != 10 && (u < 32 || u > 126)) c = '?';
  }
  return out;
}

std::string trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::vector<std::string> gui_scan_args(const std::string& dir, const std::string& top,
                                       const std::string& minsize) {
  const std::string d = trim(dir);
  const std::string n = trim(top);
  const std::string m = trim(minsize);
  return {d.empty() ? "." : d, "-n", n.empty() ? "10" : n, "--min-size", m.empty() ? "0" : m};
}

std::string gui_view_text(const Result& r) {
  std::string text;
  for (const std::string& line : r.out) text += sanitize_display(line) + "\n";
  for (std::size_t i = 0; i < shown_err(r); ++i) text += sanitize_display(r.err[i]) + "\n";
  return text;
}

std::string gui_summary(const Result& r) {
  std::string line;
  if (shown_err(r) > 0) {
    line = r.err[shown_err(r) - 1];
  } else if (!r.out.empty()) {
    line = r.out.front();
  }
  if (line.size() > kSummaryMax) line.resize(kSummaryMax);
  return sanitize_display(line);
}

void run_gui_action() {
  const std::string empty;
  const std::vector<std::string> args = gui_scan_args(
      g_dir_entry ? g_dir_entry->text : empty, g_top_entry ? g_top_entry->text : empty,
      g_minsize_entry ? g_minsize_entry->text : empty);
  const Result r = logic_run(args);
  show_result(r, fmt("scan: rc %d", r.rc));
}

void run_selftest_action() {
  const Result r = selftest_result();
  show_result(r, fmt("selftest: rc %d", r.rc));
}

void show_result(const Result& result, const std::string& status) {
  print_result(result);
  set_view(gui_view_text(result));
  set_label(g_status_label, sanitize_display(status));
  set_label(g_summary_label, gui_summary(result));
}

void show_mock(const std::string& message) {
  Result r = mock_result();
  const std::string held = print_result_last_held(r);
  set_view(gui_view_text(r) + sanitize_display(held) + "\n");
  set_label(g_status_label, message);
  set_label(g_summary_label, sanitize_display(held));
}

VnWindowApp gui_window_app(const VnTheme* theme) {
  VnWindowApp app;
  app.theme = theme;
  app.scan = run_gui_action;
  app.selftest = run_selftest_action;
  app.show_mock = show_mock;
  return app;
}
