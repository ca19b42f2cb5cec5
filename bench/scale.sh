#!/usr/bin/env bash
# The installer at scale: a generated game (gamegen --scale: the sample game's files SCALE times, each
# four times larger; about 125 MB a unit, generated here and never committed) is packed, built into a
# Setup.exe of its own, installed and uninstalled under Wine, and measured against the sample game in
# the same run:
#  - packing (zpack build), the copy phase (Next on the location page to the Start-menu page, as the
#    UI driver sees it) and the uninstallation (Yes on the uninstall question to the finish page), each
#    as milliseconds per MiB of game files;
#  - the setup program's peak memory: its private (anonymous) memory, sampled through the copy, against
#    the sample's; the mapped program itself (the package in its resources) is file-backed and not
#    counted there.
# By hand, after scripts/build (it takes minutes and some GB under /tmp):
#
#   bench/scale.sh [SCALE]      (default 9: about 1.1 GB of game files)
#
# BENCH_ROUNDS (3) sets the rounds (medians count); BENCH_WORK keeps the work folder; with BENCH_REUSE=1
# a kept work folder's game, packages and programs are used again (packing is then not timed).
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
# shellcheck source=/dev/null
source "$win/control_ids.sh"
# shellcheck source=../scripts/lib/wine.sh
source "$root/scripts/lib/wine.sh"
# shellcheck source=lib.sh
source "$root/bench/lib.sh"
bench_work_folder scale

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
game_bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

# ---------------------------------------------------------------- the games, packed

reuse=
[ "${BENCH_REUSE:-}" = 1 ] && [ -f "$work/programs/big/Setup.exe" ] && reuse=1
echo "== a game at scale $scale (work folder $work${reuse:+, reused})"
if [ -z "$reuse" ]; then
  rm -rf "$work/big"
  "$host/gamegen" --scale "$scale" "$work/big"
  mkdir -p "$work/big/UnInstall"
  cp -p "$root/build/game/Zarlo.exe" "$work/big/Zarlo.exe"
  cp -p "$root/build/game/UnInstall/Uninstall.exe" "$work/big/UnInstall/Uninstall.exe"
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
  echo "packing (ms): sample ${pack_sample[*]}, at scale ${pack_big[*]}"
fi

if [ -z "$reuse" ]; then
  echo "== Setup.exe with the package at scale"
  cmake -S . -B "$work/win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DZARLO_ART_DIR="$root/build/art" -DZARLO_PACKAGE="$work/big.bin" -DZARLO_DIGEST="$work/big.md5" \
    -DZARLO_ADDON_PACKAGE= -DZARLO_ADDON_DIGEST= > /dev/null
  ninja -C "$work/win32" Setup > /dev/null
  mkdir -p "$work/programs/sample" "$work/programs/big"
  cp "$root/dist/Setup.exe" "$work/programs/sample/Setup.exe"
  mv "$work/win32/Setup.exe" "$work/programs/big/Setup.exe"
  rm -rf "$work/win32"
fi
ls -l "$work/big.bin" "$work/programs/big/Setup.exe" | awk '{ print $5, $NF }'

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

# one_round WHICH: installs and uninstalls one game's Setup.exe in a fresh prefix; prints
# "copy-ms uninstall-ms peak-private-KiB".
one_round() {
  local which=$1 expected=$2 report
  wine_copy_prefix "$work/pristine" "$work/prefix-$which"
  wine_use_prefix "$work/prefix-$which"
  wineserver -p > /dev/null 2>&1
  drv windows > /dev/null
  mkdir -p "$WINEPREFIX/drive_c/bench" "$(install_dir)"
  cp "$work/programs/$which/Setup.exe" "$WINEPREFIX/drive_c/bench/"
  rm -f "$work/peak" "$work/peak.stop"
  peak_private "$work/peak" &
  local sampler=$!
  walk_to_start_menu 'C:\bench\Setup.exe' 3600000 || exit 1
  touch "$work/peak.stop"
  wait "$sampler" || true
  local copy=$WALK_MS
  report=$(drv click "$ID_NEXT" 60000) || { echo "bench: no finish page: $report" >&2; exit 1; }
  drv click "$ID_NEXT" > /dev/null
  wait "$WALK_PID" 2> /dev/null || true
  local n
  n=$(find "$(install_dir)" -type f | wc -l)
  [ "$n" -eq "$expected" ] || { echo "bench: $which installed $n files, not $expected" >&2; exit 1; }

  # The installed uninstaller copies itself to the temporary folder, starts the copy and ends.
  wine 'C:\Program Files (x86)\Vantrel\Zarlo\UnInstall\Uninstall.exe' > /dev/null 2>&1 || true
  report=$(drv wait-page 60000) || { echo "bench: no uninstall question: $report" >&2; exit 1; }
  report=$(drv click "$ID_NEXT" 3600000) || { echo "bench: the uninstallation did not end: $report" >&2; exit 1; }
  local uninstall
  uninstall=$(field elapsed-ms "$report")
  drv click "$ID_NEXT" > /dev/null || true
  [ ! -e "$(install_dir)" ] || { echo "bench: $which left $(install_dir)" >&2; exit 1; }
  wine_end_prefix
  rm -rf "$work/prefix-$which"
  echo "$copy $uninstall $(cat "$work/peak" 2> /dev/null || echo 0)"
}

wine_make_pristine "$work/pristine" || { echo "bench: wineboot failed" >&2; exit 1; }
wine_start_display
sample_files=$(($(find "$root/build/game" -type f | wc -l) + 1))  # and the manifest the packer adds
big_files=$(($(find "$work/big" -type f | wc -l) + 1))
copy_sample=() copy_big=() un_sample=() un_big=() mem_sample=() mem_big=()
for round in $(seq "$rounds"); do
  read -r c u m < <(one_round sample "$sample_files") && [ -n "${m:-}" ] || exit 1
  copy_sample+=("$c") un_sample+=("$u") mem_sample+=("$m")
  read -r c u m < <(one_round big "$big_files") && [ -n "${m:-}" ] || exit 1
  copy_big+=("$c") un_big+=("$u") mem_big+=("$m")
  echo "round $round: copy ${copy_sample[-1]} / ${copy_big[-1]} ms, uninstall ${un_sample[-1]} / ${un_big[-1]} ms," \
    "peak private ${mem_sample[-1]} / ${mem_big[-1]} KiB (sample / at scale)"
done

mib_sample=$(echo "scale=3; $(game_bytes "$root/build/game") / 1048576" | bc -l)
mib_big=$(echo "scale=3; $(game_bytes "$work/big") / 1048576" | bc -l)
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
