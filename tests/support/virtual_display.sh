# Sourced by the window tests: start_virtual_display WORK starts a virtual X
# server on a free display number, which it reports itself, sets xvfb_pid and
# exports DISPLAY; when none can be started it calls the test's skip. The
# server must not reset when its last client leaves, or the next run of the
# program finds it gone. The caller kills "$xvfb_pid" in its cleanup.
start_virtual_display() {  # work folder
  local work=$1
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 300); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s $work/display ]] || skip "no X server can be started: $(tr '\n' ' ' <"$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}
