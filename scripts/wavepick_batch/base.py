"""What every part of the batch shares: its names, the files it keeps for itself, the exit
statuses, the refusal of a wrong table or option, the settings of a batch and where the
programs are."""

from __future__ import annotations

import atexit
import dataclasses
import os
import re
import shutil
import sys
import tempfile

PROGRAM = "wavepick-batch"
VERSION = "1.0.0"

# Files the batch keeps for itself. A star or result may not take these names.
STAMP_NAME = "batch-run.done"
STDERR_NAME = "stderr.txt"
JOBLOG_NAME = "joblog.tsv"
LOCK_NAME = ".batch.lock"
STAMPS_CACHE_NAME = ".batch-stamps.json"
SUMMARY_NAME = "summary.csv"
# Beside the summary in the results folder: what made it, the review page, the reviewer's
# decisions saved from the page.
PROVENANCE_NAME = "provenance.json"
PAGE_NAME = "index.html"
DECISIONS_NAME = "decisions.csv"
LOG_SUFFIX = ".log"
# wavepick's scratch files in its working directory.
WAVEPICK_SCRATCH = ("lines.tmp", "winput.in", "widfiles.lst", "ewtemp.csv")
RESERVED_IN_RUN = frozenset((STAMP_NAME, STDERR_NAME) + WAVEPICK_SCRATCH)
RESERVED_STARS = frozenset((JOBLOG_NAME, SUMMARY_NAME, STAMP_NAME, STDERR_NAME, PROVENANCE_NAME,
                            PAGE_NAME, DECISIONS_NAME))

NAME_RULE = re.compile(r"[A-Za-z0-9_][A-Za-z0-9._+-]*\Z")
NAME_LIMIT = 60  # wavepick keeps 60 characters of a file name
NAME_ADVICE = ('use letters, digits, ".", "_", "+" and "-" (no blanks, no "/", '
               'not starting with "-" or ".", at most 60 characters)')
DECIMAL_COMMA = re.compile(r"[+-]?[0-9]*,[0-9]+\Z")
PLAIN_NUMBER = re.compile(r"([0-9]+\.?[0-9]*|\.[0-9]+)\Z")

# Exit statuses.
OK, FAILED, WRONG = 0, 1, 2
# The status of a row that went wrong although its program ended with 0.
ROW_FAULT = 125


class Refusal(Exception):
    """A wrong table, option or environment: the message, status 2, nothing run. A message
    about the table starts with the table's name; the others with the program's."""

    def __init__(self, message: str, about_table: bool = False) -> None:
        super().__init__(message)
        self.about_table = about_table


def say(text: str) -> None:
    print(f"{PROGRAM}: {text}", file=sys.stderr, flush=True)

# ------------------------------------------------------------------ settings
@dataclasses.dataclass
class Settings:
    runs: str = "runs"
    results: str = "results"
    models: str | None = None
    stars: str = "."
    wavepick: str = "wavepick"
    ironsift: str = "ironsift"
    velko: str = ""
    mod_dir: str = ""
    # Where wavepick --check runs: the models folder, so that a model taken from there is
    # found as in the run; else an empty folder, as a fresh run directory is.
    check_dir: str = ""
    # The thresholds of the summary's flags (--thresholds FILE; empty: the defaults).
    thresholds_file: str = ""

    def to_json(self) -> dict:
        return dataclasses.asdict(self)



def find_program(name: str, option: str) -> str:
    if "/" not in name:
        found = shutil.which(name)
        if not found:
            raise Refusal(f"{name} is not on PATH (use {option} PROGRAM)")
        name = found
    if not (os.path.isfile(name) and os.access(name, os.X_OK)):
        raise Refusal(f"the {os.path.basename(option.strip('-'))} program {name} cannot be run")
    return os.path.realpath(name)


def make_folder(folder: str) -> None:
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError as error:
        raise Refusal(f"cannot make {folder}: {error.strerror}") from None
    if not os.path.isdir(folder):
        raise Refusal(f"{folder} is not a directory")


def probe_writable(directory: str) -> None:
    """A directory the rows will write into must take a new file now, before any row runs. The
    probe is a new file of the batch's own (whatever stands at its name is removed, not
    followed)."""
    name = f".{PROGRAM}.{os.getpid()}.probe.tmp"
    try:
        folder = os.open(directory, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError as error:
        raise Refusal(f"cannot write into {directory}: {error.strerror}; nothing was run") from None
    try:
        try:
            os.unlink(name, dir_fd=folder)
        except FileNotFoundError:
            pass
        os.close(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW
                         | os.O_CLOEXEC, 0o600, dir_fd=folder))
        os.unlink(name, dir_fd=folder)
    except OSError as error:
        raise Refusal(f"cannot write into {directory}: {error.strerror}; nothing was run") from None
    finally:
        os.close(folder)


class EmptyFolder:
    """An empty folder made when first asked for, removed at the end."""

    def __init__(self) -> None:
        self._path = ""

    def path(self) -> str:
        if not self._path:
            self._path = tempfile.mkdtemp(prefix=f"{PROGRAM}.")
            atexit.register(shutil.rmtree, self._path, True)
        return self._path


EMPTY_FOLDER = EmptyFolder()
