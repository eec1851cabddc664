#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The keyboard walk with Orca running, checking what Orca would say at the steps that matter.

Orca runs with no speech synthesizer: its debug output holds every phrase it would speak
("SPEECH OUTPUT: '...'"). The walk is the one of keyboard_walk.py; at its steps the phrases
Orca said since the step before must include the expected ones, in order: the chooser with its
rows and their marks before and after Space, the drive box, the editor opened and closed, the
results window with its lists and the reason of a row of "Can not to rename", the Language
items with their marks. Each check waits for the phrases to come (Orca speaks some time after
the program told it), never for a fixed time. Skips where Orca is not installed.
"""

import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import keyboard_walk  # noqa: E402
from desktop import Failure, Skip, wait_until  # noqa: E402

# Orca writes its debug output through a buffer: its own customization file (read at its start
# from its settings folder) makes every line reach the file as it is written.
CUSTOMIZATION = """\
from orca import debug
if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
"""

# Orca refuses to start while any other process named "orca" of the same user runs (another
# test's, another session's), and names itself so. This one belongs to the test's private session
# alone: its start script runs without that check and keeps the interpreter's name, so that it
# and an Orca elsewhere on the machine leave each other alone.
LAUNCHER = """\
import sys
path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    code = compile(f.read(), path, "exec")
script = {"__name__": "orca_script", "__file__": path}
exec(code, script)
script["otherOrcas"] = lambda: []
script["setProcessName"] = lambda name: False
sys.argv = sys.argv[1:]
sys.exit(script["main"]())
"""

SPOKEN = re.compile(r"^\S+ - SPEECH OUTPUT: '(.*)'(?: voice=\S+)?[{\[]", re.MULTILINE)


class Orca:
    """Orca on the desktop, and the phrases it said."""

    def __init__(self, desk):
        orca = shutil.which("orca")
        if orca is None:
            raise Skip("orca not found (Debian package orca)")
        settings = desk.path("orca-settings")
        os.mkdir(settings)
        with open(os.path.join(settings, "orca-customizations.py"), "w", encoding="utf-8") as f:
            f.write(CUSTOMIZATION)
        self.log = desk.path("orca-debug.log")
        self.proc = desk.start_alongside([sys.executable, "-c", LAUNCHER, orca,
                                          "--user-prefs", settings, "--debug-file", self.log],
                                         "orca.out")
        self.heard = 0  # phrases already matched
        wait_until(lambda: self._started(), "Orca to start listening", timeout=60)

    def _read(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def _started(self):
        if self.proc.poll() is not None:
            raise Failure(f"orca ended at start ({self.proc.returncode}): {self._read()[-2000:]}")
        return "ORCA: Starting registry" in self._read()

    def phrases(self):
        return SPOKEN.findall(self._read())

    def said(self, *expected):
        """Waits until Orca has said each of `expected` (a text that a phrase holds, or a compiled
        pattern it matches), in this order, since the phrases matched before."""
        def probe():
            phrases = self.phrases()
            at = self.heard
            for want in expected:
                while at < len(phrases) and not _holds(phrases[at], want):
                    at += 1
                if at == len(phrases):
                    return None
                at += 1
            return at
        try:
            self.heard = wait_until(probe, f"Orca to say {expected!r}")
        except Failure as error:
            raise Failure(f"{error}; it said since: {self.phrases()[self.heard:]}") from None


def _holds(phrase, want):
    if isinstance(want, re.Pattern):
        return want.search(phrase) is not None
    return want in phrase


def scenario(desk, args):
    orca = Orca(desk)
    try:
        keyboard_walk.scenario(desk, args, said=orca.said)
    except Exception:
        # Orca's own account of what it heard and why it said what it did.
        kept = os.path.join(desk.artifacts, "orca_walk-orca-debug.log")
        os.makedirs(desk.artifacts, exist_ok=True)
        shutil.copyfile(orca.log, kept)
        print(f"Orca's debug output: {kept}", file=sys.stderr)
        raise


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0]))
