#!/usr/bin/env bash
# Signed builds. A copy of the checkout is built unsigned, then signed with a throwaway certificate
# authority made for this run (tests/signing/make_certs.sh), the way a maker runs scripts/build --sign.
# Checks: the three programs and the uninstaller carried in the package verify against that authority;
# signing changes the package in the uninstaller alone; a changed byte breaks the signature (and, inside
# the package, its digest); every refusal says why, exits 1 and leaves no program in dist/; the password
# shows up in no log, command line or tool environment; a time-stamped build verifies with its time stamp;
# the signed programs import only system DLLs; a signed Setup.exe installs and uninstalls under Wine, and
# refuses a damaged package. The copy, once built, also serves the checks of the maker's command
# (tests/maker/run.sh: scripts/build --game, --add-on, signed too).
#
#   tests/signing/run.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=$(mktemp -d /tmp/zarlo-signing-XXXXXX)
tree=$work/tree
certs=$work/certs
tsa_pid=
trap '[ -z "$tsa_pid" ] || kill "$tsa_pid"; rm -rf "$work"' EXIT
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }
ok() { echo "ok: $*"; }
# ok_since MARK WHAT: WHAT passed when no check failed since faults was MARK.
ok_since() { [ "$faults" -ne "$1" ] || ok "$2"; }
programs=(Setup.exe Uninstall.exe AddOnSetup.exe)

tests/signing/make_certs.sh "$certs" || exit 1
export ZARLO_SIGN_PASSWORD
ZARLO_SIGN_PASSWORD=$(cat "$certs/password")
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$tree"

# build NAME ARGS...: scripts/build ARGS in the copy, its output in $work/NAME.log; returns its status.
build() {
  local name=$1
  shift
  (cd "$tree" && scripts/build "$@") > "$work/$name.log" 2>&1
}

# Stand-ins for the tools a signed build runs, first on the PATH of the signed build: each writes its
# command line and its environment to $work/tools.seen, then runs the real tool.
mkdir -p "$work/recording"
for tool in osslsigncode openssl cmake ninja; do
  cat > "$work/recording/$tool" << SH
#!/bin/sh
printf '%s\n' "\$0 \$*" >> "$work/tools.seen"
env >> "$work/tools.seen"
exec "$(command -v "$tool")" "\$@"
SH
  chmod +x "$work/recording/$tool"
done

# ---------------------------------------------------------------- the signed build

echo "== unsigned build, then signed build, in $tree"
SECONDS=0
build unsigned || { tail -n 30 "$work/unsigned.log"; exit 1; }
cp -a "$tree/dist" "$work/unsigned"
PATH="$work/recording:$PATH" build signed --sign "$certs/signer.pfx" || { tail -n 30 "$work/signed.log"; exit 1; }
cp -a "$tree/dist" "$work/signed"
signed=$work/signed
# grep takes the password from its file, so that no command line of the test carries it either.
if ! grep -q "^.*/osslsigncode sign " "$work/tools.seen"; then
  fail "the signed build did not run osslsigncode through its recording stand-in"
elif grep -q -F -f "$certs/password" "$work/tools.seen"; then
  fail "the password is on the command line or in the environment of a tool the build ran"
elif grep -q -F -f "$certs/password" "$work/unsigned.log" "$work/signed.log"; then
  fail "the password is in the build's output"
else
  ok "the password stayed out of the build's output and of the tools' command lines and environments"
fi

# ---------------------------------------------------------------- signatures

echo "== signatures (${SECONDS}s)"

# verify_signature FILE [ARGS...]: osslsigncode's verdict against the throwaway authority, signer and digest.
verify_signature() {
  local file=$1 out
  shift
  out=$(osslsigncode verify -CAfile "$certs/ca.crt" "$@" "$file" 2>&1) || return 1
  grep -q "Subject: /O=Vantrel/CN=Zarlo Test Signer" <<< "$out" &&
    grep -q "Message digest algorithm  : SHA256" <<< "$out"
}

