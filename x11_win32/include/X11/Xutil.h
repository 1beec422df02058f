// Xlib utility types and functions of the subset: the hints a client gives the window
// manager (size, window-manager and class hints), the compose status of XLookupString,
// and the image accessors, which are plain functions in this layer rather than macros
// over the image's function table.
#pragma once

#include <X11/Xlib.h>

// XSizeHints flags.
#define USPosition (1L << 0)   // user-specified x, y
#define USSize (1L << 1)       // user-specified width, height
#define PPosition (1L << 2)    // program-specified position
#define PSize (1L << 3)        // program-specified size
#define PMinSize (1L << 4)     // min_width, min_height
#define PMaxSize (1L << 5)     // max_width, max_height
#define PResizeInc (1L << 6)   // width_inc, height_inc
#define PAspect (1L << 7)      // min_aspect, max_aspect
#define PBaseSize (1L << 8)    // base_width, base_height
#define PWinGravity (1L << 9)  // win_gravity
#define PAllHints (PPosition | PSize | PMinSize | PMaxSize | PResizeInc | PAspect)

typedef struct {
  long flags;
  int x, y;
  int width, height;
  int min_width, min_height;
  int max_width, max_height;
  int width_inc, height_inc;
  struct {
    int x;
    int y;
  } min_aspect, max_aspect;
  int base_width, base_height;
  int win_gravity;
} XSizeHints;

// XWMHints flags.
#define InputHint (1L << 0)         // input
#define StateHint (1L << 1)         // initial_state
#define IconPixmapHint (1L << 2)    // icon_pixmap
#define IconWindowHint (1L << 3)    // icon_window
#define IconPositionHint (1L << 4)  // icon_x, icon_y
#define IconMaskHint (1L << 5)      // icon_mask
#define WindowGroupHint (1L << 6)   // window_group
#define AllHints                                                                               \
  (InputHint | StateHint | IconPixmapHint | IconWindowHint | IconPositionHint | IconMaskHint | \
   WindowGroupHint)
#define XUrgencyHint (1L << 8)  // the window wants attention

// initial_state values.
#define WithdrawnState 0
#define NormalState 1
#define IconicState 3

typedef struct {
  long flags;
  Bool input;
  int initial_state;
  Pixmap icon_pixmap;
  Window icon_window;
  int icon_x, icon_y;
  Pixmap icon_mask;
  XID window_group;
} XWMHints;

typedef struct {
  char* res_name;
  char* res_class;
} XClassHint;

typedef struct {
  XPointer compose_ptr;
  int chars_matched;
} XComposeStatus;

#ifdef __cplusplus
extern "C" {
#endif

// Hint records come zeroed from the XAlloc functions (null when memory runs out) and
// go back with XFree. Win32 has nothing these hints map to: the setters accept them.
XSizeHints* XAllocSizeHints(void);
XWMHints* XAllocWMHints(void);
XClassHint* XAllocClassHint(void);
void XSetWMNormalHints(Display* display, Window w, XSizeHints* hints);
int XSetWMHints(Display* display, Window w, XWMHints* wm_hints);
int XSetClassHint(Display* display, Window w, XClassHint* class_hints);

int XLookupString(XKeyEvent* event_struct, char* buffer_return, int bytes_buffer,
                  KeySym* keysym_return, XComposeStatus* status_in_out);

int XDestroyImage(XImage* ximage);
unsigned long XGetPixel(XImage* ximage, int x, int y);
int XPutPixel(XImage* ximage, int x, int y, unsigned long pixel);

#ifdef __cplusplus
}
#endif
