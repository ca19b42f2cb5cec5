#!/usr/bin/env bash
# Benchmarks, by hand after scripts/build: every figure is a ratio against a reference measured in the
# same run on the same sample game. Prints one table per area.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ -f dist/package.bin ] || scripts/build
ninja -C build/host bench_core > /dev/null

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

echo "== portable core (MD5, extraction)"
core=$(build/host/bench_core dist/package.bin)
echo "$core"

echo
echo "== extraction against unzip of a zip -9 archive of the same folder"
work=$(mktemp -d)
(cd build/game && zip -9 -r -q -X "$work/game.zip" .)
unzip_s=$(best_of 3 sh -c "rm -rf '$work/u' && unzip -q -o '$work/game.zip' -d '$work/u'")
ours_s=$(echo "$core" | sed -n 's/^extraction seconds: installer \([0-9.]*\).*/\1/p')
printf '%-34s %8s %8s %8s  %s\n' measure ours unzip ratio goal
printf '%-34s %8s %8s %8.2f  %s\n' "extract the game (s)" "$ours_s" "$unzip_s" "$(echo "$unzip_s / $ours_s" | bc -l)" "> 1.00 (faster than unzip)"
rm -rf "$work"

if [ -x bench/bench_pack.sh ]; then
  echo
  echo "== packer against zip -9"
  bench/bench_pack.sh
fi

if [ -x bench/installer.sh ]; then
  echo
  bench/installer.sh
fi
