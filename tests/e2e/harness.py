"""Shared harness of the end-to-end suites: runs the real binary (natively, or under Wine
for the Windows build, through TARNSCAN_RUNNER), waits on conditions, reads back what the
program wrote (PNG screenshots, CSV logs) and reports per-case counts.

A suite is a unittest module that calls harness.main(). Counts go to stdout and, when
TARNSCAN_RESULTS_DIR is set, to <dir>/<suite>.xml in the form GoogleTest writes, skipped
cases with their reasons included, so that the test command can add every suite up.
"""
import binascii
import os
import pty
import re
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib
from xml.sax.saxutils import quoteattr

import xserver

BIN = os.environ.get("TARNSCAN_BIN", "")
RUNNER = shlex.split(os.environ.get("TARNSCAN_RUNNER", ""))
SOURCE_DIR = os.environ.get("TARNSCAN_SOURCE_DIR", "")
IS_WINDOWS = BIN.lower().endswith(".exe")
# Wine starts programs and draws more slowly: every time limit is stretched by this.
SLOW = 4 if IS_WINDOWS else 1


def helper(name):
    """The path of a helper program of the build (tests/helpers/<name>.cc), or ""."""
    return os.environ.get("TARNSCAN_HELPER_" + name, "")


def command(args, program=None):
    """The argv that runs `program` (default: the binary under test) with `args`."""
    return RUNNER + [program or BIN] + list(args)


