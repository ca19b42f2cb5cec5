#!/usr/bin/env bash
# The packer against zip -9 on the same sample game folder, both measured in this run: wall time (best of
# N runs) and output size. zpack compresses on every core; zip -9 uses one core.
#   bench/bench_pack.sh [RUNS]     (BUILD_DIR overrides build/host)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${BUILD_DIR:-build/host}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
ninja -C "$build" zpack gamegen > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/gamegen" "$work/game" > /dev/null
files=$(find "$work/game" -type f | wc -l)
input=$(find "$work/game" -type f -printf '%s\n' | awk '{s += $1} END {print s}')

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

zpack_s=$(best_of "$runs" "$build/zpack" build "$work/game" -o "$work/package.bin" --digest "$work/package.md5")
zip_s=$(best_of "$runs" sh -c "rm -f '$work/game.zip' && cd '$work/game' && zip -9 -r -q -X '$work/game.zip' .")
zpack_b=$(stat -c %s "$work/package.bin")
zip_b=$(stat -c %s "$work/game.zip")

echo "sample game: $files files, $input bytes; $(nproc) cores; best of $runs runs"
printf '%-22s %12s %12s %12s\n' measure zpack "zip -9" "zpack/zip"
printf '%-22s %12s %12s %12.2f\n' "wall time (s)" "$zpack_s" "$zip_s" "$(echo "$zpack_s / $zip_s" | bc -l)"
printf '%-22s %12s %12s %12.3f\n' "output (bytes)" "$zpack_b" "$zip_b" "$(echo "$zpack_b / $zip_b" | bc -l)"
printf '%-22s %12.3f %12.3f\n' "output / input" "$(echo "$zpack_b / $input" | bc -l)" "$(echo "$zip_b / $input" | bc -l)"
