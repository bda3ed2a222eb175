"""The files a row reads and writes as a stamp records them, and the judge that tells whether
they still match, each file looked at once per batch."""

from __future__ import annotations

import hashlib
import os
import pwd
import shutil
import stat
import threading

from .folders import create_file, what_it_is


def fingerprint(path: str, with_checksum: bool = True) -> dict | None:
    """What a stamp records of a file: size, inode, times and a checksum (links followed)."""
    try:
        st = os.stat(path)
    except OSError:
        return None
    entry = {"size": st.st_size, "inode": st.st_ino,
             "mtime": st.st_mtime_ns, "ctime": st.st_ctime_ns}
    if with_checksum:
        entry["sha256"] = checksum(path)
    return entry


def checksum(path: str) -> str | None:
    """The file's SHA-256; None when it cannot be read or is not a regular file (a FIFO in its
    place is not waited on)."""
    digest = hashlib.sha256()
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return None
    try:
        with os.fdopen(fd, "rb") as handle:
            if not stat.S_ISREG(os.fstat(fd).st_mode):
                return None
            os.set_blocking(fd, True)
            while chunk := handle.read(1 << 20):
                digest.update(chunk)
    except OSError:
        return None
    return digest.hexdigest()


class FileJudge:
    """Tells whether files still match their stamps, each file looked at once per batch."""

    def __init__(self) -> None:
        self._stat: dict[str, tuple | None] = {}
        self._sum: dict[str, str | None] = {}
        self._prints: dict[str, dict | None] = {}
        self._lock = threading.Lock()

    def _status(self, path: str):
        known = self._stat.get(path, self)  # (a lookup in a dict needs no lock)
        if known is not self:
            return known
        try:
            st = os.stat(path)
            value = (st.st_size, st.st_ino, st.st_mtime_ns, st.st_ctime_ns)
        except OSError:
            value = None
        with self._lock:
            self._stat[path] = value
        return value

    def same(self, path: str, recorded: dict | None) -> bool:
        now = self._status(path)
        if recorded is None or now is None:
            return recorded is None and now is None
        if now == (recorded["size"], recorded["inode"], recorded["mtime"], recorded["ctime"]):
            return True
        # Touched, copied back or changed behind a link: the content decides.
        if now[0] != recorded["size"]:
            return False
        with self._lock:
            known = path in self._sum
            value = self._sum.get(path)
        if not known:
            value = checksum(path)
            with self._lock:
                self._sum[path] = value
        return value is not None and value == recorded.get("sha256")

    def fingerprint(self, path: str) -> dict | None:
        """A file's fingerprint for a new stamp, taken once per batch: one taken before a
        change only makes the next batch run the row again."""
        with self._lock:
            if path in self._prints:
                return self._prints[path]
        value = fingerprint(path)
        with self._lock:
            self._prints[path] = value
        return value

    def same_metadata(self, path: str, recorded: list | None) -> bool:
        return recorded is not None and list(self._status(path) or ()) == recorded

    def forget(self, path: str) -> None:
        with self._lock:
            self._stat.pop(path, None)
            self._sum.pop(path, None)



def who_could_not_read(source: os.stat_result, folder: str) -> str:
    """Who may write into FOLDER (its owner; its group or everyone when they may) but could not
    read the file SOURCE: such a writer could have planted a link to it there. "" when none."""
    try:
        where = os.stat(folder)
    except OSError:
        return ""
    group_writes = bool(where.st_mode & stat.S_IWGRP)
    others_write = bool(where.st_mode & stat.S_IWOTH)
    if where.st_uid == os.geteuid() and not group_writes and not others_write:
        return ""  # the batch's user's own folder: what it reads there is its own choice
    if others_write and not source.st_mode & stat.S_IROTH:
        return f"every user may write into {folder}"
    if group_writes and not (source.st_mode & stat.S_IROTH or (
            source.st_gid == where.st_gid and source.st_mode & stat.S_IRGRP)):
        return f"the group {where.st_gid} may write into {folder}"
    owner = where.st_uid
    if owner == 0:
        return ""
    if owner == source.st_uid:
        readable = source.st_mode & stat.S_IRUSR
    elif source.st_gid in groups_of(owner, where.st_gid):
        readable = source.st_mode & stat.S_IRGRP
    else:
        readable = source.st_mode & stat.S_IROTH
    return "" if readable else f"its owner (uid {owner}) may write into {folder}"


def groups_of(uid: int, fallback: int) -> list[int]:
    try:
        entry = pwd.getpwuid(uid)
        return os.getgrouplist(entry.pw_name, entry.pw_gid)
    except (KeyError, OSError):
        return [fallback]


def copy_input(source: str, run, name: str, what: str = "") -> str | None:
    """A file the row reads (from --stars, --models or MOD_DIR) copied into the held run
    directory as NAME, with the source's own mode, never wider; a failure's text (that starts
    with WHAT the file is to the row, when given), or None.
    Links in the user's folder are followed, but a file that someone who may write into that
    folder could not read is refused: else another user could plant a link there and have the
    batch copy the file where they can read it, or quote it in a failure message."""
    try:
        fd = os.open(source, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as error:
        return f"cannot copy {what}{source}: {error.strerror}"
    with os.fdopen(fd, "rb") as reading:
        found = os.fstat(fd)
        if not stat.S_ISREG(found.st_mode):
            return f"cannot copy {what}{source}: it is {what_it_is(found.st_mode)}, not a regular file"
        who = who_could_not_read(found, os.path.dirname(source))
        if who:
            return (f"{what}{source} is not copied: {who}, who could not read the file it leads to "
                    f"(owner uid {found.st_uid}, mode {stat.S_IMODE(found.st_mode):04o})")
        os.set_blocking(fd, True)
        try:
            writing = create_file(name, run.fd, stat.S_IMODE(found.st_mode) & 0o666)
            with os.fdopen(writing, "wb") as copy:
                shutil.copyfileobj(reading, copy, 1 << 20)
        except OSError as error:
            return f"cannot copy {what}{source}: {error.strerror}"
    return None
