// Repaint latency of the tarnscan window: draw_all on a real window (Xvfb or any X
// server named by DISPLAY), without a theme, with the nord theme (cards), with the
// example report and with a 10,000-line report, with cold and warm drawing caches, and
// a Page Down/Up key press in the view followed by its repaint.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/format.h"
#include "app/gui_actions.h"
#include "app/result.h"
#include "app/selftest.h"
#include "frame/theme.h"
#include "render/card.h"
#include "render/draw.h"
#include "render/style.h"
#include "widgets/window.h"
#include "xlib/vnx.h"

namespace {

constexpr KeySym kPageUp = 0xff55;
constexpr KeySym kPageDown = 0xff56;

// One window per look: the widgets take their colours from the theme when built.
struct Scene {
  Window window = 0;
  GtkTextView* view = nullptr;
};

// Builds a fresh window and widget set for `theme_key` (empty: built-in look) and puts
// the example report, or `lines` report rows, into the view.
Scene make_scene(const char* theme_key, int lines) {
  static Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_bench: cannot open display\n");
    std::exit(1);
  }
  const VnTheme* theme = *theme_key ? vn_theme_find(theme_key) : nullptr;
  vn_theme_active_ref() = theme;
  xf::design_ref() = xf::Design();
  vn_apply_design(theme);

  const int screen = VNXDefaultScreen(display);
  g_display = display;
  g_window = XCreateSimpleWindow(display, VNXRootWindow(display, screen), 20, 20, 760, 560, 1,
                                 VNXBlackPixel(display, screen), VNXWhitePixel(display, screen));
  XMapWindow(display, g_window);
  g_gc = VNXDefaultGC(display, screen);
  SStyle_Manager* styles = new SStyle_Manager(display, g_window, screen, g_gc);
  g_styles = styles;
  vn_window_styles(*styles, theme);
  vn_window_build(gui_window_app(theme));
  XSync(display, False);

  Result r = mock_result();
  if (lines > 0) {
    r.out.clear();
    for (int i = 0; i < lines; ++i) {
      r.out.push_back(
          fmt("%8d %10s  example/dir%03d/file-%05d.bin", 400 + i % 900, "29.3K", i % 100, i));
    }
  }
  g_view->set_text(gui_view_text(r));
  g_status_label->set_text("mock data (launch)");
  g_summary_label->set_text(gui_summary(r));
  g_view->focused = true;
  draw_all();
  XSync(display, False);
  return Scene{g_window, g_view};
}

void clear_caches() {
  xf::text_width_cache().clear();
  xf::card_cache().clear();
}

// state.range(0): 0 plain, 1 nord; range(1): report lines (0: example); range(2): 1 cold.
void BM_DrawAll(benchmark::State& state) {
  const Scene scene = make_scene(state.range(0) ? "nord" : "", static_cast<int>(state.range(1)));
  const bool cold = state.range(2) != 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      clear_caches();
      state.ResumeTiming();
    }
    draw_all();
    XSync(g_display, False);
  }
  XDestroyWindow(g_display, scene.window);
}

// A key press that scrolls the view by a page, and the repaint that follows it.
void BM_ScrollKey(benchmark::State& state) {
  const Scene scene = make_scene(state.range(0) ? "nord" : "", static_cast<int>(state.range(1)));
  bool down = true;
  for (auto _ : state) {
    if (!vn_window_key(down ? kPageDown : kPageUp, "")) state.SkipWithError("key not taken");
    draw_all();
    XSync(g_display, False);
    if (scene.view->top_row == 0) down = true;
    if (scene.view->top_row > 40) down = false;
  }
  XDestroyWindow(g_display, scene.window);
}

void looks(benchmark::internal::Benchmark* b) {
  b->ArgNames({"nord", "lines", "cold"});
  for (int nord : {0, 1}) {
    for (int lines : {0, 10000}) {
      for (int cold : {0, 1}) b->Args({nord, lines, cold});
    }
  }
}

void scroll_looks(benchmark::internal::Benchmark* b) {
  b->ArgNames({"nord", "lines"});
  for (int nord : {0, 1}) b->Args({nord, 10000});
}

BENCHMARK(BM_DrawAll)
    ->Apply(looks)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ScrollKey)
    ->Apply(scroll_looks)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
