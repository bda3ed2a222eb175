"""The ways of running many rows: the local pool of worker threads, GNU parallel (other machines
over ssh, each row this program with --run-row), and one row alone (a Slurm array task)."""

from __future__ import annotations

import json
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time

from .base import (FAILED, OK, PROGRAM, ROWS_FILE_NAME, WRONG, Refusal, Settings, make_folder,
                   probe_writable, say)
from .inputs import FileJudge
from .rows import Row
from .running import CHILDREN, PRINT_LOCK, Outcome, catch_ending_signals, pass_on, run_row, tell
from .stamps import read_stamp, stamp_matches
from .table import Table, read_table

class Progress:
    """The progress bar on a terminal: rows done of those to run, the last row's star and name."""

    def __init__(self, total: int, shown: bool, eta: bool) -> None:
        self.total, self.shown, self.eta = total, shown, eta
        self.done = self.failed = 0
        self.start = time.monotonic()

    def step(self, row: Row, outcome: Outcome) -> None:
        self.done += 1
        self.failed += outcome.state == "failed"
        if not self.shown:
            return
        width = 30
        filled = width * self.done // max(self.total, 1)
        text = (f"\r{PROGRAM}: [{'#' * filled}{'.' * (width - filled)}] "
                f"{100 * self.done // max(self.total, 1)}% {self.done}/{self.total}"
                f"{f', {self.failed} failed' if self.failed else ''}")
        if self.eta and self.done < self.total:
            left = (time.monotonic() - self.start) / self.done * (self.total - self.done)
            text += f", {left:.0f} s left"
        text += f"  {row.key}"
        with PRINT_LOCK:
            sys.stderr.write(text[:200] + "\x1b[K")
            if self.done == self.total:
                sys.stderr.write("\n")
            sys.stderr.flush()


def run_pool(rows: list[Row], settings: Settings, jobs: int, progress: Progress,
             judge: FileJudge, joblog: str) -> dict[str, Outcome]:
    """Runs the rows with at most `jobs` at once; stops handing out rows on an ending signal."""
    pending: queue.Queue = queue.Queue()
    for row in rows:
        pending.put(row)
    outcomes: dict[str, Outcome] = {}
    log_lines: list[str] = []
    lock = threading.Lock()

    def worker() -> None:
        while not CHILDREN.signal:
            try:
                row = pending.get_nowait()
            except queue.Empty:
                return
            started = time.time()
            outcome = run_row(row, settings, judge)
            ended = time.time()
            tell(outcome)
            with lock:
                outcomes[row.key] = outcome
                log_lines.append(f"{row.number}\t:\t{started:.3f}\t{ended - started:.3f}\t0\t0\t"
                                 f"{outcome.status if outcome.status < 128 else 0}\t"
                                 f"{outcome.status - 128 if outcome.status > 128 else 0}\t"
                                 f"{row.key}\n")
                progress.step(row, outcome)

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(min(jobs, len(rows)))]
    for thread in threads:
        thread.start()
    for thread in threads:
        while thread.is_alive():
            thread.join(0.2)
    try:
        with open(joblog, "w", encoding="utf-8") as handle:
            handle.write("Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n")
            handle.writelines(log_lines)
    except OSError as error:
        say(f"cannot write the job log {joblog}: {error.strerror}")
    return outcomes


def run_with_parallel(rows: list[Row], settings: Settings, options, table: Table,
                      joblog: str) -> None:
    """Hands the rows to GNU parallel (other machines over ssh): each row is this program with
    --run-row, started there; the outcomes are read from the stamps afterwards."""
    rows_file = os.path.join(settings.runs, ROWS_FILE_NAME)
    description = {"settings": settings.to_json(), "table": os.path.abspath(table.path),
                   "rows": {row.key: row.number for row in rows}}
    with open(rows_file, "w", encoding="utf-8") as handle:
        json.dump(description, handle)
    keys = "".join(row.key + "\n" for row in rows)
    command = ["parallel", "--keep-order", "--joblog", joblog, "--env", "VELKO", "--env", "PATH",
               "--env", "MOD_DIR"]
    if options.jobs:
        command += ["--jobs", options.jobs]
    if sys.stderr.isatty():
        if options.bar:
            command += ["--bar"]
        if options.eta:
            command += ["--eta"]
    for login in options.sshlogin or []:
        command += ["--sshlogin", login]
    if options.sshloginfile:
        command += ["--sshloginfile", options.sshloginfile]
    command += [os.path.realpath(sys.argv[0]), "--run-row", rows_file, "{}"]
    # The row keys come from a file, as a row's answers do (see run_program).
    with tempfile.TemporaryFile(dir=settings.runs) as key_file:
        key_file.write(keys.encode())
        key_file.seek(0)
        try:
            process = subprocess.Popen(command, stdin=key_file, process_group=0)
        except OSError as error:
            raise Refusal(f"cannot start GNU parallel: {error.strerror}") from None
    CHILDREN.add(process)
    told_twice = False
    while process.poll() is None:
        try:
            process.wait(0.2)
        except subprocess.TimeoutExpired:
            pass
        if CHILDREN.signal and not told_twice:
            # GNU parallel stops starting rows at the first signal and ends the running
            # ones at the second.
            time.sleep(0.1)
            pass_on(process, signal.SIGTERM)
            told_twice = True
    CHILDREN.remove(process)


# ------------------------------------------------------------------ modes
def check_rows(rows: list[Row], settings: Settings, jobs: int) -> list[tuple[int, str]]:
    """The programs' own judgement of every row, several at once: (row, report line)."""
    reports: dict[int, list[str]] = {}

    def judge(row: Row) -> None:
        report = row.kind.program_check(row, settings)
        if report:
            reports[row.line] = report

    pending = list(rows)
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                if not pending:
                    return
                row = pending.pop(0)
            judge(row)

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(min(jobs, len(rows)))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return [(row.line, f"row {row.line}: {line}")
            for row in rows for line in reports.get(row.line, [])]


def run_task(row: Row, settings: Settings, force: bool, judge: FileJudge) -> int:
    if not force and stamp_matches(row, settings, read_stamp(row.run_dir(settings)), judge):
        print(f"row {row.line}: {row.star} {row.name} is up to date: "
              f"{os.path.join(row.results_dir(settings), row.name)}")
        return OK
    # One row alone (a Slurm array task): its run makes the same checks as wavepick --check
    # and a refused row fails its task like any failed run, reported with the row.
    make_folder(settings.runs)
    make_folder(settings.results)
    probe_writable(settings.results)
    outcome = run_row(row, settings, judge)
    tell(outcome)
    if outcome.state == "interrupted":
        return outcome.status if outcome.status > 128 else 128 + CHILDREN.signal
    return OK if outcome.state in ("done", "empty") else FAILED


def run_one_remote(rows_file: str, key: str) -> int:
    """One row handed out by GNU parallel, possibly on another machine."""
    catch_ending_signals()
    with open(rows_file, encoding="utf-8") as handle:
        description = json.load(handle)
    settings = Settings(**description["settings"])
    table = read_table(description["table"])
    row = next((r for r in table.rows if r.key == key), None)
    if row is None:
        say(f"{key}: no such row in {description['table']} any more")
        return WRONG
    outcome = run_row(row, settings)
    tell(outcome)
    if outcome.state == "interrupted":
        return 128 + CHILDREN.signal
    return OK if outcome.state in ("done", "empty") else FAILED


