#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The folder the program started in is deleted while it runs: "Choose files for renaming..."
tells why that folder cannot be read, once, and the chooser opens at its parent all the same."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Window, expect_equal, wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"
CHOOSER = "Choose files for renaming"


def error_boxes(app):
    """The showing error boxes of the default display: dialogs titled as the main window is."""
    return [node for node in app.root().children()
            if node.acc is not None and node.role == "dialog" and node.name == TITLE
            and node.showing]


def error_box(app):
    boxes = wait_until(lambda: error_boxes(app), "the error box")
    expect_equal(len(boxes), 1, "error boxes showing")
    return Window(app.desktop, boxes[0].acc, TITLE)


def scenario(desk, args):
    parent = desk.path("Photos")
    start = os.path.join(parent, "Imported")
    os.makedirs(start)
    for name in ("IMG_0001.jpg", "IMG_0002.jpg"):
        with open(os.path.join(parent, name), "w", encoding="utf-8") as f:
            f.write(name)

    app = desk.start(args.program, cwd=start)
    main = app.window(TITLE)
    os.rmdir(start)  # another program removes it while this one runs

    desk.step("the chooser asked for after its start folder was removed")
    main.menu("Files", "Choose files for renaming...")
    box = error_box(app)
    box.find("label", f"Cannot read folder {start}/: No such file or directory.")
    box.find("push button", "OK").click()
    wait_until(lambda: not box.showing, "the error box to close")

    chooser = app.window(CHOOSER)
    files = chooser.find("list", "Files")
    wait_equal(files.rows, ["IMG_0001.jpg", "IMG_0002.jpg"], "the files of the parent folder")
    folders = chooser.find("list", "Folders")
    expect_equal(folders.rows()[-1], "Photos", "the folder list's last row: the parent itself")
    chooser.find("push button", "OK").wait_enabled()

    desk.step("the chooser shown again")
    chooser.find("push button", "cancel").click()
    app.wait_window_gone(CHOOSER)
    main.give_keyboard(app.pid)
    main.menu("Files", "Choose files for renaming...")
    chooser = app.window(CHOOSER)
    wait_equal(chooser.find("list", "Files").rows, ["IMG_0001.jpg", "IMG_0002.jpg"],
               "the files at the second showing")
    expect_equal(error_boxes(app), [], "error boxes at the second showing")
    chooser.find("push button", "OK").click()
    app.wait_window_gone(CHOOSER)
    main.give_keyboard(app.pid)

    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0]))
