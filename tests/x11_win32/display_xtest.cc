// Display, drawable table, windows and atoms of the Win32 layer, where it promises more
// than Xlib does (tests/xlib/ holds the cases that hold on both sides): XID numbering and
// its restart after XCloseDisplay, the screen functions' Win32 sources, atom numbers,
// what a hidden or destroyed window keeps, the Win32 window behind a layer window, and
// the GC table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/x11_win32/x11_fixture.h"

namespace {

// An atom name no other test has interned.
std::string fresh_name(const char* tag) {
  // One counter serves all tags, so two calls with the same tag still give different names. That
  // matters because interned atoms outlive XCloseDisplay: a name reused by a later test would
  // already have a number.
  static int n = 0;
  return std::string("TEST_ATOM_") + tag + std::to_string(n++);
}

}  // namespace

// A second open returns the same record whatever name it is given, so it adds no entry. Entry 1 is
// the root window, which is why the first window created below becomes 2.
TEST_F(DisplayTest, XidsStartAtRootAndFollowCreationOrder) {
  EXPECT_EQ(XOpenDisplay(nullptr), display_);
  EXPECT_EQ(XOpenDisplay("ignored:9"), display_);
  EXPECT_EQ(g_drawables.size(), 1u);
  EXPECT_TRUE(drawable_find(1)->is_root);
  EXPECT_EQ(VNXRootWindow(display_, 0), 1u);

  // A window with zero width or height is refused and must not use up an XID. Windows and pixmaps
  // share one numbering, so the next two successful creations give 2 and then 3.
  EXPECT_EQ(XCreateSimpleWindow(display_, 1, 0, 0, 0, 10, 0, 0, 0), 0u);
  EXPECT_EQ(XCreateSimpleWindow(display_, 1, 0, 0, 10, 0, 0, 0, 0), 0u);
  EXPECT_EQ(g_drawables.size(), 1u);
  EXPECT_EQ(XCreateSimpleWindow(display_, 1, 0, 0, 10, 10, 0, 0, 0), 2u);
  EXPECT_EQ(XCreatePixmap(display_, 1, 4, 4, 32), 3u);
}

