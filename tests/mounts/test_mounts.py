#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Real mounts of the kinds a desktop gives, started for a test and taken down after it.

The kernel here has no FAT, exFAT, NTFS, SMB or NFS driver, so each kind is served as a user
meets it on Linux anyway: a FUSE driver over an image file, or a FUSE client of a server that
runs on this machine. The servers listen on the loopback of a network namespace of their own
(nothing else on the machine sees them, and no port is shared with other tests); the FUSE
clients run in that namespace too, while their mounts are seen by everyone.

Kinds:
  exfat             exfat-fuse over an exFAT image (on a loop device: as root the driver wants a
                    block device)
  fat               fusefat over a FAT image
  ntfs              ntfs-3g over an NTFS image
  ntfs-ignore-case  lowntfs-3g with ignore_case over an NTFS image
  smbnetfs          smbnetfs against a local smbd
  gvfs-smb          GNOME's gvfs (gvfsd-fuse) against a local smbd, as Files mounts smb://
  gvfs-nfs          gvfs against a local nfs-ganesha over NFSv3, as Files mounts nfs://
  bindfs            bindfs over a folder: a FUSE mount of a kind a rename has no knowledge of

Command line (for shell and C++ tests):
  test_mounts.py up KIND STATE_DIR [--owner PID]
      Mounts; prints two lines: the folder to work in (on the mount), and the same folder as the
      server keeps it on its own disk (empty for the image kinds: there is no other side).
      STATE_DIR must be an empty folder of the caller's; everything lives under it. With
      --owner, a guard takes the mount down when that process ends without doing so.
      Exit 77 with the reason on standard output where this machine cannot mount KIND.
  test_mounts.py down STATE_DIR
      Unmounts and ends every process that `up` started; the caller then removes STATE_DIR.
  test_mounts.py kinds
      The kinds, one a line.

From Python: `with Mount("exfat") as m: m.folder, m.server_folder` (raises Skip).
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77
KINDS = ("exfat", "fat", "ntfs", "ntfs-ignore-case", "smbnetfs", "gvfs-smb", "gvfs-nfs",
         "bindfs")
IMAGE_MB = 64
WAIT_S = 20  # for a server to listen or a mount to appear; these take well under a second here
STATE_FILE = "mount.json"


class Skip(Exception):
    """This machine cannot mount the kind; the message says why."""


class MountError(Exception):
    """The mount should have worked and did not."""


def _run(cmd, timeout=60, **kwargs):
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise MountError(f"{' '.join(map(str, cmd))} failed ({result.returncode}): "
                         f"{(result.stderr or result.stdout).strip()}")
    return result


