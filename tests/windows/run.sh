#!/usr/bin/env bash
# Runs the Windows test suite under Wine and Xvfb.
#   tests/windows/run.sh path/to/windows_tests.exe [wine prefix to reuse] [-- gtest arguments]
# Builds nothing. Without a prefix it creates a fresh one (and removes it afterwards). The whole suite
# runs once, with the programs' manifest that the build puts beside the test program (UTF-8 as the code
# page, as on Windows 10 1903 and later); the DirectX tests run again with the diagnostics provider
# disabled (ZARLO_NO_DXDIAG tells them), so that the file-version fallback is seen on real system files;
# the code-page tests run again from a copy without the manifest, with the system's code page as on
# older systems (ZARLO_SYSTEM_CODE_PAGE tells them). Exits with the tests' status.
set -uo pipefail
exe=${1:?usage: run.sh windows_tests.exe [prefix] [-- gtest arguments]}
shift
prefix=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  prefix=$1
  shift
fi
[ "${1:-}" = "--" ] && shift
gtest_args=("$@")
[ -f "$exe" ] || { echo "no such test program: $exe" >&2; exit 2; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

export WINEDEBUG=-all
own_prefix=0
if [ -z "$prefix" ]; then
  prefix=$(mktemp -d /tmp/zarlo-wintests-XXXXXX)
  own_prefix=1
fi
export WINEPREFIX=$prefix
scratch=$(mktemp -d /tmp/zarlo-scratch-drive-XXXXXX)
legacy=$(mktemp -d /tmp/zarlo-legacy-XXXXXX)
aliases=""
drive_link=""

# wait_prefix [SECONDS]: waits for the prefix's programs to end, at most SECONDS (60); a program left
# waiting (a message box nobody answers) is then ended, and the status is 1. Never waits unbounded.
wait_prefix() {
  local seconds=${1:-60} rc=0
  timeout -k 5 "$seconds" wineserver -w < /dev/null > /dev/null 2>&1 || rc=$?
  # 124: timed out; 137: killed after the time-out. No server running is no wait.
  [ $rc -ne 124 ] && [ $rc -ne 137 ] && return 0
  echo "the prefix's programs did not end within $seconds s: ended"
  wineserver -k < /dev/null > /dev/null 2>&1
  timeout -k 5 30 wineserver -w < /dev/null > /dev/null 2>&1
  return 1
}

cleanup() {
  # The server and its services end before their prefix goes: it is found through the prefix's folder.
  wineserver -k > /dev/null 2>&1
  wait_prefix 30 > /dev/null
  [ -n "$drive_link" ] && rm -f "$drive_link"
  rm -rf "$scratch" "$legacy" "$aliases"
  [ $own_prefix -eq 1 ] && rm -rf "$prefix"
}
trap cleanup EXIT

made_prefix=0
if [ ! -f "$prefix/system.reg" ]; then
  echo "creating Wine prefix $prefix"
  timeout -k 5 300 wineboot -i > /dev/null 2>&1
  wait_prefix 120
  made_prefix=1
  # The user's shell folders (Desktop, Documents, ...) point at the Linux home folder; make them real
  # folders of the prefix, so that nothing a test makes in them lands outside it.
  for link in "$prefix"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm -f "$link"
      mkdir -p "$link"
    fi
  done
fi

# A scratch folder as a drive of its own, so that the removals can be handed a drive root safely.
for letter in r s t u v w x y; do
  if [ ! -e "$prefix/dosdevices/$letter:" ]; then
    drive_link="$prefix/dosdevices/$letter:"
    ln -s "$scratch" "$drive_link"
    export ZARLO_SCRATCH_DRIVE="${letter^^}:"
    break
  fi
done

# Links for the link-guard tests, which Windows programs cannot make under Wine: in the scratch drive, a
# folder of the user's (victim) and a game folder (inst) holding a folder link, a file link and two loops
# (one to inst itself, one to the folder that holds the victim).
mkdir -p "$scratch/links/victim/sub" "$scratch/links/inst"
printf 'the user'\''s' > "$scratch/links/victim/doc.txt"
printf 'deeper' > "$scratch/links/victim/sub/deep.txt"
ln -s ../victim "$scratch/links/inst/folder link"
ln -s ../victim/doc.txt "$scratch/links/inst/file link.txt"
ln -s . "$scratch/links/inst/loop"
ln -s .. "$scratch/links/inst/up"
# For the log's and the relaunch folder's tests: a folder of the user's (victim) beside a log folder that
# holds a link to it, a link to its file and a link that leads nowhere; and a temporary folder where
# links stand at the relaunch folder's names (one to the victim, one that leads nowhere).
mkdir -p "$scratch/log/victim" "$scratch/log/logs" "$scratch/relaunch/temp" "$scratch/relaunch/victim"
printf 'the user'\''s log' > "$scratch/log/victim/user.log"
ln -s ../victim "$scratch/log/logs/folder link"
ln -s ../victim/user.log "$scratch/log/logs/file link.log"
ln -s ../victim/nowhere.log "$scratch/log/logs/dangling.log"
printf 'the user'\''s' > "$scratch/relaunch/victim/doc.txt"
ln -s ../victim "$scratch/relaunch/temp/ZarloUninstall4242"
ln -s ../nowhere "$scratch/relaunch/temp/ZarloUninstall4243"
# For the reserved-folder tests, in a folder of their own that no removal is handed (Wine's drive Z:
# reaches it): links to the roots of drive C and of the scratch drive (volumes' roots reached through a
# link) and to the Windows folder; and, in a prefix made for this run, the user's Music folder as a link
# to a folder there (a redirected known folder), and the user's Pictures named to the shell through a
# link there.
aliases=$(mktemp -d /tmp/zarlo-aliases-XXXXXX)
ln -s "$prefix/drive_c" "$aliases/drive c alias"
ln -s "$scratch" "$aliases/scratch drive alias"
ln -s "$prefix/drive_c/windows" "$aliases/windows alias"
[ "$(readlink "$prefix/dosdevices/z:")" = / ] && export ZARLO_ALIASES="Z:${aliases//\//\\}"
if [ $own_prefix -eq 1 ] && [ $made_prefix -eq 1 ] && [ -n "${ZARLO_ALIASES:-}" ]; then
  for music in "$prefix"/drive_c/users/*/Music; do
    [ "$music" = "$prefix/drive_c/users/Public/Music" ] && continue
    mkdir -p "$aliases/redirected/My Music"
    rmdir "$music" && ln -s "$aliases/redirected/My Music" "$music"
    ln -s "${music%/Music}/Pictures" "$aliases/pictures alias"
  done
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' /v 'My Pictures' \
    /t REG_EXPAND_SZ /d "$ZARLO_ALIASES\\pictures alias" /f > /dev/null 2>&1
fi

# Without a window manager Wine waits two seconds for every closed top-level window to be withdrawn;
# unmanaged windows are closed at once, so that each message box of the suite costs milliseconds.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
wait_prefix

# run_pass PROGRAM NAME GTEST_FILTER [VAR=value...]: one run; prints failures, the reasons of skipped
# tests and gtest's summary
run_pass() {
  local program=$1 name=$2 filter=$3
  shift 3
  local log
  log=$(mktemp)
  echo "== $name"
  env "$@" timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" wine "$program" --gtest_color=no \
    --gtest_filter="$filter" "${gtest_args[@]}" > "$log" 2>&1
  local status=$?
  # The program writes CRLF line ends (a Windows console), which the patterns below would not match;
  # Wine's and ALSA's own chatter is not the suite's.
  tr -d '\r' < "$log" | grep -v -e '^ALSA lib' -e 'Read access denied for device' -e '^X connection to' > "$log.clean"
  grep -E -B1 -A12 ': Failure$' "$log.clean" | head -300
  grep -E -A1 ': Skipped$' "$log.clean" | grep -v -e ': Skipped$' -e '^--$' | sed 's/^/skipped: /'
  awk '/^\[==========\]/ { last = NR } { line[NR] = $0 } END { if (last) for (i = last; i <= NR; i++) print line[i] }' \
    "$log.clean"
  if [ $status -eq 124 ]; then
    echo "timed out after 300 s"
  elif [ $status -ne 0 ] && [ "$(grep -c '^\[==========\]' "$log.clean")" -lt 2 ]; then
    tail -n 30 "$log.clean"  # the program did not finish: show how it ended
  fi
  rm -f "$log" "$log.clean"
  wait_prefix
  return $status
}

status=0
# Without the debugger a crashing test program ends at once instead of waiting in winedbg.
run_pass "$exe" "windows tests" "*" WINEDLLOVERRIDES="winedbg.exe=d" || status=1
run_pass "$exe" "DirectX detection without the diagnostics provider" "DirectX*" \
  WINEDLLOVERRIDES="dxdiagn=d;winedbg.exe=d" ZARLO_NO_DXDIAG=1 || status=1
cp "$exe" "$legacy/"
run_pass "$legacy/$(basename "$exe")" "names outside the code page, with the system's code page" "*CodePage*" \
  WINEDLLOVERRIDES="winedbg.exe=d" ZARLO_SYSTEM_CODE_PAGE=1 || status=1
exit $status
