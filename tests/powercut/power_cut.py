#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The undo file across a power cut.

A rename run with its undo file is made on an ext4 disk whose every write and flush is logged
in order (logging_disk, a FUSE program, with a loop device over its file). The disk is then
replayed onto the image it had before the run: to every flush point, to a sample of points
between flushes (a disk may have kept any prefix of the writes it got since its last flush), to
points after a flush that keep only some of the writes after it (a disk cache keeps every
flushed write and any subset of the others, in any order), and to the end. Pairs spread
through the list make the run wait for the disk, so that most points fall inside the run:
their disk holds some of its renames, not all. The count is printed, and fewer than most fails. At each point the image is mounted read-write (ext4 replays its journal), the
undo file is loaded and run, and the folder must be as it was before the run: every file the
run moved back under its old name, nothing else moved. A missing or empty undo file passes only
where no rename had reached the disk.

Files are identified by inode number, taken on the live disk before the run: a rename keeps
the inode, and the run makes no file in the folder, so after turning back each name must lead
to the inode it had. Reading a folder's entries gives their numbers without opening a file,
which keeps a point cheap. (Each file also holds its own name, for a person looking at a kept
image.)

Exit status: 0 every point passed, 1 some failed, 77 skipped (not root, no FUSE, no loop device,
a tool missing), 2 the harness itself failed.
"""

import argparse
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
FOLDER = "photos"
UNDO = "undo.ubk"
RUN_MARK = b"run"
UNMOUNT_MARK = b"unmount"


class HarnessError(Exception):
    """The harness could not do its work; says nothing about the program under test."""


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def run(cmd, check=True, timeout=120, **kwargs):
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, **kwargs)
    if check and result.returncode != 0:
        raise HarnessError(f"{' '.join(map(str, cmd))} failed ({result.returncode}): "
                           f"{result.stderr.strip() or result.stdout.strip()}")
    return result


def check_preconditions(args):
    os.environ["PATH"] = os.environ.get("PATH", "") + ":/usr/sbin:/sbin"
    if os.geteuid() != 0:
        skip("needs root (loop devices, mounts, FUSE)")
    for tool, package in (("fusermount3", "fuse3"), ("mkfs.ext4", "e2fsprogs"),
                          ("e2fsck", "e2fsprogs"), ("losetup", "mount"), ("mount", "mount"),
                          ("umount", "mount"), ("unshare", "util-linux"), ("cp", "coreutils")):
        if shutil.which(tool) is None:
            skip(f"{tool} not found (Debian package {package})")
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except OSError as error:
        skip(f"/dev/fuse cannot be opened: {error.strerror}")
    free = run(["losetup", "--find"], check=False)
    if free.returncode != 0:
        skip(f"no free loop device: {free.stderr.strip()}")
    if run(["unshare", "--mount", "--propagation", "private", "true"], check=False).returncode:
        skip("cannot make a mount namespace (unshare --mount)")
    for path in (args.cli, args.disk_program):
        if not os.access(path, os.X_OK):
            raise HarnessError(f"not an executable: {path}")


def enter_own_namespace():
    """Runs the rest of the test in a mount namespace of its own. Its mounts are then seen by
    no other process: a point checked by another power-cut test running at the same time would
    otherwise hold a copy of the live disk's mount, keeping the loop device and the FUSE disk
    busy after they were unmounted here. It also leaves nothing mounted outside should the
    test die."""
    if os.environ.get("BRISMONT_POWERCUT_NAMESPACE") == str(os.getpid()):
        return
    os.environ["BRISMONT_POWERCUT_NAMESPACE"] = str(os.getpid())  # exec keeps the process id
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "--",
                          sys.executable, os.path.abspath(__file__)] + sys.argv[1:])


def attach_loop(image):
    result = run(["losetup", "--find", "--show", image], check=False)
    if result.returncode != 0:
        raise HarnessError(f"losetup {image}: {result.stderr.strip()}")
    return result.stdout.strip()


class Mounted:
    """An ext4 image mounted at a path for the time of a with block. The loop device that mount
    sets up clears itself when the file system goes, also when a worker's mount namespace ends."""

    def __init__(self, image, mountpoint):
        self.image, self.mountpoint = image, mountpoint
        self.repaired = False

    def __enter__(self):
        mount = ["mount", "-t", "ext4", "-o", "loop", self.image, self.mountpoint]
        if run(mount, check=False).returncode:
            # A state the journal cannot bring back to a mountable one: e2fsck, as a user would.
            run(["e2fsck", "-fy", self.image], check=False)
            self.repaired = True
            run(mount)
        return self

    def __exit__(self, *exc):
        run(["umount", self.mountpoint], check=exc[0] is None)


