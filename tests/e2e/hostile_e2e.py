"""Hostile names and trees through the real binary: names with bytes that are not UTF-8,
newlines, escape sequences and other control characters come out on the console byte for
byte, in the file list and in the report's first line, and a tree whose links loop ends
with each directory read once.
Windows names cannot hold those bytes, so under Wine only the UTF-8 names are checked."""
import os
import shutil
import tempfile
import unittest

import harness

HOSTILE_NAMES = [
    b"\xff\xfe not utf-8",
    b"new\nline",
    b"esc\x1b[31mred",
    b"ctl\x01\x02\x7f",
    b"tab\there",
    b"cr\rreturn",
    b"-looks like an option",
    b" leading space",
]
UTF8_NAMES = ["caf\u00e9", "\u4e2d\u6587", "smile \U0001f600", "plain.txt"]


def report(top, files):
    """The exact report bytes for `files` ((name bytes, size) pairs, all 0 days old,
    sizes distinct and below 1024 in total) found directly under `top` (bytes)."""
    total = sum(size for _, size in files)
    out = [b"age distribution in %s (by mtime):" % top,
           b"%-14s %10s %12s" % (b"AGE", b"FILES", b"BYTES"),
           b"%-14s %10d %12s" % (b"< 1 day", len(files), b"%dB" % total)]
    for name in (b"1-7 days", b"7-30 days", b"30-90 days", b"90-365 days", b"> 1 year"):
        out.append(b"%-14s %10d %12s" % (name, 0, b"0B"))
    out += [b"%-14s %10d %12s" % (b"TOTAL", len(files), b"%dB" % total), b"",
            b"oldest files:", b"%8s %10s  %s" % (b"AGE(days)", b"SIZE", b"FILE")]
    for name, size in sorted(files, key=lambda f: -f[1]):
        out.append(b"%8d %10s  %s" % (0, b"%dB" % size, top + b"/" + name))
    return b"".join(line + b"\n" for line in out)


class HostileNames(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def make_files(self, top, names):
        """Files named `names` (bytes) under `top`, sizes 10, 20, ...; returns the pairs."""
        files = []
        for i, name in enumerate(names):
            size = 10 * (i + 1)
            with open(os.path.join(top, name), "wb") as f:
                f.write(b"x" * size)
            files.append((name, size))
        return files

    def scan(self, arg, cwd):
        r = harness.run([arg, "-n", "100"], cwd=cwd)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, b"")
        out = r.stdout.replace(b"\r\n", b"\n") if harness.IS_WINDOWS else r.stdout
        return out

    @unittest.skipIf(harness.IS_WINDOWS, "Windows names cannot hold these bytes")
    def test_hostile_names_byte_for_byte(self):
        top = os.fsencode(self.tmp)
        files = self.make_files(top, HOSTILE_NAMES)
        self.assertEqual(self.scan(top, None), report(top, files))

    @unittest.skipIf(harness.IS_WINDOWS, "Windows names cannot hold these bytes")
    def test_hostile_top_directory_in_the_first_line(self):
        name = b"top\n\x01\xff dir"
        top = os.path.join(os.fsencode(self.tmp), name)
        os.mkdir(top)
        files = self.make_files(top, [b"a\nb", b"c"])
        self.assertEqual(self.scan(name, self.tmp), report(name, files))

    def test_utf8_names_byte_for_byte(self):
        names = [n.encode("utf-8") for n in UTF8_NAMES]
        files = self.make_files(os.fsencode(self.tmp), names)
        self.assertEqual(self.scan(".", self.tmp), report(b".", files))

    def test_link_loops_end(self):
        # NOTE: for the Windows build these are the host's links, which Wine shows as
        # plain directories.
        os.makedirs(os.path.join(self.tmp, "a", "b"))
        os.makedirs(os.path.join(self.tmp, "c"))
        for rel, size in (("a/f1", 10), ("a/b/f2", 20), ("c/f3", 30)):
            with open(os.path.join(self.tmp, rel), "wb") as f:
                f.write(b"x" * size)
        for target, link in (("../c", "a/to_c"), ("../a", "c/to_a"), (".", "a/b/self"),
                             ("../..", "a/b/top")):
            os.symlink(target, os.path.join(self.tmp, link))
        out = self.scan(".", self.tmp)
        # Each directory is read once, however many links lead to it.
        self.assertIn(b"\nTOTAL                   3          60B\n", out)


if __name__ == "__main__":
    harness.main()
