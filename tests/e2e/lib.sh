# Shared helpers of the end-to-end scenarios (sourced by run.sh and walkthrough.sh).
#
# A scenario is a shell function run in a subshell with a fresh copy of the pristine Wine prefix. It
# starts a program (start_program), follows its dialogs with the UI driver (page, message, press,
# answer, ...), records every failed check (check_eq and friends) and ends the program
# (end_program). It passes when it returns 0 and no check failed.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$E2E_DIR/../.." && pwd)
# shellcheck source=../../scripts/lib/wine.sh
source "$REPO/scripts/lib/wine.sh"
# shellcheck source=texts.sh
source "$E2E_DIR/texts.sh"

PAGE_TIMEOUT_MS=${PAGE_TIMEOUT_MS:-30000}
COPY_TIMEOUT_MS=${COPY_TIMEOUT_MS:-180000}
# Control ids of a message box (Windows' own). The pages' ids (ID_NEXT, ID_FOLDER, ...) come from base/ids.h
# through control_ids.sh, which the Windows build writes beside the UI driver (e2e_init reads it).
ID_MSG_TEXT=65535 ID_OK=1 ID_YES=6 ID_NO=7

# ---------------------------------------------------------------- run set-up (once per run)

# e2e_init DIST: finds the programs and the UI driver, makes the pristine prefix, starts the display.
e2e_init() {
  DIST=$(cd "$1" && pwd)
  E2E_WORK=${E2E_WORK:-$REPO/build/e2e}
  SCREENS=${SCREENS:-$REPO/build/screens}
  mkdir -p "$E2E_WORK" "$SCREENS"
  UI_DRIVER=${UI_DRIVER:-}
  local candidate
  for candidate in "$DIST/ui_driver.exe" "$REPO/build/win32/ui_driver.exe"; do
    [ -z "$UI_DRIVER" ] && [ -f "$candidate" ] && UI_DRIVER=$candidate
  done
  if [ -z "$UI_DRIVER" ] && [ -f "$REPO/build/win32/build.ninja" ]; then
    ninja -C "$REPO/build/win32" ui_driver > /dev/null && UI_DRIVER=$REPO/build/win32/ui_driver.exe
  fi
  if [ -z "$UI_DRIVER" ] || [ ! -f "$UI_DRIVER" ]; then
    echo "e2e: ui_driver.exe not found (build it with: ninja -C build/win32 ui_driver)" >&2
    return 1
  fi
  local ids
  for ids in "$(dirname "$UI_DRIVER")/control_ids.sh" "$REPO/build/win32/control_ids.sh" ""; do
    [ -f "$ids" ] && break
  done
  if [ -z "$ids" ]; then
    echo "e2e: control_ids.sh not found (the Windows build writes it: cmake -B build/win32)" >&2
    return 1
  fi
  # shellcheck source=/dev/null
  source "$ids"
  PRISTINE=$E2E_WORK/pristine
  # A new pristine prefix and reference tree for every run (E2E_KEEP_PRISTINE=1 reuses the prefix).
  [ "${E2E_KEEP_PRISTINE:-0}" = 1 ] || { wine_end_prefix "$PRISTINE"; rm -rf "$PRISTINE"; }
  rm -rf "$E2E_WORK/reference" "$E2E_WORK/reference.done"
  echo "e2e: pristine Wine prefix in $PRISTINE"
  wine_make_pristine "$PRISTINE" || { echo "e2e: wineboot failed" >&2; return 1; }
  # Always an Xvfb of our own: the tests never draw on a person's display.
  wine_start_display || return 1
  export DIST UI_DRIVER PRISTINE E2E_WORK SCREENS
}

# e2e_finish: ends every prefix of the run (a scenario cut short leaves its programs running) and the display.
e2e_finish() {
  wine_end_all
}

# ---------------------------------------------------------------- scenario set-up

