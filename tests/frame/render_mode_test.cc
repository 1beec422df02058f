// The render mode: the text-to-mode rule, and VANTLE_RENDER_MODE read once on first use
// (each first use runs in a fresh child process, so test order does not matter).
#include "frame/render_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

namespace {

// Sets an environment variable for the rest of the process. An empty value stands for
// "unset": the mode treats both alike (and Windows removes the variable).
void set_env(const char* name, const char* value) {
  static std::deque<std::string> kept;  // putenv keeps the pointer
  kept.push_back(std::string(name) + "=" + value);
  putenv(&kept.back()[0]);
}

TEST(RenderMode, TextNamesItsModeElseRetained) {
  struct Row {
    const char* text;
    int mode;
  };
  const Row rows[] = {
      {"immediate", xf::kRenderImmediate}, {"dirty", xf::kRenderDirty},
      {"retained", xf::kRenderRetained},   {"prerender", xf::kRenderRetained},
      {"DIRTY", xf::kRenderRetained},      {"dirty ", xf::kRenderRetained},
      {"", xf::kRenderRetained},           {nullptr, xf::kRenderRetained},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text ? r.text : "(unset)");
    EXPECT_EQ(xf::render_mode_from_text(r.text), r.mode);
  }
}

// Exits with the mode seen on first use under `env`, then checks a changed variable is
// not read again (exit 9 if it is).
[[noreturn]] void exit_with_first_mode(const char* env) {
  set_env("VANTLE_RENDER_MODE", env);
  int first = xf::render_mode_state();
  set_env("VANTLE_RENDER_MODE", first == xf::kRenderDirty ? "immediate" : "dirty");
  std::exit(xf::render_mode_state() == first ? first : 9);
}

TEST(RenderModeFirstUse, ReadsTheEnvironmentOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* env;  // "" for unset
    int mode;
  };
  const Row rows[] = {
      {"", xf::kRenderRetained},      {"immediate", xf::kRenderImmediate},
      {"dirty", xf::kRenderDirty},    {"retained", xf::kRenderRetained},
      {"DIRTY", xf::kRenderRetained}, {"prerender", xf::kRenderRetained},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.env);
    EXPECT_EXIT(exit_with_first_mode(r.env), ::testing::ExitedWithCode(r.mode), "");
  }
}

}  // namespace
