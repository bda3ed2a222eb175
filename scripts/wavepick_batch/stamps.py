"""Stamps: what a row's run leaves in its run directory so that the next batch can tell the row
is up to date, and the cache of the last look at them. A stamp or cache that is not as this
program writes it (another shape of JSON, not JSON, a link or FIFO in its place) counts as none,
said once on standard error."""

from __future__ import annotations

import errno
import hashlib
import json
import os
import threading

from .base import STAMP_NAME, STAMPS_CACHE_NAME, Settings, say
from .folders import StatBelow, open_below, open_folder, remove_temporaries, replace_file
from .inputs import FileJudge
from .rows import Row

FINGERPRINT_FIELDS = ("size", "inode", "mtime", "ctime")


class Warnings:
    """Each file that is not as this program writes it is said once per run of the program."""

    def __init__(self) -> None:
        self.said: set[str] = set()
        self.lock = threading.Lock()

    def once(self, path: str, text: str) -> None:
        with self.lock:
            if path in self.said:
                return
            self.said.add(path)
        say(f"{path}: {text}")


WARNINGS = Warnings()


def is_fingerprint(value) -> bool:
    return value is None or (isinstance(value, dict) and all(
        type(value.get(field)) is int for field in FINGERPRINT_FIELDS)
        and isinstance(value.get("sha256"), (str, type(None))))


def is_identity(value) -> bool:
    return isinstance(value, list) and len(value) == 4 and all(type(n) is int for n in value)


def shape_fault(stamp, short: bool = False) -> str:
    """What is wrong with the shape of a stamp (full, or short from the cache), or ""."""
    if not isinstance(stamp, dict):
        return "not an object"
    if not isinstance(stamp.get("state", ""), (str, type(None))):
        return "its state is not a text"
    kept = stamp.get("kept", {})
    if not isinstance(kept, dict) or not all(
            isinstance(kept.get(count), (int, type(None))) for count in ("selected", "total")):
        return "what it kept is not as recorded"
    statistics = kept.get("statistics", {})
    if not isinstance(statistics, dict) or not all(
            isinstance(value, str) or (isinstance(value, dict) and all(
                isinstance(field, str) for field in value.values()))
            for value in statistics.values()):
        return "its statistics are not as recorded"
    if short and not isinstance(stamp.get("row_digest"), str):
        return "no row digest"
    for field in ("inputs", "outputs"):
        files = stamp.get(field, {})
        if not isinstance(files, dict):
            return f"its {field} are not an object"
        recorded_well = is_identity if short and field == "outputs" else is_fingerprint
        if not all(isinstance(path, str) and (recorded is None or recorded_well(recorded))
                   for path, recorded in files.items()):
            return f"its {field} are not as recorded"
    return ""


def read_stamp(run_dir: str) -> dict | None:
    """The stamp of a run directory RUNS/STAR/NAME, reached below RUNS without following a link;
    None when there is none or it is not as this program writes it (said once)."""
    path = os.path.join(run_dir, STAMP_NAME)
    star_dir = os.path.dirname(run_dir)
    parts = [os.path.basename(star_dir), os.path.basename(run_dir), STAMP_NAME]
    try:
        fd = open_below(os.path.dirname(star_dir), parts)
    except FileNotFoundError:
        return None
    except OSError as error:
        if error.errno != errno.ENOTDIR:  # (a missing step: no stamp)
            WARNINGS.once(path, f"cannot read the stamp: {error.strerror}; taken as none")
        return None
    try:
        with os.fdopen(fd, "rb") as handle:
            stamp = json.loads(handle.read().decode("utf-8"))
    except (OSError, ValueError) as error:
        WARNINGS.once(path, f"not a stamp as this program writes it ({error.__class__.__name__}); "
                            "taken as none")
        return None
    fault = shape_fault(stamp)
    if fault:
        WARNINGS.once(path, f"not a stamp as this program writes it ({fault}); taken as none")
        return None
    return stamp