def make_names(count, wait_every):
    """The files before the run and the list of the run, current and new names in order.

    Besides plain renames the list holds pairs whose new name is taken (the run leaves them and
    their files must stay), a pair whose file is missing, and a chain (b -> c, then a -> b) that
    turns back only when the undo file's order is kept. One file is in no pair at all.

    Every `wait_every` pairs a file moves twice (a -> b, then b -> c): the second pair's file is
    the one the first brings, so the run waits for that rename and for the disk to take the
    second record. Each such wait is a flush of the disk with the renames done so far in it:
    points all through the run, which otherwise runs far ahead of the few flushes it makes.
    """
    files = [f"dsc{i:05}.jpg" for i in range(count)]
    pairs = []
    for i, name in enumerate(files[:count]):
        if wait_every and i % wait_every == wait_every - 1:
            pairs += [(f"hop{i:05}_a.jpg", f"hop{i:05}_b.jpg"),
                      (f"hop{i:05}_b.jpg", f"hop{i:05}_c.jpg")]
            files.append(f"hop{i:05}_a.jpg")
        if i % 97 == 50:
            pairs.append((name, f"taken{i:05}.jpg"))
            files.append(f"taken{i:05}.jpg")
        else:
            pairs.append((name, f"IMG_{i:05}.jpg"))
    middle = len(pairs) // 2
    pairs[middle:middle] = [("chain_b.jpg", "chain_c.jpg"), ("chain_a.jpg", "chain_b.jpg"),
                            ("gone.jpg", "never.jpg")]
    files += ["chain_a.jpg", "chain_b.jpg", "bystander.jpg"]
    return files, pairs


def folder_state(folder):
    """Name -> inode number of every entry of the folder."""
    with os.scandir(folder) as entries:
        return {entry.name: entry.inode() for entry in entries}


def misplaced(state, inodes):
    """How many files are not under their name of before the run (or gone), plus entries that
    were not there before."""
    home = sum(1 for name, inode in inodes.items() if state.get(name) == inode)
    known = set(inodes.values())
    strangers = sum(1 for inode in state.values() if inode not in known)
    return len(inodes) - home + strangers


def read_log(path):
    records = []
    with open(path, "rb") as log:
        data = log.read()
    pos = 0
    while pos < len(data):
        if pos + 13 > len(data):
            raise HarnessError("the disk log ends inside a record")
        kind = chr(data[pos])
        offset, length = struct.unpack_from("<QI", data, pos + 1)
        pos += 13
        payload = b""
        if kind in "WM":
            payload = data[pos:pos + length]
            pos += length
        records.append((kind, offset, payload))
    return records


def choose_points(records, start, samples, subsets):
    """Points to replay to, each (log position, what it stands for, extra writes): every write
    before the position is on the disk, and so are the extra ones (log indices of writes after
    it). Every flush point; `samples` prefixes of the writes between two flushes (and after the
    last one); and `subsets` points after a flush that keep some of the writes that follow it
    and lose the others, as a disk cache may: it keeps every flushed write and any subset of the
    unflushed ones, written in any order. Then the end of the log."""
    points = [(start, "before the run", ())]
    writes = []
    phase = "run"
    flushes = 0
    at_flush = start  # where the writes of this gap begin

    def sample_gap():
        if writes and samples:
            step = (len(writes) + 1) / (samples + 1)
            cuts = sorted({min(len(writes), max(1, round(k * step)))
                           for k in range(1, samples + 1)})
            for cut in cuts:
                points.append((writes[cut - 1] + 1,
                               f"{cut} of {len(writes)} writes after flush {flushes} ({phase})",
                               ()))
        # Subsets no prefix gives: the gap's last write without the others (written first, the
        # power cut before the rest), then every other write of it.
        kinds = [("the last alone", writes[-1:]), ("every other one", writes[1::2])]
        if len(writes) >= 2:
            for what, kept in kinds[:subsets]:
                points.append((at_flush, f"{what} of {len(writes)} writes after flush "
                                         f"{flushes} ({phase})", tuple(kept)))

    for index in range(start, len(records)):
        kind, _, payload = records[index]
        if kind == "M" and payload == UNMOUNT_MARK:
            phase = "unmount"
        elif kind == "W":
            writes.append(index)
        elif kind == "S":
            sample_gap()
            flushes += 1
            points.append((index, f"flush {flushes} ({phase})", ()))
            writes = []
            at_flush = index
    sample_gap()
    points.append((len(records), "end of the log", ()))
    points.sort(key=lambda point: point[0])
    return flushes, points


