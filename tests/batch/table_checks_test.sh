#!/usr/bin/env bash
# The job table on the command line: a faulty table stops the batch before
# anything runs (the reader's cases are in table_test.py); wrong options and
# environment; numbers and model names are judged by "wavepick --check", so
# the batch accepts and refuses exactly what a real run does.
#   table_checks_test.sh BATCH_SCRIPT WAVEPICK SUITE_BUILD_DIR EXAMPLES_DIR
set -u
source "$(dirname "$0")/batch_env.sh" "$@"
header=star,model,xi,abund,w1,w2,code,ewmin,result
row=HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel

# The table reader's cases are in table_test.py; here, that the command line
# stops on them: a faulty table in each mode is status 2, its message, nothing run.
printf "$header\n$row\n\n$row\n" >table.csv
for mode in --check --count ""; do
  # shellcheck disable=SC2086
  "$batch" $mode table.csv >out.txt 2>err.txt
  status=$?
  [[ $status == 2 ]] || fail "faulty table ($mode): status $status, not 2"
  grep -qx 'table.csv: row 4: star HD123 with result fe1.sel is already row 2: each row needs its own result' err.txt &&
    grep -qx 'table.csv: 1 error; nothing was run' err.txt || fail "faulty table ($mode): '$(cat err.txt)'"
  [[ ! -e runs/HD123 && ! -e results ]] || fail "faulty table ($mode): something was run"
done
printf "$(tr , '\t' <<<"$header")\r\n$(tr , '\t' <<<"$row")\r\n" >table.csv
[[ $("$batch" --count table.csv 2>&1) == 1 ]] || fail "a TSV table with CRLF: --count said '$("$batch" --count table.csv 2>&1)'"
"$batch" --check nowhere.csv >out.txt 2>err.txt
grep -qx 'wavepick-batch: cannot read the table nowhere.csv: No such file or directory' err.txt ||
  fail "a missing table: '$(cat err.txt)'"

# Wrong options and environment: status 2, nothing run.
printf "$header\n$row\n" >table.csv
while IFS='|' read -r options message; do
  # shellcheck disable=SC2086
  env $options table.csv >out.txt 2>err.txt
  status=$?
  [[ $status == 2 ]] || fail "'$options': status $status, not 2"
  grep -qF -- "$message" err.txt || fail "'$options': expected '$message', got '$(cat err.txt)'"
  [[ ! -e runs/HD123 ]] || fail "'$options': something was run"
done <<CASES
$batch --jobs 0|--jobs must be a whole number above 0, not "0"
$batch --bogus|unknown option --bogus
-u VELKO $batch|VELKO is not set
VELKO=$work/nowhere $batch|the line list directory $work/nowhere/kbgfdos does not exist
$batch --wavepick $work/nowhere/wavepick|the wavepick program $work/nowhere/wavepick cannot be run
$batch --models $work/nowhere|the models directory $work/nowhere does not exist
$batch --task 2|--task 2: table.csv has only 1 data rows
CASES
"$batch" --results >out.txt 2>&1
status=$?
[[ $status == 2 ]] && grep -qx 'wavepick-batch: --results needs a value (see --help)' out.txt ||
  fail "an option without its value: status $status, '$(cat out.txt)'"
[[ $("$batch" --version) == "wavepick-batch $(wavepick --version | sed 's/^wavepick //')" ]] ||
  fail "--version: '$("$batch" --version 2>&1)', wavepick: '$(wavepick --version)'"

# ---- from here on wavepick judges the rows
# The columns are taken by their names, wherever they stand; 1.2D0 is read as
# wavepick reads it.
printf 'Result,EWMIN,Code,W2,W1,Abund,XI,Model,Star\n"fe1.sel", 10.0 ,26.00,5050,5000,7.50,1.2D0,"t05750g444x+020m0",HD123\n' >table.csv
"$batch" -o reordered --task 1 table.csv >/dev/null 2>&1 || fail "the table with reordered columns and 1.2D0 did not run"
single_run HD123 t05750g444x+020m0 1.2D0 7.50 5000 5050 26.00 10.0 fe1.sel
cmp -s single/HD123-fe1.sel/fe1.sel reordered/HD123/fe1.sel || fail "the table with reordered columns ran another row"
rm -rf runs reordered single

# --check against a real run of the same arguments: the same decision, and the
# same report (the row's lines on standard error, after "table.csv: row 2: ").
while read -r args; do
  [[ -n $args ]] || continue
  read -r w1 w2 code model xi abund ewmin result <<<"$args"
  printf '%s\nHD123,%s,%s,%s,%s,%s,%s,%s,%s\n' "$header" "$model" "$xi" "$abund" "$w1" "$w2" "$code" "$ewmin" "$result" >table.csv
  real=$(real_run_report $args)
  real_status=${real##*status }
  real_lines=$(sed '$d' <<<"$real")
  "$batch" --check table.csv >out.txt 2>err.txt
  status=$?
  if [[ $real_status == 0 && -z $real_lines ]]; then
    [[ $status == 0 ]] || fail "'$args': a real run accepts it, --check said status $status: $(cat err.txt)"
  else
    [[ $status == 2 ]] || fail "'$args': a real run refuses it ($real), --check said status $status"
    said=$(sed -n 's/^table\.csv: row 2: //p' err.txt)
    # (a refusal that a real run tells on standard output only is compared by its decision)
    [[ -z $real_lines || $said == "$real_lines" ]] || fail "'$args': --check reported '$said', a real run '$real_lines'"
  fi
  [[ ! -e runs/HD123 && ! -e results/HD123 ]] || fail "'$args': --check ran something"
done <<ROWS
5000 5050 26.00 t05750g444x+020m0 1.2 7.50 10.0 a.sel
5000 5050 26.00 t05750g444x+020m0 1.2D0 7.50 10.0 a.sel
5000A 5050 26.00 t05750g444x+020m0 1.2 7.50 10.0 a.sel
5050 5000 26.00 t05750g444x+020m0 1.2 7.50 10.0 a.sel
5000 5050 26.00 t03499g444x+000m0 1.2 7.50 10.0 a.sel
500 505 26.00 t05750g444x+020m0 1.2 7.50 10.0 a.sel
5000 5050 26.00 t05750g444x+020m0 1.2 7.50 ten a.sel
ROWS

# A run refuses the same rows before anything runs.
printf "$header\n$row\nHD123,t05750g444x+020m0,1.2,7.50,500,505,26.00,10.0,nm.sel\n" >table.csv
"$batch" table.csv >out.txt 2>err.txt
status=$?
[[ $status == 2 ]] && grep -q '^table.csv: row 3: ' err.txt && grep -qx 'table.csv: 1 error; nothing was run' err.txt ||
  fail "a run with a range in nm: status $status, '$(cat err.txt)'"
[[ ! -e results/HD123 ]] || fail "a run with a faulty row ran the others"

# The example table of the documentation is well formed.
out=$("$batch" --check "$examples/batch/jobs.csv" 2>&1) || fail "examples/batch/jobs.csv: $out"
finish
