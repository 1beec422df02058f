// The tarnscan window: one top-level window with a fixed layout of labels, entries,
// buttons, a status line, the report view and a summary line, and its event loop.
// gui_main runs the whole GUI; draw_all repaints it after every change.
#pragma once

#include <functional>
#include <string>

#include <X11/Xlib.h>

#include "widgets/button.h"
#include "widgets/entry.h"
#include "widgets/label.h"
#include "widgets/text_view.h"

// The widgets, created once by gui_main (or vn_window_build) and never deleted.
extern GtkLabel* g_dir_label;
extern GtkLabel* g_top_label;
extern GtkLabel* g_minsize_label;
extern GtkEntry* g_dir_entry;
extern GtkEntry* g_top_entry;
extern GtkEntry* g_minsize_entry;
extern GtkButton* g_scan_button;
extern GtkButton* g_selftest_button;
extern GtkButton* g_mock_button;
extern GtkLabel* g_status_label;
extern GtkTextView* g_view;
extern GtkLabel* g_summary_label;
// The entry that is offered keys first; set only by presses in an entry row.
extern GtkEntry* g_focused_entry;

// The window's background pixel, painted under every repaint (white until gui_main
// sets the theme's).
extern unsigned long g_window_background;

// Default window size when the command line gives none.
constexpr int kVnWindowWidth = 760;
constexpr int kVnWindowHeight = 560;

// Where the window goes and how large it is, from g_opts and the screen size.
struct VnWindowGeometry {
  int x = 20;
  int y = 20;
  int width = kVnWindowWidth;
  int height = kVnWindowHeight;
};
VnWindowGeometry vn_window_geometry(int display_width, int display_height);

// What the application hands the window at start-up: the theme it is drawn in and the
// actions behind its controls. Each control runs its action, then draw_all; an empty
// action does nothing.
struct VnWindowApp {
  const VnTheme* theme = nullptr;  // null: the built-in look
  std::function<void()> scan;      // "Scan", and Return in the directory entry
  std::function<void()> selftest;  // "Run selftest"
  // "Show example data" with "mock data", and once at start-up with "mock data (launch)".
  std::function<void(const std::string&)> show_mock;
};

// Tells the window manager what the window is: the class ("tarnscan", "Tarnscan"), the
// position and size the program chose, that it takes keyboard input, and the process id.
void vn_window_identify(Display* display, Window window, const VnWindowGeometry& geometry);

// Opens the display and runs the window of `app` until the window manager closes it:
// 0 then, 1 (after "tarnscan: cannot open display") when there is no display.
int gui_main(const VnWindowApp& app);

// Registers the "default" (from `theme` when there is one) and "dark" styles in
// `styles` and makes "default" current.
void vn_window_styles(SStyle_Manager& styles, const VnTheme* theme);

// Creates every widget at its place (g_display, g_window, g_gc and g_styles set) and
// attaches the actions of `app` to the buttons and the directory entry.
void vn_window_build(const VnWindowApp& app);

// The event loop's routing, each true when a widget took the event (the loop then
// repaints). Keys: the focused entry, then the buttons, then the view. Presses: the
// entry-row focus rule, then the entries, the buttons, the view. Releases: the buttons,
// then the end of an entry's drag. Motion: the dragging entry.
bool vn_window_key(KeySym keysym, const char* text);
bool vn_window_press(int x, int y, int button);
bool vn_window_release(int x, int y, int button);
bool vn_window_motion(int x, int y);

// Handles one event (repainting when it changed something); false when it is the close request
// `wm_delete`.
bool vn_window_dispatch(const XEvent& event, Atom wm_delete);

// Full repaint of the window: drawn into the retained copy (render/card.h), then copied
// to the window.
void draw_all();
