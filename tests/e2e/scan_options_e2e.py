"""The scan's extra options through the real binary: --json read by Python's own JSON
parser and held field by field against the tree (a name that is not UTF-8 comes back
exactly through "path_base64"), --by-dir against summaries worked out here, --no-follow
against `find -type f`, --one-file-system on a second file system mounted inside the
tree, every combination of the four, and the progress line: shown on a terminal,
erased before the report, absent from a pipe."""
import base64
import itertools
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import harness

NOW = time.time()
# rel path, size, age in days
TREE = [("top.txt", 100, 3), ("a/x", 1000, 400), ("a/y", 2000, 10), ("a/deep/z", 3000, 800),
        ("b/old", 5000, 100), ("b/new", 10, 0), ("c/one/two/three", 7, 2000),
        ("d/fresh", 4000, 1)]
BUCKETS = ["< 1 day", "1-7 days", "7-30 days", "30-90 days", "90-365 days", "> 1 year"]


def bucket(days):
    for i, start in enumerate((1, 7, 30, 90, 365)):
        if days < start:
            return i
    return 5


def make_tree(root, files):
    for rel, size, days in files:
        harness.write_aged(os.path.join(root, *rel.split("/")), size, days, now=NOW, slack=30)


def scan(args, cwd, **kw):
    r = harness.run(args, cwd=cwd, **kw)
    return r.returncode, r.stdout.replace(b"\r\n", b"\n"), r.stderr.replace(b"\r\n", b"\n")


