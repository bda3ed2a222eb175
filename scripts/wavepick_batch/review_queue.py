"""wavepick-batch --review DECISIONS TABLE: the rows a reviewer marked re-screen, back to
ironsift, one after another.

Each such row runs ironsift in its own run folder, where its last screening left the star's
.obs (ironsift starts with the lines that list lacks already rejected), on this terminal and,
in modes w and c, in ironsift's window. When the user answers "g", the results are installed
as a batch run installs them (.obs, .del, statistics, console output, and a picture of the
new state drawn afterwards), the row's stamp says it was screened by hand, so that a later
batch keeps it unless --force, and the summary and the review page are made again.
"""

from __future__ import annotations

import os
import selectors
import subprocess
import sys

from .base import FAILED, LOG_SUFFIX, OK, PROGRAM, STDERR_NAME, Refusal, Settings, say
from .decisions import DecisionsError, read_decisions
from .folders import HeldFolder, create_file, read_file, remove_entry, remove_temporaries
from .inputs import fingerprint
from .install import install_together
from .ironsift_rows import STATS_SUFFIX, read_statistics
from .running import RowBusy, lock_row, run_program
from .stamps import read_stamp, write_stamp
from .table import Table

HAND = "hand"


def hand_screened(stamp: dict | None) -> bool:
    """A stamp of a successful screening by hand, which a batch does not run over unless
    --force."""
    return bool(stamp) and stamp.get("screening") == HAND and stamp.get("status") == 0


def queue_of(table: Table, decisions_path: str):
    """The table rows marked re-screen, in table order; Refusal for a file that cannot be
    read. Decisions for rows the table does not have are said and left."""
    if table.kind.label != "ironsift":
        raise Refusal(f"--review takes an ironsift table (star,ref,mode,threshold,clip); "
                      f"{table.path} is a {table.kind.label} table")
    try:
        decisions = read_decisions(decisions_path)
    except DecisionsError as error:
        raise Refusal(str(error)) from None
    rows = {(row.star, row.values["ref"], row.values["mode"]): row for row in table.rows}
    for key, decision in decisions.items():
        if key not in rows and decision.decision == "re-screen":
            star, ref, mode = key
            say(f"{decisions_path}: star {star}{' with reference ' + ref if ref else ''} "
                f"mode {mode} is not in {table.path}; left")
    return [row for key, row in rows.items()
            if key in decisions and decisions[key].decision == "re-screen"]


