// The PNG writer: the exact bytes of a tiny image, checksum vectors, the cut into stored
// blocks, streaming of a full-size image and the file wrapper's paths and errors.
#include "frame/png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "png_stored_reader.h"
#include "support/temp_dir.h"

namespace {

// Checks the PNG writer with expectations that grow looser as images grow: a one-pixel file
// against literal bytes, medium images by decoding them with decode_stored and comparing with the
// pattern that went in, and a full-size one by tallying the pieces handed to the callback without
// keeping them. Refusals are checked through the file wrapper by exact error text. The tests share
// no state, and those that write files use their own temporary directory.
std::vector<std::uint8_t> read_file(const std::string& path) {
  // A file that cannot be opened gives an empty vector, so the caller's comparison fails.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Pixels whose red, green and blue differ and change along both axes.
std::vector<std::uint8_t> pattern(int w, int h) {
  std::vector<std::uint8_t> rgb(std::size_t(w) * std::size_t(h) * 3);
  std::size_t i = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The casts wrap modulo 256: at x = 37, y = 0 red is 259, stored as 3.
      rgb[i++] = std::uint8_t(x * 7 + y);
      rgb[i++] = std::uint8_t(y * 3);
      rgb[i++] = std::uint8_t(255 - x);
    }
  return rgb;
}

}  // namespace

TEST(Png, OneRedPixelByteForByte) {
  // The raw row is 00 FF 00 00. Adler-32 starts at a = 1, b = 0; a becomes 1, 256, 256, 256 and b
  // sums these to 769, giving 0x0301 and 0x0100. IDAT's 15 bytes are 2 + 5 + 4 + 4.
  const std::vector<std::uint8_t> expected = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                           // signature
      0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,                           // IHDR, 13
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00,         // 1x1, 8-bit RGB
      0x00, 0x00, 0x90, 0x77, 0x53, 0xDE,                                       // ..., CRC
      0x00, 0x00, 0x00, 0x0F, 0x49, 0x44, 0x41, 0x54,                           // IDAT, 15
      0x78, 0x01,                                                               // zlib header
      0x01, 0x04, 0x00, 0xFB, 0xFF,                                             // final, LEN 4
      0x00, 0xFF, 0x00, 0x00,                                                   // filter 0, red
      0x03, 0x01, 0x01, 0x00,                                                   // Adler-32
      0x8D, 0x1D, 0xE5, 0x82,                                                   // CRC
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};  // IEND
  EXPECT_EQ(vn_png_rgb_bytes(1, 1, {0xFF, 0x00, 0x00}), expected);

  testsupport::TempDir tmp;
  const std::string path = tmp.sub("shots/x.png");  // shots/ does not exist yet
  std::string err;
  ASSERT_TRUE(vn_write_png_rgb(path, 1, 1, {0xFF, 0x00, 0x00}, err)) << err;
  EXPECT_EQ(read_file(path), expected);
}

