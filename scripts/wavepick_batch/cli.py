"""The command line: the options, the modes (check, count, status, task, a whole batch) and
their exit statuses."""

from __future__ import annotations

import argparse
import errno
import fcntl
import os
import re
import shutil
import signal
import sys
import time

from .base import (FAILED, LOCK_NAME, LOG_SUFFIX, OK, PROGRAM, STAMP_NAME, VERSION, WRONG, Refusal,
                   Settings, make_folder, probe_writable, say)
from .engines import Progress, check_rows, run_one_remote, run_pool, run_task, run_with_parallel
from .folders import HeldFolder, lstat_below, open_file
from .inputs import FileJudge
from .reports import keep_reports_current
from .rows import Row
from .running import CHILDREN, Outcome, catch_ending_signals
from .review_queue import hand_screened, run_review
from .stamps import StampCache, read_stamp, stamp_matches
from .summary_flags import StatisticsError, read_thresholds
from .table import Table, read_table, refuse_rows


def row_state(row: Row, settings: Settings, judge: FileJudge,
              stamps: StampCache) -> tuple[str, str]:
    """The state --status tells and its text."""
    run_dir = row.run_dir(settings)
    stamp = stamps.read(run_dir)
    if stamp_matches(row, settings, stamp, judge):
        if stamp.get("state") == "empty":
            kept = stamp.get("kept", {})
            return "empty", f"empty, 0 of {kept.get('total', '?')} lines selected"
        return "current", ""
    if hand_screened(stamp):
        # A batch keeps it (see run_locked): up to date, said since its inputs changed.
        return "current", ("screened by hand; kept although its inputs changed (--force "
                           "screens it again)")
    if stamp is None:
        return "not run", "not run"
    log = os.path.join(run_dir, row.name + LOG_SUFFIX)
    if stamp.get("state") == "interrupted":
        return "interrupted", f"interrupted, status {stamp.get('status')} (console output: {log})"
    if stamp.get("status") != 0:
        return "failed", f"failed, status {stamp.get('status')} (console output: {log})"
    return "out of date", "out of date"


def environment(options, table: Table, need_parallel: bool) -> Settings:
    """The settings, with every path absolute (a run on another machine starts elsewhere)."""
    settings = Settings()
    velko = os.environ.get("VELKO", "")
    table.kind.settle(settings, options, velko)
    if need_parallel and not shutil.which("parallel"):
        raise Refusal("GNU parallel is not installed (Debian package parallel; "
                      "scripts/install-deps)")
    settings.runs = os.path.realpath(options.runs)
    settings.results = os.path.realpath(options.results)
    if settings.runs == settings.results:
        raise Refusal(f"the run folder and the results folder are both {settings.runs}: a row's "
                      f"run directory and its results would take the same names; give each "
                      f"its own (--runs, --results)")
    if options.thresholds:
        try:
            read_thresholds(options.thresholds)
        except StatisticsError as error:
            raise Refusal(str(error)) from None
        settings.thresholds_file = os.path.realpath(options.thresholds)
    return settings