# scenario_begin NAME: fresh prefix, screenshot folder, failure list.
scenario_begin() {
  SCENARIO=$1
  SCEN_DIR=$E2E_WORK/$SCENARIO
  SHOTS=$SCREENS/$SCENARIO
  rm -rf "$SHOTS" "$SCEN_DIR"
  mkdir -p "$SHOTS" "$SCEN_DIR"
  FAILURES=$SCEN_DIR/failures
  : > "$FAILURES"
  LOG=$SCEN_DIR/log
  SHOT_NO=0
  LAST_DIALOG=0
  PROG_PID=
  SCEN_MOUNTS=()
  wine_copy_prefix "$PRISTINE" "$SCEN_DIR/prefix"
  wine_use_prefix "$SCEN_DIR/prefix"
  DRIVE_C=$WINEPREFIX/drive_c
  INSTALL_DIR="$DRIVE_C/Program Files (x86)/Vantrel/Zarlo"
  INSTALL_DIR_WIN='C:\Program Files (x86)\Vantrel\Zarlo'
  local user
  user=$(basename "$(ls -d "$DRIVE_C"/users/*/ | grep -v /Public/ | head -n 1)")
  USER_PROFILE=$DRIVE_C/users/$user
  COMMON_PROGRAMS="$DRIVE_C/ProgramData/Microsoft/Windows/Start Menu/Programs"
  USER_PROGRAMS="$USER_PROFILE/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
  COMMON_DESKTOP=$DRIVE_C/users/Public/Desktop
  USER_DESKTOP=$USER_PROFILE/Desktop
  USER_APPDATA=$USER_PROFILE/AppData/Roaming
  USER_TEMP=$USER_PROFILE/Temp
}

# scenario_end: ends whatever still runs in the prefix and removes the prefix (a Windows of its own, more
# than a gigabyte after a copy). A failed scenario keeps its log, its state files and its screenshots;
# E2E_KEEP_PREFIX=1 keeps its prefix too, to look into.
scenario_end() {
  local rc=$1
  if [ -n "$PROG_PID" ] && kill -0 "$PROG_PID" 2> /dev/null; then
    fail "the program was still running at the end of the scenario"
  fi
  wine_end_prefix "$WINEPREFIX"
  [ -n "$PROG_PID" ] && wine_wait_pid "$PROG_PID" 10 > /dev/null
  local mounted
  for mounted in "${SCEN_MOUNTS[@]}"; do umount "$mounted" 2> /dev/null || umount -l "$mounted"; done
  if [ "$rc" -eq 0 ] && [ ! -s "$FAILURES" ]; then
    rm -rf "$SCEN_DIR/prefix"
    return 0
  fi
  [ "${E2E_KEEP_PREFIX:-0}" = 1 ] || rm -rf "$SCEN_DIR/prefix"
  [ "$rc" -ne 0 ] && [ ! -s "$FAILURES" ] && echo "scenario stopped early (status $rc)" >> "$FAILURES"
  return 1
}

# ---------------------------------------------------------------- checks

# fail WHAT: notes a failure of the scenario; run.sh prints the scenario's failures once, under its line.
fail() { printf '%s\n' "$*" >> "$FAILURES"; }

# check_eq WHAT EXPECTED ACTUAL
check_eq() {
  if [ "$2" != "$3" ]; then
    fail "$1: expected [$2], got [$3]"
    return 1
  fi
}

# check_true WHAT COMMAND...: the command must succeed.
check_true() {
  local what=$1
  shift
  "$@" || { fail "$what"; return 1; }
}

check_file() { [ -f "$2" ] || { fail "$1: missing file ${2#"$WINEPREFIX"/}"; return 1; }; }
check_no_path() { [ ! -e "$2" ] || { fail "$1: ${2#"$WINEPREFIX"/} exists"; return 1; }; }

# ---------------------------------------------------------------- programs

# copy_program NAME: the program from the dist folder into C:\dist of the prefix; prints its Linux path.
copy_program() {
  mkdir -p "$DRIVE_C/dist"
  cp "$DIST/$1" "$DRIVE_C/dist/$1"
  printf '%s\n' "$DRIVE_C/dist/$1"
}

