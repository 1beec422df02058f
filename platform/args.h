// The program's arguments as UTF-8 text, whatever the system hands main: on POSIX the
// bytes of argv as they are; on Windows the command line read again as UTF-16, so that
// neither the code page nor a manifest decides which names survive.
#pragma once

#include <string>
#include <vector>

// argv[0] first, then every argument, in order. On Windows `argc` and `argv` are used
// only when the wide command line cannot be read.
std::vector<std::string> platform_args_utf8(int argc, char** argv);
