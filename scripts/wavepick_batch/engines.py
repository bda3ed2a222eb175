"""The ways of running many rows: the local pool of worker threads, GNU parallel (other machines
over ssh, each row this program with --run-row), and one row alone (a Slurm array task)."""

from __future__ import annotations

import base64
import json
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time

from .base import FAILED, JOBLOG_NAME, OK, PROGRAM, WRONG, Refusal, Settings, make_folder, \
    probe_writable, say
from .folders import HeldFolder, create_file, remove_temporaries, replace_file, temporary_name
from .inputs import FileJudge
from .reports import keep_reports_current
from .rows import Row
from .review_queue import hand_screened
from .running import CHILDREN, PRINT_LOCK, Outcome, RowBusy, catch_ending_signals, pass_on, \
    run_row, tell
from .stamps import read_stamp, stamp_matches
from .table import Table, kind_named


class Progress:
    """The progress bar on a terminal: rows done of those to run, the last row's star and name."""

    def __init__(self, total: int, shown: bool, eta: bool) -> None:
        self.total, self.shown, self.eta = total, shown, eta
        self.done = self.failed = 0
        self.start = time.monotonic()
        self.drawn = False  # the bar stands on the terminal's last line

    def clear(self) -> None:
        """Takes the bar off its line so that a row's lines start on a line of their own (the
        next step draws it again below them). Called with PRINT_LOCK held."""
        if self.drawn:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()
            self.drawn = False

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
            self.drawn = self.done != self.total
            if not self.drawn:
                sys.stderr.write("\n")
            sys.stderr.flush()


def run_pool(rows: list[Row], settings: Settings, jobs: int, progress: Progress,
             judge: FileJudge, runs: HeldFolder) -> dict[str, Outcome]:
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
            try:
                outcome = run_row(row, settings, judge)
            except RowBusy as busy:
                outcome = Outcome("failed", FAILED, message=f"{PROGRAM}: {row.where()}: FAILED: "
                                                            f"{busy}")
            ended = time.time()
            tell(outcome, progress)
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
    text = "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n"
    try:
        remove_temporaries(runs.fd, [JOBLOG_NAME])
        replace_file(JOBLOG_NAME, (text + "".join(log_lines)).encode(), runs.fd)
    except OSError as error:
        say(f"cannot write the job log {runs.path}/{JOBLOG_NAME}: {error.strerror}")
    return outcomes


def row_argument(row: Row, settings: Settings) -> str:
    """Everything a row's run needs (its values and the batch's settings, program paths among
    them) as one word of the command line. A row handed to GNU parallel carries it, so that
    nothing it runs comes from a file that another user could change in the meantime."""
    description = {"settings": settings.to_json(), "kind": row.kind.label, "line": row.line,
                   "number": row.number, "values": row.values}
    return base64.urlsafe_b64encode(json.dumps(description).encode()).decode()


def row_of_argument(text: str) -> tuple[Row, Settings]:
    description = json.loads(base64.urlsafe_b64decode(text.encode()))
    row = Row(kind_named(description["kind"]), description["line"], description["number"],
              description["values"])
    return row, Settings(**description["settings"])


# Set for the rows that GNU parallel starts while its progress bar is on the terminal.
PARALLEL_BAR = "WAVEPICK_BATCH_PARALLEL_BAR"


class ParallelBar:
    """GNU parallel's bar as a row started by it sees it: the row's lines (passed on to the
    terminal by parallel, standard output and standard error each) start by taking the bar
    off its line, so that they stand on lines of their own."""

    def clear(self) -> None:
        for stream in (sys.stderr, sys.stdout):
            stream.write("\r\x1b[K")
            stream.flush()


