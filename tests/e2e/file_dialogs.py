#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The open and save dialogs as a person uses them: Qt's own texts in the language chosen (the
labels, the buttons and the context menu of "File name:", in Russian after a switch and in
English after the next), names that are not UTF-8 picked and loaded (a list file, an undo file), an undo file
saved into a folder of such a name and onto a file of such a name, "All Files (*)" and hidden
files (Ctrl+H) used once, the list following its folder while the dialog is open (a file
made, then removed), and the completion of a name typed and of a path typed, home from
"Look in:" and a new folder used once each. A screen reader is told each row's kind and the size grip's name."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal, wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"
BAD = "\ufffd"  # how a byte that is not UTF-8 shows

# Qt's texts of the dialogs, as its translation gives them.
ENGLISH = {
    "files": "Files", "load": "Load files list...", "open": "Load files list",
    "save": "Creating of undo file", "begin": "Begin renaming", "undo": "create undo file",
    "look_in": "Look in:", "name": "File name:", "type": "Files of type:",
    "open_button": "Open", "save_button": "Save", "cancel": "Cancel",
    "up": "Parent Directory", "folder": "Folder", "file": "File", "grip": "Size grip",
    "field_menu": ["Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z", "Cut\tCtrl+X", "Copy\tCtrl+C",
                   "Paste\tCtrl+V", "Delete", "Select All\tCtrl+A"],
}
RUSSIAN = {
    "files": "Файлы", "load": "Загрузить список файлов...", "open": "Загрузка списка файлов",
    "save": "Создание файла отката", "begin": "Начать переименование",
    "undo": "создавать файл отката",
    "look_in": "Перейти к:", "name": "Имя файла:", "type": "Типы файлов:",
    "open_button": "Открыть", "save_button": "Сохранить", "cancel": "Отмена",
    "up": "Родительский каталог", "folder": "Папка", "file": "Файл",
    "grip": "Маркер изменения размера",
    "field_menu": ["Отменить действие\tCtrl+Z", "Повторить действие\tCtrl+Shift+Z",
                   "Вырезать\tCtrl+X", "Копировать\tCtrl+C", "Вставить\tCtrl+V", "Удалить",
                   "Выделить всё\tCtrl+A"],
}


def check_texts(dialog, w, save):
    """The dialog's own texts in the language `w`."""
    for label in (w["look_in"], w["name"], w["type"]):
        dialog.find("label", label)
    dialog.find("push button", w["save_button"] if save else w["open_button"])
    dialog.find("push button", w["cancel"])
    dialog.find("text", w["name"])


def check_field_menu(app, field, w):
    """The context menu of a text field, opened from the keyboard: Qt's texts in the language
    `w`; Esc closes it and leaves the dialog open."""
    field.click()
    field.wait_focused()
    menu = app.context_menu()
    items = [item.name for item in menu.children() if item.role == "menu item"]
    expect_equal(items, w["field_menu"], "the items of the text field's context menu")
    app.desktop.key("Escape")
    wait_until(lambda: not menu.showing, "the context menu to close")
    field.wait_focused()


def check_told(dialog, listing, w, folder, file):
    """What a screen reader is told of the list's rows and of the size grip: each row is a list
    item whose description says whether it is the parent row, a folder or a file."""
    rows = listing.rows()
    told = {name: listing.cell(i).description for i, name in enumerate(rows)}
    expect_equal((told[".."], told[folder], told[file]), (w["up"], w["folder"], w["file"]),
                 "the descriptions of the parent row, a folder and a file")
    dialog.find("filler", w["grip"])


def open_dialog(main, app, w):
    main.menu(w["files"], w["load"])
    return app.window(w["open"])


def row_of(listing, text):
    rows = listing.rows()
    if text not in rows:
        raise Failure(f"no row {text!r} in {rows}")
    return listing.cell(rows.index(text))


