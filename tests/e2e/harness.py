"""Shared harness of the end-to-end suites: runs the real binary (natively, or under Wine
for the Windows build, through TARNSCAN_RUNNER) and reports per-case counts.

A suite is a unittest module that calls harness.main(). Counts go to stdout and, when
TARNSCAN_RESULTS_DIR is set, to <dir>/<suite>.xml in the same form GoogleTest writes, so
that the test command can add every suite's cases up.
"""
import os
import shlex
import subprocess
import sys
import unittest

BIN = os.environ.get("TARNSCAN_BIN", "")
RUNNER = shlex.split(os.environ.get("TARNSCAN_RUNNER", ""))
SOURCE_DIR = os.environ.get("TARNSCAN_SOURCE_DIR", "")
IS_WINDOWS = BIN.lower().endswith(".exe")


def command(args):
    """The argv that runs the binary under test with `args`."""
    return RUNNER + [BIN] + list(args)


def base_env(display=False, **extra):
    """The environment for a run: no DISPLAY unless asked for, no theme variables."""
    env = dict(os.environ)
    for name in ("VANTLE_THEME", "VANTLE_RENDER_MODE", "VANTLE_ROUNDED", "VANTLE_NO_CACHE"):
        env.pop(name, None)
    if not display:
        env.pop("DISPLAY", None)
    env.update({k: v for k, v in extra.items() if v is not None})
    return env


def run(args, env=None, cwd=None, timeout=120, stdin=None):
    """Runs the binary to its end; returns CompletedProcess with bytes stdout/stderr."""
    return subprocess.run(command(args), env=env if env is not None else base_env(),
                          cwd=cwd, timeout=timeout, stdin=stdin or subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def start(args, env=None, cwd=None):
    """Starts the binary in the background (for window tests)."""
    return subprocess.Popen(command(args), env=env if env is not None else base_env(),
                            cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def main():
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    if not BIN:
        print("TARNSCAN_BIN is not set (run the suite through ctest)", file=sys.stderr)
        sys.exit(2)
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules["__main__"])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    skipped = len(result.skipped)
    total = result.testsRun
    passed = total - failed - skipped
    out_dir = os.environ.get("TARNSCAN_RESULTS_DIR")
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
        with open(os.path.join(out_dir, name + ".xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
            f.write('<testsuites tests="%d" failures="%d" disabled="0" errors="0" '
                    'skipped="%d" name="%s"></testsuites>\n' % (total, failed, skipped, name))
    print("%s: %d passed, %d failed" % (name, passed, failed))
    sys.exit(1 if failed else 0)
