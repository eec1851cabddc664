#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What `brismont-cli run --undo PATH` does with odd undo paths.

- Anything but a regular file at PATH (a character or block device, a pipe, a socket, a folder,
  or a link to one of them) is refused before the first rename, by the run and by its dry run
  alike: "Cannot create file PATH", exit status 2, no rename, and the entry left exactly as it
  was (same kind, node, device numbers, contents; nothing made beside it). As root and as a plain
  user (uid 65534, through setpriv).
- An undo file that cannot be created for want of space (a small tmpfs of our own, filled up):
  "Cannot create file PATH: No space left on device", and no file left at PATH.

Without root only the plain user's rows run (as the user running the test), with /dev/null as
the character device; the block device, the full disk and the second user need root.
Exit status: 0 passed, 1 failed, 77 skipped.
"""

import argparse
import hashlib
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import small_disk  # noqa: E402

SKIP = 77
PLAIN_UID = 65534


def snapshot(path):
    """Everything that tells whether the entry at `path` was touched, link not followed; for a
    link, also what it leads to."""
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return None
    shot = {"mode": st.st_mode, "ino": st.st_ino, "rdev": st.st_rdev, "uid": st.st_uid,
            "size": st.st_size if stat.S_ISREG(st.st_mode) else None}
    if stat.S_ISLNK(st.st_mode):
        shot["target"] = os.readlink(path)
        shot["leads_to"] = snapshot(os.path.join(os.path.dirname(path), shot["target"]))
    elif stat.S_ISDIR(st.st_mode):
        shot["entries"] = sorted(os.listdir(path))
    elif stat.S_ISBLK(st.st_mode) and "backing" in BLOCK:
        with open(BLOCK["backing"], "rb") as image:
            shot["backing"] = hashlib.sha256(image.read()).hexdigest()
    return shot


BLOCK = {}  # the loop device behind the block device node, when one was attached


def attach_block_device(work):
    """A loop device over a small image of ours: the block device node made in the undo folder
    has its numbers, so a write through it would show in the image."""
    image = os.path.join(work, "block.img")
    with open(image, "wb") as out:
        out.write(b"block device contents\n" * 4096)
    result = subprocess.run(["losetup", "--find", "--show", image], capture_output=True, text=True)
    if result.returncode != 0:
        return None
    BLOCK["loop"], BLOCK["backing"] = result.stdout.strip(), image
    return os.stat(BLOCK["loop"]).st_rdev


def make_special(kind, path, uid, block_rdev):
    if kind == "character device":
        if os.geteuid() == 0:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # the numbers of /dev/null
        else:
            os.symlink("/dev/null", path)  # a plain user cannot make one: the system's own
    elif kind == "block device":
        os.mknod(path, 0o660 | stat.S_IFBLK, block_rdev)
    elif kind == "pipe":
        os.mkfifo(path, 0o666)
    elif kind == "socket":
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        server.close()  # the socket file stays
    elif kind == "folder":
        os.mkdir(path)
        with open(os.path.join(path, "inside.txt"), "w") as inside:
            inside.write("kept")
    if os.geteuid() == 0 and not os.path.islink(path):
        os.lchown(path, uid, uid)


def as_user(uid):
    if os.geteuid() == 0 and uid != 0:
        return ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", "--"]
    return []


def new_case_folder(work, name, uid):
    case = tempfile.mkdtemp(prefix=name.replace(" ", "-") + "-", dir=work)
    os.chmod(case, 0o755)
    photos = os.path.join(case, "photos")
    undo_folder = os.path.join(case, "undo")
    for folder in (photos, undo_folder):
        os.mkdir(folder)
        os.chmod(folder, 0o755)
    with open(os.path.join(photos, "a.jpg"), "w") as photo:
        photo.write("a")
    listing = os.path.join(case, "list.txt")
    with open(listing, "w") as out:
        out.write("a.jpg\nb.jpg\n")
    if os.geteuid() == 0:
        for path in (case, photos, undo_folder, listing, os.path.join(photos, "a.jpg")):
            os.chown(path, uid, uid)
    return photos, undo_folder, listing


def run_cli(cli, uid, photos, undo, listing, dry_run):
    command = as_user(uid) + [cli, "run", "--folder", photos, "--undo", undo]
    if dry_run:
        command.append("--dry-run")
    return subprocess.run(command + [listing], capture_output=True, text=True, timeout=60)


def check_special_files(cli, work, users, block_rdev):
    failures = []
    kinds = ["character device", "pipe", "socket", "folder"]
    if block_rdev is not None:
        kinds.insert(1, "block device")
    for uid in users:
        who = "root" if uid == 0 else f"uid {uid}"
        for kind in kinds:
            for through_link in (False, True):
                for dry_run in (True, False):
                    label = (f"{who}, {'a link to ' if through_link else ''}a {kind}"
                             f"{', dry run' if dry_run else ''}")
                    photos, undo_folder, listing = new_case_folder(work, kind, uid)
                    special = os.path.join(undo_folder, "special")
                    make_special(kind, special, uid, block_rdev)
                    undo = special
                    if through_link:
                        undo = os.path.join(undo_folder, "run.ubk")
                        os.symlink("special", undo)
                    before = {name: snapshot(os.path.join(undo_folder, name))
                              for name in os.listdir(undo_folder)}
                    result = run_cli(cli, uid, photos, undo, listing, dry_run)
                    after = {name: snapshot(os.path.join(undo_folder, name))
                             for name in os.listdir(undo_folder)}
                    problems = []
                    if result.returncode != 2:
                        problems.append(f"exit status {result.returncode}, not 2")
                    if f"Cannot create file {undo}" not in result.stderr:
                        problems.append(f"message: {result.stderr.strip()!r}")
                    if sorted(os.listdir(photos)) != ["a.jpg"]:
                        problems.append(f"renamed: {sorted(os.listdir(photos))}")
                    if after != before:
                        problems.append(f"the undo folder changed: {before} -> {after}")
                    print(f"  {'FAIL' if problems else 'ok  '} {label}: exit {result.returncode}, "
                          f"{result.stderr.strip()}")
                    for problem in problems:
                        print(f"       {problem}")
                    if problems:
                        failures.append(label)
    return failures


def check_full_disk(cli, work):
    """The undo file's creation on a disk with no room: the message, and no file left."""
    disk = os.path.join(work, "full")
    os.mkdir(disk)
    error = small_disk.mount_tmpfs(disk, "64k")
    if error:
        print(f"  skipped the full disk: {error}")
        return []
    try:
        small_disk.fill(disk)
        photos, _, listing = new_case_folder(work, "full disk", 0)
        undo = os.path.join(disk, "run.ubk")
        result = run_cli(cli, 0, photos, undo, listing, False)
        problems = []
        if result.returncode != 2:
            problems.append(f"exit status {result.returncode}, not 2")
        expected = f"Cannot create file {undo}: {os.strerror(28)}"
        if expected not in result.stderr:
            problems.append(f"message: {result.stderr.strip()!r}, not {expected!r}")
        if os.path.lexists(undo):
            problems.append(f"a file of {os.lstat(undo).st_size} bytes left at the path")
        if sorted(os.listdir(photos)) != ["a.jpg"]:
            problems.append(f"renamed: {sorted(os.listdir(photos))}")
        print(f"  {'FAIL' if problems else 'ok  '} a full disk: exit {result.returncode}, "
              f"{result.stderr.strip()}")
        for problem in problems:
            print(f"       {problem}")
        return ["a full disk"] if problems else []
    finally:
        subprocess.run(["umount", disk], check=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the brismont-cli to test")
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    cli = os.path.abspath(args.cli)
    root = os.geteuid() == 0
    if root and shutil.which("setpriv") is None:
        print("skipped: setpriv not found (Debian package util-linux)")
        return SKIP
    users = [0, PLAIN_UID] if root else [os.geteuid()]
    work = tempfile.mkdtemp(prefix="brismont-undo-path-")
    os.chmod(work, 0o755)
    failures = []
    try:
        block_rdev = attach_block_device(work) if root else None
        if root and block_rdev is None:
            print("  (no free loop device: the block device rows are left out)")
        failures += check_special_files(cli, work, users, block_rdev)
        if root:
            failures += check_full_disk(cli, work)
    finally:
        if "loop" in BLOCK:
            subprocess.run(["losetup", "-d", BLOCK["loop"]], check=False)
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(failures)} failed" + (f": {', '.join(failures)}" if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
