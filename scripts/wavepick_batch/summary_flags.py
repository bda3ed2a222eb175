"""What an ironsift row's statistics file says, and the flags that tell what is off.

ironsift --stats FILE writes one CSV per run (header KIND,SPECIES,WHEN,NAME,VALUE,ERROR,LINE,
WAVELENGTH,REASON,ROUND,DISTANCE): the run's settings, the statistics per species before and
after the screening, Fe II - Fe I, counts, and one row per line rejected in this run. This
module reads it, turns it into the survey columns of summary.csv and the numbers of the
console line, and decides the flags against the thresholds, which live here and only here.
"""

from __future__ import annotations

import csv
import dataclasses
import decimal
import io
from decimal import Decimal

STATS_HEADER = ["kind", "species", "when", "name", "value", "error", "line", "wavelength",
                "reason", "round", "distance"]
SPECIES_PREFIX = {"Fe I": "fe1", "Fe II": "fe2", "": ""}
WHEN = ("before", "after")
MODE_I_COUNTS = ("exceed", "no_refs", "no_width")

# The columns summary.csv gains from the statistics file, after its older ones.
SURVEY_COLUMNS = (
    "fe1_lost", "fe2_lost", "feii_minus_fei", "feii_minus_fei_err",
    "fe1_slope_t_after", "fe2_slope_t_after",
    "fe1_rw_slope_after", "fe1_rw_slope_error_after", "fe1_rw_slope_t_after",
    "fe2_rw_slope_after", "fe2_rw_slope_error_after", "fe2_rw_slope_t_after",
    "n_before", "n_after") + MODE_I_COUNTS + ("carried", "screening", "flags")

# The flags in the order they are listed; "failed" stands alone.
FLAG_ORDER = ("failed", "fe-balance", "ep-slope", "w-slope", "few-fe2", "many-lost")


class StatisticsError(ValueError):
    """A statistics file that cannot be read or is not in ironsift's layout."""


def number(text: str | None) -> Decimal | None:
    """A value of the file as an exact decimal; None when empty or not a finite number.
    Decimals keep a value at a threshold exactly at it (0.3 is not 0.30000000000000004)."""
    if not text:
        return None
    try:
        value = Decimal(text.strip())
    except decimal.InvalidOperation:
        return None
    return value if value.is_finite() else None


@dataclasses.dataclass
class Rejection:
    species: str
    line: str
    wavelength: str
    reason: str
    round: str
    distance: str


@dataclasses.dataclass
class StarStatistics:
    """One run's statistics file. Values stay as ironsift wrote them (text)."""

    run: dict[str, str] = dataclasses.field(default_factory=dict)
    # (species, when, name) -> (value, error); species "" is the whole star
    stats: dict[tuple[str, str, str], tuple[str, str]] = dataclasses.field(default_factory=dict)
    balance: dict[str, tuple[str, str]] = dataclasses.field(default_factory=dict)
    counts: dict[str, str] = dataclasses.field(default_factory=dict)
    rejected: list[Rejection] = dataclasses.field(default_factory=list)

    def value(self, species: str, when: str, name: str) -> str:
        return self.stats.get((species, when, name), ("", ""))[0]

    def error(self, species: str, when: str, name: str) -> str:
        return self.stats.get((species, when, name), ("", ""))[1]

    def lost(self, species: str) -> int:
        return sum(1 for r in self.rejected if r.species == species)


def read_statistics_file(path: str) -> StarStatistics:
    """The statistics file at path; StatisticsError says what is wrong with it, and where."""
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except OSError as error:
        raise StatisticsError(f"cannot read {path}: {error.strerror}") from None
    return statistics_of_bytes(data, path)


def statistics_of_bytes(data: bytes, where: str) -> StarStatistics:
    """A statistics file's content; where names it in a StatisticsError."""
    try:
        rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    except (UnicodeDecodeError, csv.Error) as error:
        raise StatisticsError(f"{where}: not a CSV text file ({error})") from None
    return parse_statistics(rows, where)


