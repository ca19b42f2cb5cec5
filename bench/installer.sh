#!/usr/bin/env bash
# The setup program under Wine against references built and timed in the same run:
#  - the copy: our copy phase (from Next on the location page to the Start-menu page, the installation
#    folder made beforehand so that no question comes between) against its floor (bench/floor: the same
#    package's digest check, inflation and writes with nothing else, as it measures itself) and against
#    the whole silent installation of an NSIS installer (Debian's makensis, zlib) of the same files;
#  - start-up: from process start to the first page, with and without the DirectX diagnostics query,
#    against a one-page NSIS installer showing its page;
#  - size: Uninstall.exe without its two pictures (bitmaps 117 and 123) against an NSIS installer with
#    an empty payload.
# Each round times every program once, each in a fresh copy of one Wine prefix; the median of the rounds
# counts (the machine is shared: single timings vary by half). By hand, after scripts/build:
#
#   bench/installer.sh [DIST_DIR [GAME_DIR]]     (defaults: dist and build/game)
#
# BENCH_PAIRS (5) sets the number of rounds; BENCH_WORK keeps the work folder (and its pristine prefix);
# BENCH_BASELINE=path/to/Setup.exe times another build of Setup.exe (e.g. before a change) in the same
# rounds and reports ours against it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dist=$(cd "${1:-dist}" && pwd)
game=$(cd "${2:-build/game}" && pwd)
pairs=${BENCH_PAIRS:-5}
baseline=${BENCH_BASELINE:+$(cd "$(dirname "$BENCH_BASELINE")" && pwd)/$(basename "$BENCH_BASELINE")}
driver=${UI_DRIVER:-}
for candidate in "$dist/ui_driver.exe" "$root/build/win32/ui_driver.exe"; do
  [ -z "$driver" ] && [ -f "$candidate" ] && driver=$candidate
done
[ -n "$driver" ] || { echo "bench: no ui_driver.exe (ninja -C build/win32 ui_driver)" >&2; exit 1; }
# The pages' control ids (ID_NEXT, ...), written by the Windows build beside the UI driver.
ids="$(dirname "$driver")/control_ids.sh"
[ -f "$ids" ] || ids=$root/build/win32/control_ids.sh
# shellcheck source=/dev/null
source "$ids" || { echo "bench: no control_ids.sh (cmake -B build/win32)" >&2; exit 1; }
for f in Setup.exe Uninstall.exe package.bin zpack; do
  [ -f "$dist/$f" ] || { echo "bench: $dist/$f missing (run scripts/build)" >&2; exit 1; }
done
floor=$root/build/win32/floor.exe
[ -f "$root/build/win32/build.ninja" ] && ninja -C "$root/build/win32" floor > /dev/null
[ -f "$floor" ] || { echo "bench: no floor.exe (ninja -C build/win32 floor)" >&2; exit 1; }
command -v makensis > /dev/null || { echo "bench: makensis missing (Debian's nsis)" >&2; exit 1; }

# shellcheck source=../scripts/lib/wine.sh
source "$root/scripts/lib/wine.sh"
# shellcheck source=lib.sh
source "$root/bench/lib.sh"
bench_work_folder bench

# ---------------------------------------------------------------- the NSIS references

# The NSIS installer of the game: every file of the game folder, the uninstaller and the install manifest
# (taken from the package, where the packer put them), one SetOutPath per folder.
nsis_sources() {
  local src=$work/nsis-game
  rm -rf "$src" "$work/extract"
  cp -a "$game" "$src"
  "$dist/zpack" extract "$dist/package.bin" "$work/extract" > /dev/null
  mkdir -p "$src/UnInstall"
  cp "$work/extract/UnInstall/"* "$src/UnInstall/"
  rm -rf "$work/extract"
  nsis_game_script "$src" nsis_setup.exe > "$work/game.nsi"
  # The start-up reference: one page, shown and not silent.
  printf '%s\n' 'Unicode false' 'SetCompressor zlib' 'Name "Zarlo"' 'OutFile "nsis_tiny.exe"' \
    'RequestExecutionLevel admin' 'InstallDir "$PROGRAMFILES\Vantrel\Zarlo"' 'Page directory' \
    'Section' 'SectionEnd' > "$work/tiny.nsi"
  # The size reference: no files at all.
  printf '%s\n' 'Unicode false' 'SetCompressor zlib' 'Name "Zarlo"' 'OutFile "nsis_empty.exe"' \
    'RequestExecutionLevel admin' 'InstallDir "$PROGRAMFILES\Vantrel\Zarlo"' 'Section' 'SectionEnd' \
    > "$work/empty.nsi"
  local nsi
  for nsi in game tiny empty; do
    (cd "$work" && makensis -V1 "$nsi.nsi" > "$work/makensis-$nsi.log" 2>&1) ||
      { echo "bench: makensis $nsi.nsi failed:" >&2; tail -n 20 "$work/makensis-$nsi.log" >&2; exit 1; }
  done
}

