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

import fcntl
import os
import selectors
import subprocess
import sys

from .base import (FAILED, LOCK_NAME, LOG_SUFFIX, OK, PROGRAM, STDERR_NAME, Refusal, Settings,
                   make_folder, say)
from .decisions import DecisionsError, read_decisions
from .inputs import fingerprint
from .install import install_together, remove_temporaries
from .ironsift_rows import STATS_SUFFIX, read_statistics
from .running import run_program
from .stamps import read_stamp, write_stamp
from .table import Table

HAND = "hand"


def hand_screened(stamp: dict | None) -> bool:
    """A stamp of a successful screening by hand, which a batch does not run over unless
    --force."""
    return bool(stamp) and stamp.get("screening") == HAND and stamp.get("status") == 0


def lock_runs(settings: Settings):
    """The run folder's lock, as a batch takes it: a review does not run beside a batch."""
    make_folder(settings.runs)
    path = os.path.join(settings.runs, LOCK_NAME)
    try:
        lock = open(path, "a")
    except OSError as error:
        raise Refusal(f"cannot open {path}: {error.strerror}") from None
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        lock.close()
        raise Refusal(f"another wavepick-batch is running with the run folder {settings.runs}") \
            from None
    return lock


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


def run_on_terminal(command: list[str], cwd: str, env: dict, log_path: str,
                    stderr_path: str) -> int:
    """ironsift with this terminal's input; what it writes goes to the terminal as it comes
    and also to the log (standard error to a file of its own too), as a batch run keeps it."""
    with open(log_path, "wb") as log, open(stderr_path, "wb") as errors:
        try:
            process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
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
    """One row on the terminal and in the window; True when its new screening is installed."""
    kind, v = row.kind, row.values
    run_dir, results_dir = row.run_dir(settings), row.results_dir(settings)
    stamp = read_stamp(run_dir)
    where = f"row {row.number} (line {row.line}): {row.star} {row.name}"
    if not stamp or stamp.get("status") != 0 or not os.path.isdir(run_dir):
        say(f"{where}: no screening to take up (run the batch first); left")
        return False
    target = f"{row.star}/{v['ref']}" if v["ref"] else row.star
    command = [settings.ironsift, target, v["mode"]]
    stats = os.path.join(run_dir, row.name + STATS_SUFFIX)
    if settings.ironsift_stats:
        command += ["--stats", row.name + STATS_SUFFIX]
    obs_before = {name: fingerprint(os.path.join(run_dir, name), False)
                  for name in os.listdir(run_dir) if name.endswith(".obs")}
    if os.path.exists(stats):
        os.unlink(stats)  # a new one says that the user answered "g"
    env = {k: val for k, val in os.environ.items() if k != "PGPLOT_DEV"}  # the window
    log = os.path.join(run_dir, row.name + LOG_SUFFIX)
    say(f"{where}: ironsift {' '.join(command[1:])} in {run_dir}")
    status = run_on_terminal(command, run_dir, env, log, os.path.join(run_dir, STDERR_NAME))
    if status != 0:
        say(f"{where}: ironsift ended with status {status}; its results stay as they were "
            f"(console output: {log})")
        return False
    obs_after = {name: fingerprint(os.path.join(run_dir, name), False)
                 for name in os.listdir(run_dir) if name.endswith(".obs")}
    written = os.path.exists(stats) if settings.ironsift_stats else obs_after != obs_before
    if not written:
        say(f"{where}: nothing was written (no \"g\"); its results stay as they were")
        return False
    picture = draw_picture(row, settings, run_dir)
    pairs, problem = kind.outputs(row, run_dir, picture)
    if problem:
        say(f"{where}: {problem}; its results stay as they were")
        return False
    targets = [(os.path.join(run_dir, source), os.path.join(results_dir, name))
               for source, name in pairs]
    targets.append((log, os.path.join(results_dir, row.name + LOG_SUFFIX)))
    remove_temporaries(results_dir, [os.path.basename(t) for _, t in targets])
    problem = install_together(targets)
    if problem:
        say(f"{where}: {problem}; its results stay as they were")
        return False
    if v["mode"] != "i" and not picture:
        stale = os.path.join(results_dir, row.name + ".png")
        if os.path.exists(stale):
            os.unlink(stale)  # it shows the screening before this one
    with open(os.path.join(run_dir, STDERR_NAME), errors="replace") as handle:
        statistics = read_statistics(handle.read())
    new_stamp = dict(stamp, screening=HAND, status=0, state="done", message="",
                     outputs={target: fingerprint(target) for _, target in targets},
                     kept={"statistics": statistics})
    if not write_stamp(run_dir, new_stamp):
        say(f"{where}: cannot write its stamp in {run_dir}")
        return False
    print(f"{where}: screened by hand -> {row.star}/{row.name}.obs", flush=True)
    return True


def draw_picture(row, settings: Settings, run_dir: str) -> bool:
    """The picture of the new screening (modes w and c), drawn by ironsift into a file and
    left with "x" (nothing written). Only an ironsift that starts with the rejections of its
    .obs draws the new state; it is the one that writes statistics files."""
    if row.values["mode"] == "i" or not settings.ironsift_stats:
        return False
    v = row.values
    target = f"{row.star}/{v['ref']}" if v["ref"] else row.star
    picture = row.name + ".png"
    if os.path.exists(os.path.join(run_dir, picture)):
        os.unlink(os.path.join(run_dir, picture))
    status = run_program([settings.ironsift, target, v["mode"]], b"x\n",
                         {"PGPLOT_DEV": f"{picture}/png"}, run_dir,
                         os.path.join(run_dir, "picture.log"), os.path.join(run_dir, "picture.err"))
    return status == 0 and os.path.exists(os.path.join(run_dir, picture))


def run_review(table: Table, settings: Settings, decisions_path: str) -> int:
    queue = queue_of(table, decisions_path)
    lock = lock_runs(settings)
    try:
        if not queue:
            print(f"{PROGRAM}: {decisions_path}: no row of {table.path} is marked re-screen")
        done = 0
        for row in queue:
            done += review_row(row, settings)
        if queue:
            print(f"{PROGRAM}: {len(queue)} rows to re-screen, {done} screened by hand, "
                  f"{len(queue) - done} left as they were", flush=True)
        table.kind.after_batch(table, settings)
    finally:
        lock.close()
    return OK if done == len(queue) else FAILED
