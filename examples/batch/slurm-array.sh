#!/bin/bash
# A job table on a Slurm cluster: one array task per data row. Copy this file,
# set the paths below for your cluster (or export them before sbatch), and
# submit it with one task per data row of the table:
#
#   sbatch --array=1-$(wavepick-batch --count jobs.csv)%100 slurm-array.sh jobs.csv
#
# (%100: at most 100 tasks at once). Task N runs the Nth data row of the table
# (blank and comment lines not counted; --status names it "row N") with
# "wavepick-batch --task N": in its own run directory RUNS/STAR/NAME/, its
# results and console output to RESULTS/STAR/. A wavepick table needs wavepick
# (WAVEPICK_DIR) and width ($VELKO/exefiles); an ironsift table needs ironsift
# (IRONSIFT_DIR) and the folder of the stars' files and params.dat (STARS).
# A row that fails ends its task with status 1, so Slurm lists the task as
# FAILED (sacct -j JOBID) and its message is in slurm-JOBID_N.out. After the
# array,
#
#   wavepick-batch --status --runs RUNS --results RESULTS [--stars STARS] jobs.csv
#
# lists the rows that failed or did not run and writes RESULTS/summary.csv,
# provenance.json and the review page index.html (with the same PATH, so that
# it finds the same programs); submitting the same array again runs only the
# rows not done (a row whose results are up to date ends at once). Every node
# must see the same paths (a shared file system).
#SBATCH --job-name=wavepick
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --mem=200M
#SBATCH --time=00:10:00
#SBATCH --output=slurm-%A_%a.out
set -euo pipefail

batch=${WAVEPICK_BATCH:-/opt/velko/bin/wavepick-batch}       # wavepick-batch (built, or scripts/ of the source tree)
export VELKO=${VELKO:-/shared/velko}                         # the suite: line list in $VELKO/kbgfdos, width in $VELKO/exefiles
wavepick_dir=${WAVEPICK_DIR:-}                               # the folder of wavepick, if it is not on PATH
ironsift_dir=${IRONSIFT_DIR:-}                               # the folder of ironsift, if it is not on PATH
stars=${STARS:-}                                             # ironsift tables: the stars' .wdt, .abd and params.dat
runs=${RUNS:-/shared/survey/runs}
results=${RESULTS:-/shared/survey/results}

PATH=$VELKO/exefiles:$PATH
[[ -n $wavepick_dir ]] && PATH=$wavepick_dir:$PATH
[[ -n $ironsift_dir ]] && PATH=$ironsift_dir:$PATH
export PATH

table=${1:?usage: sbatch --array=1-N slurm-array.sh TABLE}
exec "$batch" --task "${SLURM_ARRAY_TASK_ID:?not started as a Slurm array task}" \
  --runs "$runs" --results "$results" ${stars:+--stars "$stars"} "$table"
