"""The age map end to end: `tarnscan --map` (natively, or tarnscan.exe under Wine) on a
private X display. Tile areas are read from its screenshot by colour; clicks and keys
go through xdotool; the window's pixels during a scan are read with the X protocol's
GetImage over the local socket.
"""
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import harness
import xserver
from harness import SLOW, wait_for

TITLE = "tarnscan - age map"
DAY = 86400
# The palette, new to old (app/map_layout.cc).
PALETTE = [(0x7a, 0xd1, 0x51), (0x35, 0xb7, 0x79), (0x1f, 0x9e, 0x89),
           (0x26, 0x82, 0x8e), (0x31, 0x68, 0x8e), (0x3e, 0x4a, 0x89)]
# Where the map lies in a window of the default 760 x 560 (app/map_window.cc).
MAP_LEFT, MAP_TOP = 10, 34


def display_env(**extra):
    return harness.base_env(display=xserver.shared().display, **extra)


def xdotool(*args):
    return xserver.xdotool(*args, timeout=30 * SLOW)


def write(path, size, days):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"x" * size)
    t = time.time() - days * DAY
    os.utime(path, (t, t))


def fixture(root):
    """Top-level directories in one bucket each: old 400 KiB (> 1 year), mid 200 KiB
    (30-90 days), new 100 KiB (1-7 days), spread over subdirectories (`old` holds
    `old/big` and `old/small`)."""
    write(os.path.join(root, "old", "big", "a.bin"), 300 * 1024, 500)
    write(os.path.join(root, "old", "small", "b.bin"), 100 * 1024, 500)
    write(os.path.join(root, "mid", "c.bin"), 120 * 1024, 40)
    write(os.path.join(root, "mid", "sub", "d.bin"), 80 * 1024, 40)
    write(os.path.join(root, "new", "e.bin"), 100 * 1024, 3)


class MapWindow(harness.Program):
    """One running map: its process and its X id."""

    def __init__(self, args, **env):
        self._earlier = set(xserver.window_ids(TITLE))
        super().__init__(["--map"] + list(args), env=display_env(**env))
        found = wait_for(lambda: self._find() or self.poll() is not None, 60)
        self.wid = found if found is not True else None

    def _find(self):
        ids = [i for i in xserver.window_ids(TITLE) if i not in self._earlier]
        return ids[-1] if ids else None

    def click(self, point, button=1):
        xdotool("mousemove", "--window", self.wid, point[0], point[1], "click", button)

    def key(self, *names):
        xdotool("key", "--delay", 20, *names)


def open_map(case, *args, **env):
    w = MapWindow(args, **env)
    case.addCleanup(w.stop)
    case.assertTrue(w.wid, "no map window (exit %r): %s %s" % (w.poll(), w.out()[-2000:],
                                                                w.err()[-2000:]))
    return w


