#!/usr/bin/env python3
"""The Slurm array example on a real Slurm of one node.

The test starts munged, slurmctld and slurmd on this machine with
examples/batch/slurm-one-node.sh (its configuration, munge key, state, spool
and logs in a scratch folder, on ports that are free here), and submits the
sample job table as a job array with examples/batch/slurm-array.sh, as its
comment says, under sbatch --wait. Every row is also run here with wavepick by hand; each
result and console output the array wrote must be byte for byte that run's,
and the row that fails on purpose must fail its array task (Slurm lists it
as FAILED, sbatch --wait ends with its status, its message is in its
slurm-JOB_TASK.out). Then the same array once more: the rows that are done
stay untouched and the failed row runs again. --status names each row by
its data-row number, the array task's number. Then the ironsift example table
runs as an array (IRONSIFT_DIR and STARS), --status makes its summary.csv and
index.html, and both must be those of a local run of the same table. The
script stops the daemons it started by their process ids, also when a check
fails.

Needs root (slurmd starts the tasks as the submitting user, and the daemons
run as root here); skipped otherwise.

  slurm_cluster_test.py BATCH_SCRIPT WAVEPICK SUITE_BUILD_DIR EXAMPLES_DIR IRONSIFT
"""
import csv
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from collections import namedtuple
from pathlib import Path

SKIP = 77
HERE = Path(__file__).resolve().parent
TABLE = HERE / "sample_jobs.csv"
SUITE_PROGRAMS = ("tolmar", "vessik", "quorra", "width")
SLURM_PROGRAMS = ("munged", "mungekey", "munge", "slurmctld", "slurmd",
                  "sbatch", "sinfo", "squeue", "scontrol", "scancel")
# Upper bounds only, for a machine that is slow or a daemon that hangs: the
# node is idle within seconds and an array of the sample rows ends in about
# ten.
START_TIMEOUT = 60
ARRAY_TIMEOUT = 120
STOP_TIMEOUT = 20


class ClusterError(Exception):
    """The test Slurm could not be started or did not answer."""


