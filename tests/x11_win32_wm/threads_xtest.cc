// The layer driven from two threads: a window resized from outside while another thread
// captures it under the display lock, window functions called from a thread that does
// not own the window, and windows destroyed or the display closed from such a thread.
// The thread that creates a window keeps pumping its messages, as the GUI thread does.
// It maps windows and raises one, so it takes the whole Wine desktop; and its windows
// stay managed by Wine (a program of its own, which the test command leaves out of its
// unmanaged list), since Wine passes an outside resize on only for a managed window.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/x11_win32/x11_fixture.h"

namespace {

constexpr uint32_t kBackground = 0x336699;
constexpr uint32_t kPaint = 0x996633;

// Ends the test program with a message when it is not destroyed within `seconds`: two
// threads that deadlock would otherwise hang the run until the harness gives up.
class Watchdog {
 public:
  Watchdog(const char* what, int seconds)
      : thread_([this, what, seconds] {
          std::unique_lock<std::mutex> lock(mu_);
          if (cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
          std::fprintf(stderr, "%s: no progress within %d s: the threads deadlocked\n", what,
                       seconds);
          std::fflush(stderr);
          std::_Exit(1);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// Runs `call` on a second thread while this thread, which owns the windows, keeps taking
// events and waiting for messages as the GUI does; then pumps once more, so that what
// the call left for this thread's windows has run.
void beside_event_loop(const std::function<void()>& call) {
  Watchdog watchdog("window call from a second thread", 60);
  std::atomic<bool> done{false};
  std::thread other([&] {
    call();
    done = true;
  });
  while (!done) {
    while (XPending(g_display)) {
      XEvent event;
      XNextEvent(g_display, &event);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  other.join();
  XPending(g_display);
}

// The client area of a Win32 window.
SIZE client_size(HWND hwnd) {
  RECT rc = {};
  GetClientRect(hwnd, &rc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

SIZE store_size(Window w) {
  unsigned width = 0, height = 0;
  XGetGeometry(g_display, w, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr);
  return SIZE{LONG(width), LONG(height)};
}

class ThreadsTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    window_ = XCreateSimpleWindow(display_, 1, 30, 30, 300, 200, 0, 0, kBackground);
    ASSERT_NE(window_, 0u) << "no window: is DISPLAY set?";
    hwnd_ = drawable_find(window_)->hwnd;
  }

  Window window_ = 0;
  HWND hwnd_ = nullptr;
};

constexpr wchar_t kXdotool[] = L"Z:\\usr\\bin\\xdotool";

// The X window behind `hwnd` under Wine, or 0.
ULONG_PTR x_window_of(HWND hwnd) {
  return reinterpret_cast<ULONG_PTR>(GetPropW(hwnd, L"__wine_x11_whole_window"));
}

// True when a window can be resized from outside: under Wine, with xdotool installed.
bool desktop_available(HWND hwnd) {
  return x_window_of(hwnd) && GetFileAttributesW(kXdotool) != INVALID_FILE_ATTRIBUTES;
}

// Resizes a window from outside the process, as a window manager does: xdotool, a native
// program that Wine can start, resizes the X window behind `hwnd` to each size in turn.
bool desktop_resize(HWND hwnd, const std::vector<SIZE>& sizes) {
  const std::wstring id = std::to_wstring(x_window_of(hwnd));
  std::wstring command = kXdotool;
  for (const SIZE& s : sizes)
    command += L" windowsize " + id + L" " + std::to_wstring(s.cx) + L" " + std::to_wstring(s.cy) +
               L" sleep 0.02";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(kXdotool, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  // NOTE: Wine gives no waitable handle for a native process; callers watch the window.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// A window manager resizes the window (the GUI thread gets WM_SIZE while it waits in
// XNextEvent) while the companion thread captures it the way the screenshot does. What
// the companion sees under the lock must hold still, and every pixel must be one that
// was drawn.
TEST_F(ThreadsTest, OutsideResizeWaitsForTheDisplayLock) {
  XSelectInput(display_, window_, ExposureMask | StructureNotifyMask);
  XMapWindow(display_, window_);
  XSync(display_, True);
  std::vector<SIZE> sizes;
  for (int i = 0; i < 40; i++) sizes.push_back(SIZE{300 + 37 * (i % 7), 200 + 23 * (i % 5)});
  const SIZE last = {333, 222};  // no other size of the list
  sizes.push_back(last);
  if (!desktop_available(hwnd_)) GTEST_SKIP() << "needs Wine and xdotool";
  const DWORD gui = GetCurrentThreadId();
  Watchdog watchdog("outside resize", 120);
  std::atomic<bool> done{false};
  std::atomic<int> captures{0}, moved{0}, failed{0}, foreign{0};

  std::thread desktop([&] {
    if (desktop_resize(hwnd_, sizes)) {
      for (int i = 0; i < 3000; i++) {  // at most 60 s
        SIZE c = client_size(hwnd_);
        if (c.cx == last.cx && c.cy == last.cy) break;
        Sleep(20);
      }
    }
    done = true;
    PostThreadMessageW(gui, WM_QUIT, 0, 0);  // wakes XNextEvent with a close request
  });
  std::thread companion([&] {
    while (!done) {
      XLockDisplay(display_);
      XWindowAttributes before, after;
      XGetWindowAttributes(display_, window_, &before);
      XSync(display_, False);
      Sleep(2);  // holds the lock while the desktop goes on resizing
      XImage* image = XGetImage(display_, window_, 0, 0, unsigned(before.width),
                                unsigned(before.height), AllPlanes, ZPixmap);
      XGetWindowAttributes(display_, window_, &after);
      if (after.width != before.width || after.height != before.height) moved++;
      if (!image) {
        failed++;
      } else {
        for (int y = 0; y < image->height; y += 7)
          for (int x = 0; x < image->width; x += 7) {
            unsigned long p = XGetPixel(image, x, y);
            if (p != kBackground && p != kPaint) foreign++;
          }
        XDestroyImage(image);
      }
      XUnlockDisplay(display_);
      captures++;
      Sleep(2);
    }
  });
  for (;;) {  // the GUI: waits in XNextEvent and repaints after every resize
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == ClientMessage && done) break;
    if (event.type != ConfigureNotify) continue;
    GC gc = VNXDefaultGC(display_, 0);
    XSetForeground(display_, gc, kPaint);
    XFillRectangle(display_, window_, gc, 0, 0, unsigned(event.xconfigure.width),
                   unsigned(event.xconfigure.height));
    XFlush(display_);
  }
  desktop.join();
  companion.join();
  EXPECT_GT(captures.load(), 0);
  EXPECT_EQ(moved.load(), 0) << "the store changed while another thread held the lock";
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(foreign.load(), 0) << "pixels that nobody drew";
  SIZE client = client_size(hwnd_), store = store_size(window_);
  EXPECT_EQ(client.cx, last.cx);
  EXPECT_EQ(client.cy, last.cy);
  EXPECT_EQ(store.cx, client.cx);
  EXPECT_EQ(store.cy, client.cy);
}

// Every window function may be called from any thread: from a thread that does not own
// the window it returns at once with the owner's answer, and its effect is there once
// the owner has pumped its messages.
TEST_F(ThreadsTest, WindowCallsFromAnotherThreadReachTheOwner) {
  XSelectInput(display_, window_, StructureNotifyMask);
  const struct {
    const char* name;
    std::function<int()> call;
    int result;
    std::function<bool()> done;  // the effect, checked on the owner
  } kRows[] = {
      {"XStoreName", [&] { return XStoreName(display_, window_, "na\xc3\xafve"); }, 1,
       [&] {
         wchar_t title[16] = {};
         GetWindowTextW(hwnd_, title, 16);
         return std::wstring(title) == L"na\u00efve";
       }},
      {"XMoveWindow", [&] { return XMoveWindow(display_, window_, 70, 60); }, 1,
       [&] {
         RECT r;
         GetWindowRect(hwnd_, &r);
         return r.left == 70 && r.top == 60;
       }},
      {"XResizeWindow", [&] { return XResizeWindow(display_, window_, 260, 170); }, 1,
       [&] {
         SIZE c = client_size(hwnd_), s = store_size(window_);
         return c.cx == 260 && c.cy == 170 && s.cx == 260 && s.cy == 170;
       }},
      {"XMoveResizeWindow", [&] { return XMoveResizeWindow(display_, window_, 90, 80, 310, 190); },
       1,
       [&] {
         RECT r;
         GetWindowRect(hwnd_, &r);
         SIZE c = client_size(hwnd_), s = store_size(window_);
         return r.left == 90 && r.top == 80 && c.cx == 310 && c.cy == 190 && s.cx == 310 &&
                s.cy == 190;
       }},
      {"XMapWindow", [&] { return XMapWindow(display_, window_); }, 1,
       [&] { return IsWindowVisible(hwnd_) != FALSE; }},
      {"XRaiseWindow", [&] { return XRaiseWindow(display_, window_); }, 1,
       [&] { return IsWindowVisible(hwnd_) != FALSE; }},
      {"XUnmapWindow", [&] { return XUnmapWindow(display_, window_); }, 1,
       [&] { return IsWindowVisible(hwnd_) == FALSE; }},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    int result = -1;
    beside_event_loop([&] { result = row.call(); });
    EXPECT_EQ(result, row.result);
    EXPECT_TRUE(row.done());
  }
}

// Titles and sizes from a second thread, many times over, while the owner waits for
// events: neither thread may wait for the other while it holds the display lock.
TEST_F(ThreadsTest, NamingAndResizingFromAnotherThreadDoesNotDeadlock) {
  XSelectInput(display_, window_, ExposureMask | StructureNotifyMask);
  beside_event_loop([&] {
    for (int i = 0; i < 40; i++) {
      XStoreName(display_, window_, ("title " + std::to_string(i)).c_str());
      XMoveResizeWindow(display_, window_, 20 + i, 20, unsigned(200 + 3 * i), unsigned(150 + i));
    }
  });
  wchar_t title[32] = {};
  GetWindowTextW(hwnd_, title, 32);
  EXPECT_STREQ(title, L"title 39");
  SIZE client = client_size(hwnd_), store = store_size(window_);
  EXPECT_EQ(client.cx, 200 + 3 * 39);
  EXPECT_EQ(client.cy, 150 + 39);
  EXPECT_EQ(store.cx, client.cx);
  EXPECT_EQ(store.cy, client.cy);
}

// XDestroyWindow from a thread that does not own the window: the window goes when its
// owner next pumps, and until then none of its messages reach the entry.
TEST_F(ThreadsTest, DestroyFromAnotherThreadDestroysOnTheOwner) {
  Watchdog watchdog("XDestroyWindow from a second thread", 60);
  int result = -1;
  std::thread([&] { result = XDestroyWindow(display_, window_); }).join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(drawable_find(window_)->hwnd, nullptr);
  SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(150, 100));
  SIZE store = store_size(window_);
  EXPECT_EQ(store.cx, 300);
  EXPECT_EQ(store.cy, 200);
  XPending(display_);
  EXPECT_FALSE(IsWindow(hwnd_));
}

// XCloseDisplay from a thread that does not own the windows: they go when their owner
// next pumps, and a live old window never resizes the new window that took its XID.
TEST_F(ThreadsTest, CloseFromAnotherThreadDestroysOnTheOwner) {
  Watchdog watchdog("XCloseDisplay from a second thread", 60);
  std::thread([&] { XCloseDisplay(display_); }).join();
  display_ = XOpenDisplay(nullptr);
  Window again = XCreateSimpleWindow(display_, 1, 0, 0, 240, 160, 0, 0, kBackground);
  ASSERT_EQ(again, window_);
  XSelectInput(display_, again, StructureNotifyMask);
  SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(150, 100));
  SIZE store = store_size(again);
  EXPECT_EQ(store.cx, 240);
  EXPECT_EQ(store.cy, 160);
  EXPECT_EQ(XPending(display_), 0);
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_TRUE(IsWindow(drawable_find(again)->hwnd));
}

}  // namespace
