"""Running one row: its program in a fresh run directory, its results installed, its stamp
left; and the programs running, so that an ending signal reaches each of them."""

from __future__ import annotations

import dataclasses
import errno
import fcntl
import os
import selectors
import signal
import subprocess
import sys
import tempfile
import threading

from .base import LOG_SUFFIX, PROGRAM, ROW_FAULT, STAMP_NAME, STDERR_NAME, Settings
from .folders import HeldFolder, create_file, open_file, read_file, remove_entry, remove_temporaries
from .inputs import FileJudge, fingerprint
from .install import install_together
from .rows import Row
from .stamps import WARNINGS, write_stamp


class Children:
    """The programs the batch is running, so that an ending signal reaches each of them."""

    def __init__(self) -> None:
        self.lock = threading.Lock()
        self.running: dict[int, subprocess.Popen] = {}
        self.signal = 0  # the first ending signal received

    def add(self, process: subprocess.Popen) -> None:
        with self.lock:
            self.running[process.pid] = process
            stopping = self.signal
        if stopping:
            pass_on(process, stopping)

    def remove(self, process: subprocess.Popen) -> None:
        with self.lock:
            self.running.pop(process.pid, None)

    def stop(self, number: int) -> None:
        with self.lock:
            if not self.signal:
                self.signal = number
            running = list(self.running.values())
        for process in running:
            pass_on(process, number)


def pass_on(process: subprocess.Popen, number: int) -> None:
    try:
        os.kill(process.pid, number)
    except OSError:
        pass


CHILDREN = Children()
ENDING_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGTERM, signal.SIGQUIT,
                  signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM)


def catch_ending_signals() -> None:
    for number in ENDING_SIGNALS:
        signal.signal(number, lambda received, _frame: CHILDREN.stop(received))


def run_program(command: list[str], stdin: bytes, env: dict, run: HeldFolder,
                log_name: str, stderr_name: str) -> int:
    """Runs one program in the held run directory; standard output and standard error go to the
    log in the order they come, standard error also to a file of its own. The status, 128+N for
    a signal."""
    environment = dict(os.environ, **env)
    # The answers come from a file, not a pipe: a program that ends without reading
    # them cannot turn the write into a SIGPIPE that would end the batch itself.
    with os.fdopen(create_file(log_name, run.fd), "wb") as log, \
            os.fdopen(create_file(stderr_name, run.fd), "wb") as errors, \
            tempfile.TemporaryFile(dir=run.io) as answers:
        answers.write(stdin)
        answers.seek(0)
        try:
            process = subprocess.Popen(command, cwd=run.io, env=environment, stdin=answers,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       process_group=0)
        except OSError as error:
            message = f"{PROGRAM}: cannot start {command[0]}: {error.strerror}\n".encode()
            log.write(message)
            errors.write(message)
            return 127
        CHILDREN.add(process)
        try:
            with selectors.DefaultSelector() as selector:
                selector.register(process.stdout, selectors.EVENT_READ)
                selector.register(process.stderr, selectors.EVENT_READ)
                while selector.get_map():
                    for key, _ in sorted(selector.select(), key=lambda k: k[0].fd):
                        chunk = os.read(key.fd, 65536)
                        if not chunk:
                            selector.unregister(key.fileobj)
                            continue
                        log.write(chunk)
                        if key.fileobj is process.stderr:
                            errors.write(chunk)
            status = process.wait()
        finally:
            CHILDREN.remove(process)
            process.stdout.close()
            process.stderr.close()
    return 128 - status if status < 0 else status


class RowBusy(Exception):
    """Another wavepick-batch (a second --task of the same row) holds the row's run directory."""


def lock_row(row: Row, star: HeldFolder) -> int | None:
    """The row's lock, RUNS/STAR/.NAME.lock, held while the row runs: a second run of the same
    row (a resubmitted or requeued Slurm task) is told so instead of removing the first one's run
    directory. Where the folder cannot be locked (NFS without its lock service) the row runs
    unlocked, said once."""
    name = f".{row.name}.lock"
    fd = open_file(name, os.O_RDWR | os.O_CREAT, star.fd)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError as error:
        os.close(fd)
        if error.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
            raise RowBusy(f"another wavepick-batch is running this row in "
                          f"{star.path}/{row.name}") from None
        WARNINGS.once(f"{star.path}/{name}",
                      f"cannot lock it: {error.strerror}; the row runs without its lock")
        return None
    return fd


@dataclasses.dataclass
class Outcome:
    state: str            # "done", "empty", "failed", "interrupted"
    status: int
    line: str = ""        # the report line (stdout) of a done row
    message: str = ""     # the failure (stderr), or a warning of a done row
    # What the stamp keeps: the results put in place and their fingerprints, and what the
    # kind kept of the output (counts, statistics). Empty unless the row got that far.
    installed: dict = dataclasses.field(default_factory=dict)
    kept: dict = dataclasses.field(default_factory=dict)


PRINT_LOCK = threading.Lock()


