// Test-side reader for the PNG files this project writes: checks the chunk layout and
// CRCs and unpacks the stored deflate blocks back into RGB pixels, so that tests can
// check pixels and block boundaries without a decoder library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/png.h"

namespace pngtest {

// Accepts one narrow shape of PNG and turns it back into pixels. The chunk walk checks framing and
// CRCs while it collects the size and the IDAT payload; the block walk then joins the stored
// blocks into raw rows, and the last step drops each row's filter byte. The checksums are
// recomputed with the project's own vn_crc32 and vn_adler32, so a match shows consistency, not
// that those functions are right.
struct StoredBlock {
  bool final;
  std::size_t len;
};

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<StoredBlock> blocks;
  std::uint32_t adler = 0;  // as stored in the stream
};

inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// Parses `file`; false with `why` on any deviation from the expected layout.
inline bool decode_stored(const std::vector<std::uint8_t>& file, Decoded& out, std::string& why) {
  static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The comma expression stores the reason and then yields false; the later failures return the
  // same way.
  if (file.size() < 8 || std::memcmp(file.data(), sig, 8) != 0) return why = "signature", false;
  std::size_t pos = 8;
  std::vector<std::string> types;
  std::vector<std::uint8_t> zlib;
  while (pos + 12 <= file.size()) {
    std::uint32_t len = be32(&file[pos]);
    if (pos + 12 + len > file.size()) return why = "chunk past the end", false;
    std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
    // The CRC covers the type and the data but not the length field, hence 4 + len bytes from pos
    // + 4.
    if (vn_crc32(0, &file[pos + 4], 4 + len) != be32(&file[pos + 8 + len]))
      return why = "bad CRC of " + type, false;
    const std::uint8_t* data = &file[pos + 8];
    if (type == "IHDR") {
      out.width = int(be32(data));
      out.height = int(be32(data + 4));
      if (len != 13 || data[8] != 8 || data[9] != 2 || data[10] || data[11] || data[12])
        return why = "IHDR fields", false;
    } else if (type == "IDAT") {
      // A second IDAT would replace the first here, but the exact chunk list required after the
      // loop rejects such a file.
      zlib.assign(data, data + len);
    }
    types.push_back(type);
    pos += 12 + len;
  }
  if (pos != file.size()) return why = "trailing bytes", false;
  if (types != std::vector<std::string>{"IHDR", "IDAT", "IEND"}) return why = "chunk order", false;
  if (zlib.size() < 6 || zlib[0] != 0x78 || zlib[1] != 0x01) return why = "zlib header", false;
  std::vector<std::uint8_t> raw;
  std::size_t z = 2;
  for (;;) {
    if (z + 5 > zlib.size()) return why = "block header past the end", false;
    std::size_t len = zlib[z + 1] | (zlib[z + 2] << 8);
    std::size_t nlen = zlib[z + 3] | (zlib[z + 4] << 8);
    // Everything above the final bit must be zero, which means block type 0 (stored) and zero
    // padding. NLEN is the complement of LEN: 0x0004 pairs with 0xFFFB.
    if ((zlib[z] & ~1) != 0 || (len ^ 0xFFFF) != nlen) return why = "block header", false;
    bool final = zlib[z] & 1;
    if (z + 5 + len > zlib.size()) return why = "block past the end", false;
    raw.insert(raw.end(), zlib.begin() + long(z + 5), zlib.begin() + long(z + 5 + len));
    out.blocks.push_back({final, len});
    z += 5 + len;
    if (final) break;
  }
  if (z + 4 != zlib.size()) return why = "Adler-32 placement", false;
  out.adler = be32(&zlib[z]);
  if (out.adler != vn_adler32(1, raw.data(), raw.size())) return why = "Adler-32", false;
  std::size_t row = 1 + 3 * std::size_t(out.width);
  // This exact size keeps the row slices below within raw.
  if (raw.size() != row * std::size_t(out.height)) return why = "raw size", false;
  out.rgb.clear();
  for (int y = 0; y < out.height; ++y) {
    if (raw[y * row] != 0) return why = "filter byte", false;
    out.rgb.insert(out.rgb.end(), raw.begin() + long(y * row + 1),
                   raw.begin() + long((y + 1) * row));
  }
  return true;
}

}  // namespace pngtest
