# Wine helpers for the scripts that run the Windows programs (sourced, not run).
#
#   wine_make_pristine DIR      create a 64-bit prefix in DIR once (about 20 s), quiet and offline
#   wine_copy_prefix SRC DST    a fresh copy of a prefix for one scenario (SRC's wineserver ended first)
#   wine_use_prefix DIR         point WINEPREFIX at DIR
#   wine_start_display          start an Xvfb 1024x768x24 on a free display with a window manager
#                               (openbox) on it, and export DISPLAY
#   wine_stop_display           end the window manager and the Xvfb that wine_start_display started
#   wine_run PROG ARGS...       run a Windows program in the current prefix; returns its exit code
#   wine_start PROG ARGS...     start it in the background; its pid is left in WINE_PID
#   wine_wait_pid PID SECONDS   wait for a background program; returns its exit code (124: timed out,
#                               the program is then ended)
#   wine_screenshot FILE.png    screenshot of the root window of DISPLAY
#   wine_end_prefix [DIR]       end every program of a prefix and its wineserver
#   wine_wait_prefix [DIR]      wait until a prefix's programs have ended (at most WINE_WAIT_SECONDS, 60;
#                               then they are ended and the status is 1)
#   wine_unix_path 'C:\...'     the Linux path of a Windows path inside the current prefix
#   wine_end_all                end every prefix the script used, its window manager and its Xvfb (its
#                               EXIT trap calls it)
#
# Every prefix a script points Wine at is written to one list file, from subshells too, so that the
# script's clean-up reaches the wineservers (and the services they keep, such as winedevice.exe) of all
# of them, however the script ends. A prefix must be ended before its folder is removed: its server is
# found through the folder.
#
# Every wait is bounded: a failed check can leave a program waiting for a click, and `wineserver -w` would
# then wait for ever. The helpers keep working in callers that run under set -e.

# Quiet, offline Wine: no debug output, no menu or desktop integration, no Mono/Gecko download prompts,
# no crash dialog that would wait for a click.
export WINEDEBUG=-all
export WINEARCH=win64
_wine_overrides="winemenubuilder.exe=d;mscoree=;mshtml=;winedbg.exe=d"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}$_wine_overrides"

if [ -z "${WINE_PREFIX_LIST:-}" ]; then
  WINE_PREFIX_LIST=$(mktemp /tmp/zarlo-prefixes-XXXXXX)
  _wine_list_owner=$BASHPID
  export WINE_PREFIX_LIST
fi

_wine_note_prefix() { printf '%s\n' "$1" >> "$WINE_PREFIX_LIST"; }

WINE_WAIT_SECONDS=${WINE_WAIT_SECONDS:-60}

# _wine_server_wait DIR [SECONDS]: waits for the prefix's programs and server to end, at most SECONDS;
# when they have not, ends them, waits once more (bounded as well) and returns 1. No server is no wait.
_wine_server_wait() {
  local dir=$1 seconds=${2:-$WINE_WAIT_SECONDS} rc=0
  WINEPREFIX=$dir timeout -k 5 "$seconds" wineserver -w < /dev/null > /dev/null 2>&1 || rc=$?
  # 124: timed out; 137: it had to be killed after the time-out.
  [ $rc -ne 124 ] && [ $rc -ne 137 ] && return 0
  echo "wine: the programs of $dir did not end within $seconds s; ending them" >&2
  WINEPREFIX=$dir wineserver -k < /dev/null > /dev/null 2>&1 || true
  WINEPREFIX=$dir timeout -k 5 30 wineserver -w < /dev/null > /dev/null 2>&1 || true
  return 1
}

wine_use_prefix() {
  export WINEPREFIX=$1
  _wine_note_prefix "$1"
}

wine_make_pristine() {
  local dir=$1
  if [ -f "$dir/system.reg" ] && [ -d "$dir/drive_c/windows" ]; then
    return 0
  fi
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  _wine_note_prefix "$dir"
  # No display is needed to create a prefix; an unset DISPLAY keeps wineboot from opening windows.
  WINEPREFIX=$dir DISPLAY= timeout -k 5 300 wineboot -i > /dev/null 2>&1 || return 1
  _wine_server_wait "$dir" 120 || return 1
  [ -f "$dir/system.reg" ] || return 1
  # The user's shell folders (Desktop, Documents, ...) point at the Linux home folder; make them real
  # folders of the prefix, so that nothing a Windows program does lands outside it.
  local link
  for link in "$dir"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm -f "$link"
      mkdir -p "$link"
    fi
  done
  # Windows unmanaged by the window manager: Wine draws their caption bars itself, as Windows does, and
  # never waits for a window manager's answer (see _wine_start_window_manager).
  WINEPREFIX=$dir DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    > /dev/null 2>&1
  _wine_server_wait "$dir" 120 || return 1
}

