"""Rows of a wavepick table, and the gf slices of the line list that a row's range reads."""

from __future__ import annotations

import functools
import os
import re
import subprocess

from .base import (EMPTY_FOLDER, LOG_SUFFIX, PROGRAM, RESERVED_IN_RUN, Refusal, Settings,
                   find_program)
from .folders import HeldFolder, create_file
from .inputs import copy_input
from .rows import Column, Kind, Row, first_line, last_line, number_faults
from .running import CHILDREN

# wavepick's status when the range holds no line of the species (its kExitNoCandidateLine: a
# mistake it recognises, width is not run and OUTPUT is left as it was). The batch counts such
# a row as empty, as a run that selects no line.
WAVEPICK_NOTHING_SELECTED = 3

class WavepickKind(Kind):
    label = "wavepick"
    columns = (Column("star", is_name=True), Column("model", is_name=True),
               Column("xi", number=True), Column("abund", number=True),
               Column("w1", number=True), Column("w2", number=True),
               Column("code", number=True), Column("ewmin", number=True),
               Column("result", is_name=True))
    ARGUMENTS = ("w1", "w2", "code", "model", "xi", "abund", "ewmin", "result")
    nothing_selected_status = WAVEPICK_NOTHING_SELECTED

    def name_of(self, row: Row) -> str:
        return row.values["result"]

    def row_faults(self, row: Row) -> list[str]:
        faults = number_faults(row, self.columns)
        result, model = row.values["result"], row.values["model"]
        if result.endswith(LOG_SUFFIX):
            faults.append(f'result "{result}" ends with "{LOG_SUFFIX}", the ending of the '
                          f'console output the batch keeps beside each result')
        elif result in RESERVED_IN_RUN:
            faults.append(f'result "{result}" is the name of a file the run needs for itself '
                          f'({", ".join(sorted(RESERVED_IN_RUN))})')
        elif result == model:
            faults.append(f'result "{result}" is the name of the row\'s model')
        return faults

    def settle(self, settings: Settings, options, velko: str) -> None:
        if not velko.strip():
            raise Refusal("VELKO is not set: it names the suite's home (the line list is "
                          "$VELKO/kbgfdos)")
        if not os.path.isdir(os.path.join(velko, "kbgfdos")):
            raise Refusal(f"the line list directory {velko}/kbgfdos does not exist")
        settings.velko = os.path.realpath(velko)
        settings.wavepick = find_program(options.wavepick, "--wavepick")
        if options.models and not os.path.isdir(options.models):
            raise Refusal(f"the models directory {options.models} does not exist")
        settings.models = os.path.realpath(options.models) if options.models else None
        settings.check_dir = settings.models or EMPTY_FOLDER.path()

    def duplicate(self, row: Row) -> str:
        return f"star {row.star} with result {row.name}"

    def arguments(self, row: Row) -> list[str]:
        return [row.values[name] for name in self.ARGUMENTS]

    def program_check(self, row: Row, settings: Settings) -> list[str]:
        try:
            check = subprocess.Popen([settings.wavepick, "--check", *self.arguments(row)],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=settings.check_dir)
        except OSError as error:
            return [f"cannot run {settings.wavepick}: {error.strerror}"]
        CHILDREN.add(check)  # (an ending signal ends the checks too)
        try:
            stdout, stderr = check.communicate()
        finally:
            CHILDREN.remove(check)
        if check.returncode == 0:
            return []
        report = [line.rstrip() for line in stderr.decode(errors="replace").splitlines()
                  if line.strip()]
        # A refusal told on standard output only: its last line.
        told = last_line(stdout.decode(errors="replace"))
        return report or [told or f"wavepick --check ended with status {check.returncode}"]

    def model_source(self, row: Row, settings: Settings) -> str | None:
        if settings.models:
            path = os.path.join(settings.models, row.values["model"])
            if os.path.isfile(path):
                return path
        return None

    def inputs(self, row: Row, settings: Settings) -> list[str]:
        files = list(gf_slice_paths(settings.velko, row.values["w1"], row.values["w2"]))
        model = self.model_source(row, settings)
        if model:
            files.append(model)
        return files

    def prepare(self, row: Row, settings: Settings, run: HeldFolder) -> str | None:
        model = self.model_source(row, settings)
        if model is None:
            return None
        return copy_input(model, run, row.values["model"], what="the model ")

    def invocation(self, row, settings):
        return [settings.wavepick, *self.arguments(row)], b"", {}

    def outputs(self, row, run, nothing_selected):
        model, result = row.values["model"], row.values["result"]
        if nothing_selected:
            # wavepick left OUTPUT as it was (none in a fresh run directory) and made no model:
            # the row's result is empty, as the result of a run that selects no line is.
            try:
                os.close(create_file(result, run.fd))
            except FileExistsError:
                pass
            except OSError as error:
                return [], f"cannot make the empty {result}: {error.strerror}"
            return [(result, result)], None
        run_dir = run.io
        model_path = os.path.join(run_dir, model)
        if not os.path.isfile(model_path) or os.path.getsize(model_path) == 0:
            return [], (f"no model {model}: it is not in the models directory (--models) "
                        f"and wavepick did not make it")
        if not os.path.isfile(os.path.join(run_dir, result)):
            return [], f"wavepick wrote no {result}"
        return [(result, result)], None

    def warning(self, row, stderr_text, log):
        warning = first_line(stderr_text)
        if not warning:
            return ""
        return f"{PROGRAM}: {row.where()}: wavepick warned: {warning} (console output: {log})"

    def report(self, row, log_text, stderr_text, nothing_selected=False, run=None, settings=None):
        total = re.search(r"^n_total *= *([0-9]+)", log_text, re.M)
        selected = re.search(r"^nselect *= *([0-9]+)", log_text, re.M)
        kept = {"selected": int(selected.group(1)) if selected else (0 if nothing_selected else None),
                "total": int(total.group(1)) if total else None}
        v = row.values
        shown = {key: "?" if value is None else value for key, value in kept.items()}
        line = (f"row {row.line}: {row.star} {v['code']} {v['w1']}-{v['w2']}: "
                f"{shown['selected']} of {shown['total']} lines selected -> {row.star}/{row.name}")
        return line, kept


