#!/usr/bin/env python3
"""The flags against truth: made-up stars screened by the real ironsift through the batch.

CLEAN is the sample star HD123 without its six gross outliers (the lines more than 0.3 dex
from its median): nothing is off in either plot mode. OFFSET is CLEAN with every Fe II line
0.20 dex higher: fe-balance alone. TREND is CLEAN with a -0.08 dex/eV excitation trend on every
line: ep-slope in mode c. The flags are read from summary.csv, which takes them from the
statistics files ironsift writes (--stats).

  survey_truth_test.py BATCH_PROGRAM IRONSIFT EXAMPLES_DIR
"""

import csv
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

def abundance(record):
    """The abundance of an .abd record (Fe I in columns 41-47, Fe II in 48-54)."""
    return float(record[40:47]) if record[5:10].strip() == "26.00" else float(record[47:54])


def with_abundance(record, value):
    fe1 = value if record[5:10].strip() == "26.00" else 0.0
    fe2 = value if record[5:10].strip() == "26.01" else 0.0
    return f"{record[:40]}{fe1:7.3f}{fe2:7.3f}{record[54:]}"


def made_up_stars(examples, stars):
    records = [line.rstrip("\n") for line in open(examples / "HD123.abd")
               if not line.startswith("#")]
    centre = statistics.median(abundance(r) for r in records)
    clean = [r for r in records if abs(abundance(r) - centre) <= 0.3]
    assert len(records) - len(clean) == 6, "the sample star no longer has six gross outliers"
    mean_ep = statistics.fmean(float(r[20:26]) for r in clean)
    versions = {
        "CLEAN": clean,
        "OFFSET": [with_abundance(r, abundance(r) + (0.20 if r[5:10].strip() == "26.01" else 0))
                   for r in clean],
        "TREND": [with_abundance(r, abundance(r) - 0.08 * (float(r[20:26]) - mean_ep))
                  for r in clean],
    }
    for star, lines in versions.items():
        (stars / f"{star}.abd").write_text("".join(line + "\n" for line in lines))
    (stars / "params.dat").write_bytes((examples / "params.dat").read_bytes())


def main():
    batch, ironsift, examples = (Path(a).resolve() for a in sys.argv[1:4])
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        (work / "stars").mkdir()
        made_up_stars(examples, work / "stars")
        (work / "table.csv").write_text("star,ref,mode,threshold,clip\nCLEAN,,c,,\nCLEAN,,w,,\n"
                                        "OFFSET,,w,,\nTREND,,c,,\n")
        env = dict(os.environ)
        env.pop("PGPLOT_DEV", None)
        out = subprocess.run([batch, "--ironsift", ironsift, "--stars", "stars", "table.csv"],
                             cwd=work, env=env, capture_output=True, text=True, timeout=300)
        if out.returncode != 0:
            print(f"FAIL: the batch ended with status {out.returncode}: {out.stdout}{out.stderr}",
                  file=sys.stderr)
            return 1
        with open(work / "results" / "summary.csv", newline="") as handle:
            rows = {(r["star"], r["mode"]): r for r in csv.DictReader(handle)}
        expected = {("CLEAN", "c"): "", ("CLEAN", "w"): "", ("OFFSET", "w"): "fe-balance"}
        for key, flags in expected.items():
            if rows[key]["flags"] != flags:
                print(f"FAIL: {key}: flags \"{rows[key]['flags']}\", expected \"{flags}\" "
                      f"(Fe II - Fe I {rows[key]['feii_minus_fei']} +- "
                      f"{rows[key]['feii_minus_fei_err']}, t {rows[key]['fe1_slope_t_after']}, "
                      f"{rows[key]['fe2_slope_t_after']})", file=sys.stderr)
                failures += 1
        trend = rows[("TREND", "c")]
        if "ep-slope" not in trend["flags"].split(";"):
            print(f"FAIL: TREND: flags \"{trend['flags']}\" without ep-slope (t "
                  f"{trend['fe1_slope_t_after']}, {trend['fe2_slope_t_after']})", file=sys.stderr)
            failures += 1
        offset = float(rows[("OFFSET", "w")]["feii_minus_fei"]) - float(rows[("CLEAN", "w")]["feii_minus_fei"])
        if abs(offset - 0.20) > 0.002:
            print(f"FAIL: OFFSET's Fe II - Fe I is {offset:+.3f} from CLEAN's, not +0.20",
                  file=sys.stderr)
            failures += 1
    if failures == 0:
        print("all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
