// The PNG writer checked by an independent decoder: a full-size image is written to a
// file and python3's zlib decodes it and compares every pixel (png_decode.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "frame/png.h"
#include "support/temp_dir.h"

TEST(PngDecode, FullSizeImageDecodesToTheSamePixels) {
  const char* src = std::getenv("TARNSCAN_SOURCE_DIR");
  if (!src) GTEST_SKIP() << "TARNSCAN_SOURCE_DIR is not set (run through ctest)";
  struct Case {
    int w, h;
  } cases[] = {{7680, 4320}, {3, 2}, {1, 16384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::vector<std::uint8_t> rgb(std::size_t(c.w) * std::size_t(c.h) * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 2654435761u >> 13);
    testsupport::TempDir tmp;
    const std::string png = tmp.sub("img.png"), raw = tmp.sub("img.rgb");
    std::string err;
    ASSERT_TRUE(vn_write_png_rgb(png, c.w, c.h, rgb, err)) << err;
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    rgb = {};
    const std::string cmd =
        "python3 '" + std::string(src) + "/tests/frame/png_decode.py' '" + png + "' '" + raw + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
}
