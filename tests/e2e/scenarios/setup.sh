# Scenarios of the setup program (Setup.exe). Sourced by run.sh; each function runs in its own prefix.

SCENARIOS+=(first_install install_question_no cancel_install_question cancel_licence licence_back
  start_menu_back finish_back product_group_no_desktop escape_and_close repair repair_locked_file
  corrupt_package directx_too_old)

# First installation with the default choices: every page, the copy, the tree, shortcuts and records.
scenario_first_install() {
  system_state "$SCEN_DIR/before"
  start_setup
  REPORT=$(drv wait-window ZODOvedIzudod 30000) || { fail "no background window: $REPORT"; return 1; }
  check_eq "background window rectangle" "0 0 1024 768" "$(printf '%s\n' "$REPORT" | awk -F'\t' '{ print $3, $4, $5, $6 }')"

  page install-question || return 1
  check_page "install question" "$PRODUCT" "$INSTALL_QUESTION" "$NO" 1 "$YES" 1 "$CANCEL" 1 $ID_NEXT
  check_eq "install question: focus" $ID_NEXT "$(field focus)"
  press $ID_NEXT

  page licence || return 1
  check_page "licence" "$LICENCE_TITLE" - "$BACK" 0 "$NEXT" 0 "$CANCEL" 1 $ID_NEXT
  check_eq "licence: decline label" "$DECLINE" "$(ctl $ID_DECLINE text)"
  check_eq "licence: accept label" "$ACCEPT" "$(ctl $ID_ACCEPT text)"
  check_eq "licence: decline selected" 1 "$(ctl $ID_DECLINE checked)"
  check_eq "licence: accept selected" 0 "$(ctl $ID_ACCEPT checked)"
  check_eq "licence: text" "$(licence_shown)" "$(ctl $ID_LICENCE_TEXT text)"
  tick $ID_ACCEPT || return 1
  check_eq "licence: Next after I Accept" 1 "$(ctl $ID_NEXT enabled)"
  check_eq "licence: decline selected after I Accept" 0 "$(ctl $ID_DECLINE checked)"
  tick $ID_DECLINE || return 1
  check_eq "licence: Next after I Do Not Accept" 0 "$(ctl $ID_NEXT enabled)"
  tick $ID_ACCEPT || return 1
  check_eq "licence: Next after I Accept again" 1 "$(ctl $ID_NEXT enabled)"
  press $ID_NEXT

  page location || return 1
  check_page "location" "$LOCATION_TITLE" "$LOCATION_BODY" "$BACK" 1 "$NEXT" 1 "$CANCEL" 1 $ID_NEXT
  check_eq "location: folder label" "$LOCATION_TITLE" "$(ctl $ID_FOLDER_LABEL text)"
  check_eq "location: folder" "$INSTALL_DIR_WIN" "$(ctl $ID_FOLDER text)"
  check_no_path "before Next on the location page" "$INSTALL_DIR"
  press $ID_NEXT
  message create-folder || return 1
  check_message "create-folder question" "$CREATE_FOLDER_QUESTION" "$ID_YES,$ID_NO" -
  check_eq "create-folder question: owner" "#32770" "$(field owner-class)"
  answer yes

  copy_until_page start-menu || return 1
  if [ -z "$COPY_SHOT" ]; then
    fail "no screenshot among $COPY_SHOTS taken during the copy showed the progress strip with the picture partly in colour"
  fi
  check_page "start menu" "$START_MENU_TITLE" "$START_MENU_BODY" "$BACK" 1 "$NEXT" 1 "$SKIP" 0 $ID_NEXT
  check_eq "start menu: group label" "$ICONS_LABEL" "$(ctl $ID_GROUP_LABEL text)"
  check_eq "start menu: maker group label" "$MAKER_GROUP_LABEL" "$(ctl $ID_MAKER_GROUP text)"
  check_eq "start menu: product group label" "$PRODUCT_GROUP_LABEL" "$(ctl $ID_PRODUCT_GROUP text)"
  check_eq "start menu: desktop label" "$DESKTOP_ICONS_LABEL" "$(ctl $ID_DESKTOP_ICONS text)"
  check_eq "start menu: maker group selected" 1 "$(ctl $ID_MAKER_GROUP checked)"
  check_eq "start menu: product group selected" 0 "$(ctl $ID_PRODUCT_GROUP checked)"
  check_eq "start menu: desktop ticked" 1 "$(ctl $ID_DESKTOP_ICONS checked)"
  check_installed_tree "$INSTALL_DIR"
  check_no_shortcuts "on the Start-menu page"
  check_eq "Location before the Start-menu step" "" "$(reg_value "$REG_MAKER_LM" Location)"
  press $ID_NEXT

  page finish || return 1
  check_page "finish" "$PRODUCT" "$INSTALL_DONE" "$BACK" 1 "$FINISH" 1 "$SKIP" 0 $ID_CANCEL
  press $ID_NEXT
  expect_exit 0

  check_installed_tree "$INSTALL_DIR"
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records
  # Nothing else changed: the folders and files that are new are exactly what an installation adds (the
  # three keys' values are checked above).
  system_state "$SCEN_DIR/after"
  check_adds_an_installation "the installation"
}

