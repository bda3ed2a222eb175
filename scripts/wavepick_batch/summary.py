"""RESULTS/summary.csv of an ironsift table."""

from __future__ import annotations

import csv
import os

from .base import SUMMARY_NAME, Settings, say
from .install import remove_temporaries, temporary_name
from .ironsift_rows import SPECIES, STATS_FIELDS
from .stamps import read_stamp
from .table import Table

def write_summary(table: Table, settings: Settings) -> None:
    """RESULTS/summary.csv of an ironsift table: per star and mode the statistics per species
    before and after screening, from the stamps of the rows."""
    header = ["star", "ref", "mode", "threshold", "clip", "state", "slope_unit"]
    for _, prefix in SPECIES:
        for when in ("before", "after"):
            header += [f"{prefix}_{field}_{when}" for field in STATS_FIELDS]
    path = os.path.join(settings.results, SUMMARY_NAME)
    remove_temporaries(settings.results, [SUMMARY_NAME])
    temporary = os.path.join(settings.results, temporary_name(SUMMARY_NAME))
    try:
        with open(temporary, "w", encoding="utf-8", newline="") as handle:
            out = csv.writer(handle, lineterminator="\n")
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
        os.replace(temporary, path)
    except OSError as error:
        say(f"cannot write {path}: {error.strerror}")
        try:
            os.unlink(temporary)
        except OSError:
            pass


