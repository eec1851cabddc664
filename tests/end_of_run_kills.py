#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The end of a run killed at each of its system calls.

`brismont-cli run --undo` renames a folder of files with some pairs refused (new name taken,
file missing), so that the end of the run has records to leave out. The run is traced once with
strace to learn the system calls its main thread makes after the last rename of a pair (the end
of the run: the checks of the undo path, the new file made beside it, the swap, the removal,
the flushes). Then, on a fresh copy each time, the run is killed (SIGKILL, injected by strace as
that call is entered) at each of those calls in turn; the undo file left is run, and every file
must be back under its name of before the run (told apart by inode number), nothing else moved.
The run left to its end must leave the file the scenario expects.

Scenarios: the undo path a plain file; a link to the file in another folder; a folder that
takes no new file (immutable as root, read-only otherwise) holding an older undo file; a full
disk (a small tmpfs, root only) that fills during the run; and the fallbacks, with strace making
the calls fail as other file systems do: a file system that cannot swap (RENAME_EXCHANGE gives
EINVAL), one that also refuses to replace a file held open (EBUSY), one without Unix modes
(fchmod gives ENOSYS). A call whose failure is injected is not also a kill point (strace takes
one action per call): the kill at the call after it sees the same disk.

Exit status: 0 passed, 1 failed, 77 skipped (no strace, or tracing not allowed).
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
import small_disk  # noqa: E402

SKIP = 77
PAIRS = 150
# The calls of the end of a run that can change what is on the disk or decide what is changed;
# memory, futex and signal calls are left out.
KILLABLE = {"newfstatat", "statx", "lstat", "stat", "readlink", "openat", "open", "write",
            "pwrite64", "fchmod", "fsync", "fdatasync", "close", "renameat2", "rename",
            "renameat", "unlink", "unlinkat", "linkat", "ftruncate", "mkdir"}
LINE = re.compile(r"^([a-z0-9_]+)\(")


class Failure(Exception):
    pass


class Unavailable(Exception):
    """What a scenario needs is not there (a tmpfs mount, the immutable attribute)."""


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def record_name(i):
    # Long names, so that the records of the run outgrow the few pages the full disk keeps free.
    return f"photo_{i:04}_taken_on_the_long_summer_holiday.jpg"


def state(folder):
    with os.scandir(folder) as entries:
        return {entry.name: entry.inode() for entry in entries}


class Scenario:
    def __init__(self, name, inject=(), needs_root=False):
        self.name, self.inject, self.needs_root = name, list(inject), needs_root

    # The undo path, made in `case`; returns the path given to the run and the folder the
    # undo file lies in.
    def prepare(self, case):
        folder = os.path.join(case, "undo")
        os.mkdir(folder)
        return older_file(os.path.join(folder, "run.ubk")), folder

    def release(self, case):
        pass


def older_file(path):
    """An older undo file at the path, which the run empties and writes: it is the run's own
    file from then on, told from a new one put in its place by its inode number."""
    with open(path, "w") as old:
        old.write("an older undo file")
    return path


class LinkScenario(Scenario):
    def prepare(self, case):
        target = os.path.join(case, "target")
        links = os.path.join(case, "links")
        os.mkdir(target)
        os.mkdir(links)
        older_file(os.path.join(target, "run.ubk"))
        os.symlink(os.path.join(target, "run.ubk"), os.path.join(links, "run.ubk"))
        return os.path.join(links, "run.ubk"), target


class NoNewFileScenario(Scenario):
    def prepare(self, case):
        folder = os.path.join(case, "undo")
        os.mkdir(folder)
        path = older_file(os.path.join(folder, "run.ubk"))
        if os.geteuid() == 0:
            result = subprocess.run(["chattr", "+i", folder], capture_output=True, text=True)
            if result.returncode != 0:
                raise Unavailable(f"chattr +i failed: {result.stderr.strip()}")
        else:
            os.chmod(folder, 0o555)
        return path, folder

    def release(self, case):
        folder = os.path.join(case, "undo")
        if os.geteuid() == 0:
            subprocess.run(["chattr", "-i", folder], capture_output=True)
        else:
            os.chmod(folder, 0o755)


class FullDiskScenario(Scenario):
    def prepare(self, case):
        disk = os.path.join(case, "disk")
        os.mkdir(disk)
        error = small_disk.mount_tmpfs(disk, "256k")
        if error:
            raise Unavailable(error)
        path = older_file(os.path.join(disk, "run.ubk"))
        # Two pages free: the undo file starts, and the disk fills part-way through the run.
        small_disk.fill(disk, leave=8192)
        return path, disk

    def release(self, case):
        subprocess.run(["umount", os.path.join(case, "disk")], capture_output=True)


