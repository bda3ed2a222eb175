"""The files a row reads and writes as a stamp records them, and the judge that tells whether
they still match, each file looked at once per batch."""

from __future__ import annotations

import hashlib
import os
import threading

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
    digest = hashlib.sha256()
    try:
        with open(path, "rb") as handle:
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

