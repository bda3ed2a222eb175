"""The batch's own folders and files, reached only through descriptors.

RUNS and RESULTS are the folders the user names; their paths are resolved once, at the start.
Below them, every folder and file the batch makes or reads (a star's folders, a row's run
directory, the lock, the job log, stamps, the stamp cache, summary.csv and every temporary) is
opened relative to its folder's descriptor with O_NOFOLLOW, files also with O_NONBLOCK: a link, a
FIFO or a device that another user plants in a shared run or results folder is refused with the
reason, never followed and never waited on. A folder held by its descriptor stays the folder the
batch opened when its name is swapped later. A program run in a held folder is started there
through /proc/self/fd (Linux), so that its working directory is that folder, whatever its name
leads to by then.
"""

from __future__ import annotations

import errno
import fcntl
import os
import re
import shutil
import stat

FOLDER_FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC
FILE_FLAGS = os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC


def what_it_is(mode: int) -> str:
    if stat.S_ISLNK(mode):
        return "a symbolic link"
    if stat.S_ISFIFO(mode):
        return "a FIFO"
    if stat.S_ISCHR(mode) or stat.S_ISBLK(mode):
        return "a device"
    if stat.S_ISSOCK(mode):
        return "a socket"
    if stat.S_ISDIR(mode):
        return "a folder"
    return "a regular file"


def not_ours(mode: int, wanted: str = "a regular file") -> OSError:
    """The refusal of an entry the batch did not make: what it is, and that it is left alone."""
    return OSError(errno.ELOOP if stat.S_ISLNK(mode) else errno.EINVAL,
                   f"it is {what_it_is(mode)}, not {wanted}; the batch follows no link and "
                   f"opens no FIFO or device in its own folders (remove it)")


def _refusal_of(name: str, dir_fd: int | None, error: OSError, wanted: str) -> OSError:
    """The reason an open with O_NOFOLLOW failed, said by what stands there."""
    try:
        mode = os.stat(name, dir_fd=dir_fd, follow_symlinks=False).st_mode
    except OSError:
        return error
    if stat.S_ISLNK(mode) or (wanted == "a folder") != stat.S_ISDIR(mode) or error.errno == errno.ENXIO:
        return not_ours(mode, wanted)
    return error


def open_folder(name: str, dir_fd: int | None = None, make: bool = False) -> int:
    """The folder NAME (in the folder dir_fd) by descriptor, made first when asked; a link or
    anything else there is refused."""
    if make:
        try:
            os.mkdir(name, 0o777, dir_fd=dir_fd)
        except FileExistsError:
            pass
    try:
        return os.open(name, FOLDER_FLAGS, dir_fd=dir_fd)
    except OSError as error:
        if error.errno in (errno.ELOOP, errno.ENOTDIR):
            raise _refusal_of(name, dir_fd, error, "a folder") from None
        raise


def open_file(name: str, flags: int, dir_fd: int | None = None, mode: int = 0o666) -> int:
    """A regular file of the batch's by descriptor (blocking again once open): a link, FIFO or
    device there is refused, and a FIFO is never waited on."""
    try:
        fd = os.open(name, flags | FILE_FLAGS, mode, dir_fd=dir_fd)
    except OSError as error:
        if error.errno in (errno.ELOOP, errno.ENXIO, errno.EISDIR):
            raise _refusal_of(name, dir_fd, error, "a regular file") from None
        raise
    try:
        found = os.fstat(fd).st_mode
        if not stat.S_ISREG(found):
            raise not_ours(found)
        fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) & ~os.O_NONBLOCK)
    except BaseException:
        os.close(fd)
        raise
    return fd


def read_file(name: str, dir_fd: int | None = None) -> bytes:
    fd = open_file(name, os.O_RDONLY, dir_fd)
    with os.fdopen(fd, "rb") as handle:
        return handle.read()


def temporary_name(name: str, old: bool = False) -> str:
    """The temporary beside NAME while it is written (".NAME.PID.tmp"), or the old file kept
    while the new ones are put in place (".NAME.PID.old.tmp")."""
    return f".{name}.{os.getpid()}.{'old.' if old else ''}tmp"


def create_file(name: str, dir_fd: int, mode: int = 0o666) -> int:
    """A new file made by the batch itself (O_EXCL: nothing that stands there is taken over)."""
    return open_file(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, dir_fd, mode)


def replace_file(name: str, data: bytes, dir_fd: int) -> None:
    """NAME in the folder becomes the new content in one step: written to a temporary made
    there, then renamed over NAME (a link at NAME is replaced, not followed)."""
    temporary = temporary_name(name)
    try:
        os.unlink(temporary, dir_fd=dir_fd)
    except FileNotFoundError:
        pass
    fd = create_file(temporary, dir_fd)
    try:
        with os.fdopen(fd, "wb") as handle:
            handle.write(data)
        os.replace(temporary, name, src_dir_fd=dir_fd, dst_dir_fd=dir_fd)
    except BaseException:
        try:
            os.unlink(temporary, dir_fd=dir_fd)
        except OSError:
            pass
        raise


