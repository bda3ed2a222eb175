"""The files that tell the state of a table's rows (summary.csv of an ironsift table), kept
current at every point where a row's state may have changed: after a batch, after a --task row,
and at --status. One function, so that a further page of the results is added in one place."""

from __future__ import annotations

import os

from .base import Settings
from .table import Table


def keep_reports_current(table: Table, settings: Settings) -> bool:
    """Writes what the table's kind keeps in RESULTS; False when a file could not be written
    (said on standard error). Nothing is written where RESULTS does not exist yet (--status
    before any run)."""
    if not os.path.isdir(settings.results):
        return True
    return table.kind.write_reports(table, settings)
