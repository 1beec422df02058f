"""The window end to end: the real binary (natively, or tarnscan.exe under Wine) on a
private X display, driven with xdotool clicks and keys at the layout's coordinates. Every
Result the window shows is also printed on the console, which the cases read back.
"""
import os
import subprocess
import tempfile
import unittest

import harness
import xserver
from harness import SLOW, near, wait_for

TITLE = "tarnscan - wrenkit"
HELPER = harness.helper("wm_delete_xlib")
EXAMPLE_SUMMARY = "example tree, new 100B, mid 2000B at 40 days, old 30000B at 400 days"

# Window-relative points of the layout.
SCAN, SELFTEST, MOCK = (95, 149), (270, 149), (475, 149)
DIR_ENTRY, TOP_ENTRY, MINSIZE_ENTRY = (400, 28), (400, 66), (400, 104)


def display_env(**extra):
    return harness.base_env(display=xserver.shared().display, **extra)


def xdotool(*args):
    return xserver.xdotool(*args, timeout=30 * SLOW)


class Window(harness.WindowProgram):
    """One running window: its process, its X id and everything it printed."""

    TITLE = TITLE

    def __init__(self, args=(), cwd=None, **env):
        super().__init__(list(args), env=display_env(**env), cwd=cwd)

    def type(self, text):
        xdotool("type", "--delay", 20, "--", text)

    def geometry(self):
        """((x, y), (width, height)) as the X server reports them."""
        info = xdotool("getwindowgeometry", self.wid)
        pos = info.split("Position:")[1].split()[0].split(",")
        size = info.split("Geometry:")[1].split()[0].split("x")
        return (int(pos[0]), int(pos[1])), (int(size[0]), int(size[1]))


def open_window(case, *args, **kw):
    """A window that has shown its launch report, stopped when `case` ends."""
    w = Window(args, **kw)
    case.addCleanup(w.stop)
    if not w.wid:
        w.wait_exit(limit=2)
    case.assertTrue(w.wid, "window %r did not appear (exit %r)\nstdout: %s\nstderr: %s"
                    % (TITLE, w.poll(), w.out()[-2000:], w.err()[-4000:]))
    case.assertTrue(w.wait_out(EXAMPLE_SUMMARY), "launch report: " + w.out())
    return w


class StartUp(unittest.TestCase):
    def test_title_size_and_launch_report(self):
        width, height = map(int, xdotool("getdisplaygeometry").split())
        mock = harness.run(["--logic", "mock"]).stdout.decode().replace("\r\n", "\n")
        # (arguments, position, size)
        rows = (([], (20, 20), (760, 560)),
                (["--geometry", "800x600"], (20, 20), (800, 600)),
                (["--fullscreen"], (0, 0), (width - 2, height - 2)))
        for args, pos, size in rows:
            with self.subTest(args=args):
                w = open_window(self, *args)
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


