// The age map's costs beyond its scan, on the tree named by TARNSCAN_MAP_TREE (scanned
// once with the map's sink, as the window does): laying the whole tree out for a
// 1280 x 800 window (the tiles and their pixel edges and colours, what the window does
// once the scan has ended and on every zoom and resize), and a repaint of that window
// (title, tiles, legend and status line into the retained copy, copied to the window,
// with the round trip to the X server), without a theme and with nord. Needs DISPLAY.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/map_data.h"
#include "app/map_layout.h"
#include "app/map_view.h"
#include "app/report.h"
#include "app/scan.h"
#include "frame/theme.h"
#include "render/style.h"
#include "widgets/window.h"
#include "widgets/window_shell.h"
#include "xlib/vnx.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

const MapTree& bench_tree() {
  static const MapTree tree = [] {
    const char* top = std::getenv("TARNSCAN_MAP_TREE");
    if (!top || !*top) {
      std::fprintf(stderr, "map_window_bench: set TARNSCAN_MAP_TREE to the tree to map\n");
      std::exit(2);
    }
    MapSink sink;
    WalkParams params;
    params.map_sink = &sink;
    logic_run({top, "--by-dir"}, params);
    MapTree t = map_tree_build(sink, top);
    std::fprintf(stderr, "map_window_bench: %zu directories\n", t.dirs.size());
    return t;
  }();
  return tree;
}

// A 1280 x 800 window with the view of the whole tree laid out; `theme_key` empty for
// the built-in look.
struct Scene {
  VnShell shell;
  SStyle_Manager* styles = nullptr;
  MapView view;

  explicit Scene(const char* theme_key) {
    static Display* display = XOpenDisplay(nullptr);
    if (!display) {
      std::fprintf(stderr, "map_window_bench: cannot open display\n");
      std::exit(1);
    }
    const VnTheme* theme = *theme_key ? vn_theme_find(theme_key) : nullptr;
    vn_theme_active_ref() = theme;
    shell.display = display;
    shell.screen = VNXDefaultScreen(display);
    shell.background = VNXWhitePixel(display, shell.screen);
    shell.window =
        XCreateSimpleWindow(display, VNXRootWindow(display, shell.screen), 0, 0, kWidth, kHeight, 1,
                            VNXBlackPixel(display, shell.screen), shell.background);
    XMapWindow(display, shell.window);
    shell.gc = VNXDefaultGC(display, shell.screen);
    shell.geometry.width = kWidth;
    shell.geometry.height = kHeight;
    g_display = display;
    g_window = shell.window;
    g_gc = shell.gc;
    styles = new SStyle_Manager(display, shell.window, shell.screen, shell.gc);
    g_styles = styles;
    vn_window_styles(*styles, theme);
    map_view_init(view, shell, theme);
    view.top = "bench";
    view.tree = bench_tree();
    view.scanning = false;
    map_view_relayout(view);
    XSync(display, False);
  }

  ~Scene() {
    map_view_free(view);
    XDestroyWindow(shell.display, shell.window);
    g_styles = nullptr;
    delete styles;
  }
};

void BM_MapLayout(benchmark::State& state) {
  Scene scene("");
  for (auto _ : state) {
    map_view_relayout(scene.view);
    benchmark::DoNotOptimize(scene.view.pixels.data());
  }
  state.counters["tiles"] = static_cast<double>(scene.view.tiles.size());
}

// Every directory of the tree with bytes in a tile, however small: the most a layout
// of the whole tree can cost.
void BM_MapLayoutEveryDir(benchmark::State& state) {
  Scene scene("");
  const VnRect area{
      static_cast<double>(scene.view.frame.x1), static_cast<double>(scene.view.frame.y1),
      static_cast<double>(scene.view.frame.x2), static_cast<double>(scene.view.frame.y2)};
  std::size_t tiles = 0;
  for (auto _ : state) {
    const std::vector<MapTile> all = map_layout(scene.view.tree, 0, area, 0.0);
    tiles = all.size();
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["tiles"] = static_cast<double>(tiles);
}

// state.range(0): 0 plain, 1 nord.
void BM_MapRepaint(benchmark::State& state) {
  Scene scene(state.range(0) ? "nord" : "");
  for (auto _ : state) {
    map_view_draw(scene.view);
    XSync(scene.shell.display, False);
  }
  state.counters["tiles"] = static_cast<double>(scene.view.tiles.size());
}

BENCHMARK(BM_MapLayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapLayoutEveryDir)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MapRepaint)
    ->ArgName("nord")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