def _need(tool, package):
    path = shutil.which(tool, path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin:/usr/libexec")
    if path is None:
        raise Skip(f"{tool} not found (Debian package {package})")
    return path


def _wait_for(what, test, timeout=WAIT_S):
    deadline = time.monotonic() + timeout
    while True:
        if test():
            return
        if time.monotonic() > deadline:
            raise MountError(f"timed out waiting for {what}")
        time.sleep(0.05)


def _mounted(path):
    with open("/proc/self/mountinfo") as table:
        return any(line.split()[4] == path for line in table)


def _proc_alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Mount:
    """One mount of a kind under a state folder; `up()` then `down()`, or use it with `with`."""

    def __init__(self, kind, state_dir=None):
        if kind not in KINDS:
            raise ValueError(f"unknown kind {kind!r}; one of {', '.join(KINDS)}")
        self.kind = kind
        self._own_state = state_dir is None
        if state_dir is None:
            import tempfile
            state_dir = tempfile.mkdtemp(prefix="brismont-mount-")
        self.state = os.path.abspath(state_dir)
        self.folder = ""
        self.server_folder = ""
        self.mount_points = []  # unmounted in reverse order
        self.pids = []  # processes started, ended in reverse order
        self.loops = []  # loop devices set up
        self.netns_pid = 0

    # --- bookkeeping, so that `down` in another process finds everything -----------------
    def _save(self):
        with open(os.path.join(self.state, STATE_FILE), "w") as out:
            json.dump({"kind": self.kind, "folder": self.folder,
                       "server_folder": self.server_folder, "mount_points": self.mount_points,
                       "pids": self.pids, "loops": self.loops, "netns_pid": self.netns_pid}, out)

    @classmethod
    def load(cls, state_dir):
        with open(os.path.join(state_dir, STATE_FILE)) as saved:
            data = json.load(saved)
        m = cls(data["kind"], state_dir)
        for key in ("folder", "server_folder", "mount_points", "pids", "loops", "netns_pid"):
            setattr(m, key, data[key])
        return m

    def path(self, *parts):
        return os.path.join(self.state, *parts)

    def _start(self, cmd, log, env=None, in_netns=True):
        if in_netns:
            cmd = [_need("nsenter", "util-linux"), "-t", str(self.netns_pid), "-n", "--"] + cmd
        with open(self.path(log), "ab") as out:
            proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                    env=env, start_new_session=True)
        self.pids.append(proc.pid)
        self._save()
        return proc

    def _in_netns(self, cmd, **kwargs):
        return _run([_need("nsenter", "util-linux"), "-t", str(self.netns_pid), "-n", "--"] + cmd,
                    **kwargs)

    # --- up ------------------------------------------------------------------------------
    def up(self):
        if os.geteuid() != 0:
            raise Skip("needs root (FUSE mounts with allow_other, loop devices, namespaces)")
        try:
            os.close(os.open("/dev/fuse", os.O_RDWR))
        except OSError as error:
            raise Skip(f"/dev/fuse cannot be opened: {error.strerror}")
        os.makedirs(self.state, exist_ok=True)
        self._save()
        try:
            getattr(self, "_up_" + self.kind.replace("-", "_"))()
        except BaseException:
            self.down()
            raise
        self._save()
        return self

    def _image(self, name, make):
        image = self.path(name)
        with open(image, "wb") as out:
            out.truncate(IMAGE_MB << 20)
        _run(make + [image])
        return image

    def _mount_point(self, name):
        point = self.path(name)
        os.makedirs(point, exist_ok=True)
        return point

    def _fuse(self, cmd, point):
        """Runs a FUSE driver that daemonises (or stays, started in the background) and waits for
        its mount."""
        self.mount_points.append(point)
        self._save()
        _run(cmd, timeout=WAIT_S)
        _wait_for(f"the mount at {point}", lambda: _mounted(point))
        self._adopt_daemons(point)

    def _adopt_daemons(self, point):
        """Records the driver that went into the background, found by the mount point (which lies
        in our state folder) on its command line, so that `down` ends it even when it is busy."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    args = cmdline.read().split(b"\0")
            except OSError:
                continue
            if point.encode() in args and int(entry) not in self.pids:
                self.pids.append(int(entry))
        self._save()

    def _up_exfat(self):
        driver = _need("mount.exfat-fuse", "exfat-fuse")
        image = self._image("exfat.img", [_need("mkfs.exfat", "exfatprogs")])
        losetup = _need("losetup", "mount")
        found = subprocess.run([losetup, "--find", "--show", image], capture_output=True,
                               text=True)
        if found.returncode != 0:
            raise Skip(f"no loop device for the exFAT image: {found.stderr.strip()}")
        self.loops.append(found.stdout.strip())
        self._save()
        point = self._mount_point("exfat")
        self._fuse([driver, self.loops[-1], point], point)
        self.folder = point

    def _up_fat(self):
        driver = _need("fusefat", "fusefat")
        image = self._image("fat.img", [_need("mkfs.vfat", "dosfstools")])
        point = self._mount_point("fat")
        self._fuse([driver, "-o", "rw+", image, point], point)
        self.folder = point

    def _up_ntfs(self, driver="ntfs-3g", options="allow_other"):
        path = _need(driver, "ntfs-3g")
        image = self._image("ntfs.img", [_need("mkntfs", "ntfs-3g"), "-F", "-Q", "-q"])
        point = self._mount_point("ntfs")
        self._fuse([path, "-o", options, image, point], point)
        self.folder = point

    def _up_ntfs_ignore_case(self):
        self._up_ntfs("lowntfs-3g", "allow_other,ignore_case")

    def _up_bindfs(self):
        driver = _need("bindfs", "bindfs")
        under = self.path("under")
        os.makedirs(under, exist_ok=True)
        point = self._mount_point("bindfs")
        self._fuse([driver, "-o", "allow_other", under, point], point)
        self.folder = point
        self.server_folder = under

    # The servers' side: a network namespace with its loopback up, held by a sleeping process.
    def _netns(self):
        unshare = _need("unshare", "util-linux")
        _need("ip", "iproute2")
        probe = subprocess.run([unshare, "--net", "true"], capture_output=True, text=True)
        if probe.returncode != 0:
            raise Skip(f"cannot make a network namespace: {probe.stderr.strip()}")
        holder = subprocess.Popen([unshare, "--net", "--", "sh", "-c",
                                   "ip link set lo up && echo up && exec sleep 86400"],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  start_new_session=True)
        self.netns_pid = holder.pid
        self.pids.append(holder.pid)
        self._save()
        if holder.stdout.readline().strip() != b"up":
            raise MountError("the network namespace's loopback did not come up")
        holder.stdout.close()

    def _listening(self, port):
        def test():
            out = self._in_netns(["ss", "-Hltn", f"sport = :{port}"]).stdout
            return bool(out.strip())
        return test

    def _smbd(self):
        smbd = _need("smbd", "samba")
        self._netns()
        share = self.path("share")
        os.makedirs(share, exist_ok=True)
        for sub in ("private", "lock", "state", "cache", "pid", "ncalrpc", "log"):
            os.makedirs(self.path("smb", sub), exist_ok=True)
        conf = self.path("smb", "smb.conf")
        with open(conf, "w") as out:
            s = self.path("smb")
            out.write(f"""[global]
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = 445
  disable netbios = yes
  server role = standalone server
  map to guest = Bad User
  guest account = root
  private dir = {s}/private
  lock directory = {s}/lock
  state directory = {s}/state
  cache directory = {s}/cache
  pid directory = {s}/pid
  ncalrpc dir = {s}/ncalrpc
  log file = {s}/log/%m.log
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
[share]
  path = {share}
  read only = no
  guest ok = yes
  guest only = yes
  force user = root
