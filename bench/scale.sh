#!/usr/bin/env bash
# The installer at scale: a generated game (gamegen --scale: the sample game's files SCALE times, each
# four times larger; about 125 MB a unit, generated here and never committed) is built into a Setup.exe of
# its own the way a maker builds one (scripts/build --game, in a copy of the checkout), installed and
# uninstalled under Wine, and measured in the same rounds against:
#  - the sample game (dist/Setup.exe): packing (zpack build), the copy phase (Next on the location page
#    to the Start-menu page, as the UI driver sees it) and the uninstallation (Yes on the uninstall
#    question to the finish page), each as milliseconds per MiB of game files;
#  - the copy's floor carrying the same package (bench/floor, built beside that Setup.exe), as it times
#    itself; where it reports its phases (a line "NAME MS" after its total), each phase's median;
#  - an NSIS installer (Debian's makensis, zlib) of the same files: its whole silent installation, and its
#    silent uninstallation (run in place, `_?=`, so that the time is the uninstaller's own work);
#  - the setup program's peak memory: its private (anonymous) memory, sampled through the copy, against
#    the sample's; the mapped program itself (the package in its resources) is file-backed and not
#    counted there.
# By hand, after scripts/build (it takes minutes and some GB under /tmp: at scale 9 about 1.1 GB of game
# files, and the package, Setup.exe, floor.exe and the NSIS installer of about 0.7 GB each):
#
#   bench/scale.sh [SCALE]      (default 9)
#
# BENCH_ROUNDS (3) sets the rounds (medians count); BENCH_WORK keeps the work folder; with BENCH_REUSE=1
# a kept work folder's game and programs are used again (packing is then not timed).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scale=${1:-9}
rounds=${BENCH_ROUNDS:-3}
host=$root/build/host
win=$root/build/win32
driver=$win/ui_driver.exe
for f in "$host/gamegen" "$root/dist/zpack" "$root/dist/Setup.exe" "$driver" "$win/control_ids.sh" \
  "$root/build/game/Zarlo.exe"; do
  [ -e "$f" ] || { echo "bench: $f missing (run scripts/build)" >&2; exit 1; }
done
command -v makensis > /dev/null || { echo "bench: makensis missing (Debian's nsis)" >&2; exit 1; }
# shellcheck source=/dev/null
source "$win/control_ids.sh"
# shellcheck source=../scripts/lib/wine.sh
source "$root/scripts/lib/wine.sh"
# shellcheck source=lib.sh
source "$root/bench/lib.sh"
bench_work_folder scale

game_bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
big=$work/programs/big

# ---------------------------------------------------------------- the games, packed

reuse=
[ "${BENCH_REUSE:-}" = 1 ] && [ -f "$big/nsis_setup.exe" ] && reuse=1
echo "== a game at scale $scale (work folder $work${reuse:+, reused})"
if [ -z "$reuse" ]; then
  rm -rf "$work/big" "$work/programs"
  "$host/gamegen" --scale "$scale" "$work/big"
  cp -p "$root/build/game/Zarlo.exe" "$work/big/Zarlo.exe"
fi

# pack GAME OUT: packs GAME into OUT.bin and OUT.md5; prints the milliseconds.
pack() {
  local t0
  t0=$(now_ms)
  "$root/dist/zpack" build "$1" -o "$2.bin" --digest "$2.md5" > "$2.log" 2>&1 ||
    { echo "bench: packing $1 failed:" >&2; tail -n 5 "$2.log" >&2; exit 1; }
  echo $(($(now_ms) - t0))
}
pack_sample=() pack_big=()
if [ -z "$reuse" ]; then
  for _ in $(seq "$rounds"); do
    pack_sample+=("$(pack "$root/build/game" "$work/sample")")
    pack_big+=("$(pack "$work/big" "$work/big")")
  done
  rm -f "$work/sample.bin" "$work/big.bin"
  echo "packing (ms): sample ${pack_sample[*]}, at scale ${pack_big[*]}"
fi