def base_env(display=None, **extra):
    """The environment for a run: DISPLAY set to `display` (removed when None), no theme
    or render variables, then `extra` (a value of None removes the variable)."""
    env = dict(os.environ)
    for name in ("DISPLAY", "VANTLE_THEME", "VANTLE_RENDER_MODE", "VANTLE_ROUNDED",
                 "VANTLE_NO_CACHE"):
        env.pop(name, None)
    if display is not None:
        env["DISPLAY"] = display
    for key, value in extra.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def run(args, env=None, cwd=None, timeout=120, stdin=None, program=None):
    """Runs the program to its end; returns CompletedProcess with bytes stdout/stderr."""
    return subprocess.run(command(args, program), env=env if env is not None else base_env(),
                          cwd=cwd, timeout=timeout * SLOW, stdin=stdin or subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def write_aged(path, size, days, now=None, slack=0):
    """A file of `size` bytes at `path` (its folders made), last written `days` days and
    `slack` seconds before `now` (the present when None)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"x" * size)
    t = (time.time() if now is None else now) - days * 86400 - slack
    os.utime(path, (t, t))


def wait_for(cond, limit, interval=0.02):
    """Polls `cond` until it gives a true value or `limit` seconds (stretched by SLOW)
    have passed; returns its last value."""
    end = time.monotonic() + limit * SLOW
    while True:
        value = cond()
        if value or time.monotonic() >= end:
            return value
        time.sleep(interval)


def ended_with(rc, status):
    """True when the exit status `rc` of a program that ends itself from its companion
    thread is `status`.

    NOTE: under Wine such an exit sometimes loses its status: while the exiting thread
    ends the process, the wineserver may kill the Unix process (status -9) before it
    could exit with its own. The Windows status is then not known, only that the
    program ended; the callers check what it wrote before (the log's last row, the
    screenshot) for the rest."""
    return rc == status or (IS_WINDOWS and rc == -9)


class Program:
    """A program running in the background whose output is read while it runs.

    NOTE: the streams go to files, not pipes. Under Wine the first program of a session
    starts Wine's desktop process, which inherits the descriptors and keeps a pipe open
    after the program has ended, so a pipe would never report its end.
    """

    def __init__(self, args, env=None, cwd=None, program=None):
        self._files = {k: tempfile.TemporaryFile() for k in ("out", "err")}
        self.proc = subprocess.Popen(command(args, program),
                                     env=env if env is not None else base_env(), cwd=cwd,
                                     stdin=subprocess.DEVNULL, stdout=self._files["out"],
                                     stderr=self._files["err"])

    def _read(self, stream):
        # NOTE: the program writes through the same open file, so its offset is shared:
        # pread reads without moving it (a seek would make the next write overwrite).
        fd = self._files[stream].fileno()
        return os.pread(fd, os.fstat(fd).st_size, 0)

    def out_bytes(self):
        return self._read("out")

    def err_bytes(self):
        return self._read("err")

    def out(self):
        return text(self.out_bytes())

    def err(self):
        return text(self.err_bytes())

    def wait_out(self, text, count=1, stream="out", limit=30):
        """True once `text` has appeared `count` times on the stream ("out" or "err")."""
        get = self.out if stream == "out" else self.err
        return bool(wait_for(lambda: get().count(text) >= count, limit))

    def poll(self):
        return self.proc.poll()

    def send_signal(self, sig):
        self.proc.send_signal(sig)

    def wait_exit(self, limit=20):
        """The exit status, or None when the program is still running after `limit` s."""
        try:
            return self.proc.wait(timeout=limit * SLOW)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        """Ends the program (by its pid) if it still runs and releases its files."""
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        for f in self._files.values():
            f.close()


def run_on_terminal(args, env=None, cwd=None, stdout_too=False, timeout=300):
    """Runs the program with standard error (and with `stdout_too` standard output as
    well, else a pipe) on a new pseudo-terminal until it ends; returns (exit status, what
    the terminal received, the piped standard output or b"")."""
    master, slave = pty.openpty()
    try:
        p = subprocess.Popen(command(args), env=env if env is not None else base_env(), cwd=cwd,
                             stdin=subprocess.DEVNULL,
                             stdout=slave if stdout_too else subprocess.PIPE, stderr=slave)
        os.close(slave)
        seen = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal closed with the program
                break
            if not chunk:
                break
            seen += chunk
        out = b"" if stdout_too else p.stdout.read()
        p.wait(timeout=timeout)
    finally:
        os.close(master)
    return p.returncode, seen, out


def terminal_last_line(data):
    """What a terminal shows on its last line after `data`, and the cursor's column:
    text overwrites, CR returns to the start, LF starts a new line, "ESC [ K" erases to
    the end of the line and "ESC [ n C" moves right; other escape sequences draw
    nothing."""
    line, col = bytearray(), 0
    for m in re.finditer(rb"\x1b\[([0-9;?]*)([A-Za-z])|[\s\S]", data):
        if m.group(2) == b"K":
            del line[col:]
        elif m.group(2) == b"C":
            col += int(m.group(1) or b"1")
        elif m.group(2) is not None:
            pass
        elif m.group(0) == b"\r":
            col = 0
        elif m.group(0) == b"\n":
            line, col = bytearray(), 0
        else:
            line.extend(b" " * (col + 1 - len(line)))
            line[col] = m.group(0)[0]
            col += 1
    return bytes(line), col


class WindowProgram(Program):
    """A program that opens one top-level window named TITLE on the shared X server: its
    process and the window's X id, `wid` (None when the program ended without one).
    `on_start(program)`, when given, runs right after the start, before the wait."""

    TITLE = ""

    def __init__(self, args, env=None, cwd=None, on_start=None):
        # A window of an earlier run may still be on the display for a moment.
        earlier = set(xserver.window_ids(self.TITLE))
        super().__init__(args, env=env, cwd=cwd)
        if on_start:
            on_start(self)

        def find():
            ids = [i for i in xserver.window_ids(self.TITLE) if i not in earlier]
            return ids[-1] if ids else None

        # Stop looking as soon as the process has ended: its window will not come.
        found = wait_for(lambda: find() or self.poll() is not None, 60)
        self.wid = found if found is not True else None

    def click(self, point, button=1):
        xserver.xdotool("mousemove", "--window", self.wid, point[0], point[1], "click",
                        button, timeout=30 * SLOW)

    def key(self, *names):
        xserver.xdotool("key", "--delay", 20, *names, timeout=30 * SLOW)


class Throttle:
    """Slows a running program down from the outside, as a CPU limiter does: a thread
    sends it SIGCONT and SIGSTOP (through its Popen, so by its pid) on a duty cycle, `run`
    seconds running in every `run + pause`, so that what takes a fraction of a second
    takes many. The X server keeps the pixels of a stopped program's window, so a capture
    while it is held shows what it drew last. Under Wine the pid is the Unix process of
    the Windows program itself: the runner execs into it.

    cycle() runs the duty cycle (for `slices` turns, then holds again); hold() stops the
    program and returns once every one of its threads has stopped; free() lets it run at
    full speed for good and ends the thread."""

    def __init__(self, proc, run=0.002, pause=0.028):
        self.proc, self.run, self.pause = proc, run, pause
        self._cv = threading.Condition()
        self._mode, self._slices, self._stopped = "cycle", None, False
        self._ended = False  # the thread has ended (the program ended, or free())
        self._thread = threading.Thread(target=self._loop, daemon=True)
        self._thread.start()

    def _send(self, sig):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)

    def _loop(self):
        while True:
            with self._cv:
                self._cv.wait_for(lambda: self._mode != "hold")
                if self._mode == "free" or self.proc.poll() is not None:
                    break
                self._send(signal.SIGCONT)
                self._stopped = False
            time.sleep(self.run)
            with self._cv:
                if self._mode == "free":
                    break
                self._send(signal.SIGSTOP)
                if self._slices is not None:
                    self._slices -= 1
                    if self._slices <= 0:
                        self._mode = "hold"
                        self._wait_stopped()
                        self._stopped = True
                        self._cv.notify_all()
                        continue
            time.sleep(self.pause)
        self._send(signal.SIGCONT)
        with self._cv:
            self._ended = True
            self._cv.notify_all()

    def _wait_stopped(self):
        # Every thread in the stopped state, "T" in /proc (at most a second).
        task_dir = "/proc/%d/task" % self.proc.pid
        end = time.monotonic() + 1
        while time.monotonic() < end and self.proc.poll() is None:
            try:
                states = []
                for task in os.listdir(task_dir):
                    with open(os.path.join(task_dir, task, "stat")) as f:
                        states.append(f.read().rsplit(")", 1)[1].split()[0])
            except OSError:
                states = []
            if states and all(s in "Tt" for s in states):
                return
            time.sleep(0.001)

    def cycle(self, slices=None):
        """Runs the duty cycle; with `slices`, that many turns, then holds the program
        and returns once it has stopped."""
        with self._cv:
            self._mode, self._slices, self._stopped = "cycle", slices, False
            self._cv.notify_all()
            if slices is not None:
                self._cv.wait_for(lambda: self._stopped or self._ended)

    def hold(self):
        """Stops the program at the end of the turn under way (or of one more turn)."""
        self.cycle(slices=1)

    def free(self):
        with self._cv:
            self._mode = "free"
            self._cv.notify_all()
        self._thread.join()


# ---- Texts of the program that several suites check ---------------------------------

GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden")


def golden(name):
    """The expected text tests/golden/<name>, which the unit tests read too."""
    with open(os.path.join(GOLDEN_DIR, name), encoding="utf-8", newline="") as f:
        return f.read()


# The common options' usage text, as --help prints it and as it follows a refused option.
USAGE = golden("usage.txt")


def text(data):
    """Output bytes as text; the Windows build's text-mode streams end lines in CR LF."""
    return data.decode("utf-8", "replace").replace("\r\n", "\n")


def lines(data):
    """Output bytes as a list of text lines without their ends."""
    t = text(data)
    return t.split("\n")[:-1] if t else []


# ---- PNG files ----------------------------------------------------------------------

class Png:
    """A decoded 8-bit RGB PNG: its size, its rows of RGB bytes and its chunk kinds."""

    def __init__(self, width, height, rows, chunks):
        self.width, self.height, self.rows, self.chunks = width, height, rows, chunks

    def size(self):
        return self.width, self.height

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def pixels(self):
        return b"".join(self.rows)


def read_png(path):
    """Decodes the PNG file at `path` with the standard library alone, checking what the
    frame's writer promises: signature, every chunk CRC, 8-bit RGB without interlace,
    the zlib stream (and so its Adler-32), the data size and filter 0 on every row.
    Raises ValueError with the reason when any of it does not hold."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("bad signature")
    pos, chunks, header, idat = 8, [], None, b""
    while pos < len(data):
        if pos + 12 > len(data):
            raise ValueError("truncated chunk at %d" % pos)
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if binascii.crc32(kind + body) != crc:
            raise ValueError("bad CRC in %r" % kind)
        chunks.append(kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if header is None:
        raise ValueError("no IHDR")
    width, height, depth, colour, comp, filt, inter = header
    if (depth, colour, comp, filt, inter) != (8, 2, 0, 0, 0):
        raise ValueError("IHDR fields %r" % (header[2:],))
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    if len(raw) != stride * height:
        raise ValueError("raw size %d, want %d" % (len(raw), stride * height))
    if any(raw[y * stride] != 0 for y in range(height)):
        raise ValueError("a filter byte is not 0")
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]
    return Png(width, height, rows, chunks)


def near(a, b, tolerance):
    """True when every channel of the colours `a` and `b` differs by at most `tolerance`."""
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


# ---- CSV event log --------------------------------------------------------------------

def log_lines(path):
    """The lines of the CSV log at `path` without their line ends ([] when it is absent)."""
    if not os.path.exists(path):
        return []
    with open(path, newline="") as f:
        return [line.rstrip("\r\n") for line in f]


def log_events(path):
    """The event column (the third) of every row after the header."""
    return [line.split(",")[2] for line in log_lines(path)[1:]]


# ---- Running a suite ------------------------------------------------------------------

class _Result(unittest.TextTestResult):
    """Keeps every case's outcome, in order, for the XML report."""

    def __init__(self, *args, **kw):
        super().__init__(*args, **kw)
        self.outcomes = []
        self._started = 0.0

    def startTest(self, test):
        self._started = time.monotonic()
        super().startTest(test)

    def _note(self, test, kind, text=""):
        self.outcomes.append((test, kind, text, time.monotonic() - self._started))

    def addSuccess(self, test):
        super().addSuccess(test)
        self._note(test, "passed")

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._note(test, "failed", self.failures[-1][1])

    def addError(self, test, err):
        super().addError(test, err)
        self._note(test, "failed", self.errors[-1][1])

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self._note(test, "skipped", reason)

    def addUnexpectedSuccess(self, test):
        super().addUnexpectedSuccess(test)
        self._note(test, "failed", "unexpected success")

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            text = (self.failures or self.errors)[-1][1]
            self._note(subtest, "failed", text)


def _write_xml(path, name, outcomes):
    failed = sum(1 for o in outcomes if o[1] == "failed")
    skipped = sum(1 for o in outcomes if o[1] == "skipped")
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<testsuites tests="%d" failures="%d" disabled="0" errors="0" skipped="%d" '
                'name=%s>\n' % (len(outcomes), failed, skipped, quoteattr(name)))
        f.write('  <testsuite name=%s tests="%d" failures="%d" skipped="%d">\n'
                % (quoteattr(name), len(outcomes), failed, skipped))
        for test, kind, text, seconds in outcomes:
            case, detail = getattr(test, "test_case", test), ""
            if case is not test:  # a subTest: its parameters follow the case's name
                detail = " " + test._subDescription()
            parts = case.id().split(".")
            f.write('    <testcase name=%s classname=%s time="%.3f"'
                    % (quoteattr(parts[-1] + detail), quoteattr(".".join(parts[1:-1])), seconds))
            if kind == "passed":
                f.write("/>\n")
                continue
            tag = "skipped" if kind == "skipped" else "failure"
            f.write('>\n      <%s message=%s/>\n    </testcase>\n'
                    % (tag, quoteattr(text.strip().splitlines()[-1] if text.strip() else "")))
        f.write("  </testsuite>\n</testsuites>\n")


