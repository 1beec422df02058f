// The one door to <windows.h>: sets the macros every Win32 file of the project wants
// first, then declares the text and path conversions the platform bodies share.
// Text inside the program is UTF-8 bytes; Win32 is called with UTF-16 (the W APIs).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

// NOTE: winsock2.h must come before windows.h (which would otherwise pull in the old
// winsock.h); with it every Win32 file may also use WSAPoll.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <string>
#include <vector>

// UTF-8 -> UTF-16. Invalid bytes become U+FFFD; false only when memory runs out.
bool win32_widen(const char* text, size_t len, std::wstring& out);
// UTF-16 -> UTF-8. Unpaired surrogates become U+FFFD.
bool win32_narrow(const wchar_t* text, size_t len, std::string& out);
// An absolute "\\?\" path for `path` (UTF-8, either slash), so that Win32 takes
// paths past MAX_PATH; no trailing separator except after a drive root.
bool win32_long_path(const char* path, std::wstring& out);
// The UTF-16 name for opening `path` (UTF-8): as given while it fits in MAX_PATH, so
// that device names ("NUL", "CON") keep their meaning, else the long form above.
bool win32_file_path(const char* path, std::wstring& out);
// Splits a UTF-16 command line the way the runtime library does and turns every
// argument into UTF-8 (unpaired surrogates become U+FFFD). False when it cannot.
bool win32_command_line_args(const wchar_t* command_line, std::vector<std::string>& out);
// Sets errno from GetLastError() for the error codes the program reports.
void win32_set_errno_from_last_error();
