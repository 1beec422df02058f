"""Names in every script through the real binary: a table of directory names (Latin with
accents, Cyrillic, CJK, one outside the Basic Multilingual Plane) scanned by name, in the
report and in --json, with the report's bytes held against the text worked out here (the
same text for both builds, so a redirected Windows report is byte for byte the Linux
one, line ends aside); a terminal that shows the names and the progress line as
themselves; the CSV log and the screenshot created under exactly the names asked for;
the self-test and the example data with TEMP in such a directory; and the manifest and
version information read back from tarnscan.exe.
"""
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import harness
import xserver

DAY = 86400
BUCKETS = ["< 1 day", "1-7 days", "7-30 days", "30-90 days", "90-365 days", "> 1 year"]
# (script, directory name, file stem); the n-th name gets n + 1 files, so that a scan
# of the wrong directory cannot give the right count.
NAMES = [
    ("latin", "Müller-Grüße-àéîõü", "Prüfung"),
    ("cyrillic", "Фото-Ёжик", "снимок"),
    ("cjk", "資料-日本語-한국어", "ファイル"),
    ("astral", "smile-\U0001F600-\U00020000", "\U0001F4C4note"),
]
# The last line of the example report.
EXAMPLE_SUMMARY = harness.golden("example_report.txt").split("\n")[-2]
# The Windows build reads its arguments through Wine, which turns them into UTF-16 in
# the Unix locale's character set: that must be UTF-8 for the names to reach it at all.
UTF8_ENV = {"LC_ALL": "C.UTF-8"}


def human_size(b):
    if b < 1024:
        return "%dB" % b
    v, units = b / 1024.0, "KMGT"
    unit = 0
    while v >= 1024.0 and unit < 3:
        v /= 1024.0
        unit += 1
    return "%.1f%s" % (v, units[unit])


def bucket(days):
    for i, start in enumerate((1, 7, 30, 90, 365)):
        if days < start:
            return i
    return 5


def name_files(index, stem):
    """(file name, size, age in days) of the index-th directory: distinct ages, so the
    list's order is the age order alone."""
    return [("%s-%d.txt" % (stem, k), 100 * (k + 1) + index, 3 + 50 * k + index)
            for k in range(index + 1)]


def make_files(top, files, now):
    os.makedirs(top, exist_ok=True)
    for name, size, days in files:
        path = os.path.join(top, name)
        with open(path, "wb") as f:
            f.write(b"x" * size)
        when = now - days * DAY - 3600
        os.utime(path, (when, when))


def expected_report(shown, files):
    """The report of a directory typed as `shown` holding `files`, as the program prints
    it (lines end in "\\n")."""
    count, size = [0] * 6, [0] * 6
    for _, s, days in files:
        count[bucket(days)] += 1
        size[bucket(days)] += s
    out = ["age distribution in %s (by mtime):" % shown, "%-14s %10s %12s" % ("AGE", "FILES",
                                                                           "BYTES")]
    for i, name in enumerate(BUCKETS):
        out.append("%-14s %10d %12s" % (name, count[i], human_size(size[i])))
    out.append("%-14s %10d %12s" % ("TOTAL", sum(count), human_size(sum(size))))
    out += ["", "oldest files:", "%8s %10s  %s" % ("AGE(days)", "SIZE", "FILE")]
    for name, s, days in sorted(files, key=lambda f: -f[2]):
        out.append("%8d %10s  %s" % (days, human_size(s), shown + "/" + name))
    return "".join(line + "\n" for line in out)


def shown(line):
    """The bytes a terminal receives for `line`.

    NOTE: Wine's console host keeps one UTF-16 unit per cell, so it draws each half of a
    character outside the Basic Multilingual Plane as U+FFFD; the program hands it the
    pair whole (WriteConsoleW), as a Windows console takes it."""
    if harness.IS_WINDOWS:
        line = "".join("\ufffd\ufffd" if ord(c) > 0xFFFF else c for c in line)
    return line.encode("utf-8")