def _classes(module):
    """The TestCase classes of a suite module, in the order the loader runs them."""
    suite = unittest.defaultTestLoader.loadTestsFromModule(module)
    names = []
    for test in _cases(suite):
        cls = type(test)
        if cls.__name__ not in [n for n, _ in names]:
            names.append((cls.__name__, cls))
    return names


def _cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from _cases(item)
        else:
            yield item


def main():
    """Runs the suite, or the cases and classes named on the command line. With --list
    it only prints its classes, one a line, each followed by "keyboard" when the class
    sets TYPES = True (it types into a window and needs the keyboard to itself)."""
    module = sys.modules["__main__"]
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    if sys.argv[1:] == ["--list"]:
        for cls_name, cls in _classes(module):
            print(cls_name + (" keyboard" if getattr(cls, "TYPES", False) else ""))
        return
    if not BIN:
        print("TARNSCAN_BIN is not set (run the suite through ctest)", file=sys.stderr)
        sys.exit(2)
    loader = unittest.defaultTestLoader
    if len(sys.argv) > 1:  # names of cases or classes, as unittest writes them
        suite = loader.loadTestsFromNames(sys.argv[1:], module)
        name += "." + "+".join(sys.argv[1:])  # the report of this part of the suite
    else:
        suite = loader.loadTestsFromModule(module)
    result = unittest.TextTestRunner(verbosity=2, resultclass=_Result).run(suite)
    outcomes = result.outcomes  # a failed module or class set-up is one failed case
    failed = sum(1 for o in outcomes if o[1] == "failed")
    skipped = sum(1 for o in outcomes if o[1] == "skipped")
    out_dir = os.environ.get("TARNSCAN_RESULTS_DIR")
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
        _write_xml(os.path.join(out_dir, name + ".xml"), name, outcomes)
    print("%s: %d passed, %d failed, %d skipped"
          % (name, len(outcomes) - failed - skipped, failed, skipped))
    sys.exit(1 if failed else 0)
