// The tarnscan window: gui_main opens it in the window shell (widgets/window_shell.h),
// registers the styles, lays out the widgets, wires the actions and runs the shell's
// event loop with this window's routing; draw_all is the full repaint every change
// ends with.
#include "widgets/window.h"

#include <cstdio>
#include <string>

#include <X11/Xutil.h>

#include "frame/options.h"
#include "render/card.h"
#include "render/style.h"
#include "widgets/window_shell.h"

GtkLabel* g_dir_label = nullptr;
GtkLabel* g_top_label = nullptr;
GtkLabel* g_minsize_label = nullptr;
GtkEntry* g_dir_entry = nullptr;
GtkEntry* g_top_entry = nullptr;
GtkEntry* g_minsize_entry = nullptr;
GtkButton* g_scan_button = nullptr;
GtkButton* g_selftest_button = nullptr;
GtkButton* g_mock_button = nullptr;
GtkLabel* g_status_label = nullptr;
GtkTextView* g_view = nullptr;
GtkLabel* g_summary_label = nullptr;
GtkEntry* g_focused_entry = nullptr;
unsigned long g_window_background = 0xffffff;

namespace {

const char kTitle[] = "tarnscan - wrenkit";
const char kFont[] = "-misc-fixed-medium-r-normal--13-*";
const char kViewSample[] =
    "The quick brown fox jumps over the lazy dog.\nPack my box with five dozen liquor "
    "jugs.\n\nType here: lines wrap at the window edge,\nthe arrow keys walk the cursor, "
    "and the\nview scrolls to keep the cursor in sight.";
static_assert(sizeof(kViewSample) == 211, "the view's sample text is 210 bytes");

// The entry rows, top to bottom: a label at the left and an entry (make_entry's span)
// whose top is the row's top. A press inside the entry's rectangle, its right and bottom
// edges excluded, makes that row's entry the one that is offered keys, whichever button.
struct EntryRow {
  const char* label;
  const char* placeholder;
  int top;
  GtkLabel** label_widget;
  GtkEntry** entry;
};
const EntryRow kEntryRows[] = {
    {"Directory:", "directory to scan (empty = .)", 12, &g_dir_label, &g_dir_entry},
    {"Top N:", "oldest files to list (empty = 10)", 50, &g_top_label, &g_top_entry},
    {"Min size:", "only list files at least SIZE, e.g. 1M (empty = 0)", 88, &g_minsize_label,
     &g_minsize_entry},
};
// A row's label: x and size, and how far below the row's top it starts.
constexpr int kRowLabelX = 20;
constexpr int kRowLabelDrop = 5;
constexpr int kRowLabelWidth = 115;
constexpr int kRowLabelHeight = 22;

Srgb to_srgb(const VnColor& c) {
  return Srgb{c.r, c.g, c.b};
}

// The entries and the buttons in the order events are offered to them.
GtkEntry** const kEntries[] = {&g_dir_entry, &g_top_entry, &g_minsize_entry};
GtkButton** const kButtons[] = {&g_scan_button, &g_selftest_button, &g_mock_button};
GtkLabel** const kLabels[] = {&g_dir_label, &g_top_label, &g_minsize_label, &g_status_label,
                              &g_summary_label};

// Points every widget at the drawable a repaint goes into.
void widgets_draw_into(Drawable canvas) {
  for (GtkLabel** l : kLabels) (*l)->window = canvas;
  for (GtkEntry** e : kEntries) (*e)->window = canvas;
  for (GtkButton** b : kButtons) (*b)->window = canvas;
  g_view->window = canvas;
}

// Paints the window's background over a rectangle of `canvas`; a width or height of 0
// reaches to the canvas's edge, as XClearArea's does. A pixmap has no background of its
// own, so it gets a fill.
void clear_area(Drawable canvas, int x, int y, unsigned width, unsigned height) {
  if (canvas == g_window) {
    XClearArea(g_display, g_window, x, y, width, height, False);
    return;
  }
  const xf::RetainedScene& scene = xf::retained_scene();
  if (width == 0) width = static_cast<unsigned>(scene.width - x);
  if (height == 0) height = static_cast<unsigned>(scene.height - y);
  XSetForeground(g_display, g_gc, g_window_background);
  XFillRectangle(g_display, canvas, g_gc, x, y, width, height);
}

// What a control runs: `action` when there is one, then the full repaint.
std::function<void()> then_draw(const std::function<void()>& action) {
  return [action] {
    if (action) action();
    draw_all();
  };
}

}  // namespace

VnWindowGeometry vn_window_geometry(int display_width, int display_height) {
  VnWindowGeometry g;
  if (g_opts.fullscreen) {
    g.x = 0;
    g.y = 0;
    g.width = display_width - 2;
    g.height = display_height - 2;
    return g;
  }
  if (g_opts.width != 0) g.width = g_opts.width;
  if (g_opts.height != 0) g.height = g_opts.height;
  return g;
}

void vn_window_styles(SStyle_Manager& styles, const VnTheme* theme) {
  if (theme) {
    styles.add_style_ex("default", to_srgb(theme->panel), to_srgb(theme->border),
                        to_srgb(theme->fg), to_srgb(theme->fg), 6, 1, kFont);
  } else {
    styles.add_style_ex("default", Srgb{225, 225, 225}, Srgb{120, 120, 120}, Srgb{60, 60, 60},
                        Srgb{20, 20, 20}, 6, 1, kFont);
  }
  styles.add_style_ex("dark", Srgb{45, 45, 48}, Srgb{20, 20, 22}, Srgb{200, 200, 200},
                      Srgb{240, 240, 240}, 6, 1, kFont);
  styles.set_current("default");
}

