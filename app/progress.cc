// The progress line: one thread that sleeps on a condition and, past the first half
// second, reads the counters the walk's workers publish. Start reading at
// progress_start().
#include "app/progress.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "app/format.h"
#include "app/scan.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace {

constexpr auto kQuiet = std::chrono::milliseconds(500);  // no line for shorter scans
constexpr auto kEvery = std::chrono::milliseconds(100);

// Writes `text` over what is on the line; `shown` is how long the last text was.
void put_line(const std::string& text, std::size_t* shown) {
  std::string line = "\r" + text;
  if (text.size() < *shown) line.append(*shown - text.size(), ' ');
  if (text.size() < *shown) line += "\r" + text;
  platform_console_write(stderr, line.data(), line.size());
  std::fflush(stderr);
  *shown = text.size();
}

void draw(ScanProgress& p) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t shown = 0;
  std::unique_lock<std::mutex> lock(p.mu);
  if (!p.cv.wait_for(lock, kQuiet, [&p] { return p.done; })) {
    do {
      const ScanState& s = scan_state();
      const double secs =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      put_line(fmt("scanning: %lld files, %s, %.1f s",
                   static_cast<long long>(s.seen_files.load(std::memory_order_relaxed)),
                   human_size(s.seen_bytes.load(std::memory_order_relaxed)).c_str(), secs),
               &shown);
    } while (!p.cv.wait_for(lock, kEvery, [&p] { return p.done; }));
  }
  if (shown > 0) {
    const std::string blank = "\r" + std::string(shown, ' ') + "\r";
    platform_console_write(stderr, blank.data(), blank.size());
    std::fflush(stderr);
  }
}

}  // namespace

void progress_start(ScanProgress& p) {
  if (!platform_stderr_is_terminal()) return;
  p.done = false;
  try {
    p.thread = std::thread(draw, std::ref(p));
  } catch (const std::system_error&) {
  }
}

void progress_stop(ScanProgress& p) {
  if (!p.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(p.mu);
    p.done = true;
  }
  p.cv.notify_all();
  p.thread.join();
}
