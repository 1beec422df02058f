"""What the scan says it could not read, what --exclude leaves out and what --merge
combines, through the real binary: a tree scanned in three parts and merged gives the
buckets, total and list of one scan of the whole; exclusions against a walk made here;
a mode-000 directory (as an unprivileged user) and a missing PATH give their stderr
lines, the report unchanged and status 0; bad documents are refused with status 2."""
import fnmatch
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import harness

NOW = time.time()
# rel path, size, age in days: ages lie well inside their buckets.
TREE = [("p1/a", 100, 3), ("p1/deep/b", 2000, 400), ("p1/c.log", 50, 800),
        ("p2/d", 300, 45), ("p2/cache/x", 7000, 200), ("p2/cache/y/z", 10, 15),
        ("p3/node_modules/m/i.js", 40, 2), ("p3/e", 5000, 1200), ("p3/F.LOG", 60, 100),
        ("p3/f", 5000, 1200)]


def make_tree(root):
    for rel, size, days in TREE:
        harness.write_aged(os.path.join(root, *rel.split("/")), size, days, now=NOW, slack=3600)


def scan(args, cwd):
    r = harness.run(args, cwd=cwd)
    return r.returncode, harness.text(r.stdout), harness.text(r.stderr)


class Merge(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        make_tree(os.path.join(self.tmp, "top"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def doc(self, args):
        rc, out, err = scan(args + ["--json"], self.tmp)
        self.assertEqual((rc, err), (0, ""), args)
        return json.loads(out)

    def test_three_parts_merged_are_the_whole(self):
        whole = self.doc(["top", "-n", "6"])
        names = []
        for part in ("p1", "p2", "p3"):
            name = "part-%s.json" % part
            with open(os.path.join(self.tmp, name), "w") as f:
                json.dump(self.doc(["top/" + part, "-n", "6"]), f)
            names.append(name)
        rc, out, err = scan(["--merge"] + names[::-1] + ["--json"], self.tmp)
        self.assertEqual((rc, err), (0, ""))
        merged = json.loads(out)
        self.assertEqual(merged["format"], "tarnscan-report/1")
        for key in ("buckets", "total", "oldest", "min_size", "top"):
            self.assertEqual(merged[key], whole[key], key)
        self.assertEqual(merged["path"], "top/p1, top/p2, top/p3")
        self.assertEqual([i["path"] for i in merged["inputs"]], ["top/p1", "top/p2", "top/p3"])
        # Merged again, with -n, and as text: the same numbers.
        with open(os.path.join(self.tmp, "merged.json"), "w") as f:
            f.write(out)
        rc, text, err = scan(["--merge", "merged.json", "-n", "2"], self.tmp)
        self.assertEqual((rc, err), (0, ""))
        lines = text.splitlines()
        self.assertEqual(lines[0], "age distribution in top/p1, top/p2, top/p3 (by mtime):")
        rc, plain, _ = scan(["top", "-n", "2"], self.tmp)
        self.assertEqual(lines[1:], plain.splitlines()[1:])

    def test_bad_documents_are_refused(self):
        good = json.dumps(self.doc(["top/p1"]))
        rows = [
            ("missing.json", None, "cannot open"),
            ("text.json", "not json", "not JSON"),
            ("dup.json", '{"format": "x", "format": "y"}', 'duplicate key "format"'),
            ("v2.json", good.replace("tarnscan-report/1", "tarnscan-report/2"), "is not"),
            ("neg.json", good.replace('"size": 2000', '"size": -2000'), "is negative"),
            ("deep.json", "[" * 5000 + "]" * 5000, "nested more than"),
        ]
        for name, text, why in rows:
            with self.subTest(name=name):
                if text is not None:
                    with open(os.path.join(self.tmp, name), "w") as f:
                        f.write(text)
                rc, out, err = scan(["--merge", name], self.tmp)
                self.assertEqual((rc, out), (2, ""))
                self.assertTrue(err.startswith("tarnscan: --merge: %s: " % name), err)
                self.assertIn(why, err)


class Exclude(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        make_tree(os.path.join(self.tmp, "top"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def reference(self, patterns):
        """The files a walk made here keeps, as "top/..." paths."""
        fold = harness.IS_WINDOWS
        norm = (lambda s: s.lower()) if fold else (lambda s: s)
        names = [norm(p) for p in patterns if "/" not in p]
        paths = [norm(p) for p in patterns if "/" in p]

        def out(rel):
            name = rel.rsplit("/", 1)[-1]
            return (any(fnmatch.fnmatchcase(norm(name), p) for p in names) or
                    any(fnmatch.fnmatchcase(norm(rel), p) and
                        norm(rel).count("/") == p.count("/") for p in paths))
        kept = []
        root = os.path.join(self.tmp, "top")
        for d, dirs, files in os.walk(root):
            rel_d = os.path.relpath(d, root).replace(os.sep, "/")
            rel_d = "" if rel_d == "." else rel_d + "/"
            dirs[:] = [x for x in dirs if not out(rel_d + x)]
            kept += ["top/" + rel_d + f for f in files if not out(rel_d + f)]
        return sorted(kept)

    def test_exclusions_match_a_reference_walk(self):
        rows = [[], ["*.log"], ["cache/*"], ["p2/cache/*"], ["node_modules", "[pq]1"],
                ["*.LOG", "p3/?"], ["deep"]]
        for patterns in rows:
            with self.subTest(patterns=patterns):
                args = ["top", "--json", "-n", "100", "--by-dir"]
                for p in patterns:
                    args += ["--exclude", p] if len(patterns) % 2 else ["--exclude=" + p]
                rc, out, err = scan(args, self.tmp)
                self.assertEqual((rc, err), (0, ""))
                doc = json.loads(out)
                want = self.reference(patterns)
                self.assertEqual(sorted(f["path"] for f in doc["oldest"]), want)
                self.assertEqual(doc["total"]["files"], len(want))
                self.assertEqual(sum(r["files"] for r in doc["by_dir"]), len(want))

    def test_malformed_pattern_is_a_usage_error(self):
        rc, out, err = scan(["top", "--exclude", "p[1"], self.tmp)
        self.assertEqual((rc, out), (2, ""))
        self.assertEqual(err, "tarnscan: error: --exclude 'p[1': unclosed '['\n")


class Unreadable(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        os.chmod(self.tmp, 0o755)
        make_tree(os.path.join(self.tmp, "top"))
        os.makedirs(os.path.join(self.tmp, "top", "p2", "locked", "in"))
        with open(os.path.join(self.tmp, "top", "p2", "locked", "in", "f"), "wb") as f:
            f.write(b"12345")

    def tearDown(self):
        os.chmod(os.path.join(self.tmp, "top", "p2", "locked"), 0o755)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_missing_path_says_so_and_reports_zeros(self):
        rc, out, err = scan(["no-such-tree", "-n", "3"], self.tmp)
        self.assertEqual(rc, 0)
        self.assertEqual(len(out.splitlines()), 12)
        self.assertIn("TOTAL                   0           0B", out)
        self.assertEqual(err, "tarnscan: cannot read no-such-tree: No such file or directory\n")
        rc, out, err = scan(["no-such-tree", "--json"], self.tmp)
        self.assertEqual(json.loads(out)["unreadable"], {"count": 1, "first": [
            {"path": "no-such-tree", "error": "No such file or directory"}]})

    @unittest.skipIf(harness.IS_WINDOWS, "mode 000 means nothing to Windows, and Wine runs as root here")
    def test_mode_000_directory_as_an_unprivileged_user(self):
        if os.geteuid() != 0:
            prefix = []
        elif shutil.which("setpriv"):
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        else:
            self.skipTest("no setpriv to run as an unprivileged user")
        locked = os.path.join(self.tmp, "top", "p2", "locked")
        # What today's report shows: the tree without the locked directory.
        rc, want, _ = scan(["top", "-n", "20", "--exclude", "p2/locked"], self.tmp)
        os.chmod(locked, 0)
        r = subprocess.run(prefix + harness.command(["top", "-n", "20"]), cwd=self.tmp,
                           env=harness.base_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=120)
        if r.returncode == 127 or b"setpriv" in r.stderr:
            self.skipTest("setpriv cannot run the program as user 65534: %r" % r.stderr)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode(), want)
        self.assertEqual(r.stderr.decode(),
                         "tarnscan: cannot read top/p2/locked: Permission denied\n")


if __name__ == "__main__":
    harness.main()
