"""The stop path of a window run with the frame services: SIGINT or SIGTERM ends the run
with status 0 and exactly one "shutdown" row in the CSV log. The real binary gets the
signal from this process (under Wine SIGINT arrives as the console's Ctrl+C); Windows has
no way to send SIGTERM to another process, so there a helper raises it in itself.
"""
import os
import signal
import subprocess
import tempfile
import unittest

import gui_e2e
import harness
from gui_e2e import SLOW, display_env, wait_for

RAISER = os.environ.get("TARNSCAN_HELPER_raise_stop_win32", "")

# The X display of the window suite (its own Xvfb when DISPLAY is not set).
setUpModule = gui_e2e.setUpModule
tearDownModule = gui_e2e.tearDownModule


def rows(path):
    """The event column of the log's rows after the header."""
    if not os.path.exists(path):
        return []
    return [line.split(",")[2] for line in open(path).read().splitlines()[1:]]


class Stop(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.env = display_env()

    def tearDown(self):
        self.tmp.cleanup()

    def finish(self, proc, log):
        try:
            out, err = proc.communicate(timeout=20 * SLOW)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
            self.fail("no exit after the signal")
        self.assertEqual(proc.returncode, 0, err)
        events = rows(log)
        self.assertEqual(events.count("shutdown"), 1, events)
        self.assertEqual(events[-1], "shutdown")
        self.assertIn("sample", events)

    def test_signal_sent_to_the_window(self):
        sigs = [signal.SIGINT] if harness.IS_WINDOWS else [signal.SIGINT, signal.SIGTERM]
        for sig in sigs:
            with self.subTest(signal=sig.name):
                log = os.path.join(self.tmp.name, sig.name, "gui.csv")
                proc = harness.start(["--logging", log, "--interval", "0.5"], env=self.env)
                self.assertTrue(wait_for(lambda: len(rows(log)) >= 2, 30), "samples")
                proc.send_signal(sig)
                self.finish(proc, log)

    @unittest.skipUnless(harness.IS_WINDOWS and RAISER, "Windows: SIGTERM only by raise()")
    def test_signal_raised_in_the_process(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                log = os.path.join(self.tmp.name, "raised", sig.name, "gui.csv")
                env = dict(self.env, TARNSCAN_STOP_SIGNAL=str(int(sig)))
                proc = subprocess.Popen(
                    harness.RUNNER + [RAISER, "--logging", log, "--interval", "0.5"], env=env,
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.finish(proc, log)


if __name__ == "__main__":
    harness.main()