# state_paths FILE: "section|path" for every folder and file of a system_state listing (registry left out).
state_paths() {
  awk '/^== / { section = substr($0, 4); next }
       section !~ /^HK/ && NF >= 5 { path = $0; for (i = 1; i <= 4; i++) sub(/^[^ ]+ /, "", path); print section "|" path }' \
    "$1" | LC_ALL=C sort
}

# check_adds_an_installation WHAT: the folders and files new from $SCEN_DIR/before to $SCEN_DIR/after
# (system_state listings) are exactly what a default installation adds.
check_adds_an_installation() {
  local diffs
  diffs=$(diff <(installed_paths) <(comm -13 <(state_paths "$SCEN_DIR/before") <(state_paths "$SCEN_DIR/after")) |
    grep '^[<>]' | head -n 10)
  [ -z "$diffs" ] || fail "what $1 added differs from what it should add (< missing, > unexpected): $diffs"
}

# installed_paths: "section|path" of everything a default installation adds.
installed_paths() {
  {
    printf 'Program Files (x86)|%s\n' Vantrel Vantrel/Zarlo
    (cd "$(reference_tree)" && find . -mindepth 1 -printf 'Program Files (x86)|Vantrel/Zarlo/%P\n')
    local link
    printf "all users' programs|%s\n" Vantrel Vantrel/Zarlo
    for link in "Play Zarlo" "Zarlo Web Site" "Zarlo Help & Support" "Zarlo Latest Information"; do
      printf "all users' programs|Vantrel/Zarlo/%s.lnk\n" "$link"
    done
    printf "user's programs|%s\n" Vantrel Vantrel/Zarlo "Vantrel/Zarlo/Uninstall Zarlo.lnk"
    printf "all users' desktop|Play Zarlo.lnk\n"
  } | LC_ALL=C sort
}

# "No" on the install question ends the run at once.
scenario_install_question_no() {
  system_state "$SCEN_DIR/before"
  start_setup
  page install-question || return 1
  press $ID_BACK
  expect_exit 0
  system_state "$SCEN_DIR/after"
  check_true "No on the install question changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
}

# Cancel asks first; No keeps the page as it was, Yes ends the run without touching the disk.
scenario_cancel_install_question() {
  system_state "$SCEN_DIR/before"
  start_setup
  page install-question || return 1
  local first=$LAST_DIALOG
  press $ID_CANCEL
  message confirm-cancel || return 1
  check_message "cancel confirmation" "$CONFIRM_CANCEL" "$ID_YES,$ID_NO" $ID_NO
  answer no
  page install-question-again || return 1
  check_eq "page after declining Cancel" "$first" "$LAST_DIALOG"
  check_page "install question after No" "$PRODUCT" "$INSTALL_QUESTION" "$NO" 1 "$YES" 1 "$CANCEL" 1 $ID_NEXT
  press $ID_CANCEL
  message confirm-cancel || return 1
  answer yes
  expect_exit 0
  system_state "$SCEN_DIR/after"
  check_true "a cancelled run changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
}

scenario_cancel_licence() {
  system_state "$SCEN_DIR/before"
  start_setup
  step_install_question || return 1
  page licence || return 1
  local first=$LAST_DIALOG
  tick $ID_ACCEPT || return 1
  press $ID_CANCEL
  message confirm-cancel || return 1
  check_message "cancel confirmation" "$CONFIRM_CANCEL" "$ID_YES,$ID_NO" $ID_NO
  answer no
  page licence-again || return 1
  check_eq "page after declining Cancel" "$first" "$LAST_DIALOG"
  check_eq "licence: accept still selected" 1 "$(ctl $ID_ACCEPT checked)"
  check_eq "licence: Next still enabled" 1 "$(ctl $ID_NEXT enabled)"
  press $ID_CANCEL
  message confirm-cancel || return 1
  answer yes
  expect_exit 0
  system_state "$SCEN_DIR/after"
  check_true "a cancelled run changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
}

