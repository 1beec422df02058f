"""Console runs of the real binary: the mode dispatch of main, the --logic commands,
the scan command's errors, and which stream carries what with which exit status.
Runs the native binary, or tarnscan.exe under Wine, through harness.py."""
import os
import re
import shutil
import tempfile
import time
import unittest

import harness
from harness import USAGE, golden, lines

EXAMPLE_REPORT = golden("example_report.txt").split("\n")[:-1]
PASS_LINE = "selftest: PASS (buckets ok, oldest=old.bin 400 days)"
UNKNOWN_LOGIC = "tarnscan: unknown logic command"
SCAN_HELP = golden("scan_help.txt").split("\n")[:-1]
USAGE_LINES = USAGE.split("\n")[:-1]


class ConsoleDispatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A tree with one old and one new file; scanned as "." from inside it.
        cls.tree = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        with open(os.path.join(cls.tree, "new.txt"), "wb") as f:
            f.write(b"x" * 10)
        old = os.path.join(cls.tree, "old.txt")
        with open(old, "wb") as f:
            f.write(b"x" * 20)
        t = time.time() - 400 * 86400
        os.utime(old, (t, t))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tree, ignore_errors=True)

    def check(self, args, rc, out=None, err=None, env=None, cwd=None):
        """Runs with `args`; checks the status and, when given, the exact lines of
        stdout and stderr (a callable checks the lines itself). Returns the run."""
        p = harness.run(args, env=env, cwd=cwd or self.tree)
        o, e = lines(p.stdout), lines(p.stderr)
        msg = "args %r\nstdout %r\nstderr %r" % (args, o, e)
        self.assertEqual(p.returncode, rc, msg)
        for want, got in ((out, o), (err, e)):
            if callable(want):
                want(got)
            elif want is not None:
                self.assertEqual(got, want, msg)
        return o, e

    def assert_report(self, first_line, files):
        def check(o):
            self.assertEqual(len(o), 12 + files, o)
            self.assertEqual(o[0], first_line)
            self.assertEqual(o[1], "AGE                 FILES        BYTES")
        return check

    def test_default_scan_without_display(self):
        rows = [
            ([], "."),
            (["--logic", "run"], "."),
            (["--verbose"], "."),  # a common option alone leaves no application argument
        ]
        for args, name in rows:
            with self.subTest(args=args):
                self.check(args, 0, out=self.assert_report(
                    "age distribution in %s (by mtime):" % name, 2), err=[])

    def test_scan_command_arguments(self):
        rows = [
            ([self.tree, "-n", "1"], self.tree, 1),
            (["-n", "0"], ".", 0),
            (["--logic", "run", ".", "--min-size", "15"], ".", 1),
            (["/nonexistent-tarnscan-dir"], "/nonexistent-tarnscan-dir", 0),
        ]
        for args, name, files in rows:
            with self.subTest(args=args):
                # A missing tree reports zeros, and says on stderr that it was not read.
                err = (["tarnscan: cannot read %s: No such file or directory" % name]
                       if name.startswith("/nonexistent") else [])
                self.check(args, 0, out=self.assert_report(
                    "age distribution in %s (by mtime):" % name, files), err=err)

    @unittest.skipIf(harness.IS_WINDOWS, "the window branch opens a Win32 window there")
    def test_display_set_chooses_the_window(self):
        # Set, even to the empty string: the window is chosen, and "" names no display.
        env = harness.base_env(display=False, DISPLAY="")
        self.check([], 1, out=[], err=["tarnscan: cannot open display"], env=env)

    def test_logic_commands(self):
        rows = [
            (["--logic"], 2, [], [UNKNOWN_LOGIC]),
            (["--logic", "bogus"], 2, [], [UNKNOWN_LOGIC]),
            (["--logic", "Mock"], 2, [], [UNKNOWN_LOGIC]),
            (["--logic", "mock"], 0, EXAMPLE_REPORT, []),
            (["--logic", "mock", "extra"], 0, EXAMPLE_REPORT, []),
            (["--logic", "selftest"], 0, [PASS_LINE], []),
            (["--logic", "selftest", "ignored"], 0, [PASS_LINE], []),
            (["--logic", "run", "--selftest"], 0, [PASS_LINE], []),
            (["--logic", "run", "--version"], 0, ["tarnscan 0.1.0"], []),
        ]
        for args, rc, out, err in rows:
            with self.subTest(args=args):
                self.check(args, rc, out=out, err=err)

    def test_help_of_the_scan_command(self):
        # The fourteen lines of the scan command's help, then the options added after them.
        for args in (["--logic", "run", "--help"], ["--logic", "run", "-h", "-x"],
                     ["--logic", "run", ".", "--help"]):
            with self.subTest(args=args):
                self.check(args, 0, out=SCAN_HELP, err=[])

    def test_usage_errors_of_the_scan_command(self):
        gui = "tarnscan: error: console-only app: GUI option --theme is not supported"
        rows = [
            (["-x"], "unknown option: -x (see --help)"),
            (["--logic=run"], "unknown option: --logic=run (see --help)"),
            ([".", "--logic", "selftest"], "unknown option: --logic (see --help)"),
            (["--logic", "run", "-n"], "unknown option: -n (see --help)"),
            (["--logic", "run", "--theme", "dark"], gui),
            (["--logic", "run", "--logging", "x.csv"],
             "tarnscan: error: --logging not supported by this app: one-shot scan/report "
             "on a user-supplied path; no time series"),
            (["--logic", "run", "--interval", "0"],
             "tarnscan: error: invalid --interval '0' (want seconds > 0)"),
        ]
        for args, line in rows:
            with self.subTest(args=args):
                self.check(args, 2, out=[], err=[line])

    def test_verbose_line_goes_to_stderr_after_the_report(self):
        o, e = self.check(["--logic", "run", "--verbose", "--interval=2.5", "."], 0,
                          out=self.assert_report("age distribution in . (by mtime):", 2))
        self.assertEqual(e, ["tarnscan: console options: logging=off interval=2.5s verbosity=1"])

    def test_common_options_parser_ends_the_run(self):
        # The parser answers before any scan: its version line, its usage text, or its
        # error followed by the usage text, each on its stream, and nothing else.
        rows = [
            (["--version"], 0, ["tarnscan 1.0.0"], []),
            ([self.tree, "--version"], 0, ["tarnscan 1.0.0"], []),
            (["--help"], 0, USAGE_LINES, []),
            (["-h"], 0, USAGE_LINES, []),
            ([self.tree, "-h"], 0, USAGE_LINES, []),
            (["--no-such-option"], 2, [], ["error: unknown option --no-such-option"] + USAGE_LINES),
        ]
        for args, rc, out, err in rows:
            with self.subTest(args=args):
                self.check(args, rc, out=out, err=err)



class ReadmeExample(unittest.TestCase):
    def test_readme_shows_the_example_report_as_printed(self):
        # README's section "A report" shows the report in its first ```text block.
        with open(os.path.join(harness.GOLDEN_DIR, "..", "..", "README.md"), encoding="utf-8") as f:
            readme = f.read()
        self.assertIn("\n## A report\n", readme)
        section = readme.split("\n## A report\n", 1)[1].split("\n## ", 1)[0]
        block = re.search(r"^```text\n(.*?)^```$", section, re.M | re.S)
        self.assertIsNotNone(block, "no ```text block in README's section \"A report\"")
        self.assertEqual(block.group(1), golden("example_report.txt"))


if __name__ == "__main__":
    harness.main()
