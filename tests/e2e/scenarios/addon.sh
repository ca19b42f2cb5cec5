# Scenarios of the add-on setup (AddOnSetup.exe).

SCENARIOS+=(addon_not_installed addon_installed addon_uninstalled_with_the_game)

start_addon() { start_program "$(copy_program AddOnSetup.exe)"; }

# Without the game the add-on has nowhere to go: it refuses.
scenario_addon_not_installed() {
  system_state "$SCEN_DIR/before"
  start_addon
  message not-installed || return 1
  check_message "add-on, not installed" "$NOT_INSTALLED" "$ID_OK" $ID_OK "$ADDON_CAPTION"
  answer ok
  expect_exit 0
  system_state "$SCEN_DIR/after"
  check_true "the refused add-on changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
}

# Over an installation: the add-on files land in the recorded folder, only "Last Installed" changes in
# the registry, and the game's install manifest stays.
scenario_addon_installed() {
  system_state "$SCEN_DIR/pristine"
  install_default || return 1
  # Marker values that a rewrite of the records would replace: the folder with a final backslash (read
  # the same), and an uninstall entry of other words.
  record_location "$INSTALL_DIR_WIN\\" || return 1
  wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zarlo' /v DisplayName /t REG_SZ \
    /d 'Zarlo (marker)' /f /reg:32 >> "$LOG" 2>&1 || { fail "cannot plant the marker DisplayName"; return 1; }
  local location uninstall stamp
  location=$(reg_value "$REG_MAKER_LM" Location)
  check_eq "planted Location" "REG_SZ	$INSTALL_DIR_WIN\\" "$location"

  uninstall=$(reg_dump "$REG_UNINSTALL")
  stamp=$(reg_value "$REG_MAKER_LM" "Last Installed")
  sleep 1
  start_addon
  page addon-question || return 1
  check_page "add-on question" "$PRODUCT" "$INSTALL_QUESTION" "$NO" 1 "$YES" 1 "$CANCEL" 1 $ID_NEXT "$ADDON_CAPTION"
  press $ID_NEXT
  copy_until_page addon-finish || return 1
  check_page "add-on finish" "$PRODUCT" "$INSTALL_DONE" "$BACK" 0 "$FINISH" 1 "$SKIP" 0 $ID_CANCEL "$ADDON_CAPTION"
  press $ID_NEXT
  expect_exit 0

  local addon=$E2E_WORK/addon-reference
  rm -rf "$addon"
  "$DIST/zpack" extract "$DIST/addon.bin" "$addon" > /dev/null || { fail "zpack extract addon.bin failed"; return 1; }
  local f diffs=""
  while IFS= read -r f; do
    cmp -s "$addon/$f" "$INSTALL_DIR/$f" || diffs+="$f "
  done < <(cd "$addon" && find . -type f | sed 's|^\./||' | grep -v -i '^uninstall/manifest.txt$')
  [ -z "$diffs" ] || fail "add-on files not installed: $diffs"
  check_eq "Location after the add-on" "$location" "$(reg_value "$REG_MAKER_LM" Location)"
  check_eq "uninstall entry after the add-on" "$uninstall" "$(reg_dump "$REG_UNINSTALL")"
  local again
  again=$(reg_value "$REG_MAKER_LM" "Last Installed")
  [ "$again" != "$stamp" ] || fail "Last Installed was not rewritten by the add-on"
  check_eq "Last Installed (HKCU) equals HKLM's" "$again" "$(reg_value "$REG_MAKER_CU" "Last Installed")"
  # The game's install manifest still lists the game's files; the add-on's own lists the add-on's.
  check_true "the add-on replaced the game's install manifest" \
    cmp -s "$(reference_tree)/UnInstall/Manifest.txt" "$INSTALL_DIR/UnInstall/Manifest.txt"
  check_eq "the add-on's manifest" "$(addon_manifest_text)" "$(cat "$INSTALL_DIR/UnInstall/AddOn Manifest.txt")"
}

# What the add-on's manifest must hold: the add-on package's entries in its order, then itself.
addon_manifest_text() {
  { "$DIST/zpack" list "$DIST/addon.bin" | entry_names; echo 'UnInstall\AddOn Manifest.txt'; } | sed 's/$/\r/'
}

# The game, its add-on and the uninstallation: with windows and unattended, nothing of either is left and
# no orphaned-files page comes; with a file of the user's added, the page comes and what stays is that
# file alone.
scenario_addon_uninstalled_with_the_game() {
  copy_program Setup.exe > /dev/null
  copy_program AddOnSetup.exe > /dev/null
  mkdir -p "$DRIVE_C/setup logs"
  system_state "$SCEN_DIR/before"
  install_default || return 1
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /LOG=\"$LOG_DIR_WIN\\addon.log\""
  uninstall_as_before "" "the game and the add-on, uninstalled with windows"
  unattended_install_default || return 1
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /LOG=\"$LOG_DIR_WIN\\addon.log\""
  local command
  command=$(recorded_uninstaller_win)
  EXPECTED_STATUS=0 expect_unattended "$command" "/S /LOG=\"$LOG_DIR_WIN\\uninstall.log\""
  system_state "$SCEN_DIR/after"
  local diffs
  diffs=$(diff "$SCEN_DIR/before" "$SCEN_DIR/after" | grep '^[<>]' | head -n 20)
  [ -z "$diffs" ] || fail "the game and the add-on, uninstalled unattended, left changes: $diffs"
  # A file of the user's beside the add-on's: the page, declined; the log names what stays.
  unattended_install_default || return 1
  EXPECTED_STATUS=0 expect_unattended 'C:\dist\AddOnSetup.exe' "/S /LOG=\"$LOG_DIR_WIN\\addon.log\""
  printf 'mine' > "$INSTALL_DIR/data root/addons/winter pack/my map.map"
  start_program "$(recorded_uninstaller)" "/LOG=$LOG_DIR_WIN\\kept.log"
  end_program 60
  uninstall_walk keep || return 1
  check_eq "what stays" "Stays: $INSTALL_DIR_WIN\\data root\\addons\\winter pack\\my map.map" \
    "$(log_entries "$(log_file kept.log)" | grep '^Stays: ')"
}
