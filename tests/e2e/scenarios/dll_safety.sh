# Scenarios of the DLL search and of the uninstaller's relaunch: impostor DLLs planted where the setup
# programs run from are never loaded, and the uninstaller runs from a folder of its own making. Sourced by
# run.sh.

SCENARIOS+=(dll_safety uninstall_relaunch)

# The impostors: names of system DLLs that a program, or a system DLL on its behalf, loads on demand. Wine
# loads these during a setup run (the DirectX diagnostics provider and what it pulls in, found with
# WINEDEBUG=+loaddll): d3d9 ddraw dsound dxdiagn dxgi wined3d opengl32 dnsapi iphlpapi nsi setupapi
# compstui ws2_32 mmdevapi avicap32 msdmo msacm32 winmm devenum msvfw32 quartz msrle32 msvidc32 iccvid
# midimap; Windows loads the others (dwmapi propsys userenv apphelp cryptbase oleacc clbcatq ntmarta).
# Left out, because Wine itself loads them from the program's folder, so they cannot show whether the
# program is safe: version and imm32 (Wine's user32 loads them before the program's first statement),
# uxtheme (loaded as the process starts: the probe below shows it), and msimg32 (Wine's uxtheme
# delay-loads it through ntdll's LdrResolveDelayLoadedAPI, which in Wine 8 searches the program's folder
# first whatever SetDefaultDllDirectories asked for).
DLL_NAMES=(dwmapi propsys userenv setupapi apphelp cryptbase oleacc clbcatq ntmarta d3d9 ddraw dsound dxdiagn
  dxgi wined3d opengl32 dnsapi iphlpapi nsi compstui ws2_32 mmdevapi avicap32 msdmo msacm32 winmm devenum
  msvfw32 quartz msrle32 msvidc32 iccvid midimap)

# e2e_fixture FILE: a test program or DLL of tests/e2e/ (dll_probe.exe, marker_dll.dll), built beside the
# UI driver or in build/win32 (on demand there); prints its path.
e2e_fixture() {
  local dir
  for dir in "$(dirname "$UI_DRIVER")" "$REPO/build/win32"; do
    [ -f "$dir/build.ninja" ] && ninja -C "$dir" "${1%.*}" > /dev/null 2>&1
    [ -f "$dir/$1" ] && { printf '%s\n' "$dir/$1"; return 0; }
  done
  fail "test fixture $1 not found (build it with: ninja -C build/win32 ${1%.*})"
  return 1
}

# plant_dlls FOLDER MARKER_DLL: a copy of the marker DLL under every impostor name.
plant_dlls() {
  local name
  mkdir -p "$1"
  for name in "${DLL_NAMES[@]}"; do cp "$2" "$1/$name.dll"; done
}

# Native first for every impostor name, as Windows' search order has it (Wine prefers its own DLLs).
native_first() { printf '%s;%s=n,b' "$WINEDLLOVERRIDES" "$(IFS=,; echo "${DLL_NAMES[*]}")"; }

