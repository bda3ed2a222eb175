#!/usr/bin/env python3
"""The survey files of a whole batch, run by the built wavepick-batch: summary.csv with its
survey columns and flags, the console line of each ironsift row, provenance.json, index.html,
--thresholds, and --status, which makes them again and names rows by their data-row number.

The rows run a stand-in ironsift that writes what a run writes (.obs, .del, the picture) and,
with --stats, the statistics file that the star's own .abd holds (a recipe written here),
so that each flag can be set on purpose. The statistics of a real ironsift are checked by the
ironsift rows test.

  BATCH_PROGRAM=build/.../wavepick-batch survey_test.py
"""

import csv
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BATCH = os.environ.get("BATCH_PROGRAM", str(Path(__file__).resolve().parents[2] / "scripts" / "wavepick-batch"))
HEADER = "kind,species,when,name,value,error,line,wavelength,reason,round,distance"

STAND_IN = r'''#!/usr/bin/env python3
import os, sys
if sys.argv[1:] == ["--version"]:
    print("ironsift 9.9 (stand-in)")
    sys.exit(0)
star = sys.argv[1].split("/")[0]
stats = sys.argv[sys.argv.index("--stats") + 1] if "--stats" in sys.argv else None
recipe = open(star + ".abd").read()
sys.stdin.read()
open(star + ".obs", "w").write("obs\n")
open(star + ".del", "w").write("del\n")
device = os.environ.get("PGPLOT_DEV", "")
if device:
    open(device.split("/")[0], "wb").write(b"\x89PNG\r\n\x1a\n")
if stats:
    open(stats, "w").write(recipe)
print("Fe I: n 40, mean 7.500, sigma 0.100, slope 0.00100 +- 0.00200 per eV", file=sys.stderr)
'''


def recipe(fe1=(40, 38), fe2=(12, 12), balance=("0.01", "0.03"), t=("0.5", "0.2"), lost=(2, 0)):
    lines = [HEADER, "run,,,mode,c,", "run,,,version,ironsift 1.0.0,"]
    for species, (before, after), slope_t in (("Fe I", fe1, t[0]), ("Fe II", fe2, t[1])):
        lines += [f"stats,{species},before,n,{before},", f"stats,{species},after,n,{after},",
                  f"stats,{species},after,slope,0.001,0.002", f"stats,{species},after,slope_t,{slope_t},"]
    lines.append(f"balance,,after,feii_minus_fei,{balance[0]},{balance[1]}")
    for species, count in (("Fe I", lost[0]), ("Fe II", lost[1])):
        lines += [f"rejected,{species},,,,,{100 + k},5000.{k},clip,1,3.5" for k in range(count)]
    return "\n".join(lines) + "\n"


STARS = {  # star: (its statistics, its flags with the default thresholds)
    "CLEAN": (recipe(), ""),
    "OFFSET": (recipe(balance=("0.20", "0.04")), "fe-balance"),
    "TREND": (recipe(t=("-4.1", "0.3")), "ep-slope"),
    "POOR": (recipe(fe2=(6, 4), lost=(0, 2)), "few-fe2;many-lost"),
}


