"""The window on a desktop that does not keep to the easy path: a window larger than the
screen captured whole, the close request arriving while a screenshot is being reported,
what the window tells the window manager, and log files that are not what a run expects
(no line end after the header, a FIFO, an interval far below a millisecond).
"""
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import harness
import xserver
from harness import SLOW, read_png, wait_for

HEADER = "timestamp,app,event,root_fs_free_bytes,root_fs_used_bytes"
TITLE = "tarnscan - wrenkit"


def env(display=None, **extra):
    """A run's environment on `display`, by default this suite's own X server."""
    return harness.base_env(display=display or xserver.shared().display, **extra)


def start(args, environment, cwd):
    return subprocess.Popen(harness.command(args), env=environment, cwd=cwd,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def window_id(display=None):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                         env=env(display), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=30).stdout.split()
    return int(out[-1]) if out else None


def x_tool(display, *args):
    return subprocess.run(list(args), env=env(display), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=30).stdout.decode()


def png_complete(path):
    """True once the file ends in the IEND chunk."""
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            if f.tell() < 12:
                return False
            f.seek(-12, os.SEEK_END)
            return f.read() == b"\0\0\0\0IEND\xae\x42\x60\x82"
    except OSError:
        return False


def log_lines(path):
    """The lines as the program reads them: ended by LF, trailing CRs dropped."""
    with open(path, "rb") as f:
        data = f.read().decode()
    return [line.rstrip("\r") for line in data.split("\n")[:-1]]