# start_program EXE ARGS...: starts it under Wine in the background (PROG_PID).
# damage_package EXE: changes one byte in the middle of the package that the copy EXE of Setup.exe
# carries (found as the bytes of dist/package.bin, which must stand once in it).
damage_package() {
  python3 - "$1" "$DIST/package.bin" <<'PY' || { fail "package bytes not found in $1"; return 1; }
import sys
exe = bytearray(open(sys.argv[1], "rb").read())
package = open(sys.argv[2], "rb").read()
at = exe.find(package)
if at < 0 or exe.find(package, at + 1) >= 0:
    sys.exit(1)
exe[at + len(package) // 2] ^= 0x01
open(sys.argv[1], "wb").write(exe)
PY
}

start_program() {
  LAST_DIALOG=0
  wine "$@" >> "$LOG" 2>&1 &
  PROG_PID=$!
}

# end_program SECONDS: waits for the program; PROG_STATUS is its exit code (124: it did not end).
end_program() {
  wine_wait_pid "$PROG_PID" "${1:-30}"
  PROG_STATUS=$?
  PROG_PID=
  return 0
}

# expect_exit CODE [SECONDS]: the program ends with that exit code, and leaves no window behind.
expect_exit() {
  end_program "${2:-30}"
  check_eq "exit code" "$1" "$PROG_STATUS"
  local report
  report=$(drv wait-gone 5000) || fail "windows left after the program ended: $report"
}

# ---------------------------------------------------------------- UI driver

drv() { wine "$UI_DRIVER" "$@" 2>> "$LOG" | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# The last report of the driver, and fields of it.
field() { printf '%s\n' "$REPORT" | awk -F'\t' -v k="$1" '$1 == k { print $2; exit }'; }
# ctl ID FIELD: FIELD is class, enabled, visible, checked, default or text.
ctl() {
  printf '%s\n' "$REPORT" | awk -F'\t' -v id="$1" -v f="$2" '
    BEGIN { n = f == "class" ? 3 : f == "enabled" ? 4 : f == "visible" ? 5 : f == "checked" ? 6 : f == "default" ? 7 : 8 }
    $1 == "control" && $2 == id { found = 1; out = $n; if (n == 8) for (i = 9; i <= NF; i++) out = out "\t" $i; print out; exit }
    END { if (!found) print "<none>" }'
}
default_button() {
  printf '%s\n' "$REPORT" | awk -F'\t' '$1 == "control" && $7 == "1" { ids = ids (ids ? "," : "") $2 } END { print ids }'
}

# shot NAME: screenshot of the screen as NN-NAME.png in this scenario's folder.
shot() {
  SHOT_NO=$((SHOT_NO + 1))
  sleep 0.3  # let the new dialog finish painting
  wine_screenshot "$(printf '%s/%02d-%s.png' "$SHOTS" "$SHOT_NO" "$1")"
}

# _wait_dialog COMMAND NAME TIMEOUT: waits for the next page or message box after the last one.
_wait_dialog() {
  local rc
  REPORT=$(drv "$1" "$3" "$LAST_DIALOG")
  rc=$?
  if [ "$rc" -ne 0 ]; then
    shot "$2-missing"
    fail "waiting for $2 ($1): $(printf '%s' "$REPORT" | tr '\n\t' '| ' | cut -c1-600)"
    return 1
  fi
  LAST_DIALOG=$(field hwnd)
  shot "$2"
}

# page NAME [TIMEOUT_MS] / message NAME [TIMEOUT_MS]: the next dialog must be a page / a message box.
page() { _wait_dialog wait-page "$1" "${2:-$PAGE_TIMEOUT_MS}"; }
message() { _wait_dialog wait-message "$1" "${2:-$PAGE_TIMEOUT_MS}"; }

# press ID: clicks a button of the active dialog (the click is posted; the next page/message waits).
press() {
  local out
  out=$(drv click "$1") || { fail "click $1: $out"; return 1; }
}

# tick ID: clicks a radio button or check box and re-reads the page once the click has been handled.
tick() {
  local out
  out=$(drv check "$1") || { fail "check $1: $out"; return 1; }
  REPORT=$out
}

# answer yes|no|ok
answer() {
  local out
  out=$(drv answer "$1") || { fail "answer $1: $out"; return 1; }
}

# reread: the active dialog again (after a change that opened no new dialog).
reread() {
  REPORT=$(drv wait 5000) || { fail "no active dialog: $REPORT"; return 1; }
}

# check_caption_owner: every page is owned by the background window and carries the caption.
check_page_frame() {
  local what=$1 caption=${2:-$CAPTION}
  check_eq "$what: caption" "$caption" "$(field caption)"
  check_eq "$what: owner" "ZODOvedIzudod" "$(field owner-class)"
}

# check_button WHAT ID LABEL ENABLED
check_button() {
  check_eq "$1: button $2 label" "$3" "$(ctl "$2" text)"
  check_eq "$1: button $2 enabled" "$4" "$(ctl "$2" enabled)"
}

# check_page WHAT TITLE BODY BACK BACK_ON NEXT NEXT_ON CANCEL CANCEL_ON DEFAULT [CAPTION]
# BODY "-" means the page has no body control.
check_page() {
  local what=$1
  check_page_frame "$what" "${11:-$CAPTION}"
  check_eq "$what: title" "$2" "$(ctl $ID_TITLE text)"
  if [ "$3" = "-" ]; then
    check_eq "$what: body control" "<none>" "$(ctl $ID_BODY text)"
  else
    check_eq "$what: body" "$3" "$(ctl $ID_BODY text)"
  fi
  check_button "$what" $ID_BACK "$4" "$5"
  check_button "$what" $ID_NEXT "$6" "$7"
  check_button "$what" $ID_CANCEL "$8" "$9"
  check_eq "$what: default button" "${10}" "$(default_button)"
}

# check_message WHAT TEXT BUTTONS DEFAULT [CAPTION]: a message box with the caption, its text, its buttons
# (ids in order, e.g. "6,7") and its default button ("-": not checked).
check_message() {
  local what=$1 caption=${5:-$CAPTION}
  check_eq "$what: caption" "$caption" "$(field caption)"
  check_eq "$what: text" "$2" "$(ctl $ID_MSG_TEXT text)"
  check_eq "$what: buttons" "$3" \
    "$(printf '%s\n' "$REPORT" | awk -F'\t' '$1 == "control" && $3 == "Button" { ids = ids (ids ? "," : "") $2 } END { print ids }')"
  [ "$4" = "-" ] || check_eq "$what: default button" "$4" "$(default_button)"
}

# ignores_escape_and_close WHAT: Escape and the close box leave the active page as it was.
ignores_escape_and_close() {
  local what=$1 before=$LAST_DIALOG out
  out=$(drv key-escape) || fail "$what: escape: $out"
  sleep 1
  out=$(drv wait 2000) || { fail "$what: no dialog after Escape"; return 1; }
  REPORT=$out
  check_eq "$what: page after Escape" "$before" "$(field hwnd)"
  out=$(drv close-box) || fail "$what: close box: $out"
  sleep 1
  out=$(drv wait 2000) || { fail "$what: no dialog after the close box"; return 1; }
  REPORT=$out
  check_eq "$what: page after the close box" "$before" "$(field hwnd)"
}

# ---------------------------------------------------------------- registry

# reg_value KEY NAME: "TYPE<TAB>DATA" of a value, or nothing when it does not exist.
reg_value() {
  wine reg query "$1" /v "$2" 2> /dev/null | tr -d '\r' |
    awk -v n="$2" 'index($0, "    " n "    ") == 1 { s = substr($0, length(n) + 9); t = s; sub(/    .*/, "", t); d = substr(s, length(t) + 5); print t "\t" d; exit }'
}
# reg_dump KEY: the key with its values and subkeys, or "missing".
reg_dump() {
  local out
  out=$(wine reg query "$1" /s 2> /dev/null | tr -d '\r') || { echo "missing"; return 0; }
  printf '%s\n' "$out" | grep -v '^$'
}

REG_MAKER_LM='HKLM\Software\Wow6432Node\Vantrel\Zarlo'
REG_UNINSTALL='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Zarlo'
REG_MAKER_CU='HKCU\Software\Vantrel\Zarlo'

# ---------------------------------------------------------------- files

# tree_listing DIR: one line per file and folder below DIR: type, size, modification second, path.
tree_listing() {
  [ -d "$1" ] || { echo "missing"; return 0; }
  (cd "$1" && find . -mindepth 1 -printf '%y %s %TY-%Tm-%Td %TH:%TM:%.2TS %P\n' | sed 's/^d [0-9]* /d - /' | sort -k5)
}

# system_state FILE: what an installation may touch, for before/after comparisons.
system_state() {
  {
    echo "== file operations pending a restart"; pending_file_operations
    echo "== Program Files (x86)"; tree_listing "$DRIVE_C/Program Files (x86)"
    echo "== all users' programs"; tree_listing "$COMMON_PROGRAMS"
    echo "== user's programs"; tree_listing "$USER_PROGRAMS"
    echo "== all users' desktop"; tree_listing "$COMMON_DESKTOP"
    echo "== user's desktop"; tree_listing "$USER_DESKTOP"
    echo "== application data"; tree_listing "$USER_APPDATA" | grep -v ' Microsoft/' || true
    # The maker's parent keys (Software\Vantrel) may stay behind after an uninstallation.
    echo "== $REG_MAKER_LM"; reg_dump "$REG_MAKER_LM"
    echo "== $REG_UNINSTALL"; reg_dump "$REG_UNINSTALL"
    echo "== $REG_MAKER_CU"; reg_dump "$REG_MAKER_CU"
  } > "$1"
}

# pending_file_operations: what Windows is to rename or delete at its next start that names the game
# (nothing may wait for it: that leaves a restart pending). Read from the prefix's saved registry, before
# any other Wine program runs: Wine carries the operations out whenever its server starts anew, as
# Windows does when it starts. Callers have waited for the prefix's programs, so the registry is saved.
pending_file_operations() {
  grep -i 'PendingFileRenameOperations' "$WINEPREFIX/system.reg" 2> /dev/null | grep -i -e zarlo -e vantrel || true
}

# state_shape FILE: system_state without the folders' modification times: a run that makes folders inside
# a folder and removes them again changes that folder's time, not what it holds.
state_shape() {
  system_state "$1"
  sed -i -E 's/^d - [0-9-]+ [0-9:]+ /d /' "$1"
}

# check_state_as_before WHAT: state_shape now equals state_shape's $SCEN_DIR/before.
check_state_as_before() {
  state_shape "$SCEN_DIR/after"
  local diffs
  diffs=$(diff "$SCEN_DIR/before" "$SCEN_DIR/after" | grep '^[<>]' | head -n 5 | tr '\n' '|')
  [ -z "$diffs" ] || fail "$1 left changes: $diffs"
}

# mount_full_drive_under FOLDER SIZE: a tmpfs of SIZE at FOLDER, a folder that is there before the run and
# that fills up during the copy; scenario_end unmounts it once it has ended the prefix's programs.
mount_full_drive_under() {
  mkdir -p "$1"
  mount -t tmpfs -o size="$2" zarlo-e2e "$1" || { fail "cannot mount a tmpfs on $1 (needs root)"; return 1; }
  SCEN_MOUNTS+=("$1")
}

# The reference tree: the package extracted by the packer.
reference_tree() {
  local ref=$E2E_WORK/reference
  if [ ! -f "$ref.done" ]; then
    rm -rf "$ref"
    "$DIST/zpack" extract "$DIST/package.bin" "$ref" > /dev/null || return 1
    touch "$ref.done"
  fi
  printf '%s\n' "$ref"
}

# check_installed_tree DIR: byte-identical to the package, with the entries' time stamps.
check_installed_tree() {
  local dir=$1 ref
  ref=$(reference_tree) || { fail "zpack extract failed"; return 1; }
  [ -d "$dir" ] || { fail "installation folder missing"; return 1; }
  local diffs
  diffs=$(diff -r -q "$ref" "$dir" 2>&1 | head -n 20)
  [ -z "$diffs" ] || fail "installed tree differs from the package: $diffs"
  diffs=$(diff <(file_times "$ref") <(file_times "$dir") | head -n 20)
  [ -z "$diffs" ] || fail "installed files' time stamps differ from the package: $diffs"
}
file_times() { (cd "$1" && find . -type f -printf '%TY-%Tm-%Td %TH:%TM:%.2TS %P\n' | sort -k3); }

# ---------------------------------------------------------------- the copy, watched

# copy_until_page NAME: screenshots in a loop while the install run copies, until the page NAME opens;
# keeps as NN-copying.png the first screen with the progress strip and the picture partly in colour.
copy_until_page() {
  local dir=$SCEN_DIR/copy rc
  rm -rf "$dir"
  mkdir -p "$dir"
  (
    i=0
    while [ ! -f "$dir/stop" ] && [ $i -lt 400 ]; do
      i=$((i + 1))
      xwd -display "$DISPLAY" -root -silent > "$dir/$(printf '%04d' $i).xwd" 2> /dev/null
    done
  ) &
  local loop=$! copy_no=$((SHOT_NO + 1))
  SHOT_NO=$copy_no
  page "$1" "$COPY_TIMEOUT_MS"
  rc=$?
  touch "$dir/stop"
  wait "$loop"
  COPY_SHOT=$(python3 "$E2E_DIR/screen_check.py" --pick "$dir"/*.xwd 2> /dev/null)
  if [ -n "$COPY_SHOT" ]; then
    convert "xwd:$COPY_SHOT" "$(printf '%s/%02d-copying.png' "$SHOTS" "$copy_no")"
  fi
  COPY_SHOTS=$(ls "$dir"/*.xwd 2> /dev/null | wc -l)
  rm -rf "$dir"
  return $rc
}

# ---------------------------------------------------------------- walks

start_setup() { start_program "$(copy_program Setup.exe)"; }

# Each step waits for its dialog, answers it with the default choice and returns 1 when it did not come.
step_install_question() { page install-question && press $ID_NEXT; }
step_repair_question() { page repair-question && press $ID_BACK; }
step_licence() { page licence && tick $ID_ACCEPT && press $ID_NEXT; }
step_location_new() { page location && press $ID_NEXT && message create-folder && answer yes; }
step_location_existing() { page location && press $ID_NEXT; }
step_start_menu() { page start-menu "$COPY_TIMEOUT_MS" && press $ID_NEXT; }
step_finish() { page finish && press $ID_NEXT && expect_exit 0; }

install_default() {
  start_setup
  step_install_question && step_licence && step_location_new && step_start_menu && step_finish
}

repair_default() {
  start_setup
  step_repair_question && step_licence && step_location_existing && step_start_menu && step_finish
}

# expect_gone [SECONDS]: for programs not started by us (the relaunched uninstaller): no window left.
expect_gone() {
  local report
  report=$(drv wait-gone $(( ${1:-30} * 1000 ))) || fail "windows left: $(printf '%s' "$report" | tr '\n\t' '| ')"
  wine_wait_prefix || fail "the prefix's programs did not end within $WINE_WAIT_SECONDS s (ended)"
}

# ---------------------------------------------------------------- shortcuts and records

# lnk_field FILE NAME: a field of lnkinfo's report ("Description", "Working directory", "Local path", ...).
lnk_field() {
  lnkinfo "$1" 2> /dev/null | tr -d '\r' | awk -v k="$2" -F'\t*: ' '{ sub(/^[ \t]+/, "") } $1 == k { sub(/^[^:]*:[ \t]*/, ""); print; exit }'
}

# check_shortcuts GROUP DESKTOP(0|1): the five links where they belong, and none elsewhere.
check_shortcuts() {
  local group=$1 desktop=$2 other link
  [ "$group" = 'Vantrel/Zarlo' ] && other=Zarlo || other='Vantrel/Zarlo'
  for link in "Play Zarlo" "Zarlo Web Site" "Zarlo Help & Support" "Zarlo Latest Information"; do
    check_file "all users' Start menu" "$COMMON_PROGRAMS/$group/$link.lnk"
    check_no_path "current user's Start menu" "$USER_PROGRAMS/$group/$link.lnk"
  done
  check_file "current user's Start menu" "$USER_PROGRAMS/$group/Uninstall Zarlo.lnk"
  check_no_path "all users' Start menu" "$COMMON_PROGRAMS/$group/Uninstall Zarlo.lnk"
  check_no_path "other group" "$COMMON_PROGRAMS/$other"
  check_no_path "other group" "$USER_PROGRAMS/$other"
  if [ "$desktop" = 1 ]; then
    check_file "all users' desktop" "$COMMON_DESKTOP/Play Zarlo.lnk"
  else
    check_no_path "all users' desktop" "$COMMON_DESKTOP/Play Zarlo.lnk"
  fi
  check_no_path "current user's desktop" "$USER_DESKTOP/Play Zarlo.lnk"

  local play="$COMMON_PROGRAMS/$group/Play Zarlo.lnk" uninstall="$USER_PROGRAMS/$group/Uninstall Zarlo.lnk"
  check_eq "Play Zarlo.lnk description" "$PLAY_SHORTCUT" "$(lnk_field "$play" Description)"
  check_eq "Play Zarlo.lnk working directory" "$INSTALL_DIR_WIN" "$(lnk_field "$play" "Working directory")"
  check_eq "Play Zarlo.lnk target" "$INSTALL_DIR_WIN\\Zarlo.exe" "$(lnk_field "$play" "Local path")"
  if [ "$desktop" = 1 ]; then
    check_eq "desktop Play Zarlo.lnk target" "$INSTALL_DIR_WIN\\Zarlo.exe" \
      "$(lnk_field "$COMMON_DESKTOP/Play Zarlo.lnk" "Local path")"
  fi
  check_eq "Uninstall Zarlo.lnk description" "$UNINSTALL_SHORTCUT" "$(lnk_field "$uninstall" Description)"
  check_eq "Uninstall Zarlo.lnk working directory" "$INSTALL_DIR_WIN\\Uninstall" \
    "$(lnk_field "$uninstall" "Working directory")"
  check_eq "Uninstall Zarlo.lnk target" "$INSTALL_DIR_WIN\\Uninstall\\Uninstall.exe" \
    "$(lnk_field "$uninstall" "Local path")"
  local name description path
  for name in "Zarlo Web Site|$WEB_SITE_SHORTCUT|" "Zarlo Help & Support|$HELP_SHORTCUT|/help.html" \
    "Zarlo Latest Information|$LATEST_INFO_SHORTCUT|/news.html"; do
    IFS='|' read -r link description path <<< "$name"
    local file="$COMMON_PROGRAMS/$group/$link.lnk" wd target
    check_eq "$link.lnk description" "$description" "$(lnk_field "$file" Description)"
    # A web address has no backslash, so it is its own working directory.
    wd=$(lnk_field "$file" "Working directory")
    case $wd in
      http://*"$path") ;;
      *) fail "$link.lnk working directory: expected an http:// address ending in [$path], got [$wd]" ;;
    esac
    [ -n "$path" ] || case $wd in http://*/*) fail "$link.lnk: the web site link has a path: [$wd]" ;; esac
    # Wine keeps the address as a path relative to the current folder, with backslashes.
    target=$(lnk_field "$file" "Local path")
    local address=${wd#http://}
    case $target in
      *"${address//\//\\}") ;;
      *) fail "$link.lnk target: expected it to end with the address [$wd], got [$target]" ;;
    esac
  done
}

