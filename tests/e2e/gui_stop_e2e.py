"""The stop path of a window run with the frame services: SIGINT or SIGTERM ends the run
with status 0 and exactly one "shutdown" row in the CSV log. The real binary gets the
signal from this process (under Wine SIGINT arrives as the console's Ctrl+C); Windows has
no way to send SIGTERM to another process, so there a helper raises it in itself.
"""
import os
import signal
import tempfile
import unittest

import harness
import xserver
from harness import SLOW, wait_for

RAISER = harness.helper("raise_stop_win32")


class Stop(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.env = harness.base_env(display=xserver.shared().display)

    def start(self, args, **kw):
        p = harness.Program(args, **kw)
        self.addCleanup(p.stop)
        return p

    def finish(self, p, log):
        rc = p.wait_exit(20)
        self.assertIsNotNone(rc, "no exit after the signal")
        self.assertTrue(harness.ended_with(rc, 0), "status %r\n%s" % (rc, p.err()))
        events = harness.log_events(log)
        self.assertEqual(events.count("shutdown"), 1, events)
        self.assertEqual(events[-1], "shutdown")
        self.assertIn("sample", events)

    def sent(self, sig):
        """The window gets `sig` from this process once it has logged a sample."""
        log = os.path.join(self.tmp.name, "sent", sig.name, "gui.csv")
        p = self.start(["--logging", log, "--interval", "0.5"], env=self.env)
        self.assertTrue(wait_for(lambda: len(harness.log_lines(log)) >= 2, 30), "samples")
        p.send_signal(sig)
        self.finish(p, log)

    def raised(self, sig):
        """The helper window raises `sig` in itself after its first samples."""
        self.assertTrue(RAISER, "TARNSCAN_HELPER_raise_stop_win32 is not set")
        log = os.path.join(self.tmp.name, "raised", sig.name, "gui.csv")
        env = dict(self.env, TARNSCAN_STOP_SIGNAL=str(int(sig)))
        p = self.start(["--logging", log, "--interval", "0.5"], env=env, program=RAISER)
        self.finish(p, log)

    def test_sigint_ends_the_run(self):
        with self.subTest(how="sent"):
            self.sent(signal.SIGINT)
        if harness.IS_WINDOWS:
            with self.subTest(how="raised"):
                self.raised(signal.SIGINT)

    def test_sigterm_ends_the_run(self):
        if harness.IS_WINDOWS:
            self.raised(signal.SIGTERM)
        else:
            self.sent(signal.SIGTERM)


if __name__ == "__main__":
    harness.main()
