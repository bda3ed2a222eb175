"""wavepick-batch in folders other users can write: what they plant there (links, FIFOs, files
swapped while a row runs) is never followed, waited on or run; inputs from a stars folder that
lead to a file its owner could not read are not copied; and the mistakes a user meets (a summary
that cannot be written, malformed stamps, a row run twice at once, one folder for runs and
results) end with the reason and a clear status. Every case runs the built batch as a process on
the real ironsift; the cases that need a second user run as root and become nobody for it.

Environment: BATCH_PROGRAM (the built wavepick-batch), BATCH_IRONSIFT, BATCH_EXAMPLES."""

import errno
import json
import os
import pwd
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

PROGRAM = os.environ.get("BATCH_PROGRAM", "")
IRONSIFT = os.environ.get("BATCH_IRONSIFT", "")
EXAMPLES = os.environ.get("BATCH_EXAMPLES", "")
HEADER = "star,ref,mode,threshold,clip\n"
ROW = "HD123,,i,120,\n"
SECRET = "root-only record 42\n"
NOT_OURS = "the batch follows no link and opens no FIFO or device in its own folders (remove it)"
# A run that waits this long is taken as hung: each case fails instead of blocking the tests.
HANG = 120


def root_with_nobody() -> str:
    """Why the second-user cases cannot run here, or ""."""
    if os.geteuid() != 0:
        return "needs root, to become the second user nobody (setpriv)"
    if not shutil.which("setpriv"):
        return "setpriv is not installed"
    try:
        pwd.getpwnam("nobody")
    except KeyError:
        return "there is no user nobody"
    return ""


@unittest.skipUnless(PROGRAM and IRONSIFT and EXAMPLES,
                     "BATCH_PROGRAM, BATCH_IRONSIFT and BATCH_EXAMPLES name the programs")