# Back on the location page shows the licence again, declined; Cancel there ends the run.
scenario_licence_back() {
  start_setup
  step_install_question && step_licence || return 1
  page location || return 1
  press $ID_BACK
  page licence-again || return 1
  check_page "licence after Back" "$LICENCE_TITLE" - "$BACK" 0 "$NEXT" 0 "$CANCEL" 1 $ID_NEXT
  check_eq "licence after Back: decline selected" 1 "$(ctl $ID_DECLINE checked)"
  check_eq "licence after Back: accept selected" 0 "$(ctl $ID_ACCEPT checked)"
  tick $ID_ACCEPT && press $ID_NEXT || return 1
  page location-again || return 1
  check_eq "location again: folder" "$INSTALL_DIR_WIN" "$(ctl $ID_FOLDER text)"
  # "No" to the folder question keeps the page and creates nothing.
  local location=$LAST_DIALOG
  press $ID_NEXT
  message create-folder || return 1
  answer no
  page location-after-no || return 1
  check_eq "location page after No" "$location" "$LAST_DIALOG"
  check_no_path "after No to the folder question" "$INSTALL_DIR"
  press $ID_CANCEL
  message confirm-cancel && answer yes || return 1
  expect_exit 0
  check_no_path "after Cancel" "$DRIVE_C/Program Files (x86)/Vantrel"
}

# Back on the Start-menu page leaves no shortcuts, and Next on the location page copies everything again.
scenario_start_menu_back() {
  start_setup
  step_install_question && step_licence && step_location_new || return 1
  page start-menu "$COPY_TIMEOUT_MS" || return 1
  local changed="$INSTALL_DIR/Zarlo.exe" removed
  removed=$(cd "$INSTALL_DIR" && find 'data root' -type f | sort | sed -n 40p)
  printf 'damaged' > "$changed"
  rm -f "$INSTALL_DIR/$removed"
  press $ID_BACK
  page location-again || return 1
  check_no_shortcuts "after Back from the Start-menu page"
  check_eq "location again: folder" "$INSTALL_DIR_WIN" "$(ctl $ID_FOLDER text)"
  press $ID_NEXT  # the folder exists now: no question
  copy_until_page start-menu-again || return 1
  check_installed_tree "$INSTALL_DIR"
  press $ID_NEXT
  step_finish || return 1
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records
}

# Back on the finish page repeats the Start-menu step: links removed, then made again, records rewritten.
scenario_finish_back() {
  start_setup
  step_install_question && step_licence && step_location_new && step_start_menu || return 1
  page finish || return 1
  local stamp
  stamp=$(reg_value "$REG_MAKER_LM" "Last Installed")
  rm -f "$COMMON_PROGRAMS/Vantrel/Zarlo/Zarlo Web Site.lnk"
  sleep 1
  press $ID_BACK
  page start-menu-again || return 1
  check_no_shortcuts "on the Start-menu page after Back"
  check_eq "start menu again: maker group selected" 1 "$(ctl $ID_MAKER_GROUP checked)"
  check_eq "start menu again: desktop ticked" 1 "$(ctl $ID_DESKTOP_ICONS checked)"
  press $ID_NEXT
  page finish-again || return 1
  check_shortcuts 'Vantrel/Zarlo' 1
  local again
  again=$(reg_value "$REG_MAKER_LM" "Last Installed")
  [ "$again" != "$stamp" ] || fail "Last Installed was not rewritten by the second pass ($stamp)"
  press $ID_NEXT
  expect_exit 0
  check_install_records
}

# Product group and no desktop icon; a desktop link of an earlier installation is removed all the same.
scenario_product_group_no_desktop() {
  mkdir -p "$COMMON_DESKTOP"
  printf 'old link' > "$COMMON_DESKTOP/Play Zarlo.lnk"
  start_setup
  step_install_question && step_licence && step_location_new || return 1
  page start-menu "$COPY_TIMEOUT_MS" || return 1
  tick $ID_PRODUCT_GROUP || return 1
  tick $ID_DESKTOP_ICONS || return 1
  check_eq "product group selected" 1 "$(ctl $ID_PRODUCT_GROUP checked)"
  check_eq "desktop cleared" 0 "$(ctl $ID_DESKTOP_ICONS checked)"
  press $ID_BACK
  # The choices survive a Back.
  page location-again && press $ID_NEXT || return 1
  copy_until_page start-menu-again || return 1
  check_eq "product group still selected" 1 "$(ctl $ID_PRODUCT_GROUP checked)"
  check_eq "desktop still cleared" 0 "$(ctl $ID_DESKTOP_ICONS checked)"
  press $ID_NEXT
  step_finish || return 1
  check_shortcuts Zarlo 0
  check_no_path "all users' Vantrel group" "$COMMON_PROGRAMS/Vantrel"
}

