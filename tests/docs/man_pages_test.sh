#!/usr/bin/env bash
# Both manual pages render with man -l without warnings, show their sections,
# and carry the project's version in their title line (a release that forgets
# to bump a page shows here; --version itself is checked by info_arguments_test).
#   man_pages_test.sh MAN_DIR VERSION
set -u
man_dir=$1 version=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for page in ironsift wavepick; do
  file=$man_dir/$page.1
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$file" 2>warnings.$$)
  status=$?
  [[ $status == 0 ]] || fail "man -l $file exited $status"
  [[ ! -s warnings.$$ ]] || fail "man -l $file warns: $(cat warnings.$$)"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no section $section"
  done
  grep -q -- "--version" <<<"$text" || fail "$page.1 does not mention --version"
  title=$(grep -m1 '^\.TH' "$file")
  [[ $title == *"\"velko_fe_tools $version\""* ]] ||
    fail "$page.1 title line does not carry version $version: $title"
  # Every page names the other programs of the set, wavepick-batch among them.
  see_also=$(sed -n '/^SEE ALSO/,$p' <<<"$text")
  grep -q "wavepick-batch(1)" <<<"$see_also" || fail "$page.1 SEE ALSO omits wavepick-batch(1)"
  rm -f warnings.$$
done
# The .abd example of ironsift(1) keeps its layout: the record is set off, and
# the text after it goes on at the indent of the text before it.
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man_dir/ironsift.1" 2>/dev/null)
indent() { grep -m1 -- "$1" <<<"$text" | sed 's/[^ ].*//' | wc -c; }
before=$(indent "as the sample files write them")
record=$(indent "1 26.01  4508.280")
after=$(indent "(I4,  *F6.2")
[[ $after == "$before" ]] || fail "ironsift.1: the text after the .abd example is indented $after, before it $before"
((record > before)) || fail "ironsift.1: the .abd example record is not set off ($record <= $before)"
# README lists wavepick-batch with the installed programs.
grep -q "bin/wavepick-batch" "$man_dir/../README.md" || fail "README's installation omits bin/wavepick-batch"
exit $((failures > 0))
