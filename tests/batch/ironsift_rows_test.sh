#!/usr/bin/env bash
# ironsift tables: a row per star and mode (i with a threshold, w or c with a
# clip), each run in its own folder on copies of the star's files; .obs, .del,
# the picture and the console output land in results/STAR/, the statistics in
# results/summary.csv, all as single ironsift runs give them.
#   ironsift_rows_test.sh BATCH_SCRIPT IRONSIFT EXAMPLES_DIR
set -u
batch=$1 ironsift=$2 examples=$3
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
mkdir -p "$work/bin" "$work/stars"
ln -s "$ironsift" "$work/bin/ironsift"
cp "$examples"/{params.dat,HD123.wdt,HD123.abd,SUN.abd} "$work/stars/"
export PATH=$work/bin:$PATH
unset MOD_DIR PGPLOT_DEV
cd "$work" || exit 1
header=star,ref,mode,threshold,clip

# The run done by hand in single/NAME on copies of the star's files: leaves its
# files there, the console output in NAME.log and standard error in NAME.err.
single_run() {  # NAME ANSWERS [PGPLOT_DEV] ARGUMENTS...
  local name=$1 answers=$2 device=$3
  shift 3
  mkdir -p "single/$name"
  cp stars/* "single/$name/"
  (cd "single/$name" && printf "$answers" | PGPLOT_DEV=$device ironsift "$@" >"$name.out" 2>"$name.err")
}
# The statistics a single run printed, as summary.csv holds them: n, mean,
# sigma, slope, slope error of Fe I and of Fe II, before and after.
expected_statistics() {  # FILE
  python3 - "$1" <<'EOF'
import re, sys
found = {}
for line in open(sys.argv[1], errors="replace"):
    m = re.search(r"(?:^|\s)(Fe I|Fe II): n (\d+)(?:, mean ([^,\s]+), sigma ([^,\s]+)(?:, slope (?:none|([^,\s]+) \+- ([^,\s]+) per))?)?", line)
    if m:
        found.setdefault(m.group(1), []).append([v or "" for v in m.groups()[1:]])
out = []
for species in ("Fe I", "Fe II"):
    lines = found.get(species)
    out += (lines[0] + lines[-1]) if lines else [""] * 10
print(",".join(out))
EOF
}

# Faults only the stars folder shows (the reader's own are in table_test.py).
rejected=(
  "$header\nHD999,,i,120,\n" "table.csv: row 2: $work/stars/HD999.wdt does not exist (--stars $work/stars)"
  "$header\nHD123,SUN2,w,,\n" "table.csv: row 2: $work/stars/SUN2.abd does not exist (--stars $work/stars)"
)
for ((i = 0; i < ${#rejected[@]}; i += 2)); do
  printf "${rejected[i]}" >table.csv
  "$batch" --check --stars stars table.csv >out.txt 2>err.txt
  status=$?
  [[ $status == 2 ]] && grep -qxF -- "${rejected[i + 1]}" err.txt ||
    fail "faulty table $((i / 2 + 1)): status $status, expected '${rejected[i + 1]}', got '$(cat err.txt)'"
done

# The example table of the documentation is well formed.
out=$("$batch" --check --stars "$examples" "$examples/batch/ironsift.csv" 2>&1) || fail "examples/batch/ironsift.csv: $out"

# Mode i rows, with and without a reference and a threshold.
printf "$header\nHD123,SUN,i,120,\nHD123,,i,,\n" >table.csv
"$batch" -j 2 --stars stars table.csv >run.out 2>run.err
status=$?
[[ $status == 0 ]] || fail "the mode i rows ended with status $status: $(cat run.err)"
grep -qx 'wavepick-batch: 2 rows: 2 selected to run, 2 done, 0 empty, 0 failed' run.out || fail "summary: $(cat run.out)"
single_run HD123~SUN_i '120\ng\n' '' HD123/SUN i
single_run HD123_i '\ng\n' '' HD123 i
for name in HD123~SUN_i HD123_i; do
  obs=$(cd "single/$name" && ls -t ./*.obs | head -n 1)
  cmp -s "single/$name/$obs" "results/HD123/$name.obs" || fail "results/HD123/$name.obs differs from a single run's $obs"
  cmp -s "single/$name/HD123.del" "results/HD123/$name.del" || fail "results/HD123/$name.del differs from a single run's"
  grep -q 'May I update' "results/HD123/$name.log" || fail "results/HD123/$name.log is not the console output: $(head -n 3 "results/HD123/$name.log")"
done
cmp -s stars/HD123.wdt "$examples/HD123.wdt" || fail "the star's own files were changed"
[[ ! -e stars/HD123.obs && ! -e stars/HD123.del ]] || fail "the run wrote into the stars folder"
[[ $(sed -n 1p results/summary.csv | cut -d, -f1-27) == star,ref,mode,threshold,clip,state,slope_unit,fe1_n_before,fe1_mean_before,fe1_sigma_before,fe1_slope_before,fe1_slope_error_before,fe1_n_after,fe1_mean_after,fe1_sigma_after,fe1_slope_after,fe1_slope_error_after,fe2_n_before,fe2_mean_before,fe2_sigma_before,fe2_slope_before,fe2_slope_error_before,fe2_n_after,fe2_mean_after,fe2_sigma_after,fe2_slope_after,fe2_slope_error_after ]] ||
  fail "summary.csv header: $(sed -n 1p results/summary.csv)"
[[ $(sed -n '2,$p' results/summary.csv | cut -d, -f1-6) == "HD123,SUN,i,120,,done
HD123,,i,,,done" ]] || fail "summary.csv rows: $(cat results/summary.csv)"

# The rerun runs nothing; a changed reference runs its row only.
"$batch" --stars stars table.csv >run.out 2>&1
grep -qx 'wavepick-batch: 2 rows: 0 selected to run, 0 done, 0 empty, 0 failed, 2 up to date' run.out || fail "rerun: $(cat run.out)"
sed -i '$d' stars/SUN.abd
"$batch" --stars stars table.csv >run.out 2>&1
grep -qx 'wavepick-batch: 2 rows: 1 selected to run, 1 done, 0 empty, 0 failed, 1 up to date' run.out &&
  grep -q '^row 2: HD123 mode i' run.out || fail "after SUN.abd changed: $(cat run.out)"
cp "$examples/SUN.abd" stars/

# Modes w and c with a clip.
printf "$header\nHD123,,w,,2.5\nHD123,,c,,2.0\nHD123,SUN,c,,\n" >wc.csv
"$batch" -j 2 --stars stars -o wc wc.csv >run.out 2>run.err || fail "the w and c rows failed: $(cat run.err)"
single_run HD123_w 'g\n' HD123_w.png/png HD123 w --clip 2.5
single_run HD123_c 'g\n' HD123_c.png/png HD123 c --clip 2.0
single_run HD123~SUN_c 'g\n' HD123~SUN_c.png/png HD123/SUN c
line=2
for name in HD123_w HD123_c HD123~SUN_c; do
  cmp -s "single/$name/HD123.obs" "wc/HD123/$name.obs" || fail "wc/HD123/$name.obs differs from a single run's"
  cmp -s "single/$name/HD123.del" "wc/HD123/$name.del" || fail "wc/HD123/$name.del differs from a single run's"
  [[ -s wc/HD123/$name.png ]] || fail "no picture wc/HD123/$name.png"
  expected=$(expected_statistics "single/$name/$name.err")
  [[ $expected == *[0-9]* ]] || fail "the single run $name printed no statistics: $(cat "single/$name/$name.err")"
  got=$(sed -n "${line}p" wc/summary.csv | cut -d, -f8-27)
  [[ $got == "$expected" ]] || fail "summary.csv row $line ($name): '$got', a single run: '$expected'"
  line=$((line + 1))
done
cut -d, -f7 wc/summary.csv | sed -n '2,$p' | tr '\n' ' ' | grep -qx 'mA eV eV ' ||
  fail "summary.csv slope units: $(cut -d, -f7 wc/summary.csv)"

# A failed row names the cause, not the progress lines printed before it: an
# ironsift that fails after its statistics, a rejection and a rule of "=".
mkdir -p failing
cat >failing/ironsift <<'END'
#!/bin/sh
echo "Fe I: n 262, mean 7.497, sigma 0.082, slope 0.000181 +- 0.000185 per mA" >&2
echo "rejected: line 30, Fe I, 4661.540 A, W = 38.5 mA, A = 7.911" >&2
echo "=================" >&2
echo "ironsift: cannot take the lock" >&2
exit 1
END
chmod +x failing/ironsift
printf "$header\nHD123,,w,,2.5\n" >failing.csv
PATH=$work/failing:$PATH "$batch" --stars stars -o failing-results failing.csv >run.out 2>run.err &&
  fail "a failing ironsift row passed: $(cat run.out)"
grep -q 'FAILED, ironsift status 1: ironsift: cannot take the lock (console output' run.err ||
  fail "the failed row's cause: $(cat run.err)"
finish
