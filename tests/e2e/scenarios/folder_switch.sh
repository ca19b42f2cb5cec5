# Scenarios of the installation folder that the command line names (/D=PATH): Setup.exe installs there,
# or repairs the installation recorded there, unattended and with windows; a folder that breaks a rule of
# a recorded folder, or another folder than the recorded one, is refused before anything is done;
# AddOnSetup.exe and Uninstall.exe take no /D=. Sourced by run.sh.

SCENARIOS+=(folder_switch_install folder_switch_refused folder_switch_with_windows)

# second_drive: drive E: of the prefix, an empty folder of the scenario's (DRIVE_E).
second_drive() {
  DRIVE_E=$SCEN_DIR/drive-e
  mkdir -p "$DRIVE_E"
  ln -s "$DRIVE_E" "$WINEPREFIX/dosdevices/e:"
}

# fill TEXT FOLDER: the refusal TEXT with the folder in the place of its %s.
fill() { printf '%s' "${1%%'%s'*}$2${1#*'%s'}"; }

# folder_state FILE: system_state and what drive E: holds.
folder_state() {
  system_state "$1"
  { echo "== drive E:"; tree_listing "$DRIVE_E"; } >> "$1"
}

# refused_on_next NAME TEXT: Next on the location page gives the refusal TEXT (OK only), and the page
# stays the same page afterwards.
refused_on_next() {
  local location=$LAST_DIALOG
  press $ID_NEXT
  message "$1" || return 1
  check_message "$1" "$2" "$ID_OK" $ID_OK
  answer ok
  reread || return 1
  check_eq "$1: the page after the refusal" "$location" "$(field hwnd)"
}

# A folder with blanks on a second drive, quoted: installed there, recorded there, repaired by naming it
# again (in another letter case, with a final backslash), refused as another folder; AddOnSetup.exe and
# Uninstall.exe refuse /D= as no switch of theirs; the recorded uninstall command removes it all.
scenario_folder_switch_install() {
  second_drive
  copy_program Setup.exe > /dev/null
  copy_program AddOnSetup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  system_state "$SCEN_DIR/before"
  local folder='E:\My Games\Zarlo' dir="$DRIVE_E/My Games/Zarlo"
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\Setup.exe' "/S /D=\"$folder\" /LOG=\"$LOG_DIR_WIN\\install.log\""
  check_installed_tree "$dir"
  check_no_path "the default folder's maker folder" "$DRIVE_C/Program Files (x86)/Vantrel"
  INSTALL_DIR_WIN=$folder check_install_records
  INSTALL_DIR_WIN=$folder check_shortcuts 'Vantrel/Zarlo' 1
  check_log "$(log_file install.log)" \
    "Zarlo Setup v1.0 started with the command line: /S /D=\"$folder\" /LOG=\"$LOG_DIR_WIN\\install.log\"" \
    "Installing Zarlo into $folder" "Created the installation folder $folder" 'Result: 0 (done)'

  # The recorded folder named again: a repair.
  rm "$dir/Zarlo.exe"
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\Setup.exe' "/s /d=\"e:\\my games\\zarlo\\\" /LOG=\"$LOG_DIR_WIN\\repair.log\""
  check_installed_tree "$dir"
  check_log "$(log_file repair.log)" "Repairing Zarlo in $folder" 'Result: 0 (done)'
  check_eq "Location after the repair, as first recorded" "REG_SZ	$folder" "$(reg_value "$REG_MAKER_LM" Location)"

  # Another folder, and /D= given to the programs that take none: refused, nothing changed.
  local command
  command=$(recorded_uninstaller_win)
  check_eq "the recorded uninstall command" "$folder\\Uninstall\\Uninstall.exe" "$command"
  folder_state "$SCEN_DIR/installed"
  EXPECTED_STATUS=1639 expect_unattended 'C:\dist\Setup.exe' "/S /D=C:\\Games\\Zarlo /LOG=\"$LOG_DIR_WIN\\other.log\""
  check_log "$(log_file other.log)" "Message: $(fill "$INSTALLED_ELSEWHERE" "$folder")" 'Result: 1639 (a bad command line)'
  EXPECTED_STATUS=1639 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /D=\"$folder\" /LOG=\"$LOG_DIR_WIN\\other.log\""
  EXPECTED_STATUS=1639 expect_unattended "$command" "/S /D=\"$folder\" /LOG=\"$LOG_DIR_WIN\\other.log\""
  check_log "$(log_file other.log)" "Refused: /D=$folder is no switch of this program (/S, /LOG=PATH, /?)"
  check_eq "programs that refused /D= as no switch" 2 \
    "$(log_entries "$(log_file other.log)" | grep -c -x -F "Refused: /D=$folder is no switch of this program (/S, /LOG=PATH, /?)")"
  folder_state "$SCEN_DIR/refused"
  check_true "a refused /D= changed the system" diff -q "$SCEN_DIR/installed" "$SCEN_DIR/refused"
  check_no_path "the other folder" "$DRIVE_C/Games"
  check_eq "uninstaller copies in the temporary folder" "" "$(find "$USER_TEMP" -maxdepth 1 -name 'ZarloUninstall*')"

  # The recorded uninstall command removes the game from drive E:.
  EXPECTED_STATUS=0 expect_unattended "$command" "/S /LOG=\"$LOG_DIR_WIN\\uninstall.log\""
  check_log "$(log_file uninstall.log)" "Uninstalling Zarlo from $folder\\" 'Result: 0 (done)'
  check_no_path "the installation folder" "$dir"
  # The folder above it, which the installation made, goes too once empty (as Vantrel does).
  check_eq "drive E: after the uninstallation" "" "$(ls -A "$DRIVE_E")"
  check_no_records "after the uninstallation"
  check_no_shortcuts "after the uninstallation"
  system_state "$SCEN_DIR/after"
  check_true "the uninstallation left changes on drive C:" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
}

