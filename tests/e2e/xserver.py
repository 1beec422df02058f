"""A private X display for every suite that needs one: an Xvfb started on a free display
number (the server chooses it and reports it through -displayfd) and stopped again by its
process id. Suites use XServer; test programs are run on one by this file as a command:

    python3 xserver.py [--screen WxHxDEPTH] PROGRAM [ARGS...]   (exit status: the program's)
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys


def _die_with_parent():
    """Runs in the server's process before exec: the kernel ends it when the process that
    started it is gone, also when that one was killed (a test run past its time limit)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class XServer:
    """Use as a context manager, or start() and stop(); `display` is the name to put into
    DISPLAY. The server never resets (-noreset), so one client leaving cannot refuse the
    next one's connection."""

    def __init__(self, size="1280x1024x24"):
        self.size = size
        self.proc = None
        self.display = ""

    def start(self):
        if not shutil.which("Xvfb"):
            raise RuntimeError("Xvfb is not installed (tools/setup.sh test installs it)")
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.size, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not report its display")
        self.display = ":" + number.decode().strip()
        return self

    def stop(self):
        if self.proc is not None:
            self.proc.kill()  # only the server this object started, by its pid
            self.proc.wait()
            self.proc = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False


_shared = None


def shared():
    """The one private server of this process, started on first use and stopped when
    the process exits."""
    global _shared
    if _shared is None:
        import atexit
        _shared = XServer().start()
        atexit.register(_shared.stop)
    return _shared


def private(case):
    """A server of its own for a unittest case (stopped when the case ends): for windows
    that run side by side and must not cover each other."""
    server = XServer().start()
    case.addCleanup(server.stop)
    return server


def xdotool(*args, timeout=30):
    """Runs xdotool on the shared server; returns what it printed."""
    env = dict(os.environ, DISPLAY=shared().display)
    out = subprocess.run(["xdotool"] + [str(a) for a in args], env=env, timeout=timeout,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return out.stdout.decode()


def window_ids(title):
    """The ids of the visible windows named exactly `title` on the shared server."""
    return xdotool("search", "--onlyvisible", "--name", "^%s$" % title).split()


def _socket_path(display):
    number = display.split(":", 1)[1].split(".", 1)[0]
    return "/tmp/.X11-unix/X" + number


def _read(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise OSError("X server closed the connection")
        data += chunk
    return data


def send_wm_protocol(display, window, atom_name="WM_DELETE_WINDOW"):
    """Sends `window` the WM_PROTOCOLS client message a window manager sends (by default
    the close request), speaking the X protocol directly over the local socket. For runs
    where the wm_delete_xlib helper is not built (the Windows build). False when the
    server refuses the connection (for example because it wants authorisation)."""
    import socket
    import struct

    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
        sock.settimeout(30)
        sock.connect(_socket_path(display))
        # Connection set-up: little endian, protocol 11.0, no authorisation.
        sock.sendall(struct.pack("<BxHHHH2x", ord("l"), 11, 0, 0, 0))
        status, _, _, _, extra = struct.unpack("<BBHHH", _read(sock, 8))
        _read(sock, extra * 4)
        if status != 1:
            return False

        def intern(name):
            raw = name.encode()
            pad = b"\0" * (-len(raw) % 4)
            sock.sendall(struct.pack("<BBHH2x", 16, 0, 2 + (len(raw) + len(pad)) // 4,
                                     len(raw)) + raw + pad)
            reply = _read(sock, 32)
            return struct.unpack("<I", reply[8:12])[0]

        protocols, atom = intern("WM_PROTOCOLS"), intern(atom_name)
        event = struct.pack("<BBHII5I", 33, 32, 0, window, protocols, atom, 0, 0, 0, 0)
        sock.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
        sock.sendall(struct.pack("<BxH", 43, 1))  # GetInputFocus: waits for the server
        _read(sock, 32)
        return True


def run_on_own_display(argv, size="1280x1024x24"):
    """Runs argv with DISPLAY naming a private server of screen `size` (WxHxDEPTH);
    returns its exit status."""
    with XServer(size) as server:
        env = dict(os.environ, DISPLAY=server.display)
        rc = subprocess.call(argv, env=env)
    return rc if rc >= 0 else 128 - rc


if __name__ == "__main__":
    args = sys.argv[1:]
    screen = {}
    if len(args) >= 2 and args[0] == "--screen":
        screen["size"] = args[1]
        args = args[2:]
    if not args:
        print("usage: xserver.py [--screen WxHxDEPTH] PROGRAM [ARGS...]", file=sys.stderr)
        sys.exit(2)
    sys.exit(run_on_own_display(args, **screen))
