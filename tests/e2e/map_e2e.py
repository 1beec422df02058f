"""The age map end to end: `tarnscan --map` (natively, or tarnscan.exe under Wine) on a
private X display. Tile areas are read from its screenshot by colour; clicks and keys
go through xdotool; the window's pixels during a scan are read with the X protocol's
GetImage over the local socket.
"""
import os
import socket
import struct
import tempfile
import time
import unittest

import harness
import xserver
from harness import SLOW

TITLE = "tarnscan - age map"
# The palette, new to old (app/map_layout.cc).
PALETTE = [(0x7a, 0xd1, 0x51), (0x35, 0xb7, 0x79), (0x1f, 0x9e, 0x89),
           (0x26, 0x82, 0x8e), (0x31, 0x68, 0x8e), (0x3e, 0x4a, 0x89)]
# Where the map lies in a window of the default 760 x 560 (app/map_view.cc): below the
# title line, above the legend's two rows and the status line.
MAP_LEFT, MAP_TOP, MAP_BELOW = 10, 34, 86


def display_env(**extra):
    return harness.base_env(display=xserver.shared().display, **extra)


def fixture(root):
    """Top-level directories in one bucket each: old 400 KiB (> 1 year), mid 200 KiB
    (30-90 days), new 100 KiB (1-7 days), spread over subdirectories (`old` holds
    `old/big` and `old/small`)."""
    harness.write_aged(os.path.join(root, "old", "big", "a.bin"), 300 * 1024, 500)
    harness.write_aged(os.path.join(root, "old", "small", "b.bin"), 100 * 1024, 500)
    harness.write_aged(os.path.join(root, "mid", "c.bin"), 120 * 1024, 40)
    harness.write_aged(os.path.join(root, "mid", "sub", "d.bin"), 80 * 1024, 40)
    harness.write_aged(os.path.join(root, "new", "e.bin"), 100 * 1024, 3)


class MapWindow(harness.WindowProgram):
    """One running map: its process and its X id."""

    TITLE = TITLE

    def __init__(self, args, on_start=None, **env):
        super().__init__(["--map"] + list(args), env=display_env(**env), on_start=on_start)


def open_map(case, *args, on_start=None, **env):
    w = MapWindow(args, on_start=on_start, **env)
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