# Folders that break a rule of a recorded folder, unattended: each refused with 1639 and its rule in the
# log, before anything is done; a first installation and nothing made anywhere.
scenario_folder_switch_refused() {
  second_drive
  package_entries || return 1
  copy_program Setup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  local longest=0 entry
  for entry in "${ENTRIES[@]}"; do [ ${#entry} -gt $longest ] && longest=${#entry}; done
  # With its backslash and the longest name it would take 260 characters: one more than a path holds.
  local no_room="C:\\$(printf 'r%.0s' $(seq $((259 - longest - 3))))"
  local documents="C:\\users\\${USER_PROFILE##*/}\\Documents"
  folder_state "$SCEN_DIR/before"
  local row value text log
  for row in \
    "Games\\Zarlo|$FOLDER_NOT_BELOW_A_ROOT" \
    "\\Games\\Zarlo|$FOLDER_NOT_BELOW_A_ROOT" \
    "E:\\|$FOLDER_NOT_BELOW_A_ROOT" \
    "E:\\Games\\..\\Zarlo|$FOLDER_NOT_BELOW_A_ROOT" \
    "\\\\.\\E:\\Zarlo|$FOLDER_NOT_BELOW_A_ROOT" \
    "$no_room|$FOLDER_TOO_LONG" \
    "C:\\Windows|$FOLDER_RESERVED" \
    "C:\\Windows\\Zarlo|$FOLDER_RESERVED" \
    "$documents|$FOLDER_RESERVED" \
    "C:\\Program Files (x86)|$FOLDER_RESERVED" \
    "C:\\users\\newcomer\\Games\\Zarlo|$FOLDER_RESERVED"; do
    value=${row%%|*}
    text=${row#*|}
    log="$LOG_DIR_WIN\\refused.log"
    rm -f "$(log_file refused.log)"
    EXPECTED_STATUS=1639 expect_unattended 'C:\dist\Setup.exe' "/S /LOG=\"$log\" /D=\"$value\""
    check_log "$(log_file refused.log)" "Message: $(fill "$text" "$value")" 'Result: 1639 (a bad command line)'
    log_entries "$(log_file refused.log)" | grep -q -E '^(Installing|Created|Copying)' &&
      fail "/D=$value: the refused run went on: $(log_entries "$(log_file refused.log)" | tr '\n' '|')"
  done
  folder_state "$SCEN_DIR/after"
  check_true "a refused /D= changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
  check_no_path "a folder below the Windows folder" "$DRIVE_C/windows/Zarlo"
  check_no_path "a new profile" "$DRIVE_C/users/newcomer"
  check_no_path "a folder on drive C:" "$DRIVE_C/Games"
}

# With windows: the location page shows the folder that /D= names (not editable); Next refuses a folder
# that breaks a rule, and another folder than the recorded one, with a message, and the page stays; a
# folder that holds the game is installed through the pages. The uninstaller with windows ignores /D=
# (its log says so), does not pass it on to its copy, and removes the game from that folder.
scenario_folder_switch_with_windows() {
  second_drive
  local exe folder='E:\My Games\Zarlo' dir="$DRIVE_E/My Games/Zarlo"
  exe=$(copy_program Setup.exe)
  mkdir -p "$DRIVE_C/setup logs"
  folder_state "$SCEN_DIR/before"
  # A folder of the system's: refused on Next; the page stays.
  start_program "$exe" '/D=C:\Windows'
  step_install_question && step_licence || return 1
  page location || return 1
  check_eq "location page: the /D= folder" 'C:\Windows' "$(ctl $ID_FOLDER text)"
  refused_on_next folder-refused "$(fill "$FOLDER_RESERVED" 'C:\Windows')" || return 1
  check_eq "location page after the refusal: the folder" 'C:\Windows' "$(ctl $ID_FOLDER text)"
  press $ID_CANCEL
  message confirm-cancel || return 1
  answer yes
  expect_exit 0
  folder_state "$SCEN_DIR/after"
  check_true "the refused folder changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"

  # A folder with blanks on drive E: (Wine quotes the word): shown, made on the user's word, installed.
  start_program "$exe" "/D=$folder"
  step_install_question && step_licence || return 1
  page location || return 1
  check_eq "location page: the /D= folder" "$folder" "$(ctl $ID_FOLDER text)"
  press $ID_NEXT
  message create-folder || return 1
  answer yes
  step_start_menu && step_finish || return 1
  check_installed_tree "$dir"
  check_eq "Location" "REG_SZ	$folder" "$(reg_value "$REG_MAKER_LM" Location)"

  # Over that installation, another folder: the repair question, then the refusal on Next naming the
  # recorded folder.
  start_program "$exe" '/D=C:\Games\Zarlo'
  step_repair_question && step_licence || return 1
  page location || return 1
  check_eq "repair's location page: the /D= folder" 'C:\Games\Zarlo' "$(ctl $ID_FOLDER text)"
  refused_on_next installed-elsewhere "$(fill "$INSTALLED_ELSEWHERE" "$folder")" || return 1
  press $ID_CANCEL
  message confirm-cancel || return 1
  answer yes
  expect_exit 0
  check_no_path "the other folder" "$DRIVE_C/Games"
  check_installed_tree "$dir"

  # The uninstaller with windows: /D= ignored and noted, not passed on; the game leaves drive E:.
  local command
  command=$(recorded_uninstaller_win)
  start_program "$command" '/D=C:\Games\Zarlo' "/LOG=$LOG_DIR_WIN\\uninstall.log"
  end_program 60
  check_eq "first uninstaller start: exit code" 0 "$PROG_STATUS"
  page uninstall-question || return 1
  press $ID_NEXT
  page uninstall-finish "$COPY_TIMEOUT_MS" || return 1
  press $ID_NEXT
  expect_gone
  check_log "$(log_file uninstall.log)" \
    'Ignored (a run with windows reads no switch but these): /D=C:\Games\Zarlo' \
    "Started the uninstaller's copy in the temporary folder with /LOG=\"$LOG_DIR_WIN\\uninstall.log\" /FZVLQDVE" \
    "Zarlo Setup v1.0 started with the command line: /LOG=\"$LOG_DIR_WIN\\uninstall.log\" /FZVLQDVE"
  check_no_path "the installation folder" "$dir"
  check_no_records "after the uninstallation"
}
