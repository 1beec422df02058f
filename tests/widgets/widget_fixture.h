// Shared set-up of the widget logic tests: no display, no style manager (so every
// widget measures 8 pixels per byte), and the design record and VANTLE_ROUNDED restored
// after each test. Test files include this first: GoogleTest must come before the X
// headers, whose macros (None, ...) clash with its names.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/theme.h"
#include "widgets/button.h"
#include "widgets/entry.h"
#include "widgets/label.h"
#include "widgets/text_view.h"
#include "widgets/widget.h"

class WidgetLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = xf::design_ref();
    g_display = nullptr;
    g_window = 0;
    g_gc = nullptr;
    g_styles = nullptr;
    vn_theme_active_ref() = nullptr;
    set_rounded(true);
  }
  void TearDown() override {
    xf::design_ref() = saved_;
    set_rounded(true);
  }

  // Turns the design on or off through the record.
  static void set_design(bool on) { xf::design_ref().enabled = on; }

  // VANTLE_ROUNDED: "1" leaves the rounded look alone, "off" turns it off.
  static void set_rounded(bool on) {
    static char on_value[] = "VANTLE_ROUNDED=1";
    static char off_value[] = "VANTLE_ROUNDED=off";
    putenv(on ? on_value : off_value);
  }

 private:
  xf::Design saved_;
};