class Actions(unittest.TestCase):
    """The controls of one window, started once in a small tree. Every case sets the
    three entries it relies on, so each one holds on its own."""

    TYPES = True  # harness: it types, and needs the keyboard to itself

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "tree")
        harness.write_aged(os.path.join(cls.root, "ancient.txt"), 10, 800)
        harness.write_aged(os.path.join(cls.root, "old.bin"), 5000, 400)
        harness.write_aged(os.path.join(cls.root, "sub", "mid.bin"), 3000, 40)
        cls.window = None
        cls.texts = {DIR_ENTRY: "", TOP_ENTRY: "", MINSIZE_ENTRY: ""}

    @classmethod
    def tearDownClass(cls):
        if cls.window:
            cls.window.stop()
        cls.tmp.cleanup()

    def setUp(self):
        cls = type(self)
        if cls.window is None or cls.window.poll() is not None:
            cls.window = Window(cwd=self.root)
            self.assertTrue(cls.window.wid, "no window: " + cls.window.err()[-4000:])
            self.assertTrue(cls.window.wait_out(EXAMPLE_SUMMARY), cls.window.out())
            cls.texts = dict.fromkeys(cls.texts, "")
        self.w = cls.window

    def set_entry(self, point, text):
        """Replaces the text of the entry at `point` (the cursor goes to its end first)."""
        self.w.click(point)
        self.w.key("End", *["BackSpace"] * (len(self.texts[point]) + 1))
        self.texts[point] = ""
        if text:
            self.w.type(text)
            self.texts[point] = text

    def set_entries(self, directory="", top="", min_size=""):
        """Sets all three; the directory entry comes last and keeps the focus (an entry
        that once had it takes every key, Return included)."""
        for point, text in ((MINSIZE_ENTRY, min_size), (TOP_ENTRY, top), (DIR_ENTRY, directory)):
            self.set_entry(point, text)

    def act(self, action, text, stream="out"):
        """Runs `action` and waits until `text` appears once more on the stream."""
        get = self.w.out if stream == "out" else self.w.err
        before = get().count(text)
        action()
        self.assertTrue(self.w.wait_out(text, before + 1, stream),
                        "no %r after the action\nstdout: %s\nstderr: %s"
                        % (text, self.w.out()[-2000:], self.w.err()[-2000:]))
        return get().rsplit(text, 1)[-1]

    @staticmethod
    def listed(report):
        """The file column of the oldest-files list in the report that follows a head."""
        block = report.split("oldest files:", 1)[-1].split("\n\n", 1)[0]
        return [line.split()[-1] for line in block.splitlines()[2:] if line.strip()]

    def test_scan_with_empty_entries_scans_the_working_directory(self):
        self.set_entries()
        report = self.act(lambda: self.w.click(SCAN), "age distribution in . (by mtime):")
        self.assertEqual(self.listed(report), ["./ancient.txt", "./old.bin", "./sub/mid.bin"])

    def test_return_in_the_directory_entry_scans_it(self):
        self.set_entries(directory=self.root)
        report = self.act(lambda: self.w.key("Return"),
                          "age distribution in %s (by mtime):" % self.root)
        self.assertEqual(len(self.listed(report)), 3)

    def test_count_and_size_entries_limit_the_list(self):
        self.set_entries(directory=self.root, top="1", min_size="2K")
        report = self.act(lambda: self.w.click(SCAN),
                          "age distribution in %s (by mtime):" % self.root)
        self.assertEqual(self.listed(report), [os.path.join(self.root, "old.bin")])

    def test_selftest_button(self):
        self.act(lambda: self.w.click(SELFTEST), "selftest: PASS (")

    def test_example_data_button(self):
        self.act(lambda: self.w.click(MOCK), EXAMPLE_SUMMARY)

    def test_unknown_option_typed_into_an_entry_is_reported_and_the_window_stays(self):
        self.set_entries(directory="-x")
        self.act(lambda: self.w.key("Return"), "unknown option: -x (see --help)", stream="err")
        self.act(lambda: self.w.click(MOCK), EXAMPLE_SUMMARY)  # still serving events
        self.assertIsNone(self.w.poll())


class ScanButtonKey(unittest.TestCase):
    TYPES = True
    def test_return_on_the_clicked_scan_button_scans_again(self):
        # A window of its own: once an entry has had the focus, it takes every key.
        with tempfile.TemporaryDirectory() as tmp:
            harness.write_aged(os.path.join(tmp, "a.txt"), 10, 3)
            w = open_window(self, cwd=tmp)
            head = "age distribution in . (by mtime):"
            w.click(SCAN)  # focuses the button
            self.assertTrue(w.wait_out(head), w.out())
            w.key("Return")
            self.assertTrue(w.wait_out(head, 2), w.out())
            report = w.out().rsplit(head, 1)[-1]
            self.assertIn("./a.txt", report)
            w.stop()