mark=$faults
"$signed/zpack" extract "$signed/Setup.exe" "$work/extracted" > /dev/null ||
  fail "zpack extract of the signed Setup.exe failed"
packed=$work/extracted/UnInstall/Uninstall.exe
cmp -s "$packed" "$signed/Uninstall.exe" || fail "the packed uninstaller is not dist/Uninstall.exe"
for file in "$signed/Setup.exe" "$signed/AddOnSetup.exe" "$signed/Uninstall.exe" "$packed"; do
  verify_signature "$file" || fail "signature does not verify: ${file#"$work"/}"
done
verify_signature "$work/unsigned/Setup.exe" && fail "osslsigncode accepts the unsigned Setup.exe"
ok_since "$mark" "Setup.exe, AddOnSetup.exe, Uninstall.exe and the packed uninstaller verify against the authority"
mark=$faults

for program in Setup.exe AddOnSetup.exe; do
  out=$("$signed/zpack" verify "$signed/$program" 2>&1) || fail "zpack verify refuses the signed $program: $out"
  grep -q '^signature: signed by "Zarlo Test Signer" (Authenticode, SHA256); the program is unchanged' <<< "$out" ||
    fail "zpack verify does not name the signer of $program: $out"
  out=$("$signed/zpack" verify "$work/unsigned/$program" 2>&1)
  grep -q "^signature: none" <<< "$out" || fail "zpack verify does not call the unsigned $program unsigned: $out"
done

# The packed uninstaller with its signature removed is the unsigned build's, byte for byte.
osslsigncode remove-signature -in "$packed" -out "$work/unsigned-again.exe" > /dev/null 2>&1 &&
  cmp -s "$work/unsigned-again.exe" "$work/unsigned/Uninstall.exe" ||
  fail "the signed uninstaller without its signature differs from the unsigned build's"
ok_since "$mark" "zpack verify names the signer; the uninstaller less its signature is the unsigned one"

# ---------------------------------------------------------------- signed against unsigned package

echo "== signed against unsigned package (${SECONDS}s)"

mark=$faults
"$signed/zpack" extract "$work/unsigned/package.bin" "$work/unsigned-tree" > /dev/null ||
  fail "extract of the unsigned package failed"
differences=$(diff -rq "$work/unsigned-tree" "$work/extracted" | sed "s|$work/||g")
[ "$differences" = "Files unsigned-tree/UnInstall/Uninstall.exe and extracted/UnInstall/Uninstall.exe differ" ] ||
  fail "the signed package differs from the unsigned one elsewhere than in its uninstaller: $differences"
# Same entries in the same order with the same time stamps; only the uninstaller's stored size changes.
listing() {  # index, stored size, time, name of every entry
  "$signed/zpack" list "$1" | awk '$1 ~ /^[0-9]+$/ && $5 ~ /Z$/ {
    name = $6; for (i = 7; i <= NF; i++) name = name " " $i; print $1 "\t" $2 "\t" $5 "\t" name }'
}
changed=$(paste <(listing "$work/unsigned/package.bin") <(listing "$signed/package.bin") |
  awk -F'\t' '$1 != $5 || $3 != $7 || $4 != $8 { print "order/time/name: " $4 } $2 != $6 { print $4 }')
[ "$changed" = 'UnInstall\Uninstall.exe' ] || fail "package entries changed by signing: $changed"
cmp -s "$work/unsigned/package.md5" "$signed/package.md5" && fail "the signed package has the unsigned one's digest"
for f in addon.bin addon.md5; do
  cmp -s "$work/unsigned/$f" "$signed/$f" || fail "signing changed $f"
done
ok_since "$mark" "signing changed the package in UnInstall\\Uninstall.exe (and the digest) alone"

# ---------------------------------------------------------------- one changed byte

echo "== one changed byte (${SECONDS}s)"

