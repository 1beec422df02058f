// The process-wide render mode: created on first use from VANTLE_RENDER_MODE, then
// only overwritten by the common-options parser before any window exists.
#include "frame/render_mode.h"

#include <cstdlib>
#include <cstring>

namespace xf {

int render_mode_from_text(const char* text) {
  if (text && std::strcmp(text, "immediate") == 0) return kRenderImmediate;
  if (text && std::strcmp(text, "dirty") == 0) return kRenderDirty;
  return kRenderRetained;
}

int& render_mode_state() {
  static int mode = render_mode_from_text(std::getenv("VANTLE_RENDER_MODE"));
  return mode;
}

}  // namespace xf
