"""Checks on the build itself: the Windows program stands alone (console subsystem, only
system DLLs imported), and the sources keep the committed clang-format style."""
import os
import shutil
import subprocess
import unittest

import harness

# What a bare Windows installation always has.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "ws2_32.dll", "msvcrt.dll",
               "advapi32.dll", "shell32.dll"}


class WindowsProgram(unittest.TestCase):
    def setUp(self):
        if not harness.IS_WINDOWS:
            self.skipTest("the Linux build links the system's libraries")
        self.objdump = shutil.which("x86_64-w64-mingw32-objdump")
        if not self.objdump:
            self.skipTest("x86_64-w64-mingw32-objdump is not installed")

    def headers(self):
        return subprocess.run([self.objdump, "-p", harness.BIN], check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def test_imports_only_system_dlls(self):
        dlls = {line.split(":", 1)[1].strip().lower()
                for line in self.headers().splitlines() if "DLL Name:" in line}
        self.assertTrue(dlls)
        self.assertLessEqual(dlls, SYSTEM_DLLS, "DLLs a bare Windows lacks")

    def test_console_subsystem(self):
        self.assertRegex(self.headers(), r"Subsystem\s+00000003")


class Formatting(unittest.TestCase):
    def test_sources_match_clang_format(self):
        if harness.IS_WINDOWS:
            self.skipTest("checked once, with the Linux build")
        tool = shutil.which("clang-format")
        if not tool:
            self.skipTest("clang-format is not installed")
        root = harness.SOURCE_DIR
        listed = subprocess.run(["git", "-C", root, "ls-files", "*.cc", "*.h", "*.c"],
                                stdout=subprocess.PIPE, text=True)
        if listed.returncode != 0:
            self.skipTest("not a git checkout")
        files = [os.path.join(root, f) for f in listed.stdout.split()]
        self.assertTrue(files)
        run = subprocess.run([tool, "--dry-run", "--Werror"] + files,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(run.returncode, 0, run.stderr[:4000])


if __name__ == "__main__":
    harness.main()
