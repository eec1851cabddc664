#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The whole use, as a person goes through it, in English and then in Russian.

Each pass starts the program afresh in a folder of its own (the Russian one switches the
language first), chooses photos in the chooser (folder list, file mask, "Apply filter", check
marks, "OK"), fills the new names from a number mask, retypes one of them in place, runs with
an undo file named in the save dialog, reads "Details...", checks the disk, loads the undo file
and runs it back, and checks that every name is back. The English pass goes by the keyboard
wherever the windows give keys (tab order, Enter, Space); the Russian pass does the same steps
with the pointer, so both ways are walked. Names are typed in ASCII only (xdotool's typing of
Cyrillic is not to be trusted); Cyrillic names that need no typing are made on disk.

With --docs DIR the pictures of the three windows in both languages are kept in DIR; --lang en
or --lang ru walks one pass alone.
"""

import os
import re
import shutil
import sys
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, expect_equal, wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"

# What the windows say, in each language.
ENGLISH = {
    "files": "Files", "choose": "Choose files for renaming...", "load": "Load files list...",
    "close": "Close the program", "language": "Language",
    "chooser": "Choose files for renaming", "apply": "Apply filter",
    "fill": "fill in the list", "undo": "create undo file", "begin": "Begin renaming",
    "details": "Details...", "renamed": "Renamed:", "of": "of", "next": "Next name:",
    "save": "Creating of undo file", "open": "Load files list",
    "results": "Results of renaming", "heading": "Results of renaming in the folder ",
    # In the order they stand on the screen, left to right.
    "groups": ("Files for renaming", "Renamed files", "Can not to rename", "Files do not exist"),
    "total": "Total:", "hint": "Total: {}\r\nChecked: {}", "taken": "The new name is taken",
    "save_filter": "Undo files (*.ubk)",
    "prompt": "--------\\\\ You should choose a files for renaming //--------",
    # What a screen reader calls the lists and fields.
    "check_list": "Files", "folder_list": "Folders", "file_mask": "File mask",
    "rename_list": "Rename list", "number_mask": "Number mask", "editor": "New name",
    "file_name": "File name:",  # the file dialogs' field, in Qt's own translation
}
RUSSIAN = {
    "files": "Файлы", "choose": "Выбрать файлы для переименования...",
    "load": "Загрузить список файлов...", "close": "Закрыть программу", "language": "Язык",
    "chooser": "Выбор файлов для переименования", "apply": "Применить фильтр",
    "fill": "заполнить список", "undo": "создавать файл отката",
    "begin": "Начать переименование", "details": "Подробно...", "renamed": "Переименовано:",
    "of": "из", "next": "След. имя:",
    "save": "Создание файла отката", "open": "Загрузка списка файлов",
    "results": "Результаты переименования",
    "heading": "Результаты переименования по директории ",
    "groups": ("Для переименования", "Переименованные", "Нельзя переименовать", "Не существует"),
    "total": "Всего:", "hint": "Всего: {}\r\nВыделено: {}", "taken": "Новое имя уже занято",
    "save_filter": "Файлы отката (*.ubk)",
    "prompt": "-------\\\\ Вы должны выбрать файлы для переименования //--------",
    "check_list": "Файлы", "folder_list": "Папки", "file_mask": "Маска файлов",
    "rename_list": "Список переименования", "number_mask": "Маска нумерации",
    "editor": "Новое имя",
    "file_name": "Имя файла:",
}


@dataclass
class Pass:
    """One walk through the program, and what it must lead to."""
    lang: str
    words: dict
    keyboard: bool           # by the keyboard where the windows give keys, else the pointer
    folder: str              # the prepared folder, reached from its parent with the folder list
    sibling: str             # another folder beside it
    subfolder: str           # a folder inside it, with a photo of its own
    photos: list             # match the file mask
    others: list             # do not match it
    file_mask: str
    unchecked: str           # a photo left unchecked
    number_mask: str
    filled: list             # the new names the number mask gives, in list order
    retyped: tuple           # (pair, new name) typed in place over the filled one
    taken: str               # a file already there under one of the new names
    deleted: str             # a checked photo deleted behind the program's back before the run
    renamed: dict            # old name -> the name it has after the run
    undo_name: str           # typed into the save dialog, without the extension
    docs_suffix: str = ""
    chosen: list = field(init=False)

    def __post_init__(self):
        self.chosen = [p for p in self.photos if p != self.unchecked]


PASSES = [
    Pass(lang="en", words=ENGLISH, keyboard=True,
         folder="Holiday", sibling="Other", subfolder="Album",
         photos=["IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.JPG", "IMG_0004.jpg", "IMG_0005.jpg",
                 "IMG_0006.jpg"],
         others=["clip.mp4", "IMG_0007.png", "notes.txt"],
         file_mask="IMG_*.jpg", unchecked="IMG_0005.jpg",
         number_mask="Rome 001",
         filled=["Rome 001", "Rome 002", "Rome 003", "Rome 004", "Rome 005"],
         retyped=(1, "Colosseum"), taken="Rome 004.jpg", deleted="IMG_0006.jpg",
         renamed={"IMG_0001.jpg": "Rome 001.jpg", "IMG_0002.jpg": "Colosseum.jpg",
                  "IMG_0003.JPG": "Rome 003.JPG"},
         undo_name="holiday"),
    Pass(lang="ru", words=RUSSIAN, keyboard=False,
         folder="Отпуск", sibling="Разное", subfolder="Альбом",
         photos=["DSC_0101.jpg", "DSC_0102.JPG", "DSC_0103.jpg", "DSC_0104.jpg", "DSC_0105.jpg",
                 "DSC_0106.jpg"],
         others=["DSC_0107.png", "заметки.txt", "Кремль.mov"],
         file_mask="DSC_*.jpg", unchecked="DSC_0103.jpg",
         number_mask="Moskva 01",
         filled=["Moskva 01", "Moskva 02", "Moskva 03", "Moskva 04", "Moskva 05"],
         retyped=(3, "Kreml"), taken="Moskva 02.JPG", deleted="DSC_0104.jpg",
         renamed={"DSC_0101.jpg": "Moskva 01.jpg", "DSC_0105.jpg": "Kreml.jpg",
                  "DSC_0106.jpg": "Moskva 05.jpg"},
         undo_name="otpusk", docs_suffix="-ru"),
]


def listing(folder):
    """The folder's names, those of its subfolders' files as "sub/name"."""
    names = []
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            names += [f"{name}/{inner}" for inner in os.listdir(path)]
        else:
            names.append(name)
    return sorted(names)


def check_contents(folder, names):
    """Every file holds its first name: a file that got another's name would show."""
    for old, now in names.items():
        with open(os.path.join(folder, now), encoding="utf-8") as f:
            expect_equal(f.read(), old, f"the content of {now}")


