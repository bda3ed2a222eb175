"""Rows of an ironsift table (one star and mode each), and the statistics ironsift prints."""

from __future__ import annotations

import os
import re

from .base import PLAIN_NUMBER, Refusal, Settings, find_program
from .inputs import copy_input
from .rows import Column, Kind, Row, last_line, number_faults, says_something

# ironsift prints one line per species, before and after the screening.
# "Fe I: n 287, mean 7.512, sigma 0.101, slope -0.00123 +- 0.00041 per mA", "slope none" with
# fewer than 2 lines, "n 0" alone when none is in use; whatever stands before or after is left.
STATS_LINE = re.compile(
    r"(?:^|\s)(Fe I|Fe II):\s*n\s+(\d+)"
    r"(?:,\s*mean\s+([^,\s]+),\s*sigma\s+([^,\s]+)"
    r"(?:,\s*slope\s+(?:none|([^,\s]+)\s*\+-\s*([^,\s]+)\s+per\s+([A-Za-z]+)))?)?")
# Further progress lines of ironsift on standard error, by their start.
PROGRESS_STARTS = ("rejected: ", "restored: ", "plot written to ")
SPECIES = (("Fe I", "fe1"), ("Fe II", "fe2"))
STATS_FIELDS = ("n", "mean", "sigma", "slope", "slope_error")
# The statistics file a run writes (ironsift --stats), in the run and in the results.
STATS_SUFFIX = ".stats.csv"


def read_statistics(stderr_text: str) -> dict:
    """The first and the last statistics line of each species: before and after screening."""
    found: dict[str, list[dict]] = {}
    unit = ""
    for line in stderr_text.splitlines():
        match = STATS_LINE.search(line)
        if not match:
            continue
        species, n, mean, sigma, slope, error, per = match.groups()
        unit = per or unit
        found.setdefault(species, []).append(
            {"n": n, "mean": mean or "", "sigma": sigma or "", "slope": slope or "",
             "slope_error": error or ""})
    stats = {"unit": unit}
    for species, prefix in SPECIES:
        lines = found.get(species)
        if lines:
            stats[prefix + "_before"] = lines[0]
            stats[prefix + "_after"] = lines[-1]
    return stats


