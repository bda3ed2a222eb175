#!/usr/bin/env python3
"""The survey columns and flags of summary.csv from made-up statistics files of ironsift.

Each flag is set just beyond its threshold and not set at it; the columns come from the file's
rows; a file that is not in the layout is refused with its line; the thresholds file and the
README's table of thresholds agree with the one list in the package.
"""

import os
import sys
import tempfile
import unittest
from decimal import Decimal
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))

from wavepick_batch.summary_flags import (  # noqa: E402
    DEFAULT_THRESHOLDS, SURVEY_COLUMNS, THRESHOLDS, StatisticsError, console_numbers,
    flags_of, parse_statistics, read_statistics_file, read_thresholds, survey_columns)

HEADER = "kind,species,when,name,value,error,line,wavelength,reason,round,distance"


def stats_file(mode="c", fe1=(40, 40), fe2=(10, 10), balance=("0.01", "0.03"),
               t=("0.5", "-0.4"), lost=(0, 0), extra=()):
    """A statistics file of a clean star, with the given numbers changed."""
    lines = [HEADER, "run,,,star,HD1,", f"run,,,mode,{mode},", "run,,,clip_k,3,",
             "run,,,version,ironsift 1.0.0,"]
    for species, (before, after), slope_t in (("Fe I", fe1, t[0]), ("Fe II", fe2, t[1])):
        lines += [f"stats,{species},before,n,{before},", f"stats,{species},after,n,{after},",
                  f"stats,{species},after,mean,7.5,", f"stats,{species},after,slope,0.001,0.002",
                  f"stats,{species},after,slope_t,{slope_t},"]
    lines.append(f"balance,,after,feii_minus_fei,{balance[0]},{balance[1]}")
    for species, count in (("Fe I", lost[0]), ("Fe II", lost[1])):
        lines += [f"rejected,{species},,,,,{100 + k},5000.{k},clip,1,3.5" for k in range(count)]
    lines += list(extra)
    return parse_statistics([line.split(",") for line in lines])


class Flags(unittest.TestCase):
    def test_each_flag_beyond_its_threshold_and_not_at_it(self):
        cases = [
            # (what, mode, statistics, expected flags)
            ("clean star", "c", stats_file(), []),
            ("balance at 3 errors", "c", stats_file(balance=("0.3", "0.1")), []),
            ("balance beyond 3 errors", "c", stats_file(balance=("-0.30001", "0.1")), ["fe-balance"]),
            ("a 0.20 dex Fe II offset", "w", stats_file(mode="w", balance=("0.20", "0.035")), ["fe-balance"]),
            ("ep slope t at 3", "c", stats_file(t=("-3", "0")), []),
            ("ep slope t beyond 3", "c", stats_file(t=("-3.01", "0")), ["ep-slope"]),
            ("Fe II slope beyond 3, mode w", "w", stats_file(mode="w", t=("0", "3.2")), ["w-slope"]),
            ("slope t in mode i is no slope", "i", stats_file(mode="i", t=("9", "9")), []),
            ("5 Fe II lines", "c", stats_file(fe2=(6, 5)), []),
            ("4 Fe II lines", "c", stats_file(fe2=(6, 4)), ["few-fe2"]),
            ("20 % of Fe I lost", "c", stats_file(fe1=(50, 40), lost=(10, 0)), []),
            ("22 % of Fe I lost", "c", stats_file(fe1=(50, 39), lost=(11, 0)), ["many-lost"]),
            ("1 of 4 Fe II lost", "c", stats_file(fe2=(4, 3), lost=(0, 1)), ["few-fe2", "many-lost"]),
            ("undefined balance", "c", stats_file(balance=("", "")), []),
            ("not a number", "c", stats_file(balance=("nan", "0.1"), t=("inf", "0")), []),
            ("all at once", "c", stats_file(balance=("1", "0.1"), t=("5", "0"), fe2=(9, 3), lost=(0, 6)),
             ["fe-balance", "ep-slope", "few-fe2", "many-lost"]),
        ]
        for what, mode, found, expected in cases:
            with self.subTest(what):
                self.assertEqual(flags_of("done", mode, found), expected)

    def test_failed_row_and_row_without_statistics(self):
        self.assertEqual(flags_of("failed", "c", None), ["failed"])
        self.assertEqual(flags_of("failed", "c", stats_file(t=("9", "9"))), ["failed"])
        self.assertEqual(flags_of("done", "c", None), [])
        self.assertEqual(flags_of("not run", "c", None), [])

    def test_thresholds_change_the_flags(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "thresholds")
            Path(path).write_text("# stricter\nslope_t = 2\n\nmin_fe2_lines=12  # few\n")
            thresholds = read_thresholds(path)
        self.assertEqual(thresholds["slope_t"], Decimal(2))
        self.assertEqual(thresholds["balance_errors"], Decimal(3))
        self.assertEqual(flags_of("done", "c", stats_file(t=("2.5", "0")), thresholds),
                         ["ep-slope", "few-fe2"])