# markers: "NAME: PROGRAM" for every load of an impostor (the marker DLL writes C:\markers\NAME.txt).
markers() {
  local file
  for file in "$DRIVE_C"/markers/*.txt; do
    [ -f "$file" ] || continue
    tr -d '\r' < "$file" | sort -u | sed "s|^|$(basename "$file" .txt): |"
  done
}

check_no_markers() {
  local found
  found=$(markers | tr '\n' ';')
  [ -z "$found" ] || fail "$1 loaded planted DLLs: $found"
}

# run_in FOLDER PROGRAM ARGS...: runs a program of that folder from that folder (as a double click does),
# with the impostors native first; waits for it.
run_in() {
  local folder=$1 program=$2
  shift 2
  (cd "$folder" && WINEDLLOVERRIDES=$(native_first) wine "$folder/$program" "$@" >> "$LOG" 2>&1)
}

# Setup.exe from a downloads folder full of impostors, then the uninstaller with impostors beside it and in
# the temporary folder: neither loads any of them. A deliberately unhardened probe in the same folder
# loads them, so the check is known to bite.
scenario_dll_safety() {
  local marker probe downloads=$USER_PROFILE/Downloads
  marker=$(e2e_fixture marker_dll.dll) && probe=$(e2e_fixture dll_probe.exe) || return 1
  plant_dlls "$downloads" "$marker"
  cp "$probe" "$DIST/Setup.exe" "$downloads/"

  # A program that ends at its first statement: whatever it loads, Wine loaded (none of the names).
  run_in "$downloads" dll_probe.exe
  check_no_markers "Wine, for a program that returns at once,"
  # The unhardened probe loads two impostors: the markers appear, naming it.
  run_in "$downloads" dll_probe.exe d3d9.dll setupapi.dll
  check_eq "impostors loaded by the unhardened probe" \
    "d3d9.dll: C:\\users\\$(basename "$USER_PROFILE")\\Downloads\\dll_probe.exe;setupapi.dll: C:\\users\\$(basename "$USER_PROFILE")\\Downloads\\dll_probe.exe;" \
    "$(markers | tr '\n' ';')"
  rm -rf "$DRIVE_C/markers"

  # Setup.exe, a whole installation.
  cd "$downloads" || return 1
  WINEDLLOVERRIDES=$(native_first) start_program "$downloads/Setup.exe"
  cd "$SCEN_DIR" || return 1
  answer_install_question && step_licence && step_location_new && step_start_menu && step_finish || return 1
  check_no_markers "Setup.exe"
  check_installed_tree "$INSTALL_DIR"

  # The installed uninstaller, started from its own folder, and its copy in the temporary folder: the
  # copy goes into a new folder of its own, so nothing planted sits beside it.
  plant_dlls "$INSTALL_DIR/UnInstall" "$marker"
  plant_dlls "$USER_TEMP" "$marker"
  cd "$INSTALL_DIR/UnInstall" || return 1
  WINEDLLOVERRIDES=$(native_first) start_uninstaller "$INSTALL_DIR/UnInstall/Uninstall.exe"
  cd "$SCEN_DIR" || return 1
  page uninstall-question || return 1
  local copy
  copy=$(find "$USER_TEMP" -mindepth 2 -maxdepth 2 -name Uninstall.exe | head -n 1)
  [ -n "$copy" ] || { fail "no copy of the uninstaller in a folder of the temporary folder"; return 1; }
  check_eq "beside the uninstaller's copy" "Uninstall.exe" "$(ls -A "$(dirname "$copy")" | tr '\n' ' ' | sed 's/ $//')"
  check_relaunched
  press $ID_NEXT
  # The impostors beside the installed uninstaller are not in the manifest: the orphaned-files page.
  page orphaned-files "$COPY_TIMEOUT_MS" || return 1
  press $ID_NEXT
  page uninstall-finish "$COPY_TIMEOUT_MS" || return 1
  press $ID_NEXT
  expect_gone
  check_no_markers "the uninstaller or its copy"
  check_no_path "after the uninstallation" "$INSTALL_DIR"
}

# The relaunch of the uninstaller: a start without "/FZVLQDVE" copies the program into a new folder of the
# temporary folder, starts the copy there with the switch and ends with exit code 0 without a window of its
# own; existing folders are never reused; the switch counts anywhere in the command line, in upper case only.
scenario_uninstall_relaunch() {
  lay_out_installation || return 1
  local exe="$INSTALL_DIR/UnInstall/Uninstall.exe" ref
  ref=$(reference_tree)
  # Folders that a new one must not reuse: ZarloUninstall1 and on to 1023 (Wine's process numbers, which
  # a name may be made from, stay below that), each holding a file of the user's.
  local folder
  mkdir -p "$USER_TEMP"
  mkdir "$USER_TEMP"/ZarloUninstall{1..1023}
  for folder in "$USER_TEMP"/ZarloUninstall*; do printf 'mine' > "$folder/mine.txt"; done
  temp_folders() { (cd "$USER_TEMP" && find . -mindepth 1 -maxdepth 1 -type d | sed 's|^\./||' | sort); }
  temp_folders > "$SCEN_DIR/folders-planted"

  # 1. A plain start, watched for windows from its start until the copy's page is up.
  wine "$UI_DRIVER" watch-windows 60000 '#32770' > "$SCEN_DIR/watch" 2>> "$LOG" &
  local watcher=$!
  for _ in $(seq 100); do grep -q watching "$SCEN_DIR/watch" 2> /dev/null && break; sleep 0.1; done
  start_uninstaller "$exe"
  page uninstall-question || { kill "$watcher" 2> /dev/null; return 1; }
  wine_wait_pid "$watcher" 30 > /dev/null
  temp_folders > "$SCEN_DIR/folders-1"
  local new
  new=$(comm -13 "$SCEN_DIR/folders-planted" "$SCEN_DIR/folders-1")
  case $new in
    ZarloUninstall*[0-9]) ;;
    *) fail "new folders in the temporary folder: expected one ZarloUninstall<n>, got [$(printf '%s' "$new" | tr '\n' ' ')]"; return 1 ;;
  esac
  check_eq "files in the new folder" "Uninstall.exe" "$(ls -A "$USER_TEMP/$new" | tr '\n' ' ' | sed 's/ $//')"
  # The folder is private to the user. Wine keeps no descriptor here but turns it into the Unix mode, where
  # only an entry for Everyone gives the others' bits (a folder made without a descriptor gets 755 from
  # the umask; this one 750: Wine leaves the group's bits alone). Windows keeps the entries themselves:
  # the user, SYSTEM and the Administrators.
  local mode
  mode=$(stat -c %a "$USER_TEMP/$new")
  check_eq "the new folder's mode $mode: access for others" 0 "${mode: -1}"
  check_true "the copy differs from the uninstaller" cmp -s "$ref/UnInstall/Uninstall.exe" "$USER_TEMP/$new/Uninstall.exe"
  check_eq "planted folders changed" "1023 mine.txt" \
    "$(find "$USER_TEMP"/ZarloUninstall{1..1023} -mindepth 1 | sed 's|.*/||' | sort | uniq -c | sed 's/^ *//')"
  check_relaunched
  # Every window seen belongs to the copy; none to the first start.
  local copy_win installed_win seen
  copy_win="C:\\users\\$(basename "$USER_PROFILE")\\Temp\\$new\\Uninstall.exe"
  installed_win="$INSTALL_DIR_WIN\\UnInstall\\Uninstall.exe"
  seen=$(tr -d '\r' < "$SCEN_DIR/watch" | awk -F'\t' '$1 == "seen" { print $3 " " $4 }')
  printf '%s\n' "$seen" | grep -q -i -F " $copy_win" || fail "no window of the copy was seen: [$seen]"
  ! printf '%s\n' "$seen" | grep -q -i -F " $installed_win" || fail "the first start showed windows: [$seen]"
  press $ID_BACK
  expect_gone

  # 2. The switch inside the command line: no relaunch, the started program asks itself.
  start_program "$exe" x /FZVLQDVE y
  page uninstall-question-switch || return 1
  check_true "the program started with x /FZVLQDVE y is not the one asking" kill -0 "$PROG_PID"
  temp_folders > "$SCEN_DIR/folders-2"
  # No new folder. (The first copy's own folder may be gone by now: the copy schedules its removal for the
  # next start of Windows, which a restart of the prefix's wineserver carries out.)
  check_eq "folders made by a start with /FZVLQDVE" "" "$(comm -13 "$SCEN_DIR/folders-1" "$SCEN_DIR/folders-2")"
  press $ID_BACK
  expect_exit 0

  # 3. The switch in lower case is not the switch: a relaunch.
  start_uninstaller "$exe" /fzvlqdve
  page uninstall-question-lower-case || return 1
  temp_folders > "$SCEN_DIR/folders-3"
  check_eq "new folders after a start with /fzvlqdve" 1 "$(comm -13 "$SCEN_DIR/folders-2" "$SCEN_DIR/folders-3" | wc -l)"
  check_relaunched
  press $ID_BACK
  expect_gone
  check_eq "Location after three times No" "REG_SZ	$INSTALL_DIR_WIN" "$(reg_value "$REG_MAKER_LM" Location)"
  check_installed_tree "$INSTALL_DIR"
}
