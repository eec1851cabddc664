#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A person who does not wait: while a long run with an undo file works, clicks "Begin renaming"
again, presses Space on it, clicks the "Files" menu and the close box. None of it counts: once
the run ends, no second run starts (no second save dialog, the renamed count stays, the undo
file keeps every record), no menu opens and the program is still there. A click after the run
is a new command as usual.

The input is real X input, sent while the program holds its thread; the scenario checks on the
disk that the run was still working when the input had gone out."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal, wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"
SAVE = "Creating of undo file"
# Enough files that the run lasts a second or more on a fast disk; a longer one where not.
FILES = 40000


def count_starting(folder, prefix):
    return sum(1 for name in os.listdir(folder) if name.startswith(prefix))


def paragraphs(rtf_path):
    """The lines of an undo file: its paragraph marks (the control word "par", not "pard")."""
    with open(rtf_path, encoding="ascii", errors="replace") as f:
        return len(re.findall(r"\\par(?![a-z])", f.read()))


def attempt(desk, args, files):
    """One run over `files` files with the input sent during it; False when the run ended
    before the input had gone out, which proves nothing."""
    folder = desk.path(f"photos-{files}") + "/"
    os.mkdir(folder)
    names = [f"a{i:06d}.jpg" for i in range(files)]
    for name in names:
        open(folder + name, "w").close()
    # A plain-text undo file loads as the RTF one does: the folder, then each new and old name.
    list_path = desk.path(f"to-b-{files}.ubk")
    with open(list_path, "w", encoding="utf-8") as f:
        f.write(folder + "\n" + "".join(f"{n}\nb{n[1:]}\n" for n in names))
    undo_path = desk.path(f"run-{files}.ubk")

    app = desk.start(args.program)
    main = app.window(TITLE)
    main.menu("Files", "Load files list...")
    dialog = app.window("Load files list")
    dialog.find("text", "File name:").type_into(list_path)
    desk.key("Return")
    app.wait_window_gone("Load files list")
    wait_equal(main.find("list", "Rename list").row_count, 2 * files, "rows of the rename list")
    undo_box = main.find("check box", "create undo file")
    undo_box.click()
    wait_until(lambda: undo_box.checked, "the undo box to be checked")

    # Where the input will go, found before the run: during it the program answers nothing.
    begin = main.find("push button", "Begin renaming")
    begin_at = begin.centre()
    files_at = main.find("menu bar").find("menu item", "Files").centre()
    details = main.find("push button", "Details...")
    main_xid = main._xid(app.pid)

    begin.click()
    save = app.window(SAVE)
    save.find("text", "File name:").type_into(undo_path)
    desk.key("Return")
    wait_until(lambda: count_starting(folder, "b") > 0, "the run to begin renaming")
    desk.step("input during the run")
    # All of it in one go, as soon as the run has begun: a click on "Begin renaming", the
    # keyboard to the window (as a window manager gives it once the save dialog is gone) and
    # Space, a click on the "Files" menu, then the close box.
    desk.input(desk.click_command(*begin_at), ["windowfocus", "--sync", str(main_xid)],
               ["key", "space"], desk.click_command(*files_at))
    desk.send_delete_window(main_xid)
    left = count_starting(folder, "a")
    if left == 0:
        # The input then was real commands (a second run, a menu, the close box): start anew.
        print(f"the run over {files} files ended before the input had gone out")
        app.stop()
        return False
    print(f"input sent with {left} of {files} files still to rename")

    wait_until(lambda: count_starting(folder, "a") == 0, "the run to rename every file", 300)

    def ended():
        if app.proc.poll() is not None:
            raise Failure("the program ended: the close box was acted on after the run")
        if app._windows(SAVE):
            raise Failure("a second run started: the save dialog shows again")
        return details.enabled
    wait_until(ended, "the run to end", 120)
    desk.step("run ended")

    # A click after the run, on the undo box: once it shows, the window has handled all the
    # input before it too. A second run's save dialog would take the click, and so would an
    # open menu; a close box acted on ends the program.
    desk.step("a click on the undo box after the run")
    undo_box.click()
    wait_until(lambda: not ended() or not undo_box.checked,
               "the click on the undo box to be handled")
    expect_equal(main.label_right_of("Renamed:"), str(files), "the renamed count")
    # An open "Files" menu shows its items.
    expect_equal(main.find_all("menu item", "Load files list..."), [], "open menus after the run")
    expect_equal(paragraphs(undo_path), 1 + 2 * files, "the lines of the undo file")
    undo_box.click()
    wait_until(lambda: undo_box.checked, "the undo box to be checked again")

    # After the run, a click is a command again.
    desk.step("a click after the run")
    begin.click()
    save = app.window(SAVE)
    desk.key("Escape")
    question = app.window("Warning")
    question.find("push button", "No").click()  # the accessible name drops the mnemonic mark
    app.wait_window_gone("Warning")
    expect_equal(paragraphs(undo_path), 1 + 2 * files, "the lines of the undo file after the click")
    main.give_keyboard(app.pid)

    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")
    return True


def scenario(desk, args):
    # A machine fast enough to end the first run before the input has gone out gets a longer one.
    for files in (FILES, 4 * FILES):
        if attempt(desk, args, files):
            return
    raise Failure(f"every run ended before the input had gone out, also over {4 * FILES} files")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__))
