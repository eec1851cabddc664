#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The whole job by the keyboard alone, checking at every step what a screen reader is told.

Chooser (check marks by Space, the drive box, the folder list, the file mask, Enter for "OK"),
the number mask and its fill, the editor opened and closed by Enter, "create undo file", the
contact links, "Begin renaming" with the undo file named in the save dialog, the counts,
"Details..." and its four lists. Each step waits for a positive sign that it was handled (the
focus where the key sent it, a mark set) and then checks the focus events told since the step
before: every one must come from the widget the user went to (or its rows), in its window.
A table checks the role, name, states and description of what the step reaches.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal, wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"
CHOOSER = "Choose files for renaming"
RESULTS = "Results of renaming"
SAVE = "Creating of undo file"
PHOTOS = ["IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"]
TAKEN = "Trip 02.jpg"  # already there: the second pair cannot be renamed


class Walk:
    def __init__(self, desk, app):
        self.desk = desk
        self.app = app
        self.told = desktop.ScreenReaderEvents(desk)
        self.pyatspi = desk.pyatspi

    def step(self, title, key, node, window, widget, row=False, back_from_menu=None):
        """Presses `key`, waits until `node` has the focus and its focus event was told (with
        `row`, also the event of its current row, which a list tells right after itself), and
        checks that every focus event told meanwhile came from `widget` (its name; its rows are
        told as "name/row") of `window`."""
        self.desk.step(title)
        self.told.take()
        if key:
            self.desk.key(key)
        if callable(node):  # found once the key has shown it
            node = node()
        node.wait_focused()
        self.arrived(title, row)
        self.check_told(title, window, widget, back_from_menu)
        return node

    def arrived(self, title, row=False):
        """Waits for the positive sign that the focus move was told."""
        self.seen = []

        def told():
            self.seen += self.told.take()
            focus = [e for e in self.seen if e[0] == "focus:"]
            return bool(focus) and (not row or "/" in (focus[-1][2] or ""))
        wait_until(told, f"{title}: the focus to be told")

    def check_told(self, title, window, widget, back_from_menu=None):
        for kind, role, name, detail, title_of in self.seen:
            if kind != "focus:":
                continue
            name = name or ""
            # A menu that closes hands the focus back to where it was before its command runs.
            if back_from_menu is not None and (title_of, name) == back_from_menu:
                continue
            if title_of != window or not (name == widget or name.startswith(widget + "/")):
                raise Failure(f"{title}: a focus event from {role} {name!r} of {title_of!r}, "
                              f"not from {widget!r} of {window!r}; all told: {self.seen}")

    def states(self, node):
        return {self.pyatspi.stateToString(s) for s in node._fresh().getState().getStates()}

    def expect(self, node, role=None, name=None, has=(), lacks=(), description=None):
        """One row of the table of what a screen reader reads off a widget or a row."""
        if role is not None:
            expect_equal(node.role, role, f"the role of {node!r}")
        if name is not None:
            expect_equal(node.name, name, f"the name of {node!r}")
        got = self.states(node)
        for state in has:
            if state not in got:
                raise Failure(f"{node!r} lacks the state {state!r}: {sorted(got)}")
        for state in lacks:
            if state in got:
                raise Failure(f"{node!r} has the state {state!r}: {sorted(got)}")
        if description is not None:
            expect_equal(node.description, description, f"the description of {node!r}")


def labelled_by(node):
    """The names of the labels a screen reader reads a widget's name from."""
    names = []
    for relation in node._fresh().getRelationSet():
        if relation.getRelationType() == node.desktop.pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def _quiet(*phrases):
    """What a walk without a screen reader does where one would be heard: nothing."""


