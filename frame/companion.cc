// The companion thread and its start-up: wake pipe, log, signal handlers, then a loop
// that writes a "sample" row every interval, takes the screenshot 2 s after start (or
// after the window armed it) and ends the process once a stop signal has been seen.
#include "frame/companion.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "frame/csv_log.h"
#include "frame/options.h"
#include "frame/screenshot.h"
#include "platform/console.h"
#include "platform/wake.h"

static_assert(std::atomic<std::int32_t>::is_always_lock_free,
              "the stop flag is written from a signal handler");

std::atomic<std::int32_t> g_vn_stop{0};
int g_vn_wait[2] = {-1, -1};

namespace {

constexpr double kSettleSeconds = 2.0;  // screenshot delay after the thread starts
constexpr double kArmPoll = 0.05;       // how often a held screenshot looks for its arming
constexpr double kMinInterval = 0.001;  // never more than 1,000 samples a second
constexpr double kIdleSeconds = 3600.0;
constexpr int kMaxTimeoutMs = 2147483647;
constexpr double kMaxTimeoutSeconds = 2147483.0;

// Who ends a screenshot run: nobody yet, the companion thread (a screenshot has begun:
// it is finished and reported before the process ends), or the GUI (its window closed
// first: no screenshot starts any more).
enum ShotOwner { kShotOpen = 0, kShotCompanion = 1, kShotGui = 2 };
std::atomic<int> g_shot_owner{kShotOpen};

// True from vn_hold_screenshot until vn_arm_screenshot.
std::atomic<bool> g_shot_held{false};

// SIGTERM and SIGINT: the flag and one byte, nothing else.
void on_stop_signal(int) {
  g_vn_stop.store(1);
  vn_wake_poke();
}

// Time until the earliest pending deadline (the screenshot due at `shot_at`, the next
// sample); an hour when nothing is pending or `next` is negative.
double wait_seconds(bool shot, double shot_at, bool sampling, double next, double el) {
  if (sampling && next < 0) return kIdleSeconds;
  if (shot && sampling) return (next < shot_at ? next : shot_at) - el;
  if (shot) return shot_at - el;
  if (sampling) return next - el;
  return kIdleSeconds;
}

void write_sample() {
  std::lock_guard<std::mutex> lock(g_log_mu);
  g_logger.log(vn_log_values(), "sample");
}

// Takes the end of the run for `owner`; false when the other side has it already.
bool shot_claim(int owner) {
  int open = kShotOpen;
  return g_shot_owner.compare_exchange_strong(open, owner) || open == owner;
}

// Waits until the process ends (the other thread is ending it).
[[noreturn]] void park() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

[[noreturn]] void finish(int status) {
  vn_close_logger();
  std::_Exit(status);
}

[[noreturn]] void take_screenshot(Display* display, Window window) {
  if (!shot_claim(kShotCompanion)) park();
  std::string err;
  XLockDisplay(display);
  bool ok = vn_screenshot_window(display, window, 0, 0, g_opts.screenshot, err);
  XUnlockDisplay(display);
  if (!ok) {
    const std::string line = "error: " + err + "\n";
    platform_console_write(stderr, line.data(), line.size());
    finish(1);
  }
  if (g_opts.verbosity >= 0) {
    const std::string line = "screenshot written to " + g_opts.screenshot + "\n";
    platform_console_write(stderr, line.data(), line.size());
  }
  finish(0);
}

}  // namespace

void vn_wake_poke() {
  platform_wake_write(g_vn_wait[1]);
}

int vn_wake_timeout_ms(double seconds) {
  if (!(seconds > 0)) return 0;
  if (seconds > kMaxTimeoutSeconds) return kMaxTimeoutMs;
  return static_cast<int>(seconds * 1000) + 1;
}

void vn_wait_for_signal(double seconds) {
  const int timeout_ms = vn_wake_timeout_ms(seconds);
  if (timeout_ms <= 0) return;
  platform_wake_wait(g_vn_wait[0], timeout_ms, g_vn_stop);
}

double vn_sample_next(double next, double el, double interval) {
  interval = std::max(interval, kMinInterval);
  next += interval;
  // Behind schedule (a stalled machine): restart from now instead of a burst of rows.
  if (el >= next) next = el + interval;
  return next;
}

void vn_start_common(Display* display, Window window) {
  if (g_opts.logging.empty() && g_opts.screenshot.empty()) return;
  int fds[2];
  if (platform_wake_pipe_create(fds)) {
    g_vn_wait[0] = fds[0];
    g_vn_wait[1] = fds[1];
  }
  if (!g_opts.logging.empty()) vn_open_log_or_exit();
  std::signal(SIGTERM, on_stop_signal);
  std::signal(SIGINT, on_stop_signal);
  std::thread(vn_common_thread, display, window).detach();
}

void vn_hold_screenshot() {
  g_shot_held.store(true);
}

void vn_arm_screenshot() {
  g_shot_held.store(false);
}

void vn_end_common() {
  if (!shot_claim(kShotGui)) park();
}

void vn_common_thread(Display* display, Window window) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  const bool shot = !g_opts.screenshot.empty();
  const bool sampling = !g_opts.logging.empty();
  const double interval = g_opts.interval;
  double next = 0;
  bool armed = !g_shot_held.load();
  double shot_at = kSettleSeconds;
  if (sampling) {
    write_sample();
    next = vn_sample_next(0, 0, interval);
  }
  for (;;) {
    if (g_vn_stop.load()) finish(0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    double el = static_cast<double>(ms.count()) / 1000.0;
    if (shot && !armed && !g_shot_held.load()) {
      armed = true;
      shot_at = el + kSettleSeconds;
    }
    if (shot && armed && el >= shot_at) take_screenshot(display, window);
    if (sampling && el >= next) {
      write_sample();
      next = vn_sample_next(next, el, interval);
    }
    double wait = wait_seconds(shot && armed, shot_at, sampling, next, el);
    // NOTE: the arming is looked for in short steps: the wake pipe is the signals' alone.
    if (shot && !armed) wait = std::min(wait, kArmPoll);
    if (wait > 0) vn_wait_for_signal(wait);
  }
}
