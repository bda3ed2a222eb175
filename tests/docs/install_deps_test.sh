#!/usr/bin/env bash
# scripts/install-deps without installing anything: apt-get, dpkg, dpkg-query and the service
# tools are stand-ins on PATH over a made-up package database, and INSTALL_DEPS_ROOT stands in
# for / (policy-rc.d, init.d).
#   install_deps_test.sh INSTALL_DEPS
# Checks: the default set holds no test tool and --tests adds them; --dry-run lists each package
# and installs nothing; a real run installs exactly the missing packages, with a policy-rc.d that
# forbids starting services in place during the install and gone afterwards, and disables the
# services of the packages it installed (dependencies too), not those installed before.
set -u
script=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/bin root=$work/root db=$work/installed calls=$work/calls
mkdir -p "$stubs" "$root/usr/sbin" "$root/etc/init.d" "$root/lib/systemd/system" "$work/lists"

# The made-up system: a few packages installed, munge's service files, an init script.
printf '%s\n' build-essential cmake pkg-config giza-dev libx11-dev fonts-dejavu-core man-db \
  groff-base python3 clang strace old-daemon >"$db"
unit() {  # name, with [Install]?
  { echo "[Unit]"; echo "Description=$1"; [[ $2 == yes ]] && printf '[Install]\nWantedBy=multi-user.target\n'; } \
    >"$root/lib/systemd/system/$1"
}
unit munge.service yes
unit munge-helper.service no
unit slurmd.service yes
unit old-daemon.service yes
printf '#!/bin/sh\n' >"$root/etc/init.d/munge" && chmod +x "$root/etc/init.d/munge"
printf '%s\n' "$root/lib/systemd/system/munge.service" "$root/lib/systemd/system/munge-helper.service" \
  >"$work/lists/munge"
echo "$root/lib/systemd/system/slurmd.service" >"$work/lists/slurmd"
echo "$root/lib/systemd/system/old-daemon.service" >"$work/lists/old-daemon"

