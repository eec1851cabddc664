# SPDX-License-Identifier: MIT
"""A small disk of the test's own: a tmpfs mounted at a folder (root only), and a way to fill it
up to a few bytes, for the runs that meet a full disk."""

import os
import subprocess


def mount_tmpfs(folder, size):
    """Mounts a tmpfs of `size` ("256k") at `folder`; returns None, or why it could not."""
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                            capture_output=True, text=True)
    return None if result.returncode == 0 else f"mount of a tmpfs failed: {result.stderr.strip()}"


def fill(folder, leave=0):
    """Fills the disk of `folder` with a file of its own, then frees `leave` bytes of it."""
    filler = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while os.write(filler, b"\0" * 4096) > 0:
            pass
    except OSError:
        pass
    if leave:
        os.ftruncate(filler, max(0, os.fstat(filler).st_size - leave))
    os.close(filler)
