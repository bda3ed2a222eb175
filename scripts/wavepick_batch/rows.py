"""A row of the table, its columns, and the kind of table it belongs to (which program its rows
run and how). The kinds themselves live in wavepick_rows and ironsift_rows."""

from __future__ import annotations

import dataclasses
import functools
import os

from .base import DECIMAL_COMMA, LOG_SUFFIX, Settings

@dataclasses.dataclass
class Row:
    """One data row of the table: its line in the file, its values by column."""

    kind: "Kind"
    line: int      # the row's line number (the header is row 1 when it is the first line)
    number: int    # 1 for the first data row (--task N)
    values: dict[str, str]

    @property
    def star(self) -> str:
        return self.values["star"]

    @functools.cached_property
    def name(self) -> str:
        """The row's name in its star's folders: the result, or the ironsift run's base name."""
        return self.kind.name_of(self)

    @functools.cached_property
    def key(self) -> str:
        return f"{self.star}/{self.name}"

    # The names hold no "/" (the name rule), so the paths are joined by hand: this is done
    # for every row of every batch.
    def run_dir(self, settings: Settings) -> str:
        return f"{settings.runs}/{self.star}/{self.name}"

    def results_dir(self, settings: Settings) -> str:
        return f"{settings.results}/{self.star}"

    def log_path(self, settings: Settings) -> str:
        return os.path.join(self.results_dir(settings), self.name + LOG_SUFFIX)

    def where(self) -> str:
        return f"row {self.line} (star {self.star}, {self.name})"


@dataclasses.dataclass
class Column:
    name: str
    number: bool = False      # a number column
    may_be_empty: bool = False
    is_name: bool = False     # becomes a file or directory name


class Kind:
    """What a table of one program holds and how one of its rows is run."""

    label = ""
    columns: tuple[Column, ...] = ()
    # The program's status when it selects nothing because of a mistake it recognises: the row
    # counts as empty, not failed. None: every status but 0 is a failure.
    nothing_selected_status: int | None = None

    def settle(self, settings: Settings, options, velko: str) -> None:
        """Fills in the settings this kind's rows need (programs, folders, VELKO), every path
        absolute; Refusal when one is missing."""
        raise NotImplementedError

    def duplicate(self, row: Row) -> str:
        """What makes two rows the same run, said of this row."""
        raise NotImplementedError

    def warning(self, row: Row, stderr_text: str, log: str) -> str:
        """The message that tells a warning of a row that succeeded, or ""."""
        return ""

    def write_reports(self, table, settings: Settings) -> bool:
        """The files of RESULTS that tell the state of the table (see reports): summary.csv,
        provenance.json and the review page; False when one could not be written."""
        from .survey import write_survey
        return write_survey(table, settings)

    def column_list(self) -> str:
        return ",".join(c.name for c in self.columns)

    def name_of(self, row: Row) -> str:
        raise NotImplementedError

    def row_faults(self, row: Row) -> list[str]:
        """Faults the batch itself finds in a row (its names and modes)."""
        return []

    def program_check(self, row: Row, settings: Settings) -> list[str]:
        """The program's own judgement of the row: report lines, empty when accepted."""
        return []

    def inputs(self, row: Row, settings: Settings) -> list[str]:
        """Every file the row's run reads, as the stamp lists it."""
        return []

    def prepare(self, row: Row, settings: Settings, run) -> str | None:
        """Puts the row's input files into its held run directory; a failure's text or None."""
        return None

    def invocation(self, row: Row, settings: Settings) -> tuple[list[str], bytes, dict]:
        """The command, what it reads on standard input, extra environment."""
        raise NotImplementedError

    def outputs(self, row: Row, run, nothing_selected: bool) -> tuple[list[tuple[str, str]],
                                                                        str | None]:
        """(file in the held run directory, name in RESULTS/STAR) of the results; a failure's
        text. NOTHING_SELECTED: the program ended with nothing_selected_status."""
        raise NotImplementedError

    def report(self, row: Row, log_text: str, stderr_text: str,
               nothing_selected: bool = False, run=None,
               settings: Settings | None = None) -> tuple[str, dict]:
        """The line that tells a done row, and what the stamp keeps of its output (run: the
        held run directory, where a statistics file may be read)."""
        raise NotImplementedError

    def failure_cause(self, stderr_text: str, log_text: str) -> str:
        """The line that says why a run failed: the first one on standard error."""
        return first_line(stderr_text) or last_line(log_text)

    def stamp_text(self, row: Row, settings: Settings) -> dict:
        command, stdin, env = self.invocation(row, settings)
        return {"command": command[1:], "program": command[0], "stdin": stdin.decode(),
                "env": env, "VELKO": settings.velko, "results": row.results_dir(settings)}


def number_faults(row: Row, columns) -> list[str]:
    """A decimal comma is a table written in another locale: refused before any program sees it."""
    faults = []
    for column in columns:
        value = row.values[column.name]
        if column.number and "," in value and DECIMAL_COMMA.match(value):
            faults.append(f'column {column.name} is "{value}": write the number with a decimal point')
    return faults


def says_something(line: str) -> bool:
    """A line with a letter or a digit: rules such as "=====" say nothing."""
    return any(c.isalnum() for c in line)


def first_line(text: str) -> str:
    for line in text.splitlines():
        if says_something(line):
            return line.strip()
    return ""


def last_line(text: str) -> str:
    lines = [line.strip() for line in text.splitlines() if says_something(line)]
    return lines[-1] if lines else ""

