#!/usr/bin/env bash
# Long fuzzing by hand (not in CI): every libFuzzer target runs for FUZZ_MINUTES (default 10) with
# AddressSanitizer and UndefinedBehaviorSanitizer, starting from the kept corpus; then the corpus is
# merged back to the smallest set of inputs that reaches the same coverage. Any crash stops the script
# and leaves its input in build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${FUZZ_MINUTES:-10}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DZARLO_FUZZ=ON -DZARLO_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug > /dev/null
ninja -C build/fuzz
mkdir -p build/fuzz/crashes
for fuzzer in build/fuzz/fuzz_*; do
  name=${fuzzer##*/fuzz_}
  corpus=tests/fuzz/corpus/$name
  work=build/fuzz/work-$name
  mkdir -p "$work" "$corpus"
  echo "== $name: $minutes minutes"
  "$fuzzer" -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/crashes/"$name"- "$work" "$corpus" 2>&1 | grep -E "^(Done|stat::|==|SUMMARY)" || true
  if ls build/fuzz/crashes/"$name"-* > /dev/null 2>&1; then
    echo "$name: crash inputs in build/fuzz/crashes/"
    exit 1
  fi
  merged=$(mktemp -d)
  "$fuzzer" -merge=1 "$merged" "$corpus" "$work" > /dev/null 2>&1
  rm -rf "$corpus" && mkdir -p "$corpus" && cp "$merged"/* "$corpus"/ && rm -rf "$merged"
  echo "$name: corpus of $(ls "$corpus" | wc -l) inputs, $(cat "$corpus"/* | wc -c) bytes"
done
