"""The window end to end: the real binary (natively, or tarnscan.exe under Wine) on an X
display, driven with xdotool clicks and keys at the layout's coordinates. Every Result the
window shows is also printed on the console, which the cases read back.
"""
import os
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import zlib

import harness
import xserver

TITLE = "tarnscan - wrenkit"
HELPER = os.environ.get("TARNSCAN_HELPER_wm_delete_xlib", "")
SLOW = 4 if harness.IS_WINDOWS else 1  # Wine starts and draws more slowly
EXAMPLE_SUMMARY = "example tree, new 100B, mid 2000B at 40 days, old 30000B at 400 days"
DAY = 86400

# Window-relative points of the layout.
SCAN, SELFTEST, MOCK = (95, 149), (270, 149), (475, 149)
DIR_ENTRY, TOP_ENTRY, MINSIZE_ENTRY = (400, 28), (400, 66), (400, 104)

SERVER = None


def setUpModule():
    global SERVER
    SERVER = xserver.XServer().__enter__()


def tearDownModule():
    if SERVER:
        SERVER.stop()


def display_env(**extra):
    return harness.base_env(display=True, DISPLAY=SERVER.display, **extra)


def xdotool(*args):
    out = subprocess.run(["xdotool"] + [str(a) for a in args], env=display_env(),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
    return out.stdout.decode()


def wait_for(cond, limit):
    end = time.monotonic() + limit * SLOW
    while time.monotonic() < end:
        value = cond()
        if value:
            return value
        time.sleep(0.05)
    return cond()


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB PNG with filter-0 rows."""
    data = open(path, "rb").read()
    pos, width, height, raw = 8, 0, 0, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            raw += body
        pos += 12 + length
    raw = zlib.decompress(raw)
    stride = 1 + 3 * width
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def pixel(image, x, y):
    row = image[2][y]
    return tuple(row[3 * x:3 * x + 3])


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class Window:
    """One running window: its process, its X id and everything it printed."""

    def __init__(self, args=(), cwd=None, **env):
        self.proc = harness.start(list(args), env=display_env(**env), cwd=cwd)
        self.streams = {"out": bytearray(), "err": bytearray()}
        self.readers = [threading.Thread(target=self._pump, args=(f, self.streams[k]), daemon=True)
                        for k, f in (("out", self.proc.stdout), ("err", self.proc.stderr))]
        for t in self.readers:
            t.start()
        # Stop looking as soon as the process has ended: its window will not come.
        self.wid = wait_for(lambda: self._find() or self.proc.poll() is not None, 60)
        if self.wid is True:
            self.wid = None

    @staticmethod
    def _pump(stream, buf):
        for chunk in iter(lambda: stream.read1(65536), b""):
            buf.extend(chunk)

    def _find(self):
        ids = xdotool("search", "--onlyvisible", "--name", "^%s$" % TITLE).split()
        return ids[-1] if ids else None

    def out(self):
        return self.streams["out"].decode(errors="replace")

    def err(self):
        return self.streams["err"].decode(errors="replace")

    def wait_out(self, text, count=1, stream="out", limit=30):
        get = self.out if stream == "out" else self.err
        return wait_for(lambda: get().count(text) >= count, limit)

    def click(self, point, button=1):
        xdotool("mousemove", "--window", self.wid, point[0], point[1], "click", button)

    def type(self, text):
        xdotool("type", "--delay", 20, "--", text)

    def key(self, *names):
        xdotool("key", "--delay", 20, *names)

    def geometry(self):
        """((x, y), (width, height)) as the X server reports them."""
        info = xdotool("getwindowgeometry", self.wid)
        pos = info.split("Position:")[1].split()[0].split(",")
        size = info.split("Geometry:")[1].split()[0].split("x")
        return (int(pos[0]), int(pos[1])), (int(size[0]), int(size[1]))

    def wait_exit(self, limit=20):
        try:
            rc = self.proc.wait(timeout=limit * SLOW)
        except subprocess.TimeoutExpired:
            return None
        for t in self.readers:
            t.join(timeout=5)
        return rc

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.wait_exit()
        self.proc.stdout.close()
        self.proc.stderr.close()


def set_mtime(path, days):
    t = time.time() - days * DAY
    os.utime(path, (t, t))


def write(path, size, days):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"x" * size)
    set_mtime(path, days)


class GuiCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.windows = []

    def tearDown(self):
        for w in self.windows:
            w.stop()
        self.tmp.cleanup()

    def open(self, *args, **kw):
        w = Window(args, **kw)
        self.windows.append(w)
        if not w.wid:
            w.wait_exit(limit=2)
        self.assertTrue(w.wid, "window %r did not appear (exit %r)\nstdout: %s\nstderr: %s"
                        % (TITLE, w.proc.poll(), w.out()[-2000:], w.err()[-4000:]))
        self.assertTrue(w.wait_out(EXAMPLE_SUMMARY), "launch report: " + w.out())
        return w


class StartUp(GuiCase):
    def test_title_size_and_launch_report(self):
        width, height = map(int, xdotool("getdisplaygeometry").split())
        mock = harness.run(["--logic", "mock"]).stdout.decode()
        # (arguments, position, size)
        rows = (([], (20, 20), (760, 560)),
                (["--geometry", "800x600"], (20, 20), (800, 600)),
                (["--fullscreen"], (0, 0), (width - 2, height - 2)))
        for args, pos, size in rows:
            with self.subTest(args=args):
                w = self.open(*args)
                self.assertEqual(xdotool("getwindowname", w.wid).strip(), TITLE)
                got_pos, got_size = w.geometry()
                if harness.IS_WINDOWS and "--fullscreen" in args:
                    # NOTE: Windows keeps a captioned window's frame on the screen, so
                    # the client area is shorter by about the caption's height.
                    self.assertEqual(got_size[0], size[0])
                    self.assertGreater(got_size[1], size[1] - 40)
                    self.assertLessEqual(got_size[1], size[1])
                else:
                    self.assertEqual(got_size, size)
                if not harness.IS_WINDOWS:  # Wine places its own frame
                    self.assertEqual(got_pos, pos)
                self.assertEqual(w.out(), mock)
                w.stop()


class Actions(GuiCase):
    def test_buttons_entries_and_keys_run_the_actions(self):
        root = os.path.join(self.dir, "tree")
        write(os.path.join(root, "ancient.txt"), 10, 800)
        write(os.path.join(root, "old.bin"), 5000, 400)
        write(os.path.join(root, "sub", "mid.bin"), 3000, 40)
        w = self.open(cwd=root)
        head_dot = "age distribution in . (by mtime):"
        head_root = "age distribution in %s (by mtime):" % root

        def listed(head):
            block = w.out().rsplit(head, 1)[-1].split("oldest files:", 1)[-1]
            return [line.split()[-1] for line in block.splitlines()[2:] if line.strip()]

        w.click(SCAN)
        self.assertTrue(w.wait_out(head_dot), "empty entries scan the working directory")
        self.assertEqual(listed(head_dot), ["./ancient.txt", "./old.bin", "./sub/mid.bin"])
        w.key("Return")
        self.assertTrue(w.wait_out(head_dot, 2), "Return on the focused Scan button")

        w.click(DIR_ENTRY)
        w.type(root)
        w.key("Return")
        self.assertTrue(w.wait_out(head_root), "Return in the directory entry")
        self.assertEqual(len(listed(head_root)), 3)

        w.click(TOP_ENTRY)
        w.type("1")
        w.click(MINSIZE_ENTRY)
        w.type("2K")
        w.click(SCAN)
        self.assertTrue(w.wait_out(head_root, 2))
        self.assertEqual(listed(head_root), [os.path.join(root, "old.bin")])

        w.click(SELFTEST)
        self.assertTrue(w.wait_out("selftest: PASS ("), w.out())
        w.click(MOCK)
        self.assertTrue(w.wait_out(EXAMPLE_SUMMARY, 2))

        w.click((735, 28))  # cursor to the end of the directory text
        w.key(*["BackSpace"] * len(root))
        w.type("-x")
        w.key("Return")
        self.assertTrue(w.wait_out("unknown option: -x (see --help)", stream="err"), w.err())
        self.assertIsNone(w.proc.poll())


class Close(GuiCase):
    def send(self, w, *atom):
        if HELPER:
            subprocess.run([HELPER, w.wid] + list(atom), env=display_env(), check=True, timeout=30)
        elif not xserver.send_wm_protocol(SERVER.display, int(w.wid), *atom):
            self.skipTest("no wm_delete_xlib helper and the X server wants authorisation")

    def test_delete_request_ends_with_status_0(self):
        for logging in (False, True):
            with self.subTest(logging=logging):
                log = os.path.join(self.dir, "logs", "gui.csv")
                w = self.open(*(["--logging", log] if logging else []))
                self.send(w, "WM_TAKE_FOCUS")  # another client message: ignored
                time.sleep(0.5 * SLOW)
                self.assertIsNone(w.proc.poll())
                self.send(w)
                self.assertEqual(w.wait_exit(), 0)
                if logging:
                    rows = [line.split(",")[2] for line in open(log).read().splitlines()[1:]]
                    self.assertEqual(rows.count("shutdown"), 1)
                    self.assertEqual(rows[-1], "shutdown")
                w.stop()


class Screens(GuiCase):
    def test_screenshots_show_the_layout(self):
        nord_bg, nord_panel = (0x2e, 0x34, 0x40), (0x3b, 0x42, 0x52)
        # (theme arguments, background, button fill, entry fill, tolerance of the entry
        # fill: the themed look shades its cards from top to bottom)
        rows = (([], (255, 255, 255), (225, 225, 225), (255, 255, 255), 0),
                (["--theme", "nord"], nord_bg, None, nord_panel, 10))
        for args, bg, button, entry, tol in rows:
            with self.subTest(args=args):
                shot = os.path.join(self.dir, "shot%d.png" % len(args))
                r = harness.run(["--screenshot", shot] + args, env=display_env(),
                                cwd=self.dir, timeout=60 * SLOW)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn(EXAMPLE_SUMMARY.encode(), r.stdout)
                img = read_png(shot)
                self.assertEqual(img[:2], (760, 560))
                for x, y in ((750, 300), (5, 5), (5, 553), (600, 149), (750, 28)):
                    self.assertEqual(pixel(img, x, y), bg, (x, y))
                if button:
                    self.assertEqual(pixel(img, 30, 140), button)
                self.assertTrue(near(pixel(img, 700, 28), entry, tol), pixel(img, 700, 28))
                if args:
                    self.assertNotEqual(pixel(img, 700, 28), bg)
                inside = pixel(img, 400, 500)  # the view's empty lower part
                ink = sum(1 for y in range(212, 250) for x in range(30, 330)
                          if not near(pixel(img, x, y), inside, 40))
                self.assertGreater(ink, 100, "report text in the view")


class NoDisplay(unittest.TestCase):
    # NOTE: under Wine the Xlib subset draws through Win32, which has no display to miss:
    # the window opens whatever DISPLAY holds.
    @unittest.skipIf(harness.IS_WINDOWS, "the Windows build always has a screen")
    def test_unreachable_display_exits_1(self):
        number = next(n for n in range(90, 200) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
        for value in (":%d" % number, ""):
            with self.subTest(display=value):
                r = harness.run([], env=harness.base_env(DISPLAY=value), timeout=60 * SLOW)
                self.assertEqual(r.returncode, 1)
                self.assertIn(b"tarnscan: cannot open display\n", r.stderr)
                self.assertEqual(r.stdout, b"")


if __name__ == "__main__":
    harness.main()
