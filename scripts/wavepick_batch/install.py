"""Putting a row's results in place: all the new files or all the old ones, and the leftovers of
a write cut short removed."""

from __future__ import annotations

import os
import re
import shutil

def temporary_name(name: str, old: bool = False) -> str:
    """The temporary beside NAME while it is written (".NAME.PID.tmp"), or the old file kept
    while the new ones are put in place (".NAME.PID.old.tmp")."""
    return f".{name}.{os.getpid()}.{'old.' if old else ''}tmp"


def remove_temporaries(directory: str, names: list[str]) -> None:
    """Leftovers of a write cut short (a SIGKILL during a copy): the temporaries of these names
    only, so that another row's install in the same folder is left alone."""
    try:
        present = os.listdir(directory)
    except OSError:
        return
    patterns = [re.compile(rf"\.{re.escape(n)}\.[0-9]+\.(old\.)?tmp") for n in names]
    for leftover in present:
        if leftover.endswith(".tmp") and any(p.fullmatch(leftover) for p in patterns):
            try:
                os.unlink(os.path.join(directory, leftover))
            except OSError:
                pass


def install_together(pairs: list[tuple[str, str]]) -> str | None:
    """Copies each (source, target) so that the targets are all the new files or all the old
    ones: every copy is made first, then they are renamed into place; a rename that fails
    takes the ones before it back. A failure's text, or None."""
    staged: list[tuple[str, str, str | None]] = []
    try:
        for source, target in pairs:
            directory, name = os.path.split(target)
            temporary = os.path.join(directory, temporary_name(name))
            backup = None
            staged.append((temporary, target, backup))
            shutil.copyfile(source, temporary)
            with open(temporary, "rb") as handle:
                os.fsync(handle.fileno())
            if os.path.lexists(target):
                backup = os.path.join(directory, temporary_name(name, old=True))
                if os.path.lexists(backup):
                    os.unlink(backup)
                try:
                    os.link(target, backup)
                except OSError:
                    backup = None  # no hard links here (vfat): no way back if a rename fails
                staged[-1] = (temporary, target, backup)
    except OSError as error:
        for temporary, _, backup in staged:
            for path in (temporary, backup):
                if path and os.path.lexists(path):
                    os.unlink(path)
        return f"cannot write {error.filename or target}: {error.strerror}"
    done: list[tuple[str, str, str | None]] = []
    try:
        for temporary, target, backup in staged:
            os.replace(temporary, target)
            done.append((temporary, target, backup))
    except OSError as error:
        for _, target, backup in reversed(done):
            try:
                if backup:
                    os.replace(backup, target)
                else:
                    os.unlink(target)
            except OSError:
                pass
        for temporary, _, backup in staged:
            for path in (temporary, backup):
                if path and os.path.lexists(path):
                    os.unlink(path)
        return f"cannot put {error.filename} in place: {error.strerror}"
    for _, _, backup in staged:
        if backup:
            try:
                os.unlink(backup)
            except OSError:
                pass
    return None