# ---------------------------------------------------------------- Wine

# fresh_prefix NAME: a new copy of the pristine prefix, its wineserver and desktop already up (the
# driver's first run starts them), so that no timed run pays for booting the prefix.
fresh_prefix() {
  [ -n "${WINEPREFIX:-}" ] && wine_end_prefix "$WINEPREFIX" && rm -rf "$WINEPREFIX"
  wine_copy_prefix "$work/pristine" "$work/$1"
  wine_use_prefix "$work/$1"
  wineserver -p > /dev/null 2>&1  # a server left running would hold the caller's output open
  drv windows > /dev/null
  mkdir -p "$WINEPREFIX/drive_c/bench"
  cp "$dist/Setup.exe" "$floor" "$work/nsis_setup.exe" "$work/nsis_tiny.exe" "$WINEPREFIX/drive_c/bench/"
  [ -z "$baseline" ] || cp "$baseline" "$WINEPREFIX/drive_c/bench/Baseline.exe"
}

# count_installed WHO: the installation folder must hold every file of the game.
count_installed() {
  local n
  n=$(find "$(install_dir)" -type f 2> /dev/null | wc -l)
  [ "$n" -eq "$expected_files" ] || { echo "bench: $1 installed $n files, not $expected_files" >&2; exit 1; }
}

# The whole silent NSIS installation; prints milliseconds.
time_nsis_install() {
  fresh_prefix nsis
  local t0 t1
  t0=$(now_ms)
  wine 'C:\bench\nsis_setup.exe' /S > /dev/null 2>&1
  t1=$(now_ms)
  count_installed NSIS
  wine_end_prefix
  echo $((t1 - t0))
}

# The floor, as it measures itself (its process start excluded, as the copy phase excludes Setup.exe's);
# prints milliseconds.
time_floor() {
  fresh_prefix floor
  mkdir -p "$(install_dir)"
  local out ms
  out=$(wine 'C:\bench\floor.exe' 'C:\Program Files (x86)\Vantrel\Zarlo' 2> /dev/null | tr -d '\r')
  ms=$(head -n 1 <<< "$out")
  [[ $ms =~ ^[0-9]+$ ]] || { echo "bench: the floor failed: $out" >&2; exit 1; }
  # Its phases: "NAME MS" lines after the total.
  tail -n +2 <<< "$out" | awk '$2 ~ /^[0-9]+$/ { print $1, $2 }' >> "$work/phases"
  count_installed floor.exe
  wine_end_prefix
  echo "$ms"
}

# time_our_copy [PROGRAM]: our copy phase, as the UI driver sees it; prints milliseconds. Setup.exe's
# log says where the copy's time went (kept in $work/account).
time_our_copy() {
  local program=${1:-Setup.exe}
  fresh_prefix ours
  mkdir -p "$(install_dir)"
  walk_to_start_menu "C:\\bench\\$program" 600000 '/LOG=C:\bench\setup.log' || exit 1
  count_installed "$program"
  [ "$program" != Setup.exe ] || read_copy_account "$WINEPREFIX/drive_c/bench/setup.log" "$work/account"
  wine_end_prefix
  wait "$WALK_PID" 2> /dev/null || true
  echo "$WALK_MS"
}

# time_first_page PROGRAM [DLL overrides]: process start to its first page, seen by a UI driver that
# already polls; prints milliseconds.
time_first_page() {
  local program=$1 overrides=${2:-}
  fresh_prefix startup
  drv wait 60000 > "$work/first-page" &
  local watcher=$!
  sleep 2  # the driver is up and polling
  local t0 t1
  t0=$(now_ms)
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES${overrides:+;$overrides}" wine "C:\\bench\\$program" > /dev/null 2>&1 &
  local pid=$!
  wait "$watcher" || { echo "bench: $program showed no page: $(cat "$work/first-page")" >&2; exit 1; }
  t1=$(now_ms)
  wine_end_prefix
  wait "$pid" 2> /dev/null || true
  echo $((t1 - t0))
}

# ---------------------------------------------------------------- sizes

# The bytes of Uninstall.exe less the data of its bitmaps 117 and 123, read from the resource directory.
size_without_pictures() {
  python3 - "$1" << 'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', data, 0x3c)[0]
sections, optional = struct.unpack_from('<H', data, pe + 6)[0], struct.unpack_from('<H', data, pe + 20)[0]
opt = pe + 24
magic = struct.unpack_from('<H', data, opt)[0]
rva, _ = struct.unpack_from('<II', data, opt + (96 if magic == 0x10b else 112) + 2 * 8)
table = [struct.unpack_from('<IIII', data, pe + 24 + optional + 40 * i + 8) for i in range(sections)]
def offset(r):
    for vsize, va, rawsize, raw in table:
        if va <= r < va + max(vsize, rawsize):
            return raw + r - va
    raise SystemExit('resource address outside the sections')