def windows_path(path):
    """The name Wine gives a Unix path: drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Scan(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        cls.now = time.time()
        cls.dirs = []
        for i, (script, name, stem) in enumerate(NAMES):
            files = name_files(i, stem)
            make_files(os.path.join(cls.tmp, name), files, cls.now)
            cls.dirs.append((script, name, files))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_each_directory_is_scanned_by_its_name(self):
        for script, name, files in self.dirs:
            with self.subTest(script=script):
                shown = os.path.join(self.tmp, name)
                r = harness.run([shown], env=harness.base_env(**UTF8_ENV))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, b"")
                # Byte for byte what the Linux build prints, CR LF of Windows aside.
                self.assertEqual(r.stdout.replace(b"\r\n", b"\n"),
                                 expected_report(shown, files).encode("utf-8"))

    def test_json_names_the_directory_and_counts_its_files(self):
        for script, name, files in self.dirs:
            with self.subTest(script=script):
                # Relative to the working folder too, as a user would type it.
                r = harness.run([name, "--json", "-n", "1"], env=harness.base_env(**UTF8_ENV),
                                cwd=self.tmp)
                self.assertEqual(r.returncode, 0, r.stderr)
                doc = json.loads(r.stdout.decode("utf-8"))
                self.assertEqual(doc["path"], name)
                self.assertEqual(doc["total"], {"files": len(files),
                                                "bytes": sum(f[1] for f in files)})
                oldest = max(files, key=lambda f: f[2])
                self.assertEqual(doc["oldest"][0]["path"], name + "/" + oldest[0])


class Console(unittest.TestCase):
    """A terminal on both stdout and stderr (under Wine: a console, drawn on the
    terminal by Wine's console host)."""

    @classmethod
    def setUpClass(cls):
        # Many entries, so that the scan takes well over half a second and the progress
        # line shows: hard links to a few files. NOTE: on disk, not on the memory file
        # system, where every link takes one of its inodes and other suites' trees of a
        # million names need them at the same time; a file on disk takes 65,000 links.
        cls.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        cls.top = "Названия-\U0001F600"
        root = os.path.join(cls.tmp, cls.top)
        many = os.path.join(root, "many")
        os.makedirs(many)
        for i in range(400000):
            if i % 50000 == 0:
                first = os.path.join(many, "f%d" % i)
                open(first, "wb").close()
            else:
                os.link(first, os.path.join(many, "f%d" % i))
        now = time.time()
        cls.files = []
        for i, (_, name, stem) in enumerate(NAMES):
            files = name_files(i, stem)
            make_files(os.path.join(root, name), files, now)
            cls.files += [(name + "/" + f, s, d) for f, s, d in files]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_refused_options_echo_the_names(self):
        # The common options' own messages repeat what was typed.
        for kind, name, _ in NAMES:
            for args, line in ((["--theme", name], "error: unknown theme '%s'" % name),
                               (["--x-" + name], "error: unknown option --x-" + name)):
                with self.subTest(kind=kind, args=args):
                    rc, seen, _ = harness.run_on_terminal(args, env=harness.base_env(**UTF8_ENV),
                                                          cwd=self.tmp, stdout_too=True)
                    self.assertEqual(rc, 2)
                    seen = re.sub(rb"\x1b\[K\x1b\[1C", b" ", seen)
                    seen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", seen).replace(b"\r", b"")
                    self.assertIn(shown(line), seen)

    def test_the_report_and_the_progress_line_show_the_names(self):
        rc, seen, _ = harness.run_on_terminal([self.top, "-n", str(len(self.files))],
                                              env=harness.base_env(**UTF8_ENV), cwd=self.tmp,
                                              stdout_too=True)
        self.assertEqual(rc, 0)
        # NOTE: Wine's console draws through escape sequences, a blank as "erase, move
        # right"; what is left without them is the text.
        seen = re.sub(rb"\x1b\[K\x1b\[1C", b" ", seen)
        seen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", seen)
        seen = seen.replace(b"\r", b"")
        self.assertRegex(seen, rb"scanning: [1-9][0-9]* files, ")
        self.assertIn(shown("age distribution in %s (by mtime):" % self.top), seen)
        for rel, size, days in self.files:
            with self.subTest(rel=rel):
                line = "%8d %10s  %s" % (days, human_size(size), self.top + "/" + rel)
                self.assertIn(shown(line), seen)


class Temp(unittest.TestCase):
    """The self-test's and the example's trees in the user's temporary folder."""

    def setUp(self):
        if not harness.IS_WINDOWS:
            self.skipTest("the POSIX build keeps its trees under /tmp, which TEMP does not move")
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def run_with_temp(self, temp, args):
        # NOTE: Wine sets TEMP and TMP from its registry whatever the Unix environment
        # holds; cmd sets them for the one program it starts. No quotes: Wine escapes
        # them as \" in the command line, which cmd does not read. (No name here has a
        # space.)
        folder = windows_path(temp)
        line = "set TEMP=%s&& set TMP=%s&& %s %s" % (folder, folder, windows_path(harness.BIN),
                                                     " ".join(args))
        env = harness.base_env(**UTF8_ENV)
        env.setdefault("WINEPREFIX", os.path.join(os.path.dirname(harness.BIN), "wineprefix"))
        return subprocess.run(harness.RUNNER + ["cmd", "/c", line], env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120 * harness.SLOW)

    def test_selftest_and_example_pass_with_temp_in_every_script(self):
        for script, name, _ in NAMES:
            temp = os.path.join(self.tmp, name)
            os.makedirs(temp)
            with self.subTest(script=script):
                r = self.run_with_temp(temp, ["--selftest"])
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(harness.lines(r.stdout),
                                 ["selftest: PASS (buckets ok, oldest=old.bin 400 days)"])
                r = self.run_with_temp(temp, ["--logic", "mock"])
                self.assertEqual(r.returncode, 0, r.stderr)
                out = harness.lines(r.stdout)
                self.assertEqual(out[-1], EXAMPLE_SUMMARY)
                self.assertIn("     800       4.9K  example/sub/older.bin", out)
                self.assertEqual(os.listdir(temp), [], "both trees are removed again")

    def test_a_missing_temp_folder_fails_the_selftest(self):
        # The runs above reach the folder named, not the prefix's own.
        r = self.run_with_temp(os.path.join(self.tmp, "Нет"), ["--selftest"])
        self.assertEqual(r.returncode, 1)
        self.assertIn("mkdtemp: ", harness.text(r.stderr))


class Window(unittest.TestCase):
    def test_log_and_screenshot_are_created_under_the_names_asked_for(self):
        tmp = tempfile.mkdtemp(prefix="tarnscan-e2e-")
        self.addCleanup(shutil.rmtree, tmp, True)
        # Every window waits 2 s to settle: all of them at once, each on a display of
        # its own. Both files go into folders that do not exist yet.
        runs = []
        for script, name, stem in NAMES:
            folder = os.path.join(tmp, name, stem)
            shot, log = os.path.join(folder, stem + ".png"), os.path.join(folder, name + ".csv")
            env = harness.base_env(display=xserver.private(self).display, **UTF8_ENV)
            p = harness.Program(["--logging", log, "--screenshot", shot], env=env, cwd=tmp)
            self.addCleanup(p.stop)
            runs.append((script, folder, shot, log, p))
        for script, folder, shot, log, p in runs:
            with self.subTest(script=script):
                self.assertTrue(harness.ended_with(p.wait_exit(60), 0), p.err())
                self.assertEqual(sorted(os.listdir(folder)),
                                 sorted([os.path.basename(shot), os.path.basename(log)]))
                self.assertEqual(harness.read_png(shot).size(), (760, 560))
                rows = harness.log_lines(log)
                self.assertEqual(rows[0], "timestamp,app,event,root_fs_free_bytes,"
                                 "root_fs_used_bytes")
                self.assertEqual(harness.log_events(log)[0], "sample")


# ---- tarnscan.exe's resources -------------------------------------------------------

def pe_resources(path):
    """{(type id, name id): bytes} of the first language of every resource of the PE
    file at `path` (numeric ids only, as the program uses)."""
    with open(path, "rb") as f:
        data = f.read()
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    sections, opt_size = struct.unpack_from("<HxxxxxxxxxxxxH", data, pe + 6)
    opt = pe + 24
    magic = struct.unpack_from("<H", data, opt)[0]
    dirs = opt + (112 if magic == 0x20B else 96)
    rsrc_rva, _ = struct.unpack_from("<II", data, dirs + 2 * 8)
    table = opt + opt_size

    def offset(rva):
        for i in range(sections):
            vsize, vaddr, _, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if vaddr <= rva < vaddr + max(vsize, 1):
                return raw + rva - vaddr
        raise ValueError("RVA %#x in no section" % rva)

    base = offset(rsrc_rva)

    def entries(at):
        named, ids = struct.unpack_from("<HH", data, base + at + 12)
        for i in range(named + ids):
            ident, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            yield ident, target

    out = {}
    for type_id, type_dir in entries(0):
        for name_id, name_dir in entries(type_dir & 0x7FFFFFFF):
            _, leaf = next(entries(name_dir & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            out[(type_id, name_id)] = data[offset(rva):offset(rva) + size]
    return out


def version_strings(blob):
    """The fixed file version and the StringFileInfo values of a VS_VERSIONINFO block."""
    def align(n):
        return (n + 3) & ~3

    def block(at):
        length, value_len, kind = struct.unpack_from("<HHH", blob, at)
        end = blob.index(b"\0\0", at + 6)
        while (end - at - 6) % 2:
            end = blob.index(b"\0\0", end + 1)
        key = blob[at + 6:end].decode("utf-16-le")
        value_at = align(end + 2)
        size = value_len * 2 if kind == 1 else value_len
        value = blob[value_at:value_at + size]
        children, child = [], align(value_at + size)
        while child < at + length:
            children.append(block(child))
            child = align(child + struct.unpack_from("<H", blob, child)[0])
        return key, kind, value, children

    key, _, fixed, children = block(0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed, 0)[0] != 0xFEEF04BD:
        raise ValueError("not a version resource")
    ms, ls = struct.unpack_from("<II", fixed, 8)
    strings = {}
    for name, _, _, tables in children:
        if name == "StringFileInfo":
            for _, _, _, values in tables:
                for k, _, v, _ in values:
                    strings[k] = v.decode("utf-16-le").rstrip("\0")
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), strings


class Resources(unittest.TestCase):
    def setUp(self):
        if not harness.IS_WINDOWS:
            self.skipTest("only the Windows program carries a manifest and version resource")
        self.res = pe_resources(harness.BIN)

    def test_the_manifest_asks_for_long_paths_utf8_and_windows_10(self):
        manifest = self.res[(24, 1)]  # RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID
        root = ElementTree.fromstring(manifest)
        found = {el.tag.split("}")[1]: (el.text or "").strip() for el in root.iter()
                 if "}" in el.tag}
        self.assertEqual(found["longPathAware"], "true")
        self.assertEqual(found["activeCodePage"], "UTF-8")
        ids = [el.get("Id") for el in root.iter() if el.tag.endswith("}supportedOS")]
        self.assertEqual(ids, ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"])  # 10 and 11

    def test_the_version_is_the_one_version_prints(self):
        fixed, strings = version_strings(self.res[(16, 1)])  # RT_VERSION
        r = harness.run(["--version"])
        self.assertEqual(harness.lines(r.stdout), ["tarnscan " + strings["ProductVersion"]])
        self.assertEqual(strings["ProductVersion"], "1.0.0")
        self.assertEqual(strings["FileVersion"], "1.0.0")
        self.assertEqual(fixed, (1, 0, 0, 0))
        self.assertEqual(strings["ProductName"], "tarnscan")
        self.assertTrue(strings["FileDescription"])
        self.assertNotIn("\n", strings["FileDescription"])


if __name__ == "__main__":
    harness.main()