wine_copy_prefix() {
  local src=$1 dst=$2
  wine_end_prefix "$src"
  if [ -n "$(ls -A "$dst" 2> /dev/null)" ]; then
    wine_end_prefix "$dst"
    rm -rf "$dst"
  fi
  mkdir -p "$(dirname "$dst")"
  cp -a "$src" "$dst"
}

wine_start_display() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
    WINE_XVFB_PID=$!
    local i
    for i in $(seq 50); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        _wine_start_window_manager && return 0
        wine_stop_display
        return 1
      fi
      kill -0 "$WINE_XVFB_PID" 2> /dev/null || break
      sleep 0.1
    done
    kill "$WINE_XVFB_PID" 2> /dev/null
    wait "$WINE_XVFB_PID" 2> /dev/null
  done
  echo "no free display for Xvfb" >&2
  return 1
}

# A window manager, as every desktop has one. Without one, Wine's X11 driver waits up to two seconds on
# the X connection for an answer only a window manager gives whenever a window it lets the window
# manager manage changes (Wine's default; measured, Next on the location page to the Start-menu page:
# 2.3 s on bare Xvfb, 0.2 s with openbox). The prefixes made here keep their windows unmanaged, which
# avoids the wait as well and keeps Wine's own captions in the screenshots (openbox draws no frame
# around them); a prefix with Wine's defaults, such as another driver's, needs the window manager.
_wine_start_window_manager() {
  openbox --sm-disable > /dev/null 2>&1 &
  WINE_WM_PID=$!
  local i
  for i in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && return 0
    kill -0 "$WINE_WM_PID" 2> /dev/null || break
    sleep 0.1
  done
  echo "the window manager (openbox) did not start on $DISPLAY" >&2
  return 1
}

wine_stop_display() {
  local pid
  for pid in "${WINE_WM_PID:-}" "${WINE_XVFB_PID:-}"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  WINE_WM_PID=
  WINE_XVFB_PID=
}

wine_run() {
  wine "$@"
}

wine_start() {
  wine "$@" &
  WINE_PID=$!
}

wine_wait_pid() {
  local pid=$1 seconds=$2 i
  for i in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2> /dev/null; then
      local status=0
      wait "$pid" || status=$?
      return $status
    fi
    sleep 0.1
  done
  # Asked to end first; a program that does not within two seconds is killed.
  kill "$pid" 2> /dev/null || true
  for i in $(seq 20); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  return 124
}

wine_screenshot() {
  local file=$1
  mkdir -p "$(dirname "$file")"
  import -display "$DISPLAY" -window root "$file" 2> /dev/null ||
    { xwd -display "$DISPLAY" -root -silent | convert xwd:- "$file"; }
}

wine_end_prefix() {
  local dir=${1:-$WINEPREFIX}
  [ -d "$dir" ] || return 0
  # -k fails when no server runs; callers may run under set -e.
  WINEPREFIX=$dir wineserver -k < /dev/null > /dev/null 2>&1 || true
  _wine_server_wait "$dir" 30 || true
  return 0
}

wine_end_all() {
  if [ -f "${WINE_PREFIX_LIST:-}" ]; then
    local dir
    while IFS= read -r dir; do
      wine_end_prefix "$dir"
    done < <(sort -u "$WINE_PREFIX_LIST")
    [ "${_wine_list_owner:-}" = "$BASHPID" ] && rm -f "$WINE_PREFIX_LIST"
  fi
  wine_stop_display
  return 0
}

wine_wait_prefix() {
  local dir=${1:-$WINEPREFIX}
  _wine_server_wait "$dir"
}

wine_unix_path() {
  local p=$1 drive rest
  drive=$(printf '%s' "${p:0:1}" | tr 'A-Z' 'a-z')
  rest=${p:2}
  rest=${rest//\\//}
  printf '%s/drive_%s%s\n' "$WINEPREFIX" "$drive" "$rest"
}
