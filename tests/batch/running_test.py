"""Running one row with a real program (a stand-in script per case): what its status, output and
files make of the row (done, empty, failed), what is installed in the results and what the stamp
keeps."""

import json
import os
import tempfile
import unittest
from pathlib import Path

from wavepick_batch.base import Settings
from wavepick_batch.rows import Row
from wavepick_batch.running import run_row
from wavepick_batch.table import WAVEPICK
from wavepick_batch.wavepick_rows import WAVEPICK_NOTHING_SELECTED

VALUES = {"star": "HD123", "model": "m0", "xi": "1.2", "abund": "7.50", "w1": "5000",
          "w2": "5050", "code": "26.00", "ewmin": "10.0", "result": "fe1.sel"}
# The stand-in's lines: make the model and the result ($4 is the model, $8 the result).
MAKES_BOTH = 'echo model >"$4"; echo line >"$8"\n'


class WavepickRow(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = Path(folder.name)
        (self.root / "velko" / "kbgfdos").mkdir(parents=True)
        self.program = self.root / "wavepick"
        self.settings = Settings(runs=str(self.root / "runs"), results=str(self.root / "results"),
                                 velko=str(self.root / "velko"), wavepick=str(self.program))
        self.row = Row(WAVEPICK, 2, 1, dict(VALUES))

    def run_with(self, script: str):
        self.program.write_text("#!/bin/sh\n" + script)
        self.program.chmod(0o755)
        return run_row(self.row, self.settings)

    def test_what_the_program_leaves_makes_the_row(self) -> None:
        results = self.root / "results" / "HD123"
        cases = [  # (the stand-in, state, status, report line, message, result installed)
            (MAKES_BOTH + "echo 'n_total = 273'; echo 'nselect = 31'\n", "done", 0,
             "row 2: HD123 26.00 5000-5050: 31 of 273 lines selected -> HD123/fe1.sel", "",
             "line\n"),
            (MAKES_BOTH + "echo 'n_total = 273'; echo 'nselect = 0'; echo 'few lines' >&2\n",
             "empty", 0,
             "row 2: HD123 26.00 5000-5050: 0 of 273 lines selected -> HD123/fe1.sel (empty)",
             "wavepick-batch: row 2 (star HD123, fe1.sel): wavepick warned: few lines (console "
             "output: {run}/fe1.sel.log)", "line\n"),
            # a range that holds no line: no width, no model, no OUTPUT, a status of its own
            (f"echo 'n_total = 0'; echo 'no line is selected; fe1.sel is left as it was' >&2\n"
             f"exit {WAVEPICK_NOTHING_SELECTED}\n", "empty", 0,
             "row 2: HD123 26.00 5000-5050: 0 of 0 lines selected -> HD123/fe1.sel (empty)",
             "wavepick-batch: row 2 (star HD123, fe1.sel): wavepick warned: no line is selected; "
             "fe1.sel is left as it was (console output: {run}/fe1.sel.log)", ""),
            ("echo '===='; echo 'could not start \"width\"' >&2; exit 1\n", "failed", 1, "",
             "wavepick-batch: row 2 (star HD123, fe1.sel): FAILED, wavepick status 1: could not "
             "start \"width\" (console output: {run}/fe1.sel.log)", None),
            ('echo line >"$8"\n', "failed", 125, "",
             "wavepick-batch: row 2 (star HD123, fe1.sel): FAILED: no model m0: it is not in the "
             "models directory (--models) and wavepick did not make it (console output: "
             "{run}/fe1.sel.log)", None),
            ('kill -TERM $$\n', "failed", 143, "",
             "wavepick-batch: row 2 (star HD123, fe1.sel): FAILED, wavepick status 143 (signal "
             "15) (console output: {run}/fe1.sel.log)", None),
        ]
        run = f"{self.settings.runs}/HD123/fe1.sel"
        for script, state, status, line, message, installed in cases:
            with self.subTest(script=script):
                for stale in results.glob("*"):
                    stale.unlink()
                outcome = self.run_with(script)
                self.assertEqual((outcome.state, outcome.status, outcome.line, outcome.message),
                                 (state, status, line, message.format(run=run)))
                stamp = json.loads(Path(run, "batch-run.done").read_text())
                self.assertEqual((stamp["state"], stamp["status"]), (state, status))
                if installed is None:
                    self.assertEqual(stamp["outputs"], {})
                    self.assertFalse((results / "fe1.sel").exists())
                else:
                    self.assertEqual((results / "fe1.sel").read_text(), installed)
                    self.assertEqual(sorted(stamp["outputs"]), [f"{results}/fe1.sel",
                                                                f"{results}/fe1.sel.log"])

    def test_a_row_starts_in_a_fresh_run_directory(self) -> None:
        run = Path(self.settings.runs, "HD123", "fe1.sel")
        run.mkdir(parents=True)
        (run / "lines.tmp").write_text("left by an earlier run\n")
        outcome = self.run_with(MAKES_BOTH + 'ls >&2\n')
        self.assertEqual(outcome.state, "done")
        self.assertEqual(sorted(Path(run, "stderr.txt").read_text().split()),
                         ["fe1.sel", "fe1.sel.log", "m0", "stderr.txt"])


if __name__ == "__main__":
    unittest.main()
