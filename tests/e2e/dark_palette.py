#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The windows stay readable on a dark desktop, measured from the screen's pixels.

The program runs with GTK's dark theme (Qt's gtk3 platform theme, `GTK_THEME=Adwaita:dark`):
each contact link's underline, drawn in the link's own colour, and the border of an empty check
box (a row of the chooser's check list, the chooser's and the main window's own check boxes)
must stand at least 4.5:1 against the background around them. On the light
palette the links keep their navy. `--pictures DIR` keeps a picture of each of the three windows
on the dark desktop.
"""

import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, Skip, expect_equal, wait_equal  # noqa: E402

TITLE = "Brismont 2.0e"
MINIMUM = 4.5  # the usual minimum contrast of text
NAVY = (0x00, 0x00, 0x80)
DARK = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}
LINKS = (re.compile(r"[^ ]+@[^ ]+"), re.compile(r"https?://.+"))


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class Picture:
    """A part of the screen as pixels (8-bit RGB, through ImageMagick)."""

    def __init__(self, desk, box):
        path = desk.path("shot.png")
        desk.screenshot(path, box)
        self.width, self.height = box[2], box[3]
        raw = subprocess.run([desk.convert, path, "-depth", "8", "rgb:-"], capture_output=True,
                             check=True, timeout=desktop.TIMEOUT).stdout
        if len(raw) != 3 * self.width * self.height:
            raise Failure(f"the screenshot of {box} has {len(raw)} bytes")
        self.pixels = [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def most_common(self):
        counts = {}
        for p in self.pixels:
            counts[p] = counts.get(p, 0) + 1
        return max(counts, key=counts.get)

    def strongest_against(self, background):
        """The pixel that stands out most from the background, and its contrast."""
        best = max(self.pixels, key=lambda p: contrast(p, background))
        return best, contrast(best, background)


def require_dark_theme():
    if not glob.glob("/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so"):
        raise Skip("Qt's gtk3 platform theme is not installed (Debian package "
                   "qt6-gtk-platformtheme)")


def link_colours(desk, main):
    """For each contact link: (its background, its underline's colour, their contrast)."""
    found = []
    for pattern in LINKS:
        link = main.find("link", pattern)
        x, y, w, h = link.screen_extents
        picture = Picture(desk, (x, y, w, h))
        background = picture.most_common()
        ink, ratio = picture.strongest_against(background)
        found.append((link.name, background, ink, ratio))
    return found


def check_box_contrast(desk, window, caption):
    """An unchecked check box of a window: the box at its left against the window around it."""
    x, y, w, h = window.find("check box", caption).screen_extents
    picture = Picture(desk, (x, y, h, h))
    background = picture.at(0, 0)
    border, ratio = picture.strongest_against(background)
    if ratio < MINIMUM:
        raise Failure(f"the check box {caption!r}: {border} on {background} stands at "
                      f"{ratio:.2f}:1")
    print(f"check box {caption!r}: {border} on {background}, {ratio:.2f}:1")


def scenario(desk, args):
    require_dark_theme()
    desk.convert = shutil.which("convert")
    if desk.convert is None:
        raise Skip("convert not found (Debian package imagemagick)")
    folder = desk.path("Photos")
    os.mkdir(folder)
    for name in ("a.jpg", "b.jpg"):
        open(os.path.join(folder, name), "w", encoding="utf-8").close()

    # The light palette first: the links keep the navy they always had.
    app = desk.start(args.program, cwd=folder)
    main = app.window(TITLE)
    app.rest_pointer()
    for name, background, ink, ratio in link_colours(desk, main):
        expect_equal(ink, NAVY, f"the colour of the link {name} on the light palette")
    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")

    desk.step("the dark palette")
    app = desk.start(args.program, cwd=folder, env=DARK)
    main = app.window(TITLE)
    app.rest_pointer()
    for name, background, ink, ratio in link_colours(desk, main):
        if luminance(background) > 0.2:
            raise Failure(f"the window behind {name} is not dark ({background}): the dark theme "
                          "did not apply")
        if ratio < MINIMUM:
            raise Failure(f"the link {name}: {ink} on {background} stands at {ratio:.2f}:1")
        print(f"link {name}: {ink} on {background}, {ratio:.2f}:1")
    check_box_contrast(desk, main, "create undo file")
    pictures = args.pictures
    if pictures:
        os.makedirs(pictures, exist_ok=True)
        main.screenshot(os.path.join(pictures, "main-window-dark.png"))

    main.menu("Files", "Choose files for renaming...")
    chooser = app.window("Choose files for renaming")
    files = chooser.find("list", "Files")
    wait_equal(files.rows, ["a.jpg", "b.jpg"], "the files listed")
    files.cell(0).click_at(9)  # one box checked, to show both kinds
    wait_equal(lambda: files.cell(0).checked, True, "the first mark")
    app.rest_pointer()
    # The empty box of the second row: at the row's left, as high as the row.
    x, y, w, h = files.cell(1).screen_extents
    picture = Picture(desk, (x, y, h + 4, h))
    background = Picture(desk, (x + w - 8, y, 6, h)).most_common()  # the row's far end
    border, ratio = picture.strongest_against(background)
    if ratio < MINIMUM:
        raise Failure(f"the empty check box: {border} on {background} stands at {ratio:.2f}:1")
    print(f"empty check box: {border} on {background}, {ratio:.2f}:1")
    check_box_contrast(desk, chooser, "duplicate names of files at filling the list")
    if pictures:
        chooser.screenshot(os.path.join(pictures, "chooser-dark.png"))
    chooser.find("push button", "OK").click()
    app.wait_window_gone("Choose files for renaming")
    main.give_keyboard(app.pid)

    main.find("push button", "Begin renaming").click()
    details = main.find("push button", "Details...")
    details.wait_enabled()
    details.click()
    results = app.window("Results of renaming")
    results.find("panel", "Can not to rename")
    app.rest_pointer()
    if pictures:
        results.screenshot(os.path.join(pictures, "results-dark.png"))
    results.close_box(app.pid)
    app.wait_window_gone("Results of renaming")
    main.give_keyboard(app.pid)
    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


def options(parser):
    parser.add_argument("--pictures", default=None,
                        help="keep pictures of the three windows on the dark desktop here")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0], options=options))
