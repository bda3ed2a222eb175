"""What the results folder holds about the whole table, made anew after every batch, by
--status and after --review: summary.csv, provenance.json and the review page index.html."""

from __future__ import annotations

import os
import shutil

from .base import DECISIONS_NAME, PROGRAM, PROVENANCE_NAME, VERSION, Settings, say
from .decisions import DecisionsError, read_decisions
from .provenance import provenance, write_json_atomically
from .review_page import (IRONSIFT_COLUMNS, WAVEPICK_COLUMNS, Page, ironsift_page_rows,
                          wavepick_page_rows, write_page)
from .summary import summary_entries, write_summary
from .summary_flags import DEFAULT_THRESHOLDS, Thresholds, read_thresholds
from .table import Table


def thresholds_of(settings: Settings) -> Thresholds:
    """The thresholds of the flags: --thresholds FILE, else the defaults. The file was read
    once before anything ran (a fault there refuses the command), so this read succeeds."""
    return read_thresholds(settings.thresholds_file) if settings.thresholds_file \
        else DEFAULT_THRESHOLDS


def programs_of(table: Table, settings: Settings) -> dict[str, str | None]:
    """The programs whose versions the provenance names: the one the table runs, as the batch
    found it, and the other one as PATH has it (or None)."""
    ran = table.kind.label
    found = {"ironsift": settings.ironsift, "wavepick": settings.wavepick}
    return {name: (path if name == ran else shutil.which(path) if path else None)
            for name, path in found.items()}


def write_survey(table: Table, settings: Settings) -> None:
    """summary.csv, provenance.json and index.html in the results folder. A folder that does not
    exist yet (nothing ran) is made; a file that cannot be written is said, the others go on."""
    try:
        os.makedirs(settings.results, exist_ok=True)
    except OSError as error:
        say(f"cannot make {settings.results}: {error.strerror}; no summary written")
        return
    thresholds = thresholds_of(settings)
    entries = summary_entries(table, settings, thresholds)
    write_summary(table, settings, entries)
    made = provenance(VERSION, table.path, programs_of(table, settings), thresholds.as_dict())
    problem = write_json_atomically(os.path.join(settings.results, PROVENANCE_NAME), made)
    if problem:
        say(problem)
    problem = write_page(settings.results, survey_page(table, settings, entries, made))
    if problem:
        say(problem)


def saved_decisions(settings: Settings) -> dict:
    """RESULTS/decisions.csv, when the reviewer saved it there: shown again in the page."""
    path = os.path.join(settings.results, DECISIONS_NAME)
    if not os.path.exists(path):
        return {}
    try:
        return read_decisions(path)
    except DecisionsError as error:
        say(f"{error}; the page shows no decisions")
        return {}


def survey_page(table: Table, settings: Settings, entries, made: dict) -> Page:
    numbered = [(row.number, row.name, entry) for row, entry in entries]
    flagged = sum(1 for _, entry in entries if entry.get("flags") or entry["state"] == "failed")
    if table.kind.label == "ironsift":
        rows = ironsift_page_rows(numbered, settings.results, saved_decisions(settings))
        columns, decisions = IRONSIFT_COLUMNS, True
    else:
        rows = wavepick_page_rows(numbered, settings.results)
        columns, decisions = WAVEPICK_COLUMNS, False
    notes = [f"{os.path.basename(table.path)}: {len(entries)} rows, {flagged} flagged; "
             f"written {made['written']} by {PROGRAM}",
             "thresholds: " + ", ".join(f"{k} {v}" for k, v in made["thresholds"].items())]
    return Page(f"{PROGRAM}: {os.path.basename(table.path)}", columns, rows, decisions,
                made["versions"], notes)