# flip FILE OFFSET_EXPRESSION: a copy of FILE with one bit of one byte changed, at an offset computed from
# the file (exe), the package (package, and its start `at`) and the certificate table (table, length).
flip() {
  python3 - "$1" "$signed/package.bin" "$2" "$work/changed.exe" <<'PY'
import struct, sys
exe = bytearray(open(sys.argv[1], "rb").read())
package = open(sys.argv[2], "rb").read()
at = exe.find(package)
assert at > 0
pe = struct.unpack_from("<I", exe, 0x3C)[0]
optional = pe + 24
table = struct.unpack_from("<I", exe, optional + 96 + 4 * 8)[0]
length = struct.unpack_from("<I", exe, table)[0]
first_section = struct.unpack_from("<I", exe, optional + struct.unpack_from("<H", exe, pe + 20)[0] + 20)[0]
offset = eval(sys.argv[3])
exe[offset] ^= 0x01
open(sys.argv[4], "wb").write(exe)
PY
}
while IFS='|' read -r what where digest; do
  mark=$faults
  flip "$signed/Setup.exe" "$where" || { fail "$what: cannot change the byte"; continue; }
  verify_signature "$work/changed.exe" && fail "$what: the signature still verifies"
  out=$("$signed/zpack" verify "$work/changed.exe" 2>&1) && fail "$what: zpack verify accepts it"
  grep -q "^problem: signature: the program changed after \"Zarlo Test Signer\" signed it" <<< "$out" ||
    fail "$what: zpack verify does not say the program changed after signing: $out"
  grep -q "^digest: $digest" <<< "$out" || fail "$what: zpack verify's digest line is not '$digest': $out"
  ok_since "$mark" "$what: the signature no longer verifies; package digest $digest"
done << 'CASES'
a byte in the package|at + len(package) // 2|MISMATCH
a byte of code|first_section + 100|matches
CASES
mark=$faults
flip "$signed/Setup.exe" "table + length - 20" || fail "the signature's value: cannot change the byte"
verify_signature "$work/changed.exe" && fail "a changed byte in the signature's own value still verifies"
ok_since "$mark" "a byte of the signature's own value: the signature no longer verifies"

# ---------------------------------------------------------------- refusals

echo "== refusals (${SECONDS}s)"

# A stand-in osslsigncode that breaks off while signing AddOnSetup.exe, the last program signed.
mkdir -p "$work/fake"
cat > "$work/fake/osslsigncode" << 'SH'
#!/usr/bin/env bash
case " $* " in
  *AddOnSetup.exe*) head -c 4096 /dev/zero > "${!#}"; echo "connection to the signing key lost" >&2; exit 1 ;;
  *) exec /usr/bin/osslsigncode "$@" ;;
esac
SH
chmod +x "$work/fake/osslsigncode"

