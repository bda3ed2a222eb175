#!/usr/bin/env bash
# The sample table (two stars, Fe I and Fe II, and row 4 whose model's Teff is
# below the grid): --check and a run refuse row 4 before anything runs. The
# good rows, with one that selects no line, run two at once: every result and
# console log is byte for byte what a single wavepick run writes, the empty row
# is counted apart, and a rerun does nothing new.
#   sample_run_test.sh BATCH_SCRIPT WAVEPICK SUITE_BUILD_DIR EXAMPLES_DIR
set -u
source "$(dirname "$0")/batch_env.sh" "$@"
table=$here/sample_jobs.csv
good_rows=(
  "HD123 t05750g444x+020m0 1.2 7.50 5000 5050 26.00 10.0 fe1.sel"
  "HD123 t05750g444x+020m0 1.2 7.50 5000 5050 26.01 10.0 fe2.sel"
  "SUN t05777g444x+000m0 1.0 7.45 5000 5050 26.00 10.0 fe1.sel"
  "SUN t05777g444x+000m0 1.0 7.45 4020 4031 26.01 0.5 fe2.sel"
)

# Row 4 is refused by wavepick's own check, with its row, before any run.
for mode in --check ""; do
  # shellcheck disable=SC2086
  "$batch" $mode -o out "$table" >first.out 2>first.err
  status=$?
  [[ $status == 2 ]] || fail "the sample table ($mode) ended with status $status, not 2"
  grep -q '^.*sample_jobs.csv: row 4: ' first.err && grep -q 'sample_jobs.csv: 1 error; nothing was run$' first.err ||
    fail "row 4 is not refused with its row ($mode): $(cat first.err)"
  [[ ! -e out ]] || fail "the refused table ($mode) ran rows"
done

# The good rows and an EWMIN no line reaches.
{ grep -v '^BAD,' "$table"; echo "HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,9999,none.sel"; } >good.csv
"$batch" -j 2 -o out good.csv >first.out 2>first.err
status=$?
[[ $status == 0 ]] || fail "the good rows ended with status $status: $(cat first.err)"
[[ ! -s first.err ]] || fail "the good rows wrote to standard error: $(cat first.err)"
grep -qx 'wavepick-batch: 5 rows: 5 selected to run, 4 done, 1 empty, 0 failed' first.out ||
  fail "summary of the first run: $(tail -n 1 first.out)"
grep -qx 'row 6: HD123 26.00 5000-5050: 0 of 273 lines selected -> HD123/none.sel (empty)' first.out ||
  fail "the empty row is not reported as such: $(cat first.out)"
# The table's summary: a row per table row with its candidates, selected lines and state.
[[ $(sed -n 1p out/summary.csv) == star,result,candidates,selected,state ]] &&
  grep -qx 'HD123,none.sel,273,0,empty' out/summary.csv && [[ $(grep -c ',done$' out/summary.csv) == 4 ]] ||
  fail "summary.csv of the wavepick table: $(cat out/summary.csv)"

# Each good row against the same run done by hand: the result, the console log
# beside it, and the report line with the counts.
for row in "${good_rows[@]}"; do
  read -r star model xi abund w1 w2 code ewmin result <<<"$row"
  single_run $row
  cmp -s "single/$star-$result/$result" "out/$star/$result" ||
    fail "out/$star/$result differs from a single wavepick run"
  cmp -s "single/$star-$result/$result.log" "out/$star/$result.log" ||
    fail "out/$star/$result.log differs from a single run's console output"
  [[ -s out/$star/$result ]] || fail "out/$star/$result is empty: the sample selects no line"
  total=$(sed -n 's/^n_total *= *//p' "single/$star-$result/$result.log")
  selected=$(sed -n 's/^nselect *= *//p' "single/$star-$result/$result.log")
  grep -qx "row [0-9]: $star $code $w1-$w2: $selected of $total lines selected -> $star/$result" first.out ||
    fail "no report line for $star $result with $selected of $total lines"
