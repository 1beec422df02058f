// The age map window: the scan runs on a thread of its own (logic_run with --by-dir and
// the map's sink) while the shell's loop polls for its progress; then the tree is laid
// out for the directory shown and repainted on every change. Start at map_main.
#include "app/map_window.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "app/format.h"
#include "app/map_data.h"
#include "app/map_layout.h"
#include "app/map_view.h"
#include "app/report.h"
#include "app/result.h"
#include "app/scan.h"
#include "frame/companion.h"
#include "frame/options.h"
#include "render/style.h"
#include "widgets/window_shell.h"

namespace {

const char kTitle[] = "tarnscan - age map";
constexpr auto kProgressEvery = std::chrono::milliseconds(200);

using Clock = std::chrono::steady_clock;

struct MapRun {
  MapView view;
  // The scan, on `scanner` until `done`.
  MapSink sink;
  std::thread scanner;
  std::atomic<bool> done{false};
  Result report;
  Clock::time_point shown_progress;
};

void show_dir(MapView& v, std::int32_t dir) {
  v.shown = dir;
  std::printf("map: %s\n", map_dir_path(v.tree, dir).c_str());
  std::fflush(stdout);
  map_view_relayout(v);
  map_view_draw(v);
}

// The scan has ended: the tree, the report on standard output, the map.
void finish_scan(MapRun& r) {
  MapView& v = r.view;
  r.scanner.join();
  v.tree = map_tree_build(r.sink, v.top);
  v.scanning = false;
  if (!print_result(r.report)) report_write_error(errno);
  map_view_relayout(v);
  map_view_draw(v);
  vn_arm_screenshot();
}

// While scanning: the progress about five times a second; false once the map is shown.
bool on_idle(MapRun& r) {
  if (r.done.load()) {
    finish_scan(r);
    return false;
  }
  const Clock::time_point now = Clock::now();
  if (now - r.shown_progress >= kProgressEvery) {
    r.shown_progress = now;
    r.view.status->set_text(map_view_progress(r.view));
    map_view_draw(r.view);
  }
  return true;
}

// The top-level tile (a part of the directory shown) under (x, y), or -1.
std::int32_t part_at(const MapView& v, int x, int y) {
  for (std::size_t i = 0; i < v.tiles.size(); ++i) {
    const VnTile& p = v.pixels[i];
    if (v.tiles[i].depth != 0 || v.tiles[i].own_files) continue;
    if (x >= p.x1 && x < p.x2 && y >= p.y1 && y < p.y2) return v.tiles[i].dir;
  }
  return -1;
}

void go_up(MapView& v) {
  if (v.scanning || v.tree.dirs.empty()) return;
  const std::int32_t parent = v.tree.dirs[static_cast<std::size_t>(v.shown)].parent;
  if (parent >= 0) show_dir(v, parent);
}

// One event; false to end the run (Escape).
bool on_event(MapView& v, const XEvent& e) {
  switch (e.type) {
    case KeyPress: {
      XKeyEvent key = e.xkey;
      char text[32] = {0};
      KeySym keysym = 0;
      XLookupString(&key, text, 31, &keysym, nullptr);
      if (keysym == XK_Escape) return false;
      if (keysym == XK_BackSpace) go_up(v);
      break;
    }
    case ButtonPress:
      if (e.xbutton.button == Button3) go_up(v);
      if (e.xbutton.button == Button1 && !v.scanning) {
        const std::int32_t dir = part_at(v, e.xbutton.x, e.xbutton.y);
        if (dir >= 0) show_dir(v, dir);
      }
      break;
    case MotionNotify: {
      const int at = vn_tile_at(v.pixels, e.xmotion.x, e.xmotion.y);
      if (at != v.hovered && !v.scanning) {
        v.hovered = at;
        map_view_labels(v);
        map_view_draw(v);
      }
      break;
    }
    case Expose:
      if (!vn_shell_present(e.xexpose)) map_view_draw(v);
      break;
    case ConfigureNotify:
      if (e.xconfigure.width != v.width || e.xconfigure.height != v.height) {
        v.width = e.xconfigure.width;
        v.height = e.xconfigure.height;
        map_view_relayout(v);
        map_view_draw(v);
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

int map_main(const std::string& path, const VnTheme* theme) {
  VnShell shell;
  // A screenshot waits for the finished map; the log starts with the window.
  vn_hold_screenshot();
  if (!vn_shell_open(shell, kTitle, theme)) return 1;
  MapRun r;
  MapView& v = r.view;
  v.top = path;
  {
    SStyle_Manager styles(shell.display, shell.window, shell.screen, shell.gc);
    g_styles = &styles;
    vn_window_styles(styles, theme);
    map_view_init(v, shell, theme);

    ScanState& s = scan_state();
    s.stop.store(false);
    v.started = Clock::now();
    r.scanner = std::thread([&r] {
      WalkParams params;
      params.map_sink = &r.sink;
      r.report = logic_run({r.view.top, "--by-dir"}, params);
      r.done.store(true);
    });
    map_view_relayout(v);
    v.status->set_text(map_view_progress(v));
    map_view_draw(v);
    r.shown_progress = v.started;

    vn_shell_loop(
        shell, [&v](const XEvent& e) { return on_event(v, e); }, [&r] { return on_idle(r); });
    if (r.scanner.joinable()) {
      // Closed mid-scan: the workers stop before their next directory.
      s.stop.store(true);
      r.scanner.join();
      s.stop.store(false);
    }
    vn_shell_close(shell);
    map_view_free(v);
  }
  g_styles = nullptr;
  return 0;
}
