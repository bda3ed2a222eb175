"""RESULTS/summary.csv: one row per table row, from the stamps and the results of the rows.

ironsift tables: the statistics ironsift printed per species before and after the screening,
then the survey columns read from each row's statistics file and the flags (summary_flags).
wavepick tables: the star, the result, the candidate and selected lines, the state.
"""

from __future__ import annotations

import csv
import io
import os

from .base import Settings, say
from .folders import open_below
from .ironsift_rows import SPECIES, STATS_FIELDS, STATS_SUFFIX
from .stamps import read_stamp
from .summary_flags import (SURVEY_COLUMNS, StatisticsError, Thresholds, statistics_of_bytes,
                            survey_columns)
from .table import Table

IRONSIFT_HEADER = ["star", "ref", "mode", "threshold", "clip", "state", "slope_unit"] + [
    f"{prefix}_{field}_{when}" for _, prefix in SPECIES for when in ("before", "after")
    for field in STATS_FIELDS] + list(SURVEY_COLUMNS)
WAVEPICK_HEADER = ["star", "result", "candidates", "selected", "state"]


def row_statistics(row, settings: Settings, state: str):
    """The statistics file the row's run left in RESULTS/STAR (reached without following a
    link), or None: a row that did not get that far, an ironsift without --stats. A file that
    cannot be read is said, and its row's survey columns stay empty."""
    if state not in ("done", "empty"):
        return None
    name = row.name + STATS_SUFFIX
    path = os.path.join(row.results_dir(settings), name)
    try:
        fd = open_below(settings.results, [row.star, name])
    except FileNotFoundError:
        return None
    except OSError as error:
        say(f"row {row.line}: cannot read {path}: {error.strerror}; its survey columns are "
            f"left empty")
        return None
    try:
        with os.fdopen(fd, "rb") as handle:
            data = handle.read()
        return statistics_of_bytes(data, path)
    except (OSError, StatisticsError) as error:
        say(f"row {row.line}: {getattr(error, 'strerror', None) or error}; its survey columns "
            f"are left empty")
        return None


def summary_entries(table: Table, settings: Settings, thresholds: Thresholds):
    """(row, summary.csv row as a dict by column) of every table row."""
    entries = []
    ironsift = table.kind.label == "ironsift"
    for row in table.rows:
        stamp = read_stamp(row.run_dir(settings)) or {}
        state = stamp.get("state", "not run")
        kept = stamp.get("kept", {}) if state in ("done", "empty") else {}
        if not ironsift:
            values = [row.star, row.name, kept.get("total"), kept.get("selected"), state]
            entries.append((row, dict(zip(WAVEPICK_HEADER, ["" if v is None else str(v)
                                                             for v in values]))))
            continue
        stats = kept.get("statistics", {}) if state == "done" else {}
        line = [row.star, row.values["ref"], row.values["mode"], row.values["threshold"],
                row.values["clip"], state, stats.get("unit", "")]
        for _, prefix in SPECIES:
            for when in ("before", "after"):
                values = stats.get(f"{prefix}_{when}", {})
                line += [values.get(field, "") for field in STATS_FIELDS]
        entry = dict(zip(IRONSIFT_HEADER, line))
        found = row_statistics(row, settings, state)
        entry.update(survey_columns(state, row.values["mode"], found,
                                    stamp.get("screening", "batch") if stamp else "", thresholds))
        if found is not None:
            # Mode i prints no statistics line; its lines per species come from the file.
            for species, prefix in SPECIES:
                for when in ("before", "after"):
                    column = f"{prefix}_n_{when}"
                    entry[column] = entry[column] or found.value(species, when, "n")
        entries.append((row, entry))
    return entries


def summary_text(table: Table, entries) -> bytes:
    """summary.csv of summary_entries."""
    header = IRONSIFT_HEADER if table.kind.label == "ironsift" else WAVEPICK_HEADER
    text = io.StringIO()
    out = csv.writer(text, lineterminator="\n")
    out.writerow(header)
    for _, entry in entries:
        out.writerow([entry[column] for column in header])
    return text.getvalue().encode()

