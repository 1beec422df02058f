"""The checks that hold the one order of layers (cmake/layers.cmake): the link order of
the libraries, checked when CMake configures, and the include lines, checked by every
build. Each check is run on small made-up trees with one fault each, and must name it.
Neither check runs the program, so the Linux and the Windows test runs both run them."""
import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

import harness

CMAKE = shutil.which("cmake")
LAYERS = os.path.join(harness.SOURCE_DIR, "cmake", "layers.cmake")
CHECK_INCLUDES = os.path.join(harness.SOURCE_DIR, "cmake", "check_includes.cmake")


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=120)


class Check(unittest.TestCase):
    def setUp(self):
        self.assertIsNotNone(CMAKE, "cmake is not on PATH")
        self.tmp = tempfile.mkdtemp(prefix="tarnscan-layers-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def write(self, rel, text):
        path = os.path.join(self.tmp, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


class LinkOrder(Check):
    """Three static libraries low -> mid -> top, linked as each case says."""

    CASES = [
        # (what, target_link_libraries lines, the problem the check must name or None)
        ("links down the line", ["mid PUBLIC low", "top PRIVATE mid", "top INTERFACE low"], None),
        ("two libraries name each other", ["mid PUBLIC low", "low PUBLIC mid"],
         r"low links mid, which does not come before it"),
        ("a cycle through three", ["mid PUBLIC low", "top PUBLIC mid", "low PRIVATE top"],
         r"low links top, which does not come before it"),
        ("a private link upwards", ["low PRIVATE top"], r"low links top"),
        ("an interface link upwards", ["mid INTERFACE top"], r"mid links top"),
        ("a library outside the order", ["add_library(stray STATIC low.cc)"],
         r"library stray has no place in the order"),
    ]

    def configure(self, links):
        lines = []
        for link in links:
            lines.append(link if link.startswith("add_") else "target_link_libraries(%s)" % link)
        self.write("low.cc", "int low() { return 1; }\n")
        self.write("CMakeLists.txt", textwrap.dedent("""\
            cmake_minimum_required(VERSION 3.20)
            project(layers_case LANGUAGES CXX)
            include({layers})
            foreach(lib low mid top)
              add_library(${{lib}} STATIC low.cc)
            endforeach()
            {links}
            tarnscan_check_link_order(ORDER low mid top DIRS ${{CMAKE_SOURCE_DIR}})
            """).format(layers=LAYERS.replace("\\", "/"), links="\n".join(lines)))
        return run([CMAKE, "-S", self.tmp, "-B", os.path.join(self.tmp, "build")])

    def test_upward_links_and_cycles_stop_the_configure(self):
        for what, links, problem in self.CASES:
            with self.subTest(what):
                shutil.rmtree(os.path.join(self.tmp, "build"), ignore_errors=True)
                r = self.configure(links)
                if problem is None:
                    self.assertEqual(r.returncode, 0, r.stdout[-3000:])
                else:
                    self.assertNotEqual(r.returncode, 0, "the configure went through")
                    self.assertRegex(" ".join(r.stdout.split()), problem)


class Includes(Check):
    """A tree with one file per layer folder, each including what it may."""

    CLEAN = {
        "platform/wake_posix.cc": '#include <unistd.h>\n#include "platform/wake.h"\n',
        "platform/wake.h": "#include <atomic>\n",
        "xlib/vnx.h": "#include <X11/Xlib.h>\n",
        "x11_xlib/vnx_xlib.cc": '#include <X11/Xproto.h>\n#include "xlib/vnx.h"\n',
        "x11_win32/display.cc": '#include "platform/win32.h"\n#include "xlib/vnx.h"\n',
        "x11_win32/internal.h": '#include "platform/win32.h"\n',
        "x11_win32/window.cc": '#include "x11_win32/internal.h"\n#include "x11_win32/keysym_table.h"\n',
        "platform/disk_win32.cc": '#include "platform/disk_internal.h"\n',
        "frame/options.cc": '#include <cstdio>\n#include "platform/wake.h"\n',
        "render/draw.cc": '#include <X11/Xutil.h>\n#include "frame/options.h"\n',
        "widgets/window.cc": '  #  include "render/draw.h"\n#include "xlib/vnx.h"\n',
        "app/main.cc": '#include <vector>\n#include "widgets/window.h"\n// #include <unistd.h>\n',
    }

    CASES = [
        # (what, file, its text, the problem the check must name)
        ("an operating-system header above platform/", "frame/wake.cc", "#include <poll.h>\n",
         r"frame/wake.cc: #include <poll.h>: an operating-system header"),
        ("a C header in place of the C++ one", "app/report.cc", "#include <stdio.h>\n",
         r"app/report.cc: #include <stdio.h>: an operating-system header"),
        ("the door to windows.h above platform/", "render/font.cc",
         '#include "platform/win32.h"\n', r"render/font.cc: .*win32.h.*the door to <windows.h>"),
        ("an include upwards", "frame/options2.cc", '#include "render/render_mode.h"\n',
         r"frame/options2.cc: .*render/render_mode.h.*is not below frame/"),
        ("the window reaching into the application", "widgets/actions.cc",
         '#include "app/gui_actions.h"\n', r"widgets/actions.cc: .*is not below widgets/"),
        ("one Xlib side including the other", "x11_win32/vnx.cc",
         '#include "x11_xlib/vnx.h"\n', r"x11_win32/vnx.cc: .*is not below x11_win32/"),
        ("a header of no layer", "app/fixture.cc", '#include "support/temp_dir.h"\n',
         r"app/fixture.cc: .*is in no layer folder"),
        ("a header without its folder", "render/card.cc", '#include "card.h"\n',
         r"render/card.cc: .*names no folder"),
        ("the widgets reaching into the Win32 layer's private header", "widgets/window.cc",
         '#include "widgets/widget.h"\n#include "x11_win32/internal.h"\n',
         r"widgets/window.cc: .*x11_win32/internal.h.*is private to x11_win32/"),
        ("a private header by its name, from the layer right above", "x11_win32/disk.cc",
         '#include "platform/disk_internal.h"\n',
         r"x11_win32/disk.cc: .*platform/disk_internal.h.*is private to platform/"),
        ("a private header by the layer table", "render/keys.cc",
         '#include "x11_win32/keysym_table.h"\n',
         r"render/keys.cc: .*x11_win32/keysym_table.h.*is private to x11_win32/"),
        ("a body picked by platform above platform/", "widgets/display_xlib.cc",
         '#include "widgets/widget.h"\n', r"widgets/display_xlib.cc: a body picked by platform"),
    ]

    def check(self, root):
        return run([CMAKE, "-DROOT=" + root, "-P", CHECK_INCLUDES])

    def test_the_sources_keep_the_order(self):
        r = self.check(harness.SOURCE_DIR)
        self.assertEqual(r.returncode, 0, r.stdout[-3000:])

    def test_a_clean_tree_passes(self):
        for rel, text in self.CLEAN.items():
            self.write(rel, text)
        r = self.check(self.tmp)
        self.assertEqual(r.returncode, 0, r.stdout[-3000:])

    def test_each_fault_is_named(self):
        for what, rel, text, problem in self.CASES:
            with self.subTest(what):
                shutil.rmtree(self.tmp, ignore_errors=True)
                for clean_rel, clean_text in self.CLEAN.items():
                    self.write(clean_rel, clean_text)
                self.write(rel, text)
                r = self.check(self.tmp)
                self.assertNotEqual(r.returncode, 0, "the check passed")
                self.assertRegex(r.stdout, problem)
                # Only the planted fault is reported.
                self.assertEqual(r.stdout.count(": #include") + r.stdout.count(": a body"), 1,
                                 r.stdout)


if __name__ == "__main__":
    harness.main()
