"""Independent check of a PNG file written by the frame: decodes it with the e2e harness's
reader (the standard library's zlib and binascii only), checks the writer's chunk layout
and compares every pixel with a raw RGB file.

usage: png_decode.py FILE.png PIXELS.rgb   (exit 0 on a match, 1 with the reason otherwise)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402


def fail(why):
    print("png_decode: " + why, file=sys.stderr)
    sys.exit(1)


def main():
    try:
        png = harness.read_png(sys.argv[1])
    except ValueError as e:
        fail(str(e))
    with open(sys.argv[2], "rb") as f:
        want = f.read()
    if png.chunks != [b"IHDR", b"IDAT", b"IEND"]:
        fail("chunks %r" % png.chunks)
    pixels = png.pixels()
    if pixels != want:
        first = next((i for i in range(min(len(pixels), len(want))) if pixels[i] != want[i]),
                     min(len(pixels), len(want)))
        fail("pixel bytes differ from offset %d" % first)
    print("png_decode: %dx%d ok" % png.size())


if __name__ == "__main__":
    main()