def get_image(display, window, x, y, width, height):
    """The window's pixels in a rectangle as ZPixmap bytes (4 per pixel), read with the X
    protocol's GetImage over the local socket; None when the server refuses."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
        sock.settimeout(30)
        sock.connect(xserver._socket_path(display))
        sock.sendall(struct.pack("<BxHHHH2x", ord("l"), 11, 0, 0, 0))
        status, _, _, _, extra = struct.unpack("<BBHHH", xserver._read(sock, 8))
        xserver._read(sock, extra * 4)
        if status != 1:
            return None
        sock.sendall(struct.pack("<BBHIhhHHI", 73, 2, 5, window, x, y, width, height,
                                 0xFFFFFFFF))
        head = xserver._read(sock, 32)
        if head[0] != 1:
            return None
        length = struct.unpack("<I", head[4:8])[0]
        return xserver._read(sock, length * 4)


class NoDisplay(unittest.TestCase):
    def test_needs_a_display(self):
        r = harness.run(["--map", "."], env=harness.base_env())
        self.assertEqual(r.returncode, 2)
        self.assertEqual(harness.text(r.stderr),
                         "tarnscan: --map needs a display (DISPLAY is not set)\n")
        self.assertEqual(r.stdout, b"")

    def test_one_path_only(self):
        for args in (["a", "b"], ["-x"]):
            with self.subTest(args=args):
                r = harness.run(["--map"] + args, env=display_env())
                self.assertEqual(r.returncode, 2)
                self.assertIn("usage: tarnscan --map [PATH]", harness.text(r.stderr))


class Areas(unittest.TestCase):
    def test_colour_areas_follow_the_bytes(self):
        with tempfile.TemporaryDirectory() as d:
            root = os.path.join(d, "tree")
            fixture(root)
            shot = os.path.join(d, "map.png")
            r = harness.run(["--map", root, "--screenshot", shot], env=display_env())
            self.assertTrue(harness.ended_with(r.returncode, 0), harness.text(r.stderr))
            out = harness.text(r.stdout)
            self.assertIn("by directory (most bytes older than 1 year first):", out)
            self.assertIn("%s/old" % root, out)
            png = harness.read_png(shot)
            width, height = png.size()
            counts = {c: 0 for c in PALETTE}
            # Only the map's rows: the legend's swatches below it use the colours too.
            for y in range(MAP_TOP, height - 64):
                for x in range(width):
                    p = png.pixel(x, y)[:3]
                    if p in counts:
                        counts[p] += 1
            new, mid, old = counts[PALETTE[1]], counts[PALETTE[3]], counts[PALETTE[5]]
            total = new + mid + old
            self.assertGreater(total, 0.8 * (width - 20) * (height - 98))
            for got, want in ((old, 400 / 700), (mid, 200 / 700), (new, 100 / 700)):
                self.assertAlmostEqual(got / total, want, delta=0.03, msg=str(counts))


class Navigate(unittest.TestCase):
    TYPES = True

    def test_zoom_in_and_out(self):
        with tempfile.TemporaryDirectory() as d:
            root = os.path.join(d, "tree")
            fixture(root)
            w = open_map(self, root)
            self.assertTrue(w.wait_out("by directory"), w.out())
            # The largest part (old) takes the left of the map.
            w.click((MAP_LEFT + 20, MAP_TOP + 100))
            self.assertTrue(w.wait_out("map: %s/old\n" % root), w.out())
            w.key("BackSpace")
            self.assertTrue(w.wait_out("map: %s\n" % root), w.out())
            # Never above PATH: a second BackSpace prints nothing more. (The next click
            # is elsewhere and later, so that it is no double click.)
            w.key("BackSpace")
            time.sleep(0.8)
            w.click((MAP_LEFT + 40, MAP_TOP + 160))
            self.assertTrue(w.wait_out("map: %s/old\n" % root, count=2), w.out())
            self.assertEqual(w.out().count("map: %s\n" % root), 1)
            w.click((MAP_LEFT + 20, MAP_TOP + 100), button=3)
            self.assertTrue(w.wait_out("map: %s\n" % root, count=2), w.out())
            w.key("Escape")
            self.assertEqual(w.wait_exit(), 0)

    def test_close_button_ends_with_0(self):
        with tempfile.TemporaryDirectory() as d:
            fixture(d)
            w = open_map(self, d)
            self.assertTrue(w.wait_out("by directory"), w.out())
            self.assertTrue(xserver.send_wm_protocol(xserver.shared().display, int(w.wid)))
            self.assertEqual(w.wait_exit(), 0)


class LongScan(unittest.TestCase):
    TYPES = True

    def test_progress_advances_and_escape_ends_promptly(self):
        with tempfile.TemporaryDirectory() as d:
            root = os.path.join(d, "tree")
            subprocess.run([sys.executable, os.path.join(harness.SOURCE_DIR, "bench",
                                                         "gen_tree.py"), root,
                            "--files", "150000", "--dirs", "3000"], check=True,
                           stdout=subprocess.DEVNULL)
            # On one CPU (the map inherits this process's), shared with three busy loops:
            # the scan takes seconds.
            cpus = os.sched_getaffinity(0)
            self.addCleanup(os.sched_setaffinity, 0, cpus)
            os.sched_setaffinity(0, {min(cpus)})
            for _ in range(3):
                hog = subprocess.Popen([sys.executable, "-c", "while True: pass"])
                self.addCleanup(hog.wait)
                self.addCleanup(hog.kill)
            w = open_map(self, root)
            w.click((MAP_LEFT + 20, MAP_TOP + 100))  # the focus; no zoom while scanning
            wid = int(w.wid)
            display = xserver.shared().display
            status = lambda: get_image(display, wid, 10, 560 - 30, 740, 22)
            first = wait_for(status, 10)
            time.sleep(0.6)
            second = status()
            if "by directory" in w.out():
                self.skipTest("the scan ended before the second capture")
            self.assertIsNotNone(first)
            self.assertNotEqual(first, second, "the status line did not change")
            start = time.monotonic()
            w.key("Escape")
            self.assertEqual(w.wait_exit(limit=1), 0)
            self.assertLess(time.monotonic() - start, 1.0 * SLOW)


if __name__ == "__main__":
    harness.main()
