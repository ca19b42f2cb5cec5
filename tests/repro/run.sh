#!/usr/bin/env bash
# Reproducible build: the committed sources built again in a folder of another name and depth must give
# byte-identical programs and packages to the ones in dist/ (built by scripts/build in the checkout).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
other=$(mktemp -d /tmp/zarlo-repro-XXXXXX)/a/second\ copy
mkdir -p "$other"
trap 'rm -rf "$(dirname "$(dirname "$other")")"' EXIT
# The files of the checkout as they are now (committed or not), without build output.
git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$other"
(cd "$other" && scripts/build > build.log 2>&1) || { tail -n 30 "$other/build.log"; exit 1; }
failed=0
for f in Setup.exe Uninstall.exe AddOnSetup.exe package.bin package.md5 addon.bin addon.md5; do
  if cmp -s "dist/$f" "$other/dist/$f"; then
    echo "same: $f"
  else
    echo "DIFFERENT: $f"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "reproducible: 7 outputs identical" 
exit "$failed"