class IronsiftKind(Kind):
    label = "ironsift"
    columns = (Column("star", is_name=True), Column("ref", is_name=True, may_be_empty=True),
               Column("mode"), Column("threshold", number=True, may_be_empty=True),
               Column("clip", number=True, may_be_empty=True))
    MODES = ("i", "w", "c")

    def name_of(self, row: Row) -> str:
        ref = row.values["ref"]
        return f"{row.star}~{ref}_{row.values['mode']}" if ref else f"{row.star}_{row.values['mode']}"

    def row_faults(self, row: Row) -> list[str]:
        faults = number_faults(row, self.columns)
        v = row.values
        if v["mode"] not in self.MODES:
            faults.append(f'column mode is "{v["mode"]}": use i (with a threshold), w or c '
                          f'(with a clip or none)')
            return faults
        for column, allowed in (("threshold", "i"), ("clip", "wc")):
            value = v[column]
            if not value:
                continue
            if v["mode"] not in allowed:
                faults.append(f"column {column} is for mode{'s' if len(allowed) > 1 else ''} "
                              f"{' and '.join(allowed)} only; leave it empty in mode {v['mode']}")
            elif not PLAIN_NUMBER.match(value) or float(value) <= 0:
                faults.append(f'column {column} is "{value}": write a number above 0 '
                              f'(digits and a decimal point)')
        return faults

    def settle(self, settings: Settings, options, velko: str) -> None:
        settings.velko = os.path.realpath(velko) if velko.strip() else ""
        settings.ironsift = find_program(options.ironsift, "--ironsift")
        if not os.path.isdir(options.stars):
            raise Refusal(f"the stars directory {options.stars} does not exist")
        settings.stars = os.path.realpath(options.stars)
        settings.mod_dir = os.environ.get("MOD_DIR", "")

    def duplicate(self, row: Row) -> str:
        return (f"star {row.star} with mode {row.values['mode']}"
                + (f" and reference {row.values['ref']}" if row.values["ref"] else ""))

    def star_files(self, row: Row, settings: Settings) -> list[tuple[str, str]]:
        """(source, name in the run directory) of every file the run reads."""
        v = row.values
        own = f"{row.star}.wdt" if v["mode"] == "i" else f"{row.star}.abd"
        files = [(os.path.join(settings.stars, own), own)]
        if v["ref"]:
            files.append((os.path.join(settings.stars, f"{v['ref']}.abd"), f"{v['ref']}.abd"))
        params = os.path.join(settings.stars, "params.dat")
        if not os.path.isfile(params) and settings.mod_dir:
            params = os.path.join(settings.mod_dir, "params.dat")
        files.append((params, "params.dat"))
        return files

    def program_check(self, row: Row, settings: Settings) -> list[str]:
        return [f"{source} does not exist (--stars {settings.stars})" if not os.path.exists(source)
                else f"{source} is not a regular file (--stars {settings.stars})"
                for source, _ in self.star_files(row, settings) if not os.path.isfile(source)]

    def inputs(self, row, settings):
        return [source for source, _ in self.star_files(row, settings)]

    def prepare(self, row, settings, run):
        for source, name in self.star_files(row, settings):
            problem = copy_input(source, run, name)
            if problem:
                return problem
        return None

    def invocation(self, row, settings):
        v = row.values
        target = f"{row.star}/{v['ref']}" if v["ref"] else row.star
        command = [settings.ironsift, target, v["mode"]]
        env = {}
        if v["mode"] == "i":
            answers = f"{v['threshold']}\ng\n"
        else:
            answers = "g\n"
            if v["clip"]:
                command += ["--clip", v["clip"]]
            env["PGPLOT_DEV"] = f"{row.name}.png/png"
        command += ["--stats", row.name + STATS_SUFFIX]
        return command, answers.encode(), env

    def outputs(self, row, run, nothing_selected, picture: bool = True):
        """picture=False: a screening by hand whose picture could not be drawn anew."""
        names = os.listdir(run.fd)
        listed = [n for n in names if n.endswith(".obs")]
        if len(listed) != 1:
            return [], "ironsift wrote no .obs file"
        pairs = [(listed[0], row.name + ".obs")]
        if row.name + STATS_SUFFIX in names:
            pairs.append((row.name + STATS_SUFFIX, row.name + STATS_SUFFIX))
        if f"{row.star}.del" in names:
            pairs.append((f"{row.star}.del", row.name + ".del"))
        if row.values["mode"] != "i" and picture:
            picture = row.name + ".png"
            if picture not in names:
                return [], f"ironsift drew no {picture}"
            pairs.append((picture, picture))
        return pairs, None

    def failure_cause(self, stderr_text, log_text):
        """ironsift's progress lines (statistics, rejected and restored lines, the picture's
        name) come before any failure; the cause is the first line that is none of them."""
        for line in stderr_text.splitlines():
            text = line.strip()
            if (says_something(text) and not STATS_LINE.search(text)
                    and not text.startswith(PROGRESS_STARTS)):
                return text
        return last_line(log_text)

    def report(self, row, log_text, stderr_text, nothing_selected=False, run=None,
               settings=None):
        stats = read_statistics(stderr_text)
        line = f"row {row.line}: {row.star} mode {row.values['mode']} -> {row.star}/{row.name}.obs"
        if run is not None and settings is not None:
            line += numbers_of(row, run, settings)
        return line, {"statistics": stats}


def numbers_of(row: Row, run, settings: Settings) -> str:
    """": Fe I 262 of 287, Fe II 20 of 21, Fe II - Fe I 0.012 +- 0.03, no flags" from the
    statistics file in the held run directory; "" without one."""
    from .folders import read_file
    from .survey import thresholds_of
    from .summary_flags import StatisticsError, console_numbers, flags_of, statistics_of_bytes
    name = row.name + STATS_SUFFIX
    try:
        data = read_file(name, run.fd)
    except FileNotFoundError:
        return ""
    except OSError as error:
        return f" (statistics: {run.path}/{name}: {error.strerror})"
    try:
        found = statistics_of_bytes(data, f"{run.path}/{name}")
    except StatisticsError as error:
        return f" (statistics: {error})"
    flags = flags_of("done", row.values["mode"], found, thresholds_of(settings))
    return ": " + console_numbers(found, flags)

