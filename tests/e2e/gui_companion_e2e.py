"""The companion thread end to end: a helper program opens a plain window of one colour
on a private X display and starts the frame services as the GUI does; the cases send
signals, let screenshots run and read the CSV log, the PNG file and the exit status back.
"""
import os
import signal
import tempfile
import time
import unittest

import harness
import xserver
from harness import SLOW, wait_for

HELPER = harness.helper("companion_window")
HEADER = "timestamp,app,event,root_fs_free_bytes,root_fs_used_bytes"
# NOTE: Windows has no way to send SIGTERM to another process; gui_stop_e2e has the
# helper raise it inside. SIGINT reaches a program under Wine as the console's Ctrl+C.
NO_SIGTERM = "Windows cannot send SIGTERM to another process (gui_stop_e2e raises it inside)"


class CompanionCase:
    """What the classes below share: a temporary folder and the helper's processes."""

    def setUp(self):
        self.assertTrue(HELPER, "TARNSCAN_HELPER_companion_window is not set (run through ctest)")
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.dir = self.tmp.name

    def launch(self, colour, *args, display=None):
        p = harness.Program([colour] + list(args), program=HELPER,
                            env=harness.base_env(display=display or xserver.shared().display))
        self.addCleanup(p.stop)
        return p

    def finish(self, p, limit=30):
        rc = p.wait_exit(limit)
        self.assertIsNotNone(rc, "still running after %d s" % (limit * SLOW))
        return rc


class Signals(CompanionCase, unittest.TestCase):
    def stop_signal_ends_run(self, sig):
        """With --interval 0.5 the log gains about two rows a second; the signal then ends
        the run at once with status 0 and one "shutdown" row."""
        log = os.path.join(self.dir, "logs", sig.name, "a.csv")
        p = self.launch("336699", "--logging", log, "--interval", "0.5")
        self.assertTrue(wait_for(lambda: len(harness.log_lines(log)) >= 2, 10), "first sample")
        first = time.monotonic()
        self.assertTrue(wait_for(lambda: len(harness.log_lines(log)) >= 5, 10), "four more")
        spent = time.monotonic() - first
        # Three intervals at least lie between the first and the fourth sample after it.
        self.assertGreaterEqual(spent, 3 * 0.5 - 0.1)
        sent = time.monotonic()
        p.send_signal(sig)
        rc = self.finish(p, 10)
        self.assertTrue(harness.ended_with(rc, 0), rc)
        self.assertLess(time.monotonic() - sent, 1.0 * SLOW, "prompt exit")
        lines = harness.log_lines(log)
        self.assertEqual(lines[0], HEADER)
        events = harness.log_events(log)
        self.assertEqual(events.count("shutdown"), 1)
        self.assertEqual(events[-1], "shutdown")
        self.assertTrue(lines[-1].endswith(",tarnscan,shutdown,,"), lines[-1])

    def test_sigint_ends_run_with_one_shutdown_row(self):
        self.stop_signal_ends_run(signal.SIGINT)

    @unittest.skipIf(harness.IS_WINDOWS, NO_SIGTERM)
    def test_sigterm_ends_run_with_one_shutdown_row(self):
        self.stop_signal_ends_run(signal.SIGTERM)

    def test_without_services_sigint_ends_the_run_the_default_way(self):
        p = self.launch("336699")
        # Once the window is shown the frame start-up is behind the helper.
        self.assertTrue(wait_for(lambda: xserver.window_ids("companion"), 30), "no window")
        p.send_signal(signal.SIGINT)
        rc = self.finish(p, 10)
        if not harness.IS_WINDOWS:
            self.assertEqual(rc, -signal.SIGINT)
        # NOTE: on Windows the console's default Ctrl+C handler ends the process; the
        # status it leaves differs between Windows and Wine, so only the end is checked.


class Screenshots(CompanionCase, unittest.TestCase):
    def test_screenshot_run_writes_file_and_two_rows(self):
        # (extra arguments, expected standard error); the runs go side by side, each on
        # a display of its own
        runs = []
        t0 = time.monotonic()
        for extra, quiet in (([], False), (["--quiet"], True)):
            shot = os.path.join(self.dir, "shots%d" % quiet, "s.png")
            log = os.path.join(self.dir, "s%d.csv" % quiet)
            p = self.launch("3366cc", "--logging", log, "--interval", "5", "--screenshot", shot,
                            *extra, display=xserver.private(self).display)
            runs.append((extra, quiet, shot, log, p))
        for extra, quiet, shot, log, p in runs:
            with self.subTest(extra=extra):
                rc = self.finish(p)
                self.assertTrue(harness.ended_with(rc, 0), "status %r\n%s" % (rc, p.err()))
                self.assertGreater(time.monotonic() - t0, 2.0,
                                   "the capture waits for the window to settle")
                self.assertEqual(p.err(), "" if quiet else "screenshot written to %s\n" % shot)
                self.assertEqual(harness.read_png(shot).pixel(80, 50), (0x33, 0x66, 0xCC))
                self.assertEqual(harness.log_lines(log)[0], HEADER)
                self.assertEqual(harness.log_events(log), ["sample", "shutdown"])


class BlackWindow(CompanionCase, unittest.TestCase):
    def test_black_window_fails_after_retries(self):
        shot = os.path.join(self.dir, "black.png")
        log = os.path.join(self.dir, "black.csv")
        t0 = time.monotonic()
        p = self.launch("000000", "--screenshot", shot, "--logging", log)
        rc = self.finish(p)
        took = time.monotonic() - t0
        self.assertTrue(harness.ended_with(rc, 1), rc)
        self.assertEqual(p.err(), "error: screenshot is solid black after retries\n")
        self.assertGreater(took, 2.0 + 0.8, "three captures 300 ms apart after the settle time")
        self.assertFalse(os.path.exists(shot))
        self.assertEqual(harness.log_events(log), ["sample", "shutdown"])


class RefusedLog(CompanionCase, unittest.TestCase):
    def test_refused_log_exits_2_and_keeps_file(self):
        log = os.path.join(self.dir, "other.csv")
        with open(log, "w") as f:
            f.write("timestamp,app,event\n")
        p = self.launch("336699", "--logging", log)
        self.assertEqual(self.finish(p), 2)
        self.assertEqual(p.err(),
                         "error: logging file %s exists with different header "
                         "'timestamp,app,event', expected '%s'; refusing to append/truncate\n"
                         % (log, HEADER))
        with open(log) as f:
            self.assertEqual(f.read(), "timestamp,app,event\n")


if __name__ == "__main__":
    harness.main()
