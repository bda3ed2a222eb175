"""decisions.csv: a reviewer's verdict on each star and mode, saved from the review page.

One row per star, reference and mode that got a decision or a comment: keep, re-screen or
drop, the comment, the reviewer, the time and the versions of the programs that made the
results. `wavepick-batch --review decisions.csv TABLE` reads it back and takes the rows marked
re-screen to ironsift's window; the review page shows the decisions of RESULTS/decisions.csv
again when it is made anew.
"""

from __future__ import annotations

import csv
import io
import dataclasses

DECISION_COLUMNS = ("star", "ref", "mode", "decision", "comment", "reviewer", "time",
                    "ironsift_version", "batch_version")
DECISIONS = ("keep", "re-screen", "drop")
# The columns a file must have; the others may be missing (a file written by hand).
NEEDED = ("star", "mode", "decision")


class DecisionsError(ValueError):
    """A decisions file that cannot be read, or a row in it that says nothing sound."""


@dataclasses.dataclass(frozen=True)
class Decision:
    star: str
    ref: str
    mode: str
    decision: str
    comment: str = ""
    reviewer: str = ""
    time: str = ""

    @property
    def key(self) -> tuple[str, str, str]:
        return (self.star, self.ref, self.mode)


def read_decisions(path: str) -> dict[tuple[str, str, str], Decision]:
    """The decisions of a file by (star, ref, mode); a later row for the same key wins (the
    reviewer changed their mind). DecisionsError names the file and line of any fault."""
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except OSError as error:
        raise DecisionsError(f"cannot read {path}: {error.strerror}") from None
    return decisions_of_bytes(data, path)


def decisions_of_bytes(data: bytes, path: str) -> dict[tuple[str, str, str], Decision]:
    """A decisions file's content; path names it in a DecisionsError."""
    try:
        rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
    except (UnicodeDecodeError, csv.Error) as error:
        raise DecisionsError(f"{path}: not a CSV text file ({error})") from None
    if not rows:
        raise DecisionsError(f"{path}: empty; it needs the header {','.join(DECISION_COLUMNS)}")
    header = [name.strip().lower() for name in rows[0]]
    missing = [name for name in NEEDED if name not in header]
    if missing:
        raise DecisionsError(f"{path}: line 1: the header has no column {', '.join(missing)} "
                             f"(expected {','.join(DECISION_COLUMNS)})")
    found: dict[tuple[str, str, str], Decision] = {}
    for line, fields in enumerate(rows[1:], start=2):
        if not any(field.strip() for field in fields):
            continue
        if len(fields) != len(header):
            raise DecisionsError(f"{path}: line {line}: {len(fields)} fields, the header has "
                                 f"{len(header)}")
        values = dict(zip(header, fields))
        decision = values["decision"].strip()
        if decision not in DECISIONS + ("",):
            raise DecisionsError(f'{path}: line {line}: decision "{decision}": use '
                                 f'{", ".join(DECISIONS)} or leave it empty')
        entry = Decision(values["star"].strip(), values.get("ref", "").strip(),
                         values["mode"].strip(), decision, values.get("comment", ""),
                         values.get("reviewer", ""), values.get("time", ""))
        found[entry.key] = entry
    return found
