"""Common options seen from outside: help and version exit 0 with their text on stdout,
a refused option exits 2 with "error: ..." and the usage text on stderr, and the theme
list goes to stdout for a bare --theme and to stderr for an unknown theme.
"""
import unittest

import harness
from harness import USAGE, text

LIST_HEAD = "Available themes (--theme <name> or VANTLE_THEME=<name>):\n"


class CommonOptions(unittest.TestCase):
    def run_bin(self, args, **env):
        p = harness.run(args, env=harness.base_env(**env))
        return p.returncode, text(p.stdout), text(p.stderr)

    def test_help_anywhere_before_logic_prints_usage(self):
        for args in (["--help"], ["-h"], ["/tmp", "--help"], ["--verbose", "-h", "--bogus"],
                     ["-n", "3", "--theme", "nord", "--help", "--logic", "run"]):
            with self.subTest(args=args):
                self.assertEqual(self.run_bin(args), (0, USAGE, ""))

    def test_version(self):
        self.assertEqual(self.run_bin(["--version"]), (0, "tarnscan 1.0.0\n", ""))

    def test_refused_option_prints_error_and_usage(self):
        cases = [
            (["--bogus"], "unknown option --bogus"),
            (["--geometry", "--fullscreen"],
             "invalid --geometry '--fullscreen' (want WxH, 200x150..7680x4320)"),
            (["--geometry"], "--geometry needs WxH"),
            (["--interval=0"], "invalid --interval '0' (must be a number > 0)"),
            (["--render-mode", "fast"],
             "invalid --render-mode 'fast' (want immediate|dirty|retained)"),
            (["--screenshot="], "--screenshot needs a file"),
            (["--bogus", "--help"], "unknown option --bogus"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_bin(args), (2, "", "error: %s\n%s" % (message, USAGE)))

    def test_bare_theme_lists_themes_on_stdout(self):
        for args in (["--theme"], ["--theme", "--verbose"]):
            with self.subTest(args=args):
                rc, out, err = self.run_bin(args)
                self.assertEqual((rc, err), (0, ""))
                lines = out.splitlines(True)
                self.assertEqual(len(lines), 13)
                self.assertEqual(lines[0], LIST_HEAD)
                self.assertTrue(lines[1].startswith("  github-dark          GitHub Primer dark;"))
                self.assertTrue(lines[12].endswith(" (light)\n"))

    def test_unknown_theme_lists_themes_on_stderr(self):
        for args, env, key in ((["--theme=Nord"], {}, "Nord"),
                               ([], {"VANTLE_THEME": "bogus"}, "bogus")):
            with self.subTest(args=args, env=env):
                rc, out, err = self.run_bin(args, **env)
                self.assertEqual((rc, out), (2, ""))
                head = "error: unknown theme '%s'\n" % key
                self.assertTrue(err.startswith(head + LIST_HEAD), err)
                self.assertEqual(len(err.splitlines()), 14)


if __name__ == "__main__":
    harness.main()
