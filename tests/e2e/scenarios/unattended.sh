# Scenarios of the unattended runs (/S, /LOG=PATH, /?): each program started as a deployment tool starts
# it (the UI driver starts it and waits for it, sampling the top-level windows all the while: none may
# appear), its whole exit code, what it did, and the lines of its log. Sourced by run.sh.

SCENARIOS+=(unattended_install unattended_repair unattended_addon unattended_uninstall unattended_not_installed
  unattended_bad_switch unattended_log_refused unattended_damaged_package unattended_disk_full
  unattended_repair_disk_full unattended_held_file unattended_failures one_run_at_a_time unattended_directx_too_old
  switches_help switches_ignored_with_windows)

# run_unattended 'C:\WINDOWS\PATH.exe' ARGUMENTS [SECONDS]: runs it and waits for it, then for every
# program of the prefix (the uninstaller's copy ends after the uninstaller). UNATTENDED_STATUS is its exit
# code; a window that appeared meanwhile fails the scenario.
run_unattended() {
  local out windows
  out=$(drv run-watched $(( ${3:-180} * 1000 )) "$1" "$2")
  UNATTENDED_STATUS=$(printf '%s\n' "$out" | awk -F'\t' '$1 == "exit" { print $2 }')
  [ -n "$UNATTENDED_STATUS" ] || fail "$1 $2 did not end: $(printf '%s' "$out" | tr '\n\t' '| ')"
  windows=$(printf '%s\n' "$out" | grep '^seen' | tr '\t' ' ')
  [ -z "$windows" ] || fail "windows appeared during $1 $2: $windows"
  wine_wait_prefix || fail "the prefix's programs did not end within $WINE_WAIT_SECONDS s (ended)"
}

expect_unattended() {
  run_unattended "$@"
  check_eq "exit code of $1 $2" "$EXPECTED_STATUS" "$UNATTENDED_STATUS"
}

