#!/usr/bin/env python3
"""Builds a deterministic benchmark tree for the scan: many directories and files,
sparse sizes (no disk space used), mtimes spread over years (a few in the future and
before 1970), symbolic links of every kind, long, non-ASCII and non-UTF-8 names.

Usage: gen_tree.py ROOT [--files N] [--dirs N] [--seed S] [--days D] [--now T] [--force]
The same arguments give the same tree; ROOT.manifest.json records what was made.
"""

import argparse
import json
import os
import random
import shutil
import sys
import time

DAY = 86400
GIB = 1 << 30

# Name stems for ordinary files; a few odd kinds of names are mixed in by odd_name().
EXTENSIONS = [b".log", b".dat", b".bin", b".txt", b".iso", b".tar.gz", b".jpg", b"", b".o"]
UNICODE_STEMS = ["résumé", "Ärger-über-Öl", "日本語のファイル", "файл", "ελληνικά", "emoji-\U0001f600"]
ODD_BYTES = [b"\xff\xfe-latin1-\xe9t\xe9", b"bad-\x80\x81\x82", b"half-\xc3", b"ctl-\x01\x1b[0m"]


def manifest_path(root):
    return root.rstrip(b"/") + b".manifest.json"


def parse_args(argv):
    p = argparse.ArgumentParser(description="Build a deterministic tree for the scan benchmark.")
    p.add_argument("root", help="directory to create (must not exist, be empty, or be a tree made by this tool)")
    p.add_argument("--files", type=int, default=300000, help="regular files to create (default 300000)")
    p.add_argument("--dirs", type=int, default=7562, help="directories, the root included (default 7562)")
    p.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    p.add_argument("--days", type=int, default=1500, help="spread of past mtimes in days (default 1500)")
    p.add_argument("--now", type=int, default=None, help="reference time in seconds (default: now)")
    p.add_argument("--force", action="store_true", help="replace ROOT when it is a tree made by this tool")
    a = p.parse_args(argv)
    if a.files < 1 or a.dirs < 1:
        p.error("--files and --dirs must be at least 1")
    if a.days < 1:
        p.error("--days must be at least 1")
    return a


def prepare_root(root, force):
    """Makes ROOT an empty directory; refuses to delete anything this tool did not make."""
    man = manifest_path(root)
    if os.path.lexists(root):
        if not os.path.isdir(root) or os.path.islink(root):
            sys.exit("gen_tree: %s exists and is not a directory" % os.fsdecode(root))
        if os.listdir(root):
            if not force:
                sys.exit("gen_tree: %s is not empty (use --force to replace a generated tree)" % os.fsdecode(root))
            if not os.path.exists(man):
                sys.exit("gen_tree: %s has no manifest; not replacing a tree this tool did not make"
                         % os.fsdecode(root))
            shutil.rmtree(root)
    if os.path.exists(man):
        os.unlink(man)
    os.makedirs(root, exist_ok=True)


def plan_dirs(rng, ndirs):
    """Returns (parent index, name) per directory; index 0 is the root. Parents are
    drawn from the earlier directories, mostly recent ones, so depth stays moderate
    (about 10-30) with both bushy and deep parts."""
    dirs = [(-1, b"")]
    for i in range(1, ndirs):
        if rng.random() < 0.7:
            parent = rng.randrange(0, i)
        else:
            parent = rng.randrange(max(0, i - 40), i)
        r = rng.random()
        if r < 0.01:
            name = ("dir-%s-%d" % (rng.choice(UNICODE_STEMS), i)).encode()
        elif r < 0.015:
            name = b"dir-\xfe\xff-%d" % i
        elif r < 0.03:
            name = b".hidden-%d" % i
        else:
            name = b"d%d" % i
        dirs.append((parent, name))
    return dirs


def dir_paths(root, dirs):
    paths = []
    depth = []
    for parent, name in dirs:
        if parent < 0:
            paths.append(root)
            depth.append(0)
        else:
            paths.append(paths[parent] + b"/" + name)
            depth.append(depth[parent] + 1)
    return paths, depth


def odd_name(rng, i):
    """Names that stress byte handling: long, non-ASCII, non-UTF-8, control bytes, dots."""
    r = rng.randrange(7)
    if r == 0:
        stem = b"long-%d-" % i
        return stem + b"x" * rng.randrange(100, 256 - len(stem))
    if r == 1:
        return ("%s-%d.txt" % (rng.choice(UNICODE_STEMS), i)).encode()
    if r == 2:
        return rng.choice(ODD_BYTES) + b"-%d" % i
    if r == 3:
        return b"line\nbreak-%d" % i
    if r == 4:
        return b"tab\there %d" % i
    if r == 5:
        return b"..dots-%d" % i
    return b".dot-%d" % i