done

# --status lists the empty row and counts it apart; it is up to date.
"$batch" --status -o out good.csv >status.out 2>&1
status=$?
[[ $status == 0 ]] || fail "--status with an empty row ended with status $status, not 0"
[[ $(<status.out) == "row 5 (line 6): HD123 none.sel: empty, 0 of 273 lines selected
wavepick-batch: 5 rows: 4 up to date, 1 empty, 0 failed, 0 interrupted, 0 out of date, 0 not run" ]] ||
  fail "--status listed: $(cat status.out)"

# Two at once: two of the runs in the job log overlapped in time.
awk -F'\t' 'NR > 1 { s[NR] = $3; e[NR] = $3 + $4 }
            END { for (i in s) for (j in s) if (i < j && s[j] < e[i] && s[i] < e[j]) exit 0; exit 1 }' runs/joblog.tsv ||
  fail "with -j 2 no two runs overlapped: $(cat runs/joblog.tsv)"

# The rerun runs nothing and touches no row's run or results (the summary, the
# page and the provenance of the whole table are made anew).
before=$(snapshot runs/HD123 runs/SUN out/HD123 out/SUN)
"$batch" -j 2 -o out good.csv >second.out 2>second.err
status=$?
[[ $status == 0 ]] || fail "the rerun ended with status $status: $(cat second.err)"
grep -qx 'wavepick-batch: 5 rows: 0 selected to run, 0 done, 0 empty, 0 failed, 5 up to date' second.out ||
  fail "summary of the rerun: $(tail -n 1 second.out)"
[[ ! -s second.err ]] || fail "the rerun wrote to standard error: $(cat second.err)"
[[ $(snapshot runs/HD123 runs/SUN out/HD123 out/SUN) == "$before" ]] || fail "the rerun touched the runs or results"

# The cluster examples, run here: the Slurm array script once per task, as
# Slurm would start it, and the GNU parallel script with this machine (":")
# as its only host. Both write what the run above wrote.
export WAVEPICK_BATCH=$batch WAVEPICK_DIR=$work/bin
for task in 1 2 3 4; do
  SLURM_ARRAY_TASK_ID=$task RUNS=slurm-runs RESULTS=slurm "$examples/batch/slurm-array.sh" good.csv >>slurm.out 2>&1 ||
    fail "slurm-array.sh task $task failed: $(cat slurm.out)"
done
if command -v parallel >/dev/null; then
  echo : >nodes.txt
  NODES=nodes.txt RUNS=hosts-runs RESULTS=hosts "$examples/batch/parallel-hosts.sh" good.csv >hosts.out 2>&1 ||
    fail "parallel-hosts.sh failed: $(cat hosts.out)"
  grep -qx 'wavepick-batch: 5 rows: 5 selected to run, 4 done, 1 empty, 0 failed' hosts.out ||
    fail "summary of the run through GNU parallel: $(tail -n 1 hosts.out)"
  copies="slurm hosts"
else
  echo "skipped the GNU parallel example: parallel is not installed (scripts/install-deps installs it)"
  copies=slurm
fi
for row in "${good_rows[@]}"; do
  read -r star _ _ _ _ _ _ _ result <<<"$row"
  for copy in $copies; do
    cmp -s "out/$star/$result" "$copy/$star/$result" && cmp -s "out/$star/$result.log" "$copy/$star/$result.log" ||
      fail "the $copy example wrote another $star/$result than the run above"
  done
done

# A row whose range holds no line of the species (wavepick ends with its own
# status, OUTPUT left as it was) counts as empty, as one that selects none;
# only a --task runs it (a batch refuses it at wavepick --check).
printf 'star,model,xi,abund,w1,w2,code,ewmin,result\nHD123,t05750g444x+020m0,1.2,7.50,5050,5000,26.00,10.0,rev.sel\n' >reversed.csv
"$batch" -r rev-runs -o rev --task 1 reversed.csv >rev.out 2>rev.err
status=$?
[[ $status == 0 ]] && grep -qx 'row 2: HD123 26.00 5050-5000: 0 of 0 lines selected -> HD123/rev.sel (empty)' rev.out &&
  [[ -f rev/HD123/rev.sel && ! -s rev/HD123/rev.sel ]] || fail "a row with no candidate line: status $status, $(cat rev.out rev.err)"
"$batch" -r rev-runs -o rev --status reversed.csv | grep -qx 'row 1 (line 2): HD123 rev.sel: empty, 0 of 0 lines selected' ||
  fail "--status of a row with no candidate line: $("$batch" -r rev-runs -o rev --status reversed.csv 2>&1)"

# A second batch on the same run folder while one is running is refused.
(exec 8>>runs/.batch.lock && flock 8 && exec sleep 30) &
holder=$!  # after the exec: the sleep that holds the lock
for ((i = 0; i < 100; i++)); do flock -n runs/.batch.lock true || break; sleep 0.05; done
"$batch" -f -o out good.csv >locked.out 2>&1
status=$?
kill "$holder"
wait "$holder" 2>/dev/null
[[ $status == 2 ]] || fail "a batch on a busy run folder ended with status $status, not 2"
grep -qx "wavepick-batch: another wavepick-batch is running with the run folder $work/runs" locked.out ||
  fail "a busy run folder is not reported: $(cat locked.out)"

# On a terminal (a pseudo-terminal made by script(1)) the bar shows the
# progress with the star and result of the last row; above, with standard
# error in a file, it did not.
if command -v script >/dev/null; then
  script -qec "$(printf '%q ' "$batch" -j 2 -r bar-runs -o bar good.csv)" /dev/null >bar.out 2>&1
  tr '\r' '\n' <bar.out >bar.lines
  grep -q '^wavepick-batch: \[#*\] 100% 5/5  [A-Z0-9]*/[a-z0-9]*\.sel' bar.lines || fail "no progress bar on a terminal: $(tail -n 5 bar.lines)"
  grep -q -- '--run-row\|wavepick 5000' bar.lines && fail "the bar shows a command: $(grep -- '--run-row\|wavepick 5000' bar.lines)"
  grep -q 'wavepick-batch: 5 rows: 5 selected to run, 4 done, 1 empty, 0 failed' bar.out || fail "the run on a terminal did not end well"
  # A row's lines start on a line of their own: the bar is taken off its line
  # ("\r\e[K") before them, never followed by them; also GNU parallel's bar.
  own_lines() {  # FILE: every row line starts a line or follows "\r\e[K"
    python3 -c 'import re, sys; text = open(sys.argv[1], errors="replace", newline="").read(); sys.exit(any(not (m.start() == 0 or text[:m.start()].endswith(("\n", "\r\x1b[K"))) for m in re.finditer(r"(wavepick-batch: )?row [0-9]+[: ]", text)))' "$1"
  }
  own_lines bar.out || fail "a row line shares the progress bar's line: $(grep -a 'row [0-9]' bar.out | cat -v | head -n 3)"
  if command -v parallel >/dev/null; then
    script -qec "$(printf '%q ' "$batch" -j 2 -S : -r bar-parallel-runs -o bar-parallel good.csv)" /dev/null >bar-parallel.out 2>&1
    grep -q 'wavepick-batch: 5 rows: 5 selected to run, 4 done, 1 empty, 0 failed' bar-parallel.out || fail "the -S run on a terminal did not end well: $(tail -n 2 bar-parallel.out)"
    own_lines bar-parallel.out || fail "a row line shares GNU parallel's bar: $(grep -a 'row [0-9]' bar-parallel.out | cat -v | cut -c1-200 | head -n 3)"
  fi
else
  echo "skipped the terminal check: script(1) is not installed"
fi
finish
