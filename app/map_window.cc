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

#include "app/map_data.h"
#include "app/map_layout.h"
#include "app/tarnscan.h"
#include "frame/companion.h"
#include "frame/options.h"
#include "frame/theme.h"
#include "render/card.h"
#include "render/draw.h"
#include "render/style.h"
#include "widgets/label.h"
#include "widgets/window_shell.h"

namespace {

const char kTitle[] = "tarnscan - age map";
constexpr auto kProgressEvery = std::chrono::milliseconds(200);
constexpr int kMargin = 10;
constexpr int kLine = 22;
constexpr int kSwatch = 14;

using Clock = std::chrono::steady_clock;

struct MapView {
  VnShell* shell = nullptr;
  std::string top;
  // The scan, on `scanner` until `done`.
  MapSink sink;
  std::thread scanner;
  std::atomic<bool> done{false};
  Result report;
  Clock::time_point started;
  Clock::time_point shown_progress;
  bool scanning = true;
  // The map.
  MapTree tree;
  std::int32_t shown = 0;
  std::vector<MapTile> tiles;
  std::vector<VnTile> pixels;
  VnTile frame;
  int hovered = -1;
  int width = 0;
  int height = 0;
  unsigned long palette[kBucketCount] = {};
  unsigned long outline = 0;
  GtkLabel* title = nullptr;
  GtkLabel* status = nullptr;
  GtkLabel* legend[kBucketCount] = {};
};

std::string percent(double share) {
  return fmt("%.0f%%", share * 100.0);
}

std::string progress_text(const MapView& v) {
  const ScanState& s = scan_state();
  const double secs = std::chrono::duration<double>(Clock::now() - v.started).count();
  return fmt("scanning: %lld files, %s, %.1f s",
             static_cast<long long>(s.seen_files.load(std::memory_order_relaxed)),
             human_size(s.seen_bytes.load(std::memory_order_relaxed)).c_str(), secs);
}

std::string idle_text(const MapView& v) {
  if (v.tree.dirs.empty()) return "nothing to show: the directory could not be read";
  return "click a tile to zoom in; Backspace or right click goes up; Escape ends";
}

// The status line for the tile under the pointer.
std::string tile_text(const MapView& v, const MapTile& t) {
  const MapDir& d = v.tree.dirs[static_cast<std::size_t>(t.dir)];
  const std::int64_t* bytes = map_tile_bytes(v.tree, t);
  std::int64_t files = d.files;
  std::int32_t newest = d.newest_days;
  std::string path = map_dir_path(v.tree, t.dir);
  if (t.own_files) {
    files = 0;
    for (int b = 0; b < kBucketCount; ++b) files = add_saturated(files, d.own.files[b]);
    newest = d.own.newest_days;
    path += " (its own files)";
  }
  return fmt("%s: %s, %lld files, %ld days untouched, %s older than 1 year", path.c_str(),
             human_size(map_bytes_total(bytes)).c_str(), static_cast<long long>(files),
             static_cast<long>(newest < 0 ? 0 : newest),
             percent(map_share_over_year(bytes)).c_str());
}

void set_labels(MapView& v) {
  std::int64_t bytes[kBucketCount] = {};
  if (!v.tree.dirs.empty()) {
    const MapDir& d = v.tree.dirs[static_cast<std::size_t>(v.shown)];
    for (int b = 0; b < kBucketCount; ++b) bytes[b] = d.bytes[b];
    v.title->set_text(fmt("%s: %s in %lld files", map_dir_path(v.tree, v.shown).c_str(),
                          human_size(map_bytes_total(d.bytes)).c_str(),
                          static_cast<long long>(d.files)));
  } else {
    v.title->set_text(v.top);
  }
  const std::int64_t total = map_bytes_total(bytes);
  for (int b = 0; b < kBucketCount; ++b) {
    const double share = total > 0 ? static_cast<double>(bytes[b]) / static_cast<double>(total) : 0;
    v.legend[b]->set_text(fmt("%s %s", bnames[b], percent(share).c_str()));
  }
  if (v.scanning) return;
  if (v.hovered >= 0)
    v.status->set_text(tile_text(v, v.tiles[static_cast<std::size_t>(v.hovered)]));
  else
    v.status->set_text(idle_text(v));
}

// Places the lines and the map for the window's size and lays the shown directory out.
void relayout(MapView& v) {
  const int w = v.width;
  const int h = v.height;
  auto place = [](GtkLabel* l, int x, int y, int lw) {
    l->x1 = x;
    l->y1 = y;
    l->x2 = x + lw;
    l->y2 = y + kLine;
  };
  place(v.title, kMargin, 6, w - 2 * kMargin);
  place(v.status, kMargin, h - kLine - 8, w - 2 * kMargin);
  const int legend_y = h - 2 * kLine - 14;
  const int cell = (w - 2 * kMargin) / kBucketCount;
  for (int b = 0; b < kBucketCount; ++b)
    place(v.legend[b], kMargin + b * cell + kSwatch + 6, legend_y, cell - kSwatch - 8);
  v.frame = VnTile{kMargin, 6 + kLine + 6, w - kMargin, legend_y - 6, 0, 0};
  v.tiles.clear();
  v.pixels.clear();
  v.hovered = -1;
  if (!v.scanning && !v.tree.dirs.empty() && v.frame.x2 > v.frame.x1 && v.frame.y2 > v.frame.y1) {
    const VnRect area{static_cast<double>(v.frame.x1), static_cast<double>(v.frame.y1),
                      static_cast<double>(v.frame.x2), static_cast<double>(v.frame.y2)};
    v.tiles = map_layout(v.tree, v.shown, area);
    v.pixels.reserve(v.tiles.size());
    for (const MapTile& t : v.tiles) {
      const int b = map_median_bucket(map_tile_bytes(v.tree, t));
      v.pixels.push_back(vn_tile_of(t.rect, v.palette[b < 0 ? 0 : b], t.depth));
    }
  }
  set_labels(v);
}

void draw(MapView& v) {
  Display* d = v.shell->display;
  XLockDisplay(d);
  const Drawable canvas = xf::retained_begin(d, v.shell->window);
  GC gc = v.shell->gc;
  XSetForeground(d, gc, v.shell->background);
  XFillRectangle(d, canvas, gc, 0, 0, static_cast<unsigned>(v.width),
                 static_cast<unsigned>(v.height));
  v.title->window = canvas;
  v.status->window = canvas;
  v.title->draw();
  v.status->draw();
  for (int b = 0; b < kBucketCount; ++b) {
    GtkLabel* l = v.legend[b];
    const int x = l->x1 - kSwatch - 6;
    const int y = l->y1 + (kLine - kSwatch) / 2;
    XSetForeground(d, gc, v.outline);
    XFillRectangle(d, canvas, gc, x, y, kSwatch, kSwatch);
    XSetForeground(d, gc, v.palette[b]);
    XFillRectangle(d, canvas, gc, x + 1, y + 1, kSwatch - 2, kSwatch - 2);
    l->window = canvas;
    l->draw();
  }
  if (!v.pixels.empty()) vn_treemap_draw(d, canvas, gc, v.frame, v.pixels, v.shell->background);
  xf::retained_end(d, v.shell->window, canvas);
  XUnlockDisplay(d);
}

void show_dir(MapView& v, std::int32_t dir) {
  v.shown = dir;
  std::printf("map: %s\n", map_dir_path(v.tree, dir).c_str());
  std::fflush(stdout);
  relayout(v);
  draw(v);
}

// The scan has ended: the tree, the report on standard output, the map.
void finish_scan(MapView& v) {
  v.scanner.join();
  scan_state().map_sink = nullptr;
  v.tree = map_tree_build(v.sink, v.top);
  v.scanning = false;
  if (!print_result(v.report)) report_write_error(errno);
  relayout(v);
  draw(v);
  vn_arm_screenshot();
}

// While scanning: the progress about five times a second; false once the map is shown.
bool on_idle(MapView& v) {
  if (v.done.load()) {
    finish_scan(v);
    return false;
  }
  const Clock::time_point now = Clock::now();
  if (now - v.shown_progress >= kProgressEvery) {
    v.shown_progress = now;
    v.status->set_text(progress_text(v));
    draw(v);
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
        set_labels(v);
        draw(v);
      }
      break;
    }
    case Expose:
      if (!vn_shell_present(e.xexpose)) draw(v);
      break;
    case ConfigureNotify:
      if (e.xconfigure.width != v.width || e.xconfigure.height != v.height) {
        v.width = e.xconfigure.width;
        v.height = e.xconfigure.height;
        relayout(v);
        draw(v);
      }
      break;
    default:
      break;
  }
  return true;
}