void vn_window_build(const VnWindowApp& app) {
  for (const EntryRow& row : kEntryRows) {
    *row.label_widget =
        make_label(row.label, kRowLabelX, row.top + kRowLabelDrop, kRowLabelWidth, kRowLabelHeight);
    *row.entry = make_entry(row.placeholder, row.top);
  }
  g_scan_button = make_button("Scan", 20, 150);
  g_selftest_button = make_button("Run selftest", 180, 180);
  g_mock_button = make_button("Show example data", 370, 210);
  g_status_label = make_label("", 20, 176, 720, 22);

  g_view = new GtkTextView();
  g_view->x1 = 20;
  g_view->y1 = 204;
  g_view->x2 = 740;
  g_view->y2 = 512;
  g_view->text = kViewSample;
  g_view->cursor = 0;
  if (app.theme) g_view->bg_color = to_srgb(app.theme->panel);
  g_view->editable = false;
  g_view->wrap = true;

  g_summary_label = make_label("", 20, 520, 720, 22);
  // The message lines show what results say (paths, options) byte for byte: no "&" there
  // is a mnemonic marker.
  g_status_label->use_mnemonic = false;
  g_summary_label->use_mnemonic = false;

  g_scan_button->on_click = then_draw(app.scan);
  g_selftest_button->on_click = then_draw(app.selftest);
  g_mock_button->on_click = then_draw([show_mock = app.show_mock] {
    if (show_mock) show_mock("mock data");
  });
  g_dir_entry->on_activate = then_draw(app.scan);
}

bool vn_window_key(KeySym keysym, const char* text) {
  if (g_focused_entry && g_focused_entry->on_key(keysym, text)) return true;
  for (GtkButton** b : kButtons) {
    if ((*b)->on_key(keysym, text)) return true;
  }
  return g_view->on_key(keysym, text);
}

bool vn_window_press(int x, int y, int button) {
  for (const EntryRow& row : kEntryRows) {
    const GtkEntry* e = *row.entry;
    if (x >= e->x1 && x < e->x2 && y >= e->y1 && y < e->y2) g_focused_entry = *row.entry;
  }
  for (GtkEntry** e : kEntries) {
    if ((*e)->on_button_press(x, y, button)) return true;
  }
  for (GtkButton** b : kButtons) {
    if ((*b)->on_button_press(x, y, button)) return true;
  }
  return g_view->on_button_press(x, y, button);
}

bool vn_window_release(int x, int y, int button) {
  for (GtkButton** b : kButtons) {
    if ((*b)->on_button_release(x, y, button)) return true;
  }
  if (button != 1) return false;
  for (GtkEntry** e : kEntries) {
    if ((*e)->dragging) {
      (*e)->dragging = false;
      return true;
    }
  }
  return false;
}

bool vn_window_motion(int x, int y) {
  for (GtkEntry** e : kEntries) {
    if ((*e)->dragging && (*e)->on_motion(x, y)) return true;
  }
  return false;
}

bool vn_window_dispatch(const XEvent& event, Atom wm_delete) {
  bool redraw = false;
  switch (event.type) {
    case KeyPress: {
      // The key's text: at most 31 bytes and a terminating zero.
      XKeyEvent key = event.xkey;
      char text[32] = {0};
      KeySym keysym = 0;
      const int n = XLookupString(&key, text, 31, &keysym, nullptr);
      text[n > 0 && n < 32 ? n : 0] = '\0';
      redraw = vn_window_key(keysym, text);
      break;
    }
    case ButtonPress:
      redraw =
          vn_window_press(event.xbutton.x, event.xbutton.y, static_cast<int>(event.xbutton.button));
      break;
    case ButtonRelease:
      redraw = vn_window_release(event.xbutton.x, event.xbutton.y,
                                 static_cast<int>(event.xbutton.button));
      break;
    case MotionNotify:
      redraw = vn_window_motion(event.xmotion.x, event.xmotion.y);
      break;
    case Expose:
      redraw = !vn_shell_present(event.xexpose);
      break;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == wm_delete) return false;
      break;
    default:
      break;
  }
  if (redraw) draw_all();
  return true;
}

void draw_all() {
  // NOTE: the display stays locked for the whole repaint: a screenshot (taken by the
  // companion thread under the same lock) sees a complete picture, and the copy's record
  // changes only while the display is locked.
  XLockDisplay(g_display);
  const Drawable canvas = xf::retained_begin(g_display, g_window);
  widgets_draw_into(canvas);
  clear_area(canvas, 0, 0, 0, 0);
  g_dir_label->draw();
  g_top_label->draw();
  g_minsize_label->draw();
  for (GtkEntry** e : kEntries) (*e)->draw();
  for (GtkButton** b : kButtons) (*b)->draw();
  clear_area(canvas, 20, 176, 720, 22);
  g_status_label->draw();
  g_view->draw();
  clear_area(canvas, 20, 520, 720, 22);
  g_summary_label->draw();
  xf::retained_end(g_display, g_window, canvas);
  XUnlockDisplay(g_display);
}

int gui_main(const VnWindowApp& app) {
  VnShell shell;
  if (!vn_shell_open(shell, kTitle, app.theme)) return 1;
  {
    SStyle_Manager styles(shell.display, shell.window, shell.screen, shell.gc);
    g_styles = &styles;
    vn_window_styles(styles, app.theme);
    vn_window_build(app);
    if (app.show_mock) app.show_mock("mock data (launch)");
    draw_all();
    vn_shell_loop(shell, [&shell](const XEvent& event) {
      return vn_window_dispatch(event, shell.wm_delete);
    });
    vn_shell_close(shell);
  }
  g_styles = nullptr;
  return 0;
}