if [ -z "$reuse" ]; then
  echo "== Setup.exe and the floor at scale: scripts/build --game in a copy of the checkout"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/build"
  (git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$tree")
  # The decompressor's source as scripts/bootstrap fetched and checked it for the checkout.
  cp -a "$root/build/third_party" "$tree/build/"
  t0=$(now_ms)
  (cd "$tree" && scripts/build --game "$work/big") > "$work/build.log" 2>&1 ||
    { echo "bench: scripts/build --game failed:" >&2; tail -n 20 "$work/build.log" >&2; exit 1; }
  echo "scripts/build --game: $(($(now_ms) - t0)) ms"
  ninja -C "$tree/build/win32" floor > /dev/null
  mkdir -p "$work/programs/sample" "$big"
  cp "$root/dist/Setup.exe" "$work/programs/sample/Setup.exe"
  mv "$tree/dist/Setup.exe" "$tree/build/win32/floor.exe" "$tree/dist/package.bin" "$big/"
  rm -rf "$tree"
  # The floor carries the package Setup.exe carries.
  [ "$("$root/dist/zpack" list "$big/floor.exe" | tail -n +2)" = "$("$root/dist/zpack" list "$big/Setup.exe" | tail -n +2)" ] ||
    { echo "bench: floor.exe does not carry Setup.exe's package" >&2; exit 1; }

  echo "== the NSIS installer of the same files"
  "$root/dist/zpack" extract "$big/package.bin" "$work/nsis-big" > /dev/null
  find "$work/nsis-big" -type f | wc -l > "$big/files"
  game_bytes "$work/nsis-big" > "$big/bytes"
  nsis_game_script "$work/nsis-big" "$big/nsis_setup.exe" nsis_uninstall.exe > "$work/big.nsi"
  t0=$(now_ms)
  makensis -V1 "$work/big.nsi" > "$work/makensis.log" 2>&1 ||
    { echo "bench: makensis failed:" >&2; tail -n 20 "$work/makensis.log" >&2; exit 1; }
  echo "makensis: $(($(now_ms) - t0)) ms"
  rm -rf "$work/nsis-big" "$big/package.bin"
fi
ls -l "$big/Setup.exe" "$big/floor.exe" "$big/nsis_setup.exe" | awk '{ print $5, $NF }'

# ---------------------------------------------------------------- under Wine

# peak_private OUT: until OUT.stop appears, the most private memory (RssAnon, KiB) that a process of
# the setup program had (Wine names the process after its Windows path; the process is looked up at
# every sample, as the loader starts under another name), written to OUT.
peak_private() {
  local out=$1 most=0 now pid
  while [ ! -f "$out.stop" ]; do
    for pid in $(pgrep -f 'C:\\bench\\Setup.exe'); do
      now=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || echo 0)
      [ "${now:-0}" -gt "$most" ] && most=$now && echo "$most" > "$out"
    done
    sleep 0.05
  done
}

# fresh_prefix NAME PROGRAM: a new copy of the pristine prefix with PROGRAM in C:\bench, its wineserver
# and desktop already up (the driver's first run starts them), so that no timed run pays for booting it.
fresh_prefix() {
  wine_copy_prefix "$work/pristine" "$work/prefix-$1"
  wine_use_prefix "$work/prefix-$1"
  wineserver -p > /dev/null 2>&1  # a server left running would hold the caller's output open
  drv windows > /dev/null
  mkdir -p "$WINEPREFIX/drive_c/bench"
  cp "$2" "$WINEPREFIX/drive_c/bench/"
}
end_prefix() {
  wine_end_prefix
  rm -rf "$WINEPREFIX"
}

# count_installed WHO EXPECTED: the installation folder holds every file.
count_installed() {
  local n
  n=$(find "$(install_dir)" -type f 2> /dev/null | wc -l)
  [ "$n" -eq "$2" ] || { echo "bench: $1 installed $n files, not $2" >&2; exit 1; }
}