def scenario(desk, args, said=_quiet):
    """The walk. `said(*phrases)` checks at its steps what a screen reader running meanwhile
    said (see orca_walk.py)."""
    folder = desk.path("Photos")
    os.mkdir(folder)
    for name in PHOTOS + [TAKEN]:
        open(os.path.join(folder, name), "w", encoding="utf-8").close()
    app = desk.start(args.program, cwd=folder)
    main = app.window(TITLE)
    walk = Walk(desk, app)
    key = desk.key
    main.give_keyboard(app.pid)  # what a window manager does for a window that opens
    rename_list = main.find("list", "Rename list")
    rename_list.wait_focused()
    said("Brismont 2.0e frame", "Rename list")

    # --- The chooser, by its menu item: Alt, then the arrows.
    desk.step("the menu by the keyboard")
    key("alt")
    files_menu = main.find("menu item", "Files")
    wait_until(lambda: files_menu.has_state(desk.pyatspi.STATE_SELECTED)
               or files_menu.focused, 'the menu "Files" to take the keyboard')
    key("Down")
    main.find("menu item", "Choose files for renaming...").wait_focused()
    files = walk.step("the chooser opens on its check list", "Return",
                      lambda: app.window(CHOOSER).find("list", "Files"), CHOOSER, "Files",
                      row=True, back_from_menu=(TITLE, "Rename list"))
    chooser = app.window(CHOOSER)
    said("Choose files for renaming dialog", f"{PHOTOS[0]} check box not checked")
    wait_equal(files.rows, PHOTOS + [TAKEN], "the files of the folder")
    # The rows are check boxes: a screen reader tells their mark, "not checked" too.
    for row in range(len(PHOTOS)):
        walk.expect(files.cell(row), role="check box", name=PHOTOS[row], lacks=("checked",),
                    description="")

    # --- Check marks by Space, told as the row's state.
    for row in range(len(PHOTOS)):
        desk.step(f"Space on row {row}")
        walk.told.take()
        if row:
            key("Down")
            wait_until(lambda: files.current_row() == row, f"row {row} to be current")
            said(f"{PHOTOS[row]} check box not checked")
        key("space")
        wait_until(lambda: files.cell(row).checked, f"the mark of row {row}")
        wait_until(lambda: any(e[0] == "object:state-changed:checked" and e[2] ==
                               f"Files/{PHOTOS[row]}" and e[3] == 1 for e in walk.told.take()),
                   f"the mark of row {row} to be told")
        walk.expect(files.cell(row), has=("checked",), description="")
        said(re.compile(r"^checked$"))
    walk.expect(files.cell(len(PHOTOS)), role="check box", lacks=("checked",), description="")

    drives = chooser.find("combo box")
    walk.step("Tab to the drive box", "Tab", drives, CHOOSER, drives.name)
    expect_equal(labelled_by(drives), ["Drives"], "what names the drive box")
    said("Drives combo box")
    folders = chooser.find("list", "Folders")
    walk.step("Tab to the folder list", "Tab", folders, CHOOSER, "Folders", row=True)
    mask = chooser.find("text", "File mask")
    # The hidden file list under the check list is not on the way.
    walk.step("Tab to the file mask", "Tab", mask, CHOOSER, "File mask")
    desk.step("Enter is OK")
    key("Return")
    app.wait_window_gone(CHOOSER)
    main.give_keyboard(app.pid)
    wait_equal(rename_list.rows, [r for p in PHOTOS for r in (p, "")], "the list after OK")
    rename_list.wait_focused()
    walk.told.take()
    walk.expect(rename_list.cell(1), name="", description="no new name")
    walk.expect(rename_list.cell(0), name=PHOTOS[0], description="")

    # --- The number mask, the fill, the editor.
    number = main.find("text", "Number mask")
    walk.step("Tab to the number mask", "Tab", number, TITLE, "Number mask")
    desk.type("Trip 01")
    wait_equal(lambda: number.text, "Trip 01", "the mask typed")
    fill = main.find("push button", "fill in the list")
    walk.step("Tab to the fill", "Tab", fill, TITLE, "fill in the list")
    key("space")
    wait_equal(lambda: rename_list.rows()[1], "Trip 01", "the first new name")
    walk.step("back to the number mask", "shift+Tab", number, TITLE, "Number mask")
    walk.step("back to the list", "shift+Tab", rename_list, TITLE, "Rename list", row=True)
    rename_list.key_to_row(1)
    desk.step("Enter opens the editor")
    walk.told.take()
    key("Return")
    editor = main.find("text", "New name")
    editor.wait_focused()
    walk.arrived("the editor")
    walk.check_told("the editor", TITLE, "New name")
    said("New name text")
    walk.step("Enter closes the editor", "Return", rename_list, TITLE, "Rename list", row=True)
    said("Rename list", "Trip 01")

    undo = main.find("check box", "create undo file")
    walk.step("Tab", "Tab", number, TITLE, "Number mask")
    walk.step("Tab", "Tab", fill, TITLE, "fill in the list")
    walk.step("Tab to the undo box", "Tab", undo, TITLE, "create undo file")
    key("space")
    wait_until(lambda: undo.checked, "the undo box checked")
    mail = main.find("link", re.compile(r"[^ ]+@[^ ]+"))
    home = main.find("link", re.compile(r"https?://.+"))
    walk.step("Tab to the mail link", "Tab", mail, TITLE, mail.name)
    walk.expect(mail, role="link", has=("focusable",))
    walk.step("Tab to the home page link", "Tab", home, TITLE, home.name)
    begin = main.find("push button", "Begin renaming")
    walk.step("Tab to Begin renaming", "Tab", begin, TITLE, "Begin renaming")

    # --- The run, with the undo file named in the save dialog.
    desk.step("Space: the save dialog")
    key("space")
    save = app.window(SAVE)
    name_field = save.find("text", "File name:")
    name_field.wait_focused()
    # A Tab round the whole dialog, past "Cancel", and back to the name field.
    desk.step("a Tab round the save dialog")
    passed = []
    before = ("text", "File name:")
    for _ in range(20):
        key("Tab")

        def moved():
            now = save.focused_widget()
            return now if now is not None and (now.role, now.name) != before else None
        now = wait_until(moved, "the focus to move on in the save dialog")
        before = (now.role, now.name)
        passed.append(now.name)
        if now.name == "File name:" and now.role == "text":
            break
    else:
        raise Failure(f"Tab never came back to the name field: {passed}")
    if "Cancel" not in passed:
        raise Failure(f"the Tab round did not pass Cancel: {passed}")
    desk.type(desk.path("walk"))
    wait_equal(lambda: name_field.text, desk.path("walk"), "the undo file's name typed")
    desk.step("Enter saves; the run")
    walk.told.take()
    key("Return")
    app.wait_window_gone(SAVE)
    main.give_keyboard(app.pid)
    details = main.find("push button", "Details...")
    details.wait_enabled()
    # The run ends by re-reading the chooser, which is closed: only the main window may be told.
    walk.arrived("the end of the run")
    walk.check_told("the end of the run", TITLE, "Begin renaming")
    expect_equal(main.label_right_of("Renamed:"), "2", "the renamed count")
    expect_equal(main.label_right_of("of"), "3", "the file count")
    if not os.path.isfile(desk.path("walk.ubk")):
        raise Failure("no undo file")
    begin.wait_focused()

    # --- "Details..." and its four lists, each told with its current row on arrival.
    walk.step("Tab to Details", "Tab", details, TITLE, "Details...")
    walk.step("Space: the results window", "space",
              lambda: app.window(RESULTS).find("panel", "Files for renaming").find("list"),
              RESULTS, "Files for renaming", row=True)
    results = app.window(RESULTS)
    said("Results of renaming dialog", "Files for renaming", PHOTOS[0])
    groups = {caption: results.find("panel", caption).find("list") for caption in
              ("Files for renaming", "Renamed files", "Can not to rename", "Files do not exist")}
    expected = {"Files for renaming": PHOTOS, "Renamed files": [PHOTOS[0], PHOTOS[2]],
                "Can not to rename": [PHOTOS[1]], "Files do not exist": []}
    for caption, listing in groups.items():
        expect_equal(listing.rows(), expected[caption], f'the rows of "{caption}"')
    walk.expect(groups["Can not to rename"].cell(0), role="list item", name=PHOTOS[1],
                description="The new name is taken")
    # The lists in their tab order: "Files do not exist" comes before "Can not to rename".
    for caption in ("Files for renaming", "Renamed files", "Files do not exist",
                    "Can not to rename"):
        if caption != "Files for renaming":
            walk.step(f'Tab to the list "{caption}"', "Tab", groups[caption], RESULTS, caption,
                      row=bool(expected[caption]))
            said(caption, *expected[caption][:1])
    # A row of "Can not to rename" is told with its reason.
    said("The new name is taken")
    results.close_box(app.pid)
    app.wait_window_gone(RESULTS)
    main.give_keyboard(app.pid)
    # A screen reader holds each key until it has looked at it, and a bare Alt whose release
    # overtakes its press (the reader busy with the window just closed) opens the menu bar and
    # closes it again: the reader first tells where the keyboard went.
    said("Brismont 2.0e frame", "Details... push button")

    # --- The language items tell their state.
    desk.step("the Language menu")
    def menu_bar_has_keyboard():
        return files_menu.has_state(desk.pyatspi.STATE_SELECTED) or files_menu.focused
    # On a busy machine a screen reader's answer to a key can time out, and Qt then hands the
    # held keys on late, the Alt's release before its press: the menu closes at once. It is
    # opened again, from the main window, until its items show.
    for attempt in range(3):
        try:
            key("alt")
            wait_until(menu_bar_has_keyboard, "the menu bar to take the keyboard", timeout=10)
            key("Right", "Down")
            # Check boxes too, each with its mark.
            english = main.find("check box", "English", timeout=10)
            break
        except Failure:
            if attempt == 2:
                raise
            key("Escape", "Escape")
            wait_until(lambda: not menu_bar_has_keyboard(), "the menu bar to let the keyboard go")
    walk.expect(english, has=("checked",))
    said("English check box checked")
    russian = main.find("check box", "Russian")
    walk.expect(russian, lacks=("checked",))
    key("Down")
    wait_until(lambda: russian.focused, 'the item "Russian" to take the keyboard')
    said("Russian check box not checked")
    key("Escape", "Escape")
    desk.step("the end")
    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0]))
