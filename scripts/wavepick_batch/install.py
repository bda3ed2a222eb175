"""Putting a row's results in place: all the new files or all the old ones, every file reached
through the held run and results folders."""

from __future__ import annotations

import os
import shutil

from .folders import HeldFolder, create_file, open_file, temporary_name


def copy_into(source: str, source_fd: int, target: str, target_fd: int,
              mode: int = 0o666) -> None:
    """SOURCE of one held folder copied to the new file TARGET of another, made with MODE (less
    the umask); OSError names the file that failed by its name in its folder."""
    try:
        reading = open_file(source, os.O_RDONLY, source_fd)
    except OSError as error:
        error.filename = source
        raise
    with os.fdopen(reading, "rb") as source_file:
        try:
            writing = create_file(target, target_fd, mode)
        except OSError as error:
            error.filename = target
            raise
        with os.fdopen(writing, "wb") as target_file:
            try:
                shutil.copyfileobj(source_file, target_file, 1 << 20)
                target_file.flush()
                os.fsync(target_file.fileno())
            except OSError as error:
                error.filename = target
                raise


def install_together(run: HeldFolder, results: HeldFolder,
                     pairs: list[tuple[str, str]]) -> str | None:
    """Copies each (file in RUN, name in RESULTS) so that the targets are all the new files or
    all the old ones: every copy is made first, then they are renamed into place; a rename that
    fails takes the ones before it back. A failure's text, or None."""
    folder = results.fd
    staged: list[tuple[str, str, str | None]] = []

    def remove(name: str | None) -> None:
        if name:
            try:
                os.unlink(name, dir_fd=folder)
            except OSError:
                pass

    def exists(name: str) -> bool:
        try:
            os.stat(name, dir_fd=folder, follow_symlinks=False)
            return True
        except FileNotFoundError:
            return False

    try:
        for source, target in pairs:
            temporary = temporary_name(target)
            remove(temporary)
            staged.append((temporary, target, None))
            try:
                copy_into(source, run.fd, temporary, folder)
            except OSError as error:
                where = run.path if error.filename == source else results.path
                error.filename = f"{where}/{error.filename}"
                raise
            if exists(target):
                backup = temporary_name(target, old=True)
                remove(backup)
                try:
                    os.link(target, backup, src_dir_fd=folder, dst_dir_fd=folder,
                            follow_symlinks=False)
                except OSError:
                    backup = None  # no hard links here (vfat): no way back if a rename fails
                staged[-1] = (temporary, target, backup)
    except OSError as error:
        for temporary, _, backup in staged:
            remove(temporary)
            remove(backup)
        return f"cannot write {error.filename or results.path}: {error.strerror}"
    done: list[tuple[str, str, str | None]] = []
    try:
        for temporary, target, backup in staged:
            os.replace(temporary, target, src_dir_fd=folder, dst_dir_fd=folder)
            done.append((temporary, target, backup))
    except OSError as error:
        failed = temporary
        for _, target, backup in reversed(done):
            try:
                if backup:
                    os.replace(backup, target, src_dir_fd=folder, dst_dir_fd=folder)
                else:
                    os.unlink(target, dir_fd=folder)
            except OSError:
                pass
        for temporary, _, backup in staged:
            remove(temporary)
            remove(backup)
        return f"cannot put {results.path}/{failed} in place: {error.strerror}"
    for _, _, backup in staged:
        remove(backup)
    return None
