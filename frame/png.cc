// The PNG writer: signature, IHDR, one IDAT chunk holding a zlib stream of stored deflate
// blocks, IEND. The raw scanlines (filter byte 0 and the row) are cut into blocks on the
// fly, so memory use stays at one block however large the image is.
#include "frame/png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame/csv_log.h"
#include "platform/file_open.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kMaxStored = 65535;         // LEN limit of a stored deflate block
constexpr std::uint64_t kMaxChunk = 0x7FFFFFFFu;  // PNG chunk length limit
constexpr std::uint32_t kAdlerMod = 65521;
constexpr std::size_t kAdlerRun = 5552;  // bytes before the sums could overflow 32 bits

struct CrcTable {
  std::uint32_t v[256];
  constexpr CrcTable() : v() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      v[n] = c;
    }
  }
};
constexpr CrcTable kCrcTable;

void put_be32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// One chunk written piecewise: length, type, data in any number of pieces, then the
// CRC-32 over type and data.
class ChunkOut {
 public:
  ChunkOut(const VnPngSink& sink, const char* type, std::uint32_t length) : sink_(sink) {
    std::uint8_t head[8];
    put_be32(head, length);
    std::memcpy(head + 4, type, 4);
    sink_(head, 8);
    crc_ = vn_crc32(0, head + 4, 4);
  }
  void data(const std::uint8_t* p, std::size_t n) {
    sink_(p, n);
    crc_ = vn_crc32(crc_, p, n);
  }
  void end() {
    std::uint8_t tail[4];
    put_be32(tail, crc_);
    sink_(tail, 4);
  }

 private:
  const VnPngSink& sink_;
  std::uint32_t crc_ = 0;
};

// The raw image data as a stream: per row one filter byte 0, then 3 * width bytes.
class RawScanlines {
 public:
  RawScanlines(const std::uint8_t* rgb, std::size_t row_bytes, std::uint64_t total)
      : rgb_(rgb), row_bytes_(row_bytes), left_(total) {}
  std::uint64_t left() const { return left_; }
  // Copies the next min(n, left()) bytes to `out`; returns how many.
  std::size_t read(std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n && left_ > 0) {
      if (col_ == 0) {
        out[done++] = 0;  // filter type: none
        --left_;
        col_ = 1;
        continue;
      }
      std::size_t take = row_bytes_ - (col_ - 1);
      if (take > n - done) take = n - done;
      std::memcpy(out + done, rgb_ + row_ * row_bytes_ + (col_ - 1), take);
      done += take;
      left_ -= take;
      col_ += take;
      if (col_ == row_bytes_ + 1) {
        col_ = 0;
        ++row_;
      }
    }
    return done;
  }

 private:
  const std::uint8_t* rgb_;
  std::size_t row_bytes_;
  std::uint64_t left_;
  std::size_t row_ = 0;
  std::size_t col_ = 0;  // 0: the filter byte is next; c > 0: row byte c - 1 is next
};

struct Layout {
  std::uint64_t raw = 0;     // raw image bytes
  std::uint64_t blocks = 0;  // stored blocks
  std::uint64_t idat = 0;    // IDAT data length: zlib header, blocks, Adler-32
};