def prepare(p, parent):
    folder = os.path.join(parent, p.folder)
    os.makedirs(os.path.join(folder, p.subfolder))
    os.makedirs(os.path.join(parent, p.sibling))
    for name in p.photos + p.others + [p.taken, os.path.join(p.subfolder, p.photos[0])]:
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(name)
    return folder + "/"


def tab_past_the_links(desk, main):
    """From "create undo file", Tab goes over the two contact links before "Begin renaming"."""
    for pattern in (r"[^ ]+@[^ ]+", r"https?://.+"):
        press(desk, "Tab", main.find("link", re.compile(pattern)))


def press(desk, key, node):
    """One key, and where the keyboard must be after it: walks the tab order as a person does."""
    desk.key(key)
    node.wait_focused()


def run_pass(desk, args, p):
    w = p.words
    parent = desk.path(p.lang)
    os.mkdir(parent)
    folder = prepare(p, parent)
    before = listing(folder)
    docs = args.docs

    # The program starts in the folder's parent: the chooser shows it first.
    app = desk.start(args.program, cwd=parent)
    main = app.window(TITLE)
    if p.lang == "ru":
        main.menu("Language", "Russian")
        main.find("menu item", w["files"])
    main.find("label", w["prompt"])
    desk.step(f"{p.lang} main window at start")

    # --- The chooser -------------------------------------------------------------------------
    main.menu(w["files"], w["choose"])
    chooser = app.window(w["chooser"])
    files = chooser.find("list", w["check_list"])
    folders = chooser.find("list", w["folder_list"])
    ok = chooser.find("push button", "OK")
    files.wait_focused()
    expect_equal(files.row_count(), 0, "files listed in the folder the program started in")
    if ok.enabled:
        raise Failure('"OK" is enabled in a folder without files')
    rows = folders.rows()
    expect_equal(rows[-3], os.path.basename(parent), "the folder list's current folder")
    expect_equal(sorted(rows[-2:]), sorted([p.folder, p.sibling]), "the subfolders listed")
    desk.step(f"{p.lang} chooser at first showing")

    target = rows.index(p.folder)
    if p.keyboard:
        # Check list, drive box, folder list; Enter opens a folder while "OK" is disabled.
        press(desk, "Tab", chooser.find("combo box"))
        press(desk, "Tab", folders)
        folders.key_to_row(target)
        desk.key("Return")
    else:
        folders.cell(target).double_click()
    wait_equal(lambda: sorted(files.rows()), sorted(p.photos + p.others + [p.taken]),
               "the files of the prepared folder (its subfolder not among them)")
    expect_equal(folders.rows()[-1], p.subfolder, "the folder list's last row, the subfolder")
    ok.wait_enabled()
    desk.step(f"{p.lang} chooser in the prepared folder")

    mask = chooser.find("text", w["file_mask"])
    if p.keyboard:
        # The file list hidden under the check list is not in the way.
        press(desk, "Tab", mask)
        desk.key("ctrl+a")
        desk.type(p.file_mask)
        wait_equal(lambda: mask.text, p.file_mask, "the file mask typed")
        press(desk, "Tab", chooser.find("push button", w["apply"]))
        desk.key("space")
    else:
        mask.type_into(p.file_mask)
        chooser.find("push button", w["apply"]).click()
    wait_equal(files.rows, sorted(p.photos, key=str.lower), "the files the mask lets through")
    desk.step(f"{p.lang} file mask applied")

    names = files.rows()
    wanted = [names.index(name) for name in p.chosen]
    # The first mark by a click on its box, the others by Space on the current row.
    files.cell(wanted[0]).click_at(9)
    wait_until(lambda: files.cell(wanted[0]).checked, "the mark clicked on")
    if not p.keyboard:
        # A click on a row's text only makes it the current row.
        files.cell(names.index(p.unchecked)).click()
        wait_until(lambda: files.current_row() == names.index(p.unchecked), "the row clicked")
        if files.cell(names.index(p.unchecked)).checked:
            raise Failure("a click on a row's text toggled its mark")
    for row in wanted[1:]:
        files.key_to_row(row)
        desk.key("space")
        wait_until(lambda: files.cell(row).checked, f"the mark of row {row} by Space")
    expect_equal(files.checked_rows(), wanted, "the rows checked")
    expect_equal(app.tooltip(files), w["hint"].format(len(names), len(wanted)),
                 "the count hint of the check list")
    app.rest_pointer()
    desk.step(f"{p.lang} files checked")
    if docs:
        chooser.screenshot(os.path.join(docs, f"chooser{p.docs_suffix}.png"))

    files.wait_focused()
    desk.key("Return")  # the check list holds the focus: Enter is "OK"
    app.wait_window_gone(w["chooser"])
    main.give_keyboard(app.pid)

    # --- The main window: fill, retype ---------------------------------------------------------
    rename_list = main.find("list", w["rename_list"])
    wait_equal(rename_list.rows, [row for name in p.chosen for row in (name, "")],
               "the rename list after OK")
    expect_equal(main.find("label", folder).description, folder, "the folder caption's tooltip")
    expect_equal(main.label_right_of(w["of"]), str(len(p.chosen)), "the file count")
    expect_equal(main.label_right_of(w["renamed"]), "0", "the renamed count")
    begin = main.find("push button", w["begin"])
    details = main.find("push button", w["details"])
    begin.wait_enabled()
    if details.enabled:
        raise Failure('"Details..." is enabled before any run')

    number = main.find("text", w["number_mask"])
    fill = main.find("push button", w["fill"])
    if p.keyboard:
        rename_list.wait_focused()
        press(desk, "Tab", number)  # the hidden editor is skipped
        desk.type(p.number_mask)
        wait_equal(lambda: number.text, p.number_mask, "the number mask typed")
    else:
        number.type_into(p.number_mask)
    wait_equal(lambda: main.label_right_of(w["next"]), p.filled[1], "the next name")
    if p.keyboard:
        press(desk, "Tab", fill)
        desk.key("space")
    else:
        fill.click()
    wait_equal(rename_list.rows, [row for pair in zip(p.chosen, p.filled) for row in pair],
               "the rename list after the fill")
    desk.step(f"{p.lang} list filled from the number mask")

    pair, new_name = p.retyped
    row = 2 * pair + 1
    if p.keyboard:
        press(desk, "shift+Tab", number)
        press(desk, "shift+Tab", rename_list)
        rename_list.key_to_row(row)
        desk.key("Return")
    else:
        rename_list.cell(row).double_click()
    editor = main.find("text", w["editor"])
    editor.wait_focused()
    expect_equal(editor.text, p.filled[pair], "the editor's text when it opens")
    if rename_list.enabled:
        raise Failure("the rename list takes input while the editor is open")
    desk.type(new_name)  # the whole old name is selected: typing replaces it
    wait_equal(lambda: editor.text, new_name, "the name typed in place")
    desk.step(f"{p.lang} a new name typed in place")
    desk.key("Return")
    wait_until(lambda: not editor.showing, "the editor to close")
    rename_list.wait_focused()
    expect_equal(rename_list.current_row(), row, "the current row after the edit")
    targets = list(p.filled)
    targets[pair] = new_name
    pairs = [row for pair in zip(p.chosen, targets) for row in pair]
    expect_equal(rename_list.rows(), pairs, "the rename list after the edit")

    undo = main.find("check box", w["undo"])
    if p.keyboard:
        press(desk, "Tab", number)
        press(desk, "Tab", fill)
        press(desk, "Tab", undo)
        desk.key("space")
    else:
        undo.click()
    wait_until(lambda: undo.checked, '"create undo file" to be checked')
    app.rest_pointer()
    desk.step(f"{p.lang} ready to run")
    if docs:
        main.screenshot(os.path.join(docs, f"main-window{p.docs_suffix}.png"))

    # --- The run, with the undo file ---------------------------------------------------------
    os.remove(os.path.join(folder, p.deleted))  # meanwhile, another program deleted a photo
    if p.keyboard:
        tab_past_the_links(desk, main)
        press(desk, "Tab", begin)
        desk.key("space")
    else:
        begin.click()
    save = app.window(w["save"])
    save.find("combo box", w["save_filter"])
    save.find("text", w["file_name"]).type_into(os.path.join(parent, p.undo_name))
    desk.step(f"{p.lang} undo file named")
    desk.key("Return")
    app.wait_window_gone(w["save"])
    main.give_keyboard(app.pid)
    details.wait_enabled()
    expect_equal(main.label_right_of(w["renamed"]), str(len(p.renamed)), "the renamed count")
    expect_equal(main.label_right_of(w["of"]), str(len(p.chosen)), "the file count after the run")
    undo_path = os.path.join(parent, p.undo_name + ".ubk")
    if not os.path.isfile(undo_path):
        raise Failure(f"no undo file at {undo_path}; the parent holds {os.listdir(parent)}")
    desk.step(f"{p.lang} run done")

    # --- "Details..." --------------------------------------------------------------------------
    if p.keyboard:
        press(desk, "Tab", details)
        desk.key("space")
    else:
        details.click()
    results = app.window(w["results"])
    results.find("label", w["heading"] + folder)
    handled = sorted(p.chosen, key=str.lower)
    not_renamed = [n for n in handled if n not in p.renamed and n != p.deleted]
    expected = {
        w["groups"][0]: handled,
        w["groups"][1]: [n for n in handled if n in p.renamed],
        w["groups"][2]: not_renamed,
        w["groups"][3]: [p.deleted],
    }
    groups = [results.find("panel", caption) for caption in w["groups"]]
    lefts = [g.extents[0] for g in groups]
    expect_equal(lefts, sorted(lefts), "the groups stand left to right in this order")
    for caption, group in zip(w["groups"], groups):
        expect_equal(group.find("list").rows(), expected[caption], f'the rows of "{caption}"')
        expect_equal(group.label_right_of(w["total"]), str(len(expected[caption])),
                     f'the total of "{caption}"')
    cannot = groups[2].find("list")
    expect_equal(app.tooltip(cannot.cell(0)), w["taken"], "why the pair was not renamed")
    # Esc closes nothing here; the tooltip above was shown after it, so it has been handled.
    desk.key("Escape")
    app.tooltip(cannot.cell(0))
    results.find("panel", w["groups"][0])
    app.rest_pointer()
    desk.step(f"{p.lang} results window")
    if docs:
        results.screenshot(os.path.join(docs, f"results{p.docs_suffix}.png"))
    results.close_box(app.pid)
    app.wait_window_gone(w["results"])
    main.give_keyboard(app.pid)

    after = sorted([p.renamed.get(n, n) for n in before if n != p.deleted])
    expect_equal(listing(folder), after, "the folder after the run")
    check_contents(folder, p.renamed)

    # --- Back: load the undo file and run it without one ------------------------------------
    main.menu(w["files"], w["load"])
    opened = app.window(w["open"])
    opened.find("text", w["file_name"]).type_into(undo_path)
    desk.key("Return")
    app.wait_window_gone(w["open"])
    main.give_keyboard(app.pid)
    # The latest rename first, so that chains and swaps turn back too.
    back = [row for old in reversed(p.chosen) if old in p.renamed for row in (p.renamed[old], old)]
    wait_equal(rename_list.rows, back, "the rename list loaded from the undo file")
    expect_equal(main.find("label", folder).description, folder, "the folder from the undo file")
    expect_equal(main.label_right_of(w["of"]), str(len(p.renamed)), "the file count loaded")
    if details.enabled:
        raise Failure('"Details..." is enabled after loading an undo file')
    if p.keyboard:
        # "Details..." had the keyboard; disabled by the load, it passed it on to the list.
        rename_list.wait_focused()
        press(desk, "Tab", number)
        press(desk, "Tab", fill)
        press(desk, "Tab", undo)
        desk.key("space")
    else:
        undo.click()
    wait_until(lambda: not undo.checked, '"create undo file" to be unchecked')
    desk.step(f"{p.lang} undo file loaded")
    if p.keyboard:
        tab_past_the_links(desk, main)
        press(desk, "Tab", begin)
        desk.key("space")
    else:
        begin.click()
    details.wait_enabled()
    expect_equal(main.label_right_of(w["renamed"]), str(len(p.renamed)), "renamed back")
    desk.step(f"{p.lang} run back")
    expect_equal(listing(folder), sorted(n for n in before if n != p.deleted),
                 "the folder after the run back")
    check_contents(folder, {n: n for n in before if n != p.deleted})
    expect_equal(sorted(os.listdir(parent)), sorted([p.folder, p.sibling, p.undo_name + ".ubk"]),
                 "the folder's parent: nothing written but the undo file")

    main.menu(w["files"], w["close"])
    expect_equal(app.wait_exit(), 0, "the exit status")
    shutil.rmtree(parent)


def scenario(desk, args):
    if args.docs:
        os.makedirs(args.docs, exist_ok=True)
    for p in PASSES:
        if args.lang in (None, p.lang):
            run_pass(desk, args, p)


def options(parser):
    # CTest runs each pass as a test of its own, side by side.
    parser.add_argument("--lang", choices=[p.lang for p in PASSES], default=None,
                        help="only the pass in this language (default: both, one after the other)")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0], options=options))
