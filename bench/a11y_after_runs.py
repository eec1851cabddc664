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

With --screen-reader a second process stands in for a screen reader: it listens for the event
kinds a screen reader listens for and, on each event, reads the source's name, role, states and
child count (and the child or descendant the event names), all the time the bench runs. After
each step it is asked for the main window's child count once it has handled what it was sent:
that wait is what its user waits. With --interact the bench focuses the rename list and moves
its selection after each load and each run. --reader-timeout sets how long each of the
reader's reads may wait for the program (the accessibility library's default otherwise).

    bench/a11y_after_runs.py --program build/app/brismont [--files 100000] [--queries 5]
                             [--screen-reader [--reader-timeout MS]] [--interact]
"""

import argparse
import collections
import json
import os
import select
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import desktop  # noqa: E402
from desktop import wait_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"
SLOW = 600  # seconds: generous waits, for the large lists

# What a screen reader listens for (the kinds Orca registers).
SCREEN_READER_EVENTS = (
    "object:children-changed", "object:state-changed", "object:property-change",
    "object:text-changed", "object:text-caret-moved", "object:text-selection-changed",
    "object:text-attributes-changed", "object:active-descendant-changed",
    "object:selection-changed", "object:visible-data-changed", "object:value-changed",
    "object:row-reordered", "object:column-reordered", "object:attributes-changed",
    "focus:", "window:activate", "window:deactivate", "window:create", "window:destroy",
    "document:load-complete", "mouse:button")


def screen_reader(title, timeout_ms):
    """The stand-in screen reader: handles every event as it comes; on a line on its input,
    answers with how long it took to read the window `title` once the events sent before it
    were handled, and what it handled since the last answer."""
    import pyatspi  # noqa: PLC0415
    from gi.repository import Atspi, GLib  # noqa: PLC0415
    if timeout_ms:
        # How long a read waits for the program (the library's own default is under a second).
        Atspi.set_timeout(timeout_ms, max(timeout_ms, 15000))
    kinds = collections.Counter()
    took = {"busy": 0.0, "errors": 0, "slowest": 0.0}
    slow = []  # the handlings over 200 ms: what was read, for how long

    def on_event(event):
        started = time.monotonic()
        kinds[":".join(event.type.split(":")[:2])] += 1
        what = event.type
        try:
            source = event.source
            _ = (source.name, source.getRole(), source.getState().getStates(), source.childCount)
            what = f"{event.type} on {source.getRoleName()} {source.name!r}"
            child = event.any_data
            if (event.type.startswith(("object:children-changed", "object:active-descendant"))
                    and child is not None and hasattr(child, "getRole")):
                _ = (child.name, child.getRole(), child.getState().getStates())
        except Exception:  # noqa: BLE001 - a source gone, or no answer in the library's time
            took["errors"] += 1
        spent = time.monotonic() - started
        took["busy"] += spent
        took["slowest"] = max(took["slowest"], spent)
        if spent > 0.2:
            slow.append(f"{what} {spent * 1000:.0f} ms")

    for kind in SCREEN_READER_EVENTS:
        pyatspi.Registry.registerEventListener(on_event, kind)

    def window():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            for top in app or []:
                if top is not None and top.name == title:
                    return top
        return None

    def answer(asked):
        started = time.monotonic()
        top = window()
        if top is not None:
            top.clearCache()
            _ = (top.childCount, top.name)
        done = time.monotonic()
        print(json.dumps({"wait": done - asked, "query": done - started, "found": top is not None,
                          "events": sum(kinds.values()), "busy": took["busy"],
                          "slowest": took["slowest"], "errors": took["errors"],
                          "kinds": kinds.most_common(6), "slow": slow[:8]}), flush=True)
        kinds.clear()
        slow.clear()
        took.update(busy=0.0, errors=0, slowest=0.0)
        return False

    def on_line(_source, _condition):
        line = os.read(sys.stdin.fileno(), 4096)
        if not line:
            pyatspi.Registry.stop()
            return False
        # The events already come in are handled first, as they would be in its queue.
        asked = time.monotonic()
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        answer(asked)
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                      on_line)
    print("ready", flush=True)
    pyatspi.Registry.start(gil=False)  # its idle callback would keep the loop from idling


def write_undo_file(path, folder, pairs):
    """A plain-text undo file (it loads as the RTF one does): the folder, then new and old names."""
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(folder + "\n" + "".join(f"{source}\n{target}\n" for source, target in pairs))


def count_starting(folder, prefix):
    return sum(1 for name in os.listdir(folder) if name.startswith(prefix))


class ScreenReader:
    """This script run as the stand-in screen reader, in the session of the bench."""

    def __init__(self, timeout_ms):
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__),
                                      "--as-screen-reader", TITLE,
                                      "--reader-timeout", str(timeout_ms)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        if self._line(60) != "ready":
            raise RuntimeError("the stand-in screen reader did not start")

    def _line(self, timeout):
        if not select.select([self.proc.stdout], [], [], timeout)[0]:
            return None
        return self.proc.stdout.readline().strip()

    def ask(self):
        self.proc.stdin.write("ask\n")
        self.proc.stdin.flush()
        line = self._line(SLOW)
        return json.loads(line) if line else None

    def stop(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def scenario(desk, args, files, queries, with_reader, interact, reader_timeout):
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

    reader = ScreenReader(reader_timeout) if with_reader else None
    app = desk.start(args.program)
    main = app.window(TITLE)
    reader_waits = []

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
        if reader:
            said = reader.ask()
            if said is None:
                print(f"  screen reader: no answer in {SLOW} s", flush=True)
                reader_waits.append(SLOW)
            else:
                reader_waits.append(said["wait"])
                print(f"  screen reader: answered after {said['wait'] * 1000:.1f} ms (its query "
                      f"{said['query'] * 1000:.1f} ms); since the last step {said['events']} "
                      f"events handled in {said['busy']:.2f} s, slowest "
                      f"{said['slowest'] * 1000:.1f} ms, {said['errors']} reads failed; "
                      f"{said['kinds']}", flush=True)
                for line in said["slow"]:
                    print(f"    slow: {line}", flush=True)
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
        if reader:
            # Asked at once: the events the run sent and the reader has not handled yet are
            # what keeps its user waiting now.
            said = reader.ask()
            wait = said["wait"] if said else SLOW
            reader_waits.append(wait)
            print(f"  screen reader asked at the run's end: answered after {wait * 1000:.1f} ms"
                  + (f", {said['events']} events handled in {said['busy']:.2f} s before it, "
                     f"{said['errors']} reads failed" if said else ""), flush=True)

    def select_rows():
        """Focus in the rename list and a few selection moves, as a user reading it makes."""
        if not interact:
            return
        main.give_keyboard(app.pid)
        listing = main.find("list", "Rename list", timeout=SLOW)
        listing.click_at(20, 10)
        desk.key("Down", "Down", "Down", "shift+Down", "shift+Down", "End", "Home")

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
    select_rows()
    first.append(measure(f"after loading {files} pairs"))
    run("run1.ubk", "b")
    select_rows()
    first.append(measure(f"after the first run over {files} pairs"))
    details()
    first.append(measure("after Details..."))
    load(back)
    select_rows()
    first.append(measure(f"after loading {files} pairs again"))
    run("run2.ubk", "a")
    select_rows()
    first.append(measure(f"after the second run over {files} pairs"))
    details()
    first.append(measure("after Details..."))
    run("run3.ubk", None)  # the same list again: every pair "Files do not exist"
    select_rows()
    first.append(measure(f"after a third run over {files} pairs"))
    print(f"slowest first answer: {max(first) * 1000:.1f} ms")
    if reader:
        print(f"longest wait for the screen reader: {max(reader_waits) * 1000:.1f} ms")
        reader.stop()
    main.menu("Files", "Close the program")
    app.wait_exit(timeout=120)


def main(argv=None):
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--queries", type=int, default=5)
    parser.add_argument("--screen-reader", action="store_true")
    parser.add_argument("--interact", action="store_true")
    parser.add_argument("--reader-timeout", type=int, default=0, metavar="MS")
    parser.add_argument("--as-screen-reader", metavar="TITLE")
    own, rest = parser.parse_known_args(argv)
    if own.as_screen_reader:
        screen_reader(own.as_screen_reader, own.reader_timeout)
        return 0
    return desktop.main(lambda desk, args: scenario(desk, args, own.files, own.queries,
                                                    own.screen_reader, own.interact,
                                                    own.reader_timeout),
                        __doc__, rest)


if __name__ == "__main__":
    sys.exit(main())