# one_round WHICH EXPECTED: installs and uninstalls one game's Setup.exe in a fresh prefix; prints
# "copy-ms uninstall-ms peak-private-KiB".
one_round() {
  local which=$1 expected=$2 report
  fresh_prefix "$which" "$work/programs/$which/Setup.exe"
  mkdir -p "$(install_dir)"
  rm -f "$work/peak" "$work/peak.stop"
  peak_private "$work/peak" &
  local sampler=$!
  # Its log says where the copy's time went.
  walk_to_start_menu 'C:\bench\Setup.exe' 3600000 '/LOG=C:\bench\setup.log' || exit 1
  touch "$work/peak.stop"
  wait "$sampler" || true
  local copy=$WALK_MS
  report=$(drv click "$ID_NEXT" 60000) || { echo "bench: no finish page: $report" >&2; exit 1; }
  drv click "$ID_NEXT" > /dev/null
  wait "$WALK_PID" 2> /dev/null || true
  count_installed "$which" "$expected"
  [ "$which" != big ] || read_copy_account "$WINEPREFIX/drive_c/bench/setup.log" "$work/account"

  # The installed uninstaller copies itself to the temporary folder, starts the copy and ends.
  wine 'C:\Program Files (x86)\Vantrel\Zarlo\UnInstall\Uninstall.exe' > /dev/null 2>&1 || true
  report=$(drv wait-page 60000) || { echo "bench: no uninstall question: $report" >&2; exit 1; }
  report=$(drv click "$ID_NEXT" 3600000) || { echo "bench: the uninstallation did not end: $report" >&2; exit 1; }
  local uninstall
  uninstall=$(field elapsed-ms "$report")
  drv click "$ID_NEXT" > /dev/null || true
  [ ! -e "$(install_dir)" ] || { echo "bench: $which left $(install_dir)" >&2; exit 1; }
  end_prefix
  echo "$copy $uninstall $(cat "$work/peak" 2> /dev/null || echo 0)"
}

# The floor at scale, as it times itself (its process start excluded, as the copy phase excludes
# Setup.exe's). Prints its report: the total milliseconds on the first line, then any phases it names.
floor_round() {
  fresh_prefix floor "$big/floor.exe"
  mkdir -p "$(install_dir)"
  local out
  out=$(wine 'C:\bench\floor.exe' 'C:\Program Files (x86)\Vantrel\Zarlo' 2> /dev/null | tr -d '\r')
  [[ $(head -n 1 <<< "$out") =~ ^[0-9]+$ ]] || { echo "bench: the floor failed: $out" >&2; exit 1; }
  count_installed floor.exe "$big_files"
  end_prefix
  echo "$out"
}

# The NSIS installer at scale: its whole silent installation, then its silent uninstallation run in
# place; prints "install-ms uninstall-ms".
nsis_round() {
  fresh_prefix nsis "$big/nsis_setup.exe"
  local t0 t1 t2
  t0=$(now_ms)
  wine 'C:\bench\nsis_setup.exe' /S > /dev/null 2>&1
  t1=$(now_ms)
  # (and its own uninstaller)
  count_installed NSIS $((big_files + 1))
  # _?= takes the rest of the command line, unquoted: Wine joins its arguments with spaces and quotes only
  # those that hold one, so the folder is given in pieces that hold none.
  wine 'C:\Program Files (x86)\Vantrel\Zarlo\nsis_uninstall.exe' /S '_?=C:\Program' Files '(x86)\Vantrel\Zarlo' \
    > /dev/null 2>&1
  t2=$(now_ms)
  # An uninstaller run in place cannot delete itself: it and its folder are all that may be left.
  local left
  left=$(cd "$(install_dir)" && find . -mindepth 1 ! -name nsis_uninstall.exe)
  [ -z "$left" ] || { echo "bench: the NSIS uninstaller left $(head -n 3 <<< "$left")" >&2; exit 1; }
  end_prefix
  echo "$((t1 - t0)) $((t2 - t1))"
}

