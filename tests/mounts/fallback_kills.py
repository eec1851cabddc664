#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A run killed between the two steps of a fallback rename, then turned back, on real mounts.

Where a mount's no-replace rename cannot be trusted, a file is renamed in two steps: a hard link
under the new name, then the old name removed (NTFS through ntfs-3g, bindfs); or a placeholder
made under the new name, then the file moved onto it (exFAT, FAT). `brismont-cli run --undo` is
traced once to find the second step of one pair; a fresh run is then killed (SIGKILL, injected by
strace as that call is entered) right there, which leaves that file under both names, or the
placeholder at its new name and the file under its old one. Meanwhile another program takes the
old name of a pair already renamed. The undo file is then run: every file of the run is back
under its old name with its own bytes, the killed pair counted as turned back, no second name and
no placeholder left, and the other program's file and the pair it blocks stay as they are; the
dry run before it foresaw exactly that, where it knows the mount's way.

Usage: fallback_kills.py --cli BRISMONT_CLI [KIND...]   (default: every kind below)
Exit status: 0 passed, 1 failed, 77 skipped (not root, no FUSE, no strace, no mount at all).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_mounts import Mount, MountError, Skip  # noqa: E402

SKIP = 77
PAIRS = 12
KILLED = 7   # the pair killed between its two steps
BLOCKED = 3  # a pair renamed before the kill whose old name another program then takes
# The kinds, with the call that makes the second step of a pair's rename there.
KINDS = {"ntfs": "link", "bindfs": "link", "exfat": "placeholder", "fat": "placeholder",
         "gvfs-smb": "placeholder"}
# The kinds whose way the dry run knows beforehand (on bindfs it says "unknown before the run").
FORESEEN = {"ntfs", "exfat", "fat", "gvfs-smb"}
SECOND_STEP = {"link": ("unlinkat", "unlink"), "placeholder": ("renameat2", "renameat", "rename")}
LINE = re.compile(r'^([a-z0-9_]+)\((.*)')


def source(k):
    return f"DSC{k:04}.JPG"


def target(k):
    return f"Holiday {k:04}.JPG"


def fill(folder):
    """A fresh folder of the run's files and one that is no part of it."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.mkdir(folder)
    for k in range(PAIRS):
        with open(os.path.join(folder, source(k)), "w") as out:
            out.write(source(k))
    with open(os.path.join(folder, "notes.txt"), "w") as out:
        out.write("notes")


def read(path):
    with open(path, "rb") as f:
        return f.read().decode(errors="replace")


def cli_run(cli, args, trace=None, kill=None):
    command = [cli, "run", "--yes", "--json"] + args
    if trace is not None:
        traced = kill[0] if kill else "all"
        prefix = ["strace", "-qq", "-o", trace, "-e", f"trace={traced}"]
        if kill:
            prefix += ["-e", f"inject={kill[0]}:signal=SIGKILL:when={kill[1]}"]
        command = prefix + ["--"] + command
    return subprocess.run(command, capture_output=True, text=True, timeout=300)


def second_step(trace, way):
    """The second step of the killed pair's rename in a trace of the run: (call, occurrence)."""
    names = SECOND_STEP[way]
    counts = {}
    with open(trace) as lines:
        for line in lines:
            match = LINE.match(line)
            if not match or match.group(1) not in names:
                continue
            call = match.group(1)
            counts[call] = counts.get(call, 0) + 1
            # The removal of the old name, or the move of the old name onto the new one.
            if f'"{source(KILLED)}"' in match.group(2):
                return call, counts[call]
    return None


