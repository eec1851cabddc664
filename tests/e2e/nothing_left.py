#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The program leaves nothing behind, however it ends: closed from its menu, stopped by SIGTERM
or SIGHUP, killed by SIGKILL, or cut off by a lost X server. Its temporary folder and its
config folder are empty afterwards, as they were before it started."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import expect_equal  # noqa: E402

TITLE = "Brismont 2.0e"


def expect_nothing_left(app, how):
    for what, folder in (("temporary", app.temp_dir), ("config", app.config_home)):
        expect_equal(sorted(os.listdir(folder)), [], f"its {what} folder after it was {how}")


def scenario(desk, args):
    for how, end in (
            ("closed from its menu", lambda app, main: main.menu("Files", "Close the program")),
            ("stopped by SIGTERM", lambda app, main: app.proc.send_signal(signal.SIGTERM)),
            ("stopped by SIGHUP", lambda app, main: app.proc.send_signal(signal.SIGHUP)),
            ("killed by SIGKILL", lambda app, main: app.proc.send_signal(signal.SIGKILL)),
            # Last: the desktop has no display afterwards.
            ("cut off by a lost X server", lambda app, main: desk.lose_display())):
        desk.step(f"the program {how}")
        app = desk.start(args.program)
        main = app.window(TITLE)
        main.find("push button", "Begin renaming")  # up and showing its window
        end(app, main)
        app.wait_exit()
        expect_nothing_left(app, how)


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0]))
