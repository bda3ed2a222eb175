#!/usr/bin/env bash
# wavepick-batch throughput and bookkeeping cost. Run by hand:
#
#   bench/wavepick_batch_bench.sh [BUILD_DIR [ROWS [LARGE]]]   (default build/release, 40, 10000)
#
# 1. Rows per minute on the sample data: the batch with one and with two runs
#    at once (its own pool of workers), the batch through GNU parallel (-S :,
#    the way rows go to other machines), and a plain shell loop of the same
#    wavepick runs one after the other (each in a directory of its own).
#    The table cycles through the sample's rows (HD123 and SUN, Fe I and
#    Fe II), each with a result name of its own, so every row is a full run.
# 2. The bookkeeping: a table of LARGE rows (100 stars) run once with a
#    wavepick that does nothing (-w), then again when every row is up to date:
#    the time to the batch's first decision (its first line) and the time of
#    --status, each three times.
# Each variant starts from empty run and result folders. The load average is
# printed before and after, since the machine may be shared.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
rows=${2:-40}
large=${3:-10000}
batch=$root/scripts/wavepick-batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -r "$root/examples/velko" "$work/velko"
mkdir -p "$work/velko/exefiles"
cp "$build"/suite/{tolmar,vessik,quorra,width} "$work/velko/exefiles/"
export VELKO=$work/velko
export PATH=$work/velko/exefiles:$build/wavepick:$PATH
cd "$work"

samples=(
  "t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0"
  "t05750g444x+020m0,1.2,7.50,5000,5050,26.01,10.0"
  "t05777g444x+000m0,1.0,7.45,5000,5050,26.00,10.0"
  "t05777g444x+000m0,1.0,7.45,4020,4031,26.01,0.5"
)
make_table() {  # ROWS STARS
  echo star,model,xi,abund,w1,w2,code,ewmin,result
  for ((i = 0; i < $1; i++)); do echo "S$((i % $2)),${samples[i % ${#samples[@]}]},r$i.sel"; done
}
make_table "$rows" 2 >jobs.csv

now() { date +%s.%N; }
since() { awk -v s="$1" -v e="$(now)" 'BEGIN { printf "%.2f", e - s }'; }
report() {  # NAME START END
  awk -v name="$1" -v s="$2" -v e="$3" -v n="$rows" \
    'BEGIN { printf "%-30s %5d rows in %7.2f s: %6.1f rows per minute\n", name, n, e - s, n * 60 / (e - s) }'
}

echo "machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for jobs in 1 2; do
  start=$(now)
  "$batch" -j "$jobs" -r "runs$jobs" -o "results$jobs" jobs.csv >/dev/null
  report "wavepick-batch -j $jobs" "$start" "$(now)"
done
if command -v parallel >/dev/null; then
  start=$(now)
  "$batch" -j 2 -S : -r runs-parallel -o results-parallel jobs.csv >/dev/null
  report "wavepick-batch -j 2 -S : (parallel)" "$start" "$(now)"
fi
start=$(now)
tail -n +2 jobs.csv | while IFS=, read -r star model xi abund w1 w2 code ewmin result; do
  mkdir -p "loop/$star/$result"
  (cd "loop/$star/$result" && wavepick "$w1" "$w2" "$code" "$model" "$xi" "$abund" "$ewmin" "$result" >"$result.log" 2>&1)
done
report "shell loop, one by one" "$start" "$(now)"

if ((large > 0)); then
  # The bookkeeping alone: a wavepick that checks nothing and writes a one-line
  # result at once, so that the LARGE rows are run in about a minute; the
  # stamps, inputs (the real gf slices) and results are the batch's as usual.
  printf '#!/bin/sh\n[ "$1" = --check ] && exit 0\necho model >"$4"\necho "n_total =   1"\necho "nselect =   1"\necho line >"$8"\n' >quick-wavepick
  chmod +x quick-wavepick
  quick=(-j 2 -w ./quick-wavepick -r large-runs -o large-results large.csv)
  make_table "$large" 100 >large.csv
  start=$(now)
  "$batch" "${quick[@]}" >/dev/null
  printf '%-30s %5d rows in %s s (first run, quick wavepick)\n' "wavepick-batch -j 2" "$large" "$(since "$start")"
  for round in 1 2 3; do
    start=$(now)
    "$batch" "${quick[@]}" | {
      read -r first
      after=$(since "$start")
      cat >/dev/null
      printf 'all %d up to date, round %d: first decision after %s s (%s)\n' "$large" "$round" "$after" "$first"
    }
    start=$(now)
    "$batch" --status "${quick[@]}" | tail -n 1 >status.out
    printf 'all %d up to date, round %d: --status in %s s (%s)\n' "$large" "$round" "$(since "$start")" "$(cat status.out)"
  done
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