class Survey(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        work = cls.work = Path(cls.scratch.name)
        (work / "bin").mkdir()
        (work / "bin" / "ironsift").write_text(STAND_IN)
        (work / "bin" / "ironsift").chmod(0o755)
        (work / "stars").mkdir()
        (work / "stars" / "params.dat").write_text("params\n")
        for star, (text, _) in STARS.items():
            (work / "stars" / f"{star}.abd").write_text(text)
        table = "star,ref,mode,threshold,clip\n# a comment line: rows and lines differ\n"
        table += "".join(f"{star},,c,,2.5\n" for star in STARS) + "MISSING,,c,,\n"
        (work / "table.csv").write_text(table)
        (work / "stars" / "MISSING.abd").write_text("not a statistics file\n")
        cls.env = dict(os.environ, PATH=f"{work / 'bin'}:{os.environ['PATH']}")
        cls.run_out = cls.batch("--stars", "stars", "table.csv")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @classmethod
    def batch(cls, *args):
        return subprocess.run([BATCH, *args], cwd=cls.work, env=cls.env, capture_output=True,
                              text=True, timeout=120)

    def summary(self, folder="results"):
        with open(self.work / folder / "summary.csv", newline="") as handle:
            return {row["star"]: row for row in csv.DictReader(handle)}

    def test_flags_and_columns(self):
        self.assertEqual(self.run_out.returncode, 0, self.run_out.stderr)
        rows = self.summary()
        for star, (_, flags) in STARS.items():
            with self.subTest(star):
                self.assertEqual(rows[star]["flags"], flags)
                self.assertEqual(rows[star]["screening"], "batch")
        # Lines per species from the file where ironsift printed none (here: the stand-in).
        self.assertEqual([rows["POOR"][k] for k in ("fe1_n_before", "fe2_n_before", "fe2_n_after")],
                         ["40", "6", "4"])
        self.assertEqual([rows["OFFSET"][k] for k in ("feii_minus_fei", "feii_minus_fei_err",
                                                      "fe1_lost", "fe2_lost", "fe1_slope_t_after")],
                         ["0.20", "0.04", "2", "0", "0.5"])
        # The row whose file is not a statistics file: said once, its columns left empty.
        self.assertEqual((rows["MISSING"]["flags"], rows["MISSING"]["fe1_lost"]), ("", ""))
        self.assertIn("MISSING_c.stats.csv: the first line is not the header", self.run_out.stderr)

    def test_console_lines_give_the_numbers(self):
        self.assertIn("row 6: POOR mode c -> POOR/POOR_c.obs: Fe I 38 of 40, Fe II 4 of 6, "
                      "Fe II - Fe I 0.01 +- 0.03, flags few-fe2;many-lost", self.run_out.stdout)
        self.assertIn("row 3: CLEAN mode c -> CLEAN/CLEAN_c.obs: Fe I 38 of 40, Fe II 12 of 12, "
                      "Fe II - Fe I 0.01 +- 0.03, no flags", self.run_out.stdout)

    def test_provenance_and_page(self):
        made = json.loads((self.work / "results" / "provenance.json").read_text())
        self.assertEqual(made["table_sha256"],
                         hashlib.sha256((self.work / "table.csv").read_bytes()).hexdigest())
        self.assertEqual(made["thresholds"], {"balance_errors": "3", "slope_t": "3",
                                              "min_fe2_lines": "5", "max_lost_percent": "20"})
        self.assertEqual(made["versions"]["ironsift"], "ironsift 9.9 (stand-in)")
        self.assertRegex(made["versions"]["wavepick-batch"], r"^\d+\.\d+\.\d+$")
        page = (self.work / "results" / "index.html").read_text()
        for star in STARS:
            self.assertIn(f'data-star="{star}"', page)
        self.assertIn('href="POOR/POOR_c.stats.csv"', page)

    def test_thresholds_and_status(self):
        (self.work / "strict.conf").write_text("slope_t = 0.4\n")
        # --status remakes the survey files with the thresholds given, and names rows by
        # their data-row number (the Slurm array task), with the line of the file beside it.
        (self.work / "results" / "summary.csv").unlink()
        (self.work / "stars" / "TREND.abd").write_text(recipe(t=("-4.2", "0.3")))
        out = self.batch("--status", "--thresholds", "strict.conf", "--stars", "stars", "table.csv")
        self.assertIn("row 3 (line 5): TREND TREND_c: out of date", out.stdout)
        rows = self.summary()
        self.assertEqual(rows["CLEAN"]["flags"], "ep-slope")
        made = json.loads((self.work / "results" / "provenance.json").read_text())
        self.assertEqual(made["thresholds"]["slope_t"], "0.4")
        (self.work / "stars" / "TREND.abd").write_text(STARS["TREND"][0])
        out = self.batch("--status", "--thresholds", "missing.conf", "table.csv")
        self.assertEqual(out.returncode, 2)
        self.assertIn("cannot read the thresholds", out.stderr)


if __name__ == "__main__":
    unittest.main()