class Disk:
    """The live disk: a sparse image served by logging_disk, a loop device, ext4 mounted."""

    def __init__(self, args, work):
        self.args, self.work = args, work
        self.base = os.path.join(work, "base.img")
        self.backing = os.path.join(work, "backing.img")
        self.log = os.path.join(work, "disk.log")
        self.fuse_dir = os.path.join(work, "fuse")
        self.mountpoint = os.path.join(work, "mnt")
        self.server = None
        self.loop = None
        self.mounted = False

    def start(self):
        os.mkdir(self.fuse_dir)
        os.mkdir(self.mountpoint)
        with open(self.base, "wb") as image:
            image.truncate(self.args.disk_mib << 20)
        run(["mkfs.ext4", "-q", "-F", self.base])
        run(["cp", "--sparse=always", self.base, self.backing])
        command = [self.args.disk_program, self.backing, self.log]
        if self.args.flush_delay_ms:
            command += ["--flush-delay-ms", str(self.args.flush_delay_ms)]
        self.server = subprocess.Popen(command + [self.fuse_dir], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 10
        while not os.path.ismount(self.fuse_dir):
            if self.server.poll() is not None:
                skip(f"the FUSE disk could not be mounted: {self.server.stderr.read().strip()}")
            if time.monotonic() > deadline:
                raise HarnessError("the FUSE disk did not appear within 10 s")
            time.sleep(0.02)
        self.loop = attach_loop(os.path.join(self.fuse_dir, "disk"))
        run(["mount", "-t", "ext4", self.loop, self.mountpoint])
        self.mounted = True

    def mark(self, label):
        with open(os.path.join(self.fuse_dir, "control"), "wb") as control:
            control.write(label)

    def stop(self):
        if self.mounted:
            self.mark(UNMOUNT_MARK)
            run(["umount", self.mountpoint])
            self.mounted = False
        if self.loop:
            run(["losetup", "-d", self.loop])
            self.loop = None
        if self.server:
            run(["fusermount3", "-u", self.fuse_dir])
            _, err = self.server.communicate(timeout=30)
            status, self.server = self.server.returncode, None
            if status != 0:
                raise HarnessError(f"logging_disk ended with {status}: {err.strip()}")

    def abandon(self):
        """Best-effort cleanup after a failure; every step may already be undone."""
        if self.mounted:
            self.mounted = run(["umount", "-l", self.mountpoint], check=False).returncode != 0
        if self.loop and run(["losetup", "-d", self.loop], check=False).returncode == 0:
            self.loop = None
        if self.server:
            run(["fusermount3", "-u", "-z", self.fuse_dir], check=False)
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
            self.server = None


PLAIN_UID = 65534  # the user of a run on a full disk, kept out of the blocks ext4 keeps for root


def prepare_undo_place(args, disk, folder, list_file):
    """Where the undo file lies for `--undo-place` (its path is always UNDO, so that the points
    are checked alike), and the command the run starts with. An older undo file is there first,
    as when the user saves over one."""
    undo = os.path.join(disk.mountpoint, UNDO)
    if args.undo_place == "file":
        return []
    if args.undo_place == "link":
        os.mkdir(os.path.join(disk.mountpoint, "kept"))
        with open(os.path.join(disk.mountpoint, "kept", UNDO), "w") as older:
            older.write("an older undo file")
        os.symlink(os.path.join("kept", UNDO), undo)
        return []
    with open(undo, "w") as older:
        older.write("an older undo file")
    if args.undo_place == "no-new-file":
        # The disk's top folder takes no new entry; the undo file in it may still be written.
        result = run(["chattr", "+i", disk.mountpoint], check=False)
        if result.returncode != 0:
            skip(f"chattr +i on ext4 failed: {result.stderr.strip()}")
        return []
    # full-disk: the run's user owns the folder and the undo file; the disk is filled until a few
    # blocks are left to that user, so that the undo file's records fill it part-way through.
    os.chmod(disk.mountpoint, 0o777)
    os.chmod(disk.work, 0o711)
    os.chmod(list_file, 0o644)
    for path in [folder, undo] + [os.path.join(folder, name) for name in os.listdir(folder)]:
        os.chown(path, PLAIN_UID, PLAIN_UID)
    filler = os.open(os.path.join(disk.mountpoint, "filler"), os.O_WRONLY | os.O_CREAT, 0o600)
    os.sync()
    free = os.statvfs(disk.mountpoint)
    os.write(filler, b"\0" * max(0, free.f_bavail * free.f_frsize - args.free_kib * 1024))
    os.fsync(filler)
    os.close(filler)
    return ["setpriv", f"--reuid={PLAIN_UID}", f"--regid={PLAIN_UID}", "--clear-groups", "--"]


def live_run(args, disk, files, pairs):
    folder = os.path.join(disk.mountpoint, FOLDER)
    os.mkdir(folder)
    for name in files:
        with open(os.path.join(folder, name), "w") as file:
            file.write(name)
    list_file = os.path.join(disk.work, "list.txt")
    with open(list_file, "w") as out:
        for old, new in pairs:
            out.write(f"{old}\n{new}\n")
    as_user = prepare_undo_place(args, disk, folder, list_file)
    os.sync()
    inodes = folder_state(folder)
    disk.mark(RUN_MARK)
    began = time.monotonic()
    result = run(as_user + [args.cli, "run", "--folder", folder, "--undo",
                            os.path.join(disk.mountpoint, UNDO), list_file], check=False)
    took = time.monotonic() - began
    full = args.undo_place == "full-disk"
    if full and "No space left on device" not in result.stderr:
        raise HarnessError(f"the disk did not fill during the run ({result.returncode}): "
                           f"{result.stderr.strip()}")
    if result.returncode not in (0, 1) and not full:
        raise HarnessError(f"the run failed ({result.returncode}): {result.stderr.strip()}")
    moved = misplaced(folder_state(folder), inodes)
    # Every pair but those with a taken new name or a missing file: a run that renamed less
    # would make every point pass for nothing.
    names = {name: name for name in inodes}  # name now -> name before the run
    for old, new in pairs:
        if old in names and new not in names:
            names[new] = names.pop(old)
    expected = sum(1 for now, before in names.items() if now != before)
    if full and 0 < moved < expected:
        return took, moved, inodes  # the disk filled part-way, as it was to
    if moved != expected:
        raise HarnessError(f"the run renamed {moved} files, not {expected}: "
                           f"{result.stderr.strip()}")
    return took, moved, inodes


def check_point(cli, image, mountpoint, inodes):
    """Mounts the replayed image and turns the run back. Returns the files found renamed, those
    not back under their name after turning back, and what happened."""
    folder = os.path.join(mountpoint, FOLDER)
    undo = os.path.join(mountpoint, UNDO)
    with Mounted(image, mountpoint) as mounted:
        before = misplaced(folder_state(folder), inodes)
        note = "e2fsck before mounting; " if mounted.repaired else ""
        if not os.path.exists(undo) or os.path.getsize(undo) == 0:
            note += "no undo file" if not os.path.exists(undo) else "empty undo file"
        else:
            result = run([cli, "run", undo], check=False)
            note += f"turned back, exit {result.returncode}"
            if result.returncode == 2:
                note += f": {result.stderr.strip()}"
        after = misplaced(folder_state(folder), inodes)
    return before, after, note


def check_worker(args):
    """One point, in a mount namespace of its own (so that points mount in parallel at the path
    the undo file names); the answer goes to standard output as JSON."""
    with open(args.inodes) as file:
        inodes = json.load(file)
    before, after, note = check_point(args.cli, args.check_image, args.mountpoint, inodes)
    print(json.dumps({"before": before, "after": after, "note": note}))
    return 0


class Workers:
    """Up to `jobs` point checks at once, each a child process in a private mount namespace."""

    def __init__(self, args, mountpoint, inodes_file):
        self.args, self.mountpoint, self.inodes_file = args, mountpoint, inodes_file
        self.running = []  # (process, image, slot)
        self.done = {}     # slot -> (before, after, note)

    def start(self, slot, image):
        while len(self.running) >= self.args.jobs:
            self.wait_one()
        command = ["unshare", "--mount", "--propagation", "private", sys.executable,
                   os.path.abspath(__file__), "--cli", self.args.cli, "--disk-program",
                   self.args.disk_program, "--check-image", image, "--mountpoint",
                   self.mountpoint, "--inodes", self.inodes_file]
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True)
        self.running.append((process, image, slot))

    def wait_one(self):
        process, image, slot = self.running.pop(0)
        out, err = process.communicate(timeout=300)
        os.unlink(image)
        if process.returncode != 0:
            raise HarnessError(f"checking a point failed ({process.returncode}): "
                               f"{err.strip() or out.strip()}")
        answer = json.loads(out)
        self.done[slot] = (answer["before"], answer["after"], answer["note"])

    def finish(self):
        while self.running:
            self.wait_one()
        return self.done

    def abandon(self):
        for process, image, _ in self.running:
            process.kill()
            process.wait()
        self.running = []


