# SPDX-License-Identifier: MIT
"""The drag source of another program: what a file manager sends to a window when files are
dragged onto it and dropped (the X drag-and-drop protocol, XDND version 5), with a payload the
caller chooses, byte for byte. `drop_uri_list` returns what the target did with the drop."""

import ctypes
import ctypes.util
import time

from desktop import Failure

_CLIENT_MESSAGE = 33
_SELECTION_REQUEST = 30
_SELECTION_NOTIFY = 31
_CURRENT_TIME = 0
_PROP_MODE_REPLACE = 0
_NONE = 0


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong),
                ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class _Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage),
                ("xselectionrequest", _SelectionRequest), ("xselection", _Selection),
                ("pad", ctypes.c_long * 24)]


def _xlib():
    path = ctypes.util.find_library("X11")
    if path is None:
        raise Failure("libX11 not found (Debian package libx11-6)")
    x = ctypes.CDLL(path)
    ulong, ptr = ctypes.c_ulong, ctypes.c_void_p
    x.XOpenDisplay.restype = ptr
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ulong
    x.XDefaultRootWindow.argtypes = [ptr]
    x.XCreateSimpleWindow.restype = ulong
    x.XCreateSimpleWindow.argtypes = [ptr, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ulong, ulong]
    x.XInternAtom.restype = ulong
    x.XInternAtom.argtypes = [ptr, ctypes.c_char_p, ctypes.c_int]
    x.XGetAtomName.restype = ctypes.c_void_p
    x.XGetAtomName.argtypes = [ptr, ulong]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSetSelectionOwner.argtypes = [ptr, ulong, ulong, ulong]
    x.XSendEvent.argtypes = [ptr, ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x.XChangeProperty.argtypes = [ptr, ulong, ulong, ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_char_p, ctypes.c_int]
    x.XPending.argtypes = [ptr]
    x.XNextEvent.argtypes = [ptr, ctypes.POINTER(_Event)]
    x.XFlush.argtypes = [ptr]
    x.XDestroyWindow.argtypes = [ptr, ulong]
    x.XCloseDisplay.argtypes = [ptr]
    return x


def drop_uri_list(display_name, target, at, payload, timeout=30.0):
    """Drags `payload` (bytes, sent as text/uri-list) over the top-level X window `target` at the
    screen point `at`, offering a move or a copy as file managers do, and drops it there.
    Returns "ignored" when the target refused the drop, else the action it took ("copy", "link",
    "move"), as the target's XdndFinished says once it has handled the drop."""
    x = _xlib()
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise Failure(f"cannot open the display {display_name}")
    atom = {}

    def intern(name):
        if name not in atom:
            atom[name] = x.XInternAtom(display, name.encode(), 0)
        return atom[name]

    def name_of(a):
        raw = x.XGetAtomName(display, a)
        text = ctypes.string_at(raw).decode()
        x.XFree(raw)
        return text

    source = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
    try:
        x.XSetSelectionOwner(display, intern("XdndSelection"), source, _CURRENT_TIME)
        # The actions on offer, as file managers list them beside the one they propose.
        offered = (ctypes.c_ulong * 3)(*(intern(f"XdndAction{a}") for a in ("Copy", "Move", "Link")))
        x.XChangeProperty(display, source, intern("XdndActionList"), intern("ATOM"), 32,
                          _PROP_MODE_REPLACE, ctypes.cast(offered, ctypes.c_char_p), 3)

        def send(kind, *data):
            event = _Event()
            message = event.xclient
            message.type = _CLIENT_MESSAGE
            message.window = target
            message.message_type = intern(kind)
            message.format = 32
            message.data[0] = source
            for i, value in enumerate(data, start=1):
                message.data[i] = value
            if not x.XSendEvent(display, target, 0, 0, ctypes.byref(event)):
                raise Failure(f"XSendEvent of {kind} failed")
            x.XFlush(display)

        def answer(request):
            # The target asks for the payload: it goes into the property it named.
            reply = _Event()
            notify = reply.xselection
            notify.type = _SELECTION_NOTIFY
            notify.requestor = request.requestor
            notify.selection = request.selection
            notify.target = request.target
            notify.time = request.time
            if request.target == intern("text/uri-list"):
                x.XChangeProperty(display, request.requestor, request.property, request.target, 8,
                                  _PROP_MODE_REPLACE, payload, len(payload))
                notify.property = request.property
            else:
                notify.property = _NONE
            x.XSendEvent(display, request.requestor, 0, 0, ctypes.byref(reply))
            x.XFlush(display)

        def wait_for(kind):
            """Answers the target's requests for the payload until its message `kind` comes."""
            deadline = time.monotonic() + timeout
            event = _Event()
            while time.monotonic() < deadline:
                if not x.XPending(display):
                    time.sleep(0.01)
                    continue
                x.XNextEvent(display, ctypes.byref(event))
                if event.type == _SELECTION_REQUEST:
                    answer(event.xselectionrequest)
                elif (event.type == _CLIENT_MESSAGE
                      and event.xclient.message_type == intern(kind)):
                    return list(event.xclient.data)
            raise Failure(f"no {kind} from the drop target within {timeout:.0f} s")

        version = 5
        send("XdndEnter", version << 24, intern("text/uri-list"))
        position = (at[0] << 16) | at[1]
        send("XdndPosition", 0, position, _CURRENT_TIME, intern("XdndActionMove"))
        wait_for("XdndStatus")
        send("XdndDrop", 0, _CURRENT_TIME)
        finished = wait_for("XdndFinished")
        if not finished[1] & 1:
            return "ignored"
        action = name_of(finished[2]) if finished[2] else ""
        return {"XdndActionCopy": "copy", "XdndActionLink": "link",
                "XdndActionMove": "move"}.get(action, action)
    finally:
        x.XDestroyWindow(display, source)
        x.XCloseDisplay(display)