check_no_shortcuts() {
  local found
  found=$(find "$COMMON_PROGRAMS" "$USER_PROGRAMS" "$COMMON_DESKTOP" "$USER_DESKTOP" \
    \( -iname '*zarlo*' -o -iname 'vantrel' \) 2> /dev/null | sed "s|$WINEPREFIX/||")
  [ -z "$found" ] || fail "$1: shortcuts or groups present: $found"
}

# check_install_records: the three keys as a full installation into the default folder writes them.
check_install_records() {
  check_eq "Location" "REG_SZ	$INSTALL_DIR_WIN" "$(reg_value "$REG_MAKER_LM" Location)"
  check_eq "DisplayName" "REG_SZ	Zarlo" "$(reg_value "$REG_UNINSTALL" DisplayName)"
  check_eq "UninstallString" "REG_SZ	\"$INSTALL_DIR_WIN\\Uninstall\\Uninstall.exe\"" \
    "$(reg_value "$REG_UNINSTALL" UninstallString)"
  local lm cu
  lm=$(reg_value "$REG_MAKER_LM" "Last Installed")
  cu=$(reg_value "$REG_MAKER_CU" "Last Installed")
  case $lm in
    REG_BINARY$'\t'????????????????) ;;
    *) fail "Last Installed (HKLM): expected 8 bytes of REG_BINARY, got [$lm]" ;;
  esac
  check_eq "Last Installed (HKCU) equals HKLM's" "$lm" "$cu"
  check_recent_filetime "Last Installed" "${lm#*$'\t'}"
}

# check_recent_filetime WHAT HEX16: a little-endian FILETIME within ten minutes of now (UTC).
check_recent_filetime() {
  local hex=$2 le="" i
  for i in 14 12 10 8 6 4 2 0; do le+=${hex:$i:2}; done
  local seconds=$(( (16#$le) / 10000000 - 11644473600 )) now
  now=$(date -u +%s)
  if [ $((now - seconds)) -gt 600 ] || [ $((seconds - now)) -gt 600 ]; then
    fail "$1: FILETIME $hex is $(date -u -d "@$seconds" 2> /dev/null), not now"
  fi
}

check_no_records() {
  check_eq "$1: $REG_MAKER_LM" missing "$(reg_dump "$REG_MAKER_LM")"
  check_eq "$1: $REG_UNINSTALL" missing "$(reg_dump "$REG_UNINSTALL")"
  check_eq "$1: $REG_MAKER_CU" missing "$(reg_dump "$REG_MAKER_CU")"
}

# The licence text as the licence page must show it: the resource without its final line break.
licence_shown() {
  python3 - "$REPO/resources/licence.txt" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
if data.endswith(b"\r\n"):
    data = data[:-2]
print(data.decode("latin-1").replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t"))
PY
}
