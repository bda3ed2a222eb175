#!/usr/bin/env bash
# Which rows a rerun runs again: a row is skipped only when its stamp matches
# the content of every input it read (the gf slices of its range, a model from
# --models, through links), its arguments, VELKO and its result and log.
# Also: an ending signal reaches the running rows and is summed up; a results
# folder that cannot be written stops the batch before any row; a result and
# its log are installed both or neither; no temporary outlives a rerun.
#   rerun_rules_test.sh BATCH_SCRIPT WAVEPICK SUITE_BUILD_DIR EXAMPLES_DIR
set -u
source "$(dirname "$0")/batch_env.sh" "$@"

write_table() {  # EWMIN of row 2
  cat >jobs.csv <<TABLE
star,model,xi,abund,w1,w2,code,ewmin,result
HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,$1,fe1.sel
SUN,sun.mod,1.0,7.45,5000,5050,26.00,10.0,fe1.sel
SUN,t05777g444x+000m0,1.0,7.45,4020,4031,26.01,0.5,fe2.sel
TABLE
}
# A model that no grid name describes: only --models provides it.
mkdir models
(mkdir make-model && cd make-model && wavepick 5000 5050 26.00 t05777g444x+000m0 1 7 1 x.sel >/dev/null 2>&1 &&
  cp t05777g444x+000m0 ../models/sun.mod) || fail "could not make the model for --models"
write_table 10.0

# Runs the table and compares the rows it ran (their "row N:" report lines,
# in row order) with the expected list.
expect_rows() {  # DESCRIPTION EXPECTED-ROWS [OPTIONS...]
  local description=$1 expected=$2
  shift 2
  "$batch" -j 2 -m models "$@" jobs.csv >run.out 2>run.err
  local status=$? ran
  ran=$(sed -n 's/^row \([0-9]*\): .*lines selected.*/\1/p' run.out | sort -n | tr '\n' ' ' | sed 's/ $//')
  [[ $status == 0 ]] || fail "$description: status $status: $(cat run.err run.out)"
  [[ $ran == "$expected" ]] || fail "$description: ran rows '$ran', expected '$expected'"
}
gf=$VELKO/kbgfdos

expect_rows "first run" "2 3 4"
expect_rows "rerun" ""
# Times alone do not count, contents do (also with the old time put back).
touch models/sun.mod "$gf/GF0500.10"
expect_rows "the model and a gf slice touched" ""
cp -p models/sun.mod sun.kept
sed -i '1s/^/ /' models/sun.mod
touch -r sun.kept models/sun.mod
expect_rows "the model from --models rewritten with its old time" "3"
cp -p "$gf/GF0410.10" gf0410.kept
echo "comment added" >>"$gf/GF0410.10"
touch -r gf0410.kept "$gf/GF0410.10"
expect_rows "the 4020-4031 slice rewritten with its old time" "4"
# A slice changed behind a symbolic link (the link itself unchanged).
mv "$gf/GF0510.10" slice0510
ln -s "$work/slice0510" "$gf/GF0510.10"
expect_rows "a slice replaced by a link to the same content" ""
echo "comment added" >>slice0510
expect_rows "a slice changed behind its link" "2 3"
# A slice removed: the rows that read it are out of date.
mv slice0510 slice0510.away
"$batch" --status -m models jobs.csv >status.out 2>&1
[[ $(<status.out) == "row 1 (line 2): HD123 fe1.sel: out of date
row 2 (line 3): SUN fe1.sel: out of date
wavepick-batch: 3 rows: 1 up to date, 0 empty, 0 failed, 0 interrupted, 0 out of date, 0 not run" ||
   $(tail -n 1 status.out) == "wavepick-batch: 3 rows: 1 up to date, 0 empty, 0 failed, 0 interrupted, 2 out of date, 0 not run" ]] ||
  fail "--status with a slice removed: $(cat status.out)"