def make_case(work, scenario, index):
    case = os.path.join(work, re.sub(r"[^a-z0-9]+", "-", scenario.name) + f"-{index}")
    os.mkdir(case)
    photos = os.path.join(case, "photos")
    os.mkdir(photos)
    pairs = []
    for i in range(PAIRS):
        old = record_name(i)
        new = f"IMG_{i:04}_renamed_from_the_long_summer_holiday.jpg"
        if i % 10 == 3:
            new = f"taken_{i:04}.jpg"  # refused: its new name is taken
            with open(os.path.join(photos, new), "w") as taken:
                taken.write(new)
        if i % 10 != 7:  # refused: its file is missing
            with open(os.path.join(photos, old), "w") as photo:
                photo.write(old)
        pairs.append((old, new))
    with open(os.path.join(photos, "bystander.jpg"), "w") as bystander:
        bystander.write("in no pair")
    listing = os.path.join(case, "list.txt")
    with open(listing, "w") as out:
        for old, new in pairs:
            out.write(f"{old}\n{new}\n")
    undo, undo_folder = scenario.prepare(case)
    return case, photos, listing, undo, undo_folder


def strace_command(trace, scenario, kill=None):
    """strace around the run: tracing every call, or only the call to kill at (and those whose
    failure is injected), killing the run as it enters the given occurrence."""
    injected = [f"inject={name}:error={error}:when={when}" for name, error, when in scenario.inject]
    if kill is None:
        traced = "all"
    else:
        traced = ",".join(sorted({kill[0]} | {name for name, _, _ in scenario.inject}))
        injected.append(f"inject={kill[0]}:signal=SIGKILL:when={kill[1]}")
    # Only the main thread is traced (no -f): strace counts the calls of each thread on its own
    # and would kill the flushing thread at its own n-th write. SIGKILL still ends them all.
    command = ["strace", "-qq", "-o", trace, "-e", f"trace={traced}"]
    for expression in injected:
        command += ["-e", expression]
    return command


def main_thread_calls(trace):
    """The main thread's calls, in order: (name, occurrence of that name, line)."""
    calls, seen = [], {}
    with open(trace) as lines:
        for line in lines:
            match = LINE.match(line)
            if not match:
                continue
            name = match.group(1)
            seen[name] = seen.get(name, 0) + 1
            calls.append((name, seen[name], line.rstrip()))
    return calls


def end_of_run(calls, undo):
    """The kill points: from the first look at the undo path after the last rename of a pair
    (the renames themselves, also through a fallback, are not the end of the run)."""
    last = max((i for i, (name, _, line) in enumerate(calls)
                if name == "renameat2" and "RENAME_NOREPLACE" in line), default=None)
    if last is None:
        raise Failure("the traced run renamed nothing")
    start = next((i for i in range(last + 1, len(calls)) if f'"{undo}"' in calls[i][2]), None)
    if start is None:
        raise Failure("the traced run never looked at its undo path at the end")
    return [(name, n, line) for name, n, line in calls[start:] if name in KILLABLE]


def turn_back(cli, undo, photos, before):
    """Runs the undo file left; returns what is wrong, or None."""
    shown = subprocess.run([cli, "show", "--json", undo], capture_output=True, text=True)
    if shown.returncode != 0:
        if state(photos) == before:
            return None  # nothing renamed yet, and no usable file: nothing to turn back
        return f"the undo file does not load: {shown.stderr.strip()}"
    result = subprocess.run([cli, "run", undo], capture_output=True, text=True)
    if result.returncode not in (0, 1):
        return f"turning back failed ({result.returncode}): {result.stderr.strip()}"
    now = state(photos)
    if now != before:
        wrong = sorted(set(now.items()) ^ set(before.items()))
        return f"{len(wrong)} entries differ after turning back, e.g. {wrong[:4]}"
    return None


def describe_end(cli, undo, undo_folder, undo_entries_before, inode_before, renamed):
    """What the run left to its end leaves: (exact, same file, entries beside it)."""
    shown = json.loads(subprocess.run([cli, "show", "--json", undo], capture_output=True,
                                      text=True, check=True).stdout)
    exact = shown["file_count"] == renamed
    same = os.stat(undo).st_ino == inode_before
    beside = sorted(set(os.listdir(undo_folder)) - undo_entries_before)
    return exact, same, beside, shown["file_count"]


