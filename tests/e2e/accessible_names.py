#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What a screen reader calls the lists and fields follows the interface language: English at
the start, Russian after "Russian", English again after "English"."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal  # noqa: E402

TITLE = "Brismont 2.0e"

# (role, English, Russian) of every named list and field, by window.
MAIN = [
    ("list", "Rename list", "Список переименования"),
    ("text", "Number mask", "Маска нумерации"),
    ("text", "New name", "Новое имя"),  # the hidden in-place editor
]
CHOOSER = [
    ("list", "Files", "Файлы"),
    ("list", "Folders", "Папки"),
    ("list", "File list", "Список файлов"),  # the file list under the check list
    ("text", "File mask", "Маска файлов"),
]
# The drive box has its name too, but Qt on Linux gives a combo box its current text as its name.
WORDS = {
    False: {"files": "Files", "choose": "Choose files for renaming...", "language": "Language",
            "russian": "Russian", "english": "English", "chooser": "Choose files for renaming",
            "cancel": "cancel"},
    True: {"files": "Файлы", "choose": "Выбрать файлы для переименования...", "language": "Язык",
           "russian": "Русский", "english": "Английский",
           "chooser": "Выбор файлов для переименования", "cancel": "отмена"},
}


def names_of(window, role):
    """The accessible names of the window's widgets of one role, hidden ones too."""
    return sorted(node.name for node in window.find_all(role, showing=False))


def expect_names(window, table, russian, where):
    for role in sorted({role for role, _, _ in table}):
        want = sorted(ru if russian else en for r, en, ru in table if r == role)
        got = [name for name in names_of(window, role) if name]
        missing = [name for name in want if name not in got]
        if missing:
            raise Failure(f"{where}, {'Russian' if russian else 'English'}: no {role} named "
                          f"{missing}; the {role}s are named {got}")
        expect_equal([name for name in got if name in {en for _, en, _ in table} |
                      {ru for _, _, ru in table}], want, f"{where}: the {role}s named")


def check(app, main, russian, desk):
    w = WORDS[russian]
    desk.step(f"the names in {'Russian' if russian else 'English'}")
    expect_names(main, MAIN, russian, "main window")
    main.menu(w["files"], w["choose"])
    chooser = app.window(w["chooser"])
    expect_names(chooser, CHOOSER, russian, "chooser")
    chooser.find("push button", w["cancel"]).click()
    app.wait_window_gone(w["chooser"])
    main.give_keyboard(app.pid)


def scenario(desk, args):
    app = desk.start(args.program)
    main = app.window(TITLE)
    check(app, main, False, desk)
    main.menu(WORDS[False]["language"], WORDS[False]["russian"])
    main.find("menu item", WORDS[True]["files"])
    check(app, main, True, desk)
    main.menu(WORDS[True]["language"], WORDS[True]["english"])
    main.find("menu item", WORDS[False]["files"])
    check(app, main, False, desk)
    main.menu(WORDS[False]["files"], "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0]))