base = offset(rva)
def entries(at):
    named, ids = struct.unpack_from('<HH', data, at + 12)
    return [struct.unpack_from('<II', data, at + 16 + 8 * i) for i in range(named + ids)]
pictures = 0
for name, target in entries(base):
    if name != 2 or not target & 0x80000000:  # RT_BITMAP
        continue
    for ident, sub in entries(base + (target & 0x7fffffff)):
        if ident not in (117, 123):
            continue
        for _, leaf in entries(base + (sub & 0x7fffffff)):
            pictures += struct.unpack_from('<II', data, base + leaf)[1]
print(len(data) - pictures)
EOF
}

# ---------------------------------------------------------------- the run

echo "== setup program against NSIS (work folder $work)"
nsis_sources
expected_files=$(find "$work/nsis-game" -type f | wc -l)
wine_make_pristine "$work/pristine" || { echo "bench: wineboot failed" >&2; exit 1; }
wine_start_display

: > "$work/account"
: > "$work/phases"
nsis_copy=() ours_copy=() floor_copy=() nsis_start=() ours_start=() ours_nodx=() base_copy=() base_start=() base_nodx=()
for round in $(seq "$pairs"); do
  floor_copy+=("$(time_floor)")
  ours_copy+=("$(time_our_copy)")
  nsis_copy+=("$(time_nsis_install)")
  nsis_start+=("$(time_first_page nsis_tiny.exe)")
  ours_start+=("$(time_first_page Setup.exe)")
  ours_nodx+=("$(time_first_page Setup.exe dxdiagn=d)")
  echo "round $round: copy ${ours_copy[-1]} ms (floor ${floor_copy[-1]}, NSIS ${nsis_copy[-1]}), first page" \
    "${ours_start[-1]} ms, without the DirectX query ${ours_nodx[-1]} ms (NSIS ${nsis_start[-1]})"
  if [ -n "$baseline" ]; then
    base_copy+=("$(time_our_copy Baseline.exe)")
    base_start+=("$(time_first_page Baseline.exe)")
    base_nodx+=("$(time_first_page Baseline.exe dxdiagn=d)")
    echo "         baseline: copy ${base_copy[-1]} ms, first page ${base_start[-1]} ms, without the DirectX" \
      "query ${base_nodx[-1]} ms"
  fi
done
copy_ours=$(median "${ours_copy[@]}") copy_floor=$(median "${floor_copy[@]}") copy_nsis=$(median "${nsis_copy[@]}")
start_ours=$(median "${ours_start[@]}") start_nodx=$(median "${ours_nodx[@]}") start_nsis=$(median "${nsis_start[@]}")
size_ours=$(size_without_pictures "$dist/Uninstall.exe")
size_nsis=$(stat -c %s "$work/nsis_empty.exe")

ratio() { echo "scale=4; $1 / $2" | bc -l; }
row() { printf '%-46s %8s %10s %7.2f  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
echo
echo "medians of $pairs rounds"
printf '%-46s %8s %10s %7s  %s\n' measure ours reference ratio goal
row "copy, Next to Start-menu page (ms) : floor" "$copy_ours" "$copy_floor" "<= 1.30"
row "copy (ms) : whole silent NSIS zlib install" "$copy_ours" "$copy_nsis" "<= 0.60"
row "start-up to the first page (ms) : NSIS" "$start_ours" "$start_nsis" "-"
row "start-up without the DirectX query : NSIS" "$start_nodx" "$start_nsis" "<= 1.00"
query=$((start_ours - start_nodx))
printf '%-46s %8s %10s %6.0f%%  %s\n' "  the DirectX query (ms, share of start-up)" "$query" "-" \
  "$(echo "100 * $query / $start_ours" | bc -l)" "-"
if [ -n "$baseline" ]; then
  row "copy (ms) : baseline Setup.exe" "$copy_ours" "$(median "${base_copy[@]}")" "-"
  row "start-up to the first page : baseline" "$start_ours" "$(median "${base_start[@]}")" "-"
  row "start-up without the DirectX query : baseline" "$start_nodx" "$(median "${base_nodx[@]}")" "-"
fi
row "Uninstall.exe less bitmaps 117, 123 (B) : NSIS" "$size_ours" "$size_nsis" "-"
row "Uninstall.exe less bitmaps 117, 123 (B) : 64 KB" "$size_ours" 65536 "<= 1.00 (aim 0.75)"

echo
echo "where the copy's time goes (medians, ms)"
print_phase_medians floor "$work/phases"
print_phase_medians Setup.exe "$work/account"
echo "  (Setup.exe's inflate is its worker's, beside the rest; wait is the writes waiting for it)"
