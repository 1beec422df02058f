// The console handling of the common options that reach the scan command, and what
// the common-options parser is told about the application (console_options.cc).
#pragma once

#include <string>
#include <vector>

#include "app/result.h"

// The option names the parser keeps for the application ("--x=" stands for every
// "--x=..."), and its usage line.
extern const std::vector<std::string> kTarnscanAppOptions;
extern const char kTarnscanUsageLine[];

// Refuses, checks or drops the common options that reach the scan command. true: the
// run is over and `result` is final; false: go on with the kept `args`.
bool console_precheck_logic(std::vector<std::string>& args, Result& result);
