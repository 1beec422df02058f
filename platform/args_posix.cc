// POSIX arguments are already bytes; text in the program is bytes too, so they are
// handed on unchanged.
#include "platform/args.h"

std::vector<std::string> platform_args_utf8(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 0; i < argc; ++i) out.emplace_back(argv[i] ? argv[i] : "");
  return out;
}
