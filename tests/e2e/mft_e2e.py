"""--mft through the real binary, on NTFS images built here by mkntfs and the image
builder (tests/helpers/mft_image_linux.cc, over libntfs-3g). The oracle is a walk: one
tree description is written both into a host directory and into an image, and
`--mft IMAGE` must print what `--no-follow HOSTDIR` prints, byte for byte once the
path prefix is swapped, with 1, 3 and 16 workers. Then what only NTFS has (named
streams, a stale $FILE_NAME time, 200 names of one file, deleted files, links and
junctions, the system's own files) and damaged images, corrupted here byte by byte.
The Windows build reads the same images under Wine (the builder runs on the host)."""
import glob
import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

import harness

DAY = 86400
NOW = int(time.time())
IMAGE_BYTES = 24 << 20
MKNTFS = shutil.which("mkntfs") or "/usr/sbin/mkntfs"
WORKERS = ("1", "3", "16")


def builder():
    """The image builder: this build's, or (for the Windows build) the Linux build's."""
    own = harness.helper("mft_image_linux")
    if own:
        return own
    found = glob.glob(os.path.join(harness.SOURCE_DIR, "build", "*", "tests", "mft_image_linux"))
    return found[0] if found else ""


SKIP = None
if not os.path.exists(MKNTFS):
    SKIP = "mkntfs (Debian's ntfs-3g) is not installed"
elif not builder():
    SKIP = "the image builder (tests/helpers/mft_image_linux.cc) is not built"


def ago(days):
    # Half a day inside the day, so that a run crossing midnight changes nothing.
    return NOW - days * DAY - DAY // 2


# The oracle tree: (kind, path, size, age in days) for files; ("dir", path) for
# directories; ("link", path, existing) for another name of a file.
TREE = [
    ("dir", "a"), ("dir", "a/deep"), ("dir", "b"), ("dir", "c"), ("dir", "c/one"),
    ("dir", "c/one/two"), ("dir", "empty"), ("dir", "ünï"),
    ("file", "top.txt", 100, 3), ("file", "a/x", 1000, 400), ("file", "a/y", 2000, 10),
    ("file", "a/deep/z", 3000, 800), ("file", "b/old", 5000, 100), ("file", "b/new", 10, 0),
    ("file", "c/one/two/three", 7, 2000), ("file", "big.iso", 3 << 30, 900),
    ("file", "ünï/日本語のファイル", 4096, 30), ("file", "ünï/emoji-\U0001f600.bin", 77, 365),
    ("file", "zero", 0, 5000), ("file", "future", 12, -3), ("file", "a/same1", 500, 50),
    ("file", "a/same2", 500, 50), ("file", "b/same3", 500, 50),
    ("link", "b/hard", "a/x"), ("link", "hard2", "a/x"),
]


def write_host(root, entries=TREE):
    os.makedirs(root)
    for e in entries:
        p = os.path.join(root, *e[1].split("/"))
        if e[0] == "junction":  # a walk neither counts nor enters a link to a directory
            os.symlink(os.path.relpath(os.path.join(root, *e[2].split("/")), os.path.dirname(p)),
                       p, target_is_directory=True)
        elif e[0] == "dir":
            os.makedirs(p, exist_ok=True)
        elif e[0] == "file":
            with open(p, "wb") as f:
                f.write(b"x" * min(e[2], 4096))
                f.truncate(e[2])
            os.utime(p, (ago(e[3]), ago(e[3])))
        else:
            os.link(os.path.join(root, *e[2].split("/")), p)


def description(entries):
    out = []
    for e in entries:
        if e[0] == "dir":
            out.append("D\t" + e[1])
        elif e[0] == "file":
            out.append("F\t%s\t%d\t%d" % (e[1], e[2], ago(e[3])))
        elif e[0] == "link":
            out.append("L\t%s\t%s" % (e[1], e[2]))
        elif e[0] == "junction":
            out.append("J\t%s\t\\??\\C:\\%s" % (e[1], e[2].replace("/", "\\")))
        else:
            out.append("\t".join(e))
    return "\n".join(out) + "\n"