def job_count(text: str | None) -> int:
    cores = os.cpu_count() or 1
    if not text:
        return cores
    if text.endswith("%"):
        return max(1, cores * int(text[:-1]) // 100)
    return int(text)


class HelpLayout(argparse.RawDescriptionHelpFormatter):
    """--help as the programs of the set write it: "Usage: ..." first."""

    def add_usage(self, usage, actions, groups, prefix=None):
        super().add_usage(usage, actions, groups, "Usage: " if prefix is None else prefix)


def parse_options(argv: list[str]):
    parser = argparse.ArgumentParser(
        prog=PROGRAM, add_help=False, allow_abbrev=False,
        usage=("wavepick-batch [OPTIONS] TABLE\n"
               "       wavepick-batch --check TABLE | --count TABLE\n"
               "       wavepick-batch [OPTIONS] --status TABLE\n"
               "       wavepick-batch [OPTIONS] --task N TABLE\n"
               "       wavepick-batch [OPTIONS] --review DECISIONS TABLE\n"
               "       wavepick-batch --help | --version"),
        description=(
            "Runs wavepick once per row of TABLE (CSV, TSV or \";\"-separated, with the header\n"
            "star,model,xi,abund,w1,w2,code,ewmin,result in any order), each run in\n"
            "RUNS/STAR/RESULT/, and copies each result to RESULTS/STAR/RESULT with the run's\n"
            "console output beside it as RESULT.log. A table whose header is\n"
            "star,ref,mode,threshold,clip runs ironsift instead, one row per star and mode,\n"
            "and writes RESULTS/summary.csv. Rows whose stamp matches their inputs, arguments\n"
            "and results are skipped."),
        epilog=("Exit status: 0 every row done or up to date, 1 a row failed (--status: a row\n"
                "not up to date), 2 a wrong table, option or environment (nothing run),\n"
                "128+N ended by signal N (the running rows stopped and reported)."),
        formatter_class=HelpLayout)
    add = parser.add_argument
    add("-j", "--jobs", metavar="N", help="runs at once on each machine (default: one per core)")
    add("-o", "--results", metavar="DIR", default="results",
        help="where the results go (default: ./results)")
    add("-r", "--runs", metavar="DIR", default="runs",
        help="the run folder, one directory per row (default: ./runs)")
    add("-m", "--models", metavar="DIR",
        help="model atmospheres already made: a row's MODEL found here is copied into its run "
             "directory (default: none; wavepick makes a missing grid model in the run)")
    add("-s", "--stars", metavar="DIR", default=".",
        help="ironsift tables: the folder of STAR.wdt, STAR.abd and params.dat (default: .; "
             "params.dat also from MOD_DIR)")
    add("-w", "--wavepick", metavar="PROGRAM", default="wavepick",
        help="the wavepick program (default: wavepick on PATH)")
    add("--ironsift", metavar="PROGRAM", default="ironsift",
        help="the ironsift program (default: ironsift on PATH)")
    add("-S", "--sshlogin", metavar="LOGIN", action="append",
        help="also run on other machines (GNU parallel --sshlogin; may be repeated; \":\" is "
             "this machine)")
    add("--sshloginfile", metavar="FILE",
        help="the machines, one per line (GNU parallel --sshloginfile)")
    add("--eta", action="store_true", help="show the estimated time left (on a terminal)")
    add("--no-bar", dest="bar", action="store_false",
        help="no progress bar (shown by default on a terminal)")
    add("-f", "--force", action="store_true", help="run every row, also those that are up to date")
    add("--thresholds", metavar="FILE",
        help="the thresholds of the summary's flags, \"name = value\" lines (default: those "
             "in README)")
    modes = parser.add_mutually_exclusive_group()
    modes.add_argument("--check", dest="mode", action="store_const", const="check",
                       help="check the table (each row also by wavepick --check) and stop")
    modes.add_argument("--count", dest="mode", action="store_const", const="count",
                       help="print the number of data rows and stop")
    modes.add_argument("--status", dest="mode", action="store_const", const="status",
                       help="list the rows not up to date (failed, interrupted, out of date, "
                            "not run) and the empty ones, and count them; nothing is run")
    modes.add_argument("--task", metavar="N", help="run only the Nth data row (1 = first), here")
    modes.add_argument("--review", metavar="DECISIONS",
                       help="ironsift tables: open ironsift's window on each row that the "
                            "decisions file (saved from RESULTS/index.html) marks re-screen")
    modes.add_argument("--run-row", nargs=2, metavar=("ROW", "KEY"), help=argparse.SUPPRESS)
    add("-h", "--help", action="store_true", help="this text")
    add("--version", action="store_true", help="the version")
    add("table", nargs="?", metavar="TABLE")
    parser.error = lambda message: (_ for _ in ()).throw(Refusal(friendly(message)))
    options = parser.parse_args(argv)
    return parser, options


def friendly(message: str) -> str:
    match = re.match(r"argument (\S+?)(/\S+)?: expected (one|\d+) arguments?", message)
    if match:
        names = (match.group(1) + (match.group(2) or "")).split("/")
        return f"{names[-1]} needs a value (see --help)"
    match = re.match(r"unrecognized arguments: (.*)", message)
    if match:
        return f"unknown option {match.group(1).split()[0]} (see --help)"
    return f"{message} (see --help)"


# ------------------------------------------------------------------ main
def main(argv: list[str]) -> int:
    # A reader that stops early (`--status | head`) ends the listing quietly,
    # as it would end any other command-line tool, instead of a traceback.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    parser, options = parse_options(argv)
    if options.help:
        parser.print_help()
        return OK
    if options.version:
        print(f"{PROGRAM} {VERSION}")
        return OK
    if options.run_row:
        return run_one_remote(*options.run_row)
    if not options.table:
        parser.print_usage(sys.stderr)
        return WRONG
    table = read_table(options.table)
    mode = ("task" if options.task is not None else "review" if options.review is not None
            else options.mode or "run")
    if mode == "count":
        print(len(table.rows))
        return OK
    task_row = None
    if mode == "task":
        if not re.fullmatch(r"[1-9][0-9]*", options.task):
            raise Refusal(f'--task must be a whole number above 0, not "{options.task}"')
        if int(options.task) > len(table.rows):
            raise Refusal(f"--task {options.task}: {options.table} has only {len(table.rows)} "
                          f"data rows")
        task_row = table.rows[int(options.task) - 1]
    if options.jobs is not None and not re.fullmatch(r"[1-9][0-9]*%?", options.jobs):
        raise Refusal(f'--jobs must be a whole number above 0, not "{options.jobs}"')
    remote = bool(options.sshlogin or options.sshloginfile)
    settings = environment(options, table, remote and mode == "run")
    jobs = job_count(options.jobs)
    judge = FileJudge()

    if mode == "check":
        report = check_rows(table.rows, settings, jobs)
        if report:
            refuse_rows(table.path, [f"{table.path}: {line}" for _, line in report],
                        len({row for row, _ in report}))
        print(f"{table.path}: {len(table.rows)} rows, all well formed")
        return OK
    if mode == "status":
        return tell_status(table, settings, judge)
    if mode == "review":
        return review_locked(table, settings, options.review)
    catch_ending_signals()
    if mode == "task":
        return run_task(table, task_row, settings, options.force, judge)
    return run_batch(table, settings, options, jobs, judge, remote)


def tell_status(table: Table, settings: Settings, judge: FileJudge) -> int:
    counts = dict.fromkeys(("current", "empty", "failed", "interrupted", "out of date", "not run"), 0)
    lines = []
    stamps = StampCache(settings.runs)
    for row in table.rows:
        state, text = row_state(row, settings, judge, stamps)
        counts[state] += 1
        if text:
            # The data row's number is the --task number (the Slurm array task); the line
            # finds it in the file.
            lines.append(f"row {row.number} (line {row.line}): {row.star} {row.name}: {text}\n")
    sys.stdout.writelines(lines)
    stamps.save()
    print(f"{PROGRAM}: {len(table.rows)} rows: {counts['current']} up to date, "
          f"{counts['empty']} empty, {counts['failed']} failed, {counts['interrupted']} "
          f"interrupted, {counts['out of date']} out of date, {counts['not run']} not run")
    reported = keep_reports_current(table, settings)
    return OK if counts["current"] + counts["empty"] == len(table.rows) and reported else FAILED


def lock_run_folder(runs: HeldFolder) -> int:
    """The run folder's lock, RUNS/.batch.lock, taken for the whole batch: a descriptor of the
    batch's own file (a link or FIFO in its place is refused, never followed or waited on)."""
    lock_path = f"{runs.path}/{LOCK_NAME}"
    try:
        lock = open_file(LOCK_NAME, os.O_WRONLY | os.O_CREAT | os.O_APPEND, runs.fd)
    except OSError as error:
        raise Refusal(f"cannot open {lock_path}: {error.strerror}") from None
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError as error:
        os.close(lock)
        if error.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
            raise Refusal(f"another wavepick-batch is running with the run folder {runs.path}") \
                from None
        raise Refusal(f"cannot lock {lock_path}: {error.strerror}") from None
    return lock


def run_batch(table: Table, settings: Settings, options, jobs: int, judge: FileJudge,
              remote: bool) -> int:
    make_folder(settings.runs)
    try:
        runs = HeldFolder.open(settings.runs)
    except OSError as error:
        raise Refusal(f"cannot open {settings.runs}: {error.strerror}") from None
    with runs:
        lock = lock_run_folder(runs)
        try:
            return run_locked(table, settings, options, jobs, judge, remote, runs)
        finally:
            os.close(lock)


def review_locked(table: Table, settings: Settings, decisions: str) -> int:
    """--review under the run folder's lock, as a batch: a review does not run beside one."""
    make_folder(settings.runs)
    try:
        runs = HeldFolder.open(settings.runs)
    except OSError as error:
        raise Refusal(f"cannot open {settings.runs}: {error.strerror}") from None
    with runs:
        lock = lock_run_folder(runs)
        try:
            return run_review(table, settings, decisions)
        finally:
            os.close(lock)


def run_locked(table: Table, settings: Settings, options, jobs: int, judge: FileJudge,
               remote: bool, runs: HeldFolder) -> int:
    todo, current = [], 0
    stamps = StampCache(settings.runs)
    for row in table.rows:
        if not options.force and stamp_matches(row, settings, stamps.read(row.run_dir(settings)),
                                               judge):
            current += 1
        elif not options.force and hand_screened(read_stamp(row.run_dir(settings))):
            # A screening by hand is not run over by a batch: the user's clicks would be lost.
            print(f"row {row.number} (line {row.line}): {row.star} {row.name}: screened by "
                  f"hand; kept (--force screens it again)", flush=True)
            current += 1
        else:
            todo.append(row)
    stamps.save()
    if todo:
        report = check_rows(todo, settings, jobs)
        # (checks ended by a signal judge nothing: no row runs, the summary says so)
        if report and not CHILDREN.signal:
            refuse_rows(table.path, [f"{table.path}: {line}" for _, line in report],
                        len({row for row, _ in report}))
        make_folder(settings.results)
        probe_writable(settings.results)
        for star_dir in sorted({row.results_dir(settings) for row in todo}):
            # (a link there is not the batch's: its rows fail with the reason)
            if os.path.isdir(star_dir) and not os.path.islink(star_dir):
                probe_writable(star_dir)
    print(f"{PROGRAM}: {table.path}: {len(table.rows)} rows, {current} up to date, "
          f"{len(todo)} to run; results in {options.results}", flush=True)
    outcomes: dict[str, Outcome] = {}
    if todo:
        if remote:
            handed_out = time.time()
            run_with_parallel(todo, settings, options, runs)
            # The rows that ran left a new stamp; an older one belongs to a row not run.
            for row in todo:
                found = lstat_below(settings.runs, [row.star, row.name, STAMP_NAME])
                fresh = found is not None and found.st_mtime >= handed_out - 1
                stamp = read_stamp(row.run_dir(settings)) if fresh else None
                if stamp and stamp.get("state"):
                    outcomes[row.key] = Outcome(stamp["state"], stamp.get("status", 1))
        else:
            shown = options.bar and sys.stderr.isatty()
            outcomes = run_pool(todo, settings, jobs, Progress(len(todo), shown, options.eta),
                                judge, runs)
    reported = keep_reports_current(table, settings)
    states = [outcome.state for outcome in outcomes.values()]
    done, empty = states.count("done"), states.count("empty")
    failed, interrupted = states.count("failed"), states.count("interrupted")
    not_run = len(todo) - len(outcomes)
    summary = (f"{PROGRAM}: {len(table.rows)} rows: {len(todo)} selected to run, {done} done, "
               f"{empty} empty, {failed} failed")
    if interrupted:
        summary += f", {interrupted} interrupted"
    if not_run:
        summary += f", {not_run} not run"
    if current:
        summary += f", {current} up to date"
    print(summary, flush=True)
    if CHILDREN.signal:
        return 128 + CHILDREN.signal
    return OK if failed == 0 and not_run == 0 and interrupted == 0 and reported else FAILED


def run() -> None:
    """The program: main's status, a refusal's message with status 2."""
    try:
        sys.exit(main(sys.argv[1:]))
    except Refusal as refusal:
        if refusal.about_table:
            print(refusal, file=sys.stderr)
        else:
            say(str(refusal))
        sys.exit(WRONG)
    except KeyboardInterrupt:
        sys.exit(130)
