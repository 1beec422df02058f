"""Console runs of the real binary: the mode dispatch of main, the --logic commands,
the scan command's errors, and which stream carries what with which exit status.
Runs the native binary, or tarnscan.exe under Wine, through harness.py."""
import os
import shutil
import tempfile
import time
import unittest

import harness
from harness import USAGE, lines

EXAMPLE_REPORT = [
    "age distribution in example (by mtime):",
    "AGE                 FILES        BYTES",
    "< 1 day                 1         100B",
    "1-7 days                0           0B",
    "7-30 days               0           0B",
    "30-90 days              1         2.0K",
    "90-365 days             0           0B",
    "> 1 year                2        34.2K",
    "TOTAL                   4        36.2K",
    "",
    "oldest files:",
    "AGE(days)       SIZE  FILE",
    "     800       4.9K  example/sub/older.bin",
    "     400      29.3K  example/old.bin",
    "      40       2.0K  example/mid.bin",
    "       0       100B  example/new.bin",
    "example tree, new 100B, mid 2000B at 40 days, old 30000B at 400 days, "
    "older 5000B at 800 days",
]
PASS_LINE = "selftest: PASS (buckets ok, oldest=old.bin 400 days)"
UNKNOWN_LOGIC = "tarnscan: unknown logic command"
SCAN_HELP = [
    "tarnscan - files by age on a disk: what is old and big",
    "Usage: tarnscan [PATH] [-n N] [--min-size SIZE]",
    "  PATH        tree to scan (default .)",
    "  -n N        oldest files to list (default 10)",
    "  --min-size  only list files at least SIZE (e.g. 1M)",
    "  --selftest  run built-in checks on a temp tree",
    "Buckets files by mtime age and lists the oldest files, so stale",
    "bulk (old ISOs, forgotten downloads) is easy to spot.",
    "common console options:",
    "  --help                 show this help and exit 0",
    "  --version              print app name + version and exit 0",
    "  --logging FILE.csv     not supported by this app: one-shot scan/report on a "
    "user-supplied path; no time series",
    "  --interval SECONDS     validated (default 5, must be > 0); no logging to sample",
    "  --verbose / --quiet    common-option diagnostics",
    "more options:",
    "  --one-file-system  stay on PATH's file system (no other device or volume)",
    "  --no-follow        follow no symbolic link; a link counts as nothing",
    "  --by-dir           after the list, where the old data is, by subdirectory",
    "  --json             the whole result as one JSON document instead",
    "  --mft              read PATH's NTFS volume (or image) table in one pass",
    "  --exclude PATTERN  leave out names (or, with a '/', paths below PATH) matching PATTERN",
    "  --merge FILE...    one report from documents written by --json (with -n, --json)",
]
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


if __name__ == "__main__":
    harness.main()