def check_kind(cli, kind, way, work):
    failures = []
    with Mount(kind) as mount:
        folder = os.path.join(mount.folder, "DCIM")
        listing = os.path.join(work, f"{kind}.txt")
        with open(listing, "w") as rows:
            for k in range(PAIRS):
                rows.write(f"{source(k)}\n{target(k)}\n")
        undo = os.path.join(work, f"{kind}.ubk")
        trace = os.path.join(work, f"{kind}.trace")
        run = ["--folder", folder + "/", "--undo", undo, listing]

        fill(folder)
        traced = cli_run(cli, run, trace=trace)
        if traced.returncode != 0:
            return [f"{kind}: the traced run failed ({traced.returncode}): {traced.stderr}"]
        step = second_step(trace, way)
        if step is None:
            return [f"{kind}: no {'/'.join(SECOND_STEP[way])} of {source(KILLED)} in the trace: "
                    f"not the {way} way"]

        fill(folder)
        os.remove(undo)
        killed = cli_run(cli, run, trace=trace, kill=step)
        if killed.returncode not in (-9, 128 + 9):
            return [f"{kind}: the run was not killed at {step} (exit {killed.returncode})"]
        left = os.path.join(folder, target(KILLED))
        old = os.path.join(folder, source(KILLED))
        if not os.path.exists(left) or read(old) != source(KILLED):
            return [f"{kind}: the kill at {step} left no leftover of pair {KILLED}: "
                    f"{sorted(os.listdir(folder))}"]
        if way == "link":
            if os.stat(left).st_ino != os.stat(old).st_ino or os.stat(old).st_nlink != 2:
                failures.append(f"{kind}: the new name of pair {KILLED} is no second name")
        else:
            placeholder = read(left)
            if placeholder == source(KILLED) or os.path.getsize(left) > 64:
                failures.append(f"{kind}: the new name of pair {KILLED} holds no placeholder")
        # Another program takes the old name of a pair renamed before the kill.
        with open(os.path.join(folder, source(BLOCKED)), "x") as other:
            other.write("another program's")

        dry = cli_run(cli, ["--dry-run", undo])
        back = cli_run(cli, [undo])
        try:
            turned = json.loads(back.stdout)
        except ValueError:
            return failures + [f"{kind}: turning back printed no JSON ({back.returncode}): "
                               f"{back.stderr}"]
        if target(KILLED) not in turned.get("renamed", []):
            failures.append(f"{kind}: pair {KILLED} not counted as turned back "
                            f"(renamed: {turned.get('renamed')})")
        expected = {source(k): source(k) for k in range(PAIRS)}
        expected[source(BLOCKED)] = "another program's"
        expected[target(BLOCKED)] = source(BLOCKED)
        expected["notes.txt"] = "notes"
        found = {name: read(os.path.join(folder, name)) for name in os.listdir(folder)}
        for name in sorted(set(found) | set(expected)):
            if found.get(name) != expected.get(name):
                failures.append(f"{kind}: after turning back {name!r} holds "
                                f"{found.get(name)!r}, not {expected.get(name)!r}")
        if kind in FORESEEN:
            foreseen = json.loads(dry.stdout)
            for key in ("renamed", "cannot_rename", "cannot_rename_reasons", "not_found"):
                if foreseen.get(key) != turned.get(key):
                    failures.append(f"{kind}: the dry run's {key} {foreseen.get(key)} differs "
                                    f"from the run's {turned.get(key)}")
        reasons = turned.get("cannot_rename_reasons", [])
        if turned.get("cannot_rename") != [target(BLOCKED)] or reasons != ["name taken"]:
            failures.append(f"{kind}: only the pair whose old name is taken is refused, not "
                            f"{turned.get('cannot_rename')} {reasons}")
    print(f"{kind} ({way} way): killed at {step[0]} #{step[1]}, "
          f"{'passed' if not failures else 'FAILED'}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("kinds", nargs="*", default=list(KINDS))
    args = parser.parse_args()
    if shutil.which("strace") is None:
        print("skipped: strace not found (Debian package strace)")
        return SKIP
    if subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"],
                      capture_output=True).returncode:
        print("skipped: strace cannot trace here (ptrace not allowed)")
        return SKIP
    failures, skipped, ran = [], [], 0
    with tempfile.TemporaryDirectory(prefix="brismont-fallback-kills-") as work:
        for kind in args.kinds:
            try:
                failures += check_kind(args.cli, kind, KINDS[kind], work)
                ran += 1
            except Skip as why:
                skipped.append(f"{kind}: {why}")
            except (MountError, subprocess.TimeoutExpired) as error:
                failures.append(f"{kind}: {error}")
    for line in skipped:
        print(f"skipped {line}")
    for line in failures:
        print(f"FAILED {line}")
    if failures:
        return 1
    return 0 if ran else SKIP


if __name__ == "__main__":
    sys.exit(main())
