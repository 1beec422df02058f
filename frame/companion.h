// The companion thread of a GUI run with --logging or --screenshot: it samples the CSV
// log on schedule, captures the window once it has settled, and ends the process
// cleanly when SIGTERM or SIGINT arrives. Start reading at vn_start_common.
#pragma once

#include <atomic>
#include <cstdint>

#include <X11/Xlib.h>

// 1 once SIGTERM or SIGINT arrived (set by the signal handlers only).
extern std::atomic<std::int32_t> g_vn_stop;
// The wake-up pipe: [0] read end (watched by the thread), [1] write end (written by the
// handlers); -1 while there is no pipe.
extern int g_vn_wait[2];

// Called once by the GUI right after creating `window`, before it is mapped. Does
// nothing unless g_opts.logging or g_opts.screenshot is set; otherwise creates the wake
// pipe, opens the log (exit status 2 on refusal), installs the handlers and starts the
// detached thread.
void vn_start_common(Display* display, Window window);

// A window that is not ready to be captured when it opens (one that loads its content)
// calls vn_hold_screenshot before vn_start_common, and vn_arm_screenshot once it is: the
// screenshot is then taken when the window has settled after that, instead of after its
// start. The log and the stop signals are not held.
void vn_hold_screenshot();
void vn_arm_screenshot();

// Called by the GUI once its event loop has ended, before it closes the display. A
// screenshot that has begun is finished and reported first: the companion thread then
// ends the process, so this does not return. Otherwise no screenshot starts any more.
void vn_end_common();

// The thread body: samples, screenshots and stop handling; ends the process with
// _exit (0 after a stop signal or a written screenshot, 1 after a failed one).
[[noreturn]] void vn_common_thread(Display* display, Window window);

// The time of the sample after the one written at `el` (seconds since the thread
// started) that was due at `next`: one interval on, or one interval from now when the
// run fell behind (no burst of rows to catch up). An interval below one millisecond
// counts as one: the log never samples more often than 1,000 times a second.
double vn_sample_next(double next, double el, double interval);

// ---- the wake-up pipe g_vn_wait (made by platform_wake_pipe_create, platform/wake.h)

// Writes one byte of value 1 to g_vn_wait[1] when it is open; safe in a signal handler.
void vn_wake_poke();
// The wait's timeout in milliseconds: 0 when nothing is left, 2147483647 past 2147483 s,
// else the time left * 1000 truncated, plus 1.
int vn_wake_timeout_ms(double seconds);
// Waits up to `seconds` or until the read end of the wake pipe is readable; without a
// pipe sleeps in 5 ms steps. Returns early on nothing else but may return early.
void vn_wait_for_signal(double seconds);