stub() { printf '#!/usr/bin/env bash\n%s\n' "$2" >"$stubs/$1"; chmod +x "$stubs/$1"; }
stub dpkg-query '
db='"$db"'
last=${!#}
if [[ $last == -* ]]; then sed "s/^/install ok installed /" "$db"; exit 0; fi
grep -qx -- "$last" "$db" && { printf "install ok installed"; exit 0; }
exit 1'
stub dpkg '[[ $1 == -L ]] && cat '"$work"'/lists/"$2" 2>/dev/null; exit 0'
# apt-get: "-s install" simulates; "install" records the policy-rc.d seen and "installs" the
# packages asked for, with slurm-wlm pulling in slurmd.
stub apt-get '
echo "apt-get $*" >>'"$calls"'
[[ $1 == update ]] && exit 0
if [[ $1 == -s ]]; then shift 2; for p in "$@"; do [[ $p == -* ]] || echo "Inst $p (1.0 Debian)"; done; exit 0; fi
policy='"$root"'/usr/sbin/policy-rc.d
if [[ -x $policy ]]; then "$policy" munge start; echo "policy-rc.d answered $?" >>'"$calls"'
else echo "no policy-rc.d" >>'"$calls"'; fi
for p in "$@"; do
  [[ $p == -* || $p == install ]] && continue
  echo "$p" >>'"$db"'
  [[ $p == slurm-wlm ]] && echo slurmd >>'"$db"'
done
exit 0'
stub deb-systemd-helper 'echo "deb-systemd-helper $*" >>'"$calls"
stub update-rc.d 'echo "update-rc.d $*" >>'"$calls"
stub id 'echo 0'
run() { PATH=$stubs:$PATH INSTALL_DEPS_ROOT=$root "$script" "$@"; }

test_only=(clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev xvfb xauth xdotool
  x11-utils libpng-dev fonts-urw-base35 chromium chromium-driver python3-selenium strace
  slurm-wlm munge)
program=(build-essential cmake pkg-config giza-dev libx11-dev fonts-dejavu-core man-db groff-base python3
  parallel)

# Dry runs: which packages each mode names, and nothing installed.
: >"$calls"
out=$(run --dry-run) || fail "--dry-run exited with $?"
for p in "${program[@]}"; do grep -qE "^  $p (installed|missing)$" <<<"$out" || fail "--dry-run omits $p"; done
for p in "${test_only[@]}"; do grep -qE "^  $p " <<<"$out" && fail "--dry-run (default) names the test tool $p"; done
grep -qx "  parallel missing" <<<"$out" || fail "--dry-run does not say that parallel is missing"
grep -qx "  cmake installed" <<<"$out" || fail "--dry-run does not say that cmake is installed"
out=$(run --dry-run --tests) || fail "--dry-run --tests exited with $?"
for p in "${program[@]}" "${test_only[@]}"; do
  grep -qE "^  $p (installed|missing)$" <<<"$out" || fail "--dry-run --tests omits $p"
done
grep -q "would install .*fonts-urw-base35" <<<"$out" || fail "--dry-run --tests does not name what it would install"
if grep -v '^apt-get -s ' "$calls" | grep -q .; then fail "a dry run did more than simulate: $(cat "$calls")"; fi
[[ -e $root/usr/sbin/policy-rc.d ]] && fail "a dry run wrote policy-rc.d"
cmp -s "$db" <(printf '%s\n' build-essential cmake pkg-config giza-dev libx11-dev fonts-dejavu-core \
  man-db groff-base python3 clang strace old-daemon) ||
  fail "a dry run changed the package database"

run --bogus 2>/dev/null; [[ $? == 2 ]] || fail "an unknown argument does not end with status 2"

# The default mode installs only what the programs need.
: >"$calls"
run >/dev/null || fail "install-deps exited with $?"
grep -qx "apt-get install -y --no-install-recommends parallel" "$calls" ||
  fail "the default mode did not install exactly parallel: $(cat "$calls")"

# --tests: the missing test tools, no service started during the install, the new ones disabled.
: >"$calls"
run --tests >/dev/null || fail "install-deps --tests exited with $?"
install_line=$(grep '^apt-get install' "$calls")
for p in libclang-rt-14-dev googletest fonts-urw-base35 chromium chromium-driver python3-selenium slurm-wlm munge; do
  grep -qw -- "$p" <<<"$install_line" || fail "--tests did not install $p"
done
for p in clang strace cmake parallel; do
  grep -qw -- "$p" <<<"$install_line" && fail "--tests installed $p, which was installed already"
done
grep -qx "policy-rc.d answered 101" "$calls" || fail "services were not forbidden to start during the install: $(cat "$calls")"
[[ -e $root/usr/sbin/policy-rc.d ]] && fail "install-deps left its policy-rc.d behind"
grep -qx "deb-systemd-helper disable munge.service" "$calls" || fail "munge.service was not disabled"
grep -qx "deb-systemd-helper disable slurmd.service" "$calls" || fail "slurmd.service (a dependency) was not disabled"
grep -qx "update-rc.d munge disable" "$calls" || fail "munge's init script was not disabled"
grep -q "munge-helper" "$calls" && fail "a unit without [Install] was touched"
grep -q "old-daemon" "$calls" && fail "the service of a package installed before was disabled"

# A policy-rc.d that is already there is kept as it is.
printf '#!/bin/sh\nexit 0\n' >"$root/usr/sbin/policy-rc.d" && chmod +x "$root/usr/sbin/policy-rc.d"
sed -i '/^chromium$/d' "$db"
run --tests >/dev/null || fail "install-deps --tests (with a policy-rc.d) exited with $?"
grep -qx 'exit 0' "$root/usr/sbin/policy-rc.d" || fail "an existing policy-rc.d was changed"
exit $((failures > 0))
