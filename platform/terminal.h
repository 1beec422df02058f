// Whether a standard stream is a person's screen: a terminal on POSIX, a console window
// on Windows. Progress is drawn only there.
#pragma once

bool platform_stderr_is_terminal();
