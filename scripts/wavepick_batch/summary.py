"""RESULTS/summary.csv of an ironsift table."""

from __future__ import annotations

import csv
import io
import os

from .base import SUMMARY_NAME, Settings, say
from .folders import HeldFolder, remove_temporaries, replace_file
from .ironsift_rows import SPECIES, STATS_FIELDS
from .stamps import read_stamp
from .table import Table

def write_summary(table: Table, settings: Settings) -> bool:
    """RESULTS/summary.csv of an ironsift table: per star and mode the statistics per species
    before and after screening, from the stamps of the rows. False, said on standard error, when
    it cannot be written (the old one, if any, is left whole)."""
    header = ["star", "ref", "mode", "threshold", "clip", "state", "slope_unit"]
    for _, prefix in SPECIES:
        for when in ("before", "after"):
            header += [f"{prefix}_{field}_{when}" for field in STATS_FIELDS]
    path = os.path.join(settings.results, SUMMARY_NAME)
    text = io.StringIO()
    out = csv.writer(text, lineterminator="\n")
    out.writerow(header)
    for row in table.rows:
        stamp = read_stamp(row.run_dir(settings)) or {}
        state = stamp.get("state", "not run")
        stats = stamp.get("kept", {}).get("statistics", {}) if state == "done" else {}
        line = [row.star, row.values["ref"], row.values["mode"], row.values["threshold"],
                row.values["clip"], state, stats.get("unit", "")]
        for _, prefix in SPECIES:
            for when in ("before", "after"):
                values = stats.get(f"{prefix}_{when}", {})
                line += [values.get(field, "") for field in STATS_FIELDS]
        out.writerow(line)
    try:
        with HeldFolder.open(settings.results) as results:
            remove_temporaries(results.fd, [SUMMARY_NAME])
            replace_file(SUMMARY_NAME, text.getvalue().encode(), results.fd)
    except OSError as error:
        say(f"cannot write {path}: {error.strerror}")
        return False
    return True