def file_size(rng):
    r = rng.random()
    if r < 0.04:
        return 0
    if r < 0.985:
        return int(2 ** rng.uniform(0, 24))  # 1 B .. 16 MiB, log-uniform
    if r < 0.998:
        return int(2 ** rng.uniform(24, 32))  # 16 MiB .. 4 GiB
    return rng.randrange(4 * GIB, 12 * GIB)  # a few of several GiB


def file_mtime_ns(rng, now, days):
    r = rng.random()
    if r < 0.005:
        sec = now + rng.randrange(1, 40 * DAY)  # in the future
        kind = "future"
    elif r < 0.006:
        sec = -rng.randrange(1, 20 * 365 * DAY)  # before 1970
        kind = "pre1970"
    else:
        sec = now - rng.randrange(0, days * DAY)
        kind = "past"
    return sec * 1000000000 + rng.randrange(1000000000), kind


def make_files(rng, a, paths, stats):
    """Creates the regular files, directory by directory, through one open descriptor each."""
    weights = [rng.paretovariate(1.1) for _ in paths]
    owners = rng.choices(range(len(paths)), weights=weights, k=a.files)
    per_dir = [[] for _ in paths]
    for i, d in enumerate(owners):
        per_dir[d].append(i)
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC
    made = [[] for _ in paths]  # names per directory, for the symlinks later
    for d, idxs in enumerate(per_dir):
        if not idxs:
            continue
        dfd = os.open(paths[d], os.O_RDONLY | os.O_DIRECTORY)
        try:
            for i in idxs:
                if rng.random() < 0.004:
                    name = odd_name(rng, i)
                else:
                    name = b"f%06d%s" % (i, rng.choice(EXTENSIONS))
                size = file_size(rng)
                mtime, kind = file_mtime_ns(rng, a.now, a.days)
                fd = os.open(name, flags, 0o644, dir_fd=dfd)
                if size:
                    os.ftruncate(fd, size)
                os.utime(fd, ns=(mtime, mtime))
                os.close(fd)
                made[d].append(name)
                stats["bytes"] += size
                stats[kind] += 1
        finally:
            os.close(dfd)
    return made


def make_links(rng, paths, depth, dirs, made, stats):
    """Adds symbolic links: to files, to leaf directories (walked twice), dangling ones,
    and one loop back to an ancestor. All targets are relative, so the tree can move."""
    has_child = [False] * len(paths)
    for parent, _ in dirs:
        if parent >= 0:
            has_child[parent] = True
    with_files = [d for d in range(len(paths)) if made[d]]
    deep = [d for d in range(len(paths)) if depth[d] >= 3]
    loop_dir = rng.choice(deep) if deep else -1
    # A leaf target has no subdirectory, so a link to it never reaches the loop twice.
    leaves = [d for d in range(1, len(paths))
              if not has_child[d] and made[d] and len(made[d]) < 50 and d != loop_dir]

    def link(d, name, target):
        os.symlink(target, paths[d] + b"/" + name)

    for k in range(min(200, len(with_files))):
        src = rng.choice(with_files)
        tgt = rng.choice(with_files)
        target = os.path.relpath(paths[tgt] + b"/" + rng.choice(made[tgt]), paths[src])
        link(src, b"lnk-file-%d" % k, target)
        stats["links_file"] += 1
    for k in range(20):
        src = rng.randrange(len(paths))
        link(src, b"lnk-dangling-%d" % k, b"no-such-target-%d" % k)
        stats["links_dangling"] += 1
    inner = [d for d in range(len(paths)) if has_child[d]] or [0]
    for k in range(min(5, len(leaves))):
        tgt = rng.choice(leaves)
        src = rng.choice(inner)  # never a leaf, so no link leads from one target to another
        link(src, b"lnk-dir-%d" % k, os.path.relpath(paths[tgt], paths[src]))
        stats["links_dir"] += 1
    if loop_dir >= 0:
        link(loop_dir, b"lnk-loop", b"../..")
        stats["links_loop"] += 1


def main(argv):
    a = parse_args(argv)
    if a.now is None:
        a.now = int(time.time())
    root = os.fsencode(os.path.abspath(a.root))
    t0 = time.monotonic()
    prepare_root(root, a.force)
    rng = random.Random(a.seed)
    dirs = plan_dirs(rng, a.dirs)
    paths, depth = dir_paths(root, dirs)
    for p in paths[1:]:
        os.mkdir(p)
    stats = dict(bytes=0, past=0, future=0, pre1970=0,
                 links_file=0, links_dir=0, links_dangling=0, links_loop=0)
    made = make_files(rng, a, paths, stats)
    make_links(rng, paths, depth, dirs, made, stats)
    manifest = dict(tool="gen_tree", version=1, files=a.files, dirs=a.dirs, seed=a.seed, days=a.days,
                    now=a.now, max_depth=max(depth), apparent_bytes=stats.pop("bytes"), **stats)
    with open(manifest_path(root), "w") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
        f.write("\n")
    print("gen_tree: %d files in %d directories under %s in %.1f s"
          % (a.files, a.dirs, os.fsdecode(root), time.monotonic() - t0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