// Puts a window, a font and the default GC in place before closing, so that the checks for empty
// tables have something to prove. The atom is the exception: its number must still be valid after
// the reopen.
TEST_F(DisplayTest, CloseReleasesAndReopenRestartsNumbering) {
  Atom atom = XInternAtom(display_, fresh_name("keep").c_str(), False);
  ASSERT_EQ(XCreateSimpleWindow(display_, 1, 0, 0, 10, 10, 0, 0, 0), 2u);
  XLoadQueryFont(display_, "fixed");
  ASSERT_NE(VNXDefaultGC(display_, 0), nullptr);
  // Fetched before the close, because the drawable entry that holds the handle is gone afterwards.
  HWND hwnd = drawable_find(2)->hwnd;
  EXPECT_EQ(XCloseDisplay(display_), 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(VNXDefaultGC(nullptr, 0), nullptr);
  EXPECT_EQ(g_display, nullptr);
  EXPECT_TRUE(g_drawables.empty());
  EXPECT_TRUE(g_gcs.empty());
  EXPECT_TRUE(g_fonts.empty());

  // A null display opens one first.
  EXPECT_EQ(XCreateSimpleWindow(nullptr, 1, 0, 0, 10, 10, 0, 0, 0), 2u);
  // The fixture's pointer still names the closed display; the calls below need the record that the
  // implicit open created.
  display_ = g_display;
  ASSERT_NE(display_, nullptr);
  EXPECT_NE(VNXDefaultGC(display_, 0), nullptr);
  char* text = XGetAtomName(display_, atom);
  ASSERT_NE(text, nullptr);
  // With only_if_exists True the lookup cannot create an atom, so a match proves that the name and
  // its number both survived the close.
  EXPECT_EQ(XInternAtom(display_, text, True), atom);
  XFree(text);
}

TEST_F(DisplayTest, ScreenFunctionsComeFromTheDisplayRecordAndWin32) {
  EXPECT_EQ(VNXDefaultColormap(display_, 0), 1u);
  EXPECT_EQ(VNXDisplayWidth(display_, 0), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(VNXDisplayHeight(display_, 0), GetSystemMetrics(SM_CYSCREEN));
  Visual* v = VNXDefaultVisual(display_, 0);
  // The visual is the display record itself seen through another type, so visualid has to be
  // readable at the place where Visual expects it. Changing the layout of the record's beginning
  // can break this.
  EXPECT_EQ(static_cast<void*>(v), static_cast<void*>(display_));
  EXPECT_EQ(v->visualid, 0x21u);
  EXPECT_EQ(drawable_find(1)->width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(VNXDefaultGC(nullptr, 0), nullptr);
}

TEST_F(DisplayTest, RequestsExtensionsAndLock) {
  EXPECT_EQ(XNextRequest(nullptr), 0u);
  // The counter moves by two between the readings although a single XFlush lies between them: 10
  // before means 12 after.
  unsigned long before = XNextRequest(display_);
  XFlush(display_);
  EXPECT_EQ(XNextRequest(display_), before + 2);
  // Starting from 7, a sum of 0 shows that the outputs are overwritten even though the answer is
  // False. The next call shows that null outputs are accepted too.
  int major = 7, event = 7, error = 7;
  EXPECT_EQ(XQueryExtension(display_, "RENDER", &major, &event, &error), False);
  EXPECT_EQ(major + event + error, 0);
  EXPECT_EQ(XQueryExtension(display_, "RENDER", nullptr, nullptr, nullptr), False);
  EXPECT_EQ(XInitThreads(), 1);
  // Two locks need two unlocks. The second unlock comes last, so the XSync and XClearArea calls in
  // between also show that the layer can be called by the thread that holds the lock.
  EXPECT_EQ(XLockDisplay(display_), 0);
  EXPECT_EQ(XLockDisplay(display_), 0);  // nests on one thread
  EXPECT_EQ(XSync(display_, False), 0);
  EXPECT_EQ(XUnlockDisplay(display_), 0);
  // The True asks for an Expose, which gives XSync something to act on: with False the event stays
  // queued, with True it is discarded.
  XClearArea(display_, 1, 0, 0, 1, 1, True);
  EXPECT_EQ(XSync(display_, False), 0);
  EXPECT_EQ(display_->queue.size(), 1u);
  EXPECT_EQ(XSync(display_, True), 0);
  EXPECT_TRUE(display_->queue.empty());
  EXPECT_EQ(XUnlockDisplay(display_), 0);
}

TEST_F(DisplayTest, AtomsNumberFromHundred) {
  // Interned before the table is read, so that begin() has an entry to point at even when this
  // test runs alone.
  Atom first = XInternAtom(display_, fresh_name("a").c_str(), False);
  EXPECT_EQ(g_atom_names.begin()->first, 100u);  // the process's first atom
  std::string unknown = fresh_name("unknown");
  // A failed lookup must not consume a number, otherwise the next new name would get first + 2
  // instead of first + 1.
  EXPECT_EQ(XInternAtom(display_, unknown.c_str(), True), None);
  std::string second = fresh_name("b");
  EXPECT_EQ(XInternAtom(display_, second.c_str(), False), first + 1);
  EXPECT_EQ(XInternAtom(display_, second.c_str(), False), first + 1);
  EXPECT_EQ(XInternAtom(display_, second.c_str(), True), first + 1);

  EXPECT_EQ(XGetAtomName(display_, first + 2), nullptr);  // not handed out yet
  EXPECT_EQ(XGetAtomName(display_, 99), nullptr);
}

TEST_F(DisplayTest, HiddenWindowHasAFilledStoreAndAWin32Window) {
  // NOTE: wider than the ~104 px Windows keeps as a captioned window's least client width.
  Window w = XCreateSimpleWindow(display_, 1, 30, 40, 128, 48, 1, 0, 0x336699);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  EXPECT_EQ(x11_test_pixel(w, 0, 0), 0x336699u);  // readable before it is ever shown
  // The last pixel of a 128 by 48 store, so the background reaches the far corner.
  EXPECT_EQ(x11_test_pixel(w, 127, 47), 0x336699u);
  HWND hwnd = drawable_find(w)->hwnd;
  EXPECT_FALSE(IsWindowVisible(hwnd));

  XWindowAttributes a;
  RECT outer;
  GetWindowRect(hwnd, &outer);
  ASSERT_EQ(XGetWindowAttributes(display_, w, &a), 1);
  // The reported position is the corner of the outer frame as Windows placed it, which is why it
  // is compared with GetWindowRect and not with the requested 30, 40.
  EXPECT_EQ(a.x, outer.left);
  EXPECT_EQ(a.y, outer.top);
  EXPECT_EQ(a.depth, 32);

  XSelectInput(display_, w, ExposureMask | StructureNotifyMask);
  // Drops whatever creation queued, so an Expose found below must come from XMapWindow. The loop
  // searches for it because other events may be queued beside it.
  display_->queue.clear();
  EXPECT_EQ(XMapWindow(display_, w), 1);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  bool exposed = false;  // UpdateWindow paints at once: the Expose is queued by the call
  for (const XEvent& e : display_->queue) exposed |= e.type == Expose && e.xexpose.window == w;
  EXPECT_TRUE(exposed);
  EXPECT_EQ(XUnmapWindow(display_, w), 1);
  EXPECT_FALSE(IsWindowVisible(hwnd));

  // The name is taken as UTF-8: the bytes c3 a9 become U+00E9 and c3 a0 become U+00E0 in the Win32
  // title. The j ends the hex escape before it, as it is no hex digit.
  EXPECT_EQ(XStoreName(display_, w, "d\xc3\xa9j\xc3\xa0"), 1);
  wchar_t title[16] = {};
  GetWindowTextW(hwnd, title, 16);
  EXPECT_STREQ(title, L"d\u00e9j\u00e0");
}

// NOTE: Windows keeps a top-level window at least its minimum tracking size wide, and a
// resize below that reaches WM_SIZE clamped; the sizes here stay above it.
TEST_F(DisplayTest, CloseRequestCarriesTheRegisteredProtocol) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, 200, 150, 0, 0, 0);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  // The second atom is unrelated, so delete_atom must be picked out of the list by its meaning.
  Atom protocols[2] = {XInternAtom(display_, "WM_DELETE_WINDOW", False),
                       XInternAtom(display_, fresh_name("other").c_str(), False)};
  EXPECT_EQ(XSetWMProtocols(display_, w, protocols, 2), 1);
  EXPECT_EQ(drawable_find(w)->delete_atom, protocols[0]);
  display_->queue.clear();
  HWND hwnd = drawable_find(w)->hwnd;
  // SendMessageW returns after the window procedure has run, so the ClientMessage is already
  // queued without a message loop.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));  // closing is the client's decision
  ASSERT_EQ(display_->queue.size(), 1u);
  const XClientMessageEvent& e = display_->queue.front().xclient;
  EXPECT_EQ(e.type, ClientMessage);
  EXPECT_EQ(e.window, w);
  // Looked up with only_if_exists True, so the layer itself must have interned WM_PROTOCOLS.
  EXPECT_EQ(e.message_type, XInternAtom(display_, "WM_PROTOCOLS", True));
  EXPECT_EQ(e.format, 32);
  EXPECT_EQ(Atom(e.data.l[0]), protocols[0]);
}

TEST_F(DisplayTest, FlushCopiesMappedStoresToTheScreen) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, 200, 150, 0, 0, 0x0000ff);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  XMapWindow(display_, w);
  GC gc = VNXDefaultGC(display_, 0);
  XSetForeground(display_, gc, 0xff0000);
  XFillRectangle(display_, w, gc, 0, 0, 10, 10);
  HWND hwnd = drawable_find(w)->hwnd;
  HDC screen = GetDC(hwnd);
  // X pixels are 0xRRGGBB while a COLORREF keeps red in the low byte, so the expected values go
  // through RGB(): pixel 0x0000ff is blue, RGB(0, 0, 0xff).
  EXPECT_EQ(GetPixel(screen, 5, 5), RGB(0, 0, 0xff));  // drawing stays off-screen
  XFlush(display_);
  EXPECT_EQ(GetPixel(screen, 5, 5), RGB(0xff, 0, 0));
  EXPECT_EQ(GetPixel(screen, 50, 50), RGB(0, 0, 0xff));
  ReleaseDC(hwnd, screen);
}