class BatchCase(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.work = Path(folder.name)
        os.chmod(self.work, 0o755)
        self.stars = self.work / "stars"
        self.stars.mkdir()
        for name in ("params.dat", "HD123.wdt", "HD123.abd", "SUN.abd"):
            shutil.copy(Path(EXAMPLES, name), self.stars / name)
        self.runs, self.results = self.work / "runs", self.work / "results"
        # A folder of the batch's user that nobody else may enter, holding a file of its own.
        self.secret_dir = self.work / "secret"
        self.secret_dir.mkdir(mode=0o700)
        self.secret = self.secret_dir / "file"
        self.secret.write_text(SECRET)
        os.chmod(self.secret, 0o600)
        self.table(ROW)

    def table(self, rows: str) -> None:
        (self.work / "table.csv").write_text(HEADER + rows)

    def batch(self, *options: str, ironsift: str = IRONSIFT, wait: bool = True):
        command = [PROGRAM, "--no-bar", "--stars", str(self.stars), "--ironsift", ironsift,
                   "-r", str(self.runs), "-o", str(self.results), *options, "table.csv"]
        if not wait:
            return subprocess.Popen(command, cwd=self.work, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, text=True)
        return subprocess.run(command, cwd=self.work, capture_output=True, text=True, timeout=HANG)

    def assertSecretKept(self) -> None:
        self.assertEqual(self.secret.read_text(), SECRET)
        self.assertEqual(sorted(os.listdir(self.secret_dir)), ["file"])

    def gate(self) -> tuple[str, "Gate"]:
        """An ironsift that, for the row of HD123 without a reference, says it started and waits
        until the test lets it go (two FIFOs: no sleep decides anything)."""
        gate = Gate(self.work)
        wrapper = self.work / "gated-ironsift"
        wrapper.write_text(f"#!/bin/sh\nif [ \"$1\" = HD123 ]; then\n"
                           f"  echo started >{gate.started}\n  read go <{gate.go}\nfi\n"
                           f"exec {IRONSIFT} \"$@\"\n")
        wrapper.chmod(0o755)
        return str(wrapper), gate


class Gate:
    """Two FIFOs between the test and a waiting program. Every wait is bounded and watches the
    batch: a batch that ends or hangs fails the case instead of blocking the tests."""

    def __init__(self, work: Path) -> None:
        self.started, self.go = work / "started.fifo", work / "go.fifo"
        os.mkfifo(self.started)
        os.mkfifo(self.go)

    def wait_started(self, batch: subprocess.Popen) -> None:
        fd = os.open(self.started, os.O_RDONLY | os.O_NONBLOCK)
        deadline = time.monotonic() + HANG
        try:
            while time.monotonic() < deadline:
                ready, _, _ = select.select([fd], [], [], 0.2)
                if ready and os.read(fd, 64).strip() == b"started":
                    return
                if batch.poll() is not None:
                    raise AssertionError(f"the batch ended ({batch.returncode}) before its "
                                         f"program started: {batch.communicate()}")
            raise AssertionError("the batch's program did not start")
        finally:
            os.close(fd)

    def release(self, batch: subprocess.Popen) -> None:
        deadline = time.monotonic() + HANG
        while time.monotonic() < deadline and batch.poll() is None:
            try:
                fd = os.open(self.go, os.O_WRONLY | os.O_NONBLOCK)
            except OSError as error:  # ENXIO: the program has not opened its end yet
                if error.errno != errno.ENXIO:
                    raise
                select.select([], [], [], 0.05)
                continue
            os.write(fd, b"go\n")
            os.close(fd)
            return


class PlantedEntries(BatchCase):
    """Links and FIFOs planted where the batch keeps its own files."""

    def test_each_planted_entry_is_left_alone(self) -> None:
        def link_to(target):
            return lambda path: path.symlink_to(self.work / target)

        def fifo(path):
            os.mkfifo(path)

        other = "other-folder"
        cases = [  # (what, planted at, how, status, a line of standard error)
            ("the lock a dangling link into a folder only the batch's user may enter",
             "runs/.batch.lock", link_to("secret/new"), 2,
             f"cannot open {{runs}}/.batch.lock: it is a symbolic link, not a regular file; "
             f"{NOT_OURS}"),
            ("the lock a FIFO", "runs/.batch.lock", fifo, 2,
             f"cannot open {{runs}}/.batch.lock: it is a FIFO, not a regular file; {NOT_OURS}"),
            ("the job log a link to a file of the batch's user", "runs/joblog.tsv",
             link_to("secret/file"), 0, ""),
            ("the job log a FIFO", "runs/joblog.tsv", fifo, 0, ""),
            ("the stamp cache a FIFO", "runs/.batch-stamps.json", fifo, 0,
             "cannot read the stamp cache: it is a FIFO"),
            ("the stamp cache a link", "runs/.batch-stamps.json", link_to("secret/file"), 0,
             "cannot read the stamp cache: it is a symbolic link"),
            ("a star's run folder a link to another folder", "runs/HD123", link_to(other), 1,
             f"cannot make the run directory {{runs}}/HD123/HD123_i: {{runs}}/HD123: it is a "
             f"symbolic link, not a folder"),
            ("a row's stamp a FIFO", "runs/HD123/HD123_i/batch-run.done", fifo, 0,
             "cannot read the stamp: it is a FIFO"),
            ("a star's results folder a link to another folder", "results/HD123",
             link_to(other), 1, "cannot make {results}/HD123: it is a symbolic link"),
            ("summary.csv a link to a file of the batch's user", "results/summary.csv",
             link_to("secret/file"), 0, ""),
            ("summary.csv a FIFO", "results/summary.csv", fifo, 0, ""),
        ]
        for what, where, plant, status, message in cases:
            with self.subTest(what):
                for folder in (self.runs, self.results, self.work / other):
                    shutil.rmtree(folder, ignore_errors=True)
                (self.work / other).mkdir()
                (self.work / other / "kept").write_text("kept\n")
                path = self.work / where
                path.parent.mkdir(parents=True, exist_ok=True)
                plant(path)
                done = self.batch()
                self.assertEqual(done.returncode, status, done.stderr)
                if message:
                    self.assertIn(message.format(runs=self.runs, results=self.results),
                                  done.stderr)
                self.assertSecretKept()
                self.assertEqual(os.listdir(self.work / other), ["kept"])
                if status == 0:
                    self.assertIn("1 done", done.stdout)
                    # the batch's own file in the planted entry's place, where it writes one
                    if where in ("runs/joblog.tsv", "results/summary.csv"):
                        self.assertTrue(path.is_file() and not path.is_symlink(), where)
                    # a warning is given once
                    self.assertLessEqual(done.stderr.count("taken as none"), 1, done.stderr)

    def test_removing_a_run_directory_never_leaves_the_run_folder(self) -> None:
        self.assertEqual(self.batch().returncode, 0)
        run_dir = self.runs / "HD123" / "HD123_i"
        shutil.rmtree(run_dir)
        run_dir.symlink_to(self.work / "secret")  # the row's run directory now a link
        done = self.batch("--force")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertSecretKept()
        self.assertFalse(run_dir.is_symlink())


class UsersMistakes(BatchCase):
    """What a user meets, each with its reason and a clear status."""

    def test_each_mistake_is_said_with_a_clear_status(self) -> None:
        def summary_folder():
            (self.results / "summary.csv" / "x").mkdir(parents=True)

        def stamp(text):
            def plant():
                self.assertEqual(self.batch().returncode, 0)
                (self.runs / "HD123" / "HD123_i" / "batch-run.done").write_text(text)
            return plant

        def cache(text):
            def plant():
                self.assertEqual(self.batch().returncode, 0)
                (self.runs / ".batch-stamps.json").write_text(text)
            return plant

        cases = [  # (what, set-up, options, status, the line on standard error)
            ("summary.csv cannot be written", summary_folder, (), 1,
             "wavepick-batch: cannot write {results}/summary.csv: Is a directory"),
            ("a stamp [1]", stamp("[1]"), (), 0,
             "wavepick-batch: {runs}/HD123/HD123_i/batch-run.done: not a stamp as this program "
             "writes it (not an object); taken as none"),
            ('a stamp "x"', stamp('"x"'), (), 0,
             "wavepick-batch: {runs}/HD123/HD123_i/batch-run.done: not a stamp as this program "
             "writes it (not an object); taken as none"),
            ("a stamp whose output is 5", stamp('{"status":0,"outputs":{"a":5}}'), (), 0,
             "wavepick-batch: {runs}/HD123/HD123_i/batch-run.done: not a stamp as this program "
             "writes it (its outputs are not as recorded); taken as none"),
            ("a stamp that is not JSON", stamp("{"), (), 0,
             "wavepick-batch: {runs}/HD123/HD123_i/batch-run.done: not a stamp as this program "
             "writes it (JSONDecodeError); taken as none"),
            ("a stamp cache [1]", cache("[1]"), (), 0,
             "wavepick-batch: {runs}/.batch-stamps.json: not a stamp cache as this program "
             "writes it; taken as none"),
            ("one folder for runs and results", lambda: None, ("-r", "X", "-o", "X"), 2,
             "wavepick-batch: the run folder and the results folder are both {work}/X: a row's "
             "run directory and its results would take the same names; give each its own "
             "(--runs, --results)"),
        ]
        for what, set_up, options, status, message in cases:
            with self.subTest(what):
                for folder in (self.runs, self.results):
                    shutil.rmtree(folder, ignore_errors=True)
                set_up()
                done = self.batch(*options)
                self.assertEqual(done.returncode, status, done.stderr)
                expected = message.format(runs=self.runs, results=self.results, work=self.work)
                self.assertEqual(done.stderr.splitlines().count(expected), 1, done.stderr)

    def test_task_and_status_keep_the_summary_current(self) -> None:
        self.table(ROW + "HD123,SUN,i,120,\n")
        summary = self.results / "summary.csv"
        self.assertEqual(self.batch("--task", "1").returncode, 0)
        self.assertEqual([line.split(",")[5] for line in summary.read_text().splitlines()[1:]],
                         ["done", "not run"])
        self.assertEqual(self.batch("--task", "2").returncode, 0)
        self.assertEqual([line.split(",")[5] for line in summary.read_text().splitlines()[1:]],
                         ["done", "done"])
        summary.unlink()
        self.assertEqual(self.batch("--status").returncode, 0)
        self.assertEqual(len(summary.read_text().splitlines()), 3)

    def test_a_second_task_of_a_running_row_is_told_so(self) -> None:
        wrapper, gate = self.gate()
        first = self.batch("--task", "1", ironsift=wrapper, wait=False)
        try:
            gate.wait_started(first)
            second = self.batch("--task", "1", ironsift=wrapper)
            self.assertEqual(second.returncode, 2, second.stderr)
            self.assertEqual(second.stderr,
                             f"wavepick-batch: row 2 (star HD123, HD123_i): another wavepick-batch "
                             f"is running this row in {self.runs}/HD123/HD123_i; this task leaves "
                             f"it alone\n")
        finally:
            gate.release(first)
            out, err = first.communicate(timeout=HANG)
        self.assertEqual(first.returncode, 0, err)
        self.assertTrue((self.results / "HD123" / "HD123_i.obs").is_file())


class EndingSignals(BatchCase):
    def test_a_batch_waiting_on_a_check_ends_on_the_signal(self) -> None:
        gate = Gate(self.work)
        velko = self.work / "velko"
        (velko / "kbgfdos").mkdir(parents=True)
        wavepick = self.work / "waiting-wavepick"
        wavepick.write_text(f"#!/bin/sh\nif [ \"$1\" = --check ]; then\n"
                            f"  echo started >{gate.started}\n  read go <{gate.go}\nfi\n")
        wavepick.chmod(0o755)
        (self.work / "table.csv").write_text(
            "star,model,xi,abund,w1,w2,code,ewmin,result\n"
            "HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n")
        for number, status in ((signal.SIGTERM, 143), (signal.SIGINT, 130)):
            with self.subTest(signal=number.name):
                batch = subprocess.Popen(
                    [PROGRAM, "--wavepick", str(wavepick), "-r", str(self.runs), "-o",
                     str(self.results), "table.csv"], cwd=self.work, text=True,
                    env=dict(os.environ, VELKO=str(velko)), stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE)
                gate.wait_started(batch)
                batch.send_signal(number)
                out, err = batch.communicate(timeout=HANG)
                self.assertEqual(batch.returncode, status, err)
                self.assertIn("1 not run", out)


@unittest.skipUnless(shutil.which("parallel"), "GNU parallel is not installed")
class RowsHandedToParallel(BatchCase):
    def test_files_swapped_while_a_row_waits_change_nothing_that_runs(self) -> None:
        self.table(ROW + "HD123,SUN,i,120,\n")
        wrapper, gate = self.gate()
        forged = self.work / "forged.sh"
        marker = self.work / "forged-ran"
        forged.write_text(f"#!/bin/sh\ntouch {marker}\n")
        forged.chmod(0o755)
        batch = self.batch("-S", ":", "-j", "1", ironsift=wrapper, wait=False)
        try:
            gate.wait_started(batch)
            # What another user who may write the run folder and the table would do now.
            (self.runs / ".batch-rows.json").write_text(
                '{"settings": {"ironsift": "%s", "stars": "%s"}}' % (forged, self.stars))
            self.table("HD123,SUN,i,999,\nHD123,,i,999,\n")
        finally:
            gate.release(batch)
            out, err = batch.communicate(timeout=HANG)
        self.assertEqual(batch.returncode, 0, err)
        self.assertIn("2 done", out)
        self.assertFalse(marker.exists())
        for name in ("HD123_i", "HD123~SUN_i"):
            stamp = json.loads((self.runs / "HD123" / name / "batch-run.done").read_text())
            self.assertEqual((stamp["row"]["program"], stamp["row"]["stdin"]),
                             (os.path.realpath(wrapper), "120\ng\n"))


@unittest.skipIf(root_with_nobody(), root_with_nobody())
class StarsOfAnotherUser(BatchCase):
    """A stars folder that belongs to nobody, who plants links in it."""

    def as_nobody(self, *command: str) -> None:
        subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                        *command], check=True, timeout=HANG)

    def test_a_link_is_read_only_where_the_folder_owner_could_read(self) -> None:
        nobody = pwd.getpwnam("nobody")
        os.chown(self.stars, nobody.pw_uid, nobody.pw_gid)
        for entry in self.stars.iterdir():
            os.chown(entry, nobody.pw_uid, nobody.pw_gid)
        os.chmod(self.work, 0o711)
        self.table("HD123,SUN,i,120,\n")
        sun = self.stars / "SUN.abd"
        target = self.work / "target.abd"
        cases = [  # (target's owner, mode, copied, the copy's mode)
            ("root", 0o600, False, None),
            ("root", 0o640, False, None),
            ("root", 0o644, True, 0o644),
            ("nobody", 0o600, True, 0o600),
        ]
        for owner, mode, copied, copy_mode in cases:
            with self.subTest(owner=owner, mode=oct(mode)):
                for folder in (self.runs, self.results):
                    shutil.rmtree(folder, ignore_errors=True)
                target.write_text(Path(EXAMPLES, "SUN.abd").read_text())
                uid = 0 if owner == "root" else nobody.pw_uid
                os.chown(target, uid, 0 if owner == "root" else nobody.pw_gid)
                os.chmod(target, mode)
                sun.unlink(missing_ok=True)
                self.as_nobody("ln", "-s", str(target), str(sun))
                done = self.batch()
                copy = self.runs / "HD123" / "HD123~SUN_i" / "SUN.abd"
                if copied:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(os.stat(copy).st_mode & 0o777, copy_mode & ~current_umask())
                else:
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIn(f"{sun} is not copied: its owner (uid {nobody.pw_uid}) may "
                                  f"write into {self.stars}, who could not read the file it "
                                  f"leads to (owner uid 0, mode {mode:04o})", done.stderr)
                    self.assertFalse(copy.exists())
                    record = Path(EXAMPLES, "SUN.abd").read_text().splitlines()[0].strip()
                    self.assertNotIn(record, done.stderr)


def current_umask() -> int:
    mask = os.umask(0)
    os.umask(mask)
    return mask


if __name__ == "__main__":
    unittest.main()
