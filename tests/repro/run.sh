#!/usr/bin/env bash
# Reproducible build: the committed sources built again in a folder of another name and depth must give
# byte-identical programs and packages to the ones in dist/ (built by scripts/build in the checkout).
# Signed builds too: that copy signed, and a third copy in yet another folder signed with the same
# throwaway certificate (tests/signing/make_certs.sh), give byte-identical signed programs and packages.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=$(mktemp -d /tmp/zarlo-repro-XXXXXX)
trap 'rm -rf "$work"' EXIT
other=$work/a/second\ copy
third=$work/third
outputs=(Setup.exe Uninstall.exe AddOnSetup.exe package.bin package.md5 addon.bin addon.md5)

# copy_and_build DIR ARGS...: the files of the checkout as they are now (committed or not), without build
# output, built in DIR by scripts/build ARGS.
copy_and_build() {
  local dir=$1
  shift
  mkdir -p "$dir"
  git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$dir"
  (cd "$dir" && scripts/build "$@" > build.log 2>&1) || { tail -n 30 "$dir/build.log"; exit 1; }
}

# same WHAT DIR_A DIR_B: every output of DIR_A/dist is byte-identical in DIR_B/dist.
failed=0
same() {
  local f
  for f in "${outputs[@]}"; do
    if cmp -s "$2/dist/$f" "$3/dist/$f"; then
      echo "same: $1 $f"
    else
      echo "DIFFERENT: $1 $f"
      failed=1
    fi
  done
}

copy_and_build "$other"
same unsigned "$root" "$other"

tests/signing/make_certs.sh "$work/certs"
ZARLO_SIGN_PASSWORD=$(cat "$work/certs/password")
export ZARLO_SIGN_PASSWORD
(cd "$other" && scripts/build --sign "$work/certs/signer.pfx" > build.log 2>&1) ||
  { tail -n 30 "$other/build.log"; exit 1; }
copy_and_build "$third" --sign "$work/certs/signer.pfx"
same signed "$other" "$third"
if osslsigncode verify -CAfile "$work/certs/ca.crt" "$third/dist/Setup.exe" > /dev/null 2>&1; then
  echo "signed: Setup.exe verifies"
else
  echo "NOT SIGNED: the signed builds' Setup.exe does not verify"
  failed=1
fi

[ "$failed" -eq 0 ] && echo "reproducible: 7 outputs identical, unsigned and signed"
exit "$failed"