def run_with_parallel(rows: list[Row], settings: Settings, options, runs: HeldFolder) -> None:
    """Hands the rows to GNU parallel (other machines over ssh): each row is this program with
    --run-row ROW KEY, started there; the outcomes are read from the stamps afterwards. The job
    log is written to a file the batch made (RUNS/joblog.tsv once parallel ends)."""
    # The key first: GNU parallel's bar shows a job's arguments from the start.
    lines = "".join(f"{row.key}\t{row_argument(row, settings)}\n" for row in rows)
    remove_temporaries(runs.fd, [JOBLOG_NAME])
    joblog_name = temporary_name(JOBLOG_NAME)
    joblog = create_file(joblog_name, runs.fd)
    command = ["parallel", "--keep-order", "--colsep", "\t", "--joblog", f"/dev/fd/{joblog}",
               "--env", "VELKO", "--env", "PATH", "--env", "MOD_DIR"]
    if options.jobs:
        command += ["--jobs", options.jobs]
    environment = dict(os.environ)
    if sys.stderr.isatty():
        if options.bar:
            # GNU parallel writes a row's output after its own bar: the row takes the bar off
            # the line first (see ParallelBar).
            command += ["--bar", "--env", PARALLEL_BAR]
            environment[PARALLEL_BAR] = "1"
        if options.eta:
            command += ["--eta"]
    for login in options.sshlogin or []:
        command += ["--sshlogin", login]
    if options.sshloginfile:
        command += ["--sshloginfile", options.sshloginfile]
    command += [os.path.realpath(sys.argv[0]), "--run-row", "{2}", "{1}"]
    # The rows come from a file, as a row's answers do (see run_program).
    try:
        with tempfile.TemporaryFile(dir=runs.io) as row_file:
            row_file.write(lines.encode())
            row_file.seek(0)
            try:
                process = subprocess.Popen(command, stdin=row_file, process_group=0,
                                           pass_fds=(joblog,), env=environment)
            except OSError as error:
                raise Refusal(f"cannot start GNU parallel: {error.strerror}") from None
    finally:
        os.close(joblog)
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
    try:
        os.replace(joblog_name, JOBLOG_NAME, src_dir_fd=runs.fd, dst_dir_fd=runs.fd)
    except OSError as error:
        say(f"cannot write the job log {runs.path}/{JOBLOG_NAME}: {error.strerror}")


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


def run_task(table: Table, row: Row, settings: Settings, force: bool, judge: FileJudge) -> int:
    """One row alone, here (a Slurm array task); summary.csv is brought up to date after it."""
    stamp = read_stamp(row.run_dir(settings))
    if not force and stamp_matches(row, settings, stamp, judge):
        print(f"row {row.line}: {row.star} {row.name} is up to date: "
              f"{os.path.join(row.results_dir(settings), row.name)}")
        return OK if keep_reports_current(table, settings) else FAILED
    if not force and hand_screened(stamp):
        print(f"row {row.line}: {row.star} {row.name}: screened by hand; kept (--force "
              f"screens it again)")
        return OK if keep_reports_current(table, settings) else FAILED
    # Its run makes the same checks as wavepick --check and a refused row fails its task like
    # any failed run, reported with the row.
    make_folder(settings.runs)
    make_folder(settings.results)
    probe_writable(settings.results)
    try:
        outcome = run_row(row, settings, judge)
    except RowBusy as busy:
        raise Refusal(f"{row.where()}: {busy}; this task leaves it alone") from None
    tell(outcome)
    reported = keep_reports_current(table, settings)
    if outcome.state == "interrupted":
        return outcome.status if outcome.status > 128 else 128 + CHILDREN.signal
    return OK if outcome.state in ("done", "empty") and reported else FAILED


def run_one_remote(argument: str, key: str) -> int:
    """One row handed out by GNU parallel, possibly on another machine: the row and the settings
    come with the command line (see row_argument)."""
    catch_ending_signals()
    try:
        row, settings = row_of_argument(argument)
    except (ValueError, KeyError, TypeError):
        say(f"{key}: the row given with --run-row cannot be read")
        return WRONG
    if row.key != key:
        say(f"{key}: the row given with --run-row is {row.key}")
        return WRONG
    try:
        outcome = run_row(row, settings)
    except RowBusy as busy:
        outcome = Outcome("failed", FAILED, message=f"{PROGRAM}: {row.where()}: FAILED: {busy}")
    tell(outcome, ParallelBar() if os.environ.get(PARALLEL_BAR) else None)
    if outcome.state == "interrupted":
        return 128 + CHILDREN.signal
    return OK if outcome.state in ("done", "empty") else FAILED