unsigned long pixel_of(const VnShell& s, const Srgb& c) {
  return xf::alloc_color_cached(s.display, s.screen, c.r, c.g, c.b);
}

}  // namespace

int map_main(const std::string& path, const VnTheme* theme) {
  VnShell shell;
  // A screenshot waits for the finished map; the log starts with the window.
  vn_hold_screenshot();
  if (!vn_shell_open(shell, kTitle, theme)) return 1;
  MapView v;
  v.shell = &shell;
  v.top = path;
  v.width = shell.geometry.width;
  v.height = shell.geometry.height;
  for (int b = 0; b < kBucketCount; ++b) v.palette[b] = pixel_of(shell, kMapPalette[b]);
  v.outline = theme ? pixel_of(shell, Srgb{theme->fg.r, theme->fg.g, theme->fg.b})
                    : pixel_of(shell, Srgb{60, 60, 60});
  {
    SStyle_Manager styles(shell.display, shell.window, shell.screen, shell.gc);
    g_styles = &styles;
    vn_window_styles(styles, theme);
    v.title = make_label("", 0, 0, 1, kLine);
    v.status = make_label("", 0, 0, 1, kLine);
    v.title->use_mnemonic = false;
    v.status->use_mnemonic = false;
    for (int b = 0; b < kBucketCount; ++b) {
      v.legend[b] = make_label("", 0, 0, 1, kLine);
      v.legend[b]->use_mnemonic = false;
    }

    ScanState& s = scan_state();
    s.stop.store(false);
    s.map_sink = &v.sink;
    v.started = Clock::now();
    v.scanner = std::thread([&v] {
      v.report = logic_run({v.top, "--by-dir"});
      v.done.store(true);
    });
    relayout(v);
    v.status->set_text(progress_text(v));
    draw(v);
    v.shown_progress = v.started;

    vn_shell_loop(
        shell, [&v](const XEvent& e) { return on_event(v, e); }, [&v] { return on_idle(v); });
    if (v.scanner.joinable()) {
      // Closed mid-scan: the workers stop before their next directory.
      s.stop.store(true);
      v.scanner.join();
      s.stop.store(false);
      s.map_sink = nullptr;
    }
    vn_shell_close(shell);
    delete v.title;
    delete v.status;
    for (GtkLabel* l : v.legend) delete l;
  }
  g_styles = nullptr;
  return 0;
}