# refuse STATUS MESSAGE ENV... -- ARGS...: scripts/build ARGS (with the environment changes) over a dist/
# holding stand-ins for the programs must end with STATUS, say MESSAGE, and leave no program and no
# signing folder behind.
refuse() {
  local status=$1 message=$2 env=()
  shift 2
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  for p in "${programs[@]}"; do echo "an earlier build's program" > "$tree/dist/$p"; done
  local out got
  out=$(cd "$tree" && env "${env[@]}" scripts/build "$@" < /dev/null 2>&1)
  got=$?
  local what="${env[*]} scripts/build $*" mark=$faults
  what=${what//"$certs/"/}
  what=${what//":$PATH"/}
  [ $got -eq "$status" ] || fail "$what: exit status $got, not $status"
  grep -q -F -- "$message" <<< "$out" || fail "$what: no message '$message': $(tail -n 3 <<< "$out")"
  local left
  left=$(cd "$tree" && ls -d "${programs[@]/#/dist/}" build/signing.* 2> /dev/null)
  [ -z "$left" ] || fail "$what: left behind: $left"
  ok_since "$mark" "$what: $message"
}
refuse 1 "wrong password for $certs/signer.pfx" ZARLO_SIGN_PASSWORD=wrong -- --sign "$certs/signer.pfx"
refuse 1 "cannot read the certificate file $certs/missing.pfx" -- --sign "$certs/missing.pfx"
refuse 1 "$certs/ca.crt is not a PKCS#12 (.pfx) file" -- --sign "$certs/ca.crt"
refuse 1 "CN = Zarlo Test Signer) expired on" -- --sign "$certs/expired.pfx"
refuse 1 "is not for code signing (its extended key usage lacks Code Signing)" -- --sign "$certs/server.pfx"
refuse 1 "no password for $certs/signer.pfx: set ZARLO_SIGN_PASSWORD" -u ZARLO_SIGN_PASSWORD -- \
  --sign "$certs/signer.pfx"
refuse 1 "signing Uninstall.exe failed" -- --sign "$certs/signer.pfx" --timestamp http://127.0.0.1:9/
refuse 1 "signing AddOnSetup.exe failed" "PATH=$work/fake:$PATH" -- --sign "$certs/signer.pfx"
out=$(cd "$tree" && scripts/build --timestamp http://127.0.0.1:9/ 2>&1)
[ $? -eq 2 ] && grep -q "^usage: scripts/build" <<< "$out" && ok "--timestamp without --sign: usage, exit status 2" ||
  fail "--timestamp without --sign: $out"

# The password typed at the prompt of a terminal, which does not show it (an expired certificate stops
# the build once the password has opened it).
out=$(cd "$tree" && "$root/tests/lib/on_terminal.py" --answer "Password of " "$certs/password" \
  --unset ZARLO_SIGN_PASSWORD -- scripts/build --sign "$certs/expired.pfx")
if grep -q "expired on" <<< "$out" && grep -q "^status 1" <<< "$out" &&
  ! grep -q -F -f "$certs/password" <<< "$out"; then
  ok "the password typed at the terminal's prompt opens the certificate and is not shown"
else
  fail "password prompt on a terminal: $out"
fi

# ---------------------------------------------------------------- a time-stamped build

echo "== a time-stamped build (${SECONDS}s)"

python3 tests/signing/tsa.py "$certs" "$work/tsa.port" &
tsa_pid=$!
for _ in $(seq 50); do [ -f "$work/tsa.port" ] && break; sleep 0.1; done
if build stamped --sign "$certs/signer.pfx" --timestamp "http://127.0.0.1:$(cat "$work/tsa.port")/"; then
  for p in "${programs[@]}"; do
    out=$(osslsigncode verify -CAfile "$certs/ca.crt" -TSA-CAfile "$certs/ca.crt" "$tree/dist/$p" 2>&1)
    if [ $? -eq 0 ] && grep -q "Timestamp Server Signature verification: ok" <<< "$out"; then
      ok "time-stamped signature verifies: $p"
    else
      fail "time-stamped $p: $(tail -n 5 <<< "$out")"
    fi
  done
  "$tree/dist/zpack" verify "$tree/dist/Setup.exe" > /dev/null || fail "zpack verify refuses the time-stamped Setup.exe"
else
  fail "the time-stamped build failed: $(tail -n 5 "$work/stamped.log")"
fi
kill "$tsa_pid"
tsa_pid=

# ---------------------------------------------------------------- the signed programs at work

echo "== the signed programs at work (${SECONDS}s)"

tests/programs/run.sh "$signed" | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "program checks of the signed build"
# The e2e tier's pristine Wine prefix serves again; the UI driver is the copy's.
SIGNING_CA=$certs/ca.crt UI_DRIVER=$tree/build/win32/ui_driver.exe E2E_KEEP_PRISTINE=1 \
  SCREENS=$root/build/screens/signing tests/e2e/run.sh "$signed" signed_install corrupt_package | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "end-to-end runs of the signed build"

# ---------------------------------------------------------------- the maker's command

echo "== scripts/build --game, --add-on, --sign in the same copy (${SECONDS}s)"
tests/maker/run.sh "$tree" "$certs" | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "the maker's command (tests/maker/run.sh)"

[ "$faults" -eq 0 ] && echo "signing: all checks passed (${SECONDS}s)"
[ "$faults" -eq 0 ]