# Escape and the close box do nothing on any page.
scenario_escape_and_close() {
  start_setup
  page install-question || return 1
  ignores_escape_and_close "install question"
  press $ID_NEXT
  page licence || return 1
  ignores_escape_and_close "licence"
  tick $ID_ACCEPT && press $ID_NEXT || return 1
  page location || return 1
  ignores_escape_and_close "location"
  press $ID_NEXT
  message create-folder && answer yes || return 1
  page start-menu "$COPY_TIMEOUT_MS" || return 1
  ignores_escape_and_close "start menu"
  press $ID_NEXT
  page finish || return 1
  ignores_escape_and_close "finish"
  press $ID_NEXT
  expect_exit 0
}

# Repair keeps existing files in the three protected folders and overwrites the rest.
scenario_repair() {
  install_default || return 1
  local lighting templates ordinary
  lighting=$(cd "$INSTALL_DIR" && find 'data root/system/lighting/static lighting' -type f | sort | head -n 1)
  templates=$(cd "$INSTALL_DIR" && find 'data root/gallery templates' -type f | sort | head -n 1)
  ordinary=$(cd "$INSTALL_DIR" && find 'data root/audio' -type f | sort | head -n 1)
  if [ -z "$lighting" ] || [ -z "$templates" ] || [ -z "$ordinary" ]; then
    fail "the package lacks files in the protected folders: [$lighting] [$templates]"
    return 1
  fi
  printf 'user lighting' > "$INSTALL_DIR/$lighting"
  printf 'user template' > "$INSTALL_DIR/$templates"
  printf 'damaged' > "$INSTALL_DIR/$ordinary"
  rm -f "$INSTALL_DIR/Zarlo.exe"
  mkdir -p "$INSTALL_DIR/data root/gallery configurations"
  printf 'user gallery' > "$INSTALL_DIR/data root/gallery configurations/mine.cfg"

  start_setup
  page repair-question || return 1
  check_page "repair question" "$PRODUCT" "$ALREADY_INSTALLED" "$REPAIR" 1 "$EXIT" 1 "$CANCEL" 1 $ID_BACK
  check_eq "repair question: focus" $ID_BACK "$(field focus)"
  press $ID_BACK
  page licence || return 1
  check_eq "licence after Repair: default button" $ID_BACK "$(default_button)"
  tick $ID_ACCEPT && press $ID_NEXT || return 1
  page location || return 1
  check_eq "location after Repair: folder" "$INSTALL_DIR_WIN" "$(ctl $ID_FOLDER text)"
  press $ID_NEXT
  copy_until_page start-menu || return 1
  press $ID_NEXT
  step_finish || return 1

  check_eq "protected lighting file" "user lighting" "$(cat "$INSTALL_DIR/$lighting")"
  check_eq "protected template file" "user template" "$(cat "$INSTALL_DIR/$templates")"
  check_eq "user's gallery file" "user gallery" "$(cat "$INSTALL_DIR/data root/gallery configurations/mine.cfg")"
  local ref
  ref=$(reference_tree)
  check_true "damaged file not restored: $ordinary" cmp -s "$ref/$ordinary" "$INSTALL_DIR/$ordinary"
  check_true "deleted Zarlo.exe not restored" cmp -s "$ref/Zarlo.exe" "$INSTALL_DIR/Zarlo.exe"
  # Everything but the two protected files and the user's file equals the package.
  local diffs
  diffs=$(diff -r -q "$ref" "$INSTALL_DIR" | grep -v -F -e "$(basename "$lighting")" -e "$(basename "$templates")" \
    -e 'gallery configurations')
  [ -z "$diffs" ] || fail "repaired tree differs: $diffs"
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records

  # "Exit" on the repair question changes nothing.
  system_state "$SCEN_DIR/before-exit"
  start_setup
  page repair-question-exit || return 1
  press $ID_NEXT
  expect_exit 0
  system_state "$SCEN_DIR/after-exit"
  check_true "Exit on the repair question changed the system" diff -q "$SCEN_DIR/before-exit" "$SCEN_DIR/after-exit"
}

