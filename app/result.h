// What every application operation returns. Operations never print; the console
// prints a Result (app/report.h) and the window shows it (app/gui_actions.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Result {
  std::vector<std::string> out;  // lines for standard output, without line ends
  std::vector<std::string> err;  // lines for standard error, without line ends
  std::int32_t rc = 0;           // 0 success, 1 failed self-test or set-up, 2 usage error
  // The last this many `err` lines are for the console alone (the directories a scan
  // could not read); the window leaves them out.
  std::size_t console_err = 0;
};