wine_make_pristine "$work/pristine" || { echo "bench: wineboot failed" >&2; exit 1; }
wine_start_display
sample_files=$(($(find "$root/build/game" -type f | wc -l) + 2))  # and the uninstaller and the manifest
big_files=$(cat "$big/files")
copy_sample=() copy_big=() un_sample=() un_big=() mem_sample=() mem_big=()
floor_big=() nsis_big=() nsis_un_big=()
: > "$work/account"
: > "$work/phases"
for round in $(seq "$rounds"); do
  read -r c u m < <(one_round sample "$sample_files") && [ -n "${m:-}" ] || exit 1
  copy_sample+=("$c") un_sample+=("$u") mem_sample+=("$m")
  read -r c u m < <(one_round big "$big_files") && [ -n "${m:-}" ] || exit 1
  copy_big+=("$c") un_big+=("$u") mem_big+=("$m")
  report=$(floor_round) || exit 1
  floor_big+=("$(head -n 1 <<< "$report")")
  # Phases: "NAME MS" lines after the total.
  tail -n +2 <<< "$report" | awk '$2 ~ /^[0-9]+$/ { print $1, $2 }' >> "$work/phases"
  read -r i u < <(nsis_round) && [ -n "${u:-}" ] || exit 1
  nsis_big+=("$i") nsis_un_big+=("$u")
  echo "round $round: copy ${copy_sample[-1]} / ${copy_big[-1]} ms (at scale: floor ${floor_big[-1]}, NSIS" \
    "${nsis_big[-1]}), uninstall ${un_sample[-1]} / ${un_big[-1]} ms (at scale: NSIS ${nsis_un_big[-1]})," \
    "peak private ${mem_sample[-1]} / ${mem_big[-1]} KiB (sample / at scale)"
done

mib_sample=$(echo "scale=3; $(game_bytes "$root/build/game") / 1048576" | bc -l)
mib_big=$(echo "scale=3; $(cat "$big/bytes") / 1048576" | bc -l)
row() {  # row NAME SAMPLE_MS BIG_MS
  local a b
  a=$(echo "scale=4; $2 / $mib_sample" | bc -l)
  b=$(echo "scale=4; $3 / $mib_big" | bc -l)
  printf '%-28s %9s %9s %10.2f %10.2f %7.2f  %s\n' "$1" "$2" "$3" "$a" "$b" "$(echo "scale=4; $b / $a" | bc -l)" \
    "<= 1.20"
}
echo
printf 'game files: sample %.1f MiB (%d files), at scale %.1f MiB (%d files); medians of %d rounds\n' \
  "$mib_sample" "$sample_files" "$mib_big" "$big_files" "$rounds"
printf '%-28s %9s %9s %10s %10s %7s  %s\n' measure "sample" "at scale" "ms/MiB" "ms/MiB" ratio goal
[ -n "$reuse" ] || row "packing (ms)" "$(median "${pack_sample[@]}")" "$(median "${pack_big[@]}")"
row "copy phase (ms)" "$(median "${copy_sample[@]}")" "$(median "${copy_big[@]}")"
row "uninstallation (ms)" "$(median "${un_sample[@]}")" "$(median "${un_big[@]}")"
printf '%-28s %9s %9s %10s %10s %7.2f  %s\n' "Setup.exe peak private KiB" "$(median "${mem_sample[@]}")" \
  "$(median "${mem_big[@]}")" - - "$(echo "scale=4; $(median "${mem_big[@]}") / $(median "${mem_sample[@]}")" | bc -l)" \
  "no growth"

ratio() { echo "scale=4; $1 / $2" | bc -l; }
against() { printf '%-46s %8s %10s %7.2f  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
echo
echo "at scale, medians of $rounds rounds"
printf '%-46s %8s %10s %7s  %s\n' measure ours reference ratio goal
copy=$(median "${copy_big[@]}")
against "copy, Next to Start-menu page (ms) : floor" "$copy" "$(median "${floor_big[@]}")" "<= 1.30"
against "copy (ms) : whole silent NSIS zlib install" "$copy" "$(median "${nsis_big[@]}")" "<= 0.50"
against "uninstallation (ms) : silent NSIS uninstall" "$(median "${un_big[@]}")" "$(median "${nsis_un_big[@]}")" \
  "<= 0.50"

echo
echo "where the copy's time goes at scale (medians, ms)"
if [ -s "$work/phases" ]; then print_phase_medians floor "$work/phases"
else echo "  floor: its total only (it reports no phases)"; fi
if [ -s "$work/account" ]; then
  print_phase_medians Setup.exe "$work/account"
  echo "  (Setup.exe's inflate is its worker's, beside the rest; wait is the writes waiting for it)"
else
  echo "  Setup.exe: its log said nothing of the copy"
fi