# A repair while another program holds an installed file open without sharing: the create message names
# the file, the copy stops at that entry and the run ends there (exit code 0, no further page).
scenario_repair_locked_file() {
  install_default || return 1
  local ref all=() name locked before_lock after_lock
  ref=$(reference_tree)
  while IFS= read -r name; do
    case $name in *'gallery templates'*|*'static lighting'*|*'gallery configurations'*) continue ;; esac
    all+=("$name")
  done < <("$DIST/zpack" list "$DIST/package.bin" 2> /dev/null | entry_names)
  if [ ${#all[@]} -lt 10 ]; then
    fail "cannot list the package's entries (zpack list)"
    return 1
  fi
  locked=${all[$(( ${#all[@]} / 2 ))]}
  before_lock=${all[1]}
  after_lock=${all[$(( ${#all[@]} - 3 ))]}
  printf 'damaged' > "$INSTALL_DIR/${before_lock//\\//}"
  printf 'damaged' > "$INSTALL_DIR/${after_lock//\\//}"
  system_state "$SCEN_DIR/installed"
  wine "$UI_DRIVER" hold-file "$INSTALL_DIR_WIN\\$locked" 600 > "$SCEN_DIR/hold" 2>&1 &
  for _ in $(seq 50); do grep -q held "$SCEN_DIR/hold" 2> /dev/null && break; sleep 0.2; done
  check_true "hold-file did not open $locked" grep -q held "$SCEN_DIR/hold"

  start_setup
  step_repair_question && step_licence || return 1
  page location && press $ID_NEXT || return 1
  message cannot-create "$COPY_TIMEOUT_MS" || return 1
  check_message "locked file" "$CANNOT_CREATE\n\nThe file is called $INSTALL_DIR_WIN\\$locked" "$ID_OK" $ID_OK
  answer ok
  expect_exit 0
  check_true "file before the locked one not restored: $before_lock" \
    cmp -s "$ref/${before_lock//\\//}" "$INSTALL_DIR/${before_lock//\\//}"
  check_eq "file after the locked one (the copy stopped)" damaged "$(cat "$INSTALL_DIR/${after_lock//\\//}")"
  check_true "locked file changed: $locked" cmp -s "$ref/${locked//\\//}" "$INSTALL_DIR/${locked//\\//}"
  # The run ended before the Start-menu step: the earlier links and records are as they were.
  check_shortcuts 'Vantrel/Zarlo' 1
  check_install_records
}

# The entry names of `zpack list`, one a line, in directory order (the last field of each entry line).
entry_names() {
  tr -d '\r' | awk '/\\/ || /\.[A-Za-z0-9]+$/ { print }' | sed -E 's/^.*  +//' | grep -v '^$'
}

# One changed byte in the package resource: the corruption message, before any file is written.
scenario_corrupt_package() {
  local exe
  exe=$(copy_program Setup.exe)
  damage_package "$exe" || return 1
  start_program "$exe"
  step_install_question && step_licence && step_location_new || return 1
  message corrupt "$COPY_TIMEOUT_MS" || return 1
  check_message "corrupt package" "$PACKAGE_CORRUPT" "$ID_OK" $ID_OK
  check_eq "corrupt package: owner" ZODOvedIzudod "$(field owner-class)"
  local files
  files=$(find "$INSTALL_DIR" -type f 2> /dev/null | head -n 5)
  [ -z "$files" ] || fail "files written before the corruption was found: $files"
  answer ok
  expect_exit 0
  files=$(find "$INSTALL_DIR" -type f 2> /dev/null | head -n 5)
  [ -z "$files" ] || fail "files written despite the corruption: $files"
  check_no_shortcuts "after the corruption message"
  check_no_records "after the corruption message"
}

# Without the DirectX diagnostics provider Wine reports 9.0: the DirectX page, which only lets one cancel.
scenario_directx_too_old() {
  system_state "$SCEN_DIR/before"
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES;dxdiagn=d" start_setup
  page directx || return 1
  check_page_frame "DirectX page"
  check_eq "DirectX page: title" "$PRODUCT" "$(ctl $ID_TITLE text)"
  local body
  body=$(ctl $ID_BODY text)
  case $body in
    "$DIRECTX_TOO_OLD_PREFIX"*"$DIRECTX_TOO_OLD_SUFFIX") ;;
    *) fail "DirectX page: body [$body]" ;;
  esac
  check_button "DirectX page" $ID_BACK "$BACK" 0
  check_button "DirectX page" $ID_NEXT "$NEXT" 0
  check_button "DirectX page" $ID_CANCEL "$CANCEL" 1
  check_eq "DirectX page: default button" $ID_CANCEL "$(default_button)"
  ignores_escape_and_close "DirectX page"
  press $ID_CANCEL
  message confirm-cancel || return 1
  answer yes
  expect_exit 0
  system_state "$SCEN_DIR/after"
  check_true "the DirectX page changed the system" diff -q "$SCEN_DIR/before" "$SCEN_DIR/after"
}
