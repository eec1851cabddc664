#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A person turns an earlier run back: loads its undo file through the real open dialog, checks
the list and the counts, presses "Begin renaming", and finds the old names back on disk."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal, wait_equal  # noqa: E402

TITLE = "Brismont 2.0e"

# The earlier run renamed these files (old name -> the name it got). One of them has since been
# deleted, so the run back renames one pair fewer than the file count.
RENAMED = [
    ("IMG_4021.jpg", "Rome 001.jpg"),
    ("IMG_4022.jpg", "Rome 002.jpg"),
    ("IMG_4023.jpg", "Рим 003.jpg"),  # stored as the code page's escapes in the RTF
    ("IMG_4024.jpg", "Rome 004.jpg"),  # deleted since
]
DELETED = "Rome 004.jpg"
UNTOUCHED = "notes.txt"


def rtf_paragraph(line):
    out = []
    for ch in line:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            out.append("".join(f"\\'{b:02x}" for b in ch.encode("cp1251")))
    return "".join(out) + "\\par\r\n"


def write_undo_file(path, folder, pairs):
    """An undo file as the program writes it: the folder line, then the new and the old name of
    every renamed file, one RTF paragraph each."""
    lines = [folder] + [name for old, new in pairs for name in (new, old)]
    rtf = ("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
           "{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans Serif;}}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs16 " + "".join(map(rtf_paragraph, lines)) + "}\r\n")
    with open(path, "w", encoding="ascii", newline="") as f:
        f.write(rtf)
    return lines[1:]


def scenario(desk, args):
    folder = desk.path("Photos") + "/"
    os.mkdir(folder)
    for old, new in RENAMED:
        if new != DELETED:
            with open(folder + new, "w", encoding="utf-8") as f:
                f.write(old)  # each file knows the name it must get back
    with open(folder + UNTOUCHED, "w", encoding="utf-8") as f:
        f.write("not in the list")
    undo_path = desk.path("Rome.ubk")
    rows = write_undo_file(undo_path, folder, RENAMED)

    app = desk.start(args.program)
    main = app.window(TITLE)
    begin = main.find("push button", "Begin renaming")
    if begin.enabled:
        raise Failure('"Begin renaming" is enabled before anything was loaded')

    main.menu("Files", "Load files list...")
    dialog = app.window("Load files list")
    dialog.find("text", "File name:").type_into(undo_path)
    desk.key("Return")
    app.wait_window_gone("Load files list")

    listing = main.find("list", "Rename list")
    wait_equal(listing.row_count, len(rows), "rows of the rename list")
    expect_equal(listing.rows(), rows, "the rename list")
    expect_equal(main.find("label", folder).description, folder, "the folder caption's tooltip")
    expect_equal(main.label_right_of("of"), str(len(RENAMED)), "the file count")
    expect_equal(main.label_right_of("Renamed:"), "0", "the renamed count after the load")
    begin.wait_enabled()
    desk.step("undo file loaded")

    begin.click()
    renamed = len(RENAMED) - 1
    wait_equal(lambda: main.label_right_of("Renamed:"), str(renamed), "the renamed count")
    main.find("push button", "Details...").wait_enabled()
    desk.step("run back")

    expected = sorted([old for old, new in RENAMED if new != DELETED] + [UNTOUCHED])
    expect_equal(sorted(os.listdir(folder)), expected, "the files in the folder")
    for old, new in RENAMED:
        if new != DELETED:
            with open(folder + old, encoding="utf-8") as f:
                expect_equal(f.read(), old, f"the content of {old}")
    # The list stays as it was loaded: a second run would find nothing to rename.
    expect_equal(listing.rows(), rows, "the rename list after the run")

    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")
    expect_equal(os.listdir(app.config_home), [], "the user's config folder after the program")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__))
