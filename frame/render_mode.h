// How exposed window areas are repaired: by repainting every widget, or from a
// retained copy of the window. Read from VANTLE_RENDER_MODE on first use; the command
// line may overwrite it once, before any window exists. It sits in the frame beside the
// common options that set it; render/ and widgets/ read it.
#pragma once

namespace xf {

enum RenderMode {
  kRenderImmediate = 0,  // repaint everything
  kRenderDirty = 1,      // copy back only the exposed rectangle
  kRenderRetained = 2,   // copy back the whole window
};

// The process-wide mode. The first call reads VANTLE_RENDER_MODE; later calls return
// the same reference without looking at the environment again.
int& render_mode_state();

// "immediate" and "dirty" (exactly) name their modes; null and every other text,
// "retained" and "prerender" included, give retained.
int render_mode_from_text(const char* text);

}  // namespace xf
