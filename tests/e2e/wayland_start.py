#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Under a Wayland compositor (weston's headless backend, output scale 1 or 2; or through its
XWayland) the program starts, its main window shows at its fixed size in Qt's units, a command
works ("Russian" rewrites the captions) and "Close the program" ends it with status 0.

Weston has no input device here: the commands go through the accessibility bus, as a screen
reader gives them."""

import glob
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Skip, expect_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"
# The main window's size in Qt's units, whatever the output scale: the menu bar and the
# client area.
SIZE = (385, 321)


def options(parser):
    parser.add_argument("--scale", type=int, default=1, help="weston's output scale")
    parser.add_argument("--xwayland", action="store_true",
                        help="start the program as an X client of weston's XWayland")
    parser.add_argument("--picture", default=None,
                        help="keep a picture of weston's output with the window in this file")


def make_desktop(name, artifacts, args):
    if shutil.which("weston") is None:
        raise Skip("weston not found (Debian package weston)")
    if args.xwayland:
        if shutil.which("Xwayland") is None:
            raise Skip("Xwayland not found (Debian package xwayland)")
        if not glob.glob("/usr/lib/*/libweston-*/xwayland.so"):
            raise Skip("weston's xwayland module not found (Debian package weston)")
    elif not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so"):
        raise Skip("Qt's Wayland platform plugin not found (Debian package qt6-wayland)")
    return desktop.WaylandDesktop(name, artifacts, scale=args.scale, xwayland=args.xwayland)


def menu_item(window, caption):
    """A menu item by caption, also one of a closed menu (which does not show); a checkable one
    is told as a check box."""
    def probe():
        found = [node for role in ("menu item", "check box")
                 for node in window.find_all(role, caption, showing=False)]
        return found[0] if len(found) == 1 else None
    return wait_until(probe, f"one menu item {caption!r} in {window!r}")


def scenario(desk, args):
    how = "through XWayland" if args.xwayland else f"on Wayland at scale {args.scale}"
    desk.step(f"the program started {how}")
    app = desk.start(args.program)
    main = app.window(TITLE)
    main.find("push button", "Begin renaming")
    expect_equal(tuple(main.extents[2:]), SIZE, "the main window's size in Qt's units")
    if args.picture:
        desk.screenshot(args.picture)

    desk.step("Language > Russian")
    menu_item(main, "Russian").do_action()
    main.find("push button", "Начать переименование")
    main.find("menu item", "Файлы")

    desk.step("Files > Close the program")
    menu_item(main, "Закрыть программу").do_action()
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0], options=options,
                          desktop=make_desktop))
