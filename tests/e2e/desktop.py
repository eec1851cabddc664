# SPDX-License-Identifier: MIT
"""Drives the real program in a real X server, from outside, as a person would.

A `Desktop` is a private session: an Xvfb server on a free display, a D-Bus session bus
started with that display, and the accessibility bus on it. Programs started on it get a
private environment (home, temporary, runtime, config, cache and data folders of their own).
Windows are found by title and widgets by accessible role and name, read through AT-SPI; every
action is real X input (pointer and keys through XTEST), so modality and focus work as for a
person.

A scenario is a function of a `Desktop` and the parsed command line, run by `main`:

    def scenario(desk, args):
        app = desk.start(args.program)
        main = app.window("Brismont 2.0e")
        main.menu("Files", "Load files list...")
        ...

    sys.exit(desktop.main(scenario, "what the scenario checks"))

What a scenario combines:

- `app.window(title)`, `app.wait_window_gone(title)`, `app.wait_exit()`: windows and dialogs.
- `window.find(role, name)`: a widget by role and caption, e.g. ("push button", "OK");
  `window.menu(...)` opens the menus and clicks the item.
- `node.click()`, `node.double_click()`, `node.click_at(dx, dy)`, `node.type_into(text)`,
  `desk.key("Return")`, `desk.key("Tab")`: real input. `node.wait_focused()` after a key shows
  where the keyboard went. A file dialog: `dialog.find("text", "File name:").type_into(path)`,
  then "Return".
- `app.tooltip(node)`: rests the pointer on a widget and reads the tooltip that shows.
- `app.context_menu()`: opens the focused widget's context menu with the menu key and returns
  the menu once it shows (its `.children()` are the items).
- `window.close_box(app.pid)`: what the close box does (the desktop has no window manager to draw
  one; `desk.start_window_manager("openbox")` starts one, for a scenario that needs frames);
  `window.give_keyboard(app.pid)`: the keyboard back to a window after a dialog above it closed,
  as a window manager gives it.
- `node.name`, `.enabled`, `.checked`, `.focused`, `.description` (the tooltip), `.text` (an
  edit field's text); `node.label_right_of("Renamed:")`: a value beside its caption.
- `view.row_count()`, `view.rows()`, `view.cell(row)`: a list through its table interface.
- `window.screenshot(path)`: a window as it shows, for the pictures in docs/.
- `ScreenReaderEvents(desk)`: what a screen reader is told (focus and check-mark events, each
  with its source's role, name and window), taken step by step with `.take()`.
- `desk.step(title)`: names the step the scenario is at (printed, and named again when it fails);
  with `--screenshots DIR` it also keeps a picture of the screen at each step.

`main` exits 77 (a skip) when Xvfb or the AT-SPI bindings are absent, and on any failure
keeps a screenshot of the moment, printing its path. One `Desktop` per process: the AT-SPI
library binds to the first accessibility bus it meets.

Needs Debian's own Python (`/usr/bin/python3`), where `gi` and pyatspi live.
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SKIP = 77

# Generous: a loaded CI machine may take seconds to map a window. Nothing is timed against it.
TIMEOUT = 30.0
POLL = 0.05


class Skip(Exception):
    """The machine lacks what a real-X test needs: not a failure."""


class Failure(AssertionError):
    """What the user would see differs from what the scenario expects."""


# ---------------------------------------------------------------------------------------------
# Waiting

def wait_until(probe, what, timeout=TIMEOUT):
    """Polls `probe` until it returns something other than None or False, and returns that.

    A probe that raises counts as "not yet" (an accessible that went away while it was read);
    the last such error is named when the wait runs out.
    """
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value is not None and value is not False:
                return value
        except Failure:
            raise
        except Exception as error:  # noqa: BLE001 - any AT-SPI or OS error means "not yet"
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(POLL)


def expect_equal(got, want, what):
    if got != want:
        raise Failure(f"{what}: got {got!r}, expected {want!r}")


def wait_equal(read, want, what, timeout=TIMEOUT):
    """Waits until `read()` gives `want`; on timeout names the last value read."""
    seen = []

    def probe():
        value = read()
        seen[:] = [value]
        return value == want

    try:
        wait_until(probe, what, timeout)
    except Failure as error:
        last = f"; last read {seen[0]!r}" if seen else ""
        raise Failure(f"{error}: expected {want!r}{last}") from None


# ---------------------------------------------------------------------------------------------
# Child processes

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # In the child before exec: a harness killed by a test timeout takes its servers along.
    os.setpgid(0, 0)
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def _spawn(argv, env, **kwargs):
    return subprocess.Popen(argv, env=env, preexec_fn=_die_with_parent, **kwargs)


def _stop(proc, grace=3.0):
    """Ends a child started here and whatever it started in its process group (the services a
    bus activates stay in the bus's group)."""
    if proc is None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def _tool(name, package):
    path = shutil.which(name)
    if path is None:
        raise Failure(f"{name} not found: install the Debian package {package} (./dev does)")
    return path


def _run(argv, timeout=TIMEOUT, env=None):
    result = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise Failure(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


# ---------------------------------------------------------------------------------------------
# Accessible objects

class Node:
    """One accessible object of a program: a window, a widget, a menu item, a cell."""

    def __init__(self, desktop, acc):
        self.desktop = desktop
        self.acc = acc

    def __repr__(self):
        return f"<{self.role} {self.name!r}>"

    def _fresh(self):
        # The AT-SPI library caches names and states; read what the program shows now.
        self.acc.clearCache()
        return self.acc

    @property
    def name(self):
        return self._fresh().name or ""

    @property
    def description(self):
        """What Qt gives as the description: a widget's tooltip."""
        return self._fresh().description or ""

    @property
    def role(self):
        return self.acc.getRoleName()

    def has_state(self, state):
        return self._fresh().getState().contains(state)

    @property
    def showing(self):
        return self.has_state(self.desktop.pyatspi.STATE_SHOWING)

    @property
    def enabled(self):
        return self.has_state(self.desktop.pyatspi.STATE_ENABLED)

    @property
    def focused(self):
        return self.has_state(self.desktop.pyatspi.STATE_FOCUSED)

    @property
    def checked(self):
        return self.has_state(self.desktop.pyatspi.STATE_CHECKED)

    @property
    def extents(self):
        """(x, y, width, height) on the screen, in the program's own units (logical pixels:
        on a screen Qt scales by 2, half the real ones)."""
        box = self.acc.queryComponent().getExtents(self.desktop.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    @property
    def screen_extents(self):
        """(x, y, width, height) on the screen in real pixels, where input and pictures go."""
        return self.desktop.to_screen(self.extents)

    @property
    def text(self):
        """The text of an edit field (its accessible name is its label, not its text)."""
        text = self._fresh().queryText()
        return text.getText(0, text.characterCount)

    def children(self):
        acc = self._fresh()
        return [Node(self.desktop, acc.getChildAtIndex(i)) for i in range(acc.childCount)]

    def _walk(self):
        """Every descendant, breadth first. A list view's rows are never walked: a view that
        manages its descendants may hold a million of them; read it through `table`."""
        manages = self.desktop.pyatspi.STATE_MANAGES_DESCENDANTS
        queue = [self]
        while queue:
            node = queue.pop(0)
            for child in node.children():
                if child.acc is None:
                    continue
                yield child
                if not child.acc.getState().contains(manages):
                    queue.append(child)

    def find_all(self, role, name=None, showing=True):
        """The descendants of this role (and name, a string or a compiled pattern)."""
        found = []
        for node in self._walk():
            if node.role != role:
                continue
            if name is not None and not _name_matches(node.name, name):
                continue
            if showing and not node.showing:
                continue
            found.append(node)
        return found

    def find(self, role, name=None, timeout=TIMEOUT):
        """The one showing descendant of this role and name, waited for."""
        def probe():
            found = self.find_all(role, name)
            if len(found) > 1:
                raise Failure(f"{len(found)} showing {role}s named {name!r} in {self!r}")
            return found[0] if found else None
        return wait_until(probe, f"a {role} named {name!r} in {self!r}", timeout)

    # Real input -----------------------------------------------------------------------------

    def centre(self):
        x, y, w, h = self.screen_extents
        if w <= 0 or h <= 0:
            raise Failure(f"{self!r} has no area on the screen: {self.extents}")
        return x + w // 2, y + h // 2

    def _wait_shown(self):
        wait_until(lambda: self.showing and self.extents[2] > 0, f"{self!r} to show")

    def click(self):
        """A real click of the first button at the middle of the object, once it shows."""
        self._wait_shown()
        self.desktop.click(*self.centre())

    def double_click(self):
        self._wait_shown()
        self.desktop.click(*self.centre(), count=2)

    def click_at(self, dx, dy=None):
        """A real click `dx` pixels right of the object's left edge (and `dy` below its top
        edge, the middle when not given): a check box at the left of a row, say."""
        self._wait_shown()
        x, y, w, h = self.screen_extents
        s = self.desktop.scale
        self.desktop.click(x + round(dx * s), y + (h // 2 if dy is None else round(dy * s)))

    def do_action(self, name=None):
        """Carries out the object's accessible action `name` (its first when not given), as a
        screen reader does: where there is no X input (Wayland). Never for a command that
        opens a modal dialog: the call returns only once the dialog closes."""
        action = self._fresh().queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if not names:
            raise Failure(f"{self!r} has no accessible action")
        index = 0 if name is None else names.index(name) if name in names else None
        if index is None:
            raise Failure(f"{self!r} has no action {name!r}, only {names}")
        if not action.doAction(index):
            raise Failure(f"the action {names[index]!r} of {self!r} was refused")

    def wait_focused(self, timeout=TIMEOUT):
        try:
            wait_until(lambda: self.focused, f"{self!r} to take the keyboard focus", timeout)
        except Failure as error:
            raise Failure(f"{error}; the focus is on {self._window_focus()!r}") from None

    def _window_focus(self):
        """The widget that has the keyboard focus in this object's window, for a message."""
        node = self
        try:
            while node.role not in ("frame", "dialog", "window"):
                node = Node(self.desktop, node.acc.parent)
            return node.focused_widget()
        except Exception:  # noqa: BLE001 - only for a message
            return None

    def focused_widget(self):
        """The descendant that has the keyboard focus (a list, not its row), or None."""
        for node in self._walk():
            if node.focused:
                return node
        return None

    def wait_enabled(self, enabled=True, timeout=TIMEOUT):
        wait_until(lambda: self.enabled == enabled,
                   f"{self!r} to be {'enabled' if enabled else 'disabled'}", timeout)

    def type_into(self, text):
        """Clicks into an edit field, selects what it holds, types `text` and checks it arrived."""
        self.click()
        self.wait_focused()
        self.desktop.key("ctrl+a")
        self.desktop.type(text)
        wait_equal(lambda: self.text, text, f"the text of {self!r}")

    def label_right_of(self, caption):
        """The text of the label standing right of the label `caption` on the same line, both
        below this object: how a person reads a value beside its caption."""
        anchor = self.find("label", caption)
        ax, ay, aw, ah = anchor.extents
        mid = ay + ah / 2
        best = None
        for label in self.find_all("label"):
            x, y, w, h = label.extents
            # Right of the caption's middle: a fixed-size value label may touch the caption.
            if x > ax + aw // 2 and y <= mid <= y + h and (best is None or x < best[0]):
                best = (x, label)
        if best is None:
            raise Failure(f"no label right of {caption!r} in {self!r}")
        return best[1].name

    # Tables ---------------------------------------------------------------------------------

    def row_count(self):
        return self._fresh().queryTable().nRows

    def cell(self, row, column=0):
        """One cell of a list or table, as a node: its name, states (a check mark), extents."""
        return Node(self.desktop, self._fresh().queryTable().getAccessibleAt(row, column))

    def rows(self, column=0):
        """The texts of a list or table, read through its table interface."""
        table = self._fresh().queryTable()
        return [Node(self.desktop, table.getAccessibleAt(r, column)).name
                for r in range(table.nRows)]

    def current_row(self):
        """The row of a list that has the keyboard's place (its focused cell); None if none."""
        for row in range(self.row_count()):
            if self.cell(row).focused:
                return row
        return None

    def checked_rows(self):
        """The rows of a check list whose mark is on."""
        return [row for row in range(self.row_count()) if self.cell(row).checked]

    def key_to_row(self, row):
        """Moves the current row of a focused list to `row` with the arrow keys, as a person
        does, and waits until it is there."""
        self.wait_focused()
        now = self.current_row()
        if now is None:
            self.desktop.key("Home")
            wait_until(lambda: self.current_row() == 0, "the first row to be the current one")
            now = 0
        if row != now:
            self.desktop.key(*(["Down"] * (row - now) if row > now else ["Up"] * (now - row)))
        wait_until(lambda: self.current_row() == row,
                   f"row {row} of {self!r} to be the current one")


def _name_matches(name, wanted):
    if isinstance(wanted, re.Pattern):
        return wanted.fullmatch(name) is not None
    return name == wanted


class Window(Node):
    """A top-level window of a program (a frame or a dialog)."""

    def __init__(self, desktop, acc, title):
        super().__init__(desktop, acc)
        self.title = title

    def __repr__(self):
        return f"<window {self.title!r}>"

    def menu(self, *path):
        """Opens the menu bar's menus along `path` and clicks the last item, all for real."""
        node = self.find("menu bar")
        for caption in path:
            # A menu's items show (and are found) once the item above them has opened it. A
            # checkable item is told as a check box.
            above = node

            def item():
                found = [n for role in ("menu item", "check box")
                         for n in above.find_all(role, caption)]
                if len(found) > 1:
                    raise Failure(f"{len(found)} showing items named {caption!r} in {above!r}")
                return found[0] if found else None
            node = wait_until(item, f"a menu item named {caption!r} in {above!r}")
            node.click()

    def screenshot(self, path):
        """The window as it shows on the screen (menus included)."""
        self.desktop.screenshot(path, self.screen_extents)

    def _xid(self, pid):
        want = tuple(self.screen_extents)
        # Scaled by 1.5, Qt's units and the real pixels round apart by one.
        slack = 0 if self.desktop.scale == 1 else 1
        for xid in self.desktop.windows_of(pid):
            got = self.desktop.window_geometry(xid)
            if all(abs(g - w) <= slack for g, w in zip(got, want)):
                return xid
        raise Failure(f"no X window of pid {pid} at {want} for {self!r}")

    def give_keyboard(self, pid):
        """What a window manager does when a dialog above this window closes: gives this window
        the keyboard back. Without one, the X focus goes nowhere and keys would be lost."""
        self.desktop.focus_window(self._xid(pid))
        wait_until(lambda: self.has_state(self.desktop.pyatspi.STATE_ACTIVE),
                   f"{self!r} to be the active window")

    def close_box(self, pid):
        """What a click on the window's close box does: the window manager asks the program
        to close the window (WM_DELETE_WINDOW). The X window is the one of program `pid` that
        lies where this window shows; the title plays no part, so any language will do."""
        self.desktop.send_delete_window(self._xid(pid))


class ScreenReaderEvents:
    """What a screen reader is told: the events of `kinds` (AT-SPI event types such as "focus:"
    or "object:state-changed:checked") sent by any program on the desktop, each as a tuple
    (type, role, name, detail1, title of its window), in the order they came. The sources are
    read as the events are handed over, as a screen reader reads them."""

    def __init__(self, desktop, kinds=("focus:", "object:state-changed:focused",
                                       "object:state-changed:checked")):
        self.desktop = desktop
        self._events = []
        from gi.repository import GLib  # noqa: PLC0415 - after the session's environment is set
        self._context = GLib.MainContext.default()
        for kind in kinds:
            desktop.pyatspi.Registry.registerEventListener(self._on_event, kind)

    def _on_event(self, event):
        try:
            source = event.source
            role, name = source.getRoleName(), source.name or ""
            parent = source.parent
            if parent is not None and parent.getRoleName() in ("list", "table", "tree"):
                # A row (a list item, a cell, a check box of a check list) is told as a row of
                # its list.
                name = f"{parent.name or ''}/{name}"
            window = source
            while window is not None and window.getRoleName() not in ("frame", "dialog",
                                                                       "window"):
                window = window.parent
            title = window.name if window is not None else None
        except Exception:  # noqa: BLE001 - a source gone meanwhile: told all the same
            role, name, title = None, None, None
        self._events.append((event.type, role, name, event.detail1, title))

    def take(self):
        """The events come in since the last call, once those already sent were handed over."""
        while self._context.pending():
            self._context.iteration(False)
        events, self._events = self._events, []
        return events


class App:
    """A program started on the desktop."""

    def __init__(self, desktop, proc, log_path, config_home, temp_dir):
        self.desktop = desktop
        self.proc = proc
        self.log_path = log_path
        self.config_home = config_home
        self.temp_dir = temp_dir  # its TMPDIR
        self._root = None

    @property
    def pid(self):
        return self.proc.pid

    def root(self):
        """The program's application object on the accessibility bus."""
        if self._root is None:
            reg = self.desktop.pyatspi.Registry

            def probe():
                self._check_running()
                screen = reg.getDesktop(0)
                for i in range(screen.childCount):
                    app = screen.getChildAtIndex(i)
                    # Qt's own: with the gtk3 platform theme GTK registers the process as well.
                    if (app is not None and app.get_process_id() == self.pid
                            and app.get_toolkit_name() == "Qt"):
                        return app
                return None
            self._root = Node(self.desktop, wait_until(
                probe, f"pid {self.pid} on the accessibility bus"))
        return self._root

    def _check_running(self):
        code = self.proc.poll()
        if code is not None:
            raise Failure(f"the program ended with status {code}: {self.log().strip()}")

    def _windows(self, title):
        found = []
        for node in self.root().children():
            if node.acc is not None and _name_matches(node.name, title) and node.showing:
                found.append(node)
        return found

    def window(self, title, timeout=TIMEOUT):
        """The showing top-level window of this title (a string or a compiled pattern)."""
        def probe():
            self._check_running()
            found = self._windows(title)
            if len(found) > 1:
                raise Failure(f"{len(found)} windows titled {title!r}")
            return found[0] if found else None
        acc = wait_until(probe, f"a window titled {title!r}", timeout).acc
        return Window(self.desktop, acc, title)

    def tooltip(self, node, dx=None, dy=None):
        """Rests the pointer on `node` (at dx, dy from its top left corner; the middle when not
        given) and returns the text of the tooltip that shows, as a person reads it."""
        node._wait_shown()
        x, y, w, h = node.screen_extents
        s = self.desktop.scale
        at = (x + (w // 2 if dx is None else round(dx * s)),
              y + (h // 2 if dy is None else round(dy * s)))
        # A tooltip shows after the pointer has come to rest on the widget: come from outside,
        # and move on it as a hand does (an item view takes no tooltip from a single jump).
        # On a loaded machine a hover can be lost before the tooltip's timer fires: a hand that
        # sees no tooltip after a while moves off and rests on the widget again.
        hovered = [0.0]

        def hover():
            self.rest_pointer()
            self.desktop.move_pointer(at[0] - 2, at[1])
            self.desktop.move_pointer(*at)
            hovered[0] = time.monotonic()

        def probe():
            tips = self._tooltips()
            if tips and tips[0].name:
                return tips[0].name
            if time.monotonic() - hovered[0] > 5:
                hover()
            return None
        hover()
        return wait_until(probe, f"a tooltip over {node!r}")

    def context_menu(self):
        """Opens the context menu of the widget that has the keyboard focus with the menu key, as
        a keyboard user does, and returns it once it shows. Qt leaves its popups out of the
        application's windows: a screen reader meets a menu as it tells that it shows."""
        from gi.repository import GLib  # noqa: PLC0415 - after the session's environment is set
        shown = []

        def on_showing(event):
            try:
                if (event.detail1 == 1 and event.source is not None
                        and event.source.getRoleName() == "popup menu"
                        and event.source.get_process_id() == self.pid):
                    shown.append(event.source)
            except Exception:  # noqa: BLE001 - a source gone meanwhile
                pass
        registry = self.desktop.pyatspi.Registry
        registry.registerEventListener(on_showing, "object:state-changed:showing")
        try:
            self.desktop.key("Menu")
            context = GLib.MainContext.default()

            def probe():
                self._check_running()
                while context.pending():
                    context.iteration(False)
                return shown[-1] if shown else None
            return Node(self.desktop, wait_until(probe, "a context menu to show"))
        finally:
            registry.deregisterEventListener(on_showing, "object:state-changed:showing")

    def rest_pointer(self):
        """Moves the pointer off every window and waits until no tooltip shows: for a picture."""
        self.desktop.park_pointer()
        wait_until(lambda: not self._tooltips(), "the tooltips to go away")

    def _tooltips(self):
        return [node for node in self.root().children()
                if node.acc is not None and node.role == "tool tip" and node.showing]

    def wait_window_gone(self, title, timeout=TIMEOUT):
        wait_until(lambda: not self._windows(title), f"the window {title!r} to close", timeout)

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout:.0f} s") from None

    def children(self):
        """The pids of the processes this program started that are still there (running, or
        ended and not yet waited for)."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                    stat = f.read()
            except OSError:
                continue  # gone meanwhile
            # The command name may hold spaces and parentheses: the fields follow the last ")".
            if int(stat.rsplit(")", 1)[1].split()[1]) == self.pid:
                found.append(int(entry))
        return found

    def stop(self):
        """Ends the program (and what it started) now, whatever it is doing."""
        _stop(self.proc)

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()


# ---------------------------------------------------------------------------------------------
# Xlib, for the one message that only a window manager sends

class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33


def _xlib():
    path = ctypes.util.find_library("X11")
    if path is None:
        raise Failure("libX11 not found (Debian package libx11-6)")
    lib = ctypes.CDLL(path)
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


# ---------------------------------------------------------------------------------------------
# The desktop session

# Variables of the caller's own session, which a private one must not inherit.
def _unmount_under(root):
    """Detaches whatever a service of the session mounted inside its folders, so that the
    folders can go and no mount outlives the test."""
    prefix = os.path.realpath(root) + "/"
    try:
        with open("/proc/self/mounts", encoding="utf-8") as mounts:
            points = [line.split()[1] for line in mounts]
    except OSError:
        return
    for point in reversed(points):
        point = point.replace("\\040", " ")
        if point.startswith(prefix):
            # fusermount for a user's own FUSE mount, umount where the test runs as root
            for command in (["fusermount3", "-u", "-z", point], ["umount", "-l", point]):
                if shutil.which(command[0]) and subprocess.run(
                        command, capture_output=True, check=False).returncode == 0:
                    break


_SESSION_VARIABLES = re.compile(
    r"DISPLAY|WAYLAND_DISPLAY|XAUTHORITY|DBUS_SESSION_BUS_ADDRESS|AT_SPI_BUS_ADDRESS|"
    r"SESSION_MANAGER|XDG_.*|QT_.*|GTK_.*|GSETTINGS_BACKEND|HOME|TMPDIR")


class Desktop:
    """An X desktop: Xvfb at `dpi`, with `resources` (X resource lines such as "Xft.dpi: 192")
    loaded into the root window as a desktop session loads them."""

    # What the programs started here use unless told otherwise.
    platform = "xcb"

    def __init__(self, name, artifacts=None, size=(1024, 768), dpi=96, resources=None,
                 scale=1):
        self.name = name
        self.artifacts = artifacts or tempfile.gettempdir()
        self.size = size
        self.dpi = dpi
        self.resources = resources
        # Real pixels per unit of the program's: what Qt scales its windows by here.
        self.scale = scale
        self.root = None
        self.env = None
        self.pyatspi = None
        self._xvfb = None
        self._bus = None
        self._apps = []
        self._managers = []
        self._pointer = None
        self.screenshots = None
        self.current_step = None
        self._steps = 0

    # Set-up and tear-down -------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._teardown()
            raise
        return self

    def __exit__(self, kind, error, trace):
        try:
            if kind is not None and not issubclass(kind, Skip):
                self._report_failure()
        finally:
            self._teardown()
        return False

    def _start(self):
        dbus_daemon = _tool("dbus-daemon", "dbus")
        _tool("dbus-send", "dbus")
        self.root = tempfile.mkdtemp(prefix="brismont-e2e-")
        os.chmod(self.root, 0o700)
        env = {k: v for k, v in os.environ.items() if not _SESSION_VARIABLES.fullmatch(k)}
        env.update(self._private_folders("session"))
        # GVFS_DISABLE_FUSE: a GTK theme's file services start gvfsd, whose FUSE view under
        # XDG_RUNTIME_DIR outlived the session when the bus went first (a stale mount per run).
        env.update(LC_ALL="C.UTF-8", GSETTINGS_BACKEND="memory", GVFS_DISABLE_FUSE="1")

        self._start_display(env)
        # The display is in the environment before the bus starts, so that the services it
        # starts (the accessibility bus among them) find it.
        with open(os.path.join(self.root, "bus.log"), "wb") as log:
            self._bus = _spawn([dbus_daemon, "--session", "--nofork", "--nopidfile",
                                "--print-address=1"], env, stdout=subprocess.PIPE, text=True,
                               stderr=log)
        address = self._bus.stdout.readline().strip()
        self._bus.stdout.close()  # it prints the address once
        if not address:
            raise Failure("the D-Bus session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        # Starts the accessibility bus (the launcher is activated by the session bus).
        _run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
              "org.a11y.Bus.GetAddress"], env=env)
        self.env = env

        # This process reads the accessibility tree: it joins the same session first.
        for key in list(os.environ):
            if _SESSION_VARIABLES.fullmatch(key):
                del os.environ[key]
        os.environ.update(env)
        import pyatspi  # noqa: PLC0415 - must come after the session's environment is set
        self.pyatspi = pyatspi

    def _start_display(self, env):
        """Starts the display server and puts what finds it into `env`."""
        self._xdotool = _tool("xdotool", "xdotool")
        self._xwininfo = _tool("xwininfo", "x11-utils")
        self._xprop = _tool("xprop", "x11-utils")
        self._import = _tool("import", "imagemagick")
        env["DISPLAY"] = self._start_xvfb(env)
        if self.resources:
            # Into the root window's RESOURCE_MANAGER, where Qt reads Xft.dpi (-noreset keeps
            # it when the last client goes).
            xrdb = _tool("xrdb", "x11-xserver-utils")
            subprocess.run([xrdb, "-merge", "-nocpp"], input=self.resources, text=True, env=env,
                           check=True, timeout=TIMEOUT, capture_output=True)
        # Where the pointer starts: a move "--sync" to where it already is would never return.
        where = _run([self._xdotool, "getmouselocation", "--shell"], env=env)
        fields = dict(line.split("=", 1) for line in where.split())
        self._pointer = (int(fields["X"]), int(fields["Y"]))

    def _private_folders(self, owner):
        folders = {}
        for variable, sub in (("HOME", "home"), ("TMPDIR", "tmp"), ("XDG_RUNTIME_DIR", "runtime"),
                              ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                              ("XDG_DATA_HOME", "data")):
            path = os.path.join(self.root, owner, sub)
            os.makedirs(path, mode=0o700)
            folders[variable] = path
        return folders

    def _start_xvfb(self, env):
        xvfb = shutil.which("Xvfb")
        read_end, write_end = os.pipe()
        width, height = self.size
        try:
            with open(os.path.join(self.root, "xvfb.log"), "wb") as log:
                self._xvfb = _spawn([xvfb, "-displayfd", str(write_end), "-screen", "0",
                                     f"{width}x{height}x24", "-dpi", str(self.dpi), "-nolisten", "tcp",
                                     "-noreset"], env, pass_fds=(write_end,), stderr=log)
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + TIMEOUT
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise Failure("Xvfb gave no display number")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb ended at start: " + self._file("xvfb.log"))
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        return ":" + number.decode().strip()

    def _file(self, name):
        try:
            with open(os.path.join(self.root, name), encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def _teardown(self):
        for app in self._apps:
            _stop(app.proc)
        for manager in self._managers:
            _stop(manager)
        _stop(self._bus)
        self._stop_display()
        if self.root is not None:
            _unmount_under(self.root)
            shutil.rmtree(self.root, ignore_errors=True)

    def _stop_display(self):
        _stop(self._xvfb)

    def lose_display(self):
        """Kills the X server at once, as a crash of it or a lost connection would: its
        programs are cut off. Nothing can be shown afterwards."""
        self._xvfb.kill()
        self._xvfb.wait()

    def _report_failure(self):
        if self.current_step:
            print(f"Failed at step {self.current_step}", file=sys.stderr)
        path = os.path.join(self.artifacts, f"{self.name}-failed.png")
        try:
            os.makedirs(self.artifacts, exist_ok=True)
            self.screenshot(path)
            print(f"Screenshot of the moment of failure: {path}", file=sys.stderr)
        except Exception as error:  # noqa: BLE001 - the failure itself matters more
            print(f"No screenshot of the failure: {error}", file=sys.stderr)
        for app in self._apps:
            log = app.log().strip()
            if log:
                print(f"Output of pid {app.pid}:\n{log}", file=sys.stderr)

    # Programs -------------------------------------------------------------------------------

    def path(self, *parts):
        """A path in the session's private folder, removed at the end."""
        return os.path.join(self.root, *parts)

    def start(self, program, args=(), cwd=None, env=None):
        """Starts a program with an environment of its own: folders that belong to it alone,
        so that a test can tell what it wrote."""
        own = dict(self.env)
        own.update(self._private_folders(f"app{len(self._apps)}"))
        own.update(QT_QPA_PLATFORM=self.platform, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        own.update(env or {})
        log_path = self.path(f"app{len(self._apps)}.log")
        with open(log_path, "wb") as log:
            proc = _spawn([program, *args], own, cwd=cwd or own["HOME"],
                          stdout=log, stderr=subprocess.STDOUT)
        app = App(self, proc, log_path, own["XDG_CONFIG_HOME"], own["TMPDIR"])
        self._apps.append(app)
        return app

    def start_alongside(self, argv, log_name):
        """Starts a program of the desktop itself (a screen reader, say) in the session's
        environment, its output in `log_name` of the session's folder; it ends with the desktop."""
        with open(self.path(log_name), "wb") as log:
            proc = _spawn(argv, self.env, stdout=log, stderr=subprocess.STDOUT)
        self._managers.append(proc)
        return proc

    def start_window_manager(self, name):
        """Starts a window manager (`openbox`, say) on the desktop, ended with it, and waits
        until it has taken the screen: it names itself on the root window, as window managers
        do. Skips where it is not installed."""
        path = shutil.which(name)
        if path is None:
            raise Skip(f"{name} not found (Debian package {name})")
        with open(self.path(f"{name}.log"), "wb") as log:
            manager = _spawn([path], self.env, stdout=log, stderr=subprocess.STDOUT)
        self._managers.append(manager)

        def running():
            if manager.poll() is not None:
                raise Failure(f"{name} ended at start ({manager.returncode}): "
                              + self._file(f"{name}.log"))
            root = subprocess.run([self._xprop, "-display", self.env["DISPLAY"], "-root",
                                   "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True,
                                  timeout=TIMEOUT)
            return "window id #" in root.stdout
        wait_until(running, f"{name} to manage the screen")

    # Real input and the screen --------------------------------------------------------------

    def to_screen(self, box):
        """A box in the program's units, in real pixels of the screen."""
        return tuple(round(v * self.scale) for v in box)

    def move_pointer(self, x, y):
        if self._pointer != (x, y):
            _run([self._xdotool, "mousemove", "--sync", str(x), str(y)])
            self._pointer = (x, y)

    def park_pointer(self):
        """Moves the pointer to the screen's bottom right corner, off every window (centred
        windows do not reach it), so that no tooltip or hover shows in a picture."""
        self.move_pointer(self.size[0] - 1, self.size[1] - 1)

    def click(self, x, y, button=1, count=1):
        self.move_pointer(x, y)
        _run([self._xdotool, "click", "--repeat", str(count), "--delay", "60", str(button)])

    def step(self, title):
        """Names the step the scenario is at; with a screenshot folder, keeps the screen as it
        is now in it, numbered in order."""
        self._steps += 1
        self.current_step = f"{self._steps:02d} {title}"
        print(f"step {self.current_step}", flush=True)
        if self.screenshots:
            os.makedirs(self.screenshots, exist_ok=True)
            slug = re.sub(r"[^A-Za-z0-9]+", "-", title).strip("-").lower()
            self.screenshot(os.path.join(self.screenshots, f"{self._steps:02d}-{slug}.png"))

    def key(self, *keys):
        """Key presses through XTEST, to the window holding the keyboard focus."""
        _run([self._xdotool, "key", "--delay", "30", *keys])

    def type(self, text, delay_ms=20):
        _run([self._xdotool, "type", "--delay", str(delay_ms), "--", text])

    def input(self, *commands):
        """Several xdotool commands in one call, input that must go out at once without a
        process started between: each a list such as `["key", "space"]`, or `click(x, y)`."""
        _run([self._xdotool, *(word for command in commands for word in command)])

    def click_command(self, x, y):
        """A click at (x, y) for `input`, moving the pointer there first where it is not."""
        move = [] if self._pointer == (x, y) else ["mousemove", "--sync", str(x), str(y)]
        self._pointer = (x, y)
        return [*move, "click", "1"]

    def windows_of(self, pid):
        """The ids of the mapped X windows of program `pid`: those it marked with its process id,
        as a window manager knows its clients. xdotool joins its conditions with "or" unless
        told "--all": any other condition would bring in every window of the screen, the root
        and a window manager's frames among them."""
        result = subprocess.run([self._xdotool, "search", "--all", "--onlyvisible", "--pid",
                                 str(pid)], capture_output=True, text=True, timeout=TIMEOUT)
        return [int(line) for line in result.stdout.split()]

    def window_title(self, xid):
        """The title an X window gives the window manager (its WM_NAME)."""
        result = subprocess.run([self._xdotool, "getwindowname", str(xid)], capture_output=True,
                                text=True, timeout=TIMEOUT)
        return result.stdout.rstrip("\n") if result.returncode == 0 else None

    def window_mapped(self, xid):
        """Whether an X window still exists and is mapped (viewable)."""
        result = subprocess.run([self._xwininfo, "-display", self.env["DISPLAY"], "-id", str(xid)],
                                capture_output=True, text=True, timeout=TIMEOUT)
        return result.returncode == 0 and "Map State: IsViewable" in result.stdout

    def window_geometry(self, xid):
        """(x, y, width, height) of an X window on the screen: where its inside lies, also
        inside a window manager's frame (xdotool's own answer counts the frame's offset twice)."""
        info = _run([self._xwininfo, "-display", self.env["DISPLAY"], "-id", str(xid)])
        fields = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):"
                                 r"\s+(-?\d+)", info, re.MULTILINE))
        return tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                "Width", "Height"))

    def focus_window(self, xid):
        _run([self._xdotool, "windowfocus", "--sync", str(xid)])

    def send_delete_window(self, xid):
        x = _xlib()
        display = x.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise Failure(f"cannot open the display {self.env['DISPLAY']}")
        try:
            event = _XEvent()
            message = event.xclient
            message.type = _CLIENT_MESSAGE
            message.window = xid
            message.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
            message.format = 32
            message.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            message.data[1] = 0  # CurrentTime
            if not x.XSendEvent(display, xid, 0, 0, ctypes.byref(event)):
                raise Failure(f"XSendEvent to window {xid} failed")
            x.XFlush(display)
        finally:
            x.XCloseDisplay(display)

    def screenshot(self, path, region=None):
        """The screen as X draws it, or the part `region` (x, y, width, height) of it."""
        argv = [self._import, "-display", self.env["DISPLAY"], "-window", "root"]
        if region is not None:
            x, y, w, h = region
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        _run(argv + [path])


class WaylandDesktop(Desktop):
    """A Wayland desktop: weston's headless backend, drawing with its software renderer so that
    its pictures show the windows, at output `scale`. With `xwayland` weston also serves X
    clients through XWayland, and programs started here use it (Qt's xcb platform).

    There is no input device: drive commands through `Node.do_action`."""

    platform = "wayland"

    def __init__(self, name, artifacts=None, size=(1024, 768), scale=1, xwayland=False):
        super().__init__(name, artifacts, size=size, scale=scale)
        self.xwayland = xwayland
        if xwayland:
            self.platform = "xcb"
        self._weston = None
        self._held_locks = []  # lock files of ours that keep weston off taken X displays

    def _start_display(self, env):
        weston = _tool("weston", "weston")
        socket = "wayland-brismont"  # in the session's own runtime folder: no other can clash
        log = os.path.join(self.root, "weston.log")
        # No fading in at start or on a window's showing: pictures show the windows as they are.
        config = os.path.join(self.root, "weston.ini")
        with open(config, "w", encoding="utf-8") as f:
            f.write("[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n")
        width, height = self.size
        # --debug lets weston-screenshooter take pictures.
        argv = [weston, "--backend=headless-backend.so", f"--socket={socket}",
                f"--width={width}", f"--height={height}", f"--scale={self.scale}",
                "--use-pixman", f"--config={config}", "--idle-time=0", "--debug", f"--log={log}"]
        if self.xwayland:
            argv.append("--xwayland")
        path = os.path.join(env["XDG_RUNTIME_DIR"], socket)

        def ready():
            if self._weston.poll() is not None:
                raise Failure(f"weston ended at start ({self._weston.returncode}): "
                              + self._file("weston.log")[-2000:])
            return os.path.exists(path) and (not self.xwayland or self._x_display())
        while True:
            if os.path.exists(log):
                os.unlink(log)  # each start read on its own
            self._weston = _spawn(argv, env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(ready, "weston to start")
            # Weston looks only at the lock files before it takes an X display, and goes on when
            # the display's abstract socket is another server's (an Xvfb started with
            # -displayfd, which writes no lock file): its X clients would then reach that
            # server. Such a display gets a lock file of ours, and weston starts again.
            taken = re.search(r"failed to bind to @/tmp/\.X11-unix/X(\d+)",
                              self._file("weston.log"))
            if not self.xwayland or not taken:
                break
            _stop(self._weston)
            self._hold_display(int(taken.group(1)))
        # The whole path: each program started here has a runtime folder of its own.
        env["WAYLAND_DISPLAY"] = path
        if self.xwayland:
            env["DISPLAY"] = self._x_display()

    def _x_display(self):
        """The X display weston's XWayland listens on, once its log names it."""
        found = re.search(r"xserver listening on display (:\d+)", self._file("weston.log"))
        return found.group(1) if found else None

    def _hold_display(self, number):
        lock = f"/tmp/.X{number}-lock"
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            raise Failure(f"weston took X display :{number}, whose lock file it had seen")
        with os.fdopen(fd, "w") as f:
            f.write(f"{os.getpid():10d}\n")
        self._held_locks.append(lock)

    def _stop_display(self):
        _stop(self._weston)
        for lock in self._held_locks:
            os.unlink(lock)

    def screenshot(self, path, region=None):
        """The whole output as weston draws it (in real pixels: scale times its size)."""
        shooter = _tool("weston-screenshooter", "weston")
        folder = tempfile.mkdtemp(dir=self.root)
        result = subprocess.run([shooter], env=self.env, cwd=folder, capture_output=True,
                                text=True, timeout=TIMEOUT)
        if result.returncode != 0:
            raise Failure(f"weston-screenshooter failed: {result.stderr.strip()}")
        pictures = [name for name in os.listdir(folder) if name.endswith(".png")]
        if not pictures:
            raise Failure("weston-screenshooter left no picture")
        shutil.move(os.path.join(folder, pictures[0]), path)


# ---------------------------------------------------------------------------------------------
# Running a scenario

def _require_atspi():
    # Checked in a child: imported here, before the session exists, the AT-SPI library would
    # bind to no bus or the caller's.
    check = subprocess.run([sys.executable, "-c", "import gi, pyatspi"], capture_output=True,
                           text=True, env={"PATH": os.environ.get("PATH", "")})
    if check.returncode != 0:
        error = check.stderr.strip().splitlines()[-1:] or ["import failed"]
        raise Skip(f"{error[0]} in {sys.executable}: the AT-SPI bindings (Debian package "
                   "python3-pyatspi) are missing for this interpreter")


def _require_xvfb():
    if shutil.which("Xvfb") is None:
        raise Skip("Xvfb not found (Debian package xvfb)")


def main(scenario, description, argv=None, options=None, desktop=None):
    """Runs `scenario(desktop, args)` on a fresh desktop; returns the exit status.

    `options(parser)` adds a scenario's own command-line options; `desktop(name, artifacts,
    args)` makes its desktop (an X one at 96 dpi when not given) and raises `Skip` where the
    machine lacks what that desktop needs."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the brismont executable")
    parser.add_argument("--artifacts", default=None,
                        help="folder for the screenshot of a failure (default: the temp folder)")
    parser.add_argument("--screenshots", default=None,
                        help="also keep screenshots of the screen at each step in this folder")
    parser.add_argument("--docs", default=None,
                        help="also refresh the pictures of the windows in this folder (docs/)")
    if options is not None:
        options(parser)
    args = parser.parse_args(argv)
    args.program = os.path.abspath(args.program)
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    started = time.monotonic()
    # Stopped from outside (a test timeout), the harness still ends its servers and cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(f"{name}: stopped by SIGTERM"))
    try:
        if desktop is None:
            _require_xvfb()
            made = Desktop(name, args.artifacts)
        else:
            made = desktop(name, args.artifacts, args)
        _require_atspi()
        with made as desk:
            desk.screenshots = args.screenshots
            scenario(desk, args)
    except Skip as why:
        print(f"skipped: {why}")
        return SKIP
    except Exception:  # noqa: BLE001 - reported, then the status says it failed
        traceback.print_exc()
        return 1
    print(f"{name}: passed in {time.monotonic() - started:.1f} s")
    return 0
