"""The kinds of rows: the gf slices a wavepick row reads (held against wavepick's own table),
what ironsift's statistics lines say, the cause a failed run names, how an ironsift row runs."""

import os
import subprocess
import unittest

from wavepick_batch.base import Settings
from wavepick_batch.ironsift_rows import read_statistics
from wavepick_batch.rows import Row
from wavepick_batch.table import IRONSIFT, WAVEPICK
from wavepick_batch.wavepick_rows import GF_BOUNDS, GF_SLICES, gf_slices_of

# The program that prints wavepick's gf slice table (gf_slice_table_print.cpp).
TABLE_PRINTER = os.environ.get("BATCH_GF_TABLE_PRINTER", "")


@unittest.skipUnless(TABLE_PRINTER, "BATCH_GF_TABLE_PRINTER names no program")
class GfSlicesAsWavepickReadsThem(unittest.TestCase):
    RANGES = ["5000 5050", "5050 5000", "100 100", "99.9 100.1", "10000 10000", "9999 10001",
              "99000 99000", "99001 120000", "0 5", "1 1e30", "5000 5000"]

    def printed(self) -> tuple[list[str], list[tuple[int, int]]]:
        query = "".join(f"{float(a) / 10} {float(b) / 10}\n"
                        for a, b in (r.split() for r in self.RANGES))
        done = subprocess.run([TABLE_PRINTER], input=query, capture_output=True, text=True,
                              check=True)
        lines = done.stdout.splitlines()
        table = lines[:len(lines) - len(self.RANGES)]
        ends = [tuple(int(n) for n in line.split()) for line in lines[len(table):]]
        return table, ends

    def test_the_names_and_bounds_are_wavepicks(self) -> None:
        table, _ = self.printed()
        ours = [f"{name}|{bound}" for name, bound in zip(GF_SLICES, GF_BOUNDS)] + [
            f"{GF_SLICES[-1]}|end"]
        self.assertEqual(table, ours)

    def test_a_range_stamps_the_slices_wavepick_reads(self) -> None:
        _, ends = self.printed()
        for text, (first, last) in zip(self.RANGES, ends):
            with self.subTest(range=text):
                w1, w2 = text.split()
                stamped = gf_slices_of(w1, w2)
                low, high = sorted((first, last))
                self.assertTrue(set(GF_SLICES[low:high + 1]) <= set(stamped), (first, last))


class GfSlicesOfRangesNotRead(unittest.TestCase):
    def test_a_range_that_cannot_be_read_stamps_every_slice(self) -> None:
        for w1, w2 in (("5000A", "5050"), ("nan", "5050"), ("", "1")):
            with self.subTest(w1=w1, w2=w2):
                self.assertEqual(gf_slices_of(w1, w2), GF_SLICES)
        self.assertEqual(gf_slices_of("5.0D3", "5.05d3"), gf_slices_of("5000", "5050"))


class IronsiftStatistics(unittest.TestCase):
    def test_the_first_and_last_line_of_each_species(self) -> None:
        text = ("Fe I: n 287, mean 7.512, sigma 0.101, slope -0.00123 +- 0.00041 per mA\n"
                "Fe II: n 1, mean 7.400, sigma 0.000, slope none\n"
                "rejected: line 30, Fe I, 4661.540 A, W = 38.5 mA, A = 7.911\n"
                "ironsift: Fe I: n 280, mean 7.500, sigma 0.090, slope 0.00001 +- 0.0004 per mA\n"
                "Fe II: n 0\n")
        self.assertEqual(read_statistics(text), {
            "unit": "mA",
            "fe1_before": {"n": "287", "mean": "7.512", "sigma": "0.101", "slope": "-0.00123",
                           "slope_error": "0.00041"},
            "fe1_after": {"n": "280", "mean": "7.500", "sigma": "0.090", "slope": "0.00001",
                          "slope_error": "0.0004"},
            "fe2_before": {"n": "1", "mean": "7.400", "sigma": "0.000", "slope": "",
                           "slope_error": ""},
            "fe2_after": {"n": "0", "mean": "", "sigma": "", "slope": "", "slope_error": ""}})
        self.assertEqual(read_statistics("no statistics here\n"), {"unit": ""})

    def test_a_failure_is_named_by_the_first_line_that_is_not_progress(self) -> None:
        cases = [  # (standard error, console output, the cause)
            ("Fe I: n 262, mean 7.497, sigma 0.082, slope 0.000181 +- 0.000185 per mA\n"
             "rejected: line 30, Fe I, 4661.540 A\n=================\n"
             "ironsift: cannot take the lock\n", "", "ironsift: cannot take the lock"),
            ("plot written to HD123_w.png\n", "first\nthe last word\n====\n", "the last word"),
            ("", "", ""),
        ]
        for stderr_text, log_text, cause in cases:
            with self.subTest(stderr=stderr_text):
                self.assertEqual(IRONSIFT.failure_cause(stderr_text, log_text), cause)
        self.assertEqual(WAVEPICK.failure_cause("\n  \nwidth failed\nmore\n", "log"),
                         "width failed")


class IronsiftInvocation(unittest.TestCase):
    def test_the_command_answers_and_picture_of_each_mode(self) -> None:
        settings = Settings(ironsift="/bin/ironsift")
        cases = [  # (ref, mode, threshold, clip) -> (command, answers, environment)
            (("SUN", "i", "120", ""), (["/bin/ironsift", "HD123/SUN", "i",
                                         "--stats", "HD123~SUN_i.stats.csv"], b"120\ng\n", {})),
            (("", "i", "", ""), (["/bin/ironsift", "HD123", "i", "--stats", "HD123_i.stats.csv"],
                                 b"\ng\n", {})),
            (("", "w", "", "2.5"), (["/bin/ironsift", "HD123", "w", "--clip", "2.5",
                                     "--stats", "HD123_w.stats.csv"], b"g\n",
                                    {"PGPLOT_DEV": "HD123_w.png/png"})),
            (("SUN", "c", "", ""), (["/bin/ironsift", "HD123/SUN", "c",
                                     "--stats", "HD123~SUN_c.stats.csv"], b"g\n",
                                    {"PGPLOT_DEV": "HD123~SUN_c.png/png"})),
        ]
        for (ref, mode, threshold, clip), expected in cases:
            with self.subTest(mode=mode, ref=ref):
                row = Row(IRONSIFT, 2, 1, {"star": "HD123", "ref": ref, "mode": mode,
                                           "threshold": threshold, "clip": clip})
                self.assertEqual(IRONSIFT.invocation(row, settings), expected)


if __name__ == "__main__":
    unittest.main()
