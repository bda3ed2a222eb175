"""The job table: read as a spreadsheet writes it, every fault reported with its row."""

from __future__ import annotations

import csv
import dataclasses
import sys

from .base import NAME_ADVICE, NAME_LIMIT, NAME_RULE, RESERVED_STARS, Refusal
from .ironsift_rows import IronsiftKind
from .rows import Kind, Row
from .wavepick_rows import WavepickKind

WAVEPICK, IRONSIFT = WavepickKind(), IronsiftKind()


def kind_named(label: str) -> Kind:
    """The kind whose label is LABEL (a row handed to another process names its kind)."""
    for kind in (WAVEPICK, IRONSIFT):
        if kind.label == label:
            return kind
    raise KeyError(label)


def kind_of(header: list[str]) -> Kind:
    """An ironsift table names the column "mode"; any other is a wavepick table."""
    return IRONSIFT if "mode" in header else WAVEPICK


# ------------------------------------------------------------------ the table
@dataclasses.dataclass
class Table:
    path: str
    kind: Kind
    rows: list[Row]


def table_text(path: str) -> str:
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except OSError as error:
        raise Refusal(f"cannot read the table {path}: {error.strerror}") from None
    if data.startswith((b"\xff\xfe", b"\xfe\xff")) or (len(data) > 1 and b"\x00" in data[:200]):
        raise Refusal(f"{path}: the table is UTF-16 text (as a spreadsheet saves \"Unicode "
                      f"text\"); save it as CSV UTF-8 or plain CSV",
                      about_table=True)
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        line = data[:error.start].count(b"\n") + 1
        raise Refusal(f"{path}: row {line}: byte 0x{data[error.start]:02x} is not UTF-8 text; "
                      f"save the table as CSV UTF-8", about_table=True) from None


def read_table(path: str) -> Table:
    """Reads and checks the table: every fault is reported with its row, then Refusal."""
    text = table_text(path)
    errors: list[str] = []

    def bad(line: int, message: str) -> None:
        errors.append(f"{path}: row {line}: {message}")

    kind: Kind | None = None
    positions: dict[str, int] = {}
    separator = ","
    rows: list[Row] = []
    first_row: dict[str, int] = {}
    for line_number, line in enumerate(text.splitlines(), start=1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if kind is None:
            if "\t" in line:
                separator = "\t"
            elif ";" in line and "," not in line:
                separator = ";"
            header = [field.strip() for field in split_fields(line, separator) or [line]]
            kind = kind_of([name.lower() for name in header])
            want = kind.columns
            separator_name = "tabs" if separator == "\t" else f'"{separator}"'
            if len(header) != len(want):
                bad(line_number, f"the header has {len(header)} columns separated by "
                    f"{separator_name}; it must name the {len(want)} columns {kind.column_list()}")
                break
            for index, name in enumerate(header):
                lowered = name.lower()
                if lowered not in {c.name for c in want}:
                    bad(line_number, f'unknown column "{name}" in the header; the columns are '
                        f"{kind.column_list()}")
                elif lowered in positions:
                    bad(line_number, f'column "{lowered}" appears twice in the header')
                else:
                    positions[lowered] = index
            if errors:
                break
            continue
        fields = split_fields(line, separator) if '"' in line else line.split(separator)
        if fields is None:
            bad(line_number, "a quoted field is not closed on its line")
            continue
        if len(fields) != len(kind.columns):
            bad(line_number, f"{len(fields)} columns separated by {separator_name}, "
                f"the header has {len(kind.columns)}")
            continue
        row = Row(kind, line_number, len(rows) + 1,
                  {c.name: fields[positions[c.name]].strip() for c in kind.columns})
        faults = []
        for column in kind.columns:
            value = row.values[column.name]
            if not value:
                if not column.may_be_empty:
                    faults.append(f"column {column.name} is empty")
            elif column.is_name and (not NAME_RULE.match(value) or len(value) > NAME_LIMIT):
                faults.append(f'column {column.name} is "{value}": {NAME_ADVICE}')
        if not faults:
            if row.star in RESERVED_STARS:
                faults.append(f'star "{row.star}" is the name of a file the batch keeps for '
                              f'itself ({", ".join(sorted(RESERVED_STARS))})')
            faults += kind.row_faults(row)
        for fault in faults:
            bad(line_number, fault)
        if faults:
            continue
        if row.key in first_row:
            what = kind.duplicate(row)
            bad(line_number, f"{what} is already row {first_row[row.key]}: "
                "each row needs its own result")
            continue
        first_row[row.key] = line_number
        rows.append(row)
    if kind is None:
        raise Refusal(f"{path}: no header: the first row must name the columns "
                      f"{WAVEPICK.column_list()} (wavepick) or {IRONSIFT.column_list()} (ironsift)",
                      about_table=True)
    if errors:
        refuse_rows(path, errors)
    if not rows:
        raise Refusal(f"{path}: no data rows below the header", about_table=True)
    return Table(path, kind, rows)


def refuse_rows(path: str, errors: list[str], count: int | None = None):
    """Every fault of the table on standard error, then their number: nothing runs. A row that
    a program refuses counts once, whatever the number of lines of its report."""
    for error in errors:
        print(error, file=sys.stderr)
    count = len(errors) if count is None else count
    raise Refusal(f"{path}: {count} error{'' if count == 1 else 's'}; nothing was run",
                  about_table=True)


def split_fields(line: str, separator: str) -> list[str] | None:
    """One row's fields as a spreadsheet writes them: quotes, doubled quotes, blanks around."""
    try:
        parsed = next(csv.reader([line], delimiter=separator, skipinitialspace=True,
                                 strict=False), [])
    except csv.Error:
        return None
    if line.count('"') % 2:
        return None
    return parsed or [""]