TEST_F(DisplayTest, ResizeToTheSameSizeKeepsTheStoreAndShrinkingCrops) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, 200, 150, 0, 0, 0x0000ff);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  GC gc = VNXDefaultGC(display_, 0);
  // Black marks the old contents: a store that was rebuilt from the background would show blue
  // instead.
  XFillRectangle(display_, w, gc, 0, 0, 200, 150);  // black over the blue background
  XSelectInput(display_, w, StructureNotifyMask);
  display_->queue.clear();

  uint32_t* bits = drawable_find(w)->bits;
  EXPECT_EQ(XResizeWindow(display_, w, 200, 150), 1);
  EXPECT_EQ(drawable_find(w)->bits, bits);  // same size: store untouched, nothing queued
  EXPECT_TRUE(display_->queue.empty());

  EXPECT_EQ(XResizeWindow(display_, w, 150, 120), 1);
  EXPECT_EQ(x11_test_pixel(w, 149, 119), kBlack);
  // The value for a point outside the store has its top byte set, so it cannot be mistaken for a
  // 24-bit colour.
  EXPECT_EQ(x11_test_pixel(w, 150, 0), 0xffffffffu);  // outside the store
  RECT client;
  GetClientRect(drawable_find(w)->hwnd, &client);
  EXPECT_EQ(client.right, 150);
  EXPECT_EQ(client.bottom, 120);
  EXPECT_EQ(display_->queue.size(), 1u);
}