# log_entries FILE: the entries of a log, without the time and the program that begin each line.
log_entries() { tr -d '\r' < "$1" | sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [^ :]+\[[0-9]+\]: //'; }

# check_log FILE ENTRY...: each entry is a whole line of the log.
check_log() {
  local file=$1 entry
  shift
  [ -f "$file" ] || { fail "no log at ${file#"$WINEPREFIX"/}"; return 1; }
  # Every line is an entry with the time and the program.
  local bad
  bad=$(tr -d '\r' < "$file" | grep -v -E '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [^ :]+\[[0-9]+\]: ' | head -n 3)
  [ -z "$bad" ] || fail "log lines without time and program: $bad"
  for entry in "$@"; do
    log_entries "$file" | grep -q -F -x -- "$entry" || fail "log ${file##*/}: no line [$entry]; it has: $(log_entries "$file" | tr '\n' '|' | cut -c1-1500)"
  done
}

LOG_DIR_WIN='C:\setup logs'
log_file() { printf '%s/setup logs/%s\n' "$DRIVE_C" "$1"; }

# The default installation, unattended, with a log.
unattended_install_default() {
  mkdir -p "$DRIVE_C/setup logs"
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\install.log\""
  [ "$UNATTENDED_STATUS" = 0 ]
}

scenario_unattended_install() {
  system_state "$SCEN_DIR/before"
  copy_program Setup.exe > /dev/null
  package_entries || return 1
  unattended_install_default || return 1
  check_installed_tree "$INSTALL_DIR"
  # The Start-menu page's first choices: the maker's group and the desktop icon.
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records
  system_state "$SCEN_DIR/after"
  check_adds_an_installation "the unattended installation"
  check_log "$(log_file install.log)" \
    "Zarlo Setup v1.0 started with the command line: /S /LOG=\"$LOG_DIR_WIN\\install.log\"" \
    "Installing Zarlo into $INSTALL_DIR_WIN" \
    "Created the installation folder $INSTALL_DIR_WIN" \
    "Copying ${#ENTRIES[@]} files into $INSTALL_DIR_WIN\\" \
    "Copied ${#ENTRIES[@]} files" \
    'Created the shortcuts in the group Vantrel\Zarlo and on the desktop' \
    "Wrote the installation's records" \
    'Result: 0 (done)'
}

# Over a recorded installation: a repair, switches in other letter cases; the user's files in the protected
# folders stay, the damaged ones are restored, the shortcuts and records are written.
scenario_unattended_repair() {
  lay_out_installation || return 1
  local lighting ordinary
  lighting=$(cd "$INSTALL_DIR" && find 'data root/system/lighting/static lighting' -type f | sort | head -n 1)
  ordinary=$(cd "$INSTALL_DIR" && find 'data root/audio' -type f | sort | head -n 1)
  printf 'user lighting' > "$INSTALL_DIR/$lighting"
  printf 'damaged' > "$INSTALL_DIR/$ordinary"
  rm -f "$INSTALL_DIR/Zarlo.exe"
  copy_program Setup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\Setup.exe' "/log=\"$LOG_DIR_WIN\\repair.log\" /s"
  check_eq "protected lighting file" "user lighting" "$(cat "$INSTALL_DIR/$lighting")"
  local ref diffs
  ref=$(reference_tree)
  diffs=$(diff -r -q "$ref" "$INSTALL_DIR" | grep -v -F "$(basename "$lighting")")
  [ -z "$diffs" ] || fail "repaired tree differs: $diffs"
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records
  check_log "$(log_file repair.log)" "Repairing Zarlo in $INSTALL_DIR_WIN" 'Result: 0 (done)'
  log_entries "$(log_file repair.log)" | grep -q '^Created the installation folder' && fail "the repair made the folder again"
  return 0
}

scenario_unattended_addon() {
  copy_program AddOnSetup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  # Without the game: refused, nothing changed.
  system_state "$SCEN_DIR/before"
  EXPECTED_STATUS=1605 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /LOG=\"$LOG_DIR_WIN\\addon.log\""
  system_state "$SCEN_DIR/after"
  check_true "the refused add-on changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
  check_log "$(log_file addon.log)" "Message: $NOT_INSTALLED" 'Result: 1605 (Zarlo is not installed)'
  # Over the game.
  copy_program Setup.exe > /dev/null
  unattended_install_default || return 1
  local stamp
  stamp=$(reg_value "$REG_MAKER_LM" "Last Installed")
  sleep 1
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /LOG=\"$LOG_DIR_WIN\\addon.log\""
  local addon=$E2E_WORK/addon-reference f diffs=""
  rm -rf "$addon"
  "$DIST/zpack" extract "$DIST/addon.bin" "$addon" > /dev/null || { fail "zpack extract addon.bin failed"; return 1; }
  while IFS= read -r f; do
    cmp -s "$addon/$f" "$INSTALL_DIR/$f" || diffs+="$f "
  done < <(cd "$addon" && find . -type f | sed 's|^\./||')
  [ -z "$diffs" ] || fail "add-on files not installed: $diffs"
  [ "$(reg_value "$REG_MAKER_LM" "Last Installed")" != "$stamp" ] || fail "Last Installed was not rewritten by the add-on"
  check_true "the add-on replaced the game's install manifest" \
    cmp -s "$(reference_tree)/UnInstall/Manifest.txt" "$INSTALL_DIR/UnInstall/Manifest.txt"
  check_log "$(log_file addon.log)" "Installing the add-on into $INSTALL_DIR_WIN\\" 'Result: 0 (done)'
}

# The recorded uninstaller, unattended: everything of the game goes but the file the user added (the log
# lists it); the uninstaller waits for its copy and ends with its exit code, and its own program goes
# once it has ended.
scenario_unattended_uninstall() {
  system_state "$SCEN_DIR/before"
  copy_program Setup.exe > /dev/null
  copy_program AddOnSetup.exe > /dev/null
  unattended_install_default || return 1
  mkdir -p "$INSTALL_DIR/data root/gallery configurations" "$USER_APPDATA/Vantrel/Zarlo/saves"
  printf 'my gallery' > "$INSTALL_DIR/data root/gallery configurations/my gallery.cfg"
  printf 'slot' > "$USER_APPDATA/Vantrel/Zarlo/saves/slot1.sav"
  local command
  command=$(recorded_uninstaller_win)
  EXPECTED_STATUS=0 expect_unattended "$command" "/S /LOG=\"$LOG_DIR_WIN\\uninstall.log\""
  # What stays is the user's file, with the folders that hold it; nothing else differs from before.
  system_state "$SCEN_DIR/after"
  local added
  added=$(comm -13 <(state_paths "$SCEN_DIR/before") <(state_paths "$SCEN_DIR/after") | tr '\n' '|')
  check_eq "what the unattended uninstallation left" \
    "Program Files (x86)|Vantrel|Program Files (x86)|Vantrel/Zarlo|Program Files (x86)|Vantrel/Zarlo/data root|Program Files (x86)|Vantrel/Zarlo/data root/gallery configurations|Program Files (x86)|Vantrel/Zarlo/data root/gallery configurations/my gallery.cfg|" \
    "$added"
  check_eq "gone since before" "" "$(comm -23 <(state_paths "$SCEN_DIR/before") <(state_paths "$SCEN_DIR/after"))"
  local diffs
  diffs=$(diff <(sed '/^== Program Files/,/^== /{/^== /!d}' "$SCEN_DIR/before") \
    <(sed '/^== Program Files/,/^== /{/^== /!d}' "$SCEN_DIR/after") | grep '^[<>]' | head -n 10)
  [ -z "$diffs" ] || fail "the unattended uninstallation left changes outside the installation folder: $diffs"
  check_eq "the user's file" "my gallery" "$(cat "$INSTALL_DIR/data root/gallery configurations/my gallery.cfg")"
  check_log "$(log_file uninstall.log)" \
    "Uninstalling Zarlo from $INSTALL_DIR_WIN\\" \
    "Stays: $INSTALL_DIR_WIN\\data root\\gallery configurations\\my gallery.cfg" \
    'Removed the shortcuts and the records' \
    "The uninstaller's copy succeeded; it removes this program's file once it has ended" \
    'Removed the installed uninstaller, which has ended' \
    'Result: 0 (done)'
  # Two programs wrote the log: the uninstaller and its copy, started with the same switches.
  check_eq "programs that wrote the log" 2 \
    "$(tr -d '\r' < "$(log_file uninstall.log)" | grep ' Uninstall.exe\[' | sed -E 's/^[^ ]+ [^ ]+ (Uninstall.exe\[[0-9]+\]).*/\1/' | sort -u | wc -l)"
  check_log "$(log_file uninstall.log)" \
    "Zarlo Setup v1.0 started with the command line: /S /LOG=\"$LOG_DIR_WIN\\uninstall.log\" /FZVLQDVE"
  # The copy stays in its folder, and nothing waits for the next start of Windows; the next start of a
  # setup program takes the folder away.
  [ -n "$(find "$USER_TEMP" -maxdepth 1 -name 'ZarloUninstall*' 2> /dev/null)" ] || fail "the copy's folder is not there"
  EXPECTED_STATUS=1605 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /LOG=\"$LOG_DIR_WIN\\next.log\""
  check_eq "copies' folders after the next start" "" "$(find "$USER_TEMP" -maxdepth 1 -name 'ZarloUninstall*' 2> /dev/null)"
  check_log "$(log_file next.log)" 'Folders of earlier copies of the uninstaller removed from the temporary folder: 1'
}

# Without an installation the uninstaller's copy refuses, and the uninstaller ends with the copy's code.
scenario_unattended_not_installed() {
  system_state "$SCEN_DIR/before"
  copy_program Uninstall.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  EXPECTED_STATUS=1605 expect_unattended 'C:\dist\Uninstall.exe' "/S /LOG=\"$LOG_DIR_WIN\\uninstall.log\""
  system_state "$SCEN_DIR/after"
  check_true "the refused uninstallation changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
  check_log "$(log_file uninstall.log)" "Message: $NOT_INSTALLED" 'Result: 1605 (Zarlo is not installed)'
  check_eq "results in the log (the copy's and the uninstaller's)" 2 \
    "$(log_entries "$(log_file uninstall.log)" | grep -c -x -F 'Result: 1605 (Zarlo is not installed)')"
}

# A word that is no switch: refused before anything is done, by each program, whatever else is there.
scenario_unattended_bad_switch() {
  copy_program Setup.exe > /dev/null
  copy_program Uninstall.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  system_state "$SCEN_DIR/before"
  EXPECTED_STATUS=1639 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\bad.log\" /quiet"
  EXPECTED_STATUS=1639 expect_unattended 'C:\dist\Uninstall.exe' "/norestart /s /LOG=\"$LOG_DIR_WIN\\bad.log\""
  check_log "$(log_file bad.log)" \
    'Refused: /quiet is no switch of this program (/S, /LOG=PATH, /D=PATH, /?)' \
    'Refused: /norestart is no switch of this program (/S, /LOG=PATH, /?)' \
    'Result: 1639 (a bad command line)'
  system_state "$SCEN_DIR/after"
  check_true "a refused command line changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
  # The uninstaller refused before it copied itself anywhere.
  local copies
  copies=$(find "$USER_TEMP" -maxdepth 1 -name 'ZarloUninstall*' 2> /dev/null)
  check_eq "uninstaller copies in the temporary folder" "" "$copies"
}

# A log that cannot be opened, or that is refused (a second name of a file of the user's, a log whose folder
# is a link to a folder of the user's, a link to a file of the user's): Setup.exe /S ends with 1603 before
# anything is done; the system is as before and the user's files keep their bytes, with no file added.
scenario_unattended_log_refused() {
  copy_program Setup.exe > /dev/null
  local victim="$DRIVE_C/users/victim" logs="$DRIVE_C/setup logs" row path
  mkdir -p "$victim" "$logs"
  printf "the user's" > "$victim/notes.txt"
  ln "$victim/notes.txt" "$logs/hard link.log"
  ln -s "$victim" "$logs/folder link"
  ln -s "$victim/notes.txt" "$logs/file link.log"
  system_state "$SCEN_DIR/before"
  local victim_before
  victim_before=$(ls -A "$victim" | tr '\n' '|')
  for row in 'no such folder\setup.log' 'hard link.log' 'folder link\setup.log' 'folder link\notes.txt' 'file link.log'; do
    path="$LOG_DIR_WIN\\$row"
    EXPECTED_STATUS=1603 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$path\""
    check_eq "the user's file after /LOG=$path" "the user's" "$(cat "$victim/notes.txt")"
    check_eq "the user's folder after /LOG=$path" "$victim_before" "$(ls -A "$victim" | tr '\n' '|')"
  done
  system_state "$SCEN_DIR/after"
  check_true "a refused log changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
  check_no_path "a log in a missing folder" "$logs/no such folder"
  check_eq "installation folder made" "" "$(ls -A "$DRIVE_C/Program Files (x86)" | grep -i -x vantrel)"
}

# A damaged package, first installation: refused, and the folder the run made for it goes again.
scenario_unattended_damaged_package() {
  local exe
  exe=$(copy_program Setup.exe)
  damage_package "$exe" || return 1
  mkdir -p "$DRIVE_C/setup logs"
  state_shape "$SCEN_DIR/before"
  EXPECTED_STATUS=1603 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\damaged.log\""
  check_state_as_before "the refused package"
  check_log "$(log_file damaged.log)" \
    "Message: ${PACKAGE_CORRUPT//\\n\\n/ }" \
    "Removed 2 of the 2 folders made for $INSTALL_DIR_WIN\\" \
    'Result: 1603 (failed, as said above)'
}

# A full disk in the copy of a first installation: the maker's folder is a small drive of its own, there
# before the run. The copy fills it; everything the run made goes again, the maker's folder stays.
scenario_unattended_disk_full() {
  mount_full_drive_under "$DRIVE_C/Program Files (x86)/Vantrel" 12m || return 1
  copy_program Setup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  state_shape "$SCEN_DIR/before"
  EXPECTED_STATUS=1603 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\full.log\""
  check_state_as_before "the failed first installation"
  check_no_shortcuts "after the failed first installation"
  check_no_records "after the failed first installation"
  check_log "$(log_file full.log)" "Message: ${SHORT_WRITE}" "Removed 1 of the 1 folders made for $INSTALL_DIR_WIN\\" \
    'Result: 1603 (failed, as said above)'
  check_eq "files the log names as failed" 1 "$(log_entries "$(log_file full.log)" | grep -c -F "Failed: $INSTALL_DIR_WIN\\")"
  log_entries "$(log_file full.log)" | grep -q -E '^Removed what this installation made below .*: [1-9][0-9]* files and [1-9][0-9]* folders$' ||
    fail "the log does not say what the failed copy took away"
}

# A full disk in the copy of a repair: the records stay, so that a second repair completes it.
scenario_unattended_repair_disk_full() {
  local disk=$SCEN_DIR/drive-e
  mount_full_drive_under "$disk" 30784k || return 1
  ln -s "$disk" "$WINEPREFIX/dosdevices/e:"
  mkdir "$disk/Zarlo"
  record_location 'E:\Zarlo' || return 1
  copy_program Setup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  EXPECTED_STATUS=1603 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\repair.log\""
  check_eq "Location after the failed repair" 'REG_SZ	E:\Zarlo' "$(reg_value "$REG_MAKER_LM" Location)"
  [ -n "$(find "$disk/Zarlo" -type f | head -n 1)" ] || fail "the failed repair took away what it had copied"
  check_log "$(log_file repair.log)" 'Repairing Zarlo in E:\Zarlo' "Message: ${SHORT_WRITE}" 'Result: 1603 (failed, as said above)'
  mount -o remount,size=64m "$disk" || { fail "cannot enlarge the tmpfs"; return 1; }
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\repair.log\""
  check_installed_tree "$disk/Zarlo"
}

# A file of the package held open by another program, in a folder left by an earlier copy that was cut
# short (no record): the unattended first installation fails at that file and leaves the folder as it was.
scenario_unattended_held_file() {
  hold_earlier_copys_file || return 1
  copy_program Setup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  state_shape "$SCEN_DIR/before"
  run_unattended_holding 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\held.log\""
  check_eq "exit code" 1603 "$UNATTENDED_STATUS"
  check_state_as_before "the failed first installation"
  check_log "$(log_file held.log)" \
    "Message: $CANNOT_CREATE The file is called $INSTALL_DIR_WIN\\$HELD" \
    "Failed: $INSTALL_DIR_WIN\\$HELD" \
    'Result: 1603 (failed, as said above)'
}

# What fails after an installation is there ends each program with 1603 and its log's result line, and
# keeps what lets the run be repeated: an uninstallation with a file held open (the records and the
# uninstaller stay), an add-on whose file cannot be made (a folder of that name stands in its place), an
# installation whose machine records cannot be written (keys that nobody may write; Wine keeps such access
# lists only while its server runs, so the server is kept running).
scenario_unattended_failures() {
  copy_program Setup.exe > /dev/null
  copy_program AddOnSetup.exe > /dev/null
  unattended_install_default || return 1
  # The add-on.
  local addon_file='data root\addons\winter pack\ice.tex'
  mkdir -p "$INSTALL_DIR/${addon_file//\\//}"
  EXPECTED_STATUS=1603 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /LOG=\"$LOG_DIR_WIN\\addon.log\""
  check_log "$(log_file addon.log)" "Failed: $INSTALL_DIR_WIN\\$addon_file" 'Result: 1603 (failed, as said above)'
  rmdir "$INSTALL_DIR/${addon_file//\\//}"
  # The uninstallation, a file held open by another program of the prefix.
  package_entries || return 1
  local held=${ENTRIES[$(( ${#ENTRIES[@]} / 2 ))]} holder command
  wine "$UI_DRIVER" hold-file "$INSTALL_DIR_WIN\\$held" 300 > "$SCEN_DIR/hold" 2>&1 &
  holder=$!
  for _ in $(seq 50); do grep -q held "$SCEN_DIR/hold" 2> /dev/null && break; sleep 0.2; done
  check_true "hold-file did not open $held" grep -q held "$SCEN_DIR/hold"
  command=$(recorded_uninstaller_win)
  run_unattended_holding "$command" "/S /LOG=\"$LOG_DIR_WIN\\uninstall.log\""
  kill "$holder" 2> /dev/null
  wait "$holder" 2> /dev/null
  check_eq "exit code of the uninstallation with a held file" 1603 "$UNATTENDED_STATUS"
  check_log "$(log_file uninstall.log)" "Not removed: $INSTALL_DIR_WIN\\$held" 'Result: 1603 (failed, as said above)'
  check_install_records
  check_file "the uninstaller, to be run again" "$INSTALL_DIR/UnInstall/Uninstall.exe"
  wine_wait_prefix
  # The records, with keys nobody may write (a server kept running is not waited for: the run alone is).
  wineserver -p
  local key out
  for key in 'Software\Vantrel\Zarlo' 'Software\Microsoft\Windows\CurrentVersion\Uninstall\Zarlo'; do
    wine reg delete "HKLM\\$key" /f /reg:32 >> "$LOG" 2>&1
    out=$(drv deny-key "$key") || { fail "deny-key $key: $out"; return 1; }
  done
  run_unattended_holding 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\records.log\""
  check_eq "exit code of the installation without its records" 1603 "$UNATTENDED_STATUS"
  check_log "$(log_file records.log)" "The installation's records could not all be written" \
    'Result: 1603 (failed, as said above)'
}

# hold_with_setup PAGE: a run that holds the guard: Setup.exe with windows, stopped at its first question.
hold_with_setup() {
  start_setup
  page "$1" || return 1
  HOLDER_PID=$PROG_PID
  HOLDER_DIALOG=$LAST_DIALOG
}

# refused_while_held WHAT PROGRAM: the program, unattended while another run holds the guard, ends with
# 1618 and says so in its log, and changes nothing.
refused_while_held() {
  local log="$2-$1.log"
  state_shape "$SCEN_DIR/before"
  run_unattended_holding "C:\\dist\\$2" "/S /LOG=\"$LOG_DIR_WIN\\$log\""
  check_eq "$2 $1: exit code while another run holds the guard" 1618 "$UNATTENDED_STATUS"
  check_log "$(log_file "$log")" "Message: $ANOTHER_RUN" 'Result: 1618 (another setup program of Zarlo is running)'
  check_state_as_before "$2 $1, refused"
  check_eq "$2 $1: uninstaller copies made" "" "$(find "$USER_TEMP" -maxdepth 1 -name 'ZarloUninstall*' 2> /dev/null)"
}

# One run at a time: while Setup.exe with windows waits at its first question, every other run is refused
# with 1618 before it reads the record (so the add-on and the uninstaller say 1618, not "not installed"),
# makes no copy and changes nothing; with windows, a message says so. The holder is then killed, as a
# run can be: the guard it leaves blocks nobody, and the same runs succeed.
scenario_one_run_at_a_time() {
  local program
  for program in Setup.exe AddOnSetup.exe Uninstall.exe; do copy_program "$program" > /dev/null; done
  mkdir -p "$DRIVE_C/setup logs"
  hold_with_setup install-question || return 1
  for program in Setup.exe AddOnSetup.exe Uninstall.exe; do refused_while_held first "$program"; done
  # With windows.
  start_program "$DRIVE_C/dist/Setup.exe"
  LAST_DIALOG=$HOLDER_DIALOG
  message another-run || return 1
  check_message "another run" "$ANOTHER_RUN" "$ID_OK" $ID_OK
  answer ok
  end_program 30
  check_eq "exit code of the refused run with windows" 0 "$PROG_STATUS"
  kill -9 "$HOLDER_PID" 2> /dev/null
  { wait "$HOLDER_PID"; } 2> /dev/null
  wine_wait_prefix
  unattended_install_default || return 1
  # Over an installation.
  hold_with_setup repair-question || return 1
  for program in Setup.exe AddOnSetup.exe Uninstall.exe; do refused_while_held over "$program"; done
  kill -9 "$HOLDER_PID" 2> /dev/null
  { wait "$HOLDER_PID"; } 2> /dev/null
  wine_wait_prefix
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\repair.log\""
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /LOG=\"$LOG_DIR_WIN\\addon.log\""
  EXPECTED_STATUS=0 expect_unattended "$(recorded_uninstaller_win)" "/S /LOG=\"$LOG_DIR_WIN\\uninstall.log\""
  check_no_records "after the uninstallation"
}

# run_unattended without the wait for the whole prefix (another program of the prefix holds a file).
run_unattended_holding() {
  local out windows
  out=$(drv run-watched 180000 "$1" "$2")
  UNATTENDED_STATUS=$(printf '%s\n' "$out" | awk -F'\t' '$1 == "exit" { print $2 }')
  windows=$(printf '%s\n' "$out" | grep '^seen' | tr '\t' ' ')
  [ -z "$windows" ] || fail "windows appeared during $1 $2: $windows"
}

scenario_unattended_directx_too_old() {
  copy_program Setup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  system_state "$SCEN_DIR/before"
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES;dxdiagn=d" EXPECTED_STATUS=1633 \
    expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$LOG_DIR_WIN\\directx.log\""
  system_state "$SCEN_DIR/after"
  check_true "the refusal changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
  local message
  message=$(log_entries "$(log_file directx.log)" | grep '^Message: ')
  case $message in
    "Message: $DIRECTX_TOO_OLD_PREFIX"*"${DIRECTX_TOO_OLD_SUFFIX//\\n\\n/ }") ;;
    *) fail "DirectX refusal in the log: [$message]" ;;
  esac
  check_log "$(log_file directx.log)" 'Result: 1633 (this Windows or its DirectX cannot run Zarlo)'
}

# /? shows the switches and does nothing else, whatever else the command line holds.
scenario_switches_help() {
  system_state "$SCEN_DIR/before"
  local program
  for program in Setup.exe Uninstall.exe AddOnSetup.exe; do
    start_program "$(copy_program "$program")" /S /? '/LOG=C:\help.log'
    message "help-$program" || return 1
    local caption=$CAPTION help=$SWITCHES_HELP
    [ "$program" = AddOnSetup.exe ] && caption=$ADDON_CAPTION
    [ "$program" = Setup.exe ] && help=$SETUP_SWITCHES_HELP
    check_message "switches of $program" "$help" "$ID_OK" $ID_OK "$caption"
    answer ok
    expect_exit 0
  done
  system_state "$SCEN_DIR/after"
  check_true "/? changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
  check_no_path "a log of /?" "$DRIVE_C/help.log"
  local copies
  copies=$(find "$USER_TEMP" -maxdepth 1 -name 'ZarloUninstall*' 2> /dev/null)
  check_eq "uninstaller copies made for /?" "" "$copies"
}

# With windows the command line holds no switch but these: another word changes nothing, and the log
# says so; the opening question comes as always.
scenario_switches_ignored_with_windows() {
  start_program "$(copy_program Setup.exe)" /quiet '/LOG=C:\windows.log'
  page install-question || return 1
  check_page "install question" "$PRODUCT" "$INSTALL_QUESTION" "$NO" 1 "$YES" 1 "$CANCEL" 1 $ID_NEXT
  press $ID_BACK
  expect_exit 0
  check_log "$DRIVE_C/windows.log" \
    'Ignored (a run with windows reads no switch but these): /quiet' \
    'The user chose not to go on' \
    'Ended with exit code 0'
}
