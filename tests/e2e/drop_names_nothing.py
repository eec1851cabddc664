#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drags from another program onto the main window whose URI list names no file (empty, a
comment line only, an empty line only) are refused, and the list filled before stays as it was;
a drop that names a file then fills the list, which shows the drops reach the window. The drags
come from a drag source of the test's own, as another program sends them."""

import os
import sys
from urllib.parse import quote_from_bytes

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal, wait_equal  # noqa: E402
from xdnd_source import drop_uri_list  # noqa: E402

TITLE = "Brismont 2.0e"


def drop(desk, app, main, payload, onto):
    """Drops `payload` as another program's text/uri-list on the widget `onto` of the window
    `main`; returns what the program did with the drop, as it told the dragging program."""
    return drop_uri_list(desk.env["DISPLAY"], main._xid(app.pid), onto.centre(), payload)


def scenario(desk, args):
    photos = desk.path("home", "Photos") + "/"
    os.makedirs(photos)
    for name in ("a.jpg", "b.jpg", "c.jpg"):
        open(photos + name, "wb").close()

    desk.step("a list filled and numbered, not yet renamed")
    app = desk.start(args.program, [photos + "a.jpg", photos + "b.jpg"])
    main = app.window(TITLE)
    listing = main.find("list", "Rename list")
    wait_equal(listing.row_count, 4, "rows of the rename list")
    main.find("text", "Number mask").type_into("Trip 1")
    main.find("push button", "fill in the list").click()
    rows = ["a.jpg", "Trip 1", "b.jpg", "Trip 2"]
    wait_equal(listing.rows, rows, "the numbered list")

    for what, payload in (("an empty list", b""), ("a comment only", b"# nothing\r\n"),
                          ("an empty line only", b"\r\n")):
        desk.step(f"a drop of {what}")
        expect_equal(drop(desk, app, main, payload, listing), "ignored", f"the drop of {what}")
        # Asked after the drop has ended: the program still runs and kept its list.
        expect_equal(listing.rows(), rows, f"the list after a drop of {what}")

    desk.step("a drop of a file")
    uri = "file://" + quote_from_bytes(os.fsencode(photos + "c.jpg"), safe="/")
    if drop(desk, app, main, (uri + "\r\n").encode(), listing) not in ("copy", "link"):
        raise Failure("a drop of a file was not taken as a copy")
    wait_equal(listing.rows, ["c.jpg", ""], "the list after a drop of a file")
    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__))
