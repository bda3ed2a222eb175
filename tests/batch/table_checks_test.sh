#!/usr/bin/env bash
# The job table: what a spreadsheet writes is read (CSV, TSV, ";", CRLF, a
# byte order mark, quoted fields with separators and doubled quotes, columns in
# any order); every fault is reported with its row and stops the batch before
# anything runs; numbers and model names are judged by "wavepick --check", so
# the batch accepts and refuses exactly what a real run does.
#   table_checks_test.sh BATCH_SCRIPT WAVEPICK SUITE_BUILD_DIR EXAMPLES_DIR
set -u
source "$(dirname "$0")/batch_env.sh" "$@"
header=star,model,xi,abund,w1,w2,code,ewmin,result
row=HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel

# Tables that are read: the text, the number of data rows.
accepted=(
  "$header\n$row\n" 1
  "$(tr , '\t' <<<"$header")\r\n$(tr , '\t' <<<"$row")\r\n" 1
  '\357\273\277'"$header\r\n$row\r\n" 1
  "$(tr , ';' <<<"$header")\n$(tr , ';' <<<"$row")\n" 1
  "# survey, first night\n\n$header\n$row\n# HD123 Fe II follows\n\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.01,10.0,fe2.sel\n" 2
  'Result,EWMIN,Code,W2,W1,Abund,XI,Model,Star\n"fe1.sel", 10.0 ,26.00,5050,5000,7.50,1.2,"t05750g444x+020m0",HD123' 1
  # Numbers are not judged by the table reader: 1.2D0 is wavepick's to read.
  "$header\nHD123,t05750g444x+020m0,1.2D0,7.50,5000,5050,26.00,10.0,fe1.sel\n" 1
  # A quoted field may hold the separator: it is one field ("a;b" in a ";" table).
  "star;model;xi;abund;w1;w2;code;ewmin;result\nHD123;t05750g444x+020m0;\"1.2\";7.50;5000;5050;26.00;10.0;\"fe1.sel\"\n" 1
)
for ((i = 0; i < ${#accepted[@]}; i += 2)); do
  printf "${accepted[i]}" >table.csv
  out=$("$batch" --count table.csv 2>&1)
  [[ $out == "${accepted[i + 1]}" ]] || fail "table $((i / 2 + 1)) ($(od -c table.csv | head -n 2 | tr -s ' ')): --count said '$out', expected ${accepted[i + 1]}"
done

# Faults the table reader finds: the text, the message expected on standard error.
rejected=(
  "star,model\n$row\n"
  'table.csv: row 1: the header has 2 columns separated by ","; it must name the 9 columns star,model,xi,abund,w1,w2,code,ewmin,result'
  "star,model,xi,abund,w1,w2,species,ewmin,result\n$row\n"
  'table.csv: row 1: unknown column "species" in the header; the columns are star,model,xi,abund,w1,w2,code,ewmin,result'
  "star,model,xi,abund,w1,w2,code,star,result\n$row\n"
  'table.csv: row 1: column "star" appears twice in the header'
  "$header\n$row\nSUN,t05777g444x+000m0,1.0,7.45,5000,5050,26.00,10.0\n"
  'table.csv: row 3: 8 columns separated by ",", the header has 9'
  "star;model;xi;abund;w1;w2;code;ewmin;result\nHD123;t05750g444x+020m0;1,2;7.50;5000;5050;26.00;10.0;fe1.sel\n"
  'table.csv: row 2: column xi is "1,2": write the number with a decimal point'
  # The quoted separator is part of the field, not a tenth column.
  "$header\n\"HD,123\",t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n"
  'table.csv: row 2: column star is "HD,123": use letters, digits, ".", "_", "+" and "-" (no blanks, no "/", not starting with "-" or ".", at most 60 characters)'
  "$header\n\"HD\"\"123\",t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n"
  'table.csv: row 2: column star is "HD"123": use letters, digits, ".", "_", "+" and "-" (no blanks, no "/", not starting with "-" or ".", at most 60 characters)'
  "$header\nHD123,\"t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n"
  'table.csv: row 2: a quoted field is not closed on its line'
  "$header\nHD123,,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n"
  'table.csv: row 2: column model is empty'
  "$header\n../HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n"
  'table.csv: row 2: column star is "../HD123": use letters, digits, ".", "_", "+" and "-" (no blanks, no "/", not starting with "-" or ".", at most 60 characters)'
  "$header\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,--help\n"
  'table.csv: row 2: column result is "--help": use letters, digits, ".", "_", "+" and "-" (no blanks, no "/", not starting with "-" or ".", at most 60 characters)'
  # Names the batch uses itself.
  "$header\n$row\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.01,10.0,fe1.sel.log\n"
  'table.csv: row 3: result "fe1.sel.log" ends with ".log", the ending of the console output the batch keeps beside each result'
  "$header\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,stderr.txt\n"
  'table.csv: row 2: result "stderr.txt" is the name of a file the run needs for itself (batch-run.done, ewtemp.csv, lines.tmp, stderr.txt, widfiles.lst, winput.in)'
  "$header\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,batch-run.done\n"
  'table.csv: row 2: result "batch-run.done" is the name of a file the run needs for itself (batch-run.done, ewtemp.csv, lines.tmp, stderr.txt, widfiles.lst, winput.in)'
  "$header\njoblog.tsv,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n"
  'table.csv: row 2: star "joblog.tsv" is the name of a file the batch keeps for itself (batch-run.done, joblog.tsv, stderr.txt, summary.csv)'
  "$header\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,t05750g444x+020m0\n"
  'table.csv: row 2: result "t05750g444x+020m0" is the name of the row'"'"'s model'
  "$header\n$row\n\n$row\n"
  'table.csv: row 4: star HD123 with result fe1.sel is already row 2: each row needs its own result'
  "\n# nothing\n"
  'table.csv: no header: the first row must name the columns star,model,xi,abund,w1,w2,code,ewmin,result (wavepick) or star,ref,mode,threshold,clip (ironsift)'
  "$header\n"
  'table.csv: no data rows below the header'
)
for ((i = 0; i < ${#rejected[@]}; i += 2)); do
  printf "${rejected[i]}" >table.csv
  for mode in --check --count ""; do
    # shellcheck disable=SC2086
    "$batch" $mode table.csv >out.txt 2>err.txt
    status=$?
    [[ $status == 2 ]] || fail "faulty table $((i / 2 + 1)) ($mode): status $status, not 2"
    grep -qxF -- "${rejected[i + 1]}" err.txt || fail "faulty table $((i / 2 + 1)) ($mode): expected '${rejected[i + 1]}', got '$(cat err.txt)'"
    [[ ! -e runs/HD123 && ! -e results ]] || fail "faulty table $((i / 2 + 1)): something was run"
  done
done
# Every fault of a table is reported at once, not only the first.
printf "$header\nA,m,,7.5,5000,5050,26.00,10.0,a.sel\nB,m,1.0,7.5,5000,5050,26.00,10.0,b.sel.log\n" >table.csv
"$batch" --check table.csv 2>err.txt
grep -q '^table.csv: row 2: column xi' err.txt && grep -q '^table.csv: row 3: result' err.txt &&
  grep -qx 'table.csv: 2 errors; nothing was run' err.txt || fail "not every fault reported: $(cat err.txt)"

# A table saved as UTF-16 ("Unicode text") is named as such.
printf '%s\n%s\n' "$header" "$row" | iconv -f UTF-8 -t UTF-16 >table.csv
"$batch" --check table.csv >out.txt 2>err.txt
status=$?
[[ $status == 2 ]] && grep -qx 'table.csv: the table is UTF-16 text (as a spreadsheet saves "Unicode text"); save it as CSV UTF-8 or plain CSV' err.txt ||
  fail "a UTF-16 table: status $status, '$(cat err.txt)'"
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