def make_image(path, entries):
    with open(path, "wb") as f:
        f.truncate(IMAGE_BYTES)
    subprocess.run([MKNTFS, "-q", "-F", "-f", "-s", "512", "-c", "4096", "-p", "0", "-H", "0",
                    "-S", "0", path], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run([builder(), path], input=description(entries).encode(), check=True)


def scan(args, cwd, workers=None):
    env = harness.base_env(TARNSCAN_WORKERS=workers)
    r = harness.run(args, cwd=cwd, env=env)
    return r.returncode, harness.text(r.stdout), harness.text(r.stderr)


# ---- Reading records of a built image, to find and damage them ----------------------

class Image:
    """The records of an image's master file table (its first extent)."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            boot = f.read(512)
        sector = struct.unpack_from("<H", boot, 0x0B)[0]
        self.cluster = sector * boot[0x0D]
        self.mft = struct.unpack_from("<Q", boot, 0x30)[0] * self.cluster
        self.record = 1 << -struct.unpack_from("<b", boot, 0x40)[0]

    def records(self, count=256):
        with open(self.path, "rb") as f:
            f.seek(self.mft)
            data = f.read(count * self.record)
        return [data[i * self.record:(i + 1) * self.record] for i in range(count)]

    def find(self, name):
        """(record number, offset of the named $FILE_NAME's value) of `name`."""
        want = name.encode("utf-16-le")
        for i, r in enumerate(self.records()):
            if r[:4] != b"FILE":
                continue
            pos = struct.unpack_from("<H", r, 0x14)[0]
            while pos + 8 <= len(r) and struct.unpack_from("<I", r, pos)[0] != 0xFFFFFFFF:
                typ, length = struct.unpack_from("<II", r, pos)
                if length == 0:
                    break
                if typ == 0x30:
                    v = pos + struct.unpack_from("<H", r, pos + 0x14)[0]
                    n = r[v + 0x40]
                    if r[v + 0x42:v + 0x42 + 2 * n] == want:
                        return i, v
                pos += length
        raise AssertionError("no record named " + name)

    def first_attribute(self, index):
        r = self.records()[index]
        return struct.unpack_from("<H", r, 0x14)[0]

    def poke(self, index, offset, data):
        with open(self.path, "r+b") as f:
            f.seek(self.mft + index * self.record + offset)
            f.write(data)


# ---- A fragmented $MFT, made by hand: libntfs-3g grows the table in one piece -------

def unfix(rec):
    """The record with the words its update sequence saved put back at the sector ends."""
    r = bytearray(rec)
    usa, count = struct.unpack_from("<HH", r, 4)
    for i in range(1, count):
        r[i * 512 - 2:i * 512] = r[usa + 2 * i:usa + 2 * i + 2]
    return r


def fix(r):
    """The record with a new update sequence number written over its sector ends."""
    usa, count = struct.unpack_from("<HH", r, 4)
    usn = struct.unpack_from("<H", r, usa)[0] % 0xFFFF + 1
    struct.pack_into("<H", r, usa, usn)
    for i in range(1, count):
        r[usa + 2 * i:usa + 2 * i + 2] = r[i * 512 - 2:i * 512]
        struct.pack_into("<H", r, i * 512 - 2, usn)
    return bytes(r)


def attributes(r):
    """[(type, bytes)] of a record whose fixups are undone."""
    out, pos = [], struct.unpack_from("<H", r, 0x14)[0]
    while struct.unpack_from("<I", r, pos)[0] != 0xFFFFFFFF:
        length = struct.unpack_from("<I", r, pos + 4)[0]
        out.append((struct.unpack_from("<I", r, pos)[0], bytearray(r[pos:pos + length])))
        pos += length
    return out


def with_attributes(r, attrs):
    """Record `r` (fixups undone) holding `attrs` instead of its own."""
    first = struct.unpack_from("<H", r, 0x14)[0]
    body = b"".join(bytes(a) for _, a in attrs) + b"\xff\xff\xff\xff\0\0\0\0"
    out = bytearray(r[:first]) + body
    struct.pack_into("<I", out, 0x18, len(out))
    return out + bytes(len(r) - len(out))


def encode_runs(runs):
    """Mapping pairs of [(lcn, clusters)]."""
    out, prev = b"", 0
    for lcn, n in runs:
        size = (n.bit_length() + 7) // 8
        delta = lcn - prev
        k = next(k for k in range(1, 9) if -(1 << (8 * k - 1)) <= delta < 1 << (8 * k - 1))
        out += bytes([k << 4 | size]) + n.to_bytes(size, "little") + delta.to_bytes(k, "little",
                                                                                    signed=True)
        prev = lcn
    return out + b"\0"


def decode_runs(b):
    runs, pos, lcn = [], 0, 0
    while b[pos]:
        size, k = b[pos] & 15, b[pos] >> 4
        n = int.from_bytes(b[pos + 1:pos + 1 + size], "little")
        lcn += int.from_bytes(b[pos + 1 + size:pos + 1 + size + k], "little", signed=True)
        runs.append((lcn, n))
        pos += 1 + size + k
    return runs


def nonresident(attr, lowest, runs, first_extent):
    """A non-resident attribute like `attr` holding `runs` from VCN `lowest`."""
    head = bytearray(attr[:0x40])
    struct.pack_into("<H", head, 0x20, 0x40)
    struct.pack_into("<QQ", head, 0x10, lowest, lowest + sum(n for _, n in runs) - 1)
    if not first_extent:  # only the first extent holds the sizes
        head[0x28:0x40] = bytes(0x18)
    out = head + encode_runs(runs)
    out += bytes(-len(out) % 8)
    struct.pack_into("<I", out, 4, len(out))
    return out


def free_clusters(image, count):
    """The first cluster of `count` free ones in the last half of the volume."""
    r = unfix(image.records(8)[6])
    data = next(a for t, a in attributes(r) if t == 0x80)
    bitmap = b""
    with open(image.path, "rb") as f:
        for lcn, n in decode_runs(data[struct.unpack_from("<H", data, 0x20)[0]:]):
            f.seek(lcn * image.cluster)
            bitmap += f.read(n * image.cluster)
    used = lambda c: bitmap[c // 8] >> (c % 8) & 1
    total = os.path.getsize(image.path) // image.cluster
    start = total // 2 + 64
    while any(used(c) for c in range(start, start + count)):
        start += 1
    return start


def fragment(path, behind_list):
    """Moves the later half of $MFT's clusters elsewhere, zeroing where they were, and
    describes them with a second run: in $MFT's own record, or (behind_list) in an
    extension record that an attribute list names."""
    image = Image(path)
    rec0 = unfix(image.records(1)[0])
    attrs = attributes(rec0)
    i = next(i for i, (t, a) in enumerate(attrs) if t == 0x80 and a[9] == 0)
    data = attrs[i][1]
    runs = decode_runs(data[struct.unpack_from("<H", data, 0x20)[0]:])
    assert len(runs) == 1, runs
    lcn, n = runs[0]
    keep = n // 2
    moved = free_clusters(image, n - keep)
    with open(path, "r+b") as f:
        f.seek((lcn + keep) * image.cluster)
        tail = f.read((n - keep) * image.cluster)
        f.seek(moved * image.cluster)
        f.write(tail)
        f.seek((lcn + keep) * image.cluster)
        f.write(bytes(len(tail)))
    if not behind_list:
        attrs[i] = (0x80, nonresident(data, 0, [(lcn, keep), (moved, n - keep)], True))
        return image.poke(0, 0, fix(with_attributes(rec0, attrs)))
    # The extension takes record 16, the first that the system files leave free.
    ext_no, seq0 = 16, struct.unpack_from("<H", rec0, 0x10)[0]
    assert not struct.unpack_from("<H", image.records(17)[ext_no], 0x16)[0] & 1
    attrs[i] = (0x80, nonresident(data, 0, [(lcn, keep)], True))
    ext_data = nonresident(data, keep, [(moved, n - keep)], False)
    struct.pack_into("<H", ext_data, 0x0E, 0)
    ext = bytearray(image.record)
    ext[:4] = b"FILE"
    struct.pack_into("<HH", ext, 4, 0x30, image.record // 512 + 1)
    struct.pack_into("<HHHH", ext, 0x10, 1, 0, 0x38, 1)
    struct.pack_into("<IIQHHI", ext, 0x1C, image.record, 0, seq0 << 48, 1, 0, ext_no)
    ext = with_attributes(ext, [(0x80, ext_data)])
    # One entry per attribute, in type order: where each lives and its first VCN.
    entries = [(t, 0, 0, struct.unpack_from("<H", a, 0x0E)[0]) for t, a in attrs] + \
        [(0x80, keep, ext_no, 0)]
    value = b"".join(struct.pack("<IHBBQQH6x", t, 0x20, 0, 0x1A, vcn, rec | seq << 48, ident)
                     for t, vcn, rec, ident in sorted(entries)
                     for seq in [seq0 if rec == 0 else 1])
    ident = struct.unpack_from("<H", rec0, 0x28)[0]
    struct.pack_into("<H", rec0, 0x28, ident + 1)
    head = bytearray(0x18)
    struct.pack_into("<IIBBHHHIH", head, 0, 0x20, 0x18 + len(value) + -len(value) % 8, 0, 0,
                     0x18, 0, ident, len(value), 0x18)
    attrs.insert(1, (0x20, head + value + bytes(-len(value) % 8)))
    image.poke(0, 0, fix(with_attributes(rec0, attrs)))
    image.poke(ext_no, 0, fix(ext))


# Many files of one age and size, written in the reverse of their paths' byte order, so
# the table holds them the other way round: the list must still show the first paths.
TIES = [("dir", d) for d in ("t", "t/b", "t/a", "u")] + [
    ("file", "%s/same-%03d" % (d, i), 4096, 700) for d in ("u", "t/b", "t/a", "t")
    for i in range(150, 0, -1)] + [("file", "older", 1, 900), ("file", "t/larger", 8192, 700)]

# Junctions to full directories (one inside its own target): the targets' files count
# once, under their own paths; a walk sees links to directories there.
JUNCTIONS = [
    ("dir", "data"), ("dir", "data/sub"), ("dir", "data/sub/deep"), ("dir", "other"),
    ("file", "data/a", 100, 10), ("file", "data/sub/b", 2000, 400),
    ("file", "data/sub/deep/c", 30, 1000), ("file", "other/d", 7, 2),
    ("junction", "to-data", "data"), ("junction", "other/to-sub", "data/sub"),
    ("junction", "data/sub/deep/up", "data"),
]

# Enough files that $MFT has outgrown its first clusters: a split through its middle
# leaves records in use on both sides.
FRAGMENTED = [("dir", "f")] + [("file", "f/n%03d" % i, 1000 + i, i % 50) for i in range(160)]

ORACLE_EXTRAS = ([], ["-n", "100"], ["--min-size", "1K", "-n", "3"], ["--by-dir"],
                 ["--json", "-n", "50"], ["--json", "--by-dir", "-n", "2"],
                 ["--one-file-system", "-n", "0"],
                 # --exclude: names of files and directories, then paths below PATH (a
                 # directory's subtree goes with it; "/top.txt" names the top's own file)
                 ["--exclude", "same*", "-n", "100"], ["--exclude", "one", "--by-dir"],
                 ["--exclude", "a/*", "-n", "100", "--by-dir"],
                 ["--exclude=c/one/two", "--exclude", "ünï/*.bin", "-n", "100"],
                 ["--exclude", "*/same?", "--exclude", "/top.txt", "--json", "-n", "100"])


@unittest.skipIf(SKIP, SKIP)
class WalkOracle(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-mft-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def assert_mft_is_the_walk(self, entries, extras=ORACLE_EXTRAS, change=None):
        shutil.rmtree(os.path.join(self.tmp, "tree"), ignore_errors=True)
        write_host(os.path.join(self.tmp, "tree"), entries)
        make_image(os.path.join(self.tmp, "tree.img"), entries)
        if change:
            change(os.path.join(self.tmp, "tree.img"))
        for extra in extras:
            with self.subTest(extra=extra):
                rc, want, _ = scan(["tree", "--no-follow"] + extra, self.tmp)
                self.assertEqual(rc, 0)
                if "--json" in extra:  # the reference time may move on by a second
                    want = json.loads(want)
                for w in WORKERS:
                    rc, got, err = scan(["tree.img", "--mft"] + extra, self.tmp, workers=w)
                    self.assertEqual((rc, err), (0, ""), w)
                    got = got.replace("tree.img", "tree")
                    if "--json" in extra:
                        got = json.loads(got)
                        got["now"] = want["now"]
                    self.assertEqual(got, want, w)

    def test_report_json_and_by_dir_match_the_walk(self):
        self.assert_mft_is_the_walk(TREE)

    def test_ties_at_the_cut_list_the_first_paths(self):
        self.assert_mft_is_the_walk(TIES, (["-n", "5"], ["-n", "151"], ["--json", "-n", "3"],
                                           ["--by-dir", "-n", "1"],
                                           # ties that only a path pattern leaves out
                                           ["--exclude", "t/a/same-00?", "-n", "12"]))

    def test_junctions_to_full_directories_are_not_entered(self):
        if harness.IS_WINDOWS:
            # The image is read the same way there; it is the oracle that fails.
            self.skipTest("Wine shows the host's symbolic links as plain folders, so a walk "
                          "there is no oracle for links")
        self.assert_mft_is_the_walk(JUNCTIONS, (["-n", "100"], ["--by-dir"]))

    def test_a_fragmented_table_is_read_through_its_runs(self):
        for behind_list in (False, True):
            with self.subTest(behind_list=behind_list):
                self.assert_mft_is_the_walk(FRAGMENTED, (["-n", "200"], ["--by-dir"]),
                                            lambda p: fragment(p, behind_list))
                rc, out, err = scan(["tree.img", "--mft", "-n", "0", "--json"], self.tmp)
                self.assertEqual(json.loads(out)["total"]["files"], 160)


# (name, tree description, paths expected under the image with their sizes)
NTFS_ONLY = [
    ("named streams count nothing", [("file", "s", 100, 40), ("A", "s", "alt", "5000")],
     {"s": (100, 40)}),
    ("deleted files are not counted",
     [("file", "kept", 1, 2), ("file", "gone", 2, 2), ("X", "gone")], {"kept": (1, 2)}),
    ("symbolic links and junctions are neither counted nor entered",
     [("dir", "d"), ("file", "d/f", 9, 1), ("S", "lnk", "d/f"), ("J", "jn", "d")],
     {"d/f": (9, 1)}),
    ("a junction's own entries are not counted either",
     [("dir", "j"), ("dir", "j/sub"), ("file", "j/in", 5, 5), ("file", "j/sub/in", 6, 6),
      ("J", "j", "\\??\\C:\\elsewhere"), ("file", "out", 7, 7)],
     {"out": (7, 7)}),
    ("the system's own files are never counted", [], {}),
    ("200 names of one file, in extension records",
     [("file", "m/f0", 1234, 70)] + [("link", "m/f%d" % i, "m/f0") for i in range(1, 200)],
     {"m/f%d" % i: (1234, 70) for i in range(200)}),
]


@unittest.skipIf(SKIP, SKIP)
class NtfsOnly(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-mft-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def listed(self, entries, extra=()):
        if any(e[1].startswith("m/") for e in entries):
            entries = [("dir", "m")] + entries
        make_image(os.path.join(self.tmp, "v.img"), entries)
        rc, out, err = scan(["v.img", "--mft", "--json", "-n", "1000"] + list(extra), self.tmp)
        self.assertEqual((rc, err), (0, ""))
        doc = json.loads(out)
        self.assertEqual(doc["total"]["files"], len(doc["oldest"]))
        return {e["path"][len("v.img/"):]: (e["size"], e["age_days"]) for e in doc["oldest"]}

    def test_cases(self):
        for name, entries, want in NTFS_ONLY:
            with self.subTest(name):
                self.assertEqual(self.listed(entries), want)

    def test_the_last_write_time_of_standard_information_wins(self):
        got = self.listed([("file", "f", 10, 1), ("T", "f", str(ago(500)))])
        self.assertEqual(got, {"f": (10, 500)})
        # The name's own copy of the time is far newer.
        image = Image(os.path.join(self.tmp, "v.img"))
        index, value = image.find("f")
        written = struct.unpack_from("<q", image.records()[index], value + 0x10)[0]
        self.assertGreater(written // 10**7 - 11644473600 - ago(500), 400 * DAY)

    def test_the_200_names_need_extension_records(self):
        self.listed([("file", "m/f0", 1, 1)] +
                    [("link", "m/f%d" % i, "m/f0") for i in range(1, 200)])
        image = Image(os.path.join(self.tmp, "v.img"))
        extensions = [r for r in image.records() if r[:4] == b"FILE" and
                      struct.unpack_from("<Q", r, 0x20)[0] != 0]
        self.assertTrue(extensions)


DAMAGED_TREE = [("dir", "p"), ("dir", "q"), ("file", "p/in-p", 5, 5), ("file", "q/in-q", 6, 6),
                ("file", "victim", 7, 7), ("file", "fine", 8, 8)]


def bad_fixup(image):
    i, _ = image.find("victim")
    image.poke(i, 510, b"\x99\x99")


def attribute_past_record(image):
    i, _ = image.find("victim")
    image.poke(i, image.first_attribute(i) + 4, struct.pack("<I", 0x2000))


def absurd_name_length(image):
    i, v = image.find("victim")
    image.poke(i, v + 0x40, b"\xff")


def parent_loop(image):
    p, pv = image.find("p")
    q, qv = image.find("q")
    seq_p = struct.unpack_from("<H", image.records()[p], 0x10)[0]
    seq_q = struct.unpack_from("<H", image.records()[q], 0x10)[0]
    image.poke(p, pv, struct.pack("<Q", q | seq_q << 48))
    image.poke(q, qv, struct.pack("<Q", p | seq_p << 48))


def run_past_volume(image):
    # The victim's data made non-resident by hand: one run far past the volume's end.
    i, _ = image.find("big")
    r = image.records()[i]
    pos = struct.unpack_from("<H", r, 0x14)[0]
    while struct.unpack_from("<I", r, pos)[0] != 0x80:
        pos += struct.unpack_from("<I", r, pos + 4)[0]
    runs = pos + struct.unpack_from("<H", r, pos + 0x20)[0]
    image.poke(i, runs, b"\x41\x01" + struct.pack("<I", 0x7FFFFFFF) + b"\x00")


# (name, corruption, files still counted)
DAMAGES = [
    ("a bad fixup", bad_fixup, {"p/in-p", "q/in-q", "fine", "big"}),
    ("an attribute past its record", attribute_past_record, {"p/in-p", "q/in-q", "fine", "big"}),
    ("an absurd name length", absurd_name_length, {"p/in-p", "q/in-q", "fine", "big"}),
    ("a parent loop", parent_loop, {"victim", "fine", "big"}),
    ("a run past the volume", run_past_volume, {"p/in-p", "q/in-q", "victim", "fine"}),
]


@unittest.skipIf(SKIP, SKIP)
class Damaged(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-mft-")
        self.img = os.path.join(self.tmp, "v.img")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_damaged_records_are_skipped_and_counted(self):
        for name, damage, kept in DAMAGES:
            with self.subTest(name):
                make_image(self.img, DAMAGED_TREE + [("file", "big", 100000, 9)])
                damage(Image(self.img))
                for w in WORKERS:
                    rc, out, err = scan(["v.img", "--mft", "--json", "-n", "100"], self.tmp, w)
                    self.assertEqual(rc, 0)
                    self.assertRegex(err, r"^tarnscan: --mft: [1-9][0-9]* records could not be "
                                          r"read\n$")
                    paths = {e["path"][len("v.img/"):] for e in json.loads(out)["oldest"]}
                    self.assertEqual(paths, kept, w)

    def test_what_is_no_ntfs_volume_is_refused(self):
        make_image(self.img, [])
        with open(self.img, "r+b") as f:
            f.seek(3)
            f.write(b"XXXX")
        with open(os.path.join(self.tmp, "text"), "w") as f:
            f.write("not a volume\n" * 100)
        os.mkdir(os.path.join(self.tmp, "dir"))
        cases = [("v.img", "no NTFS boot sector"), ("text", "no NTFS boot sector"),
                 ("missing", "No such file or directory")]
        if not harness.IS_WINDOWS:
            cases.append(("dir", "not a regular file or block device"))
        for path, why in cases:
            with self.subTest(path):
                rc, out, err = scan([path, "--mft"], self.tmp)
                self.assertEqual((rc, out), (1, ""))
                self.assertEqual(err, "tarnscan: --mft: cannot read the volume of %s: %s\n"
                                 % (path, why))


if __name__ == "__main__":
    harness.main()