def replay(args, disk, inodes):
    records = read_log(disk.log)
    start = next((i for i, (kind, _, payload) in enumerate(records)
                  if kind == "M" and payload == RUN_MARK), None)
    if start is None:
        raise HarnessError("the disk log has no mark of the run's start")
    flushes, points = choose_points(records, start, args.samples, args.subsets)
    writes_in_run = sum(1 for kind, _, _ in records[start:] if kind == "W")
    subsets = sum(1 for _, _, extra in points if extra)
    between = sum(1 for _, what, _ in points if " writes after flush " in what) - subsets
    print(f"log: {writes_in_run} writes and {flushes} flushes from the run's start on; "
          f"{len(points)} points to replay: before the run, {flushes} flush points, "
          f"{between} between flushes, {subsets} with only some writes after a flush, the end")

    master = os.path.join(disk.work, "replay.img")
    inodes_file = os.path.join(disk.work, "inodes.json")
    with open(inodes_file, "w") as file:
        json.dump(inodes, file)
    run(["cp", "--sparse=always", disk.base, master])
    workers = Workers(args, disk.mountpoint, inodes_file)
    image_of_point = []  # the image each point was checked on
    slots = 0
    plain_slot = None  # the image of the last point without extra writes
    try:
        with open(master, "r+b") as image:
            applied = 0
            for position, _, extra in points:
                writes = [(offset, payload) for kind, offset, payload
                          in records[applied:position] if kind == "W"]
                applied = position
                # Flushes with no write between them leave the same image: it is checked once.
                if writes or extra or not image_of_point:
                    for offset, payload in writes:
                        image.seek(offset)
                        image.write(payload)
                    image.flush()
                    slot, slots = slots, slots + 1
                    copy = os.path.join(disk.work, f"point{slot}.img")
                    run(["cp", "--sparse=always", "--reflink=auto", master, copy])
                    if extra:
                        # Some of the later writes, on this point's copy alone.
                        with open(copy, "r+b") as kept:
                            for index in extra:
                                _, offset, payload = records[index]
                                kept.seek(offset)
                                kept.write(payload)
                    workers.start(slot, copy)
                    image_of_point.append(slot)
                    if not extra:
                        plain_slot = slot
                else:
                    image_of_point.append(plain_slot)
        results = workers.finish()
    finally:
        workers.abandon()

    failures = []
    worst = 0
    for (_, what, _), slot in zip(points, image_of_point):
        before, after, note = results[slot]
        if args.verbose or after:
            print(f"  {'FAIL' if after else 'ok  '} {what}: {before} renamed on the disk, "
                  f"{after} not back ({note})")
        if after:
            failures.append(what)
            worst = max(worst, after)
    # A run the disk took in one step would make every point trivial: a point counts as inside
    # the run where its disk holds some of the renames but not all, and most points must be.
    renamed = [before for before, _, _ in results.values()]
    most = max(renamed)
    inside = sum(1 for slot in image_of_point if 0 < results[slot][0] < most)
    images_inside = sum(1 for before in renamed if 0 < before < most)
    print(f"{len(results)} distinct images mounted, {args.jobs} at a time; "
          f"{inside} of {len(points)} points ({images_inside} of {len(results)} images) "
          f"fell inside the run")
    enough_inside = 2 * inside > len(points)
    if not enough_inside:
        print(f"FAIL: only {inside} of {len(points)} points fell inside the run, not most: the "
              f"test would check the disk before and after the run, hardly ever during it")
    return points, failures, worst, enough_inside


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the brismont-cli to test")
    parser.add_argument("--disk-program", required=True, help="the logging_disk program")
    parser.add_argument("--files", type=int, default=2000, help="files the run renames")
    parser.add_argument("--samples", type=int, default=2,
                        help="points replayed between two flushes (and after the last one)")
    parser.add_argument("--subsets", type=int, default=2, choices=(0, 1, 2),
                        help="points after a flush that keep only some of the writes after it")
    parser.add_argument("--wait-every", type=int, default=50,
                        help="every this many pairs, one whose file an earlier pair brings, "
                             "so that the run waits for the disk there (0: none)")
    parser.add_argument("--flush-delay-ms", type=int, default=0,
                        help="each flush of the disk takes this long (a slow memory stick)")
    parser.add_argument("--disk-mib", type=int, default=64, help="size of the ext4 image")
    parser.add_argument("--undo-place", choices=("file", "link", "no-new-file", "full-disk"),
                        default="file",
                        help="the undo path: a file, a link to a file in another folder, a "
                             "file in a folder that takes no new file, or on a disk that fills "
                             "during the run")
    parser.add_argument("--free-kib", type=int, default=48,
                        help="with --undo-place full-disk: the space left to the run")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--verbose", action="store_true", help="a line for every point")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1),
                        help="points checked at once")
    # The worker's own options: one point, inside its mount namespace.
    parser.add_argument("--check-image", help=argparse.SUPPRESS)
    parser.add_argument("--mountpoint", help=argparse.SUPPRESS)
    parser.add_argument("--inodes", help=argparse.SUPPRESS)
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    args.cli = os.path.abspath(args.cli)
    args.disk_program = os.path.abspath(args.disk_program)
    if args.check_image:
        try:
            return check_worker(args)
        except HarnessError as error:
            print(error, file=sys.stderr)
            return 2
    check_preconditions(args)
    enter_own_namespace()
    # A test runner's timeout or a ^C still takes the mounts and the loop devices down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    work = tempfile.mkdtemp(prefix="brismont-powercut-")
    disk = Disk(args, work)
    began = time.monotonic()
    try:
        files, pairs = make_names(args.files, args.wait_every)
        disk.start()
        took, moved, inodes = live_run(args, disk, files, pairs)
        disk.stop()
        print(f"run: {len(pairs)} pairs, {moved} files renamed in {took:.2f} s "
              f"(flush delay {args.flush_delay_ms} ms)")
        points, failures, worst, enough_inside = replay(args, disk, inodes)
    except HarnessError as error:
        print(f"harness error: {error}")
        disk.abandon()
        return 2
    except BaseException:
        disk.abandon()
        raise
    finally:
        if args.keep:
            print(f"work folder kept: {work}")
        elif not (disk.mounted or disk.loop or disk.server or os.path.ismount(disk.mountpoint)):
            shutil.rmtree(work, ignore_errors=True)
    print(f"{len(points) - len(failures)} of {len(points)} points turned back, "
          f"{len(failures)} failed; worst: {worst} renamed files without a record "
          f"({time.monotonic() - began:.1f} s in all)")
    return 1 if failures or not enough_inside else 0


if __name__ == "__main__":
    sys.exit(main())