class StampCache:
    """The stamps of the last look, in one file of the run folder, each with the identity of its
    stamp file: a stamp whose file is unchanged (inode, times, size) is taken from here, without
    opening it. Stamps written elsewhere (Slurm tasks, other machines) are new files and are read."""

    def __init__(self, runs: str) -> None:
        self.runs = runs
        self.looks = StatBelow(runs)
        self.path = os.path.join(runs, STAMPS_CACHE_NAME)
        self.changed = False
        self.entries: dict[str, list] = {}
        try:
            fd = open_below(runs, [STAMPS_CACHE_NAME])
        except FileNotFoundError:
            return
        except OSError as error:
            WARNINGS.once(self.path, f"cannot read the stamp cache: {error.strerror}; taken as none")
            self.changed = True  # (replaced by the next save)
            return
        try:
            with os.fdopen(fd, "rb") as handle:
                saved = json.loads(handle.read().decode("utf-8"))
            inputs = saved["inputs"]
            for run_dir, (identity, stamp) in saved["stamps"].items():
                if stamp and isinstance(stamp.get("inputs"), int):
                    stamp["inputs"] = inputs[stamp["inputs"]]
                if not is_identity(identity) or (stamp is not None
                                                 and shape_fault(stamp, short=True)):
                    raise TypeError
                self.entries[run_dir] = [identity, stamp]
        except (OSError, ValueError, KeyError, TypeError, IndexError, AttributeError):
            WARNINGS.once(self.path, "not a stamp cache as this program writes it; taken as none")
            self.entries = {}
            self.changed = True

    def read(self, run_dir: str) -> dict | None:
        """The stamp of a run directory: short (see shorten) when it comes from here."""
        parts = [os.path.basename(os.path.dirname(run_dir)), os.path.basename(run_dir), STAMP_NAME]
        st = self.looks.lstat(parts) if os.path.dirname(os.path.dirname(run_dir)) == self.runs \
            else None
        if st is None:
            if self.entries.pop(run_dir, None) is not None:
                self.changed = True
            return None
        identity = [st.st_ino, st.st_mtime_ns, st.st_ctime_ns, st.st_size]
        entry = self.entries.get(run_dir)
        if entry and entry[0] == identity:
            return entry[1]
        stamp = read_stamp(run_dir)
        self.entries[run_dir] = [identity, shorten(stamp)]
        self.changed = True
        return stamp

    def save(self) -> None:
        self.looks.close()
        if not self.changed:
            return
        try:
            folder = open_folder(self.runs)
        except OSError:
            return
        # Rows of one range share their inputs: each set of inputs is kept once.
        inputs: list[dict] = []
        index: dict[str, int] = {}
        stamps = {}
        for run_dir, (identity, stamp) in self.entries.items():
            if stamp and isinstance(stamp.get("inputs"), dict):
                text = json.dumps(stamp["inputs"], sort_keys=True)
                if text not in index:
                    index[text] = len(inputs)
                    inputs.append(stamp["inputs"])
                stamp = dict(stamp, inputs=index[text])
            stamps[run_dir] = [identity, stamp]
        try:
            remove_temporaries(folder, [STAMPS_CACHE_NAME])
            replace_file(STAMPS_CACHE_NAME, json.dumps({"inputs": inputs, "stamps": stamps},
                                                       separators=(",", ":")).encode(), folder)
        except OSError:
            pass
        finally:
            os.close(folder)


def row_digest(row_text) -> str:
    return hashlib.sha1(json.dumps(row_text).encode()).hexdigest()


def shorten(stamp: dict | None) -> dict | None:
    """What the cache keeps of a stamp: the row as a digest, and of each result only the size,
    inode and times. A result whose times have changed sends the check to the stamp itself."""
    if not isinstance(stamp, dict):
        return None
    outputs = stamp.get("outputs") or {}
    return {"short": True, "row_digest": row_digest(stamp.get("row")),
            "status": stamp.get("status"), "state": stamp.get("state"),
            "screening": stamp.get("screening"),
            "inputs": stamp.get("inputs", {}), "kept": stamp.get("kept", {}),
            "outputs": {path: (None if f is None else [f["size"], f["inode"], f["mtime"], f["ctime"]])
                        for path, f in outputs.items()}}


def write_stamp(run_fd: int, stamp: dict) -> bool:
    """The stamp put in the held run directory in one step."""
    try:
        replace_file(STAMP_NAME, (json.dumps(stamp, separators=(",", ":")) + "\n").encode(),
                     run_fd)
        return True
    except OSError:
        return False


def stamp_matches(row: Row, settings: Settings, stamp: dict | None, judge: FileJudge) -> bool:
    """True when the row is up to date: the stamp (full, or short from the cache) records a
    successful run of this row whose inputs and results are all as they were."""
    if not stamp or stamp.get("status") != 0:
        return False
    short = stamp.get("short", False)
    if short:
        if stamp.get("row_digest") != row_digest(row.kind.stamp_text(row, settings)):
            return False
    elif stamp.get("row") != row.kind.stamp_text(row, settings):
        return False
    inputs = stamp.get("inputs", {})
    if sorted(inputs) != sorted(row.kind.inputs(row, settings)):
        return False
    for path, recorded in inputs.items():
        if not judge.same(path, recorded):
            return False
    outputs = stamp.get("outputs")
    if not outputs:
        return False
    if short:
        if all(judge.same_metadata(path, recorded) for path, recorded in outputs.items()):
            return True
        return stamp_matches(row, settings, read_stamp(row.run_dir(settings)), judge)
    return all(judge.same(path, recorded) for path, recorded in outputs.items())
