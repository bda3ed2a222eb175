"""What the results folder holds about the whole table, made anew after every batch, by
--status and after --review: summary.csv, provenance.json and the review page index.html."""

from __future__ import annotations

import os
import shutil

from .base import (DECISIONS_NAME, PAGE_NAME, PROGRAM, PROVENANCE_NAME, SUMMARY_NAME, VERSION,
                   Settings, say)
from .decisions import DecisionsError, decisions_of_bytes
from .folders import HeldFolder, open_below, remove_temporaries, replace_file
from .provenance import provenance, provenance_text
from .review_page import (IRONSIFT_COLUMNS, WAVEPICK_COLUMNS, Page, ironsift_page_rows,
                          render_page, wavepick_page_rows)
from .summary import summary_entries, summary_text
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


def write_survey(table: Table, settings: Settings) -> bool:
    """summary.csv, provenance.json and index.html in the results folder, each put in place in
    one step through the held folder; False, said on standard error, when one could not be
    written (the old one, if any, is left whole). Nothing is written where the results folder
    does not exist yet (--status before any run)."""
    if not os.path.isdir(settings.results):
        return True
    thresholds = thresholds_of(settings)
    entries = summary_entries(table, settings, thresholds)
    made = provenance(VERSION, table.path, programs_of(table, settings), thresholds.as_dict())
    files = [(SUMMARY_NAME, lambda: summary_text(table, entries)),
             (PROVENANCE_NAME, lambda: provenance_text(made)),
             (PAGE_NAME, lambda: render_page(survey_page(table, settings, entries, made)).encode())]
    written = True
    try:
        with HeldFolder.open(settings.results) as results:
            for name, content in files:
                try:
                    remove_temporaries(results.fd, [name])
                    replace_file(name, content(), results.fd)
                except OSError as error:
                    say(f"cannot write {settings.results}/{name}: {error.strerror}")
                    written = False
    except OSError as error:
        say(f"cannot write into {settings.results}: {error.strerror}")
        return False
    return written


def saved_decisions(settings: Settings) -> dict:
    """RESULTS/decisions.csv, when the reviewer saved it there: shown again in the page."""
    path = os.path.join(settings.results, DECISIONS_NAME)
    try:
        with os.fdopen(open_below(settings.results, [DECISIONS_NAME]), "rb") as handle:
            return decisions_of_bytes(handle.read(), path)
    except FileNotFoundError:
        return {}
    except (OSError, DecisionsError) as error:
        say(f"{getattr(error, 'strerror', None) or error}: {path}; the page shows no decisions")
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