bool image_layout(int width, int height, const std::vector<std::uint8_t>& rgb, Layout& out,
                  std::string& err) {
  if (width < 1 || height < 1) {
    err = "invalid image size " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  std::uint64_t w = static_cast<std::uint64_t>(width);
  std::uint64_t h = static_cast<std::uint64_t>(height);
  if (rgb.size() < w * h * 3) {
    err = "image data too short for " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  out.raw = h * (1 + 3 * w);
  out.blocks = (out.raw + kMaxStored - 1) / kMaxStored;
  out.idat = 2 + out.raw + 5 * out.blocks + 4;
  if (out.idat > kMaxChunk) {
    err = "image too large for one PNG chunk";
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- checksums

std::uint32_t vn_crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  std::uint32_t c = crc ^ 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = kCrcTable.v[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t vn_adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
  std::uint32_t a = adler & 0xFFFF;
  std::uint32_t b = adler >> 16;
  while (size > 0) {
    std::size_t run = size < kAdlerRun ? size : kAdlerRun;
    size -= run;
    while (run--) {
      a += *data++;
      b += a;
    }
    a %= kAdlerMod;
    b %= kAdlerMod;
  }
  return (b << 16) | a;
}

// ---------------------------------------------------------------- encoder

bool vn_png_encode_rgb(int width, int height, const std::vector<std::uint8_t>& rgb,
                       const VnPngSink& sink, std::string& err) {
  Layout lay;
  if (!image_layout(width, height, rgb, lay, err)) return false;
  sink(kSignature, sizeof kSignature);

  // IHDR: width, height, bit depth 8, colour type 2 (RGB), compression 0, filter 0,
  // interlace 0.
  std::uint8_t ihdr[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
  put_be32(ihdr, static_cast<std::uint32_t>(width));
  put_be32(ihdr + 4, static_cast<std::uint32_t>(height));
  ChunkOut head(sink, "IHDR", 13);
  head.data(ihdr, sizeof ihdr);
  head.end();

  ChunkOut idat(sink, "IDAT", static_cast<std::uint32_t>(lay.idat));
  const std::uint8_t zlib_header[2] = {0x78, 0x01};  // deflate, 32 KiB window, no dict
  idat.data(zlib_header, 2);
  RawScanlines raw(rgb.data(), static_cast<std::size_t>(width) * 3, lay.raw);
  std::vector<std::uint8_t> block(5 + kMaxStored);
  std::uint32_t adler = 1;
  while (raw.left() > 0) {
    std::size_t len = raw.read(block.data() + 5, kMaxStored);
    // Block header: BFINAL in bit 0 with BTYPE 00 (stored); LEN, NLEN little-endian.
    block[0] = raw.left() == 0 ? 1 : 0;
    block[1] = static_cast<std::uint8_t>(len);
    block[2] = static_cast<std::uint8_t>(len >> 8);
    block[3] = static_cast<std::uint8_t>(~len);
    block[4] = static_cast<std::uint8_t>(~len >> 8);
    adler = vn_adler32(adler, block.data() + 5, len);
    idat.data(block.data(), 5 + len);
  }
  std::uint8_t trailer[4];  // Adler-32 of the raw data, big-endian
  put_be32(trailer, adler);
  idat.data(trailer, 4);
  idat.end();

  ChunkOut tail(sink, "IEND", 0);
  tail.end();
  return true;
}

std::vector<std::uint8_t> vn_png_rgb_bytes(int width, int height,
                                           const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> out;
  std::string err;
  vn_png_encode_rgb(
      width, height, rgb,
      [&out](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); }, err);
  return out;
}

bool vn_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgb, std::string& err) {
  Layout lay;
  if (!image_layout(width, height, rgb, lay, err)) return false;
  vn_make_parent_dirs(path);
  const std::string cannot = "cannot write screenshot " + path;
  // NOTE: a directory under the name would only show at the rename; it is refused the
  // way a name that cannot be opened is.
  if (platform_is_directory(path.c_str())) {
    err = cannot;
    return false;
  }
  // The image is written beside its name and renamed into place once it is whole, so
  // that a failed write leaves no cut-short file under the name asked for (and an
  // earlier file there stays as it was).
  const std::string part = path + "." + std::to_string(platform_pid()) + ".part";
  std::FILE* f = nullptr;
  if (!platform_file_create_new(part.c_str(), f)) {
    err = cannot;
    return false;
  }
  int failed = 0;  // errno of the first failed write, 0 while none failed
  vn_png_encode_rgb(
      width, height, rgb,
      [f, &failed](const std::uint8_t* p, std::size_t n) {
        if (failed == 0 && std::fwrite(p, 1, n, f) != n) failed = errno ? errno : EIO;
      },
      err);
  if (failed == 0 && std::fflush(f) != 0) failed = errno ? errno : EIO;
  if (std::fclose(f) != 0 && failed == 0) failed = errno ? errno : EIO;
  if (failed == 0 && !platform_file_rename(part.c_str(), path.c_str()))
    failed = errno ? errno : EIO;
  if (failed != 0) {
    platform_file_remove(part.c_str());
    err = cannot + ": " + std::strerror(failed);
    return false;
  }
  return true;
}
