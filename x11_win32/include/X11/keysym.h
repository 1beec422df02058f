// Keysym constants of the layer: which groups of keysymdef.h a client sees. Clients
// include this header (not keysymdef.h) and compare keysyms against the XK_ names.
#ifndef X11_KEYSYM_H_
#define X11_KEYSYM_H_

#define XK_MISCELLANY  // TTY functions, cursor, keypad, function keys, modifiers
#define XK_XKB_KEYS    // the keyboard-extension keys (ISO_Left_Tab ...)
#define XK_LATIN1      // the printable ASCII characters

#include <X11/keysymdef.h>

#endif  // X11_KEYSYM_H_
