"""Stamps: what a row's run leaves in its run directory so that the next batch can tell the row
is up to date, and the cache of the last look at them."""

from __future__ import annotations

import hashlib
import json
import os

from .base import STAMP_NAME, STAMPS_CACHE_NAME, Settings
from .inputs import FileJudge
from .install import remove_temporaries, temporary_name
from .rows import Row

def read_stamp(run_dir: str) -> dict | None:
    try:
        with open(os.path.join(run_dir, STAMP_NAME), encoding="utf-8") as handle:
            return json.load(handle)
    except (OSError, ValueError):
        return None


class StampCache:
    """The stamps of the last look, in one file of the run folder, each with the identity of its
    stamp file: a stamp whose file is unchanged (inode, times, size) is taken from here, without
    opening it. Stamps written elsewhere (Slurm tasks, other machines) are new files and are read."""

    def __init__(self, runs: str) -> None:
        self.path = os.path.join(runs, STAMPS_CACHE_NAME)
        self.changed = False
        self.entries: dict[str, list] = {}
        try:
            with open(self.path, encoding="utf-8") as handle:
                saved = json.load(handle)
            inputs = saved["inputs"]
            for run_dir, (identity, stamp) in saved["stamps"].items():
                if stamp and isinstance(stamp.get("inputs"), int):
                    stamp["inputs"] = inputs[stamp["inputs"]]
                self.entries[run_dir] = [identity, stamp]
        except (OSError, ValueError, KeyError, TypeError, IndexError):
            self.entries = {}

    def read(self, run_dir: str) -> dict | None:
        """The stamp of a run directory: short (see shorten) when it comes from here."""
        try:
            st = os.stat(os.path.join(run_dir, STAMP_NAME))
        except OSError:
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
        if not self.changed or not os.path.isdir(os.path.dirname(self.path)):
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
        folder = os.path.dirname(self.path)
        remove_temporaries(folder, [STAMPS_CACHE_NAME])
        temporary = os.path.join(folder, temporary_name(STAMPS_CACHE_NAME))
        try:
            with open(temporary, "w", encoding="utf-8") as handle:
                json.dump({"inputs": inputs, "stamps": stamps}, handle, separators=(",", ":"))
            os.replace(temporary, self.path)
        except OSError:
            try:
                os.unlink(temporary)
            except OSError:
                pass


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
            "inputs": stamp.get("inputs", {}), "kept": stamp.get("kept", {}),
            "outputs": {path: (None if f is None else [f["size"], f["inode"], f["mtime"], f["ctime"]])
                        for path, f in outputs.items()}}


def write_stamp(run_dir: str, stamp: dict) -> bool:
    path = os.path.join(run_dir, STAMP_NAME)
    temporary = path + ".tmp"
    try:
        with open(temporary, "w", encoding="utf-8") as handle:
            json.dump(stamp, handle, separators=(",", ":"))
            handle.write("\n")
        os.replace(temporary, path)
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

