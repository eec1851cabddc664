#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The desktop knows the window: started as the desktop entry's Exec line says, the program
shows a window whose X class is the one the entry's StartupWMClass names, with the program's
icon in _NET_WM_ICON, as task bars and window switchers read it."""

import configparser
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal  # noqa: E402

TITLE = "Brismont 2.0e"
ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                     "org.example.brismont.desktop")


def read_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str  # keys are case-sensitive in desktop entries
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def exec_argv(entry, program):
    """The Exec line as a launcher runs it with no files: field codes dropped, and the program
    it names replaced by the one under test (the entry names the installed one)."""
    argv = [arg for arg in shlex.split(entry["Exec"]) if not arg.startswith("%")]
    expect_equal(argv[0], "brismont", "the program of the entry's Exec line")
    return [program] + argv[1:]


def xprop(desk, xid, atom):
    result = subprocess.run(["xprop", "-display", desk.env["DISPLAY"], "-id", str(xid), atom],
                            capture_output=True, text=True, timeout=desktop.TIMEOUT)
    if result.returncode != 0:
        raise Failure(f"xprop {atom} failed: {result.stderr.strip()}")
    return result.stdout


def scenario(desk, args):
    entry = read_entry(ENTRY)
    argv = exec_argv(entry, args.program)
    app = desk.start(argv[0], argv[1:])
    main = app.window(TITLE)
    desk.step("main window shown")
    xid = main._xid(app.pid)

    # WM_CLASS(STRING) = "instance", "class"
    names = shlex.split(xprop(desk, xid, "WM_CLASS").split("=", 1)[1].replace(",", " "))
    expect_equal(names[-1], entry.get("StartupWMClass"), "the window class beside StartupWMClass")

    icon = xprop(desk, xid, "_NET_WM_ICON")
    # 64 pixels for screens of twice the density, where a task bar would blur the 32 up.
    for size in ("32 x 32", "64 x 64"):
        if f"Icon ({size})" not in icon:
            raise Failure(f"the window has no {size} icon in _NET_WM_ICON: {icon[:200]!r}")

    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__))