def wavelength(text: str) -> float | None:
    try:
        return float(text.strip().replace("D", "E").replace("d", "e"))
    except ValueError:
        return None


# The gf slices of the line list, as wavepick names them: the upper bound in nm of each slice
# but the last (10 nm slices up to 1000 nm, then 100 nm slices up to 9900 nm), the name made of
# it, and the last slice that holds the rest.
GF_BOUNDS = [10 * k for k in range(1, 101)] + [1000 + 100 * k for k in range(1, 90)]
GF_SLICES = [f"GF{bound:04d}.10" for bound in GF_BOUNDS] + ["GFEND.10 "]


@functools.lru_cache(maxsize=4096)
def gf_slice_paths(velko: str, w1_text: str, w2_text: str) -> tuple[str, ...]:
    return tuple(f"{velko}/kbgfdos/{name}" for name in gf_slices_of(w1_text, w2_text))


@functools.lru_cache(maxsize=4096)
def gf_slices_of(w1_text: str, w2_text: str) -> list[str]:
    """The gf slices a range reads, with one neighbour on either side (a range end on a
    bound, rounding). A range that cannot be read here stamps every slice."""
    w1, w2 = wavelength(w1_text), wavelength(w2_text)
    if w1 is None or w2 is None or w1 != w1 or w2 != w2:
        return GF_SLICES
    low, high = min(w1, w2) / 10.0, max(w1, w2) / 10.0
    first = next((k for k, bound in enumerate(GF_BOUNDS) if low <= bound), len(GF_BOUNDS))
    last = next((k for k, bound in enumerate(GF_BOUNDS) if high <= bound), len(GF_BOUNDS))
    first, last = max(first - 1, 0), min(last + 1, len(GF_SLICES) - 1)
    return GF_SLICES[first:last + 1]