def remove_entry(name: str, dir_fd: int) -> None:
    """NAME removed from the folder, a folder with all it holds: never anything outside it
    (a link is removed itself, not what it leads to)."""
    try:
        mode = os.stat(name, dir_fd=dir_fd, follow_symlinks=False).st_mode
    except FileNotFoundError:
        return
    if stat.S_ISDIR(mode):
        shutil.rmtree(name, dir_fd=dir_fd)
    else:
        os.unlink(name, dir_fd=dir_fd)


def remove_temporaries(directory: str | int, names: list[str]) -> None:
    """Leftovers of a write cut short (a SIGKILL during a copy): the temporaries of these names
    only, so that another row's install in the same folder is left alone. DIRECTORY is a path
    or a held folder's descriptor."""
    try:
        present = os.listdir(directory)
    except OSError:
        return
    patterns = [re.compile(rf"\.{re.escape(n)}\.[0-9]+\.(old\.)?tmp") for n in names]
    dir_fd = directory if isinstance(directory, int) else None
    for leftover in present:
        if leftover.endswith(".tmp") and any(p.fullmatch(leftover) for p in patterns):
            try:
                os.unlink(leftover if dir_fd is not None else os.path.join(directory, leftover),
                          dir_fd=dir_fd)
            except OSError:
                pass


def fd_path(fd: int) -> str:
    """A path to the held folder itself, for what takes only paths (a program's working
    directory, the file names of the kinds): it leads to the folder the descriptor holds."""
    return f"/proc/self/fd/{fd}"


class HeldFolder:
    """A folder held by its descriptor, with the path that names it in messages and stamps."""

    def __init__(self, path: str, fd: int) -> None:
        self.path, self.fd = path, fd

    @classmethod
    def open(cls, path: str, make: bool = False) -> "HeldFolder":
        """A folder the user named (its path already resolved): made when asked."""
        return cls(path, open_folder(path, make=make))

    def sub(self, name: str, make: bool = False) -> "HeldFolder":
        return HeldFolder(f"{self.path}/{name}", open_folder(name, self.fd, make))

    @property
    def io(self) -> str:
        return fd_path(self.fd)

    def close(self) -> None:
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1

    def __enter__(self) -> "HeldFolder":
        return self

    def __exit__(self, *_exc) -> None:
        self.close()


def open_below(top: str, parts: list[str], flags: int = os.O_RDONLY) -> int:
    """The file TOP/PARTS..., every step below TOP taken without following a link."""
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    try:
        for step, part in enumerate(parts[:-1]):
            try:
                inner = open_folder(part, fd)
            except OSError as error:
                if error.errno not in (errno.ENOENT, errno.ENOTDIR):
                    # (the step that is not a folder of the batch's, named in the reason)
                    error.strerror = f"{'/'.join(parts[:step + 1])}: {error.strerror}"
                raise
            os.close(fd)
            fd = inner
        return open_file(parts[-1], flags, fd)
    finally:
        os.close(fd)


def parts_below(top: str, path: str) -> list[str] | None:
    """PATH's steps below TOP, or None when PATH is not below it."""
    prefix = top.rstrip("/") + "/"
    if not path.startswith(prefix):
        return None
    return path[len(prefix):].split("/")


def lstat_below(top: str, parts: list[str]) -> os.stat_result | None:
    """The entry TOP/PARTS... itself (not followed), every step taken without following a link;
    None when any step is missing or not a folder."""
    try:
        fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError:
        return None
    try:
        for part in parts[:-1]:
            inner = open_folder(part, fd)
            os.close(fd)
            fd = inner
        return os.stat(parts[-1], dir_fd=fd, follow_symlinks=False)
    except OSError:
        return None
    finally:
        os.close(fd)


class StatBelow:
    """lstat_below for many entries of one top folder: the top folder and the last first-level
    folder stay open between calls (rows of one star follow each other in a table), so that a
    look at thousands of stamps costs about one system call each."""

    def __init__(self, top: str) -> None:
        self.top = top
        self.top_fd: int | None = None
        self.held: tuple[str, int] | None = None  # (first-level name, its descriptor)

    def lstat(self, parts: list[str]) -> os.stat_result | None:
        if len(parts) != 3:
            return lstat_below(self.top, parts)
        try:
            if self.top_fd is None:
                self.top_fd = os.open(self.top, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
            if self.held is None or self.held[0] != parts[0]:
                self.release()
                self.held = (parts[0], open_folder(parts[0], self.top_fd))
            inner = open_folder(parts[1], self.held[1])
        except OSError:
            return None
        try:
            return os.stat(parts[2], dir_fd=inner, follow_symlinks=False)
        except OSError:
            return None
        finally:
            os.close(inner)

    def release(self) -> None:
        if self.held is not None:
            os.close(self.held[1])
            self.held = None

    def close(self) -> None:
        self.release()
        if self.top_fd is not None:
            os.close(self.top_fd)
            self.top_fd = None
