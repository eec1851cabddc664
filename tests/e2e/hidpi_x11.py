#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""On an X server of twice the density (Xvfb at 192 dpi, "Xft.dpi: 192" in the root window's
resources, as desktops set it) the windows are twice as large, drawn the same, nothing clipped.

The same program runs beside it on a 96-dpi server (this script again, in a child process: one
accessibility bus per process). Both go through the main window and the chooser in English and
in Russian, then through the results window of a run in both. Compared with 96 dpi times the factor (2 at 192 dpi, 1.5 at 144): the X window's
size in real pixels (770 x 642 for the main window at 192 dpi); every widget's place as the
accessibility bus gives it (in Qt's own units, so the same layout); and, in real pixels of a
picture of the screen, the box of every text of a label, button, check box, group box title
and menu title: each stands at its 96-dpi place times the factor and is as large, so none lost
a part to clipping or is drawn at another size. A text is told from its widget's background as
the pixels that differ from the background colour of their row, less the lines and edges that
run through the whole widget (frames).
"""

import json
import os
import subprocess
import sys
import tempfile
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import Failure, Skip  # noqa: E402

TITLE = "Brismont 2.0e"
SCREEN = (1920, 1200)
WORDS = {
    "en": {"files": "Files", "choose": "Choose files for renaming...", "language": "Language",
           "russian": "Russian", "chooser": "Choose files for renaming", "cancel": "cancel",
           "details": "Details...", "results": "Results of renaming"},
    "ru": {"files": "Файлы", "choose": "Выбрать файлы для переименования...", "language": "Язык",
           "english": "Английский", "chooser": "Выбор файлов для переименования",
           "cancel": "отмена", "select_all": "Выделить все", "begin": "Начать переименование",
           "details": "Подробно...", "results": "Результаты переименования"},
}
# The files of the folder the program starts in: the chooser lists them, and a run over them
# fills the results window (with no new names, none is renamed).
FILES = ("IMG_0001.jpg", "IMG_0002.jpg", "Рим.jpg")
# The widgets whose text is measured; the others (lists, the drive box, edit fields) show
# names of the folders the run happens to be in.
TEXT_ROLES = ("label", "link", "push button", "check box", "panel", "menu item")
PLACED_ROLES = TEXT_ROLES + ("list", "text", "combo box", "progress bar", "frame", "menu bar")
# The text of a group box is its title, on its top edge: a strip that high.
TITLE_STRIP = 14
# A push button's frame and rounded corners: so far inside its edge.
BUTTON_INSET = 3
# Ink differs from the row's background by more than this (sum over red, green and blue).
INK = 90
# A background changes by less than this (the same sum) from the top of a widget to its bottom.
GRADIENT = 40
# Allowed drift between a place or text width at the factor and the 96-dpi one times the
# factor: font hinting rounds differently at each size. A clipped text loses at least a
# character, some 10 pixels at 2x.
SLACK = 3
WIDTH_SLACK = 0.05


def options(parser):
    parser.add_argument("--dpi", type=int, default=192, help="the density to check (144, 192)")
    parser.add_argument("--picture", default=None,
                        help="keep a picture of the main window at that density in this file")
    parser.add_argument("--measure-into", default=None,
                        help="only measure, and write what was measured as JSON into this file")


def make_desktop(name, artifacts, args):
    for tool, package in (("Xvfb", "xvfb"), ("xrdb", "x11-xserver-utils")):
        if desktop.shutil.which(tool) is None:
            raise Skip(f"{tool} not found (Debian package {package})")
    dpi = 96 if args.measure_into else args.dpi
    return desktop.Desktop(name, artifacts, size=SCREEN, dpi=dpi, resources=f"Xft.dpi: {dpi}\n",
                           scale=dpi / 96)


def _distance(p, q):
    return sum(abs(a - b) for a, b in zip(p, q))


class Screen:
    """One picture of the whole screen, as RGB bytes."""

    def __init__(self, desk):
        width, height = desk.size
        raw = subprocess.run(["import", "-display", desk.env["DISPLAY"], "-window", "root",
                              "-depth", "8", "rgb:-"], capture_output=True, check=True,
                             timeout=desktop.TIMEOUT).stdout
        if len(raw) != width * height * 3:
            raise Failure(f"the screen picture has {len(raw)} bytes, not {width}x{height}x3")
        self.raw, self.width, self.height = raw, width, height

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return self.raw[at], self.raw[at + 1], self.raw[at + 2]

    def ink_box(self, x0, y0, x1, y1):
        """The box (x0, y0, x1, y1) of the text drawn in that part of the screen, or None."""
        x0, y0 = max(x0, 0), max(y0, 0)
        x1, y1 = min(x1, self.width), min(y1, self.height)
        if x1 - x0 < 2 or y1 - y0 < 2:
            return None
        rows = [[self.pixel(x, y) for x in range(x0, x1)] for y in range(y0, y1)]
        # The widget's colour, and per row the colour near it that the row has most: a
        # gradient fill changes it a little from row to row, while a text's underline may
        # cover most of its row.
        widget = Counter(p for row in rows for p in row).most_common(1)[0][0]
        ink = []
        for row in rows:
            near_widget = [p for p in row if _distance(p, widget) <= GRADIENT]
            background = Counter(near_widget).most_common(1)[0][0] if near_widget else widget
            ink.append([_distance(p, background) > INK for p in row])
        width, height = x1 - x0, y1 - y0
        # Lines through (nearly) the whole widget are its frame, not its text.
        lines = [r for r in range(height) if 0 < sum(ink[r]) < 0.8 * width]
        columns = [c for c in range(width)
                   if 0 < sum(ink[r][c] for r in range(height)) < 0.8 * height]
        hits = [(c, r) for r in lines for c in columns if ink[r][c]]
        if not hits:
            return None
        xs, ys = [c for c, _ in hits], [r for _, r in hits]
        return x0 + min(xs), y0 + min(ys), x0 + max(xs) + 1, y0 + max(ys) + 1


def top_level_geometry(desk, app, window, scale):
    """The X window of `window` on the screen, in real pixels: (x, y, width, height)."""
    x, y, _, _ = window.extents
    for xid in desk.windows_of(app.pid):
        gx, gy, gw, gh = desk.window_geometry(xid)
        if abs(gx - x * scale) <= 1 and abs(gy - y * scale) <= 1 and gw < desk.size[0]:
            return gx, gy, gw, gh
    raise Failure(f"no X window of the program at {x * scale}, {y * scale}")


def measure(desk, app, window, scale, folder=None):
    """`measure_once` until two measures in a row agree: a window that has just shown may not
    be painted in full yet."""
    last = measure_once(desk, app, window, scale, folder)
    for _ in range(10):
        now = measure_once(desk, app, window, scale, folder)
        if now == last:
            return now
        last = now
    raise Failure(f"{window!r} kept changing while it was measured")


def measure_once(desk, app, window, scale, folder=None):
    """What the window shows, relative to its top left corner in real pixels: the X window's
    size, and per widget its place and the box of its text. A text naming `folder` (which
    differs from run to run) is placed but not measured."""
    geometry = top_level_geometry(desk, app, window, scale)
    wx, wy = geometry[0], geometry[1]
    ax, ay, _, _ = window.extents  # the same corner as the program counts it
    screen = Screen(desk)
    widgets = []
    seen = Counter()
    for node in window._walk():
        role = node.role
        if role not in PLACED_ROLES or not node.showing:
            continue
        name = node.name if role in TEXT_ROLES else ""
        measured = bool(name)
        if folder and folder in name:
            name, measured = name.replace(folder, "FOLDER/"), False
        seen[(role, name)] += 1
        x, y, w, h = node.extents
        # Accessibility counts in the program's own units; the screen in real pixels.
        place = [round((x - ax) * scale), round((y - ay) * scale), round(w * scale),
                 round(h * scale)]
        text = None
        if measured:
            inset = round(BUTTON_INSET * scale) if role == "push button" else 0
            bottom = TITLE_STRIP if role == "panel" else h
            box = screen.ink_box(wx + place[0] + inset, wy + place[1] + inset,
                                 wx + place[0] + place[2] - inset,
                                 wy + place[1] + round(bottom * scale) - inset)
            text = None if box is None else [box[0] - wx, box[1] - wy, box[2] - wx, box[3] - wy]
        widgets.append({"role": role, "name": name, "nth": seen[(role, name)], "place": place,
                        "text": text})
    return {"size": list(geometry[2:]), "widgets": widgets}


def walk_windows(desk, args, scale):
    """Measures the main window and the chooser in English, then in Russian; then, after a run,
    the results window in Russian and in English."""
    folder = desk.path("photos")
    os.makedirs(folder)
    for name in FILES:
        open(os.path.join(folder, name), "wb").close()
    app = desk.start(args.program, cwd=folder)
    main = app.window(TITLE)
    seen = {}
    for language in ("en", "ru"):
        w = WORDS[language]
        desk.step(f"the main window in {language}")
        app.rest_pointer()
        seen[f"main/{language}"] = measure(desk, app, main, scale)
        if language == "en" and args.picture:
            x, y, width, height = top_level_geometry(desk, app, main, scale)
            desk.screenshot(args.picture, (x, y, width, height))
        desk.step(f"the chooser in {language}")
        main.menu(w["files"], w["choose"])
        chooser = app.window(w["chooser"])
        chooser.find("push button", w["cancel"])
        app.rest_pointer()
        seen[f"chooser/{language}"] = measure(desk, app, chooser, scale)
        chooser.find("push button", w["cancel"]).click()
        app.wait_window_gone(w["chooser"])
        main.give_keyboard(app.pid)
        if language == "en":
            main.menu(w["language"], w["russian"])
            main.find("menu item", WORDS["ru"]["files"])

    desk.step("a run in ru")
    w = WORDS["ru"]
    main.menu(w["files"], w["choose"])
    chooser = app.window(w["chooser"])
    chooser.find("push button", w["select_all"]).click()
    desktop.wait_equal(lambda: len(chooser.find("list", "Файлы").checked_rows()), len(FILES),
                       "the checked files")
    chooser.find("push button", "OK").click()
    app.wait_window_gone(w["chooser"])
    main.give_keyboard(app.pid)
    main.find("push button", w["begin"]).click()
    for language in ("ru", "en"):
        w = WORDS[language]
        desk.step(f"the results window in {language}")
        details = main.find("push button", w["details"])
        details.wait_enabled()
        details.click()
        results = app.window(w["results"])
        app.rest_pointer()
        seen[f"results/{language}"] = measure(desk, app, results, scale, folder)
        results.close_box(app.pid)
        app.wait_window_gone(w["results"])
        main.give_keyboard(app.pid)
        if language == "ru":
            main.menu(w["language"], w["english"])
            main.find("menu item", WORDS["en"]["files"])
    return seen


def near(got, want, slack=SLACK):
    return abs(got - want) <= slack


def compare(dense, plain, factor):
    """Every difference between the windows at the factor and at 96 dpi times the factor."""
    faults = []
    for view, at_96 in plain.items():
        here = dense[view]
        want = [round(v * factor) for v in at_96["size"]]
        if not all(near(g, w, 1) for g, w in zip(here["size"], want)):
            faults.append(f"{view}: the window is {here['size']}, expected {want}")
        key = lambda widget: (widget["role"], widget["name"], widget["nth"])  # noqa: E731
        dense_widgets = {key(widget): widget for widget in here["widgets"]}
        for widget in at_96["widgets"]:
            what = f"{view}: {widget['role']} {widget['name']!r}"
            other = dense_widgets.get(key(widget))
            if other is None:
                faults.append(f"{what} is missing")
                continue
            want = [round(v * factor) for v in widget["place"]]
            if not all(near(g, w) for g, w in zip(other["place"], want)):
                faults.append(f"{what} is at {other['place']}, expected {want}")
            if widget["text"] is None:
                continue
            if other["text"] is None:
                faults.append(f"{what} shows no text")
                continue
            x0, y0, x1, y1 = other["text"]
            p0, q0, p1, q1 = (round(v * factor) for v in widget["text"])
            wide = (p1 - p0) * WIDTH_SLACK + SLACK
            if x1 - x0 < p1 - p0 - wide or y1 - y0 < q1 - q0 - SLACK:
                faults.append(f"{what}: its text covers {x1 - x0} x {y1 - y0} pixels, "
                              f"expected {p1 - p0} x {q1 - q0}: clipped")
            elif x1 - x0 > p1 - p0 + wide or y1 - y0 > q1 - q0 + SLACK:
                faults.append(f"{what}: its text covers {x1 - x0} x {y1 - y0} pixels, "
                              f"expected {p1 - p0} x {q1 - q0}: drawn larger")
            elif not (near(x0, p0, wide) and near(y0, q0)):
                faults.append(f"{what}: its text starts at {x0}, {y0}, expected {p0}, {q0}")
    return faults


def scenario(desk, args):
    if args.measure_into:
        with open(args.measure_into, "w", encoding="utf-8") as out:
            json.dump(walk_windows(desk, args, 1), out)
        return
    factor = args.dpi / 96
    with tempfile.TemporaryDirectory(prefix="brismont-96dpi-") as folder:
        # The 96-dpi run goes on beside this one.
        reference = os.path.join(folder, "96dpi.json")
        child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--program",
                                  args.program, "--artifacts", desk.artifacts,
                                  "--measure-into", reference],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        dense = walk_windows(desk, args, factor)
        output, _ = child.communicate(timeout=desktop.TIMEOUT * 4)
        if child.returncode != 0:
            raise Failure(f"the run at 96 dpi failed ({child.returncode}):\n{output}")
        with open(reference, encoding="utf-8") as f:
            plain = json.load(f)
    desk.step("compared with 96 dpi")
    size = dense["main/en"]["size"]
    if args.dpi == 192 and not (near(size[0], 770, 1) and near(size[1], 642, 1)):
        raise Failure(f"the main window at 192 dpi is {size[0]} x {size[1]}, not 770 x 642")
    faults = compare(dense, plain, factor)
    if faults:
        raise Failure(f"at {args.dpi} dpi, against 96 dpi times {factor:g}:\n  " +
                      "\n  ".join(faults))
    texts = sum(1 for view in plain.values() for w in view["widgets"] if w["text"])
    print(f"{texts} texts and {sum(len(v['widgets']) for v in plain.values())} widgets "
          f"in {len(plain)} views match 96 dpi times {factor:g}")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0], options=options,
                          desktop=make_desktop))
