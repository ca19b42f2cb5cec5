# Scenarios of runs that meet trouble: a full disk, a killed copy, a read-only file, registry writes that
# are refused, a file held open during the uninstallation. Sourced by run.sh.

SCENARIOS+=(disk_full killed_copy repair_read_only registry_denied uninstall_held_file first_install_disk_full
  first_install_held_file)

# package_entries: ENTRIES becomes the package's entry names in directory order (backslash separators).
package_entries() {
  ENTRIES=()
  local name
  while IFS= read -r name; do ENTRIES+=("$name"); done < <("$DIST/zpack" list "$DIST/package.bin" 2> /dev/null | entry_names)
  [ ${#ENTRIES[@]} -ge 10 ] || { fail "cannot list the package's entries (zpack list)"; return 1; }
}

# record_location WINDOWS_PATH: the "Location" record, written in the 32-bit view that the setup programs
# see. (`wine reg` is a 32-bit program here: given the key path with Wow6432Node it would create
# Wow6432Node\Wow6432Node\..., so the plain path and /reg:32 it is.)
record_location() {
  wine reg add 'HKLM\Software\Vantrel\Zarlo' /v Location /t REG_SZ /d "$1" /f /reg:32 >> "$LOG" 2>&1 ||
    { fail "cannot write the Location record"; return 1; }
}

# The opening question, told apart by its text, answered with its default (Yes, or Repair).
answer_install_question() {
  page install-question || return 1
  check_eq "opening question" "$INSTALL_QUESTION" "$(ctl $ID_BODY text)" || return 1
  press $ID_NEXT
}
answer_repair_question() {
  page repair-question || return 1
  check_eq "opening question" "$ALREADY_INSTALLED" "$(ctl $ID_BODY text)" || return 1
  press $ID_BACK
}

# hold_earlier_copys_file: a file of the package from the middle of the directory, as an earlier copy
# that was cut short left it (no record), held open without sharing by another program of the prefix
# (which ends with the prefix); HELD is its entry name.
hold_earlier_copys_file() {
  package_entries || return 1
  HELD=${ENTRIES[$(( ${#ENTRIES[@]} / 2 ))]}
  mkdir -p "$(dirname "$INSTALL_DIR/${HELD//\\//}")"
  printf 'from an earlier copy' > "$INSTALL_DIR/${HELD//\\//}"
  wine "$UI_DRIVER" hold-file "$INSTALL_DIR_WIN\\$HELD" 300 > "$SCEN_DIR/hold" 2>&1 &
  for _ in $(seq 50); do grep -q held "$SCEN_DIR/hold" 2> /dev/null && break; sleep 0.2; done
  check_true "hold-file did not open $HELD" grep -q held "$SCEN_DIR/hold"
}

is_protected() { case $1 in *'gallery configurations\'*|*'gallery templates\'*|*'static lighting\'*) return 0 ;; esac; return 1; }

# lay_out_installation: the state that a finished installation leaves and that the setup program and the
# uninstaller read back: the package's tree with its time stamps and the "Location" record. Quicker than a
# whole installation, for scenarios about a later run.
lay_out_installation() {
  local ref
  ref=$(reference_tree) || { fail "zpack extract failed"; return 1; }
  mkdir -p "$(dirname "$INSTALL_DIR")"
  cp -a "$ref" "$INSTALL_DIR"
  record_location "$INSTALL_DIR_WIN"
}

# file_sums DIR: "checksum  path" of every file below DIR, sorted by path.
file_sums() { (cd "$1" && find . -type f -print0 | xargs -0 -r md5sum | sort -k2); }

# check_copy_stopped DIR WHAT: the copy into DIR stopped at one entry: every entry before it (directory
# order) equals the package, the entry itself is gone (a file cut short is removed, so that it never looks
# installed), and no entry after it exists. STOPPED_AT is that entry.
check_copy_stopped() {
  local dir=$1 what=$2 ref i name path
  ref=$(reference_tree)
  STOPPED_AT=
  for ((i = 0; i < ${#ENTRIES[@]}; i++)); do
    name=${ENTRIES[$i]}
    path=${name//\\//}
    if [ -z "$STOPPED_AT" ]; then
      cmp -s "$ref/$path" "$dir/$path" && continue
      STOPPED_AT=$name
      if [ -e "$dir/$path" ]; then
        fail "$what: $name, the entry the copy stopped at, was left behind ($(stat -c %s "$dir/$path") of $(stat -c %s "$ref/$path") bytes)"
      fi
    elif [ -e "$dir/$path" ]; then
      fail "$what: $name, after $STOPPED_AT in directory order, exists"
    fi
  done
  [ -n "$STOPPED_AT" ] || fail "$what: every entry was copied whole"
}

# A full disk during the copy: drive E: is a tmpfs just over the location page's 30 MiB minimum, so the
# free-space check passes and the copy fills the drive. The file layer's message ends the run before the
# Start-menu step, so nothing is recorded. With room made, a second repair completes the installation.
scenario_disk_full() {
  local ref disk=$SCEN_DIR/drive-e need size=30784
  ref=$(reference_tree) || { fail "zpack extract failed"; return 1; }
  package_entries || return 1
  # What the package takes on a tmpfs, where every file occupies whole 4 KiB pages.
  need=$(find "$ref" -type f -printf '%s\n' | awk '{ kib += int(($1 + 4095) / 4096) * 4 } END { print kib }')
  if [ "$need" -le "$size" ]; then
    fail "the package takes $need KiB, which fits into the ${size} KiB drive: the drive cannot fill up"
    return 1
  fi
  mkdir -p "$disk"
  mount -t tmpfs -o size=${size}k zarlo-e2e "$disk" || { fail "cannot mount a tmpfs on $disk (needs root)"; return 1; }
  # The scenario runs in a subshell of its own: its exit, also an early one, unmounts the drive once
  # scenario_end has ended the prefix's programs.
  trap "umount '$disk' 2> /dev/null || umount -l '$disk'" EXIT
  ln -s "$disk" "$WINEPREFIX/dosdevices/e:"
  mkdir "$disk/Zarlo"
  record_location 'E:\Zarlo' || return 1
  INSTALL_DIR=$disk/Zarlo
  INSTALL_DIR_WIN='E:\Zarlo'

  start_setup
  answer_repair_question && step_licence || return 1
  page location || return 1
  check_eq "location after Repair: folder" "$INSTALL_DIR_WIN" "$(ctl $ID_FOLDER text)"
  press $ID_NEXT
  message disk-full "$COPY_TIMEOUT_MS" || return 1
  # Linux's write() stores what fits and reports that count; Wine passes it on as a successful short
  # write, so the layer shows its short-write message rather than the failed-write one.
  check_message "full disk" "$SHORT_WRITE" "$ID_OK" $ID_OK
  check_eq "full disk: owner" ZODOvedIzudod "$(field owner-class)"
  answer ok
  expect_exit 0
  check_copy_stopped "$INSTALL_DIR" "after the full disk"
  echo "the copy stopped at $STOPPED_AT ($(df -k --output=avail "$disk" | tail -n 1 | tr -d ' ') KiB left)" >> "$LOG"
  check_no_shortcuts "after the full disk"
  check_eq "uninstall entry after the full disk" missing "$(reg_dump "$REG_UNINSTALL")"
  check_eq "Last Installed (HKLM) after the full disk" "" "$(reg_value "$REG_MAKER_LM" "Last Installed")"
  check_eq "current user's key after the full disk" missing "$(reg_dump "$REG_MAKER_CU")"
  check_eq "Location after the full disk" "REG_SZ	$INSTALL_DIR_WIN" "$(reg_value "$REG_MAKER_LM" Location)"

  # The package does not fit into the drive at all ($need KiB), so deleting files would not
  # make room: the user frees space elsewhere on the drive, which a larger tmpfs stands for (remounting
  # keeps the files that are there).
  mount -o remount,size=64m "$disk" || { fail "cannot enlarge the tmpfs"; return 1; }
  start_setup
  answer_repair_question && step_licence && step_location_existing && step_start_menu && step_finish || return 1
  check_installed_tree "$INSTALL_DIR"
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records
}

# A setup program killed in the middle of the copy, as from the task manager: it leaves part of the
# package and no records, so the next run asks the install question and completes the installation.
scenario_killed_copy() {
  start_setup
  answer_install_question && step_licence && step_location_new || return 1
  # The program pumps no messages while it copies, so its progress bar cannot be read from outside then:
  # the files on disk stand for it. The copy takes a fraction of a second, so the program is stopped
  # (SIGSTOP) as soon as a few files are there, looked at, and then killed.
  local ref total written=0 i
  ref=$(reference_tree)
  total=$(find "$ref" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  for ((i = 0; i < 12000; i++)); do
    [ "$(find "$INSTALL_DIR" -type f 2> /dev/null | head -n 3 | wc -l)" -ge 3 ] && break
    kill -0 "$PROG_PID" 2> /dev/null || break
    sleep 0.005
  done
  kill -STOP "$PROG_PID" 2> /dev/null
  written=$(find "$INSTALL_DIR" -type f -printf '%s\n' 2> /dev/null | awk '{ s += $1 } END { print s + 0 }')
  local running reader_file
  running=$(ps -o args= -p "$PROG_PID")
  # The package reader makes no file: it reads the directory where it lies in the package, in memory.
  reader_file=$(find "$USER_TEMP" -maxdepth 1 -type f -iname 'tmp*' 2> /dev/null)
  case $running in
    *Setup.exe*) kill -KILL "$PROG_PID" ;;
    *) fail "the started process is not Setup.exe: [$running]"; return 1 ;;
  esac
  { wait "$PROG_PID"; } 2> /dev/null
  PROG_PID=
  shot killed
  echo "killed with $written of $total bytes written" >> "$LOG"
  local copied files
  files=$(find "$ref" -type f | wc -l)
  copied=$(cd "$ref" && find . -type f | while IFS= read -r f; do cmp -s "$f" "$INSTALL_DIR/$f" && echo; done | wc -l)
  if [ "$copied" -eq 0 ] || [ "$copied" -ge "$files" ]; then
    fail "the kill did not come during the copy: $copied of $files files were in place"
  fi
  check_no_records "after the killed copy"
  check_no_shortcuts "after the killed copy"
  [ -z "$reader_file" ] || fail "a temporary file in the temporary folder during the copy: ${reader_file#"$WINEPREFIX"/}"
  local left
  left=$(find "$USER_TEMP" -maxdepth 1 -type f -iname 'tmp*' 2> /dev/null | sed "s|$WINEPREFIX/||")
  [ -z "$left" ] || fail "temporary files left by the killed run: $left"

  # No record, so the install question; the folder exists now, so no folder question.
  start_setup
  answer_install_question && step_licence && step_location_existing && step_start_menu && step_finish || return 1
  check_installed_tree "$INSTALL_DIR"
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records
}

# A read-only file in the installation folder at a repair: the create message names it, the copy stops
# at that entry and the run ends (exit code 0, no finish page); nothing else is lost.
scenario_repair_read_only() {
  lay_out_installation || return 1
  package_entries || return 1
  local ordinary=() name
  for name in "${ENTRIES[@]}"; do is_protected "$name" || ordinary+=("$name"); done
  local ro_entry=${ordinary[$(( ${#ordinary[@]} / 2 ))]} before=${ordinary[1]} after=${ordinary[$(( ${#ordinary[@]} - 3 ))]}
  local ro_path=$INSTALL_DIR/${ro_entry//\\//}
  printf 'damaged' > "$INSTALL_DIR/${before//\\//}"
  printf 'damaged' > "$INSTALL_DIR/${after//\\//}"
  wine cmd /c attrib +r "$INSTALL_DIR_WIN\\$ro_entry" >> "$LOG" 2>&1
  # Wine keeps the read-only attribute as missing write permissions and leaves the refusal to open();
  # these tests run as root, whom no permission stops, so the file is also made immutable, which stops
  # root too (ext4's "i" attribute), as Windows stops every program writing a read-only file.
  chattr +i "$ro_path" || { fail "chattr +i failed: the file system has no immutable attribute"; return 1; }
  trap "chattr -i '$ro_path' 2> /dev/null" EXIT
  check_eq "read-only attribute as Wine keeps it" "-r--r--r--" "$(stat -c %A "$ro_path")"
  file_sums "$INSTALL_DIR" > "$SCEN_DIR/sums-before"

  start_setup
  answer_repair_question && step_licence && step_location_existing || return 1
  message cannot-create "$COPY_TIMEOUT_MS" || return 1
  check_message "read-only file" "$CANNOT_CREATE\n\nThe file is called $INSTALL_DIR_WIN\\$ro_entry" "$ID_OK" $ID_OK
  answer ok
  expect_exit 0
  chattr -i "$ro_path"

  local ref
  ref=$(reference_tree)
  check_true "read-only file changed: $ro_entry" cmp -s "$ref/${ro_entry//\\//}" "$ro_path"
  check_eq "read-only file's permissions" "-r--r--r--" "$(stat -c %A "$ro_path")"
  check_true "damaged file before the read-only one not restored: $before" \
    cmp -s "$ref/${before//\\//}" "$INSTALL_DIR/${before//\\//}"
  # Every other file is as it was, the damaged one after the read-only file included: the copy stopped.
  file_sums "$INSTALL_DIR" > "$SCEN_DIR/sums-after"
  local expected changes
  expected=$(cd "$ref" && md5sum "./${before//\\//}")
  changes=$(diff "$SCEN_DIR/sums-before" "$SCEN_DIR/sums-after" | grep '^>' | sed 's/^> //')
  check_eq "files changed by the stopped repair" "$expected" "$changes"
  check_eq "files lost by the stopped repair" "" "$(diff "$SCEN_DIR/sums-before" "$SCEN_DIR/sums-after" | grep '^<' | sed 's/^< //' | grep -v -F "./${before//\\//}")"
  check_no_shortcuts "after the stopped repair"
  check_eq "uninstall entry after the stopped repair" missing "$(reg_dump "$REG_UNINSTALL")"
  check_eq "Last Installed after the stopped repair" "" "$(reg_value "$REG_MAKER_LM" "Last Installed")"
}

# Registry writes refused: the keys the setup program writes under HKEY_LOCAL_MACHINE exist with an access
# list that lets everyone read them and nobody write to them. The installation completes quietly, without
# its HKEY_LOCAL_MACHINE records and without a message.
#
# Wine checks a key's access list when a key is opened (RegCreateKeyEx on an existing key asking for
# KEY_ALL_ACCESS fails with error 5), but not the parent's rights when a new subkey is created, and it
# keeps access lists only while its server runs (they are not saved with the registry). So the keys are
# made beforehand and the server is kept running from then on.
scenario_registry_denied() {
  wineserver -p
  local key out
  for key in 'Software\Vantrel\Zarlo' 'Software\Microsoft\Windows\CurrentVersion\Uninstall\Zarlo'; do
    out=$(drv deny-key "$key") || { fail "deny-key $key: $out"; return 1; }
  done
  if wine reg add 'HKLM\Software\Vantrel\Zarlo' /v Probe /t REG_SZ /d x /f /reg:32 >> "$LOG" 2>&1; then
    fail "Wine let a value be written into the read-only key"
    return 1
  fi
  install_default || return 1
  check_installed_tree "$INSTALL_DIR"
  check_shortcuts 'Vantrel/Zarlo' 1
  # The keys made beforehand are there ("missing" otherwise) and hold no value.
  check_eq "values in the read-only maker key (HKLM)" "" "$(reg_dump "$REG_MAKER_LM")"
  check_eq "values in the read-only uninstall key" "" "$(reg_dump "$REG_UNINSTALL")"
  local cu
  cu=$(reg_value "$REG_MAKER_CU" "Last Installed")
  case $cu in
    REG_BINARY$'\t'????????????????) check_recent_filetime "Last Installed (HKCU)" "${cu#*$'\t'}" ;;
    *) fail "Last Installed (HKCU): expected 8 bytes of REG_BINARY, got [$cu]" ;;
  esac
}

# A file held open by another program during the uninstallation (started from the registry's command):
# it stays, and so do the folders above it; the orphaned-files page offers the removal with the box
# ticked; the message then names the file that stayed, the records and shortcuts stay and the uninstaller
# is put back, so that once the file is let go a second uninstallation leaves the system as it was
# before the installation.
scenario_uninstall_held_file() {
  system_state "$SCEN_DIR/before"
  install_default || return 1
  package_entries || return 1
  local held=${ENTRIES[$(( ${#ENTRIES[@]} / 2 ))]} holder
  wine "$UI_DRIVER" hold-file "$INSTALL_DIR_WIN\\$held" 300 > "$SCEN_DIR/hold" 2>&1 &
  holder=$!
  for _ in $(seq 50); do grep -q held "$SCEN_DIR/hold" 2> /dev/null && break; sleep 0.2; done
  check_true "hold-file did not open $held" grep -q held "$SCEN_DIR/hold"

  local exe
  exe=$(recorded_uninstaller) || { fail "no UninstallString"; kill "$holder"; return 1; }
  start_uninstaller "$exe"
  uninstall_walk remove "$INSTALL_DIR_WIN\\$held"
  local walked=$?
  kill "$holder" 2> /dev/null
  { wait "$holder"; } 2> /dev/null
  [ $walked -eq 0 ] || return 1
  local ref left
  ref=$(reference_tree)
  check_true "the held file changed: $held" cmp -s "$ref/${held//\\//}" "$INSTALL_DIR/${held//\\//}"
  left=$(cd "$INSTALL_DIR" 2> /dev/null && find . -type f | sed 's|^\./||' | sort)
  check_eq "files left in the installation folder" \
    "$(printf '%s\n' UnInstall/Manifest.txt UnInstall/Uninstall.exe "${held//\\//}" | sort)" "$left"
  check_true "the uninstaller put back differs from the package's" \
    cmp -s "$ref/UnInstall/Uninstall.exe" "$INSTALL_DIR/UnInstall/Uninstall.exe"
  check_true "the manifest put back differs from the package's" \
    cmp -s "$ref/UnInstall/Manifest.txt" "$INSTALL_DIR/UnInstall/Manifest.txt"
  check_install_records
  check_shortcuts 'Vantrel/Zarlo' 1
  uninstall_as_before "" "the second uninstallation, the file let go"
}

# A full disk in the copy of a first installation: the maker's folder is a small drive of its own, there
# before the run, and the copy fills it. The file layer's message ends the run, and everything the run
# made goes: the system is as it was before, the maker's folder included.
scenario_first_install_disk_full() {
  mount_full_drive_under "$DRIVE_C/Program Files (x86)/Vantrel" 12m || return 1
  state_shape "$SCEN_DIR/before"
  start_setup
  answer_install_question && step_licence && step_location_new || return 1
  message disk-full "$COPY_TIMEOUT_MS" || return 1
  check_message "full disk" "$SHORT_WRITE" "$ID_OK" $ID_OK
  answer ok
  expect_exit 0
  check_state_as_before "the failed first installation"
  check_no_shortcuts "after the failed first installation"
  check_no_records "after the failed first installation"
}

# A file of the package held open by another program, in the folder an earlier copy left when it was cut
# short (so no record): the first installation stops at that file with the create message, and what the
# run made goes again; the folder, the held file and its folders are as they were.
scenario_first_install_held_file() {
  hold_earlier_copys_file || return 1
  state_shape "$SCEN_DIR/before"
  start_setup
  answer_install_question && step_licence && step_location_existing || return 1
  message cannot-create "$COPY_TIMEOUT_MS" || return 1
  check_message "held file" "$CANNOT_CREATE\n\nThe file is called $INSTALL_DIR_WIN\\$HELD" "$ID_OK" $ID_OK
  answer ok
  expect_exit 0
  check_state_as_before "the failed first installation"
  check_eq "the held file" "from an earlier copy" "$(cat "$INSTALL_DIR/${HELD//\\//}")"
  check_no_shortcuts "after the failed first installation"
  check_no_records "after the failed first installation"
}
