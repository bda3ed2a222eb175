#!/usr/bin/env bash
# wavepick-batch --review in a real X11 window on a virtual X server: a batch
# screens HD123 in modes w and c with clipping, a decisions file marks mode w
# re-screen, and --review opens ironsift's window on that row alone, in its run
# folder; xdotool leaves the plot with the right button outside the frame and
# the update is answered "g" on standard input. Then the row's results are
# those of the hand screening (the log holds its cursor trace), its stamp,
# summary.csv and index.html say "by hand", the other row is untouched, a
# later batch keeps the hand screening although an input changed, and --force
# runs over it.
#   review_queue_window_test.sh BATCH_PROGRAM IRONSIFT EXAMPLES_DIR
# Exit status 77 (skipped, with the reason printed) only when no X server can
# be started; every wait has a time limit.
set -uo pipefail
batch=$1 ironsift=$2 examples=$3
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
skip() { echo "SKIP: $*"; exit 77; }
command -v Xvfb >/dev/null || skip "no X server can be started: Xvfb is not installed"
command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed (scripts/install-deps)" >&2; exit 1; }

xvfb_pid= review_pid=
cleanup() {
  [[ -n $review_pid ]] && kill "$review_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"
start_virtual_display "$work"

mkdir -p "$work/bin" "$work/stars"
ln -s "$ironsift" "$work/bin/ironsift"
cp "$examples"/{params.dat,HD123.abd} "$work/stars/"
export PATH=$work/bin:$PATH
unset MOD_DIR PGPLOT_DEV
cd "$work" || exit 1
printf 'star,ref,mode,threshold,clip\nHD123,,w,,2.5\nHD123,,c,,2.5\n' >table.csv
"$batch" --stars stars table.csv >run.out 2>&1 || { cat run.out; fail "the batch failed"; finish; }
cp results/HD123/HD123_c.obs c-before.obs
cp results/HD123/HD123_w.obs w-before.obs
lost=$(python3 -c 'import csv; r = next(r for r in csv.DictReader(open("results/summary.csv")) if r["mode"] == "w"); print(int(r["fe1_lost"]) + int(r["fe2_lost"]))')
printf 'star,ref,mode,decision,comment\nHD123,,w,re-screen,"look at the weak lines"\nHD123,,c,keep,\n' >decisions.csv

# The review, with the answer "g" waiting on standard input and the cursor
# trace on standard error (ironsift's, passed through).
printf 'g\n' >answers
IRONSIFT_CURSOR_TRACE=1 "$batch" --review decisions.csv --stars stars table.csv <answers >review.out 2>review.err &
review_pid=$!
requested=
for _ in $(seq 300); do
  grep -q '^cursor-request' review.err && { requested=1; break; }
  kill -0 "$review_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $requested ]] || { fail "ironsift did not wait for the cursor: $(cat review.err)"; finish; }
window=$(xdotool search --onlyvisible --name 'ironsift HD123 w' 2>/dev/null | head -n1)
[[ -n $window ]] || { fail "no window 'ironsift HD123 w'"; finish; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# The right button just inside the window's corner: outside the frame, back to the console.
xdotool mousemove $((X + 4)) $((Y + 4))
sleep 0.2
xdotool click 3
for _ in $(seq 300); do kill -0 "$review_pid" 2>/dev/null || break; sleep 0.1; done
wait "$review_pid"
status=$?
review_pid=
[[ $status == 0 ]] || fail "--review ended with status $status: $(cat review.err)"
grep -qx 'row 1 (line 2): HD123 HD123_w: screened by hand -> HD123/HD123_w.obs' review.out ||
  fail "--review did not report the row: $(cat review.out)"
grep -qx 'wavepick-batch: 1 rows to re-screen, 1 screened by hand, 0 left as they were' review.out ||
  fail "--review's count: $(cat review.out)"

grep -q '^cursor ' results/HD123/HD123_w.log || fail "results/HD123/HD123_w.log is not the hand screening's console output"
cmp -s runs/HD123/HD123_w/HD123.obs results/HD123/HD123_w.obs || fail "the hand screening's .obs was not installed"
cmp -s c-before.obs results/HD123/HD123_c.obs || fail "the row marked keep was changed"
python3 - <<'EOF' || fail "stamp or summary do not say the hand screening"
import csv, json
stamp = json.load(open("runs/HD123/HD123_w/batch-run.done"))
assert stamp["screening"] == "hand" and stamp["status"] == 0, stamp
rows = {r["mode"]: r for r in csv.DictReader(open("results/summary.csv"))}
assert (rows["w"]["screening"], rows["c"]["screening"]) == ("hand", "batch"), rows
EOF
grep -q 'done (by hand)' results/index.html || fail "index.html does not show the hand screening"
# The window started from the last screening: the lines the clipping rejected came back
# rejected (carried), and with no click the list kept is the same; the picture is new.
carried=$(python3 -c 'import csv; print(next(r for r in csv.DictReader(open("results/summary.csv")) if r["mode"] == "w")["carried"])')
((lost > 0)) && [[ $carried == "$lost" ]] || fail "the hand screening carried $carried lines, the clipping rejected $lost"
cmp -s w-before.obs results/HD123/HD123_w.obs || fail "the hand screening without a click changed HD123_w.obs"
[[ results/HD123/HD123_w.png -nt w-before.obs ]] || fail "no new picture of the hand screening"

# A later batch keeps the hand screening though its star changed; --force runs over it.
echo "# changed" >>stars/HD123.abd
"$batch" --status --stars stars table.csv >status.out 2>&1
grep -qx 'row 1 (line 2): HD123 HD123_w: screened by hand; kept although its inputs changed (--force screens it again)' status.out ||
  fail "--status on the hand screening: $(cat status.out)"
"$batch" --stars stars table.csv >again.out 2>&1
grep -qx 'row 1 (line 2): HD123 HD123_w: screened by hand; kept (--force screens it again)' again.out ||
  fail "a later batch did not keep the hand screening: $(cat again.out)"
grep -q '^cursor ' results/HD123/HD123_w.log || fail "a later batch ran over the hand screening"
"$batch" --force --stars stars table.csv >force.out 2>&1 || fail "--force: $(cat force.out)"
grep -q '^cursor ' results/HD123/HD123_w.log && fail "--force kept the hand screening"
finish