def map_colour_counts(png):
    """How many pixels of each palette colour the map's rows of a screenshot hold (the
    legend's swatches below them use the colours too)."""
    counts = {c: 0 for c in PALETTE}
    width, height = png.size()
    for y in range(MAP_TOP, height - MAP_BELOW):
        for x in range(width):
            p = png.pixel(x, y)[:3]
            if p in counts:
                counts[p] += 1
    return counts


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
            counts = map_colour_counts(png)
            new, mid, old = counts[PALETTE[1]], counts[PALETTE[3]], counts[PALETTE[5]]
            total = new + mid + old
            self.assertGreater(total, 0.8 * (width - 20) * (height - MAP_TOP - MAP_BELOW))
            for got, want in ((old, 400 / 700), (mid, 200 / 700), (new, 100 / 700)):
                self.assertAlmostEqual(got / total, want, delta=0.03, msg=str(counts))
            # The legend: every swatch once, with room on its left that no text of the
            # entry before it runs into.
            background = png.pixel(2, 2)
            swatches = {}
            for y in range(height - MAP_BELOW, height - 30):
                for x in range(1, width):
                    p = png.pixel(x, y)
                    if p in counts and png.pixel(x - 1, y) not in counts:
                        swatches.setdefault(p, set()).add((x, y))
            self.assertEqual(sorted(swatches), sorted(PALETTE))
            for colour, points in swatches.items():
                xs = {x for x, _ in points}
                self.assertEqual(len(xs), 1, "one swatch of %r" % (colour,))
                x0, ys = xs.pop(), [y for _, y in points]
                for y in range(min(ys), max(ys) + 1):
                    for x in range(max(0, x0 - 11), x0 - 1):
                        self.assertEqual(png.pixel(x, y), background, "left of %r" % (colour,))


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
    """A scan that the program, slowed down, takes seconds over: 41,600 directories
    (reading a directory costs the walk far more than a file, and making one costs the
    fixture little), 1,600 files of 1,000 bytes."""

    TYPES = True

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.dir.name, "tree")
        for a in range(40):
            for b in range(40):
                for c in range(25):
                    os.makedirs(os.path.join(cls.root, "a%d" % a, "b%d" % b, "c%d" % c))
                with open(os.path.join(cls.root, "a%d" % a, "b%d" % b, "f"), "wb") as f:
                    f.write(b"x" * 1000)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def open_slowed(self, *args):
        """The map of the tree and its Throttle, held once the window is there: on two
        CPUs (it inherits this thread's at its start: two workers, and the window's
        thread is not crowded out within a turn), slowed down from its start to a
        fifteenth of the time running."""
        cpus = os.sched_getaffinity(0)
        self.addCleanup(os.sched_setaffinity, 0, cpus)
        throttles = []

        def started(program):
            os.sched_setaffinity(0, cpus)
            throttles.append(harness.Throttle(program.proc))

        os.sched_setaffinity(0, set(sorted(cpus)[:2]))
        w = open_map(self, self.root, *args, on_start=started)
        throttle = throttles[0]
        self.addCleanup(throttle.free)
        throttle.hold()
        return w, throttle

    def progress_captures(self, w, throttle):
        """Two captures of the status line while the scan runs, the second after the
        progress was redrawn: a turn at a time until the line shows the progress; then a
        few turns to scan a part of the tree, a pause held (longer than the time between
        two updates: the clock runs on while it is stopped) and a turn at a time again
        until the line has changed. Every capture is taken while it is stopped."""
        display = xserver.shared().display
        status = lambda: get_image(display, int(w.wid), 10, 560 - 30, 740, 22)
        first = status()
        for _ in range(400):
            if first and len(set(first[i:i + 4] for i in range(0, len(first), 4))) > 1:
                break
            throttle.cycle(slices=1)
            first = status()
        throttle.cycle(slices=3)
        time.sleep(0.3)
        second = status()
        for _ in range(400):
            if second != first or "by directory" in w.out():
                break
            throttle.cycle(slices=1)
            second = status()
        return first, second

    def test_progress_advances_and_escape_ends_mid_scan(self):
        # NOTE: on a loaded machine the window's thread, which waits on the X server, now
        # and then falls so far behind the walk that the scan ends before the second
        # capture. That run says nothing either way and is made again, twice at most; a
        # status line that never changes fails every run.
        for _ in range(3):
            w, throttle = self.open_slowed()
            first, second = self.progress_captures(w, throttle)
            if "by directory" not in w.out():
                break
            throttle.free()
            w.stop()
        self.assertIsNotNone(first)
        self.assertNotEqual(first, second, "the status line did not change")
        self.assertNotIn("by directory", w.out(), "the scan ended too soon, three times")
        # Escape while it runs (still slowed down): it ends long before the scan would.
        throttle.cycle()
        start = time.monotonic()
        w.key("Escape")
        throttle.free()
        self.assertEqual(w.wait_exit(limit=1), 0)
        self.assertLess(time.monotonic() - start, 1.0 * SLOW)
        self.assertNotIn("by directory", w.out(), "the scan ran to its end")

    def test_log_starts_at_once_and_screenshot_waits_for_the_map(self):
        shot = os.path.join(self.dir.name, "long.png")
        log = os.path.join(self.dir.name, "long.csv")
        w, throttle = self.open_slowed("--screenshot", shot, "--logging", log)
        # The log's first row comes while the scan is still under way.
        for _ in range(400):
            if harness.log_events(log):
                break
            throttle.cycle(slices=1)
        self.assertEqual(harness.log_events(log)[:1], ["sample"])
        self.assertNotIn("by directory", w.out(), "the scan ended too soon")
        throttle.free()
        self.assertTrue(w.wait_out("by directory"), w.err())
        ended = time.monotonic()
        self.assertTrue(harness.ended_with(w.wait_exit(), 0), w.err())
        # Captured once the map has settled, not before it was there.
        self.assertGreater(time.monotonic() - ended, 1.5)
        counts = map_colour_counts(harness.read_png(shot))
        self.assertGreater(sum(counts.values()), 0.5 * (760 - 20) * (560 - MAP_TOP - MAP_BELOW),
                           counts)


class Services(unittest.TestCase):
    def test_refused_log_is_reported_before_any_scan(self):
        # A log whose header is another's: refused at once, with or without a
        # screenshot to take later, and the file is kept.
        with tempfile.TemporaryDirectory() as d:
            fixture(os.path.join(d, "tree"))
            log = os.path.join(d, "other.csv")
            for extra in ([], ["--screenshot", os.path.join(d, "s.png")]):
                with self.subTest(extra=extra):
                    with open(log, "w") as f:
                        f.write("timestamp,app,event\n")
                    r = harness.run(["--map", os.path.join(d, "tree"), "--logging", log] + extra,
                                    env=display_env())
                    self.assertEqual(r.returncode, 2)
                    self.assertIn("error: logging file %s exists with different header" % log,
                                  harness.text(r.stderr))
                    self.assertEqual(r.stdout, b"", "no scan ends before the refusal")
                    self.assertFalse(os.path.exists(os.path.join(d, "s.png")))
                    with open(log) as f:
                        self.assertEqual(f.read(), "timestamp,app,event\n")


if __name__ == "__main__":
    harness.main()
