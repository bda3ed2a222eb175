"""Running one row: its program in a fresh run directory, its results installed, its stamp
left; and the programs running, so that an ending signal reaches each of them."""

from __future__ import annotations

import dataclasses
import os
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

from .base import LOG_SUFFIX, PROGRAM, ROW_FAULT, STAMP_NAME, STDERR_NAME, Settings
from .inputs import FileJudge, fingerprint
from .install import install_together, remove_temporaries
from .rows import Row
from .stamps import write_stamp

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


def run_program(command: list[str], stdin: bytes, env: dict, cwd: str,
                log_path: str, stderr_path: str) -> int:
    """Runs one program; standard output and standard error go to the log in the order they
    come, standard error also to a file of its own. The status, 128+N for a signal."""
    environment = dict(os.environ, **env)
    # The answers come from a file, not a pipe: a program that ends without reading
    # them cannot turn the write into a SIGPIPE that would end the batch itself.
    with open(log_path, "wb") as log, open(stderr_path, "wb") as errors, \
            tempfile.TemporaryFile(dir=cwd) as answers:
        answers.write(stdin)
        answers.seek(0)
        try:
            process = subprocess.Popen(command, cwd=cwd, env=environment, stdin=answers,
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
    """Runs one row in a fresh run directory, installs its results and leaves its stamp."""
    kind = row.kind
    run_dir = row.run_dir(settings)
    results_dir = row.results_dir(settings)
    where = row.where()
    judge = judge or FileJudge()
    inputs_before = {path: judge.fingerprint(path) for path in kind.inputs(row, settings)}

    def failed(status: int, text: str) -> Outcome:
        return Outcome("failed", status, message=f"{PROGRAM}: {where}: FAILED{text}")

    if os.path.lexists(run_dir):
        shutil.rmtree(run_dir, ignore_errors=True)
    try:
        os.makedirs(run_dir)
    except OSError as error:
        return failed(ROW_FAULT, f": cannot make the run directory {run_dir}: {error.strerror}")
    outcome = attempt_row(row, settings, run_dir, results_dir, failed)
    stamp = {"row": kind.stamp_text(row, settings), "status": outcome.status,
             "state": outcome.state, "inputs": inputs_before, "line": row.line,
             "outputs": outcome.installed, "kept": outcome.kept,
             "message": outcome.message}
    if not write_stamp(run_dir, stamp):
        return failed(ROW_FAULT, f": cannot write {os.path.join(run_dir, STAMP_NAME)}")
    for path in stamp["outputs"]:
        judge.forget(path)
    return outcome


def attempt_row(row, settings, run_dir, results_dir, failed) -> Outcome:
    kind = row.kind
    problem = kind.prepare(row, settings, run_dir)
    if problem:
        return failed(ROW_FAULT, f": {problem}")
    log = os.path.join(run_dir, row.name + LOG_SUFFIX)
    command, stdin, env = kind.invocation(row, settings)
    status = run_program(command, stdin, env, run_dir, log, os.path.join(run_dir, STDERR_NAME))
    log_text = Path(log).read_text(errors="replace")
    stderr_text = Path(run_dir, STDERR_NAME).read_text(errors="replace")
    program = kind.label
    if CHILDREN.signal and status != 0:
        outcome = Outcome("interrupted", status,
                          message=f"{PROGRAM}: {row.where()}: interrupted, {program} status "
                                  f"{status} (console output: {log})")
        return outcome
    if status != 0:
        what = f"status {status}"
        if status > 128:
            what += f" (signal {status - 128})"
        cause = kind.failure_cause(stderr_text, log_text)
        return failed(status, f", {program} {what}{': ' + cause if cause else ''} "
                              f"(console output: {log})")
    pairs, problem = kind.outputs(row, run_dir)
    if problem:
        return failed(ROW_FAULT, f": {problem} (console output: {log})")
    targets = [(os.path.join(run_dir, source), os.path.join(results_dir, name))
               for source, name in pairs]
    targets.append((log, os.path.join(results_dir, row.name + LOG_SUFFIX)))
    try:
        os.makedirs(results_dir, exist_ok=True)
    except OSError as error:
        return failed(ROW_FAULT, f": cannot make {results_dir}: {error.strerror}")
    remove_temporaries(results_dir, [os.path.basename(t) for _, t in targets])
    problem = install_together(targets)
    if problem:
        return failed(ROW_FAULT, f": {problem}")
    line, kept = kind.report(row, log_text, stderr_text)
    empty = kept.get("selected") == 0
    return Outcome("empty" if empty else "done", 0, line=line + (" (empty)" if empty else ""),
                   message=kind.warning(row, stderr_text, log),
                   installed={target: fingerprint(target) for _, target in targets}, kept=kept)


def tell(outcome: Outcome) -> None:
    with PRINT_LOCK:
        if outcome.message:
            print(outcome.message, file=sys.stderr, flush=True)
        if outcome.line:
            print(outcome.line, flush=True)

