# Scenarios of links, records and names that point away from the game: nothing outside the game's own
# folders is ever deleted, written or followed, and every run ends with a page or a message. Wine 8 shows
# a Unix symlink to a folder as a folder with the reparse-point attribute, as Windows shows a junction;
# removing such a link under Wine would remove what it points to, so the programs leave it in place.
# Sourced by run.sh.

SCENARIOS+=(links_uninstall links_repair repair_hard_links uninstall_parent_swapped uninstall_foreign_location
  uninstall_manifest_missing location_unusable uninstall_temp_unusable uninstall_non_ansi_name package_shape)

# plant_victim: C:\victim, a folder of the user's outside the game, with files, a subfolder and files
# named as the game's audio files (so that a walk through a link would find them).
plant_victim() {
  VICTIM=$DRIVE_C/victim
  rm -rf "$VICTIM"
  mkdir -p "$VICTIM/sub"
  printf 'my document' > "$VICTIM/doc.txt"
  printf 'deeper' > "$VICTIM/sub/deep.txt"
  local ref f
  ref=$(reference_tree)
  for f in "$ref/data root/audio"/*; do
    [ -f "$f" ] && printf 'mine, not the game'\''s' > "$VICTIM/${f##*/}"
  done
  victim_state > "$SCEN_DIR/victim-before"
}
victim_state() { (cd "$VICTIM" && find . -printf '%y %p\n' | sort && file_sums .); }

# check_victim WHAT: C:\victim as it was planted, byte for byte.
check_victim() {
  local diffs
  diffs=$(diff "$SCEN_DIR/victim-before" <(victim_state) | grep '^[<>]' | head -n 10)
  [ -z "$diffs" ] || fail "$1: the user's folder outside the game changed: $diffs"
}

# check_link_kept WHAT PATH: the link is still there, as a link.
check_link_kept() { [ -L "$2" ] || fail "$1: the link ${2#"$WINEPREFIX"/} is gone"; }

APPDATA_GAME() { printf '%s\n' "$USER_APPDATA/Vantrel/Zarlo"; }

# The plants of the uninstall table: each lays links into a laid-out installation and names the link
# that must survive in LINK.
plant_appdata_link() {
  mkdir -p "$(APPDATA_GAME)"
  printf 'slot' > "$(APPDATA_GAME)/slot1.sav"
  LINK=$(APPDATA_GAME)/saves
  ln -s "$VICTIM" "$LINK"
}
plant_install_link() {
  LINK="$INSTALL_DIR/data root/my link"
  ln -s "$VICTIM" "$LINK"
}
plant_manifest_folder_link() {
  LINK="$INSTALL_DIR/data root/audio"
  rm -rf "$LINK"
  ln -s "$VICTIM" "$LINK"
}
plant_file_link() {
  LINK="$INSTALL_DIR/readme link.txt"
  ln -s "$VICTIM/doc.txt" "$LINK"
}
plant_link_loop() {
  mkdir -p "$(APPDATA_GAME)"
  ln -s . "$(APPDATA_GAME)/a"
  LINK=$(APPDATA_GAME)/b
  ln -s . "$LINK"
}

# Uninstall with links in the application-data and installation folders. Each row: the plant, the
# orphaned-files answer ("" when the page must not come), and the link when it must be named as left.
# Windows deletes a link as itself; Wine 8 would follow it, so the programs leave it, and a link that the
# forced removal was asked to remove is then named in the message that files stay (the records stay, so
# the uninstaller can be run again); links in the application data are left without a word. Every run
# must end within a minute, leave C:\victim as it was and leave the link in place.
scenario_links_uninstall() {
  local COPY_TIMEOUT_MS=60000 row plant orphaned left
  for row in "appdata_link||" "install_link|remove|data root\\my link" "install_link|keep|" \
    "manifest_folder_link|remove|data root\\audio" "file_link|remove|readme link.txt" "link_loop||"; do
    IFS='|' read -r plant orphaned left <<< "$row"
    wine_end_prefix "$WINEPREFIX"
    rm -rf "$INSTALL_DIR" "$USER_APPDATA/Vantrel"
    lay_out_installation || return 1
    plant_victim
    "plant_$plant"
    echo "== $plant ($orphaned)" >> "$LOG"
    start_uninstaller "$INSTALL_DIR/UnInstall/Uninstall.exe"
    uninstall_walk "$orphaned" "${left:+$INSTALL_DIR_WIN\\$left}" ||
      { fail "$plant: the uninstallation did not end as it should"; return 1; }
    check_victim "$plant"
    check_link_kept "$plant" "$LINK"
    check_no_path "$plant: the game's own application data" "$(APPDATA_GAME)/slot1.sav"
    check_no_path "$plant: the game's files" "$INSTALL_DIR/Zarlo.exe"
    if [ -n "$left" ]; then
      check_eq "$plant: Location kept" "REG_SZ	$INSTALL_DIR_WIN" "$(reg_value "$REG_MAKER_LM" Location)"
      check_file "$plant: the uninstaller, back to be run again" "$INSTALL_DIR/UnInstall/Uninstall.exe"
    fi
  done
}

