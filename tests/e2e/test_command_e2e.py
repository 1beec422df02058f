"""The test command's wait for its builds (tools/build_wait.sh, sourced by tools/test.sh):
it must end whenever make has ended, and count a preset whose build never finished as a
failed build, however make ended (killed, out of memory). Each case runs the wait against
a stand-in for make, a shell that writes the markers make would write and then ends, or
is killed. Nothing is built, so the check runs once, with the Linux build."""
import os
import shutil
import subprocess
import tempfile
import unittest

import harness

WAIT = os.path.join(harness.SOURCE_DIR, "tools", "build_wait.sh")

# Runs builds_wait for presets a and b against the stand-in $2 (run in the results folder
# $1); with $3 set, kills it with SIGKILL once it has written "started". Preset b is only
# usable once b.usable exists, as the Windows tree waits for Wine.
SCRIPT = r"""
. "$0"
results=$1
build_usable() { [ "$1" != b ] || [ -f "$results/b.usable" ]; }
build_ended() { echo "$1 $2"; }
(cd "$results" && exec bash -c "$2") &
make_pid=$!
if [ -n "$3" ]; then
  while [ ! -f "$results/started" ]; do sleep 0.05; done
  kill -KILL "$make_pid"
fi
builds_wait "$results" "$make_pid" a b
"""

CASES = [
    # (what, stand-in for make, kill it, what the wait reports)
    ("both builds done", "touch b.usable a.built b.built", False, ["a ok", "b ok"]),
    ("one build failed", "touch b.usable a.built; echo b >>build.failed; touch b.built", False,
     ["a ok", "b failed"]),
    ("make killed before any marker", "touch started; exec sleep 60", True,
     ["a died", "b died"]),
    ("make killed after one build", "touch a.built started; exec sleep 60", True,
     ["a ok", "b died"]),
    ("make ends without writing markers", "exit 2", False, ["a died", "b died"]),
    ("a build waits until it is usable", "touch a.built b.built; sleep 0.5; touch b.usable",
     False, ["a ok", "b ok"]),
]


class BuildWait(unittest.TestCase):
    def setUp(self):
        if harness.IS_WINDOWS:
            self.skipTest("checked once, with the Linux build")
        self.bash = shutil.which("bash")
        self.assertIsNotNone(self.bash, "bash is not on PATH")

    def test_ends_with_every_build_reported(self):
        for what, stand_in, kill, expected in CASES:
            with self.subTest(what):
                results = tempfile.mkdtemp(prefix="tarnscan-wait-")
                self.addCleanup(shutil.rmtree, results, ignore_errors=True)
                # The timeout is the fault this guards against: a wait that spins on.
                r = subprocess.run([self.bash, "-c", SCRIPT, WAIT, results, stand_in,
                                    "1" if kill else ""],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   timeout=30)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.assertEqual(sorted(r.stdout.split("\n")[:-1]), expected, r.stdout)


if __name__ == "__main__":
    harness.main()
