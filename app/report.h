// The scan command and what it turns the scan state into: the text report, the JSON
// document, the lines for unreadable directories, and the console printer (report.cc,
// json_report.cc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/result.h"
#include "app/scan.h"

// The scan command: options, walk, report. The walk starts from the settings of
// `base` (the map hands its collector in so), which the options change; its keep is
// always -n's number (10 by default).
Result logic_run(const std::vector<std::string>& args, const WalkParams& base = WalkParams());
// The current scan state as the lines of one JSON document (the scan command's
// --json): `dir` as typed, `top` files listed; `inputs`, when given, the paths of the
// documents a merge combined.
void add_json_report(Result& r, const std::string& dir, std::int32_t top,
                     const std::vector<std::string>* inputs = nullptr);
// The text report of the scan state for `dir`, `top` files listed, and the summaries
// by directory when the state has them.
void add_text_report(Result& r, const std::string& dir, std::int32_t top);
// The scan state's unreadable directories as `err` lines of `r` for the console
// ("tarnscan: cannot read P: reason", then how many more).
void add_unreadable_lines(Result& r);

// All out lines to stdout, flush, then all err lines to stderr, flush. false when
// standard output could not be written (errno says why).
bool print_result(const Result& r);
// Takes the last `out` line out of `r`, prints the rest as print_result does, then that
// line on standard output (the example's summary closes its output); returns the line.
// `written`, when given, is set as print_result's result.
std::string print_result_last_held(Result& r, bool* written = nullptr);
// What a console run does when print_result failed: "tarnscan: write error: <reason>"
// on standard error; returns the exit status 1.
int report_write_error(int err);
