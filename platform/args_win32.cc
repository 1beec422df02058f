// Windows arguments from the UTF-16 command line (GetCommandLineW, split by
// CommandLineToArgvW with the same quoting rules the runtime library uses), each turned
// into UTF-8. The narrow argv main receives has been through the ANSI code page, which
// turns every character it lacks into '?'.
#include "platform/win32.h"

#include <shellapi.h>

#include <utility>

#include "platform/args.h"

bool win32_command_line_args(const wchar_t* command_line, std::vector<std::string>& out) {
  out.clear();
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(command_line, &n);
  if (!wide) return false;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    std::string arg;
    ok = win32_narrow(wide[i], std::char_traits<wchar_t>::length(wide[i]), arg);
    out.push_back(std::move(arg));
  }
  LocalFree(wide);
  if (!ok) out.clear();
  return ok;
}

std::vector<std::string> platform_args_utf8(int argc, char** argv) {
  std::vector<std::string> out;
  // NOTE: an empty command line would make CommandLineToArgvW name the program file
  // instead; the process's own command line always holds at least its name.
  const wchar_t* line = GetCommandLineW();
  if (line && *line && win32_command_line_args(line, out) && !out.empty()) return out;
  out.clear();
  for (int i = 0; i < argc; ++i) out.emplace_back(argv[i] ? argv[i] : "");
  return out;
}
