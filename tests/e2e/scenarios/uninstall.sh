# Scenarios of the uninstaller (the installed UnInstall\Uninstall.exe, and dist/Uninstall.exe).

SCENARIOS+=(uninstall_clean uninstall_orphaned_removed uninstall_orphaned_kept uninstall_not_installed
  uninstall_from_shortcut)

# The program of the uninstall command recorded in the registry, as Windows names it, and as a Linux path.
recorded_uninstaller_win() {
  local command
  command=$(reg_value "$REG_UNINSTALL" UninstallString)
  command=${command#*$'\t'}
  command=${command#\"}
  printf '%s\n' "${command%\"}"
}
recorded_uninstaller() {
  local command
  command=$(recorded_uninstaller_win)
  [ -n "$command" ] && wine_unix_path "$command"
}

# start_uninstaller EXE: the first start copies itself into a new folder of the temporary folder, starts
# that copy with /FZVLQDVE and ends at once with exit code 0.
start_uninstaller() {
  start_program "$1"
  end_program 60
  check_eq "first uninstaller start: exit code" 0 "$PROG_STATUS"
}

# prefix_processes: the command lines of the processes of this scenario's prefix (their environment names
# its WINEPREFIX), one a line; other scenarios and other users' Wine runs on the machine are not looked at.
prefix_processes() {
  local dir
  for dir in /proc/[0-9]*; do
    grep -q -z -x -F "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2> /dev/null || continue
    tr '\0' ' ' < "$dir/cmdline" 2> /dev/null
    echo
  done
}

# check_relaunched: the running uninstaller is a copy in a new folder of the temporary folder, started
# with /FZVLQDVE.
check_relaunched() {
  local copy
  copy=$(find "$USER_TEMP" -mindepth 2 -maxdepth 2 -name Uninstall.exe | head -n 1)
  [ -n "$copy" ] || { fail "no copy of Uninstall.exe in a new folder of $USER_TEMP"; return 1; }
  check_true "the copy differs from the uninstaller" cmp -s "$copy" "$(reference_tree)/UnInstall/Uninstall.exe"
  local running
  running=$(prefix_processes | grep -F '/FZVLQDVE' | head -n 1)
  case $running in
    *Temp\\*\\Uninstall.exe*/FZVLQDVE*) ;;
    *) fail "no uninstaller of this prefix running from the temporary folder with /FZVLQDVE (found: [$running])" ;;
  esac
}

# uninstall_walk ORPHANED [LEFT]: the uninstall question answered Yes; then the orphaned-files page when
# ORPHANED is "keep" or "remove"; then the finish page, or, when LEFT names files (one per line, as
# Windows names them), the message that they stay, and no finish page.
uninstall_walk() {
  local orphaned=$1 left=${2:-}
  page uninstall-question || return 1
  check_page "uninstall question" "$PRODUCT" "$UNINSTALL_QUESTION" "$NO" 1 "$YES" 1 "$CANCEL" 1 $ID_NEXT
  check_relaunched
  press $ID_NEXT
  if [ -n "$orphaned" ]; then
    page orphaned-files "$COPY_TIMEOUT_MS" || return 1
    check_page "orphaned files" "$ORPHANED_TITLE" "$ORPHANED_BODY" "$BACK" 0 "$NEXT" 1 "$CANCEL" 0 $ID_NEXT
    check_eq "orphaned files: check box label" "$REMOVE_ALL_FILES_LABEL" "$(ctl $ID_REMOVE_FILES text)"
    check_eq "orphaned files: check box ticked" 1 "$(ctl $ID_REMOVE_FILES checked)"
    [ "$orphaned" = keep ] && { tick $ID_REMOVE_FILES || return 1; }
    press $ID_NEXT
  fi
  if [ -n "$left" ]; then
    message files-left "$COPY_TIMEOUT_MS" || return 1
    check_message "files left" "$FILES_LEFT\n\n${left//$'\n'/\\n}\n\n$FILES_LEFT_ADVICE" "$ID_OK" $ID_OK
    answer ok
    # Only the uninstaller's windows must go: the caller may still hold a file open in the prefix.
    local report
    report=$(drv wait-gone 30000) || fail "windows left: $(printf '%s' "$report" | tr '\n\t' '| ')"
    return 0
  fi
  page uninstall-finish "$COPY_TIMEOUT_MS" || return 1
  check_page "uninstall finish" "$PRODUCT" "$UNINSTALL_DONE" "$BACK" 0 "$FINISH" 1 "$SKIP" 0 $ID_CANCEL
  press $ID_NEXT
  expect_gone
}