def run_scenario(args, work, scenario, expect):
    """Traces the run once, then kills it at each call of its end. Returns failures."""
    failures = []
    case, photos, listing, undo, undo_folder = make_case(work, scenario, "traced")
    try:
        before = state(photos)
        entries = set(os.listdir(undo_folder))
        inode = os.stat(undo).st_ino
        trace = os.path.join(case, "trace.txt")
        run = [args.cli, "run", "--folder", photos, "--undo", undo, listing]
        done = subprocess.run(strace_command(trace, scenario) + run, capture_output=True,
                              text=True, timeout=120)
        renamed = sum(1 for name in state(photos) if name.startswith("IMG_"))
        points = end_of_run(main_thread_calls(trace), undo)
        exact, same, beside, records = describe_end(args.cli, undo, undo_folder, entries, inode,
                                                    renamed)
        print(f"{scenario.name}: exit {done.returncode}, {renamed} renamed; the file left holds "
              f"{records} records ({'exactly the renames' if exact else 'as a kill leaves it'}), "
              f"{'the same file' if same else 'a new file'}"
              f"{', beside it: ' + ', '.join(beside) if beside else ', nothing beside it'}; "
              f"{len(points)} calls at the end")
        if (exact, same) != expect or beside:
            failures.append(f"{scenario.name}: left {'exact' if exact else 'as killed'}, "
                            f"{'same' if same else 'new'} file, beside: {beside}; expected "
                            f"{'exact' if expect[0] else 'as killed'}, "
                            f"{'same' if expect[1] else 'new'} file, nothing beside")
        if done.returncode == 2 and not isinstance(scenario, FullDiskScenario):
            failures.append(f"{scenario.name}: the run failed: {done.stderr.strip()}")
        problem = turn_back(args.cli, undo, photos, before)
        if problem:
            failures.append(f"{scenario.name}, run to its end: {problem}")
    finally:
        scenario.release(case)

    injected = {name for name, _, _ in scenario.inject}
    for index, (name, occurrence, line) in enumerate(points):
        if name in injected:
            continue
        case, photos, listing, undo, undo_folder = make_case(work, scenario, index)
        try:
            before = state(photos)
            trace = os.path.join(case, "kill.txt")
            run = [args.cli, "run", "--folder", photos, "--undo", undo, listing]
            killed = subprocess.run(strace_command(trace, scenario, (name, occurrence)) + run,
                                    capture_output=True, text=True, timeout=120)
            where = f"{scenario.name}, killed at {name} #{occurrence} ({line[:90]})"
            if killed.returncode != 128 + 9 and killed.returncode != -9:
                failures.append(f"{where}: not killed (exit {killed.returncode})")
                continue
            reached = sum(1 for call, _, _ in main_thread_calls(trace) if call == name)
            if reached != occurrence:
                failures.append(f"{where}: killed at call #{reached} of its kind instead")
                continue
            problem = turn_back(args.cli, undo, photos, before)
            if args.verbose or problem:
                print(f"  {'FAIL' if problem else 'ok  '} {where}" + (f": {problem}" if problem else ""))
            if problem:
                failures.append(f"{where}: {problem}")
        finally:
            scenario.release(case)
            shutil.rmtree(case, ignore_errors=True)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the brismont-cli to test")
    parser.add_argument("--verbose", action="store_true", help="a line for every kill")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    args.cli = os.path.abspath(args.cli)
    if shutil.which("strace") is None:
        skip("strace not found (Debian package strace)")
    if subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"], capture_output=True).returncode:
        skip("strace cannot trace here (ptrace not allowed)")
    root = os.geteuid() == 0
    # (scenario, (the file left holds exactly the renames done, it is the run's own file))
    scenarios = [
        (Scenario("a plain path"), (True, False)),
        (LinkScenario("a link to the file"), (True, False)),
        (NoNewFileScenario("a folder that takes no new file"), (False, True)),
        (FullDiskScenario("a full disk", needs_root=True), (False, True)),  # ends with an error
        (Scenario("no swap (EINVAL)", [("renameat2", "EINVAL", "1+")]), (True, False)),
        (Scenario("no swap, a file held open not replaced (EBUSY)",
                  [("renameat2", "EINVAL", "1+"), ("rename", "EBUSY", "1")]), (True, False)),
        (Scenario("no Unix modes (fchmod ENOSYS)", [("fchmod", "ENOSYS", "1+")]), (True, False)),
    ]
    work = tempfile.mkdtemp(prefix="brismont-end-kills-")
    failures = []
    try:
        for scenario, expect in scenarios:
            if scenario.needs_root and not root:
                print(f"{scenario.name}: skipped, needs root (a tmpfs of its own)")
                continue
            try:
                failures += run_scenario(args, work, scenario, expect)
            except Unavailable as reason:
                print(f"{scenario.name}: skipped, {reason}")
            except Failure as error:
                failures.append(f"{scenario.name}: {error}")
    finally:
        if args.keep:
            print(f"work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(f"FAIL {failure}")
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
