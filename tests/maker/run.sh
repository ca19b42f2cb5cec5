#!/usr/bin/env bash
# The maker's commands, scripts/build --game DIR [--add-on DIR] [--sign ...] and scripts/run --game DIR,
# in a built copy of the checkout. Checks: a folder the build cannot pack as it is (no Zarlo.exe at its
# top, its own UnInstall/Uninstall.exe, an UnInstall that is no folder, a folder that overlaps build/ or
# dist/) is refused with a message and exit status 1 before anything is built, dist/ kept (emptied of
# programs when signing); the packer's refusals reach the maker as the packer gives them; a table of
# folders with links (packed as what they lead to), a dangling link, a loop, a circle of links, a FIFO
# (refused naming the maker's path, dist/ unchanged) and empty folders (named, built); a small game and
# add-on come out of Setup.exe and AddOnSetup.exe as they went in, the built uninstaller at
# UnInstall\Uninstall.exe; the sample game given as a folder builds the very outputs of the sample build;
# the packer's progress line shows on a terminal; a signed build signs the packed uninstaller too;
# scripts/run --game walks through the installation of that game without touching dist/; no game or
# add-on folder is changed in any way (names, bytes, times, inodes, links).
#
#   tests/maker/run.sh [TREE CERTS]
#
# TREE: a copy of the checkout that scripts/build has built; CERTS: a folder made by
# tests/signing/make_certs.sh (tests/signing/run.sh passes its own). Without them the script makes both.
set -uo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d /tmp/zarlo-maker-XXXXXX)
trap 'rm -rf "$work"' EXIT
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }
ok() { echo "ok: $*"; }
ok_since() { [ "$faults" -ne "$1" ] || ok "$2"; }
programs=(Setup.exe Uninstall.exe AddOnSetup.exe)
outputs=("${programs[@]}" package.bin package.md5 addon.bin addon.md5)

