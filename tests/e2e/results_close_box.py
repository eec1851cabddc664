#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The results window closes by its close box every time, and the main window takes input again.

Twenty rounds in a row, each a run and then "Details...": some send the close the moment the
results window's X window is mapped, some once its lists were read, some after a run with an
undo file whose save dialog was answered; "Details..." is pressed by the pointer and by the
keyboard. Every round must see the window go at the first close (no second one is sent), and
the next round's run, which needs the main window's input, shows that it took input again.

The e2e desktop has no window manager; `--window-manager openbox` runs the same rounds under
one, which frames the windows (and so the results window fits itself to the frame) and owns
windows of the same size as the results window's own.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal, wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"
RESULTS = "Results of renaming"
SAVE = "Creating of undo file"
PHOTOS = ["IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"]
MASK = "Trip 01"
NEW = ["Trip 01.jpg", "Trip 02.jpg", "Trip 03.jpg"]
ROUNDS = 20
# How each round closes the window, in turn.
KINDS = ("as soon as mapped", "after reading it", "after a run with an undo file")


def results_xid(desk, app):
    """The results window's X window, as soon as it is mapped: found by its title, as a window
    manager knows its client, before anything in it has been read."""
    def probe():
        found = [xid for xid in desk.windows_of(app.pid) if desk.window_title(xid) == RESULTS]
        if len(found) > 1:
            raise Failure(f"{len(found)} mapped X windows titled {RESULTS!r}")
        return found[0] if found else None
    return wait_until(probe, f"the X window {RESULTS!r} to be mapped")


def choose_all(desk, app, main):
    """The chooser, opened in the folder the program started in: every file checked, "OK"."""
    main.menu("Files", "Choose files for renaming...")
    chooser = app.window("Choose files for renaming")
    files = chooser.find("list", "Files")
    wait_equal(files.rows, PHOTOS, "the files of the folder")
    chooser.find("push button", "Select all").click()
    wait_equal(lambda: len(files.checked_rows()), len(PHOTOS), "the checked files")
    chooser.find("push button", "OK").click()
    app.wait_window_gone("Choose files for renaming")
    main.give_keyboard(app.pid)


def options(parser):
    parser.add_argument("--window-manager", default=None,
                        help="run the rounds under this window manager (openbox)")


def scenario(desk, args):
    if args.window_manager:
        desk.start_window_manager(args.window_manager)
    folder = desk.path("Photos")
    os.mkdir(folder)
    for name in PHOTOS:
        open(os.path.join(folder, name), "w", encoding="utf-8").close()

    app = desk.start(args.program, cwd=folder)
    main = app.window(TITLE)
    choose_all(desk, app, main)
    main.find("text", "Number mask").type_into(MASK)
    main.find("push button", "fill in the list").click()
    rename_list = main.find("list", "Rename list")
    filled = [os.path.splitext(name)[0] for name in NEW]  # the extension comes at the run
    wait_equal(rename_list.rows, [row for pair in zip(PHOTOS, filled) for row in pair],
               "the rename list after the fill")
    begin = main.find("push button", "Begin renaming")
    details = main.find("push button", "Details...")
    undo = main.find("check box", "create undo file")

    for n in range(ROUNDS):
        kind = KINDS[n % len(KINDS)]
        by_keyboard = n % 2 == 1
        desk.step(f"round {n + 1}: closed {kind}, Details by {'keys' if by_keyboard else 'pointer'}")
        with_undo = kind == KINDS[2]
        if undo.checked != with_undo:
            undo.click()
            wait_until(lambda: undo.checked == with_undo, '"create undo file" to change')
        begin.click()
        if with_undo:
            save = app.window(SAVE)
            save.find("text", "File name:").type_into(desk.path(f"round{n + 1}"))
            desk.key("Return")
            app.wait_window_gone(SAVE)
            main.give_keyboard(app.pid)
        details.wait_enabled()
        expect_equal(main.label_right_of("Renamed:"), str(len(PHOTOS)), "the renamed count")
        if with_undo and not os.path.isfile(desk.path(f"round{n + 1}.ubk")):
            raise Failure("the run wrote no undo file")
        if by_keyboard:
            # "Begin renaming" keeps the keyboard after its run; Tab goes on to "Details...".
            begin.wait_focused()
            desk.key("Tab")
            details.wait_focused()
            desk.key("space")
        else:
            details.click()
        xid = results_xid(desk, app)
        if kind == KINDS[0]:
            desk.send_delete_window(xid)
        else:
            results = app.window(RESULTS)
            renamed = results.find("panel", "Renamed files").find("list")
            wait_equal(renamed.rows, PHOTOS, "the renamed files listed")
            results.close_box(app.pid)
        app.wait_window_gone(RESULTS)
        wait_until(lambda: not desk.window_mapped(xid), "the results window to be unmapped")
        main.give_keyboard(app.pid)
        # Back to the old names behind the program's back: the next run renames them again.
        for old, new in zip(PHOTOS, NEW):
            os.rename(os.path.join(folder, new), os.path.join(folder, old))

    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0], options=options))
