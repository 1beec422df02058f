// How exposed window areas are repaired: by repainting every widget, or from a
// retained copy of the window. Read from VANTLE_RENDER_MODE on first use; the command
// line may overwrite it once, before any window exists.
#pragma once

namespace xf {

enum RenderMode {
  kRenderImmediate = 0,  // repaint everything
  kRenderDirty = 1,      // copy back only the exposed rectangle
  kRenderRetained = 2,   // copy back the whole window
};

int& render_mode_state();

}  // namespace xf
