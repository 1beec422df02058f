// The predefined atoms of the X protocol that the subset's callers name. Their numbers
// are fixed by the protocol; this layer interns no atom below 100, so they never clash
// with the atoms XInternAtom hands out.
#pragma once

#define XA_PRIMARY ((Atom)1)
#define XA_SECONDARY ((Atom)2)
#define XA_ATOM ((Atom)4)
#define XA_CARDINAL ((Atom)6)
#define XA_INTEGER ((Atom)19)
#define XA_PIXMAP ((Atom)20)
#define XA_STRING ((Atom)31)
#define XA_WINDOW ((Atom)33)
#define XA_WM_HINTS ((Atom)35)
#define XA_WM_ICON_NAME ((Atom)37)
#define XA_WM_NAME ((Atom)39)
#define XA_WM_NORMAL_HINTS ((Atom)40)
#define XA_WM_SIZE_HINTS ((Atom)41)
#define XA_WM_CLASS ((Atom)67)
#define XA_WM_TRANSIENT_FOR ((Atom)68)