class Columns(unittest.TestCase):
    def test_columns_from_the_file(self):
        found = stats_file(mode="w", lost=(3, 1), balance=("0.2", "0.04"), extra=[
            "stats,Fe I,after,rw_slope,-0.05,0.01", "stats,Fe I,after,rw_slope_t,-5,",
            "counts,,,carried,2,"])
        columns = survey_columns("done", "w", found, "batch")
        self.assertEqual(list(columns), list(SURVEY_COLUMNS))
        expected = {"fe1_lost": "3", "fe2_lost": "1", "feii_minus_fei": "0.2",
                    "feii_minus_fei_err": "0.04", "fe1_slope_t_after": "0.5",
                    "fe2_slope_t_after": "-0.4", "fe1_rw_slope_after": "-0.05",
                    "fe1_rw_slope_error_after": "0.01", "fe1_rw_slope_t_after": "-5",
                    "fe2_rw_slope_after": "", "carried": "2", "exceed": "", "n_before": "",
                    "screening": "batch", "flags": "fe-balance"}
        self.assertEqual({k: columns[k] for k in expected}, expected)

    def test_mode_i_counts(self):
        found = parse_statistics([line.split(",") for line in [
            HEADER, "run,,,mode,i,", "stats,,before,n,300,", "stats,,after,n,280,",
            "counts,,,exceed,12,", "counts,,,no_refs,3,", "counts,,,no_width,5,",
            "counts,,,carried,0,", "rejected,,,,,,17,4000.1,threshold,,"]])
        columns = survey_columns("done", "i", found, "batch")
        self.assertEqual([columns[k] for k in ("n_before", "n_after", "exceed", "no_refs",
                                                "no_width", "fe1_lost", "flags")],
                         ["300", "280", "12", "3", "5", "", ""])
        self.assertEqual(console_numbers(found, []), "lines 280 of 300, no flags")
        # More than a fifth of the star's lines rejected in mode i is many-lost too.
        rows = [HEADER, "stats,,before,n,10,", "stats,,after,n,7,"] + [
            f"rejected,,,,,,{k},4000.1,threshold,," for k in range(3)]
        self.assertEqual(flags_of("done", "i", parse_statistics([r.split(",") for r in rows])),
                         ["many-lost"])

    def test_console_numbers(self):
        found = stats_file(fe1=(287, 262), fe2=(21, 20), balance=("0.012", "0.03"))
        self.assertEqual(console_numbers(found, ["ep-slope", "few-fe2"]),
                         "Fe I 262 of 287, Fe II 20 of 21, Fe II - Fe I 0.012 +- 0.03, "
                         "flags ep-slope;few-fe2")
        self.assertEqual(console_numbers(None, ["failed"]), "flags failed")


class Faults(unittest.TestCase):
    def test_files_not_in_the_layout(self):
        cases = [
            ("no header", "stats,Fe I,after,n,3,\n", "the first line is not the header"),
            ("another header", "kind,species\n", "the first line is not the header"),
            ("unknown kind", HEADER + "\nsums,,,n,3,\n", 'line 2: unknown kind "sums"'),
            ("unknown species", HEADER + "\nstats,Ni I,after,n,3,\n", 'line 2: unknown species "Ni I"'),
            ("bad when", HEADER + "\nstats,Fe I,later,n,3,\n", 'line 2: "later" is neither'),
            ("too many fields", HEADER + "\nrun,,,star,HD1,,,,,,,,\n", "line 2: 13 fields"),
            ("binary", "\udcff", "not a CSV text file"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "x.stats.csv")
            for what, text, message in cases:
                with self.subTest(what):
                    Path(path).write_bytes(text.encode("utf-8", "surrogateescape"))
                    with self.assertRaises(StatisticsError) as caught:
                        read_statistics_file(path)
                    self.assertIn(message, str(caught.exception))
            with self.assertRaisesRegex(StatisticsError, "cannot read .*missing"):
                read_statistics_file(os.path.join(folder, "missing"))

    def test_thresholds_file_faults(self):
        cases = [("slope = 2", "line 1: write one of"), ("slope_t 2", "line 1: write one of"),
                 ("slope_t = -1", 'slope_t is "-1"'), ("slope_t = 1e3", 'slope_t is "1e3"'),
                 ("min_fe2_lines = 4.5", "write a whole number"), ("\n\nslope_t = x", "line 3:")]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "thresholds")
            for text, message in cases:
                with self.subTest(text):
                    Path(path).write_text(text + "\n")
                    with self.assertRaises(StatisticsError) as caught:
                        read_thresholds(path)
                    self.assertIn(message, str(caught.exception))

    def test_readme_lists_the_thresholds_as_the_package_has_them(self):
        readme = (REPO / "README.md").read_text()
        for threshold in THRESHOLDS:
            with self.subTest(threshold.name):
                row = f"| `{threshold.name}` | {threshold.default} |"
                self.assertTrue(row in readme, f"README.md has no row {row}")
        self.assertEqual(DEFAULT_THRESHOLDS.as_dict(), {t.name: str(t.default) for t in THRESHOLDS})


if __name__ == "__main__":
    unittest.main()