def load_row(app, main, listing, text, rename_list, rows):
    """Double-clicks the row `text` of the English open dialog and waits for `rename_list` to
    show the `rows` the file loads."""
    row_of(listing, text).double_click()
    app.wait_window_gone(ENGLISH["open"])
    main.give_keyboard(app.pid)
    wait_equal(rename_list.rows, rows, f"the rename list from {text!r}")


def begin_with_undo(main, app, w):
    undo = main.find("check box", w["undo"])
    if not undo.checked:
        undo.click()
        wait_until(lambda: undo.checked, "the undo box to be checked")
    main.find("push button", w["begin"]).click()
    return app.window(w["save"])


def scenario(desk, args):
    work = desk.path("work")
    os.makedirs(work)
    raw = os.fsencode(work)
    for name in ("a.jpg", "d.jpg"):
        open(os.path.join(work, name), "w").close()
    with open(raw + b"/list\xff.txt", "wb") as f:
        f.write(b"a.jpg\nb.jpg\n")
    with open(raw + b"/run\xff.ubk", "wb") as f:
        f.write(raw + b"/\nd.jpg\nc.jpg\n")
    os.mkdir(raw + b"/bad\xffdir")
    os.mkdir(raw + b"/trip")
    with open(raw + b"/trip/back\xff.ubk", "wb") as f:
        f.write(raw + b"/\na.jpg\nz.jpg\n")
    with open(raw + b"/old\xff.ubk", "wb") as f:
        f.write(b"old")

    app = desk.start(args.program, cwd=work)
    main = app.window(TITLE)
    rename_list = main.find("list", "Rename list")

    # --- A list file and an undo file whose names are not UTF-8, double-clicked --------------
    dialog = open_dialog(main, app, ENGLISH)
    check_texts(dialog, ENGLISH, save=False)
    listing = dialog.find("list", work + "/")
    wait_until(lambda: f"list{BAD}.txt (invalid encoding)" in listing.rows(), "the list file")
    check_told(dialog, listing, ENGLISH, f"bad{BAD}dir (invalid encoding)",
               f"list{BAD}.txt (invalid encoding)")
    desk.step("a list file of a name not UTF-8")
    load_row(app, main, listing, f"list{BAD}.txt (invalid encoding)", rename_list,
             ["a.jpg", "b.jpg"])

    dialog = open_dialog(main, app, ENGLISH)
    dialog.find("text", ENGLISH["name"]).click()
    desk.key("Tab", "Down")  # to "Files of type:", then its next filter: the undo files
    listing = dialog.find("list", work + "/")
    wait_until(lambda: f"run{BAD}.ubk (invalid encoding)" in listing.rows(), "the undo file")
    load_row(app, main, listing, f"run{BAD}.ubk (invalid encoding)", rename_list,
             ["d.jpg", "c.jpg"])

    # --- Russian: the dialogs' texts; the undo file saved into a folder not UTF-8 -------------
    main.menu("Language", "Russian")
    main.find("menu item", RUSSIAN["files"])
    save = begin_with_undo(main, app, RUSSIAN)
    check_texts(save, RUSSIAN, save=True)
    check_field_menu(app, save.find("text", RUSSIAN["name"]), RUSSIAN)
    listing = save.find("list", work + "/")
    wait_until(lambda: f"bad{BAD}dir (invalid encoding)" in listing.rows(), "the folder")
    wait_until(lambda: f"old{BAD}.ubk (invalid encoding)" in listing.rows(), "the old undo file")
    check_told(save, listing, RUSSIAN, f"bad{BAD}dir (invalid encoding)",
               f"old{BAD}.ubk (invalid encoding)")
    desk.step("ru the save dialog")
    row_of(listing, f"bad{BAD}dir (invalid encoding)").double_click()
    save.find("list", f"{work}/bad{BAD}dir/")
    save.find("text", RUSSIAN["name"]).type_into("u")
    desk.key("Return")
    app.wait_window_gone(RUSSIAN["save"])
    main.give_keyboard(app.pid)
    wait_until(lambda: os.path.isfile(raw + b"/bad\xffdir/u.ubk"), "the undo file in bad\\xffdir")
    wait_until(lambda: os.path.isfile(os.path.join(work, "c.jpg")), "d.jpg renamed")

    dialog = open_dialog(main, app, RUSSIAN)
    check_texts(dialog, RUSSIAN, save=False)
    desk.step("ru the open dialog")
    desk.key("Escape")
    app.wait_window_gone(RUSSIAN["open"])
    main.give_keyboard(app.pid)

    # --- English again; an undo file saved onto a file whose name is not UTF-8 ----------------
    main.menu("Язык", "Английский")
    main.find("menu item", ENGLISH["files"])
    dialog = open_dialog(main, app, ENGLISH)  # it opens with the undo files' filter, as left
    check_texts(dialog, ENGLISH, save=False)
    check_field_menu(app, dialog.find("text", ENGLISH["name"]), ENGLISH)
    listing = dialog.find("list", work + "/")
    wait_until(lambda: f"run{BAD}.ubk (invalid encoding)" in listing.rows(), "the undo file")
    load_row(app, main, listing, f"run{BAD}.ubk (invalid encoding)", rename_list,
             ["d.jpg", "c.jpg"])
    os.rename(os.path.join(work, "c.jpg"), os.path.join(work, "d.jpg"))
    save = begin_with_undo(main, app, ENGLISH)
    check_texts(save, ENGLISH, save=True)
    save.find("list", f"{work}/bad{BAD}dir/")  # it opens where it was left, a folder not UTF-8
    desk.step("en the save dialog")
    save.find("push button", "Parent Directory").click()
    listing = save.find("list", work + "/")
    wait_until(lambda: f"old{BAD}.ubk (invalid encoding)" in listing.rows(), "the old undo file")
    row_of(listing, f"old{BAD}.ubk (invalid encoding)").click()
    field = save.find("text", ENGLISH["name"])
    wait_equal(lambda: field.text, f"old{BAD}.ubk", "the name picked")
    field.click()
    desk.key("Return")
    app.wait_window_gone(ENGLISH["save"])
    main.give_keyboard(app.pid)
    wait_until(lambda: os.path.isfile(os.path.join(work, "c.jpg")), "d.jpg renamed again")
    with open(raw + b"/old\xff.ubk", "rb") as f:
        written = f.read()
    if b"d.jpg" not in written:
        raise Failure(f"the undo file old\\xff.ubk holds {written[:80]!r}")
    made = sorted(n for n in os.listdir(raw) if b"\xef\xbf\xbd" in n)
    expect_equal(made, [], "files named with U+FFFD's bytes")

    # --- The list follows its folder; hidden files and every file one step away --------------
    dialog = open_dialog(main, app, ENGLISH)
    listing = dialog.find("list", work + "/")
    dialog.find("text", ENGLISH["name"]).click()
    desk.key("Tab", "Down")  # the last filter: "All Files (*)"
    wait_until(lambda: "a.jpg" in listing.rows() and "c.jpg" in listing.rows(),
               "every file under All Files")
    open(os.path.join(work, ".hidden.ubk"), "w").close()
    desk.key("ctrl+h")
    wait_until(lambda: ".hidden.ubk" in listing.rows(), "the hidden file after Ctrl+H")
    desk.step("en the open dialog, every file, hidden ones too")
    desk.key("ctrl+h")
    wait_until(lambda: ".hidden.ubk" not in listing.rows(), "the hidden file hidden again")
    wait_until(lambda: f"run{BAD}.ubk (invalid encoding)" in listing.rows(), "the list")
    started = time.monotonic()
    open(os.path.join(work, "made.ubk"), "w").close()
    wait_until(lambda: "made.ubk" in listing.rows(), "the file made to show")
    shown = time.monotonic() - started
    started = time.monotonic()
    os.remove(os.path.join(work, "made.ubk"))
    wait_until(lambda: "made.ubk" not in listing.rows(), "the file removed to go")
    gone = time.monotonic() - started
    print(f"a file made showed after {shown:.2f} s, one removed went after {gone:.2f} s")
    desk.step("the list followed its folder")
    desk.key("Escape")
    app.wait_window_gone(ENGLISH["open"])
    main.give_keyboard(app.pid)

    # --- Completion, home and a new folder, once each -----------------------------------------
    dialog = open_dialog(main, app, ENGLISH)
    listing = dialog.find("list", work + "/")
    wait_until(lambda: f"old{BAD}.ubk (invalid encoding)" in listing.rows(), "the old undo file")
    field = dialog.find("text", ENGLISH["name"])
    field.click()
    field.wait_focused()
    desk.key("ctrl+a")
    desk.type("OL")  # any case
    desk.step("en a name completed")
    desk.key("Down", "Return")  # the popup's one row, into the field
    wait_equal(lambda: field.text, f"old{BAD}.ubk (invalid encoding)", "the name completed")
    desk.key("Return")
    app.wait_window_gone(ENGLISH["open"])
    main.give_keyboard(app.pid)
    # The undo file of the last run: c.jpg back to d.jpg.
    wait_equal(rename_list.rows, ["c.jpg", "d.jpg"], "the rename list from the completed name")

    home = desk.path("app0", "home")
    dialog = open_dialog(main, app, ENGLISH)
    look_in = dialog.find("combo box", work + "/")  # told by its value, the folder
    look_in.click()
    desk.key("F4")
    places = look_in.find("list")  # the places' list, shown
    wait_until(lambda: places.row_count() >= 2, "home and the root in the places' list")
    desk.key("Home", "Return")  # home comes first
    listing = dialog.find("list", home + "/")
    desk.step("en home from Look in")
    dialog.find("push button", "Create New Folder").click()
    wait_until(lambda: "New Folder" in dialog.find("list", home + "/").rows(),
               "the new folder listed")
    if not os.path.isdir(os.path.join(home, "New Folder")):
        raise Failure("no folder New Folder in the home folder")
    # Its row is open for a name as it becomes the current row; Return gives it the name typed.
    wait_equal(listing.current_row, listing.rows().index("New Folder"),
               "the new folder as the current row")
    desk.step("en a new folder to name")
    desk.type("Trip")
    desk.key("Return")
    wait_until(lambda: "Trip" in listing.rows() and "New Folder" not in listing.rows(),
               "the new folder renamed Trip")
    if not os.path.isdir(os.path.join(home, "Trip")):
        raise Failure("no folder Trip in the home folder")
    wait_until(lambda: listing.focused, "the list to have the keyboard")
    desk.key("Return")  # the folder renamed is the current row
    dialog.find("list", home + "/Trip/")
    desk.step("en a new folder named and entered")
    desk.key("Escape")
    app.wait_window_gone(ENGLISH["open"])
    main.give_keyboard(app.pid)

    # A path typed is completed from the folder it leads to, a name not UTF-8 as its bytes.
    dialog = open_dialog(main, app, ENGLISH)
    field = dialog.find("text", ENGLISH["name"])
    field.click()
    field.wait_focused()
    desk.key("ctrl+a")
    desk.type(work + "/trip/B")
    desk.step("en a path completed")
    desk.key("Down", "Return")
    wait_equal(lambda: field.text, f"{work}/trip/back{BAD}.ubk (invalid encoding)",
               "the path completed")
    desk.key("Return")
    app.wait_window_gone(ENGLISH["open"])
    main.give_keyboard(app.pid)
    wait_equal(rename_list.rows, ["a.jpg", "z.jpg"], "the rename list from the completed path")

    main.menu(ENGLISH["files"], "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__))
