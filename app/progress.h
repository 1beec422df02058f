// The progress line of a console scan: when standard error is a terminal and the scan
// has run for half a second, one line there shows the files and bytes counted so far
// and the seconds elapsed, redrawn ten times a second at most, and erased before the
// report is printed. Anywhere else nothing of it is written.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

struct ScanProgress {
  std::thread thread;
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
};

// Starts drawing from the scan state's counters (nothing when standard error is no
// terminal, or no thread can be had).
void progress_start(ScanProgress& p);
// Stops drawing and erases the line; returns once it is gone.
void progress_stop(ScanProgress& p);
