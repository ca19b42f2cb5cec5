# Shared helpers of the benchmark scripts (sourced).

best_of() {  # best_of N COMMAND...: the best wall time in seconds of N runs
  local n=$1 best=
  shift
  for _ in $(seq "$n"); do
    local start end t
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  printf '%.3f' "$best"
}

# bench_work_folder NAME: $work becomes $BENCH_WORK, or a new folder /tmp/zarlo-NAME-XXXXXX; when the
# script ends, every Wine prefix and Xvfb it started is ended and a new folder is removed.
bench_work_folder() {
  work=${BENCH_WORK:-$(mktemp -d "/tmp/zarlo-$1-XXXXXX")}
  mkdir -p "$work"
  trap '_bench_clean_up' EXIT
}
_bench_clean_up() {
  wine_end_all
  [ -n "${BENCH_WORK:-}" ] || rm -rf "$work"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# read_copy_account LOG OUT: appends the phases of the setup program's log line "Where the copy's time
# went (ms): digest 12 folders 3 ..." to OUT as "phase ms" lines.
read_copy_account() {
  tr -d '\r' < "$1" | sed -n "s/.*Where the copy's time went (ms)://p" |
    awk '{ for (i = 1; i + 1 <= NF; i += 2) print $i, $(i + 1) }' >> "$2"
}

# print_phase_medians LABEL FILE: each phase of FILE's "phase ms" lines (several rounds), in first-seen
# order, with its median.
print_phase_medians() {
  local name
  awk '{ print $1 }' "$2" | awk '!seen[$0]++' | while read -r name; do
    # shellcheck disable=SC2046
    printf '  %s: %-16s %8s\n' "$1" "$name" "$(median $(awk -v n="$name" '$1 == n { print $2 }' "$2"))"
  done
}

# ---------------------------------------------------------------- the setup programs under Wine
# For scripts that have sourced scripts/lib/wine.sh and the control ids (ID_NEXT, ...) and set $driver
# to the UI driver.

now_ms() { echo $(($(date +%s%N) / 1000000)); }
drv() { wine "$driver" "$@" 2> /dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
field() { printf '%s\n' "$2" | awk -F'\t' -v k="$1" '$1 == k { print $2; exit }'; }
has_control() { printf '%s\n' "$2" | awk -F'\t' -v id="$1" '$1 == "control" && $2 == id { f = 1 } END { exit !f }'; }

# The default installation folder of the current prefix, as a Linux path.
install_dir() { printf '%s\n' "$WINEPREFIX/drive_c/Program Files (x86)/Vantrel/Zarlo"; }

# walk_to_start_menu 'C:\...\Setup.exe' TIMEOUT_MS [ARGUMENTS...]: starts the setup program (the installation folder
# made beforehand, so that no question comes between), answers its pages up to the location page and
# presses Next there. WALK_MS: the copy phase's milliseconds, from that Next to the Start-menu page, as
# the UI driver saw them. The program is left on the Start-menu page; WALK_PID: its pid. Call it
# directly, not in a command substitution (its results are variables).
walk_to_start_menu() {
  local report
  wine "$1" "${@:3}" > /dev/null 2>&1 &
  WALK_PID=$!
  report=$(drv wait-page 60000) || { echo "bench: no install question: $report" >&2; return 1; }
  report=$(drv click "$ID_NEXT" 30000) || { echo "bench: no licence page: $report" >&2; return 1; }
  drv check "$ID_ACCEPT" > /dev/null || { echo "bench: cannot accept the licence" >&2; return 1; }
  report=$(drv click "$ID_NEXT" 30000) || { echo "bench: no location page: $report" >&2; return 1; }
  report=$(drv click "$ID_NEXT" "$2") || { echo "bench: the copy did not end: $report" >&2; return 1; }
  has_control "$ID_MAKER_GROUP" "$report" ||
    { echo "bench: the copy ended elsewhere than the Start-menu page" >&2; return 1; }
  WALK_MS=$(field elapsed-ms "$report")
}

# ---------------------------------------------------------------- NSIS references

# nsis_game_script SRC OUT_EXE [UNINSTALLER]: an NSIS script (Debian's makensis, zlib) for OUT_EXE that
# installs every file of the folder SRC into $PROGRAMFILES\Vantrel\Zarlo, one SetOutPath per folder. With
# UNINSTALLER (a file name) it also writes that uninstaller into the installation folder, which deletes
# every file it installed and then every folder, deepest first, as an NSIS uninstaller of a game would.
nsis_game_script() {
  local src=$1 out=$2 uninstaller=${3:-}
  echo 'Unicode false'
  echo 'SetCompressor zlib'
  echo 'Name "Zarlo"'
  echo "OutFile \"$out\""
  echo 'RequestExecutionLevel admin'
  echo 'SilentInstall normal'
  echo 'InstallDir "$PROGRAMFILES\Vantrel\Zarlo"'
  echo 'Page instfiles'
  echo 'Section'
  (cd "$src" && find . -type d | LC_ALL=C sort) | while IFS= read -r dir; do
    local rel=${dir#./}
    rel=${rel#.}
    local files
    files=$(cd "$src/$dir" && find . -maxdepth 1 -type f | LC_ALL=C sort)
    [ -n "$files" ] || continue
    printf '  SetOutPath "$INSTDIR%s"\n' "${rel:+\\${rel//\//\\}}"
    printf '%s\n' "$files" | while IFS= read -r f; do
      printf '  File "%s%s/%s"\n' "$src" "${rel:+/$rel}" "${f#./}"
    done
  done
  [ -z "$uninstaller" ] || printf '  WriteUninstaller "$INSTDIR\\%s"\n' "$uninstaller"
  echo 'SectionEnd'
  [ -n "$uninstaller" ] || return 0
  echo 'Section "Uninstall"'
  (cd "$src" && find . -type f -printf '%P\n' | LC_ALL=C sort) | while IFS= read -r f; do
    printf '  Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  printf '  Delete "$INSTDIR\\%s"\n' "$uninstaller"
  (cd "$src" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort -r) | while IFS= read -r d; do
    printf '  RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
  echo '  RMDir "$INSTDIR"'
  echo 'SectionEnd'
}
