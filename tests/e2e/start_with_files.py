#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A file manager starts the program with the selected files: as paths (%F), as file URIs (%U),
with files of two folders, a missing file, a remote URI and a folder. Each start is checked from
outside: the rows, the folder caption, the counts, the buttons, a run that renames the files, or
the message that says why nothing was filled."""

import os
import sys
from urllib.parse import quote_from_bytes

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal, wait_equal  # noqa: E402

TITLE = "Brismont 2.0e"
PROMPT = "--------\\\\ You should choose a files for renaming //--------"


def uri(path):
    """A file URI as a file manager writes it: every byte outside the unreserved set escaped."""
    return "file://" + quote_from_bytes(os.fsencode(path), safe="/")


def make_files(folder, names):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(os.fsencode(folder), os.fsencode(name)), "wb") as f:
            f.write(os.fsencode(name))


def check_filled(main, folder, rows):
    listing = main.find("list", "Rename list")
    wait_equal(listing.row_count, len(rows), "rows of the rename list")
    expect_equal(listing.rows(), rows, "the rename list")
    expect_equal(main.find("label", folder).description, folder, "the folder caption's tooltip")
    expect_equal(main.label_right_of("of"), str(len(rows) // 2), "the file count")
    expect_equal(main.label_right_of("Renamed:"), "0", "the renamed count")
    main.find("push button", "Begin renaming").wait_enabled()
    if main.find("push button", "Details...").enabled:
        raise Failure('"Details..." is enabled after the fill')


def fill_and_run(desk, main, count):
    """Numbers the files from the mask and runs: what a person does next."""
    main.find("text", "Number mask").type_into("Trip 01")
    main.find("push button", "fill in the list").click()
    main.find("push button", "Begin renaming").click()
    wait_equal(lambda: main.label_right_of("Renamed:"), str(count), "the renamed count")
    main.find("push button", "Details...").wait_enabled()


def close(app, main):
    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


def refused(desk, program, args, cwd, text):
    """The program started with files it may not take: a box says why, nothing is filled."""
    app = desk.start(program, args, cwd=cwd)
    box = app.window("Error")
    box.find("label", text)
    box.find("push button", "OK").click()
    app.wait_window_gone("Error")
    main = app.window(TITLE)
    main.find("label", PROMPT)
    expect_equal(main.find("list", "Rename list").row_count(), 0, "rows after a refusal")
    if main.find("push button", "Begin renaming").enabled:
        raise Failure('"Begin renaming" is enabled after a refusal')
    main.give_keyboard(app.pid)
    close(app, main)


def scenario(desk, args):
    parent = desk.path("home")
    photos = os.path.join(parent, "Photos") + "/"
    # A name that is not UTF-8 must be renamed all the same.
    latin1 = os.fsdecode(b"caf\xe9.jpg")
    make_files(photos, ["b.jpg", "a b.jpg", "Рим.jpg", latin1, "-style"])
    other = os.path.join(parent, "Other") + "/"
    make_files(other, ["x.jpg"])

    desk.step("started with paths")
    # As %F passes them: relative to where it starts the program, or absolute. Qt's own options
    # go to Qt; after "--" a file named like one of them is a file.
    app = desk.start(args.program, ["-style", "Fusion", "Photos/b.jpg", photos + "a b.jpg",
                                    "--", "Photos/-style"], cwd=parent)
    main = app.window(TITLE)
    check_filled(main, photos, ["b.jpg", "", "a b.jpg", "", "-style", ""])
    fill_and_run(desk, main, 3)
    expect_equal(sorted(os.listdir(photos)),
                 sorted(["Trip 01.jpg", "Trip 02.jpg", "Trip 03", "Рим.jpg", latin1]),
                 "the files after the run")
    close(app, main)

    desk.step("started with URIs")
    app = desk.start(args.program, [uri(photos + "Рим.jpg"), uri(photos + latin1)], cwd=parent)
    main = app.window(TITLE)
    check_filled(main, photos, ["Рим.jpg", "", "caf\ufffd.jpg", ""])
    main.find("text", "Number mask").type_into("Rome 1")
    main.find("push button", "fill in the list").click()
    main.find("push button", "Begin renaming").click()
    wait_equal(lambda: main.label_right_of("Renamed:"), "2", "the renamed count")
    expect_equal(sorted(os.listdir(photos)),
                 sorted(["Trip 01.jpg", "Trip 02.jpg", "Trip 03", "Rome 1.jpg", "Rome 2.jpg"]),
                 "the files after the run")
    close(app, main)

    desk.step("files of two folders")
    refused(desk, args.program, [photos + "Rome 1.jpg", uri(other + "x.jpg")], parent,
            "The files given lie in more than one folder; only files of one folder can be "
            f"renamed together:\n{photos}\n{other}")

    desk.step("a missing file")
    refused(desk, args.program, [photos + "Rome 1.jpg", photos + "gone.jpg"], parent,
            f"The file does not exist: {photos}gone.jpg")

    desk.step("a remote URI")
    refused(desk, args.program, ["sftp://host/Photos/a.jpg"], parent,
            "This is not a file on this computer: sftp://host/Photos/a.jpg")

    desk.step("a folder")
    app = desk.start(args.program, [other], cwd=parent)
    chooser = app.window("Choose files for renaming")
    files = chooser.find("list", "Files")
    wait_equal(files.rows, ["x.jpg"], "the chooser's files")
    chooser.find("push button", "Select all").click()
    chooser.find("push button", "OK").click()
    app.wait_window_gone("Choose files for renaming")
    main = app.window(TITLE)
    check_filled(main, other, ["x.jpg", ""])
    main.give_keyboard(app.pid)
    close(app, main)


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__))