class Close(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def send(self, w, *atom):
        if HELPER:
            subprocess.run(harness.RUNNER + [HELPER, w.wid] + list(atom), env=display_env(),
                           check=True, timeout=30 * SLOW)
        else:
            self.assertTrue(xserver.send_wm_protocol(xserver.shared().display, int(w.wid), *atom),
                            "the X server refused the connection")

    def close(self, w):
        """Another client message first, which the window ignores (it goes on serving
        events), then the close request; returns the exit status."""
        self.send(w, "WM_TAKE_FOCUS")
        before = w.out().count(EXAMPLE_SUMMARY)
        w.click(MOCK)
        self.assertTrue(w.wait_out(EXAMPLE_SUMMARY, before + 1), "events after the message")
        self.assertIsNone(w.poll())
        self.send(w)
        return w.wait_exit()

    def test_delete_request_ends_with_status_0(self):
        self.assertEqual(self.close(open_window(self)), 0)

    def test_delete_request_with_a_log_writes_one_shutdown_row_last(self):
        log = os.path.join(self.tmp.name, "logs", "gui.csv")
        self.assertEqual(self.close(open_window(self, "--logging", log)), 0)
        events = harness.log_events(log)
        self.assertEqual(events.count("shutdown"), 1, events)
        self.assertEqual(events[-1], "shutdown")


class Screens(unittest.TestCase):
    def test_screenshots_show_the_layout(self):
        nord_bg, nord_panel = (0x2e, 0x34, 0x40), (0x3b, 0x42, 0x52)
        # (theme arguments, background, button fill, entry fill, tolerance of the entry
        # fill: the themed look shades its cards from top to bottom)
        rows = (([], (255, 255, 255), (225, 225, 225), (255, 255, 255), 0),
                (["--theme", "nord"], nord_bg, None, nord_panel, 10))
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        # Every run waits 2 s for its window to settle: all of them at once, each on a
        # display of its own.
        runs = []
        for i, row in enumerate(rows):
            shot = os.path.join(tmp.name, "shot%d.png" % i)
            env = harness.base_env(display=xserver.private(self).display)
            p = harness.Program(["--screenshot", shot] + row[0], env=env, cwd=tmp.name)
            self.addCleanup(p.stop)
            runs.append((row, shot, p))
        for (args, bg, button, entry, tol), shot, p in runs:
            with self.subTest(args=args):
                self.assertEqual(p.wait_exit(60), 0, p.err())
                self.assertIn(EXAMPLE_SUMMARY, p.out())
                img = harness.read_png(shot)
                self.assertEqual(img.size(), (760, 560))
                for x, y in ((750, 300), (5, 5), (5, 553), (600, 149), (750, 28)):
                    self.assertEqual(img.pixel(x, y), bg, (x, y))
                if button:
                    self.assertEqual(img.pixel(30, 140), button)
                self.assertTrue(near(img.pixel(700, 28), entry, tol), img.pixel(700, 28))
                if args:
                    self.assertNotEqual(img.pixel(700, 28), bg)
                inside = img.pixel(400, 500)  # the view's empty lower part
                ink = sum(1 for y in range(212, 250) for x in range(30, 330)
                          if not near(img.pixel(x, y), inside, 40))
                self.assertGreater(ink, 100, "report text in the view")


class NoDisplay(unittest.TestCase):
    # NOTE: under Wine the Xlib subset draws through Win32, which has no display to miss:
    # the window opens whatever DISPLAY holds.
    @unittest.skipIf(harness.IS_WINDOWS, "the Windows build draws through Win32, which "
                     "always has a screen")
    def test_unreachable_display_exits_1(self):
        number = next(n for n in range(90, 200) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
        for value in (":%d" % number, ""):
            with self.subTest(display=value):
                r = harness.run([], env=harness.base_env(display=value), timeout=60)
                self.assertEqual(r.returncode, 1)
                self.assertIn(b"tarnscan: cannot open display\n", r.stderr)
                self.assertEqual(r.stdout, b"")


if __name__ == "__main__":
    harness.main()