def run_row(row: Row, settings: Settings, judge: "FileJudge | None" = None) -> Outcome:
    """Runs one row in a fresh run directory, installs its results and leaves its stamp; RowBusy
    when another wavepick-batch is running the same row."""
    kind = row.kind
    run_dir = row.run_dir(settings)
    where = row.where()
    judge = judge or FileJudge()
    inputs_before = {path: judge.fingerprint(path) for path in kind.inputs(row, settings)}

    def failed(status: int, text: str) -> Outcome:
        return Outcome("failed", status, message=f"{PROGRAM}: {where}: FAILED{text}")

    try:
        os.makedirs(settings.runs, exist_ok=True)
        runs = HeldFolder.open(settings.runs)
    except OSError as error:
        return failed(ROW_FAULT, f": cannot make the run directory {run_dir}: {error.strerror}")
    with runs:
        try:
            star = runs.sub(row.star, make=True)
        except OSError as error:
            return failed(ROW_FAULT, f": cannot make the run directory {run_dir}: "
                                     f"{runs.path}/{row.star}: {error.strerror}")
        with star:
            try:
                lock = lock_row(row, star)
            except OSError as error:
                return failed(ROW_FAULT, f": cannot lock {star.path}/.{row.name}.lock: "
                                         f"{error.strerror}")
            try:
                try:
                    remove_entry(row.name, star.fd)
                    run = star.sub(row.name, make=True)
                except OSError as error:
                    return failed(ROW_FAULT, f": cannot make the run directory {run_dir}: "
                                             f"{error.strerror}")
                with run:
                    outcome = attempt_row(row, settings, run, failed)
                    stamp = {"row": kind.stamp_text(row, settings), "status": outcome.status,
                             "state": outcome.state, "inputs": inputs_before, "line": row.line,
                             "outputs": outcome.installed, "kept": outcome.kept,
                             "message": outcome.message}
                    if not write_stamp(run.fd, stamp):
                        return failed(ROW_FAULT, f": cannot write {run_dir}/{STAMP_NAME}")
            finally:
                if lock is not None:
                    os.close(lock)
    for path in stamp["outputs"]:
        judge.forget(path)
    return outcome


def attempt_row(row: Row, settings: Settings, run: HeldFolder, failed) -> Outcome:
    kind = row.kind
    problem = kind.prepare(row, settings, run)
    if problem:
        return failed(ROW_FAULT, f": {problem}")
    log_name = row.name + LOG_SUFFIX
    log = f"{run.path}/{log_name}"
    command, stdin, env = kind.invocation(row, settings)
    try:
        status = run_program(command, stdin, env, run, log_name, STDERR_NAME)
        log_text = read_file(log_name, run.fd).decode(errors="replace")
        stderr_text = read_file(STDERR_NAME, run.fd).decode(errors="replace")
    except OSError as error:
        return failed(ROW_FAULT, f": cannot keep the console output in {log}: {error.strerror}")
    program = kind.label
    if CHILDREN.signal and status != 0:
        return Outcome("interrupted", status,
                       message=f"{PROGRAM}: {row.where()}: interrupted, {program} status "
                               f"{status} (console output: {log})")
    nothing_selected = status != 0 and status == kind.nothing_selected_status
    if status != 0 and not nothing_selected:
        what = f"status {status}"
        if status > 128:
            what += f" (signal {status - 128})"
        cause = kind.failure_cause(stderr_text, log_text)
        return failed(status, f", {program} {what}{': ' + cause if cause else ''} "
                              f"(console output: {log})")
    pairs, problem = kind.outputs(row, run, nothing_selected)
    if problem:
        return failed(ROW_FAULT, f": {problem} (console output: {log})")
    pairs.append((log_name, row.name + LOG_SUFFIX))
    results_dir = row.results_dir(settings)
    try:
        os.makedirs(settings.results, exist_ok=True)
        with HeldFolder.open(settings.results) as top:
            results = top.sub(row.star, make=True)
    except OSError as error:
        return failed(ROW_FAULT, f": cannot make {results_dir}: {error.strerror}")
    with results:
        remove_temporaries(results.fd, [name for _, name in pairs])
        problem = install_together(run, results, pairs)
        if problem:
            return failed(ROW_FAULT, f": {problem}")
        installed = {f"{results_dir}/{name}": fingerprint(f"{results.io}/{name}")
                     for _, name in pairs}
    line, kept = kind.report(row, log_text, stderr_text, nothing_selected, run=run,
                             settings=settings)
    empty = kept.get("selected") == 0
    return Outcome("empty" if empty else "done", 0, line=line + (" (empty)" if empty else ""),
                   message=kind.warning(row, stderr_text, log), installed=installed, kept=kept)


def tell(outcome: Outcome, progress=None) -> None:
    """The row's lines: its message on standard error, its report on standard output, each on
    a line of its own (a progress bar on the terminal is taken off its line first)."""
    with PRINT_LOCK:
        if progress is not None:
            progress.clear()
        if outcome.message:
            print(outcome.message, file=sys.stderr, flush=True)
        if outcome.line:
            print(outcome.line, flush=True)