def run_on_terminal(command: list[str], run: HeldFolder, env: dict, log_name: str,
                    stderr_name: str) -> int:
    """ironsift with this terminal's input, in the held run directory; what it writes goes to
    the terminal as it comes and also to the log (standard error to a file of its own too), as
    a batch run keeps it."""
    with os.fdopen(create_file(log_name, run.fd), "wb") as log, \
            os.fdopen(create_file(stderr_name, run.fd), "wb") as errors:
        try:
            process = subprocess.Popen(command, cwd=run.io, env=env, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
        except OSError as error:
            say(f"cannot start {command[0]}: {error.strerror}")
            return 127
        with selectors.DefaultSelector() as selector:
            selector.register(process.stdout, selectors.EVENT_READ, sys.stdout.buffer)
            selector.register(process.stderr, selectors.EVENT_READ, sys.stderr.buffer)
            while selector.get_map():
                for key, _ in selector.select():
                    chunk = os.read(key.fd, 65536)
                    if not chunk:
                        selector.unregister(key.fileobj)
                        continue
                    key.data.write(chunk)
                    key.data.flush()
                    log.write(chunk)
                    if key.fileobj is process.stderr:
                        errors.write(chunk)
        status = process.wait()
        process.stdout.close()
        process.stderr.close()
    return 128 - status if status < 0 else status


def review_row(row, settings: Settings) -> bool:
    """One row on the terminal and in the window; True when its new screening is installed.
    The row's run directory is held and locked as a batch run holds it."""
    where = f"row {row.number} (line {row.line}): {row.star} {row.name}"
    stamp = read_stamp(row.run_dir(settings))
    if not stamp or stamp.get("status") != 0:
        say(f"{where}: no screening to take up (run the batch first); left")
        return False
    try:
        with HeldFolder.open(settings.runs) as runs, runs.sub(row.star) as star:
            lock = lock_row(row, star)
            try:
                with star.sub(row.name) as run:
                    return screen_by_hand(row, settings, run, stamp, where)
            finally:
                if lock is not None:
                    os.close(lock)
    except RowBusy as busy:
        say(f"{where}: {busy}; left")
    except OSError as error:
        say(f"{where}: cannot open its run directory {row.run_dir(settings)}: {error.strerror}")
    return False


def screen_by_hand(row, settings: Settings, run: HeldFolder, stamp: dict, where: str) -> bool:
    kind, v = row.kind, row.values
    target = f"{row.star}/{v['ref']}" if v["ref"] else row.star
    stats = row.name + STATS_SUFFIX
    command = [settings.ironsift, target, v["mode"], "--stats", stats]
    remove_entry(stats, run.fd)  # a new one says that the user answered "g"
    env = {k: val for k, val in os.environ.items() if k != "PGPLOT_DEV"}  # the window
    log_name = row.name + LOG_SUFFIX
    log = f"{run.path}/{log_name}"
    for name in (log_name, STDERR_NAME):
        remove_entry(name, run.fd)
    say(f"{where}: ironsift {' '.join(command[1:])} in {run.path}")
    status = run_on_terminal(command, run, env, log_name, STDERR_NAME)
    if status != 0:
        say(f"{where}: ironsift ended with status {status}; its results stay as they were "
            f"(console output: {log})")
        return False
    if stats not in os.listdir(run.fd):
        say(f"{where}: nothing was written (no \"g\"); its results stay as they were")
        return False
    stderr_text = read_file(STDERR_NAME, run.fd).decode(errors="replace")
    picture = draw_picture(row, settings, run)
    pairs, problem = kind.outputs(row, run, False, picture)
    if problem:
        say(f"{where}: {problem}; its results stay as they were")
        return False
    pairs.append((log_name, row.name + LOG_SUFFIX))
    results_dir = row.results_dir(settings)
    try:
        with HeldFolder.open(settings.results) as top, top.sub(row.star, make=True) as results:
            remove_temporaries(results.fd, [name for _, name in pairs])
            problem = install_together(run, results, pairs)
            if problem:
                say(f"{where}: {problem}; its results stay as they were")
                return False
            if v["mode"] != "i" and not picture:
                remove_entry(row.name + ".png", results.fd)  # it shows the screening before
            installed = {f"{results_dir}/{name}": fingerprint(f"{results.io}/{name}")
                         for _, name in pairs}
    except OSError as error:
        say(f"{where}: cannot write into {results_dir}: {error.strerror}")
        return False
    new_stamp = dict(stamp, screening=HAND, status=0, state="done", message="",
                     outputs=installed, kept={"statistics": read_statistics(stderr_text)})
    if not write_stamp(run.fd, new_stamp):
        say(f"{where}: cannot write its stamp in {run.path}")
        return False
    print(f"{where}: screened by hand -> {row.star}/{row.name}.obs", flush=True)
    return True


def draw_picture(row, settings: Settings, run: HeldFolder) -> bool:
    """The picture of the new screening (modes w and c), drawn by ironsift into a file and
    left with "x" (nothing written): ironsift starts with the lines its .obs lacks rejected."""
    if row.values["mode"] == "i":
        return False
    v = row.values
    target = f"{row.star}/{v['ref']}" if v["ref"] else row.star
    picture = row.name + ".png"
    for name in (picture, "picture.log", "picture.err"):
        remove_entry(name, run.fd)
    status = run_program([settings.ironsift, target, v["mode"]], b"x\n",
                         {"PGPLOT_DEV": f"{picture}/png"}, run, "picture.log", "picture.err")
    return status == 0 and picture in os.listdir(run.fd)


def run_review(table: Table, settings: Settings, decisions_path: str) -> int:
    """The queue, under the run folder's lock (taken by the command line); the summary and the
    page are made again at the end."""
    from .reports import keep_reports_current
    queue = queue_of(table, decisions_path)
    if not queue:
        print(f"{PROGRAM}: {decisions_path}: no row of {table.path} is marked re-screen")
    done = sum(review_row(row, settings) for row in queue)
    if queue:
        print(f"{PROGRAM}: {len(queue)} rows to re-screen, {done} screened by hand, "
              f"{len(queue) - done} left as they were", flush=True)
    reported = keep_reports_current(table, settings)
    return OK if done == len(queue) and reported else FAILED
