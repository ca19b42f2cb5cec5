#!/usr/bin/env bash
# End-to-end tests: whole runs of Setup.exe, Uninstall.exe and AddOnSetup.exe under Wine and Xvfb,
# driven by the UI driver. Each scenario starts from a fresh copy of one pristine Wine prefix.
#
#   tests/e2e/run.sh DIST_DIR [SCENARIO...]
#
# DIST_DIR holds Setup.exe, Uninstall.exe, AddOnSetup.exe, package.bin, addon.bin and zpack. Screenshots
# of every page: build/screens/<scenario>/NN-<page>.png; work folders: build/e2e/ (a failed scenario keeps
# its log there, and its prefix with E2E_KEEP_PREFIX=1). Each scenario's line is followed by its failures,
# once. The last line is "N passed, M failed"; the exit status is non-zero on failure.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 DIST_DIR [SCENARIO...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
SCENARIOS=()
for file in "$here"/scenarios/*.sh; do
  source "$file"
done
dist=$1
shift
wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=("${SCENARIOS[@]}")

missing=()
for f in Setup.exe Uninstall.exe AddOnSetup.exe package.bin addon.bin zpack; do
  [ -f "$dist/$f" ] || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "e2e: missing in $dist: ${missing[*]}"
  echo "0 passed, 1 failed"
  exit 1
fi
trap e2e_finish EXIT
e2e_init "$dist" || { echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
failures=()
start=$SECONDS
for name in "${wanted[@]}"; do
  if ! declare -F "scenario_$name" > /dev/null; then
    echo "e2e: no scenario $name"
    failed=$((failed + 1))
    failures+=("$name")
    continue
  fi
  t0=$SECONDS
  ( scenario_begin "$name"; "scenario_$name"; scenario_end $? )
  rc=$?
  if [ $rc -eq 0 ]; then
    passed=$((passed + 1))
    printf 'PASS %-28s %3ds\n' "$name" $((SECONDS - t0))
  else
    failed=$((failed + 1))
    failures+=("$name")
    printf 'FAIL %-28s %3ds\n' "$name" $((SECONDS - t0))
    sed 's/^/     /' "$E2E_WORK/$name/failures" | head -n 30
  fi
done
echo
echo "e2e: $((SECONDS - start))s; screenshots in $SCREENS"
[ ${#failures[@]} -gt 0 ] && echo "failed: ${failures[*]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
