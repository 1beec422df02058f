"""Independent check of a PNG file written by the frame: decodes it with the standard
library's zlib and binascii and compares every pixel with a raw RGB file.

usage: png_decode.py FILE.png PIXELS.rgb   (exit 0 on a match, 1 with the reason otherwise)
"""
import binascii
import struct
import sys
import zlib


def fail(why):
    print("png_decode: " + why, file=sys.stderr)
    sys.exit(1)


def main():
    png = open(sys.argv[1], "rb").read()
    want = open(sys.argv[2], "rb").read()
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        fail("bad signature")
    pos, chunks = 8, []
    while pos < len(png):
        (length,) = struct.unpack(">I", png[pos:pos + 4])
        kind = png[pos + 4:pos + 8]
        data = png[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", png[pos + 8 + length:pos + 12 + length])
        if binascii.crc32(kind + data) != crc:
            fail("bad CRC in %r" % kind)
        chunks.append((kind, data))
        pos += 12 + length
    if [k for k, _ in chunks] != [b"IHDR", b"IDAT", b"IEND"]:
        fail("chunks %r" % [k for k, _ in chunks])
    width, height, depth, colour, comp, filt, inter = struct.unpack(">IIBBBBB", chunks[0][1])
    if (depth, colour, comp, filt, inter) != (8, 2, 0, 0, 0):
        fail("IHDR fields")
    raw = zlib.decompress(chunks[1][1])  # also checks the Adler-32
    row = 1 + 3 * width
    if len(raw) != row * height:
        fail("raw size %d, want %d" % (len(raw), row * height))
    if any(raw[y * row] != 0 for y in range(height)):
        fail("a filter byte is not 0")
    pixels = b"".join(raw[y * row + 1:(y + 1) * row] for y in range(height))
    if pixels != want:
        first = next(i for i in range(min(len(pixels), len(want))) if pixels[i] != want[i])
        fail("pixel bytes differ from offset %d" % first)
    print("png_decode: %dx%d ok" % (width, height))


if __name__ == "__main__":
    main()
