#!/usr/bin/env bash
# Runs dist/Setup.exe under Wine.
#   With a display (DISPLAY set): starts it for a person to click through, in the prefix build/wine-run.
#   Without one: under Xvfb, the UI driver walks a whole installation with the default choices, saves a
#   screenshot of every page under build/screens/walkthrough/ and prints what was installed.
#
#   tests/e2e/walkthrough.sh DIST_DIR
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIST_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
dist=$(cd "$1" && pwd)
trap e2e_finish EXIT

if [ -n "${DISPLAY:-}" ]; then
  prefix=$REPO/build/wine-run
  wine_make_pristine "$prefix" || { echo "wineboot failed" >&2; exit 1; }
  wine_use_prefix "$prefix"
  echo "Starting Setup.exe in the Wine prefix $prefix"
  wine "$dist/Setup.exe"
  status=$?
  wine_wait_prefix
  echo "Setup.exe ended with exit code $status"
  exit $status
fi

e2e_init "$dist" || exit 1
scenario_begin walkthrough

walk() {
  start_setup
  step_install_question && step_licence || return 1
  page location && press $ID_NEXT && message create-folder && answer yes || return 1
  copy_until_page start-menu || return 1
  press $ID_NEXT
  step_finish
}

walk
rc=$?
echo "Screenshots: $SHOTS"
ls "$SHOTS"
echo
if [ -d "$INSTALL_DIR" ]; then
  files=$(find "$INSTALL_DIR" -type f | wc -l)
  bytes=$(find "$INSTALL_DIR" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  echo "Installed into $INSTALL_DIR_WIN: $files files, $bytes bytes"
else
  echo "Nothing installed into $INSTALL_DIR_WIN"
fi
echo "Shortcuts:"
find "$COMMON_PROGRAMS" "$USER_PROGRAMS" "$COMMON_DESKTOP" "$USER_DESKTOP" -name '*.lnk' 2> /dev/null |
  grep -i -e zarlo -e vantrel | sed "s|^$DRIVE_C/|  C:/|" | while IFS= read -r link; do
    unix=$DRIVE_C/${link#  C:/}
    printf '%s -> %s\n' "$link" "$(lnk_field "$unix" "Local path")"
  done
echo "Registry:"
for key in "$REG_MAKER_LM" "$REG_UNINSTALL" "$REG_MAKER_CU"; do
  reg_dump "$key" | sed 's/^/  /'
done
scenario_end $rc
status=$?
[ -s "$FAILURES" ] && { echo; echo "Problems:"; sed 's/^/  /' "$FAILURES"; }
exit $status
