#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The in-place editor stands on a 13-unit row, lower than a line of its font: what is typed
into it must still show whole. At the density given (`--dpi`, 96 by default), a name with an
underscore and descenders is typed into the editor and into the number mask (a field of the
same font with room to spare), in Latin and in Cyrillic letters; in a picture of the screen the
editor's ink must lie inside its frame and be exactly as high as the mask's, so neither the
underscore at the bottom nor the tops of the letters were cut off."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import hidpi_x11  # noqa: E402 - its picture of the screen
from desktop import Failure, Skip, expect_equal, wait_equal  # noqa: E402

TITLE = "Brismont 2.0e"
NAMES = ("Rim_kolizej", "Рим_колизей")
# Ink differs from the field's background by more than this (sum over red, green and blue).
INK = 90


def options(parser):
    parser.add_argument("--dpi", type=int, default=96, help="the X server's density")


def make_desktop(name, artifacts, args):
    for tool, package in (("Xvfb", "xvfb"), ("xrdb", "x11-xserver-utils")):
        if desktop.shutil.which(tool) is None:
            raise Skip(f"{tool} not found (Debian package {package})")
    return desktop.Desktop(name, artifacts, size=(1280, 1024), dpi=args.dpi,
                           resources=f"Xft.dpi: {args.dpi}\n", scale=args.dpi / 96)


def ink(screen, box, inset):
    """The first and last row (relative to the box's top) holding ink inside `box` less `inset`
    real pixels all round, and how many pixels are inked."""
    x, y, w, h = box
    x0, y0, x1, y1 = x + inset, y + inset, x + w - inset, y + h - inset
    background = screen.pixel(x1 - 1, (y0 + y1) // 2)  # right of the text, inside the frame
    inked = [[hidpi_x11._distance(screen.pixel(c, r), background) > INK for c in range(x0, x1)]
             for r in range(y0, y1)]
    rows = [r for r, row in enumerate(inked) if any(row)]
    if not rows:
        raise Failure(f"no ink inside {box}")
    return rows[0] + inset, rows[-1] + inset, sum(map(sum, inked))


def letters_ink(desk, editor, mask):
    """The ink rows of the editor and of the mask, from the picture of the screen with the least
    ink in the editor over one and a half blinks of the text cursor: one where the cursor, a
    line as high as the font, is off."""
    best = None
    deadline = time.monotonic() + 1.6
    while time.monotonic() < deadline or best is None:
        screen = hidpi_x11.Screen(desk)
        now = ink(screen, editor.screen_extents, 1), ink(screen, mask.screen_extents, 3)
        if best is None or now[0][2] < best[0][2]:
            best = now
    return best


def retype(desk, field, text):
    """Types `text` over what the focused `field` holds. xdotool maps a letter missing from the
    keyboard map to a spare key for each press, and on a busy machine a press may reach the
    program after the key was mapped anew: the text is typed again, each time more slowly (the
    program then has read the new map before the press), until it arrives whole."""
    for delay_ms in (20, 60, 150, 300, 500):
        desk.key("ctrl+a")
        desk.type(text, delay_ms)
        try:
            return wait_equal(lambda: field.text, text, f"the text of {field!r}", timeout=5)
        except Failure:
            pass
    expect_equal(field.text, text, f"the text of {field!r}")


def scenario(desk, args):
    folder = desk.path("photos")
    os.makedirs(folder)
    photo = os.path.join(folder, "a.jpg")
    open(photo, "w").close()
    app = desk.start(args.program, [photo])
    main = app.window(TITLE)
    rename_list = main.find("list", "Rename list")
    wait_equal(rename_list.rows, ["a.jpg", ""], "the rename list of the file given")
    mask = main.find("text", "Number mask")
    for name in NAMES:
        mask.click()
        mask.wait_focused()
        retype(desk, mask, name)
        rename_list.cell(1).double_click()
        editor = main.find("text", "New name")
        editor.wait_focused()
        retype(desk, editor, name)
        desk.step(f"{name} typed in place at {args.dpi} dpi")
        box = editor.screen_extents
        expect_equal(box[3], round(13 * desk.scale), "the editor's height in real pixels")
        (top, bottom, _), (mask_top, mask_bottom, _) = letters_ink(desk, editor, mask)
        print(f"{name}: the editor's ink in rows {top}..{bottom} of 0..{box[3] - 1}, the "
              f"number mask's {mask_bottom - mask_top + 1} rows high")
        expect_equal(bottom - top, mask_bottom - mask_top,
                     f"the ink height of {name!r} in the editor (rows {top}..{bottom}) beside "
                     "the number mask's")
        desk.key("Escape")
        wait_equal(lambda: editor.showing, False, "the editor to close")
    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__, options=options, desktop=make_desktop))