mv slice0510.away slice0510
expect_rows "the slice back" ""
write_table 20.0
"$batch" --status -m models jobs.csv >status.out 2>&1
[[ $(<status.out) == "row 1 (line 2): HD123 fe1.sel: out of date
wavepick-batch: 3 rows: 2 up to date, 0 empty, 0 failed, 0 interrupted, 1 out of date, 0 not run" ]] || fail "--status after the EWMIN change: $(cat status.out)"
expect_rows "row 2's EWMIN changed" "2"
VELKO=$work/velko/. expect_rows "VELKO spelt otherwise (the same folder)" ""
rm results/SUN/fe2.sel
expect_rows "a result removed" "4"
echo >>results/SUN/fe1.sel.log
expect_rows "a log changed" "3"
rm runs/HD123/fe1.sel/batch-run.done
"$batch" --status -m models jobs.csv >status.out 2>&1
grep -qx 'row 1 (line 2): HD123 fe1.sel: not run' status.out || fail "--status without the stamp: $(cat status.out)"
expect_rows "a run without its stamp" "2"
expect_rows "--force" "2 3 4" --force
expect_rows "results elsewhere" "2 3 4" -o elsewhere

# The model of row 3 came from --models: copied into its run, and equal to it.
cmp -s models/sun.mod runs/SUN/fe1.sel/sun.mod || fail "the model from --models is not the one in the run"
single_run HD123 t05750g444x+020m0 1.2 7.50 5000 5050 26.00 20.0 fe1.sel
cmp -s single/HD123-fe1.sel/fe1.sel results/HD123/fe1.sel || fail "the rerun with EWMIN 20.0 differs from a single run"

# "width" missing: wavepick ends with status 1 and says why; the row is
# reported as failed with that cause and its old result is not replaced.
cp results/HD123/fe1.sel kept.sel
mv "$VELKO/exefiles/width" width.away
"$batch" -f -m models jobs.csv >run.out 2>run.err
status=$?
mv width.away "$VELKO/exefiles/width"
[[ $status == 1 ]] || fail "rows without \"width\" ended with status $status, not 1"
grep -q '^wavepick-batch: row 2 (star HD123, fe1.sel): FAILED, wavepick status 1: wavepick: could not start "width"' run.err ||
  fail "the missing \"width\" is not reported for row 2: $(cat run.err)"
grep -qx 'wavepick-batch: 3 rows: 3 selected to run, 0 done, 0 empty, 3 failed' run.out || fail "summary without \"width\": $(tail -n 1 run.out)"
cmp -s kept.sel results/HD123/fe1.sel || fail "a failed row replaced the old result"
"$batch" --status -m models jobs.csv >status.out 2>&1
grep -qx "row 1 (line 2): HD123 fe1.sel: failed, status 1 (console output: $work/runs/HD123/fe1.sel/fe1.sel.log)" status.out ||
  fail "--status after the failed rows: $(cat status.out)"
expect_rows "after the failed rows" "2 3 4"

# Without --models row 3 has no model: wavepick refuses it, in its check
# before any row runs, and in the run of its task alone (no separate check).
missing='wavepick: model file "sun.mod" does not exist, and its name is not of the grid form t05750g444x+020m0 that the model programs make: give the file name of an existing model, or a grid name'
"$batch" jobs.csv >run.out 2>run.err
status=$?
[[ $status == 2 ]] && grep -qxF "jobs.csv: row 3: $missing" run.err ||
  fail "the row without its model: status $status, not 2 with wavepick's report: $(cat run.err)"
"$batch" --task 2 jobs.csv >run.out 2>run.err
status=$?
[[ $status == 1 ]] || fail "the task of the row without its model ended with status $status, not 1"
grep -qxF "wavepick-batch: row 3 (star SUN, fe1.sel): FAILED, wavepick status 1: $missing (console output: $work/runs/SUN/fe1.sel/fe1.sel.log)" run.err ||
  fail "the missing model is not reported by its task: $(cat run.err)"

# A results folder that cannot be written (a read-only file system): the batch
# stops before any row runs.
mkdir ro
if mount -t tmpfs -o ro,size=64k tmpfs ro 2>/dev/null; then
  "$batch" -m models -o ro -r ro-runs jobs.csv >run.out 2>run.err
  status=$?
  [[ $status == 2 ]] && grep -qx "wavepick-batch: cannot write into $work/ro: Read-only file system; nothing was run" run.err ||
    fail "a read-only results folder: status $status, $(cat run.err)"
  [[ ! -e ro-runs/HD123 ]] || fail "rows ran with a read-only results folder"
  umount ro
  # One free page in the results folder: the result fits, its log does not;
  # the row fails and neither is installed, and no temporary is left.
  mount -t tmpfs -o size=64k tmpfs ro
  mkdir ro/HD123
  dd if=/dev/zero of=ro/filler bs=4096 2>/dev/null
  truncate -s -4096 ro/filler
  sed -n 2p jobs.csv | sed '1i star,model,xi,abund,w1,w2,code,ewmin,result' >one.csv
  "$batch" -o ro -r ro-runs one.csv >run.out 2>run.err
  status=$?
  [[ $status == 1 ]] && grep -q '^wavepick-batch: row 2 (star HD123, fe1.sel): FAILED: cannot write ' run.err ||
    fail "a result without room for its log: status $status, $(cat run.err)"
  [[ -z $(ls -A ro/HD123) ]] || fail "a result without room for its log left: $(ls -A ro/HD123)"
  rm ro/filler
  "$batch" -o ro -r ro-runs one.csv >run.out 2>run.err || fail "the rerun with room: $(cat run.err)"
  [[ -f ro/HD123/fe1.sel && -f ro/HD123/fe1.sel.log ]] || fail "the rerun with room installed $(ls -A ro/HD123)"
  umount ro
else
  echo "skipped the read-only and full results folders: cannot mount a tmpfs here (not root)"
fi

# A temporary left by a kill during a copy goes with the rerun of its row
# (row 3 failed above, without --models).
# Another name's temporary (here a file of the user's) is left alone.
touch results/HD123/.fe1.sel.log.12345.tmp results/HD123/.fe1.sel.12345.tmp results/HD123/.fe1.sel.12345.old.tmp \
  results/HD123/.fe1.sel.x.12345.tmp
rm runs/HD123/fe1.sel/batch-run.done
expect_rows "after a kill during the copy" "2 3"
[[ $(find results -name '.*.tmp') == results/HD123/.fe1.sel.x.12345.tmp ]] ||
  fail "temporaries after the rerun: $(find results -name '.*.tmp')"

# An ending signal to the batch alone (not its process group): every running
# row is stopped and reported as interrupted, the summary is printed, the lock
# released, the status is 128+N; the rerun runs exactly the rows that were
# interrupted or not run. "width" is made slow so that the signal finds rows
# running.
mkdir slow
printf '#!/bin/sh\nsleep 0.5\nexec %q "$@"\n' "$VELKO/exefiles/width" >slow/width
chmod +x slow/width
{
  echo star,model,xi,abund,w1,w2,code,ewmin,result
  for i in 1 2 3 4 5 6 7 8; do echo "HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,k$i.sel"; done
} >killed.csv
single_run HD123 t05750g444x+020m0 1.2 7.50 5000 5050 26.00 10.0 k.sel
for signal in TERM HUP INT; do
  rm -rf killed killed-runs
  case $signal in TERM) number=15 ;; HUP) number=1 ;; INT) number=2 ;; esac
  PATH=$work/slow:$PATH "$batch" -j 2 -r killed-runs -o killed killed.csv >killed.out 2>killed.err &
  batch_pid=$!
  for ((i = 0; i < 200; i++)); do [[ -f killed/HD123/k1.sel.log || -f killed/HD123/k2.sel.log ]] && break; sleep 0.05; done
  sleep 0.2
  kill -"$signal" "$batch_pid"
  wait "$batch_pid"
  status=$?
  [[ $status == $((128 + number)) ]] || fail "SIG$signal: the batch ended with status $status, not $((128 + number))"
  flock -n killed-runs/.batch.lock true || fail "SIG$signal: the batch still holds its run folder"
  pgrep -f "$work/killed-runs" >/dev/null && fail "SIG$signal: rows still running after the batch ended: $(pgrep -af "$work/killed-runs")"
  summary=$(tail -n 1 killed.out)
  interrupted=$(sed -n 's/.*, \([0-9]*\) interrupted.*/\1/p' <<<"$summary")
  done_rows=$(sed -n 's/.* \([0-9]*\) done,.*/\1/p' <<<"$summary")
  not_run=$(sed -n 's/.*, \([0-9]*\) not run.*/\1/p' <<<"$summary")
  [[ ${interrupted:-0} -ge 1 && ${not_run:-0} -ge 1 ]] ||
    fail "SIG$signal: the summary tells no interrupted and not run rows: '$summary'"
  [[ $((done_rows + ${interrupted:-0} + ${not_run:-0})) == 8 ]] || fail "SIG$signal: the summary does not add up: '$summary'"
  grep -c ': interrupted, wavepick status' killed.err | grep -qx "${interrupted:-0}" ||
    fail "SIG$signal: the interrupted rows are not each reported: $(cat killed.err)"
  "$batch" --status -r killed-runs -o killed killed.csv >status.out
  grep -qx "wavepick-batch: 8 rows: $done_rows up to date, 0 empty, 0 failed, ${interrupted:-0} interrupted, 0 out of date, ${not_run:-0} not run" status.out ||
    fail "SIG$signal: --status after the signal: $(tail -n 1 status.out)"
  for i in 1 2 3 4 5 6 7 8; do
    [[ ! -f killed/HD123/k$i.sel ]] || cmp -s single/HD123-k.sel/k.sel "killed/HD123/k$i.sel" ||
      fail "SIG$signal: k$i.sel, in place after the signal, is not complete"
  done
  "$batch" -j 2 -r killed-runs -o killed killed.csv >rerun.out 2>&1 || fail "SIG$signal: the rerun failed: $(cat rerun.out)"
  again=$((8 - done_rows))
  grep -qxF "wavepick-batch: 8 rows: $again selected to run, $again done, 0 empty, 0 failed, $done_rows up to date" rerun.out ||
    fail "SIG$signal: the rerun ($done_rows rows were done): $(tail -n 1 rerun.out)"
  for i in 1 2 3 4 5 6 7 8; do
    cmp -s single/HD123-k.sel/k.sel "killed/HD123/k$i.sel" || fail "SIG$signal: k$i.sel after the rerun differs from a single run"
  done
done
finish