class InFolder:
    """A fresh folder for each case (the classes below run side by side)."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()


class Screenshots(InFolder, unittest.TestCase):

    def test_window_larger_than_the_screen_is_captured_whole(self):
        # The window at (20, 20) reaches past the screen's right and bottom edges.
        # (extra arguments, background at (5, 5), a point inside "Scan")
        rows = (([], (255, 255, 255), (225, 225, 225)),
                (["--render-mode", "immediate"], (255, 255, 255), (225, 225, 225)),
                (["--theme", "nord"], (0x2e, 0x34, 0x40), None))
        for args, bg, button in rows:
            with self.subTest(args=args):
                shot = os.path.join(self.dir, "big%d.png" % len(args))
                r = harness.run(["--geometry", "1280x1024", "--screenshot", shot] + args,
                                env=env(), cwd=self.dir, timeout=60 * SLOW)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn(b"screenshot written to", r.stderr)
                img = read_png(shot)
                self.assertEqual(img.width, 1280)
                if not harness.IS_WINDOWS:  # Windows keeps the caption on the screen
                    self.assertEqual(img.height, 1024)
                for x, y in ((5, 5), (1275, 300), (600, 149), (1000, img.height - 5)):
                    self.assertEqual(img.pixel(x, y), bg, (x, y))
                if button:
                    self.assertEqual(img.pixel(30, 140), button)

    def test_screenshot_written_is_reported_though_the_window_closes_meanwhile(self):
        # A standard error that takes nothing more holds the report line back until this
        # test reads it; the close request arrives while the line waits. The run must
        # still report the screenshot it wrote (it used to end when the window closed).
        shot = os.path.join(self.dir, "closing.png")
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        filler = 0
        try:
            while True:
                filler += os.write(write_end, b"." * 4096)
        except BlockingIOError:
            pass
        os.set_blocking(write_end, True)
        proc = subprocess.Popen(harness.command(["--screenshot", shot]), env=env(),
                                cwd=self.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=write_end)
        os.close(write_end)
        err = bytearray()
        try:
            self.assertTrue(wait_for(lambda: png_complete(shot), 60), "no screenshot")
            wid = wait_for(window_id, 30)
            self.assertTrue(wid, "no window")
            if not xserver.send_wm_protocol(xserver.shared().display, wid):
                self.skipTest("the X server wants authorisation")
            wait_for(lambda: proc.poll() is not None, 3)
            reader = threading.Thread(
                target=lambda: [err.extend(c) for c in iter(lambda: os.read(read_end, 65536),
                                                             b"")], daemon=True)
            reader.start()
            self.assertEqual(proc.wait(timeout=30 * SLOW), 0)
            reader.join(timeout=10)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(read_end)
        self.assertEqual(bytes(err[filler:]).replace(b"\r\n", b"\n"),
                         b"screenshot written to %s\n" % shot.encode())

class WindowManager(InFolder, unittest.TestCase):
    @unittest.skipIf(harness.IS_WINDOWS, "Wine names its windows itself")
    def test_window_tells_the_window_manager_what_it_is(self):
        # (arguments, program-specified position, size)
        rows = (([], "20, 20", "760 by 560"),
                (["--geometry", "800x600"], "20, 20", "800 by 600"))
        for args, pos, size in rows:
            with self.subTest(args=args):
                proc = start(args, env(), self.dir)
                try:
                    wid = wait_for(window_id, 30)
                    self.assertTrue(wid, "no window")
                    props = subprocess.run(
                        ["xprop", "-id", str(wid), "WM_CLASS", "WM_NORMAL_HINTS", "WM_HINTS",
                         "_NET_WM_PID"], env=env(), stdout=subprocess.PIPE, timeout=30,
                        check=True).stdout.decode()
                finally:
                    proc.kill()
                    proc.communicate()
                self.assertIn('WM_CLASS(STRING) = "tarnscan", "Tarnscan"', props)
                self.assertIn("program specified location: %s" % pos, props)
                self.assertIn("program specified size: %s" % size, props)
                self.assertIn("Client accepts input or input focus: True", props)
                self.assertIn("_NET_WM_PID(CARDINAL) = %d" % proc.pid, props)

    @unittest.skipIf(harness.IS_WINDOWS, "Wine places its own frame")
    @unittest.skipUnless(shutil.which("openbox"), "needs openbox")
    def test_window_manager_keeps_the_position_the_program_chose(self):
        # Without the program-specified position openbox centres the window.
        with xserver.XServer() as server:  # of its own: the window manager stays on it
            wm = subprocess.Popen(["openbox"], env=env(server.display),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            proc = None
            try:
                # NOTE: openbox names itself early in its start and publishes its client
                # list last; a window mapped in between may stay unmanaged and unmapped.
                self.assertTrue(wait_for(lambda: "window id" in x_tool(
                    server.display, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK") and
                    "not found" not in x_tool(server.display, "xprop", "-root",
                                              "_NET_CLIENT_LIST"), 30))
                proc = start([], env(server.display), self.dir)
                wid = wait_for(lambda: proc.poll() is not None or window_id(server.display), 60)
                if wid is True or not wid:
                    ended, proc = proc, None
                    ended.kill()
                    out, err = ended.communicate()
                    self.fail("no window (status %s): %r %r" % (ended.returncode, out[-2000:],
                                                                err[-4000:]))
                info = dict(line.strip().split(":  ", 1)
                            for line in x_tool(server.display, "xwininfo", "-id", str(wid))
                            .splitlines() if "upper-left" in line)
            finally:
                for p in (proc, wm):  # by their own pids
                    if p:
                        p.kill()
                        p.communicate()
        frame = [int(info["Absolute upper-left %s" % a]) - int(info["Relative upper-left %s" % a])
                 for a in "XY"]
        self.assertEqual(frame, [20, 20], info)

class Logs(InFolder, unittest.TestCase):
    def test_log_whose_last_line_has_no_line_end_stays_readable(self):
        for ending in ("", "\r"):
            with self.subTest(ending=repr(ending)):
                log = os.path.join(self.dir, "open%d.csv" % len(ending))
                with open(log, "w", newline="") as f:
                    f.write(HEADER + ending)
                for run in range(2):
                    shot = os.path.join(self.dir, "log%d.png" % run)
                    r = harness.run(["--logging", log, "--screenshot", shot], env=env(),
                                    cwd=self.dir, timeout=60 * SLOW)
                    self.assertEqual(r.returncode, 0, (run, r.stderr))
                lines = log_lines(log)
                self.assertEqual(lines[0], HEADER)
                self.assertEqual([line.split(",")[2] for line in lines[1:]],
                                 ["sample", "shutdown"] * 2)

    @unittest.skipIf(harness.IS_WINDOWS, "POSIX FIFO")
    def test_log_that_is_a_fifo_is_refused_at_once(self):
        fifo = os.path.join(self.dir, "log.fifo")
        os.mkfifo(fifo)
        r = harness.run(["--logging", fifo], env=env(), cwd=self.dir, timeout=60)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr.decode(),
                         "error: cannot open logging file %s: not a regular file\n" % fifo)

    def test_interval_far_below_a_millisecond_samples_at_most_1000_times_a_second(self):
        log = os.path.join(self.dir, "fast.csv")
        shot = os.path.join(self.dir, "fast.png")
        t0 = time.monotonic()
        r = harness.run(["--logging", log, "--interval", "1e-320", "--screenshot", shot],
                        env=env(), cwd=self.dir, timeout=60 * SLOW)
        took = time.monotonic() - t0
        self.assertEqual(r.returncode, 0, r.stderr)
        rows = len(log_lines(log)) - 1
        self.assertGreater(rows, 100)
        self.assertLessEqual(rows, 1000 * took + 2, "%d rows in %.1f s" % (rows, took))


if __name__ == "__main__":
    harness.main()
