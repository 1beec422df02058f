"""The console scan at its limits through the real binary: the same report on every run
and on both systems (ties in age and size listed in byte order of their paths), the
example tree listed whole and removed again when file descriptors run out, and a report
that cannot be written ends in an error instead of a silent success."""
import glob
import os
import resource
import shutil
import subprocess
import tempfile
import time
import unittest

import harness

DAY = 86400


def lines(out):
    return out.replace(b"\r\n", b"\n").decode("utf-8").split("\n")


class OneReportPerTree(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_ties_are_listed_in_byte_order_on_every_run(self):
        when = time.time() - 100 * DAY - 60
        paths = []
        for d in range(40):
            os.makedirs(os.path.join(self.tmp, "top", "d%d" % d))
            for f in range(3):
                p = os.path.join(self.tmp, "top", "d%d" % d, "f%d" % f)
                with open(p, "wb") as fh:
                    fh.write(b"x" * 10)
                os.utime(p, (when, when))
                paths.append("top/d%d/f%d" % (d, f))
        expected = ["     100        10B  " + p for p in sorted(paths)[:5]]
        reports = set()
        for _ in range(6):
            r = harness.run(["top", "-n", "5"], cwd=self.tmp)
            self.assertEqual(r.returncode, 0, r.stderr)
            got = lines(r.stdout)
            self.assertEqual(got[12:17], expected)
            reports.add(r.stdout)
        self.assertEqual(len(reports), 1)


def limit_descriptors(n):
    def apply():
        resource.setrlimit(resource.RLIMIT_NOFILE, (n, n))
    return apply


@unittest.skipIf(harness.IS_WINDOWS, "Windows has no descriptor limit a test can lower")
class DescriptorsRunningOut(unittest.TestCase):
    def mock_under_limit(self, n):
        before = set(glob.glob("/tmp/tarnscan-mock-*"))
        r = subprocess.run(harness.command(["--logic", "mock"]), env=harness.base_env(),
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=120, preexec_fn=limit_descriptors(n),
                           close_fds=True)
        left = set(glob.glob("/tmp/tarnscan-mock-*")) - before
        # Other suites may run the example at the same time: their trees go when their
        # runs end, a tree this run left behind stays.
        for _ in range(50):
            left = {d for d in left if os.path.exists(d)}
            if not left:
                break
            time.sleep(0.1)
        return r, left

    def test_example_lists_all_four_files_and_is_removed(self):
        for n in (5, 4):
            with self.subTest(descriptors=n):
                r, left = self.mock_under_limit(n)
                self.assertEqual(r.returncode, 0, r.stderr)
                got = lines(r.stdout)
                self.assertEqual(got[8], "TOTAL                   4        36.2K")
                self.assertEqual([l.split()[-1] for l in got[12:16]],
                                 ["example/sub/older.bin", "example/old.bin",
                                  "example/mid.bin", "example/new.bin"])
                self.assertEqual(left, set(), "the example tree was left behind")

    def test_deep_tree_counts_the_same_with_few_descriptors(self):
        tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        try:
            for i in range(30):
                d = os.path.join(tmp, *["d%d" % j for j in range(i % 6 + 1)], "s%d" % i)
                os.makedirs(d, exist_ok=True)
                with open(os.path.join(d, "f"), "wb") as fh:
                    fh.write(b"x" * (i + 1))
            free = harness.run([tmp, "-n", "100"])
            for n in (5, 6, 8):
                with self.subTest(descriptors=n):
                    r = subprocess.run(harness.command([tmp, "-n", "100"]),
                                       env=harness.base_env(), stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       timeout=120, preexec_fn=limit_descriptors(n))
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(r.stdout, free.stdout)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


class WriteErrors(unittest.TestCase):
    @unittest.skipIf(harness.IS_WINDOWS or not os.path.exists("/dev/full"),
                     "needs /dev/full, a POSIX device")
    def test_full_disk(self):
        with open("/dev/full", "wb") as full:
            r = subprocess.run(harness.command(["--logic", "mock"]), env=harness.base_env(),
                               stdin=subprocess.DEVNULL, stdout=full, stderr=subprocess.PIPE,
                               timeout=120)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, b"tarnscan: write error: No space left on device\n")

    @unittest.skipIf(harness.IS_WINDOWS, "a Windows process started with no standard output "
                     "gets one from Wine's console")
    def test_closed_standard_output(self):
        tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        try:
            r = subprocess.run(harness.command([tmp]), env=harness.base_env(),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=120,
                               preexec_fn=lambda: os.close(1))
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, b"tarnscan: write error: Bad file descriptor\n")

    def test_written_report_still_exits_zero(self):
        r = harness.run(["--logic", "mock"])
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, b"")


if __name__ == "__main__":
    harness.main()