# uninstall_as_before ORPHANED WHAT: the recorded uninstaller walked through (see uninstall_walk), then the
# system must be as system_state found it in $SCEN_DIR/before.
uninstall_as_before() {
  local exe diffs
  exe=$(recorded_uninstaller) || { fail "no UninstallString"; return 1; }
  start_uninstaller "$exe"
  uninstall_walk "$1" || return 1
  system_state "$SCEN_DIR/after"
  diffs=$(diff "$SCEN_DIR/before" "$SCEN_DIR/after" | grep '^[<>]' | head -n 20)
  [ -z "$diffs" ] || fail "$2 left changes: $diffs"
}

# Install, let the game keep per-user data, uninstall through the registry's command: all as before.
scenario_uninstall_clean() {
  system_state "$SCEN_DIR/before"
  install_default || return 1
  mkdir -p "$USER_APPDATA/Vantrel/Zarlo/saves"
  printf 'slot' > "$USER_APPDATA/Vantrel/Zarlo/saves/slot1.sav"
  uninstall_as_before "" "the uninstallation"
}

# A file the user put into the installation folder: the orphaned-files page; ticked, everything goes.
scenario_uninstall_orphaned_removed() {
  system_state "$SCEN_DIR/before"
  install_default || return 1
  mkdir -p "$INSTALL_DIR/data root/gallery configurations"
  printf 'my gallery' > "$INSTALL_DIR/data root/gallery configurations/my gallery.cfg"
  uninstall_as_before remove "the uninstallation"
}

# The same with the box cleared: the user's file stays, everything the package brought goes.
scenario_uninstall_orphaned_kept() {
  install_default || return 1
  mkdir -p "$INSTALL_DIR/data root/gallery configurations"
  printf 'my gallery' > "$INSTALL_DIR/data root/gallery configurations/my gallery.cfg"
  start_uninstaller "$(recorded_uninstaller)"
  uninstall_walk keep || return 1
  local left
  left=$(cd "$INSTALL_DIR" 2> /dev/null && find . -mindepth 1 | sort | tr '\n' ' ')
  check_eq "left in the installation folder" "./data root ./data root/gallery configurations ./data root/gallery configurations/my gallery.cfg " "$left"
  check_eq "the user's file" "my gallery" "$(cat "$INSTALL_DIR/data root/gallery configurations/my gallery.cfg")"
  check_no_shortcuts "after the uninstallation"
  check_no_records "after the uninstallation"
}

scenario_uninstall_not_installed() {
  system_state "$SCEN_DIR/before"
  start_uninstaller "$(copy_program Uninstall.exe)"
  message not-installed || return 1
  check_message "not installed" "$NOT_INSTALLED" "$ID_OK" $ID_OK
  check_eq "not installed: owner" ZODOvedIzudod "$(field owner-class)"
  answer ok
  expect_gone
  system_state "$SCEN_DIR/after"
  check_true "the refused uninstallation changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
}

# The uninstall link starts the uninstaller too; Cancel (declined, then confirmed) leaves the game alone.
scenario_uninstall_from_shortcut() {
  install_default || return 1
  system_state "$SCEN_DIR/installed"
  local link="$USER_PROGRAMS/Vantrel/Zarlo/Uninstall Zarlo.lnk" target
  target=$(lnk_field "$link" "Local path")
  [ -n "$target" ] || { fail "the uninstall link has no target"; return 1; }
  start_uninstaller "$(wine_unix_path "$target")"
  page uninstall-question || return 1
  check_relaunched
  local first=$LAST_DIALOG
  press $ID_CANCEL
  message confirm-cancel || return 1
  check_message "cancel confirmation" "$CONFIRM_CANCEL" "$ID_YES,$ID_NO" $ID_NO
  answer no
  page uninstall-question-again || return 1
  check_eq "page after declining Cancel" "$first" "$LAST_DIALOG"
  press $ID_CANCEL
  message confirm-cancel && answer yes || return 1
  expect_gone
  # And "No" through the shell's own handling of the link.
  wine start /unix "$link" >> "$LOG" 2>&1
  page uninstall-question-via-link || return 1
  press $ID_BACK
  expect_gone
  system_state "$SCEN_DIR/after"
  check_true "a cancelled uninstallation changed the system" diff -q "$SCEN_DIR/installed" "$SCEN_DIR/after"
}
