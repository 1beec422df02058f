// Text for standard output and standard error. Text in the program is UTF-8 bytes; a
// Windows console shows such bytes in its own code page, so there it is handed over as
// UTF-16 instead. Anything else (a terminal on POSIX, a file, a pipe) gets the bytes.
#pragma once

#include <cstddef>
#include <cstdio>

// Writes `len` bytes of UTF-8 text to `stream` (stdout or stderr). When the stream is
// a Windows console, whatever the stream holds is flushed first and the text goes to
// the console as UTF-16, each invalid byte or unpaired surrogate shown as U+FFFD;
// otherwise the bytes go into the stream's buffer unchanged. False on a write error,
// with errno set; a buffered write error shows only at the next fflush, as with fwrite.
bool platform_console_write(std::FILE* stream, const char* text, std::size_t len);
