"""The companion thread end to end: a helper program opens a plain X window of one colour
and starts the frame services as the GUI does; the cases send signals, let screenshots
run and read the CSV log, the PNG file and the exit status back.
"""
import os
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

import harness

HELPER = os.environ.get("TARNSCAN_HELPER_companion_window_xlib", "")
HEADER = "timestamp,app,event,root_fs_free_bytes,root_fs_used_bytes"


def start(colour, *args):
    return subprocess.Popen(harness.RUNNER + [HELPER, colour] + list(args),
                            env=harness.base_env(display=True), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def log_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, newline="") as f:
        return [line.rstrip("\r\n") for line in f]


def events(lines):
    """The event column of every row after the header."""
    return [line.split(",")[2] for line in lines[1:]]


def wait_for(cond, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.01)
    return False


def png_pixel(path, x, y):
    data = open(path, "rb").read()
    pos, width, raw = 8, 0, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width = struct.unpack(">I", body[:4])[0]
        elif kind == b"IDAT":
            raw = zlib.decompress(body)
        pos += 12 + length
    row = 1 + 3 * width
    return tuple(raw[y * row + 1 + 3 * x:y * row + 4 + 3 * x])


@unittest.skipUnless(HELPER and os.environ.get("DISPLAY"), "needs the helper and an X display")
class Companion(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()
            p.stdout.close()
            p.stderr.close()
        self.tmp.cleanup()

    def launch(self, colour, *args):
        p = start(colour, *args)
        self.procs.append(p)
        return p

    @unittest.skipIf(harness.IS_WINDOWS, "POSIX signals")
    def test_stop_signal_ends_run_with_one_shutdown_row(self):
        # (signal, seconds to keep sampling at 0.5 s)
        for sig, keep in ((signal.SIGINT, 2.2), (signal.SIGTERM, 0.3)):
            with self.subTest(signal=sig.name):
                log = os.path.join(self.dir, "logs", sig.name, "a.csv")
                p = self.launch("336699", "--logging", log, "--interval", "0.5")
                self.assertTrue(wait_for(lambda: len(log_lines(log)) >= 2, 10), "first sample")
                started = time.monotonic()
                time.sleep(keep)
                samples = len(log_lines(log)) - 1
                expected = 1 + int(keep / 0.5)
                self.assertTrue(expected - 1 <= samples <= expected + 1, (samples, expected))
                sent = time.monotonic()
                p.send_signal(sig)
                rc = p.wait(timeout=10)
                self.assertLess(time.monotonic() - sent, 1.0, "prompt exit")
                self.assertEqual(rc, 0)
                lines = log_lines(log)
                self.assertEqual(lines[0], HEADER)
                self.assertEqual(events(lines).count("shutdown"), 1)
                self.assertEqual(events(lines)[-1], "shutdown")
                self.assertTrue(lines[-1].endswith(",tarnscan,shutdown,,"), lines[-1])
                self.assertLess(started, sent)

    def test_screenshot_run_writes_file_and_two_rows(self):
        # (extra arguments, expected standard error)
        for extra, quiet in (([], False), (["--quiet"], True)):
            with self.subTest(extra=extra):
                shot = os.path.join(self.dir, "shots%d" % quiet, "s.png")
                log = os.path.join(self.dir, "s%d.csv" % quiet)
                t0 = time.monotonic()
                p = self.launch("3366cc", "--logging", log, "--interval", "5", "--screenshot",
                                shot, *extra)
                out, err = p.communicate(timeout=30)
                took = time.monotonic() - t0
                self.assertEqual(p.returncode, 0, err)
                self.assertEqual(err.decode(), "" if quiet else "screenshot written to %s\n" % shot)
                self.assertGreater(took, 2.0)
                self.assertEqual(png_pixel(shot, 80, 50), (0x33, 0x66, 0xCC))
                lines = log_lines(log)
                self.assertEqual(lines[0], HEADER)
                self.assertEqual(events(lines), ["sample", "shutdown"])

    def test_black_window_fails_after_retries(self):
        shot = os.path.join(self.dir, "black.png")
        log = os.path.join(self.dir, "black.csv")
        t0 = time.monotonic()
        p = self.launch("000000", "--screenshot", shot, "--logging", log)
        out, err = p.communicate(timeout=30)
        took = time.monotonic() - t0
        self.assertEqual(p.returncode, 1)
        self.assertEqual(err.decode(), "error: screenshot is solid black after retries\n")
        self.assertGreater(took, 2.0 + 0.8, "three captures 300 ms apart after the settle time")
        self.assertFalse(os.path.exists(shot))
        self.assertEqual(events(log_lines(log)), ["sample", "shutdown"])

    def test_refused_log_exits_2_and_keeps_file(self):
        log = os.path.join(self.dir, "other.csv")
        with open(log, "w") as f:
            f.write("timestamp,app,event\n")
        p = self.launch("336699", "--logging", log)
        out, err = p.communicate(timeout=30)
        self.assertEqual(p.returncode, 2)
        self.assertEqual(err.decode(),
                         "error: logging file %s exists with different header "
                         "'timestamp,app,event', expected '%s'; refusing to append/truncate\n"
                         % (log, HEADER))
        self.assertEqual(open(log).read(), "timestamp,app,event\n")

    @unittest.skipIf(harness.IS_WINDOWS, "POSIX signals")
    def test_without_services_sigint_is_default(self):
        p = self.launch("336699")
        time.sleep(0.5)
        p.send_signal(signal.SIGINT)
        self.assertEqual(p.wait(timeout=10), -signal.SIGINT)


if __name__ == "__main__":
    harness.main()