# A repair whose folder of the game is a link to the user's folder: the copy stops at the first entry
# through the link with the file layer's message, and writes nothing there.
scenario_links_repair() {
  lay_out_installation || return 1
  package_entries || return 1
  plant_victim
  plant_manifest_folder_link
  local first="" name
  for name in "${ENTRIES[@]}"; do
    case $name in 'data root\audio\'*) first=$name; break ;; esac
  done
  [ -n "$first" ] || { fail "no entry below data root\\audio"; return 1; }
  start_setup
  step_repair_question && step_licence && step_location_existing || return 1
  message cannot-create "$COPY_TIMEOUT_MS" || return 1
  check_message "write through a link" "$CANNOT_CREATE$FILE_IS_CALLED$INSTALL_DIR_WIN\\$first" "$ID_OK" $ID_OK
  answer ok
  expect_exit 0
  check_victim "repair through a link"
  check_link_kept "repair through a link" "$LINK"
}

# Game files that a mod manager replaced with hard links to the user's own files: a repair writes the
# game's bytes into new files, breaking the links, and the user's files keep theirs.
scenario_repair_hard_links() {
  lay_out_installation || return 1
  package_entries || return 1
  plant_victim
  local ordinary=() name i
  for name in "${ENTRIES[@]}"; do is_protected "$name" || ordinary+=("$name"); done
  for i in 1 $(( ${#ordinary[@]} / 2 )); do
    name=${ordinary[$i]//\\//}
    printf 'my mod %s' "$i" > "$VICTIM/mod$i.dat"
    rm "$INSTALL_DIR/$name"
    ln "$VICTIM/mod$i.dat" "$INSTALL_DIR/$name" || { fail "cannot make a hard link"; return 1; }
  done
  victim_state > "$SCEN_DIR/victim-before"
  repair_default || return 1
  check_installed_tree "$INSTALL_DIR"
  check_victim "repair over hard links"
  for i in 1 $(( ${#ordinary[@]} / 2 )); do
    name=${ordinary[$i]//\\//}
    check_eq "$name: links after the repair" 1 "$(stat -c %h "$INSTALL_DIR/$name")"
    check_eq "the user's mod$i.dat" "my mod $i" "$(cat "$VICTIM/mod$i.dat")"
  done
}

# The game in C:\Games\Zarlo, whose parent every user may change. While the orphaned-files page waits,
# C:\Games is renamed and a link of the same name put in its place, leading to a folder that holds a
# "Zarlo" of the user's (as an administrator's Saved Games does). The removal of what is left (ticked,
# Next) works through the folder the run held since its start, and the user's "Zarlo" is untouched. The
# folder's own deletion finds another folder at its name: it stays, said, and so do the records. (Windows
# names an open item by the file object, so the parts below the moved folder go through its hold; Wine's
# names of open items follow the rename, so every part below it looks like a link followed and is left,
# named as left: the user's file in it stays here. The host tests show the walk on a moved folder.)
scenario_uninstall_parent_swapped() {
  local games=$DRIVE_C/Games saved=$DRIVE_C/saved
  mkdir -p "$games"
  cp -a "$(reference_tree)" "$games/Zarlo" || { fail "cannot lay out the game"; return 1; }
  record_location 'C:\Games\Zarlo' || return 1
  printf 'added' > "$games/Zarlo/mine.txt"
  VICTIM=$saved/Zarlo
  mkdir -p "$VICTIM/UnInstall"
  printf 'my save' > "$VICTIM/mine.txt"
  printf 'not the game' > "$VICTIM/Zarlo.exe"
  printf 'mine too' > "$VICTIM/UnInstall/notes.txt"
  victim_state > "$SCEN_DIR/victim-before"
  start_uninstaller "$games/Zarlo/UnInstall/Uninstall.exe"
  page uninstall-question || return 1
  press $ID_NEXT
  page orphaned-files "$COPY_TIMEOUT_MS" || return 1
  mv "$games" "$DRIVE_C/Games moved" && ln -s "$saved" "$games" || { fail "cannot swap C:\\Games"; return 1; }
  press $ID_NEXT
  message folder-swapped "$COPY_TIMEOUT_MS" || return 1
  check_message "the game folder's name leads elsewhere" "$OPEN_FAILED$FILE_IS_CALLED"'C:\Games\Zarlo' "$ID_OK" $ID_OK
  answer ok
  message files-left "$COPY_TIMEOUT_MS" || return 1
  check_message "files left" "$FILES_LEFT\n\nC:\\Games\\Zarlo\\mine.txt\nC:\\Games\\Zarlo\n\n$FILES_LEFT_ADVICE" "$ID_OK" $ID_OK
  answer ok
  expect_gone
  check_victim "the parent swapped while the orphaned-files page waited"
  check_no_path "the game's program, gone through the hold before the swap" "$DRIVE_C/Games moved/Zarlo/Zarlo.exe"
  check_eq "the user's file, named as left (Wine)" added "$(cat "$DRIVE_C/Games moved/Zarlo/mine.txt")"
  check_eq "Location kept" 'REG_SZ	C:\Games\Zarlo' "$(reg_value "$REG_MAKER_LM" Location)"
}

# "Location" names a folder of the user's that holds no installation: the manifest message, and nothing
# in or above that folder is deleted; the records stay.
scenario_uninstall_foreign_location() {
  local work="$DRIVE_C/users/Public/Documents/My Work"
  mkdir -p "$work/drafts"
  printf 'chapter one' > "$work/novel.txt"
  printf 'notes' > "$work/drafts/notes.txt"
  local before
  before=$(tree_listing "$DRIVE_C/users/Public/Documents"; file_sums "$work")
  record_location 'C:\users\Public\Documents\My Work' || return 1
  start_uninstaller "$(copy_program Uninstall.exe)"
  page uninstall-question || return 1
  press $ID_NEXT
  message manifest-missing || return 1
  check_message "no manifest" "$OPEN_FAILED$FILE_IS_CALLED"'C:\users\Public\Documents\My Work\\uninstall\manifest.txt' \
    "$ID_OK" $ID_OK
  answer ok
  expect_gone
  check_eq "the user's folder after the uninstaller" "$before" \
    "$(tree_listing "$DRIVE_C/users/Public/Documents"; file_sums "$work")"
  check_eq "Location" 'REG_SZ	C:\users\Public\Documents\My Work' "$(reg_value "$REG_MAKER_LM" Location)"
}

# The manifest deleted from a real installation: nothing in the folder goes, records and shortcuts stay,
# the game's application data goes; a repair restores the manifest and an uninstallation then leaves the
# system as it was before the installation.
scenario_uninstall_manifest_missing() {
  system_state "$SCEN_DIR/before"
  install_default || return 1
  rm "$INSTALL_DIR/UnInstall/Manifest.txt"
  mkdir -p "$(APPDATA_GAME)"
  printf 'slot' > "$(APPDATA_GAME)/slot1.sav"
  start_uninstaller "$(recorded_uninstaller)"
  page uninstall-question || return 1
  press $ID_NEXT
  message manifest-missing || return 1
  check_message "no manifest" "$OPEN_FAILED$FILE_IS_CALLED$INSTALL_DIR_WIN\\\\uninstall\\manifest.txt" "$ID_OK" $ID_OK
  answer ok
  expect_gone
  local ref diffs
  ref=$(reference_tree)
  diffs=$(diff -r -q "$ref" "$INSTALL_DIR" 2>&1)
  check_eq "the installation without its manifest" "Only in $ref/UnInstall: Manifest.txt" "$diffs"
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records
  check_no_path "the game's application data" "$(APPDATA_GAME)"
  repair_default || return 1
  check_installed_tree "$INSTALL_DIR"
  uninstall_as_before "" "repair and uninstallation"
}

# A recorded folder that is not absolute, leaves no room for the game's names, or is one of the system's
# or the user's own folders, is no installation: the setup program asks the install question, the
# uninstaller and the add-on say it is not installed.
scenario_location_unusable() {
  local long value documents
  long="C:\\$(printf 'x%.0s' {1..255})"  # 258 characters
  documents="C:\\users\\${USER_PROFILE##*/}\\Documents"
  for value in 'Games\Zarlo' '\Games\Zarlo' 'C:Games\Zarlo' 'C:\Games\..\Zarlo' '\\.\C:\Zarlo' \
    "$documents" 'C:\Program Files (x86)' 'C:\Program Files' "$long"; do
    record_location "$value" || return 1
    echo "== Location $value" >> "$LOG"
    start_setup
    page "install-question" || return 1
    check_eq "Setup.exe with Location [$value]: question" "$INSTALL_QUESTION" "$(ctl $ID_BODY text)"
    press $ID_BACK
    expect_exit 0
    start_program "$(copy_program Uninstall.exe)"
    end_program 60
    message "uninstaller-not-installed" || return 1
    check_message "Uninstall.exe with Location [$value]" "$NOT_INSTALLED" "$ID_OK" $ID_OK
    answer ok
    expect_gone
    start_program "$(copy_program AddOnSetup.exe)"
    message "addon-not-installed" || return 1
    check_message "AddOnSetup.exe with Location [$value]" "$NOT_INSTALLED" "$ID_OK" $ID_OK "$ADDON_CAPTION"
    answer ok
    expect_exit 0
  done
  check_eq "the recorded folder's value" "REG_SZ	$long" "$(reg_value "$REG_MAKER_LM" Location)"
}

# set_temp WINDOWS_PATH: the user's TEMP and TMP, as the programs' environment takes them.
set_temp() {
  local v
  for v in TEMP TMP; do
    wine reg add 'HKCU\Environment' /v "$v" /t REG_SZ /d "$1" /f >> "$LOG" 2>&1 || { fail "cannot set $v"; return 1; }
  done
  wine_end_prefix "$WINEPREFIX"
}

# A temporary folder where the uninstaller's copy cannot be made: a message, not silence, and the
# installation stays whole. Rows: TEMP, then what the message names: "folder" (the temporary folder, or
# the new folder in it), "copy" (the copy in the new folder). The folder is missing; too long for the new
# folder's name; on drive E:, a tmpfs of 16 KiB, where the folder can be made but the program does not fit.
scenario_uninstall_temp_unusable() {
  lay_out_installation || return 1
  local long="C:\\$(printf 't%.0s' {1..242})" disk=$SCEN_DIR/drive-e row temp names text rest
  mkdir -p "$(wine_unix_path "$long")"
  mkdir -p "$disk"
  mount -t tmpfs -o size=16k zarlo-e2e "$disk" || { fail "cannot mount a tmpfs on $disk (needs root)"; return 1; }
  # The scenario runs in a subshell of its own: its exit, also an early one, unmounts the drive once
  # scenario_end has ended the prefix's programs.
  trap "umount '$disk' 2> /dev/null || umount -l '$disk'" EXIT
  ln -s "$disk" "$WINEPREFIX/dosdevices/e:"
  mkdir "$disk/Temp"
  for row in 'C:\no such folder|folder' "$long|folder" 'E:\Temp|copy'; do
    IFS='|' read -r temp names <<< "$row"
    set_temp "$temp" || return 1
    echo "== TEMP $temp" >> "$LOG"
    start_program "$INSTALL_DIR/UnInstall/Uninstall.exe"
    message relaunch-failed || return 1
    text=$(ctl $ID_MSG_TEXT text)
    case $names in
      folder)
        case $text in
          "$CANNOT_CREATE$FILE_IS_CALLED$temp"*) ;;
          *) fail "TEMP [$temp]: message [$text]" ;;
        esac
        ;;
      copy)
        rest=${text#"$CANNOT_CREATE$FILE_IS_CALLED$temp\\ZarloUninstall"}
        [[ $rest != "$text" && $rest =~ ^[0-9]+\\Uninstall\.exe$ ]] ||
          fail "TEMP [$temp]: expected the message naming $temp\\ZarloUninstall<n>\\Uninstall.exe, got [$text]"
        ;;
    esac
    answer ok
    expect_exit 0
  done
  # The copy cut short and its folder are gone: nothing of the uninstaller's is left on the drive.
  check_eq "left in E:\\Temp" "" "$(ls -A "$disk/Temp")"
  check_installed_tree "$INSTALL_DIR"
  check_eq "Location" "REG_SZ	$INSTALL_DIR_WIN" "$(reg_value "$REG_MAKER_LM" Location)"
}

# A file and a folder of the user's named outside the ANSI code page: the forced removal removes them.
# The user's temporary folder is named so too: the uninstaller's copy runs from there.
scenario_uninstall_non_ansi_name() {
  lay_out_installation || return 1
  USER_TEMP="$DRIVE_C/☃ Temp"
  mkdir -p "$USER_TEMP"
  set_temp 'C:\☃ Temp' || return 1
  printf 'mine' > "$INSTALL_DIR/日本語.txt"
  mkdir -p "$INSTALL_DIR/data root/Ünïcødé ☃"
  printf 'mine too' > "$INSTALL_DIR/data root/Ünïcødé ☃/ファイル.dat"
  start_uninstaller "$INSTALL_DIR/UnInstall/Uninstall.exe"
  uninstall_walk remove || return 1
  check_no_path "the installation folder" "$INSTALL_DIR"
  check_no_path "the maker's folder" "$(dirname "$INSTALL_DIR")"
}

# A package whose digest matches but whose reader would run past its end: refused with the corruption
# message before a single file is written. Rows: a directory that does not fit, a block that runs past
# the end.
scenario_package_shape() {
  local how exe
  for how in directory block; do
    echo "== $how" >> "$LOG"
    exe=$(copy_program Setup.exe)
    python3 - "$exe" "$DIST/package.bin" "$DIST/package.md5" "$how" <<'PY' || { fail "$how: cannot damage the package"; return 1; }
import hashlib, struct, sys
exe = bytearray(open(sys.argv[1], "rb").read())
package = open(sys.argv[2], "rb").read()
digest = open(sys.argv[3], "rb").read()
at = exe.find(package)
sum_at = exe.find(digest)
if at < 0 or exe.find(package, at + 1) >= 0 or sum_at < 0 or exe.find(digest, sum_at + 1) >= 0:
    sys.exit(1)
damaged = bytearray(package)
magic, version, count, directory = struct.unpack_from("<4I", damaged, 0)
if sys.argv[4] == "directory":
    struct.pack_into("<I", damaged, 8, count + 1)
else:
    # The last record's first block claims more data than the package holds.
    record = directory + (count - 1) * 288
    data_offset = struct.unpack_from("<I", damaged, record + 276)[0]
    struct.pack_into("<I", damaged, data_offset + 4, len(damaged))
exe[at:at + len(package)] = damaged
exe[sum_at:sum_at + 16] = hashlib.md5(damaged).digest()
open(sys.argv[1], "wb").write(exe)
PY
    start_program "$exe"
    step_install_question && step_licence || return 1
    page location || return 1
    press $ID_NEXT
    [ -d "$INSTALL_DIR" ] || { message create-folder && answer yes || return 1; }
    message corrupt "$COPY_TIMEOUT_MS" || return 1
    check_message "$how: damaged package" "$PACKAGE_CORRUPT" "$ID_OK" $ID_OK
    local files
    files=$(find "$INSTALL_DIR" -type f 2> /dev/null | head -n 5)
    [ -z "$files" ] || fail "$how: files written from a damaged package: $files"
    answer ok
    expect_exit 0
    check_no_records "$how: after the corruption message"
  done
}
