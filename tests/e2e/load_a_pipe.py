#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A person chooses a named pipe in "Load files list...": the program does not wait for a writer
that never comes, but shows the load error at once, and the window answers afterwards (a list
file then loads as usual)."""

import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Window, expect_equal, wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"


def error_box(app):
    """The default error display: a dialog under the program's title, beside the main window."""
    def probe():
        boxes = [n for n in app.root().children()
                 if n.acc is not None and n.role == "dialog" and n.name == TITLE and n.showing]
        return boxes[0] if boxes else None
    return Window(app.desktop, wait_until(probe, "the error box").acc, TITLE)


def load(app, main, desk, path):
    main.menu("Files", "Load files list...")
    dialog = app.window("Load files list")
    dialog.find("text", "File name:").type_into(path)
    desk.key("Return")
    app.wait_window_gone("Load files list")


def scenario(desk, args):
    pipe = desk.path("pipe.ubk")
    os.mkfifo(pipe)
    listing = desk.path("list.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("a.jpg\nb.jpg\n")

    app = desk.start(args.program)
    main = app.window(TITLE)
    load(app, main, desk, pipe)
    box = error_box(app)
    expect_equal([label.name for label in box.find_all("label") if label.name],
                 [f"Cannot open file {pipe}."], "the error box's text")
    desk.step("the pipe refused")
    box.find("push button", "OK").click()
    wait_until(lambda: not [n for n in app.root().children()
                            if n.acc is not None and n.role == "dialog" and n.showing],
               "the error box to close")
    main.give_keyboard(app.pid)

    # The window still answers: a list file loads.
    load(app, main, desk, listing)
    rows = main.find("list", "Rename list")
    wait_equal(rows.rows, ["a.jpg", "b.jpg"], "the rename list")
    expect_equal(stat.S_ISFIFO(os.stat(pipe).st_mode), True, "the pipe left as it was")

    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__))
