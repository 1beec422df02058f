// The age map's view: the picture of one directory of the tree (title line, tiles,
// legend, status line) laid out for the window's size and painted into the retained
// copy. The window (app/map_window.cc) owns the scan and the events; benchmarks paint it
// on their own. Start at map_view_relayout.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/map_data.h"
#include "app/map_layout.h"
#include "widgets/treemap.h"

class GtkLabel;
struct VnShell;
struct VnTheme;

struct MapView {
  VnShell* shell = nullptr;
  std::string top;
  bool scanning = true;  // no tiles yet; the status line shows the progress
  std::chrono::steady_clock::time_point started;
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

// Allocates the colours of `theme` (null: the built-in look) and makes the labels, for
// the window of `shell`, whose size the view takes; g_styles must be set.
void map_view_init(MapView& v, VnShell& shell, const VnTheme* theme);
// Deletes the labels.
void map_view_free(MapView& v);

// "scanning: N files, SIZE, S s", from the scan's counters and `v.started`.
std::string map_view_progress(const MapView& v);

// Sets the title, the legend and (unless scanning) the status line for the tile under
// the pointer, or the hint.
void map_view_labels(MapView& v);

// Places the lines and the map for the view's size and lays the shown directory out.
void map_view_relayout(MapView& v);

// Paints the whole view into the retained copy and copies it to the window.
void map_view_draw(MapView& v);