def end_with_parent():
    """In sbatch --wait before it starts: SIGTERM when the test ends without its
    cleanup (killed by CTest's timeout, say)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def tail(path, lines=15):
    try:
        text = Path(path).read_text(errors="replace").splitlines()
    except OSError as e:
        return f"  ({path}: {e.strerror})"
    return "\n".join(f"  {line}" for line in text[-lines:]) or f"  ({path} is empty)"


def clean_environment():
    """This environment without variables that change how Slurm's commands behave
    (a CI job that itself runs under Slurm, a user's SQUEUE_FORMAT)."""
    prefixes = ("SLURM_", "SBATCH_", "SALLOC_", "SRUN_", "SQUEUE_", "SINFO_", "SCONTROL_", "SCANCEL_")
    return {k: v for k, v in os.environ.items() if not k.startswith(prefixes)}


class Cluster:
    """The one-node Slurm of examples/batch/slurm-one-node.sh, everything below `folder`,
    stopped by the script (by the process ids it kept) when the test ends."""

    def __init__(self, script, folder, env):
        self.script, self.dir = script, folder
        self.env = dict(env, SLURM_CONF=str(folder / "slurm.conf"))
        self.started = False

    def __enter__(self):
        self.started = True
        out = subprocess.run([str(self.script), "start", str(self.dir)], env=self.env,
                             capture_output=True, text=True, timeout=START_TIMEOUT + 30)
        if out.returncode != 0 or f"export SLURM_CONF={self.dir}/slurm.conf" not in out.stdout:
            self.stop()
            raise ClusterError(f"{self.script} start ended with status {out.returncode}: "
                               f"{out.stdout}{out.stderr}")
        self.node = re.search(r"node (\S+) is idle", out.stderr).group(1)
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def stop(self):
        if self.started:
            self.started = False
            out = subprocess.run([str(self.script), "stop", str(self.dir)], env=self.env,
                                 capture_output=True, text=True, timeout=STOP_TIMEOUT * 4)
            if out.returncode != 0:
                print(f"{self.script} stop: {out.stdout}{out.stderr}", file=sys.stderr)

    def query(self, argv):
        """A Slurm command whose failure only means "not yet": its output, or ''."""
        try:
            out = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            return ""
        return out.stdout if out.returncode == 0 else ""

    def logs(self):
        parts = [f"sinfo -R:\n{self.query(['sinfo', '-R'])}"]
        for name in ("munged.out", "slurmctld.out", "slurmd.out", "slurmctld.log", "slurmd.log"):
            path = self.dir / "log" / name
            if path.exists():
                parts.append(f"{path}:\n{tail(path)}")
        return "\n".join(parts)

    def task_states(self, job):
        """{array task id: (JobState, ExitCode)} of a job array that has ended."""
        states = {}
        for line in self.query(["scontrol", "-o", "show", "job", job]).splitlines():
            task = re.search(r"\bArrayTaskId=(\d+)\b", line)
            state = re.search(r"\bJobState=(\S+)", line)
            code = re.search(r"\bExitCode=(\S+)", line)
            if task and state and code:
                states[int(task.group(1))] = (state.group(1), code.group(1))
        return states


class Checks:
    def __init__(self):
        self.failures = 0

    def fail(self, message):
        print(f"FAIL: {message}", file=sys.stderr)
        self.failures += 1

    def expect(self, ok, message):
        if not ok:
            self.fail(message)
        return ok


def read_table(path):
    """The data rows of a plain CSV job table: [(line number, {column: value})]."""
    rows, header = [], None
    with open(path, newline="") as f:
        for number, line in enumerate(f, start=1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = next(csv.reader([line]))
            if header is None:
                header = [h.strip().lower() for h in fields]
            else:
                rows.append((number, dict(zip(header, (v.strip() for v in fields)))))
    return rows


def wavepick_args(row):
    return [row[c] for c in ("w1", "w2", "code", "model", "xi", "abund", "ewmin", "result")]


HandRun = namedtuple("HandRun", "status result log")


def run_by_hand(work, row, env):
    """The row's wavepick run in a fresh directory of its own: its status, the
    result file and the console output (standard output and error as one)."""
    d = work / "single" / f"{row['star']}-{row['result']}"
    d.mkdir(parents=True)
    log = d / f"{row['result']}.log"
    with open(log, "wb") as out:
        status = subprocess.run(["wavepick", *wavepick_args(row)], cwd=d, env=env, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.STDOUT, timeout=120).returncode
    return HandRun(status, d / row["result"], log)


def snapshot(*folders):
    """Path, modification time and inode of every file below the folders."""
    return sorted((str(p), p.stat().st_mtime_ns, p.stat().st_ino)
                  for folder in folders if folder.exists() for p in folder.rglob("*") if p.is_file())


def submit_array(cluster, batch, script, table, env, work):
    """sbatch --wait of slurm-array.sh with one task per data row, as the
    script's comment says: (sbatch's status, the job id)."""
    out = subprocess.run([batch, "--count", str(table)], env=env, capture_output=True, text=True, timeout=60)
    count = out.stdout.strip()
    if out.returncode != 0 or not count.isdigit():
        raise ClusterError(f"{batch} --count {table} ended with status {out.returncode}: {out.stdout}{out.stderr}")
    argv = ["sbatch", "--wait", f"--array=1-{count}%100", str(script), str(table)]
    try:
        out = subprocess.run(argv, env=dict(env, SLURM_CONF=cluster.env["SLURM_CONF"]), cwd=work,
                             capture_output=True, text=True, timeout=ARRAY_TIMEOUT,
                             preexec_fn=end_with_parent)
    except subprocess.TimeoutExpired:
        raise ClusterError(f"the array did not end within {ARRAY_TIMEOUT} s\n"
                           f"squeue:\n{cluster.query(['squeue'])}\n{cluster.logs()}")
    job = re.search(r"Submitted batch job (\d+)", out.stdout)
    if not job:
        raise ClusterError(f"{' '.join(argv)}: no job submitted (status {out.returncode}): "
                           f"{out.stdout}{out.stderr}\n{cluster.logs()}")
    return out.returncode, job.group(1)


def check_array(checks, cluster, job, status, rows, by_hand, results, work, label):
    """The tasks of one array against the runs by hand."""
    expected = 1 if any(run.status != 0 for run in by_hand) else 0
    checks.expect(status == expected, f"{label}: sbatch --wait ended with status {status}, not {expected}")
    states = cluster.task_states(job)
    for task, ((line, row), (st, result, log)) in enumerate(zip(rows, by_hand), start=1):
        name = f"{row['star']}/{row['result']}"
        state = states.get(task)
        out_file = work / f"slurm-{job}_{task}.out"
        if st == 0:
            checks.expect(state == ("COMPLETED", "0:0"),
                          f"{label}: task {task} ({name}) is {state}, not COMPLETED with 0:0: {tail(out_file)}")
            for mine, theirs in ((result, results / row["star"] / row["result"]),
                                 (log, results / row["star"] / f"{row['result']}.log")):
                checks.expect(theirs.is_file() and theirs.read_bytes() == mine.read_bytes(),
                              f"{label}: {theirs} is not byte for byte what wavepick wrote by hand ({mine})")
        else:
            checks.expect(state is not None and state[0] == "FAILED" and state[1] == "1:0",
                          f"{label}: task {task} ({name}), whose wavepick run fails, is {state}, not FAILED 1:0")
            message = f"wavepick-batch: row {line} (star {row['star']}, {row['result']}): FAILED, wavepick status {st}"
            checks.expect(out_file.is_file() and message in out_file.read_text(errors="replace"),
                          f"{label}: {out_file} does not report the failed row ({message}): {tail(out_file)}")
            checks.expect(not (results / row["star"] / row["result"]).exists(),
                          f"{label}: the failed row {name} left a result in {results}")


def page_rows(path):
    """The rows of a review page (its table body): what a run of the table decides."""
    text = path.read_text()
    return text[text.index("<tbody>"):text.index("</tbody>")]


def readme_cluster_commands():
    """The block of README.md that runs a table on a Slurm cluster, as it stands there; the
    one of examples/batch/README.md must be the same commands."""
    found = []
    for readme in (HERE.parents[1] / "README.md", HERE.parents[1] / "examples" / "batch" / "README.md"):
        blocks = [b for b in re.findall(r"```sh\n(.*?)```", readme.read_text(), re.S)
                  if "sbatch --wait --array" in b]
        if not blocks:
            raise ClusterError(f"{readme} has no block of commands with sbatch --wait --array")
        found.append(blocks[0])
    if found[0] != found[1]:
        raise ClusterError(f"the cluster commands of README.md and examples/batch/README.md differ:\n"
                           f"{found[0]}\n{found[1]}")
    return found[0]


def check_ironsift_array(checks, cluster, batch, script, examples, ironsift, env, work):
    """README's cluster commands, exactly as they stand, in a clone made of links to the built
    programs with the ironsift example table as jobs.csv and /shared/ below the scratch
    folder; the summary and page --status makes there against a local run of the table."""
    commands = readme_cluster_commands().replace("/shared/", f"{work}/shared/")
    clone = work / "clone"
    for link, target in (("scripts/wavepick-batch", batch), ("build/release/ironsift/ironsift", ironsift),
                         ("build/release/wavepick/wavepick", work / "bin" / "wavepick")):
        (clone / link).parent.mkdir(parents=True, exist_ok=True)
        (clone / link).symlink_to(target)
    (clone / "examples" / "batch").mkdir(parents=True)
    shutil.copy2(script, clone / "examples" / "batch" / "slurm-array.sh")
    shutil.copy2(examples / "batch" / "ironsift.csv", clone / "jobs.csv")
    stars = work / "shared" / "survey" / "stars"
    stars.mkdir(parents=True)
    for name in ("params.dat", "HD123.wdt", "HD123.abd", "SUN.abd"):
        shutil.copy2(examples / name, stars / name)
    (work / "shared" / "velko").symlink_to(env["VELKO"])
    out = subprocess.run(["bash", "-c", commands], cwd=clone, env=dict(env, SLURM_CONF=cluster.env["SLURM_CONF"]),
                         capture_output=True, text=True, timeout=ARRAY_TIMEOUT + 60, preexec_fn=end_with_parent)
    print(f"README's cluster commands on the ironsift table ended with status {out.returncode}")
    checks.expect(out.returncode == 0, f"README's cluster commands ended with status {out.returncode}:\n"
                                       f"{commands}\n{out.stdout}{out.stderr}\n{cluster.logs()}")
    results = work / "shared" / "survey" / "results"
    (work / "ibin").mkdir()
    (work / "ibin" / "ironsift").symlink_to(ironsift)
    local = subprocess.run([batch, "--runs", str(work / "lruns"), "--results", str(work / "lresults"),
                            "--stars", str(stars), str(clone / "jobs.csv")],
                           env=dict(env, PATH=f"{work / 'ibin'}:{env['PATH']}"),
                           capture_output=True, text=True, timeout=120)
    checks.expect(local.returncode == 0, f"the local run of the ironsift table: {local.stdout}{local.stderr}")
    for name in ("summary.csv", "index.html"):
        if not checks.expect((results / name).is_file(), f"no {name} after README's cluster commands"):
            return
    checks.expect((results / "summary.csv").read_text() == (work / "lresults" / "summary.csv").read_text(),
                  f"summary.csv of the array differs from the local run's:\n"
                  f"{(results / 'summary.csv').read_text()}\n{(work / 'lresults' / 'summary.csv').read_text()}")
    checks.expect(page_rows(results / "index.html") == page_rows(work / "lresults" / "index.html"),
                  "the rows of index.html after the array differ from the local run's")


def main():
    if len(sys.argv) != 6:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    batch, wavepick, suite, examples, ironsift = (Path(a).resolve() for a in sys.argv[1:])
    if os.geteuid() != 0:
        print("SKIP: the Slurm daemons need root here (slurmd starts the tasks as the user who "
              "submits them); run the test as root")
        return SKIP
    missing = [p for p in SLURM_PROGRAMS if shutil.which(p) is None]
    if missing:
        print(f"FAIL: not installed: {' '.join(missing)} (scripts/install-deps installs slurm-wlm and munge)",
              file=sys.stderr)
        return 1

    # Ended from outside (CTest's timeout, ^C): the cleanup below still runs.
    signal.signal(signal.SIGTERM, lambda signum, _: sys.exit(f"ended by signal {signum}; daemons stopped"))
    checks = Checks()
    # munged's socket path has to fit a Unix socket address (108 bytes).
    short_tmp = None if len(tempfile.gettempdir()) < 60 else "/tmp"
    scratch = Path(tempfile.mkdtemp(prefix="slurm-cluster-", dir=short_tmp))
    try:
        scratch.chmod(0o755)  # munged's socket must be reachable through every folder above it
        work = scratch / "work"
        velko = work / "velko"
        shutil.copytree(examples / "velko", velko, symlinks=True)
        (velko / "exefiles").mkdir(exist_ok=True)
        for program in SUITE_PROGRAMS:
            shutil.copy2(suite / program, velko / "exefiles" / program)
        (work / "bin").mkdir()
        (work / "bin" / "wavepick").symlink_to(wavepick)
        env = dict(clean_environment(), VELKO=str(velko),
                   PATH=f"{velko / 'exefiles'}:{work / 'bin'}:{os.environ.get('PATH', '/usr/bin:/bin')}")

        rows = read_table(TABLE)
        by_hand = [run_by_hand(work, row, env) for _, row in rows]
        # The sample must give both kinds of rows, or the checks below prove little.
        good = [run for run in by_hand if run.status == 0]
        if not good or len(good) == len(by_hand) or any(run.result.stat().st_size == 0 for run in good):
            checks.fail(f"the sample table {TABLE} no longer has both rows that select lines and a row that "
                        f"fails: statuses {[run.status for run in by_hand]}")
            return 1

        runs, results = work / "runs", work / "results"
        array_env = dict(env, WAVEPICK_BATCH=str(batch), WAVEPICK_DIR=str(work / "bin"),
                         RUNS=str(runs), RESULTS=str(results))
        script = examples / "batch" / "slurm-array.sh"
        with Cluster(examples / "batch" / "slurm-one-node.sh", scratch / "slurm",
                     clean_environment()) as cluster:
            status, job = submit_array(cluster, batch, script, TABLE, array_env, work)
            print(f"job array {job} on node {cluster.node}: sbatch --wait ended with status {status}")
            check_array(checks, cluster, job, status, rows, by_hand, results, work, "first array")

            # After the array, --status names the failed rows ...
            out = subprocess.run([batch, "--status", "--runs", str(runs), "--results", str(results), str(TABLE)],
                                 env=env, capture_output=True, text=True, timeout=60)
            for task, ((line, row), run) in enumerate(zip(rows, by_hand), start=1):
                listed = re.search(rf"^row {task} \(line {line}\): (.*)$", out.stdout, re.M)
                if run.status != 0:
                    checks.expect(listed and listed.group(1).startswith(f"{row['star']} {row['result']}: failed"),
                                  f"--status after the array does not list row {line} as failed: {out.stdout}")
                else:
                    checks.expect(not listed, f"--status after the array lists row {line}, which is done: "
                                              f"{out.stdout}")
            checks.expect(out.returncode == 1, f"--status with a failed row ended with {out.returncode}, not 1")

            # ... and the same array again runs only those: the others end at
            # once, their runs and results untouched.
            done = [d for (_, row), run in zip(rows, by_hand) if run.status == 0
                    for d in (runs / row["star"] / row["result"], results / row["star"])]
            before = snapshot(*done)
            status, job = submit_array(cluster, batch, script, TABLE, array_env, work)
            print(f"job array {job} (the same again): sbatch --wait ended with status {status}")
            check_array(checks, cluster, job, status, rows, by_hand, results, work, "second array")
            checks.expect(snapshot(*done) == before,
                          "the second array touched the runs or results of rows that were done")
            check_ironsift_array(checks, cluster, batch, script, examples, ironsift, env, work)
    except ClusterError as e:
        checks.fail(str(e))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if checks.failures == 0:
        print("all checks passed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
