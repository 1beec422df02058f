// The one table of what the Win32 layer is built to do differently from the X server,
// with the reason. The cases of this folder run the same code against the system's
// libX11 on Xvfb (Linux) and against the layer under Wine (Windows); wherever their
// results differ, the case names the row here and gives both values through per_side().
// Every other expectation holds on both sides.
#pragma once

namespace xlib_test {

// The enumerators stand in the same order as the rows of kDifferences, but no code ties the two
// together: a new enumerator compiles without a row, so both have to be edited by hand.
enum class Difference {
  // A triangle with legs of 10 shows the size of it: 10 + 9 + ... + 1 = 55 pixels without the
  // outline, 11 + 10 + ... + 1 = 66 with it.
  kFillsOutlined,
  // At width 3, a line from x = 10 to x = 30 has 20 pixels on its centre row on the server and 21
  // in the layer; the rows beside it have 20 on both.
  kLineEndPoint,
  // Shapes that do not cross themselves look the same under both rules, so only a self-crossing
  // polygon can show this row.
  kNoWindingRule,
  // Over 24 pixels the server's default gives three repeats of 8 pixels, the layer's pattern six
  // repeats of 4.
  kDashPattern,
  // With GXxor and foreground 0x00ff00 on white, a line gives 0xff00ff on both sides, but a filled
  // rectangle in the layer gives plain 0x00ff00.
  kMixFunction,
  // A case on this row compares the error code, such as BadDrawable against 0; a call that returns
  // a pointer can still give null on both sides.
  kRefusals,
  // Only the return value differs, so the pixel count of such a case is 0 on both sides.
  kShortLists,
  // A rectangle 15 wide that starts 10 pixels before the right edge gives 10 real columns and 5 of
  // zeros in the layer.
  kGetImageOutside,
  // Putting 6 columns from an image 4 wide leaves the last two destination columns alone on the
  // server and makes them 0 in the layer.
  kPutImageBeyondImage,
  // Code that finds a row of a 1-bit image must therefore use bytes_per_line, not a length
  // computed from the width.
  kBitmapRows,
  // The pixel itself is the same on both sides; only the other members of XColor need per_side().
  kColourChannels,
  // Here the differing value may be the success of the lookup ("Red" is found on one side only) or
  // the pixel of a name both sides know.
  kNamedColours,
  // Cases create pixmaps and images with the depth read at run time, because a fixed 24 or 32
  // would suit one side only.
  kDepth,
  // After the free, a fill of the whole canvas paints just the mask's pixels on the server and
  // every pixel in the layer.
  kFreedClipMask,
  kClearAreaExpose,
  kClearAreaZeroSize,
  kResizeKeepsPixels,
  kFontNames,
  kFontHeight,
  kImageTextBox,
  kTextEncoding,
  kKeysymNames,
};

// The strings are literals, so a row owns nothing and there is nothing to free. They are meant for
// reading: per_side() takes only the id and never looks a row up.
struct DifferenceRow {
  Difference id;
  const char* x_server;  // what libX11 and the server do
  const char* layer;     // what the Win32 layer does
  const char* why;
};

// clang-format off
inline constexpr DifferenceRow kDifferences[] = {
    {Difference::kFillsOutlined,
     "XFillArc and XFillPolygon paint the pixels whose centres lie inside the shape",
     "also the outline the GC's pen draws around it: one pixel more at the right and bottom",
     "GDI's Pie, Chord and Polygon fill with the brush and outline with the selected pen"},
    {Difference::kLineEndPoint,
     "a wide line (line_width 1 or more) with CapButt ends at its end point: (0,0)-(5,0) "
     "of width 1 paints 5 pixels; only a thin line (width 0) paints the end point",
     "every line paints its end point: 6 pixels for width 0 and 1 alike, and one more "
     "pixel on the centre row of a wider line",
     "GDI's LineTo leaves the end point out, so the layer adds it with SetPixelV"},
    {Difference::kNoWindingRule,
     "GCFillRule WindingRule fills the inner part of a self-crossing polygon",
     "the fill rule is ignored: always even-odd, the inner part stays empty",
     "the polygon fill mode is not taken from the GC"},
    {Difference::kDashPattern,
     "dashed lines follow the GC's dash list, by default 4 on, 4 off",
     "dashed lines follow GDI's own PS_DASH pattern (3 on, 1 off for width 0 and 1); "
     "dash lists are not supported",
     "the pen is created with PS_DASH and no custom dashes"},
    {Difference::kMixFunction,
     "the GC's function applies to every drawing request",
     "it applies to lines, points, outlines and filled shapes, but not to XFillRectangle, "
     "XCopyArea, XPutImage or text",
     "those go through FillRect, BitBlt with SRCCOPY and TextOutW, which ignore GDI's "
     "mix mode"},
    {Difference::kRefusals,
     "a call on an identifier that names nothing (or the wrong kind of drawable) is sent; "
     "Xlib returns as usual and the server reports BadWindow, BadDrawable, BadPixmap, "
     "BadMatch or BadAtom to the error handler",
     "the call returns 0 (or the documented 1) at once, draws nothing, reports no error",
     "there is no server and no error event; the answer is the return value"},
    {Difference::kShortLists,
     "XDrawLines with one point and XFillPolygon with two draw nothing and return 1",
     "they draw nothing and return 0",
     "the layer refuses a list too short for its GDI call"},
    {Difference::kGetImageOutside,
     "XGetImage of a rectangle that is not inside the drawable fails: BadMatch, null",
     "the image is made, with 0 for every pixel outside the backing store",
     "the layer copies from its backing store and pads"},
    {Difference::kPutImageBeyondImage,
     "XPutImage clips the rectangle to the image: nothing is written past its edge",
     "pixels past the image's edge are written as 0",
     "the layer reads the source as XGetPixel does, 0 outside the image"},
    {Difference::kBitmapRows,
     "XCreateImage pads the rows of a 1-bit image to bitmap_pad (32 bits: 4 bytes for "
     "width 10), and refuses bitmap_pad 0",
     "1-bit rows take (width + 7) / 8 bytes, and bitmap_pad 0 means 32",
     "the layer's images are plain buffers without a server's scanline pad"},
    {Difference::kColourChannels,
     "XAllocColor writes the channels it used back (0x01ff becomes 0x0101), and "
     "XQueryColor sets flags to DoRed | DoGreen | DoBlue",
     "both leave the members they do not produce as they were",
     "a pixel is the colour itself: nothing is looked up that could be written back"},
    {Difference::kNamedColours,
     "XAllocNamedColor knows the X colour database, in any case, and #rrggbb forms; "
     "gray is 0xbebebe and purple 0xa020f0 there",
     "twelve names, matched exactly, with the web values (gray 0x808080, purple 0x800080)",
     "a small fixed table instead of a colour database"},
    {Difference::kDepth,
     "the default depth of the test server's screen is 24",
     "the default depth is 32",
     "every backing store is a 32-bit DIB section"},
    {Difference::kFreedClipMask,
     "a clip mask freed while a GC uses it keeps clipping (the GC holds the pixmap)",
     "a freed clip mask has no pixels and means no clipping",
     "the GC keeps the mask's identifier only"},
    {Difference::kClearAreaExpose,
     "XClearArea with exposures sends Expose only for what is visible of the rectangle, "
     "clipped to the window, and only when ExposureMask is selected",
     "one Expose with the rectangle exactly as passed, whatever the mask",
     "no server tracks visible regions; the event is queued as the call asks"},
    {Difference::kClearAreaZeroSize,
     "XClearArea with a width or height of 0 clears to the window's edge",
     "a width or height of 0 clears nothing",
     "the size is taken as given"},
    {Difference::kResizeKeepsPixels,
     "a resized window without bit gravity loses its contents (cleared to the background)",
     "the pixels of the old size stay at the top left; only the new area takes the "
     "background",
     "the backing store is copied into the new one"},
    {Difference::kFontNames,
     "XLoadQueryFont finds only the fonts on the server's font path, else null",
     "every name gives a font: one of two faces, at the size and weight the name asks for",
     "names are read for a few properties, not looked up"},
    {Difference::kFontHeight,
     "the pixel size of a name is the font's line height: ascent + descent of the 13-pixel "
     "fixed font is 13",
     "the size becomes the em height of the Windows font, whose line is taller (15 for 13 "
     "with the fixed-pitch face)",
     "CreateFontW with a negative height asks for a character height without the "
     "internal leading"},
    {Difference::kImageTextBox,
     "XDrawImageString fills the text's box with the GC's background first",
     "it draws like XDrawString: no box",
     "text is drawn with a transparent background"},
    {Difference::kTextEncoding,
     "core fonts take one byte per character: the two bytes of a UTF-8 e-acute are two",
     "text is UTF-8: the two bytes are one character",
     "text reaches GDI as UTF-16 converted from UTF-8"},
    {Difference::kKeysymNames,
     "XKeysymToString and XStringToKeysym use every keysym name (space, exclam, F1, "
     "Shift_L, KP_Enter ...)",
     "printable keysyms are named by their character and the other way round; only the "
     "keys the widgets use have names, F1 to F35 only from keysym to name",
     "a small table of the keys the program handles"},
};
// clang-format on

// True when the cases run against the Win32 layer (side_win32.cc), false against the
// system's Xlib (side_xlib.cc).
bool side_is_layer();

// The expectation of this side for a case that differs as the row `why` says.
template <typename T>
T per_side(Difference why, T on_x_server, T on_layer) {
  (void)why;
  // Both values are arguments and so are computed before the side is known; neither may depend on
  // running on its own side. They must also deduce the same T, which is why callers write
  // std::string(...) around literals and add suffixes such as ul. The row has no effect on the
  // result: naming it only documents the case.
  return side_is_layer() ? on_layer : on_x_server;
}

}  // namespace xlib_test