def parse_statistics(rows: list[list[str]], where: str = "statistics") -> StarStatistics:
    if not rows or rows[0] != STATS_HEADER:
        raise StatisticsError(f"{where}: the first line is not the header "
                              f"{','.join(STATS_HEADER)}")
    found = StarStatistics()
    for number_, fields in enumerate(rows[1:], start=2):
        if not fields:
            continue
        fields = fields + [""] * (len(STATS_HEADER) - len(fields))
        if len(fields) > len(STATS_HEADER):
            raise StatisticsError(f"{where}: line {number_}: {len(fields)} fields, the header "
                                  f"has {len(STATS_HEADER)}")
        kind, species, when, name, value, error, line, wavelength, reason, round_, distance = fields
        if species not in SPECIES_PREFIX:
            raise StatisticsError(f'{where}: line {number_}: unknown species "{species}"')
        if kind == "run":
            found.run[name] = value
        elif kind == "stats":
            if when not in WHEN:
                raise StatisticsError(f'{where}: line {number_}: "{when}" is neither before '
                                      f'nor after')
            found.stats[(species, when, name)] = (value, error)
        elif kind == "balance":
            found.balance[when] = (value, error)
        elif kind == "counts":
            found.counts[name] = value
        elif kind == "rejected":
            found.rejected.append(Rejection(species, line, wavelength, reason, round_, distance))
        else:
            raise StatisticsError(f'{where}: line {number_}: unknown kind "{kind}"')
    return found


# ------------------------------------------------------------------ thresholds
@dataclasses.dataclass(frozen=True)
class Threshold:
    name: str
    default: Decimal
    flag: str
    meaning: str
    whole: bool = False


# Every threshold of every flag: the one home of these numbers (README's table is checked
# against this list).
THRESHOLDS = (
    Threshold("balance_errors", Decimal(3), "fe-balance",
              "|Fe II - Fe I| after screening above this many of its errors"),
    Threshold("slope_t", Decimal(3), "ep-slope, w-slope",
              "|slope / error| of Fe I or Fe II after screening above this (mode c: ep-slope, "
              "mode w: w-slope)"),
    Threshold("min_fe2_lines", Decimal(5), "few-fe2",
              "fewer Fe II lines in use after screening than this", whole=True),
    Threshold("max_lost_percent", Decimal(20), "many-lost",
              "more than this per cent of a species' lines rejected in this screening"),
)


@dataclasses.dataclass(frozen=True)
class Thresholds:
    values: tuple[tuple[str, Decimal], ...] = tuple((t.name, t.default) for t in THRESHOLDS)

    def __getitem__(self, name: str) -> Decimal:
        return dict(self.values)[name]

    def as_dict(self) -> dict[str, str]:
        return {name: str(value) for name, value in self.values}


DEFAULT_THRESHOLDS = Thresholds()


def read_thresholds(path: str) -> Thresholds:
    """A settings file of "name = value" lines (blank lines and "#" comments skipped); names
    not given keep their defaults. StatisticsError names the line of a fault."""
    try:
        with open(path, encoding="utf-8") as handle:
            lines = handle.read().splitlines()
    except (OSError, UnicodeDecodeError) as error:
        reason = getattr(error, "strerror", None) or "not UTF-8 text"
        raise StatisticsError(f"cannot read the thresholds {path}: {reason}") from None
    known = {t.name: t for t in THRESHOLDS}
    values = dict(DEFAULT_THRESHOLDS.values)
    for count, text in enumerate(lines, start=1):
        text = text.split("#", 1)[0].strip()
        if not text:
            continue
        name, equals, value_text = (part.strip() for part in text.partition("="))
        if not equals or name not in known:
            raise StatisticsError(f"{path}: line {count}: write one of {', '.join(known)} "
                                  f"as name = value")
        value = number(value_text)
        if (value is None or value < 0 or not value_text.replace(".", "", 1).isdigit()
                or (known[name].whole and value != value.to_integral_value())):
            kind = "a whole number" if known[name].whole else "a number"
            raise StatisticsError(f'{path}: line {count}: {name} is "{value_text}": write '
                                  f'{kind}, 0 or above')
        values[name] = value
    return Thresholds(tuple(values.items()))


