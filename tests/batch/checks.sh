# The prelude every batch test shares: a scratch work directory removed at the
# end, and the checking helpers (a failed check is counted, the test goes on;
# finish ends with status 1 when any check failed).
#   source checks.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() { ((failures == 0)) && echo "all checks passed"; exit $((failures > 0)); }