TEST(Png, ChecksumsMatchPublishedVectors) {
  struct Case {
    std::string data;
    std::uint32_t crc, adler;
  } cases[] = {
      {"", 0x00000000u, 0x00000001u},
      {"a", 0xE8B7BE43u, 0x00620062u},
      {"123456789", 0xCBF43926u, 0x091E01DEu},
      {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
      {std::string(100000, '\xFF'), 0x68C6CEC4u, 0x149A302Cu},  // Adler-32 past the 5552 run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.substr(0, 12));
    auto p = reinterpret_cast<const std::uint8_t*>(c.data.data());
    // The seeds differ: a CRC starts from 0 and Adler-32 from 1, which are also the results for
    // empty data.
    EXPECT_EQ(vn_crc32(0, p, c.data.size()), c.crc);
    EXPECT_EQ(vn_adler32(1, p, c.data.size()), c.adler);
    // For "" and "a" half is 0, so the first call gets no bytes and must hand its seed back
    // unchanged.
    std::size_t half = c.data.size() / 2;  // continuing in two pieces gives the same sums
    EXPECT_EQ(vn_crc32(vn_crc32(0, p, half), p + half, c.data.size() - half), c.crc);
    EXPECT_EQ(vn_adler32(vn_adler32(1, p, half), p + half, c.data.size() - half), c.adler);
  }
}

TEST(Png, RawDataIsCutIntoStoredBlocks) {
  struct Case {
    // A stored block's length field has 16 bits, so 65535 is the most it holds. 28 x 771 gives 771
    // * 85 = 65535, while 21 x 1024 gives 1024 * 64 = 65536 and needs a second block for one byte.
    int w, h;  // raw size h * (1 + 3w)
    std::vector<std::size_t> blocks;
  } cases[] = {
      {28, 771, {65535}},                 // exactly one full block
      {21, 1024, {65535, 1}},             // one byte more
      {100, 483, {65535, 65535, 14313}},  // 145383 bytes: two full blocks and the rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    std::vector<std::uint8_t> rgb = pattern(c.w, c.h);
    pngtest::Decoded d;
    std::string why;
    ASSERT_TRUE(pngtest::decode_stored(vn_png_rgb_bytes(c.w, c.h, rgb), d, why)) << why;
    EXPECT_EQ(d.width, c.w);
    EXPECT_EQ(d.height, c.h);
    // Must stop the test on a mismatch, because the loop below indexes d.blocks by the expected
    // count.
    ASSERT_EQ(d.blocks.size(), c.blocks.size());
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      EXPECT_EQ(d.blocks[i].len, c.blocks[i]) << "block " << i;
      EXPECT_EQ(d.blocks[i].final, i + 1 == c.blocks.size()) << "block " << i;
    }
    EXPECT_TRUE(d.rgb == rgb);
  }
}

TEST(Png, FullSizeImageIsStreamedInBlockSizedPieces) {
  const int w = 7680, h = 4320;
  const std::vector<std::uint8_t> rgb = pattern(w, h);
  const std::uint64_t raw = std::uint64_t(h) * (1 + 3 * w);
  // Division rounding up: raw is 4320 * 23041 = 99537120, which is 1518 full blocks and 54990
  // bytes more.
  const std::uint64_t blocks = (raw + 65534) / 65535;
  EXPECT_EQ(blocks, 1519u);
  std::uint64_t total = 0;
  std::size_t largest = 0;
  std::uint32_t crc = 0;
  std::string err;
  ASSERT_TRUE(vn_png_encode_rgb(
      w, h, rgb,
      [&](const std::uint8_t* p, std::size_t n) {
        total += n;
        largest = std::max(largest, n);
        crc = vn_crc32(crc, p, n);
      },
      err))
      << err;
  // In order: signature, IHDR (12 bytes of framing and 13 of data), IDAT framing, the zlib stream
  // with 5 header bytes per block, and IEND.
  EXPECT_EQ(total, 8 + 25 + 12 + (2 + raw + 5 * blocks + 4) + 12);
  // The largest piece allowed is one full block together with its header.
  EXPECT_LE(largest, 5u + 65535u) << "the encoder must not gather the image in one piece";
}

TEST(Png, BadSizesAndUnwritablePathsAreRefused) {
  testsupport::TempDir tmp;
  const std::string dir = tmp.make_dir("taken");
  struct Case {
    std::string path;
    int w, h;
    // 2x2 needs 12 bytes, so 11 is just short. 65536 * 65536 is 2^32, which would wrap to 0 in
    // 32-bit arithmetic and let 3 bytes pass as enough.
    std::size_t bytes;
    std::string err;
  } cases[] = {
      {dir, 1, 1, 3, "cannot write screenshot " + dir},
      {tmp.sub("zero.png"), 0, 5, 0, "invalid image size 0x5"},
      {tmp.sub("short.png"), 2, 2, 11, "image data too short for 2x2"},
      {tmp.sub("huge.png"), 65536, 65536, 3, "image data too short for 65536x65536"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string err;
    EXPECT_FALSE(vn_write_png_rgb(c.path, c.w, c.h, std::vector<std::uint8_t>(c.bytes), err));
    EXPECT_EQ(err, c.err);
    // The directory was there before the call, so only the other paths can show that a refusal
    // creates no file.
    if (c.path != dir) {
      EXPECT_FALSE(std::filesystem::exists(c.path));
    }
  }
}