// Destroying a window takes away its Win32 window but not its table entry. Calls that need the
// HWND then return 0, while those that work on the entry or its store still succeed.
TEST_F(DisplayTest, DestroyedWindowKeepsEntryAndStore) {
  Window w = XCreateSimpleWindow(display_, 1, 0, 0, 212, 190, 0, 0, 0);
  ASSERT_NE(w, 0u) << "no window: is DISPLAY set?";
  XMapWindow(display_, w);
  EXPECT_EQ(XDestroyWindow(display_, w), 1);
  EXPECT_EQ(drawable_find(w)->hwnd, nullptr);
  EXPECT_EQ(XMapWindow(display_, w), 0);
  EXPECT_EQ(XUnmapWindow(display_, w), 0);
  EXPECT_EQ(XResizeWindow(display_, w, 5, 5), 0);
  EXPECT_EQ(XStoreName(display_, w, "gone"), 1);
  unsigned width = 0, height = 0;
  EXPECT_EQ(XGetGeometry(display_, w, nullptr, nullptr, nullptr, &width, &height, nullptr, nullptr),
            1);
  // Still the size given at creation: the refused resize to 5 by 5 must not have changed the
  // entry.
  EXPECT_EQ(width, 212u);
  EXPECT_EQ(height, 190u);
  XWindowAttributes a;
  ASSERT_EQ(XGetWindowAttributes(display_, w, &a), 1);
  EXPECT_EQ(a.map_state, IsUnmapped);
  EXPECT_EQ(XFillRectangle(display_, w, nullptr, 0, 0, 2, 2), 1);  // drawing still works
  EXPECT_EQ(XDestroyWindow(display_, w), 1);
  // The destroyed window's XID is not handed out again, so the pixmap gets the next number.
  EXPECT_EQ(XCreatePixmap(display_, 1, 1, 1, 32), w + 1);
}

TEST_F(DisplayTest, GcTableAndChangeMask) {
  XGCValues v = {};
  v.foreground = 0x123456;
  v.line_width = 3;
  v.plane_mask = 5;
  GC gc = XCreateGC(display_, 1, GCForeground | GCLineWidth | GCPlaneMask, &v);
  EXPECT_EQ(gc->foreground, 0x123456u);
  EXPECT_EQ(gc->line_width, 3);
  // The mask decides what is copied, not the structure. The zeros in v would mean black, GXclear
  // and ArcChord, yet these three members keep their defaults because their bits are not set.
  EXPECT_EQ(gc->background, 0xffffffu);
  EXPECT_EQ(gc->function, GXcopy);
  EXPECT_EQ(gc->arc_mode, ArcPieSlice);
  EXPECT_EQ(XChangeGC(display_, gc, GCForeground, nullptr), 0);
  EXPECT_EQ(XChangeGC(display_, nullptr, GCForeground, &v), 0);

  XRectangle r = {0, 0, 1, 1};
  XSetClipRectangles(display_, gc, 2, 3, &r, 1, Unsorted);
  EXPECT_TRUE(gc->use_clip_rects);
  v.clip_mask = None;
  // Setting the clip mask to None also drops a rectangle list, so the two kinds of clipping do not
  // linger side by side.
  XChangeGC(display_, gc, GCClipMask, &v);
  EXPECT_FALSE(gc->use_clip_rects);

  EXPECT_EQ(XFreeGC(display_, gc), 1);
  EXPECT_EQ(XFreeGC(display_, gc), 0);
  GC def = VNXDefaultGC(display_, 0);
  // Even the default GC can be freed. A null GC then has nothing to fall back on, and drawing
  // returns 0 although the pixmap is valid.
  EXPECT_EQ(XFreeGC(display_, def), 1);
  EXPECT_EQ(VNXDefaultGC(display_, 0), nullptr);
  Pixmap p = XCreatePixmap(display_, 1, 2, 2, 32);
  EXPECT_EQ(XDrawPoint(display_, p, nullptr, 0, 0), 0);  // no GC available
}