class Json(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        make_tree(os.path.join(self.tmp, "top"), TREE)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_fields_match_the_tree(self):
        rc, out, err = scan(["top", "--json", "-n", "3", "--min-size", "500"], self.tmp)
        self.assertEqual((rc, err), (0, b""))
        self.assertTrue(out.endswith(b"}\n"))
        doc = json.loads(out.decode("utf-8"))
        self.assertEqual(doc["path"], "top")
        self.assertLessEqual(abs(doc["now"] - NOW), 120)
        self.assertEqual((doc["min_size"], doc["top"]), (500, 3))
        want = [{"name": n, "files": 0, "bytes": 0} for n in BUCKETS]
        for _, size, days in TREE:
            want[bucket(days)]["files"] += 1
            want[bucket(days)]["bytes"] += size
        self.assertEqual(doc["buckets"], want)
        self.assertEqual(doc["total"], {"files": len(TREE), "bytes": sum(s for _, s, _ in TREE)})
        listed = sorted((f for f in TREE if f[1] >= 500), key=lambda f: (-f[2], -f[1]))[:3]
        self.assertEqual(doc["oldest"], [{"age_days": d, "size": s, "path": "top/" + rel}
                                         for rel, s, d in listed])
        self.assertNotIn("by_dir", doc)

    def test_by_dir_matches_summaries_worked_out_here(self):
        rc, out, _ = scan(["top", "--json", "--by-dir"], self.tmp)
        self.assertEqual(rc, 0)
        rows = {}
        for rel, size, days in TREE:
            path = "top/" + rel.split("/")[0] if "/" in rel else "top"
            r = rows.setdefault(path, {"path": path, "untouched_days": days, "files": 0,
                                       "bytes": 0, "bytes_over_90_days": 0,
                                       "bytes_over_1_year": 0})
            r["untouched_days"] = min(r["untouched_days"], days)
            r["files"] += 1
            r["bytes"] += size
            r["bytes_over_90_days"] += size if days >= 90 else 0
            r["bytes_over_1_year"] += size if days >= 365 else 0
        want = sorted(rows.values(), key=lambda r: (-r["bytes_over_1_year"], r["path"]))
        self.assertEqual(json.loads(out)["by_dir"], want)
        # The text section shows the same rows, in the same order.
        rc, text, _ = scan(["top", "--by-dir"], self.tmp)
        section = text.decode().split("by directory (most bytes older than 1 year first):\n")[1]
        self.assertEqual([l.split()[-1] for l in section.splitlines()[1:]],
                         [r["path"] for r in want])

    @unittest.skipIf(harness.IS_WINDOWS, "Windows names are UTF-16 and cannot hold bytes that "
                     "are not UTF-8")
    def test_a_name_that_is_not_utf8_round_trips(self):
        name = b"caf\xe9 \xff\xfe.bin"
        with open(os.path.join(os.fsencode(self.tmp), b"top", name), "wb") as f:
            f.write(b"x" * 9999)
        os.utime(os.path.join(os.fsencode(self.tmp), b"top", name), (0, 0))
        rc, out, _ = scan(["top", "--json", "-n", "1"], self.tmp)
        self.assertEqual(rc, 0)
        entry = json.loads(out)["oldest"][0]
        self.assertEqual(base64.b64decode(entry["path_base64"]), b"top/" + name)
        self.assertEqual(entry["path"], "top/caf\ufffd \ufffd\ufffd.bin")
        self.assertTrue(os.path.exists(os.path.join(os.fsencode(self.tmp),
                                                    base64.b64decode(entry["path_base64"]))))

    def test_every_combination_of_the_options(self):
        opts = ["--one-file-system", "--no-follow", "--by-dir", "--json"]
        plain = scan(["top", "-n", "4"], self.tmp)[1]
        for k in range(len(opts) + 1):
            for combo in itertools.combinations(opts, k):
                with self.subTest(combo=combo):
                    rc, out, err = scan(["top", "-n", "4"] + list(combo), self.tmp)
                    self.assertEqual((rc, err), (0, b""))
                    if "--json" in combo:
                        doc = json.loads(out)
                        self.assertEqual(doc["total"]["files"], len(TREE))
                        self.assertEqual("by_dir" in doc, "--by-dir" in combo)
                    elif "--by-dir" in combo:
                        self.assertTrue(out.startswith(plain))
                    else:
                        self.assertEqual(out, plain)

    def test_usage_error_prints_no_json(self):
        for bad, message in ((["--bogus"], b"error: unknown option --bogus\n"),
                             (["--logic", "run", "top", "--json", "-x"],
                              b"unknown option: -x (see --help)\n")):
            with self.subTest(args=bad):
                rc, out, err = scan(["top", "--json"] + bad if bad[0] != "--logic" else bad,
                                    self.tmp)
                self.assertEqual((rc, out), (2, b""))
                self.assertTrue(err.startswith(message), err)


@unittest.skipIf(harness.IS_WINDOWS, "Wine shows the host's symbolic links as plain folders")
class NoFollow(unittest.TestCase):
    def test_counts_what_find_type_f_finds(self):
        tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        try:
            top = os.path.join(tmp, "top")
            make_tree(top, TREE)
            make_tree(os.path.join(tmp, "outside"), [("o1", 50, 5), ("sub/o2", 60, 500)])
            for target, link in (("../outside", "to_outside"), ("a/x", "to_file"),
                                 ("missing", "dangling"), ("..", "a/up"), (".", "b/self"),
                                 ("../../outside/o1", "c/to_outside_file")):
                os.symlink(target, os.path.join(top, link))
            found = subprocess.run(["find", "top", "-type", "f"], cwd=tmp, check=True,
                                   stdout=subprocess.PIPE).stdout.decode().split()
            rc, out, _ = scan(["top", "--no-follow", "-n", "1000"], tmp)
            lines = out.decode().splitlines()
            self.assertEqual(rc, 0)
            self.assertEqual(int(lines[8].split()[1]), len(found))
            self.assertEqual(sorted(l.split()[-1] for l in lines[12:]), sorted(found))
            # Followed, the links add the outside tree and the linked files.
            followed = scan(["top", "-n", "1000"], tmp)[1].decode().splitlines()
            self.assertEqual(int(followed[8].split()[1]), len(found) + 4)
            # A top that is itself a link counts nothing, as find lists nothing.
            rc, out, _ = scan(["top/to_outside", "--no-follow"], tmp)
            self.assertEqual(out.decode().splitlines()[8].split()[1], "0")
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


@unittest.skipIf(harness.IS_WINDOWS, "mounting a second file system needs the host's mount")
class OneFileSystem(unittest.TestCase):
    def test_a_mounted_file_system_is_not_entered(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs inside the tree needs root")
        tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        mnt = os.path.join(tmp, "top", "mnt")
        try:
            make_tree(os.path.join(tmp, "top"), TREE)
            os.makedirs(mnt)
            if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tarnscan-test", mnt],
                              stderr=subprocess.PIPE).returncode != 0:
                self.skipTest("this machine refuses to mount a tmpfs")
            make_tree(mnt, [("m1", 10, 1), ("deep/m2", 20, 2)])
            os.symlink("mnt/deep", os.path.join(tmp, "top", "to_mnt"))
            rc, out, _ = scan(["top", "--json"], tmp)
            self.assertEqual(json.loads(out)["total"]["files"], len(TREE) + 2)
            rc, out, _ = scan(["top", "--json", "--one-file-system", "-n", "100"], tmp)
            doc = json.loads(out)
            self.assertEqual(doc["total"]["files"], len(TREE))
            self.assertFalse([f for f in doc["oldest"] if "mnt" in f["path"]])
        finally:
            subprocess.run(["umount", mnt], stderr=subprocess.DEVNULL)
            shutil.rmtree(tmp, ignore_errors=True)


class Progress(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A directory of many entries, so that the scan takes well over half a second:
        # hard links to one file cost no inodes, and a memory file system makes them fast.
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        cls.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-", dir=base)
        cls.top = os.path.join(cls.tmp, "many")
        os.makedirs(cls.top)
        first = os.path.join(cls.top, "f0")
        open(first, "wb").close()
        for i in range(1, 400000):
            os.link(first, os.path.join(cls.top, "f%d" % i))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_a_terminal_sees_the_line_and_the_report_does_not(self):
        rc, raw, out = harness.run_on_terminal([self.top, "-n", "0"])
        self.assertEqual(rc, 0)
        # NOTE: Wine's console draws through escape sequences, a blank as "erase, move
        # right"; what is left without them is the text.
        seen = re.sub(rb"\x1b\[K\x1b\[1C", b" ", raw)
        seen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", seen)
        self.assertIn(b"scanning: ", seen)
        self.assertRegex(seen, rb"scanning: [1-9][0-9]* files, ")  # counts while it runs
        # Erased at the end: nothing left on the line, the cursor back at the start
        # (Wine's console host erases with "ESC [ K" where the program wrote blanks).
        line, col = harness.terminal_last_line(raw)
        self.assertEqual(line.strip(b" "), b"", raw[-200:])
        self.assertEqual(col, 0)
        self.assertNotIn(b"scanning", out)
        self.assertNotIn(b"\r", out.replace(b"\r\n", b"\n"))
        self.assertIn(b"TOTAL              400000           0B", out)

    def test_a_pipe_gets_no_progress_bytes(self):
        r = harness.run([self.top, "-n", "0"], timeout=300)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, b"")


if __name__ == "__main__":
    harness.main()
