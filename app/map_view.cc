// The age map's view: labels, layout and painting. Start at map_view_relayout.
#include "app/map_view.h"

#include <algorithm>

#include <X11/Xlib.h>

#include "app/format.h"
#include "app/scan.h"
#include "frame/theme.h"
#include "render/card.h"
#include "render/draw.h"
#include "render/style.h"
#include "widgets/label.h"
#include "widgets/widget.h"
#include "widgets/window_shell.h"

namespace {

constexpr int kMargin = 10;
constexpr int kLine = 22;
constexpr int kSwatch = 14;
constexpr int kSwatchGap = 6;  // from a legend swatch to its text
constexpr int kEntryGap = 12;  // at least, between two legend entries

using Clock = std::chrono::steady_clock;

std::string percent(double share) {
  return fmt("%.0f%%", share * 100.0);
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
  // The count and age start as the whole subtree's; a tile for the directory's own files replaces
  // them to match the bytes map_tile_bytes has already chosen.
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

unsigned long pixel_of(const VnShell& s, const Srgb& c) {
  return xf::alloc_color_cached(s.display, s.screen, c.r, c.g, c.b);
}

GtkLabel* plain_label() {
  GtkLabel* l = make_label("", 0, 0, 1, kLine);
  l->use_mnemonic = false;
  return l;
}

}  // namespace

void map_view_init(MapView& v, VnShell& shell, const VnTheme* theme) {
  // The view keeps this pointer, so the shell must outlive it. Width and height are copies that
  // on_event updates when the window is resized.
  v.shell = &shell;
  v.width = shell.geometry.width;
  v.height = shell.geometry.height;
  for (int b = 0; b < kBucketCount; ++b) v.palette[b] = pixel_of(shell, kMapPalette[b]);
  v.outline = theme ? pixel_of(shell, Srgb{theme->fg.r, theme->fg.g, theme->fg.b})
                    : pixel_of(shell, Srgb{60, 60, 60});
  v.title = plain_label();
  v.status = plain_label();
  for (GtkLabel*& l : v.legend) l = plain_label();
}

void map_view_free(MapView& v) {
  delete v.title;
  delete v.status;
  for (GtkLabel*& l : v.legend) {
    delete l;
    l = nullptr;
  }
  v.title = nullptr;
  v.status = nullptr;
}

std::string map_view_progress(const MapView& v) {
  const ScanState& s = scan_state();
  const double secs = std::chrono::duration<double>(Clock::now() - v.started).count();
  // Relaxed loads are enough: the counters are only shown, and the two may come from slightly
  // different moments.
  return fmt("scanning: %lld files, %s, %.1f s",
             static_cast<long long>(s.seen_files.load(std::memory_order_relaxed)),
             human_size(s.seen_bytes.load(std::memory_order_relaxed)).c_str(), secs);
}

void map_view_labels(MapView& v) {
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
  // During the scan the status line belongs to the progress text that on_idle sets.
  if (v.scanning) return;
  if (v.hovered >= 0)
    v.status->set_text(tile_text(v, v.tiles[static_cast<std::size_t>(v.hovered)]));
  else
    v.status->set_text(idle_text(v));
}

namespace {

// Places the legend's labels (their swatches go left of them), the last row at `top`:
// each entry as wide as its widest text, "NAME 100%", needs, the space a row has left
// shared out between its entries. Returns the rows it takes: one, or two of three
// entries when one row cannot hold them all.
int place_legend(MapView& v, int top) {
  const SStyle style = vn_widget_style(v.legend[0]->style_mgr, v.legend[0]->style_name);
  const int pad = vn_control_padding(style);
  int need[kBucketCount];
  // Starting one gap below zero makes n entries count n - 1 gaps: six entries of 100 give -12 + 6
  // * 112 = 660.
  int all = -kEntryGap;
  for (int b = 0; b < kBucketCount; ++b) {
    // Measured with 100% instead of the current share, so that the entries stay put when the
    // figures change.
    need[b] = kSwatch + kSwatchGap + vn_text_width(style, fmt("%s 100%%", bnames[b])) + 2 * pad;
    all += need[b] + kEntryGap;
  }
  const int room = v.width - 2 * kMargin;
  const int per_row = all <= room ? kBucketCount : kBucketCount / 2;
  // The rows must cover every entry, so kBucketCount has to be even: 6 / 3 gives two rows.
  const int rows = kBucketCount / per_row;
  for (int r = 0; r < rows; ++r) {
    const int first = r * per_row;
    int used = -kEntryGap;
    for (int b = first; b < first + per_row; ++b) used += need[b] + kEntryGap;
    // With 680 pixels of room and 660 used, six entries get 20 / 6 = 3 more each and 2 stay over.
    // A row that is too wide gets no spare, since a negative one would cut into its texts.
    const int spare = std::max(0, room - used) / per_row;
    int x = kMargin;
    for (int b = first; b < first + per_row; ++b) {
      GtkLabel* l = v.legend[b];
      l->x1 = x + kSwatch + kSwatchGap;
      l->x2 = x + need[b] + spare;
      // With two rows and `top` at 542, the first row lies at 520.
      l->y1 = top - (rows - 1 - r) * kLine;
      l->y2 = l->y1 + kLine;
      x = l->x2 + kEntryGap;
    }
  }
  return rows;
}

}  // namespace

// Needed after the size, the tree or the directory shown changes, with map_view_draw after it, as
// nothing is painted here.
void map_view_relayout(MapView& v) {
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
  // The legend's last row just above the status line; the map between it and the title.
  const int legend_y = h - 2 * kLine - 14;
  const int rows = place_legend(v, legend_y);
  // The row count settles the bottom edge, so the legend is placed first. At a height of 600,
  // legend_y is 542 and the map runs from 34 to 536, or to 514 with two legend rows.
  v.frame = VnTile{kMargin, 6 + kLine + 6, w - kMargin, legend_y - (rows - 1) * kLine - 6, 0, 0};
  v.tiles.clear();
  v.pixels.clear();
  // The index pointed into the old tiles; left as it was, map_view_labels could read past the end
  // of the new ones.
  v.hovered = -1;
  // A very small window leaves the frame empty or inverted, and then no tiles are laid out.
  if (!v.scanning && !v.tree.dirs.empty() && v.frame.x2 > v.frame.x1 && v.frame.y2 > v.frame.y1) {
    const VnRect area{static_cast<double>(v.frame.x1), static_cast<double>(v.frame.y1),
                      static_cast<double>(v.frame.x2), static_cast<double>(v.frame.y2)};
    v.tiles = map_layout(v.tree, v.shown, area);
    v.pixels.reserve(v.tiles.size());
    for (const MapTile& t : v.tiles) {
      const int b = map_median_bucket(map_tile_bytes(v.tree, t));
      // One entry per tile, in the same order: part_at and the hovered index use a position in
      // `pixels` as one in `tiles`.
      v.pixels.push_back(vn_tile_of(t.rect, v.palette[b < 0 ? 0 : b], t.depth));
    }
  }
  map_view_labels(v);
}

void map_view_draw(MapView& v) {
  Display* d = v.shell->display;
  // The lock relies on the XInitThreads call that main makes first. It is held until the canvas is
  // finished, so no other thread's requests come in between.
  XLockDisplay(d);
  const Drawable canvas = xf::retained_begin(d, v.shell->window);
  GC gc = v.shell->gc;
  XSetForeground(d, gc, v.shell->background);
  XFillRectangle(d, canvas, gc, 0, 0, static_cast<unsigned>(v.width),
                 static_cast<unsigned>(v.height));
  // The labels are aimed at the canvas of this paint, as each paint gets its own from
  // retained_begin.
  v.title->window = canvas;
  v.status->window = canvas;
  v.title->draw();
  v.status->draw();
  for (int b = 0; b < kBucketCount; ++b) {
    GtkLabel* l = v.legend[b];
    const int x = l->x1 - kSwatch - kSwatchGap;
    const int y = l->y1 + (kLine - kSwatch) / 2;
    XSetForeground(d, gc, v.outline);
    // The full square in the outline colour shows as a one-pixel border once the smaller square
    // covers its middle.
    XFillRectangle(d, canvas, gc, x, y, kSwatch, kSwatch);
    XSetForeground(d, gc, v.palette[b]);
    XFillRectangle(d, canvas, gc, x + 1, y + 1, kSwatch - 2, kSwatch - 2);
    l->window = canvas;
    l->draw();
  }
  // While scanning, or when the directory could not be read, there are no tiles and the map's
  // place stays plain background.
  if (!v.pixels.empty()) vn_treemap_draw(d, canvas, gc, v.frame, v.pixels, v.shell->background);
  xf::retained_end(d, v.shell->window, canvas);
  XUnlockDisplay(d);
}