""")
        proc = self._start([smbd, "--foreground", "--no-process-group", "-s", conf,
                            "--debug-stdout", "-d1"], "smbd.log")
        _wait_for("smbd to listen", lambda: proc.poll() is not None or self._listening(445)())
        if proc.poll() is not None:
            raise MountError(f"smbd ended ({proc.returncode}); see {self.path('smbd.log')}")
        self.server_folder = share

    def _up_smbnetfs(self):
        driver = _need("smbnetfs", "smbnetfs")
        self._smbd()
        home = self.path("home")
        os.makedirs(os.path.join(home, ".smb"), exist_ok=True)
        for name, text in (("smb.conf", "[global]\n  disable netbios = yes\n"),
                           ("smbnetfs.conf", "")):
            path = os.path.join(home, ".smb", name)
            with open(path, "w") as out:
                out.write(text)
            os.chmod(path, 0o600)
        point = self._mount_point("smbnetfs")
        env = dict(os.environ, HOME=home)
        self.mount_points.append(point)
        self._save()
        self._in_netns([driver, point, "-o",
                        "allow_other,smb_query_browsers=false,show_hidden_hosts=true,"
                        f"use_libsecret=false,log_file={self.path('smbnetfs.log')}"],
                       env=env, timeout=WAIT_S)
        _wait_for("the smbnetfs mount", lambda: _mounted(point))
        self._adopt_daemons(point)
        self.folder = os.path.join(point, "127.0.0.1", "share")
        _wait_for("the share through smbnetfs", lambda: os.path.isdir(self.folder))

    def _gvfs(self, uri):
        dbus = _need("dbus-daemon", "dbus")
        gvfsd = _need("gvfsd", "gvfs-daemons")
        gvfsd_fuse = _need("gvfsd-fuse", "gvfs-fuse")
        gio = _need("gio", "libglib2.0-bin")
        runtime = self.path("runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        bus = os.path.join(runtime, "bus")
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=self.path("home"),
                   DBUS_SESSION_BUS_ADDRESS=f"unix:path={bus}",
                   GIO_USE_VOLUME_MONITOR="unix", GVFS_REMOTE_VOLUME_MONITOR_IGNORE="1")
        os.makedirs(env["HOME"], exist_ok=True)
        self._start([dbus, "--session", "--nofork", "--nopidfile", f"--address=unix:path={bus}"],
                    "dbus.log", env=env)
        _wait_for("the session bus", lambda: os.path.exists(bus))
        self._start([gvfsd, "--no-fuse"], "gvfsd.log", env=env)
        point = self._mount_point("gvfs")
        self.mount_points.append(point)
        self._start([gvfsd_fuse, point, "-f", "-o", "allow_other"], "gvfsd-fuse.log", env=env)
        _wait_for("gvfsd-fuse's mount", lambda: _mounted(point))
        self._in_netns([gio, "mount", "-a", uri], env=env, timeout=WAIT_S)

        def entered():
            names = os.listdir(point)
            return names[0] if names else None
        _wait_for("the share under gvfsd-fuse", lambda: entered() is not None)
        return os.path.join(point, entered())

    def _up_gvfs_smb(self):
        _need("gvfsd-smb", "gvfs-backends")
        self._smbd()
        self.folder = self._gvfs("smb://127.0.0.1/share")

    def _up_gvfs_nfs(self):
        _need("gvfsd-nfs", "gvfs-backends")
        ganesha = _need("ganesha.nfsd", "nfs-ganesha and nfs-ganesha-vfs")
        rpcbind = _need("rpcbind", "rpcbind")
        self._netns()
        export = self.path("export")
        os.makedirs(export, exist_ok=True)
        os.makedirs(self.path("ganesha"), exist_ok=True)
        conf = self.path("ganesha", "ganesha.conf")
        with open(conf, "w") as out:
            out.write(f"""NFS_CORE_PARAM {{
  Protocols = 3;
  NFS_Port = 2049;
  MNT_Port = 20048;
  NLM_Port = 32803;
  Rquota_Port = 875;
  Enable_NLM = false;
  Enable_RQUOTA = false;
}}
NFSV4 {{ Graceless = true; }}
EXPORT {{
  Export_Id = 1;
  Path = {export};
  Pseudo = /export;
  Protocols = 3;
  Transports = TCP;
  Access_Type = RW;
  Squash = No_Root_Squash;
  SecType = sys;
  FSAL {{ Name = VFS; }}
}}
""")
        # rpcbind and ganesha keep sockets and state under /run and /var: a mount namespace of
        # their own gives them private ones, so a system rpcbind is left alone.
        unshare = _need("unshare", "util-linux")
        wrapper = ("mount -t tmpfs tmpfs /run && mkdir -p /run/ganesha /run/rpcbind && "
                   f"{rpcbind} -w -f & sleep 0.5; exec {ganesha} -F -f {conf} "
                   f"-L {self.path('ganesha', 'ganesha.log')} -p {self.path('ganesha', 'pid')}")
        self._start([unshare, "--mount", "--propagation", "private", "--", "sh", "-c", wrapper],
                    "ganesha.out")
        _wait_for("nfs-ganesha to listen", self._listening(2049), timeout=60)
        self.server_folder = export
        self.folder = self._gvfs("nfs://127.0.0.1" + export)

    # --- down ----------------------------------------------------------------------------
    def down(self):
        fusermount = shutil.which("fusermount3") or "fusermount"
        for point in reversed(self.mount_points):
            if _mounted(point):
                if subprocess.run([fusermount, "-u", point], capture_output=True).returncode:
                    subprocess.run([fusermount, "-uz", point], capture_output=True)
        # Every process in our network namespace is one we started (servers, their children,
        # FUSE clients, helpers that D-Bus started); then those outside it.
        pids = set(self.pids)
        if self.netns_pid and _proc_alive(self.netns_pid):
            try:
                ns = os.readlink(f"/proc/{self.netns_pid}/ns/net")
                for entry in os.listdir("/proc"):
                    if entry.isdigit():
                        try:
                            if os.readlink(f"/proc/{entry}/ns/net") == ns:
                                pids.add(int(entry))
                        except OSError:
                            pass
            except OSError:
                pass
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in pids:
                if _proc_alive(pid):
                    try:
                        os.kill(pid, sig)
                    except OSError:
                        pass
            deadline = time.monotonic() + 5
            while any(_proc_alive(p) for p in pids) and time.monotonic() < deadline:
                time.sleep(0.05)
        for point in reversed(self.mount_points):
            if _mounted(point):
                subprocess.run([fusermount, "-uz", point], capture_output=True)
        for loop in self.loops:
            subprocess.run(["losetup", "-d", loop], capture_output=True)
        self.mount_points, self.pids, self.loops, self.netns_pid = [], [], [], 0
        if os.path.isdir(self.state):
            self._save()
        if self._own_state:
            shutil.rmtree(self.state, ignore_errors=True)

    def __enter__(self):
        return self.up()

    def __exit__(self, *exc):
        self.down()


def _guard(state_dir, owner):
    """Takes the mount down once the owner process is gone (a test killed by its timeout)."""
    if os.fork() != 0:
        return
    os.setsid()
    if os.fork() != 0:
        os._exit(0)
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    while _proc_alive(owner) and os.path.exists(os.path.join(state_dir, STATE_FILE)):
        time.sleep(0.5)
    try:
        m = Mount.load(state_dir)
        if m.mount_points or m.pids or m.loops:
            m.down()
        if not _proc_alive(owner):  # the owner can no longer remove its state folder
            shutil.rmtree(state_dir, ignore_errors=True)
    except Exception:  # nobody is left to tell
        pass
    os._exit(0)


def main(argv):
    if len(argv) >= 1 and argv[0] == "kinds":
        print("\n".join(KINDS))
        return 0
    if len(argv) >= 3 and argv[0] == "up":
        kind, state = argv[1], argv[2]
        owner = int(argv[4]) if len(argv) >= 5 and argv[3] == "--owner" else 0
        m = Mount(kind, state)
        try:
            m.up()
        except Skip as why:
            print(f"skipped: {kind}: {why}")
            return SKIP
        except (MountError, subprocess.TimeoutExpired, OSError) as error:
            print(f"{kind} could not be mounted: {error}", file=sys.stderr)
            return 1
        try:
            print(m.folder)
            print(m.server_folder)
            sys.stdout.flush()
        except BrokenPipeError:  # a caller that read only the first line
            pass
        if owner:
            _guard(m.state, owner)
        return 0
    if len(argv) == 2 and argv[0] == "down":
        Mount.load(argv[1]).down()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
