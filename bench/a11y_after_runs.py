#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How long the program takes to answer a screen reader after large rename runs.

Drives the real program in a real X server (the harness of tests/e2e), with event listeners
registered on the accessibility bus as a screen reader registers them: loads an undo file of
FILES pairs and runs it with an undo file, opens "Details...", loads the undo file that turns
the run back and runs that, and a third time runs the same list (every pair then "Files do not
exist"). After each step it times accessibility queries from outside (the main window's child
count, read afresh; then finding the rename list, its row count and its first row) and prints
the figures. Nothing about time is asserted.

    bench/a11y_after_runs.py --program build/app/brismont [--files 100000] [--queries 5]
"""

import argparse
import collections
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import desktop  # noqa: E402
from desktop import wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"
SLOW = 600  # seconds: generous waits, for the large lists


def write_undo_file(path, folder, pairs):
    """A plain-text undo file (it loads as the RTF one does): the folder, then new and old names."""
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(folder + "\n" + "".join(f"{source}\n{target}\n" for source, target in pairs))


def count_starting(folder, prefix):
    return sum(1 for name in os.listdir(folder) if name.startswith(prefix))


def scenario(desk, args, files, queries):
    from gi.repository import GLib  # noqa: PLC0415 - after the harness set up the session
    pyatspi = desk.pyatspi
    events = collections.Counter()

    def listen(event):
        events[event.type] += 1
    for kind in ("object:", "window:", "focus:"):
        pyatspi.Registry.registerEventListener(listen, kind)

    def pump():
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    folder = desk.path("big") + "/"
    os.mkdir(folder)
    names = [f"a{i:07d}.jpg" for i in range(files)]
    for name in names:
        open(folder + name, "w").close()
    forward, back = desk.path("forward.ubk"), desk.path("back.ubk")
    write_undo_file(forward, folder, [(a, "b" + a[1:]) for a in names])
    write_undo_file(back, folder, [("b" + a[1:], a) for a in names])

    app = desk.start(args.program)
    main = app.window(TITLE)

    def measure(label):
        times = []
        for _ in range(queries):
            started = time.monotonic()
            main.acc.clearCache()
            _ = main.acc.childCount
            times.append(time.monotonic() - started)
        # What a screen reader reads next: the rename list, its row count and its first row.
        started = time.monotonic()
        listing = main.find("list", "Rename list", timeout=SLOW)
        rows = listing.row_count()
        _ = listing.cell(0).name if rows else None
        walk = time.monotonic() - started
        pump()
        print(f"{label}: first answer {times[0] * 1000:.1f} ms, median "
              f"{statistics.median(times) * 1000:.1f} ms; the rename list and its first row "
              f"{walk * 1000:.0f} ms; {sum(events.values())} events", flush=True)
        events.clear()
        return times[0]

    def load(path):
        main.menu("Files", "Load files list...")
        dialog = app.window("Load files list", timeout=SLOW)
        dialog.find("text", "File name:", timeout=SLOW).type_into(path)
        desk.key("Return")
        app.wait_window_gone("Load files list", timeout=SLOW)
        wait_equal(main.find("list", "Rename list").row_count, 2 * files, "the rows", SLOW)

    def run(undo_name, prefix):
        main.find("push button", "Begin renaming").click()
        save = app.window("Creating of undo file", timeout=SLOW)
        save.find("text", "File name:", timeout=SLOW).type_into(desk.path(undo_name))
        desk.key("Return")
        if prefix:
            wait_until(lambda: count_starting(folder, prefix) == files, "the run's end", SLOW)
        main.find("push button", "Details...").wait_enabled(timeout=SLOW)

    def details():
        main.find("push button", "Details...").click()
        results = app.window("Results of renaming", timeout=SLOW)
        for listing in results.find_all("list"):
            listing.row_count()
        results.close_box(app.pid)
        app.wait_window_gone("Results of renaming", timeout=SLOW)
        main.give_keyboard(app.pid)

    first = []
    first.append(measure("fresh start"))
    main.find("check box", "create undo file").click()
    load(forward)
    first.append(measure(f"after loading {files} pairs"))
    run("run1.ubk", "b")
    first.append(measure(f"after the first run over {files} pairs"))
    details()
    first.append(measure("after Details..."))
    load(back)
    first.append(measure(f"after loading {files} pairs again"))
    run("run2.ubk", "a")
    first.append(measure(f"after the second run over {files} pairs"))
    details()
    first.append(measure("after Details..."))
    run("run3.ubk", None)  # the same list again: every pair "Files do not exist"
    first.append(measure(f"after a third run over {files} pairs"))
    print(f"slowest first answer: {max(first) * 1000:.1f} ms")
    main.menu("Files", "Close the program")
    app.wait_exit(timeout=120)


def main(argv=None):
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--queries", type=int, default=5)
    own, rest = parser.parse_known_args(argv)
    return desktop.main(lambda desk, args: scenario(desk, args, own.files, own.queries), __doc__,
                        rest)


if __name__ == "__main__":
    sys.exit(main())
