// A self-contained PNG writer for 8-bit RGB images: one IDAT chunk holding a zlib stream
// of stored (uncompressed) deflate blocks, with its own CRC-32 and Adler-32. The encoder
// streams its output through a sink, so no copy of the image is built; the file writer
// and the in-memory form are thin wrappers over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Receives the encoded bytes in order; returns nothing (write errors are the sink's).
using VnPngSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

// CRC-32 of PNG and zlib (reflected 0xEDB88320). Pass the previous result to continue;
// start with 0.
std::uint32_t vn_crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size);
// Adler-32 of zlib. Pass the previous result to continue; start with 1.
std::uint32_t vn_adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

// Encodes `rgb` (width * height * 3 bytes, rows top to bottom, R G B per pixel) into
// `sink`. False with `err` when the size is unusable (not positive, `rgb` too short, or
// larger than one PNG chunk can hold); nothing is written then.
bool vn_png_encode_rgb(int width, int height, const std::vector<std::uint8_t>& rgb,
                       const VnPngSink& sink, std::string& err);

// The whole PNG file in memory (empty on an unusable size).
std::vector<std::uint8_t> vn_png_rgb_bytes(int width, int height,
                                           const std::vector<std::uint8_t>& rgb);

// Writes the PNG file at `path`, creating its parent directories first; replaces an
// existing file once the new one is whole. False with `err` = "cannot write screenshot
// <path>" when it cannot be created (a directory there included), or that with ": " and
// the reason when writing, closing or naming it fails; no file is left under `path` or
// beside it then, and an earlier file at `path` is kept.
bool vn_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgb, std::string& err);
