// Repaint cost of the window's cards: rasterising (cold card cache) and compositing
// (warm cache) the three entries, three buttons and the text view of the GUI layout,
// plus the raw rasteriser on one button. Display benchmarks read DISPLAY and skip
// without it.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <X11/Xlib.h>

#include "frame/theme.h"
#include "render/card.h"
#include "render/draw.h"
#include "xlib/vnx.h"

namespace {

struct Rect {
  int x1, y1, x2, y2;
  bool polished;  // buttons: full shadow; entries and the view: half
};

// The card-drawn controls of the window, as laid out by the GUI shell.
const Rect kControls[] = {
    {145, 12, 740, 44, false},  {145, 50, 740, 82, false},  {145, 88, 740, 120, false},
    {20, 132, 170, 166, true},  {180, 132, 360, 166, true}, {370, 132, 580, 166, true},
    {20, 204, 740, 512, false},
};

struct Scene {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  SStyle style;
};

// One mapped 760 x 560 window drawn in a dark theme's design; null display without X.
Scene& scene() {
  static Scene s = [] {
    Scene sc;
    if (!std::getenv("DISPLAY")) return sc;
    sc.display = XOpenDisplay(nullptr);
    if (!sc.display) return sc;
    vn_apply_design(vn_theme_find("github-dark"));
    xf::design_ref().enabled = true;
    const int screen = VNXDefaultScreen(sc.display);
    sc.window = XCreateSimpleWindow(sc.display, VNXRootWindow(sc.display, screen), 20, 20, 760, 560,
                                    1, VNXBlackPixel(sc.display, screen), 0x0d1117);
    XMapWindow(sc.display, sc.window);
    XSync(sc.display, False);
    sc.gc = VNXDefaultGC(sc.display, screen);
    sc.style.bg_rgb = Srgb{22, 27, 34};
    sc.style.border_rgb = Srgb{230, 237, 243};
    sc.style.bg = xf::alloc_color_cached(sc.display, screen, 22, 27, 34);
    sc.style.border = xf::alloc_color_cached(sc.display, screen, 230, 237, 243);
    sc.style.has_rgb = true;
    sc.style.radius = 6;
    sc.style.font = xf::load_font_cached(sc.display, "-misc-fixed-medium-r-normal--13-*");
    return sc;
  }();
  return s;
}

void draw_controls(Scene& s) {
  for (const Rect& r : kControls) {
    if (r.polished) {
      xf::draw_polished_control(s.display, s.window, s.gc, s.style, r.x1, r.y1, r.x2, r.y2);
    } else {
      xf::fill_rounded_rect(s.display, s.window, s.gc, s.style, r.x1, r.y1, r.x2, r.y2);
    }
  }
  XSync(s.display, False);
}

void BM_WindowCardsCold(benchmark::State& state) {
  Scene& s = scene();
  if (!s.display) {
    state.SkipWithError("DISPLAY not set");
    return;
  }
  for (auto _ : state) {
    xf::card_cache().clear();
    draw_controls(s);
  }
}
BENCHMARK(BM_WindowCardsCold)->Unit(benchmark::kMillisecond);

void BM_WindowCardsWarm(benchmark::State& state) {
  Scene& s = scene();
  if (!s.display) {
    state.SkipWithError("DISPLAY not set");
    return;
  }
  draw_controls(s);
  for (auto _ : state) draw_controls(s);
}
BENCHMARK(BM_WindowCardsWarm)->Unit(benchmark::kMillisecond);

// Rasterising alone, no display: the 150 x 34 "Scan" button with the dark design.
void BM_RasteriseButton(benchmark::State& state) {
  xf::CardSpec spec;
  spec.w = 150;
  spec.h = 34;
  spec.radius = 8;
  spec.border_width = 1;
  spec.shadow_offset = 6;
  spec.shadow_blur = 16;
  spec.shadow_alpha = 0.45;
  spec.top = Srgb{38, 43, 50};
  spec.bottom = Srgb{21, 26, 32};
  spec.border = Srgb{230, 237, 243};
  int w = 0, h = 0;
  for (auto _ : state) benchmark::DoNotOptimize(xf::render_card_rgba(spec, w, h));
}
BENCHMARK(BM_RasteriseButton)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
