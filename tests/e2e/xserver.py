"""The X display of the window suites: the one named by DISPLAY when it is set, else a
private Xvfb started on a free display number (chosen by the server through -displayfd)
and stopped again by its process id.
"""
import os
import shutil
import subprocess


class XServer:
    """Use as a context manager; `display` is the name to put into DISPLAY."""

    def __init__(self, size="1280x1024x24"):
        self.size = size
        self.proc = None
        self.display = os.environ.get("DISPLAY") or ""

    def __enter__(self):
        if self.display:
            return self
        if not shutil.which("Xvfb"):
            raise RuntimeError("DISPLAY is not set and Xvfb is not installed")
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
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

    def __exit__(self, *exc):
        self.stop()
        return False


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