# ------------------------------------------------------------------ flags
def _ratio_beyond(value: str, error: str, limit: Decimal) -> bool:
    v, e = number(value), number(error)
    return v is not None and e is not None and abs(v) > limit * e


def flags_of(state: str, mode: str, found: StarStatistics | None,
             thresholds: Thresholds = DEFAULT_THRESHOLDS) -> list[str]:
    """The flags of one row, in FLAG_ORDER; [] when nothing is off (or nothing is known)."""
    if state == "failed":
        return ["failed"]
    if found is None:
        return []
    flags = set()
    if _ratio_beyond(*found.balance.get("after", ("", "")), thresholds["balance_errors"]):
        flags.add("fe-balance")
    slope_flag = {"c": "ep-slope", "w": "w-slope"}.get(mode)
    for species in ("Fe I", "Fe II", ""):  # "": the whole star (mode i counts no species)
        t = number(found.value(species, "after", "slope_t"))
        if slope_flag and t is not None and abs(t) > thresholds["slope_t"]:
            flags.add(slope_flag)
        n_before = number(found.value(species, "before", "n"))
        if n_before and found.lost(species) * 100 > thresholds["max_lost_percent"] * n_before:
            flags.add("many-lost")
    fe2_after = number(found.value("Fe II", "after", "n"))
    if fe2_after is not None and fe2_after < thresholds["min_fe2_lines"]:
        flags.add("few-fe2")
    return [flag for flag in FLAG_ORDER if flag in flags]


def survey_columns(state: str, mode: str, found: StarStatistics | None, screening: str,
                   thresholds: Thresholds = DEFAULT_THRESHOLDS) -> dict[str, str]:
    """The values of SURVEY_COLUMNS for one row (empty where the file says nothing)."""
    out = dict.fromkeys(SURVEY_COLUMNS, "")
    out["screening"] = screening
    out["flags"] = ";".join(flags_of(state, mode, found, thresholds))
    if found is None:
        return out
    for species, prefix in (("Fe I", "fe1"), ("Fe II", "fe2")):
        # Lines lost per species where the file counts that species (mode i counts the star).
        if found.value(species, "before", "n"):
            out[f"{prefix}_lost"] = str(found.lost(species))
        out[f"{prefix}_slope_t_after"] = found.value(species, "after", "slope_t")
        out[f"{prefix}_rw_slope_after"] = found.value(species, "after", "rw_slope")
        out[f"{prefix}_rw_slope_error_after"] = found.error(species, "after", "rw_slope")
        out[f"{prefix}_rw_slope_t_after"] = found.value(species, "after", "rw_slope_t")
    out["feii_minus_fei"], out["feii_minus_fei_err"] = found.balance.get("after", ("", ""))
    for when in WHEN:
        out[f"n_{when}"] = found.value("", when, "n")
    for name in MODE_I_COUNTS + ("carried",):
        out[name] = found.counts.get(name, "")
    return out


def species_numbers(found: StarStatistics) -> dict[str, tuple[str, str]]:
    """(n before, n after) per species prefix, with the whole star under ""."""
    return {prefix: (found.value(species, "before", "n"), found.value(species, "after", "n"))
            for species, prefix in SPECIES_PREFIX.items()}


def console_numbers(found: StarStatistics | None, flags: list[str]) -> str:
    """What the console line of a done ironsift row adds: lines kept per species, Fe II - Fe I
    and the flags, e.g. "Fe I 262 of 287, Fe II 20 of 21, Fe II - Fe I 0.012 +- 0.03, no flags"."""
    parts = []
    if found is not None:
        for species in ("Fe I", "Fe II", ""):
            before, after = (found.value(species, when, "n") for when in WHEN)
            if after:
                label = species or "lines"
                parts.append(f"{label} {after} of {before}" if before else f"{label} {after}")
        value, error = found.balance.get("after", ("", ""))
        if value:
            parts.append(f"Fe II - Fe I {value}" + (f" +- {error}" if error else ""))
    parts.append(f"flags {';'.join(flags)}" if flags else "no flags")
    return ", ".join(parts)