on_terminal=$PWD/tests/lib/on_terminal.py
SECONDS=0
if [ $# -ge 2 ]; then
  tree=$(cd "$1" && pwd -P)
  certs=$2
else
  tree=$work/tree
  certs=$work/certs
  mkdir -p "$tree"
  git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$tree"
  (cd "$tree" && scripts/build > "$work/first.log" 2>&1) || { tail -n 30 "$work/first.log"; exit 1; }
  tests/signing/make_certs.sh "$certs" || exit 1
fi
export ZARLO_SIGN_PASSWORD
ZARLO_SIGN_PASSWORD=$(cat "$certs/password")

# build NAME ARGS...: scripts/build ARGS in the tree, its output in $work/NAME.log; returns its status.
build() {
  local name=$1
  shift
  (cd "$tree" && scripts/build "$@") > "$work/$name.log" 2>&1
}

# snapshot DIR: every name below DIR with its kind, mode, links, inode, size, modification and change
# times, and every file's bytes: a folder the build only read has the same snapshot afterwards.
snapshot() {
  (cd "$1" && find . -printf '%y %m %n %i %s %T@ %C@ %p -> %l\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
file_times() { (cd "$1" && find . -type f -printf '%TY-%Tm-%Td %TH:%TM:%.2TS %P\n' | LC_ALL=C sort -k3); }
# Deterministic bytes that do not compress.
noise() { python3 -c "import random, sys; random.seed($2); sys.stdout.buffer.write(random.randbytes($1))"; }

# ---------------------------------------------------------------- the folders

games=$work/games
game=$games/small      # a game of its own: data in several blocks, an empty file, a name with a space,
addon=$games/add-on    # and an UnInstall folder of its own without an uninstaller
mkdir -p "$game/data/levels" "$game/UnInstall" "$addon/data/levels"
cp "$tree/build/win32/zarlo_game.exe" "$game/Zarlo.exe"
noise 2500000 1 > "$game/data/levels/one.map"
seq 1 40000 > "$game/read me.txt"
: > "$game/data/empty.cfg"
echo "the maker's own notes" > "$game/UnInstall/notes.txt"
noise 70000 2 > "$addon/data/levels/two.map"
echo "extra" > "$addon/extra.txt"
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  touch -d "2025-0$((n % 9 + 1))-1$((n % 10)) 10:2$((n % 10)):0$((n % 10)) UTC" "$f"
done < <(find "$game" "$addon" -type f -print0)

# Folders the build must refuse, each beside the others.
mkdir -p "$games/no-zarlo/data" "$games/deep-zarlo/bin" "$games/zarlo-folder/Zarlo.exe" "$games/zarlo-link" \
  "$games/own-uninstaller/UnInstall" "$games/own-uninstaller-case/uninstall" "$games/uninstall-file" \
  "$games/bad-names/Data" "$games/bad-names/data"
echo data > "$games/no-zarlo/data/a.txt"
for g in deep-zarlo/bin zarlo-folder/Zarlo.exe own-uninstaller own-uninstaller-case uninstall-file bad-names; do
  cp "$game/Zarlo.exe" "$games/$g/"
done
mv "$games/zarlo-folder/Zarlo.exe/Zarlo.exe" "$games/zarlo-folder/Zarlo.exe/game.exe"
ln -s ../small/Zarlo.exe.gone "$games/zarlo-link/Zarlo.exe"  # a dangling link is no program
echo theirs > "$games/own-uninstaller/UnInstall/Uninstall.exe"
echo theirs > "$games/own-uninstaller-case/uninstall/UNINSTALL.EXE"
echo "not a folder" > "$games/uninstall-file/UnInstall"
echo x > "$games/bad-names/aux.txt"
echo y > "$games/bad-names/Data/x"
echo z > "$games/bad-names/data/X"
# The table of folders with links, other kinds of entries and empty folders: each is a small game (the
# Zarlo.exe of the one above) with the one thing its row is about. The links lead into the game's folder
# and out of it, to what $linked holds.
linked=$work/linked
mkdir -p "$linked/fonts" "$linked/notes"
noise 30000 5 > "$linked/fonts/Regular.ttf"
echo bold > "$linked/fonts/Bold.ttf"
echo "the maker's notes" > "$linked/notes/notes.txt"
touch -d "2025-05-05 05:05:05 UTC" "$linked"/*/*
table_folder() {
  local d=$games/$1
  mkdir -p "$d/data"
  cp -p "$game/Zarlo.exe" "$d/Zarlo.exe"
  case $1 in
    file-links)
      ln -sf ../small/Zarlo.exe "$d/Zarlo.exe"
      ln -s ../../../linked/fonts/Regular.ttf "$d/data/Regular.ttf"
      cp -p "$linked/fonts/Bold.ttf" "$d/data/Bold.ttf"
      ln -s Bold.ttf "$d/data/Heavy.ttf" ;;
    folder-link) ln -s ../../../linked/fonts "$d/data/fonts" ;;
    absolute-link) ln -s "$linked/fonts/Bold.ttf" "$d/data/Bold.ttf" ;;
    uninstall-link) ln -s ../../linked/notes "$d/UnInstall" ;;
    empty-folders) mkdir -p "$d/saves" "$d/data/cache/empty" && echo x > "$d/data/cache/x" ;;
    dangling-link) ln -s ../../../linked/fonts/Gone.ttf "$d/data/Gone.ttf" ;;
    loop) ln -s .. "$d/data/up" ;;
    circle) ln -s b "$d/data/a" && ln -s a "$d/data/b" ;;
    fifo) mkfifo "$d/data/pipe" ;;
  esac
}
for name in file-links folder-link absolute-link uninstall-link empty-folders dangling-link loop circle fifo; do
  table_folder "$name"
done
before=$(snapshot "$work/games"; snapshot "$linked")

# ---------------------------------------------------------------- refusals

echo "== refusals (${SECONDS}s)"

# refused MESSAGE ARGS...: scripts/build ARGS stops with exit status 1 and MESSAGE, and leaves dist/ and
# build/ as they were; signed (--sign among ARGS), it leaves no program in dist/.
refused() {
  local message=$1 mark=$faults
  shift
  local what="scripts/build $*"
  what=${what//"$work/"/}
  local dist_before build_before out status
  dist_before=$(snapshot "$tree/dist")
  build_before=$(ls "$tree/build")
  out=$(cd "$tree" && scripts/build "$@" < /dev/null 2>&1)
  status=$?
  [ $status -eq 1 ] || fail "$what: exit status $status, not 1"
  grep -q -F -- "$message" <<< "$out" || fail "$what: no message '$message': $(tail -n 3 <<< "$out")"
  grep -q "^== " <<< "$out" && fail "$what: the build went on: $(grep "^== " <<< "$out" | head -n 3)"
  if [[ " $* " == *" --sign "* ]]; then
    local left
    left=$(cd "$tree/dist" && ls "${programs[@]}" 2> /dev/null)
    [ -z "$left" ] || fail "$what: a signed build that stopped left $left in dist/"
  else
    [ "$(snapshot "$tree/dist")" = "$dist_before" ] || fail "$what: dist/ changed"
  fi
  [ "$(ls "$tree/build")" = "$build_before" ] || fail "$what: build/ changed: $(ls "$tree/build")"
  ok_since "$mark" "$what: $message"
}
refused "the game folder $games/missing does not exist or is not a folder" --game "$games/missing"
refused "the game folder $game/Zarlo.exe does not exist or is not a folder" --game "$game/Zarlo.exe"
refused "$games/no-zarlo has no Zarlo.exe at its top" --game "$games/no-zarlo"
refused "$games/deep-zarlo has no Zarlo.exe at its top" --game "$games/deep-zarlo"
refused "$games/zarlo-folder has no Zarlo.exe at its top" --game "$games/zarlo-folder"
refused "$games/zarlo-link has no Zarlo.exe at its top" --game "$games/zarlo-link"
refused "$games/own-uninstaller holds its own UnInstall/Uninstall.exe: the build puts the uninstaller" \
  --game "$games/own-uninstaller"
refused "$games/own-uninstaller-case holds its own uninstall/UNINSTALL.EXE" --game "$games/own-uninstaller-case"
refused "$games/uninstall-file/UnInstall is not a folder" --game "$games/uninstall-file"
refused "the game folder $tree/build/game overlaps $tree/build, which the build removes and writes" \
  --game "$tree/build/game"
refused "the game folder $tree overlaps $tree/build" --game "$tree"
refused "the add-on folder $games/missing does not exist or is not a folder" --game "$game" --add-on "$games/missing"
refused "the add-on folder $tree/dist overlaps $tree/dist" --add-on "$tree/dist"
refused "$games/no-zarlo has no Zarlo.exe at its top" --game "$games/no-zarlo" --sign "$certs/signer.pfx"
mark=$faults
out=$(cd "$tree" && scripts/build --game 2>&1)
[ $? -eq 2 ] && grep -q "^usage: scripts/build \[--game DIR\] \[--add-on DIR\]" <<< "$out" ||
  fail "--game without a folder: $out"
ok_since "$mark" "--game without a folder: usage, exit status 2"

# The packer's own refusals: its lines and its exit status, as the packer gives them for the folder.
mark=$faults
build bad-names --game "$games/bad-names"
status=$?
"$tree/dist/zpack" build "$games/bad-names" -o "$work/bad.bin" > /dev/null 2> "$work/zpack-alone.log"
alone=$?
[ $alone -eq 1 ] && [ -s "$work/zpack-alone.log" ] || fail "the packer alone did not refuse bad-names ($alone)"
[ $status -eq $alone ] || fail "scripts/build on bad-names: exit status $status, the packer's $alone"
diff <(grep '^zpack:' "$work/bad-names.log") "$work/zpack-alone.log" > "$work/diff" ||
  fail "scripts/build on bad-names does not pass the packer's refusals on as they are: $(cat "$work/diff")"
ok_since "$mark" "the packer's refusals and exit status reach the maker: $(head -c 60 "$work/zpack-alone.log")..."

# ---------------------------------------------------------------- links, other entries, empty folders

echo "== links, other entries and empty folders in the maker's folder (${SECONDS}s)"

# row NAME STATUS LINE: scripts/build --game on the table's folder NAME ends with STATUS, and its output
# holds LINE, which names the path in the maker's folder. Built (0): one line per link followed, and
# Setup.exe's package, extracted by the installer's own code, is the folder with its links resolved and
# its empty folders left out, plus the built uninstaller. Refused (1): dist/ as it was.
row() {
  local name=$1 status=$2 line=$3 mark=$faults d=$games/$1 dist_before got
  dist_before=$(snapshot "$tree/dist")
  build "$name" --game "$d"
  got=$?
  [ $got -eq "$status" ] || fail "$name: exit status $got, not $status: $(tail -n 3 "$work/$name.log")"
  grep -q -x -F -- "$line" "$work/$name.log" || fail "$name: no line '$line' in: $(grep zpack: "$work/$name.log")"
  grep -q "build/" <<< "$(grep '^zpack: ' "$work/$name.log")" && fail "$name: the packer names the build's paths"
  if [ "$status" -ne 0 ]; then
    [ "$(snapshot "$tree/dist")" = "$dist_before" ] || fail "$name: dist/ changed"
  else
    local links followed expected=$work/$name.expected out=$work/$name.out
    links=$(find "$d" -type l | wc -l)
    followed=$(grep -c '^zpack: followed the link ' "$work/$name.log")
    [ "$followed" -eq "$links" ] || fail "$name: $followed lines of links followed, for $links links"
    cp -R -L --preserve=timestamps "$d" "$expected"
    find "$expected" -mindepth 1 -type d -empty -delete
    mkdir -p "$expected/UnInstall"
    cp "$tree/dist/Uninstall.exe" "$expected/UnInstall/Uninstall.exe"
    touch -d "2026-03-14 12:00:00 UTC" "$expected/UnInstall/Uninstall.exe"
    "$tree/dist/zpack" extract "$tree/dist/Setup.exe" "$out" > /dev/null 2>&1 || fail "$name: zpack extract failed"
    rm -f "$out/UnInstall/Manifest.txt"
    local differences
    differences=$(diff -r "$expected" "$out" 2>&1; diff <(file_times "$expected") <(file_times "$out"))
    [ -z "$differences" ] || fail "$name: the package is not the folder with its links resolved: $differences"
  fi
  ok_since "$mark" "$name: exit status $status, $line"
}
g=$games
row file-links 0 "zpack: followed the link $g/file-links/data/Regular.ttf -> ../../../linked/fonts/Regular.ttf: packed as the file it leads to"
row folder-link 0 "zpack: followed the link $g/folder-link/data/fonts -> ../../../linked/fonts: packed as the folder it leads to"
row absolute-link 0 "zpack: followed the link $g/absolute-link/data/Bold.ttf -> $linked/fonts/Bold.ttf: packed as the file it leads to"
row uninstall-link 0 "zpack: followed the link $g/uninstall-link/UnInstall -> ../../linked/notes: packed as the folder it leads to"
row empty-folders 0 "zpack: note: $g/empty-folders/saves is an empty folder, not packed: a package holds files only, so the game must make this folder itself"
grep -q -F "zpack: note: $g/empty-folders/data/cache/empty is an empty folder" "$work/empty-folders.log" ||
  fail "empty-folders: no note for data/cache/empty"
row dangling-link 1 "zpack: refused $g/dangling-link/data/Gone.ttf: the link leads to ../../../linked/fonts/Gone.ttf, which does not exist; make it lead to the file or folder meant, or remove it"
row loop 1 "zpack: refused $g/loop/data/up: the link -> .. leads to a folder it lies in, which would hold itself for ever (a loop); remove the link, or make it lead elsewhere"
row circle 1 "zpack: refused $g/circle/data/a: the link -> b leads round a circle of links to no file or folder; make it lead to the file or folder meant, or remove it"
row fifo 1 "zpack: refused $g/fifo/data/pipe: a named pipe (FIFO), which a package cannot hold (files and folders only); remove it from the folder"

# ---------------------------------------------------------------- a game of its own

echo "== a game and an add-on of their own (${SECONDS}s)"

mark=$faults
build small --game "$game" --add-on "$addon" || fail "scripts/build --game small: $(tail -n 5 "$work/small.log")"
grep -q $'\r' "$work/small.log" && fail "the packer's progress line is in the output of a build that is not on a terminal"
dist=$tree/dist
"$dist/zpack" verify "$dist/Setup.exe" > "$work/verify.log" 2>&1 || fail "zpack verify refuses Setup.exe: $(cat "$work/verify.log")"
"$dist/zpack" extract "$dist/Setup.exe" "$work/out" > /dev/null 2>&1 || fail "zpack extract of Setup.exe failed"
# What the package must hold: the game folder, the built uninstaller and the manifest the packer writes.
cp -a "$game" "$work/expected"
cp "$dist/Uninstall.exe" "$work/expected/UnInstall/Uninstall.exe"
touch -d "2026-03-14 12:00:00 UTC" "$work/expected/UnInstall/Uninstall.exe"
differences=$(diff -r -x Manifest.txt "$work/expected" "$work/out" 2>&1)
[ -z "$differences" ] || fail "Setup.exe's package is not the game folder with the uninstaller: $differences"
differences=$(diff <(file_times "$work/expected") <(file_times "$work/out" | grep -v ' UnInstall/Manifest.txt$'))
[ -z "$differences" ] || fail "the package's time stamps are not the game files': $differences"
listed=$(tr -d '\r' < "$work/out/UnInstall/Manifest.txt" | LC_ALL=C sort)
present=$(cd "$work/out" && find . -type f -printf '%P\n' | tr / '\\' | LC_ALL=C sort)
[ "$listed" = "$present" ] || fail "the install manifest does not list the package's entries: $listed"
"$dist/zpack" extract "$dist/AddOnSetup.exe" "$work/addon-out" > /dev/null 2>&1 || fail "zpack extract of AddOnSetup.exe failed"
differences=$(diff -r "$addon" "$work/addon-out" 2>&1; diff <(file_times "$addon") <(file_times "$work/addon-out"))
[ -z "$differences" ] || fail "AddOnSetup.exe's package is not the add-on folder: $differences"
ok_since "$mark" "Setup.exe carries the game with the built UnInstall\\Uninstall.exe, AddOnSetup.exe the add-on"

# The packer's progress line on a terminal (a build whose standard error is a terminal).
mark=$faults
out=$(cd "$tree" && "$on_terminal" -- scripts/build --game "$game")
entries=$(($(find "$game" -type f | wc -l) + 2))  # and the uninstaller and the manifest
grep -q "^status 0" <<< "$out" || fail "scripts/build --game on a terminal: $(tail -n 5 <<< "$out")"
grep -q $'\r'"packing $entries/$entries files, " <<< "$out" ||
  fail "no progress line 'packing $entries/$entries files' on the terminal: $(grep -a packing <<< "$out" | tail -c 300)"
ok_since "$mark" "the packer's progress line shows on a terminal (packing $entries/$entries files, ...)"

# ---------------------------------------------------------------- the sample game as a folder

echo "== the sample game given as a folder (${SECONDS}s)"

mark=$faults
build sample || fail "scripts/build: $(tail -n 5 "$work/sample.log")"
cp -a "$tree/dist" "$work/sample-dist"
cp -a "$tree/build/game" "$work/sample-game"
cp -a "$tree/build/addon" "$work/sample-addon"
build sample-folder --game "$work/sample-game" --add-on "$work/sample-addon" ||
  fail "scripts/build --game sample-game: $(tail -n 5 "$work/sample-folder.log")"
for f in "${outputs[@]}"; do
  cmp -s "$work/sample-dist/$f" "$tree/dist/$f" || fail "the sample game given as a folder gives another $f"
done
ok_since "$mark" "the sample game and add-on given as folders build the sample build's ${#outputs[@]} outputs, byte for byte"

# ---------------------------------------------------------------- signed

echo "== a signed build of a game of its own (${SECONDS}s)"

mark=$faults
if build signed --game "$game" --add-on "$addon" --sign "$certs/signer.pfx"; then
  rm -rf "$work/out"
  "$dist/zpack" extract "$dist/Setup.exe" "$work/out" > /dev/null 2>&1 || fail "zpack extract of the signed Setup.exe failed"
  cmp -s "$work/out/UnInstall/Uninstall.exe" "$dist/Uninstall.exe" || fail "the packed uninstaller is not dist/Uninstall.exe"
  cmp -s "$work/out/Zarlo.exe" "$game/Zarlo.exe" || fail "the signed build's package does not carry the game's Zarlo.exe"
  for file in "$dist/Setup.exe" "$dist/AddOnSetup.exe" "$dist/Uninstall.exe" "$work/out/UnInstall/Uninstall.exe"; do
    osslsigncode verify -CAfile "$certs/ca.crt" "$file" > /dev/null 2>&1 || fail "signature does not verify: ${file#"$work"/}"
  done
else
  fail "scripts/build --game small --sign: $(tail -n 5 "$work/signed.log")"
fi
ok_since "$mark" "signed: Setup.exe, AddOnSetup.exe, Uninstall.exe and the packed uninstaller verify"

# ---------------------------------------------------------------- scripts/run --game

echo "== scripts/run --game without a display (${SECONDS}s)"

# The walkthrough installs the game of its own; dist/ keeps the signed build above.
mark=$faults
dist_before=$(snapshot "$tree/dist")
touch "$work/run.start"
sleep 1
(cd "$tree" && env -u DISPLAY scripts/run --game "$game") > "$work/run.log" 2>&1 ||
  fail "scripts/run --game: $(tail -n 15 "$work/run.log")"
[ "$(snapshot "$tree/dist")" = "$dist_before" ] || fail "scripts/run --game changed dist/"
# The game's files, the uninstaller and the manifest (a line per entry, each ended by CR LF).
files=$(($(find "$game" -type f | wc -l) + 2))
bytes=$(($(find "$game" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') +
  $(stat -c %s "$tree/build/trial/Uninstall.exe") +
  $( (cd "$game" && find . -type f -printf '%P\n'; echo UnInstall/Manifest.txt; echo UnInstall/Uninstall.exe) |
    awk '{ s += length($0) + 2 } END { print s }')))
line="Installed into C:\\Program Files (x86)\\Vantrel\\Zarlo: $files files, $bytes bytes"
grep -q -x -F "$line" "$work/run.log" || fail "scripts/run --game: no line '$line': $(grep Installed "$work/run.log")"
shots=$tree/build/screens/walkthrough
for page in install-question licence location create-folder start-menu finish; do
  shot=$(find "$shots" -name "[0-9][0-9]-$page.png" -newer "$work/run.start" 2> /dev/null | head -n 1)
  [ -n "$shot" ] || fail "scripts/run --game: no screenshot of the page $page from this run in $shots"
done
ok_since "$mark" "scripts/run --game: the walkthrough installed the game's $files files ($bytes bytes), dist/ unchanged"

# ---------------------------------------------------------------- the maker's folders

mark=$faults
[ "$(snapshot "$work/games"; snapshot "$linked")" = "$before" ] ||
  fail "a game or add-on folder changed: $(diff <(echo "$before") <(snapshot "$work/games"; snapshot "$linked") | head -n 10)"
ok_since "$mark" "no game or add-on folder changed (names, bytes, times, inodes, links)"

[ "$faults" -eq 0 ] && echo "maker: all checks passed (${SECONDS}s)"
[ "$faults" -eq 0 ]
