#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A person clicks the contact links with every button: only a left click opens one.

The desktop's opener is a stand-in put first on the program's PATH: it writes the link it is
asked to open into a log and ends well, as an opener that started a program does.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
from desktop import expect_equal, wait_until  # noqa: E402

TITLE = "Brismont 2.0e"

OPENER = """#!/bin/sh
printf '%s\\n' "$1" >> "{log}"
"""


def opened(log):
    try:
        with open(log, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def scenario(desk, args):
    bin_dir = desk.path("bin")
    os.mkdir(bin_dir)
    log = desk.path("opened.log")
    opener = os.path.join(bin_dir, "xdg-open")
    with open(opener, "w", encoding="utf-8") as f:
        f.write(OPENER.format(log=log))
    os.chmod(opener, 0o755)

    app = desk.start(args.program, env={"PATH": bin_dir + os.pathsep + os.environ["PATH"]})
    main = app.window(TITLE)
    mail = main.find("link", re.compile(r"[^ ]+@[^ ]+"))
    home = main.find("link", re.compile(r"https?://.+"))

    desk.step("right and middle clicks on both links")
    for link in (mail, home):
        for button in (3, 2):
            desk.click(*link.centre(), button=button)
    # Input is handled in order: once the left click's link is in the log, the clicks before it
    # have been handled, and an opener they started is running or has ended. The program waits
    # for each opener it starts: once it has none left, every opener has written its line.
    desk.step("a left click on the home page link")
    desk.click(*home.centre())
    want = home.name + "/index.htm"
    wait_until(lambda: want in opened(log), "the home page link in the opener's log")
    wait_until(lambda: not app.children(), "every opener the program started to end")
    expect_equal(opened(log), [want], "the links opened")

    desk.step("a left click on the e-mail link")
    desk.click(*mail.centre())
    wait_until(lambda: len(opened(log)) == 2, "a second link in the opener's log")
    expect_equal(opened(log), [want, "mailto:" + mail.name], "the links opened")

    main.menu("Files", "Close the program")
    expect_equal(app.wait_exit(), 0, "the exit status")


if __name__ == "__main__":
    sys.exit(desktop.main(scenario, __doc__.splitlines()[0]))
