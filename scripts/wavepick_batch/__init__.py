"""wavepick-batch: runs wavepick (or ironsift) once for every row of a job table.

Each row runs in a directory of its own, RUNS/STAR/NAME/ (the programs'
scratch files have fixed names), and what it leaves is put in RESULTS/STAR/.
A row is skipped when its stamp in the run directory matches the contents of
every input it read, its arguments, VELKO and its results. The local fan-out
is a pool of worker threads here; other machines (--sshlogin) are reached
through GNU parallel, which starts this program with --run-row for each row.

`wavepick-batch --help` lists the options; the README, examples/batch/README.md
and man/wavepick-batch.1 describe it all. The package is installed as one file
(a zip application), so that a row started on another machine starts one file.
"""
