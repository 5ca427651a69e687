# Shared by the end-to-end scripts: a private X session (Xvfb + openbox + xcompmgr) that is torn
# down when the script exits. Source it, then call start_xsession [WxH].
set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d /tmp/zandle-e2e-XXXXXX)

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Runs a command in the background and remembers it for the clean-up.
e2e_spawn() {
  "$@" &
  E2E_PIDS+=("$!")
}

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }

# Waits up to $2 seconds (default 10) for the command in $1 to succeed.
wait_for() {
  local cmd=$1 timeout=${2:-10} i
  for ((i = 0; i < timeout * 10; i++)); do
    if eval "$cmd" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Right after it has started, openbox now and then leaves the next window it is asked to map
# unmapped and unmanaged. Maps throw-away probe windows until one is managed, so that the
# windows of the test are not the ones lost.
wait_for_managing_wm() {
  local attempt probe
  command -v xmessage >/dev/null && command -v xdotool >/dev/null || return 0
  for attempt in 1 2 3 4 5; do
    xmessage -name zandle-wm-probe -geometry 10x10+0+0 probe 2>/dev/null &
    probe=$!
    if wait_for "xdotool search --onlyvisible --classname zandle-wm-probe" 3; then
      kill "$probe"; wait "$probe" 2>/dev/null || true
      wait_for "! xdotool search --classname zandle-wm-probe" 5 || true
      return 0
    fi
    kill "$probe"; wait "$probe" 2>/dev/null || true
  done
  return 1
}

# Ends every process this script started so far.
stop_spawned() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  E2E_PIDS=()
}

# Starts the session's window manager and compositing manager. A test that needs another window
# manager defines its own version of this function after sourcing this file.
e2e_start_window_manager() {
  e2e_spawn openbox --sm-disable
  # _OB_VERSION is openbox's last start-up step; windows mapped before it are not always managed.
  wait_for "xprop -root _OB_VERSION | grep '=' >/dev/null" 10 || return 1
  e2e_spawn xcompmgr
}

# One attempt at a session; returns non-zero (leaving its processes to the caller) on failure.
try_start_xsession() {
  local size=$1
  # The server picks a free display itself and reports it (-displayfd): sessions started at the
  # same moment by other test runs on this machine never share a number.
  local displayfile="$E2E_TMP/display"
  : >"$displayfile"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$displayfile" 2>>"$E2E_TMP/xvfb.log" &
  local xvfb=$!
  E2E_PIDS+=("$xvfb")
  wait_for "[ -n \"\$(tr -dc 0-9 <'$displayfile')\" ]" 10 || return 1
  export DISPLAY=":$(tr -dc 0-9 <"$displayfile")"
  wait_for "xdpyinfo" 10 || return 1
  kill -0 "$xvfb" 2>/dev/null || return 1
  e2e_start_window_manager || return 1
  wait_for_managing_wm || return 1
  kill -0 "$xvfb" 2>/dev/null
}

start_xsession() {
  local size=${1:-1440x900} attempt
  command -v Xvfb >/dev/null || skip "Xvfb is not installed"
  # A loaded machine now and then loses a fresh server or window manager: start over, up to
  # three times, rather than fail the test for it.
  for attempt in 1 2 3; do
    if try_start_xsession "$size"; then break; fi
    echo "X session attempt $attempt failed; starting over" >&2
    stop_spawned
    [ "$attempt" -lt 3 ] || fail "could not start Xvfb and the window manager: $(tail -3 "$E2E_TMP/xvfb.log" 2>/dev/null)"
  done
  export HOME="$E2E_TMP/home"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  export DBUS_SESSION_BUS_ADDRESS=disabled:
}

# Waits until the compositing manager started by start_xsession owns its selection, so that
# translucent windows mapped afterwards are composited from their first frame.
wait_for_compositor() {
  wait_for "xwininfo -root -tree | grep '\"xcompmgr\"' >/dev/null" "${1:-10}" || fail "xcompmgr did not start"
}

# ---- Zandle helpers ----

ZANDLE_BIN="${ZANDLE_BUILD_DIR:-build}/Zandle/zandle"
ZANDLE_DOC() { echo "$XDG_DATA_HOME/Zandle/fences.json"; }

# Zandle speaks its locale's language; the tests read its Chinese texts unless one sets
# ZANDLE_LANG (e.g. en_US.UTF-8) before starting it. Only Zandle (and what it starts) runs in that
# locale: the window manager, file managers and tools of the session keep theirs.
ZANDLE_LANG=${ZANDLE_LANG:-zh_CN.UTF-8}
# The variables that would win over LANG, unset wherever Zandle runs (env options).
ZANDLE_LOCALE_UNSET=(-u LANGUAGE -u LC_ALL -u LC_MESSAGES)
# Runs a command in Zandle's locale. Foreground only: in the background, $! would be the shell
# running the function; start those with env "${ZANDLE_LOCALE_UNSET[@]}" LANG="$ZANDLE_LANG".
in_zandle_locale() { env "${ZANDLE_LOCALE_UNSET[@]}" LANG="$ZANDLE_LANG" "$@"; }

# Writes a document of $1 empty blue collection fences titled "Fence 0", "Fence 1" …, first run
# done, laid out $2 to a row, each $3 x $4, placed $5 apart across and $6 apart down from (20, 20).
write_fence_grid() {
  local count=$1 columns=$2 width=$3 height=$4 across=$5 down=$6 i
  mkdir -p "$XDG_DATA_HOME/Zandle"
  {
    printf '{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": ['
    for i in $(seq 0 $((count - 1))); do
      [ "$i" -gt 0 ] && printf ','
      printf '{"id": "%s", "title": "Fence %d", "frame": {"x": %d, "y": %d, "width": %d, "height": %d},' \
        "$(tr a-z A-Z </proc/sys/kernel/random/uuid)" "$i" $((20 + i % columns * across)) \
        $((20 + i / columns * down)) "$width" "$height"
      printf ' "collapsed": false, "expandedHeight": 0, "tint": "blue", "sortOrder": "manual", "opacity": 1,'
      printf ' "cornerRadius": 18, "clearGlass": false, "zIndex": %d, "source": {"kind": "items", "items": []}}' "$i"
    done
    printf ']}\n'
  } >"$(ZANDLE_DOC)"
}

# Starts the real binary in the background (remembered for clean-up); its pid is in ZANDLE_PID.
zandle_start() {
  [ -x "$ZANDLE_BIN" ] || fail "zandle is not built: $ZANDLE_BIN"
  env "${ZANDLE_LOCALE_UNSET[@]}" LANG="$ZANDLE_LANG" "$ZANDLE_BIN" >>"$E2E_TMP/zandle.log" 2>&1 &
  ZANDLE_PID=$!
  E2E_PIDS+=("$ZANDLE_PID")
}

# Ends Zandle as a logout would and waits for it to finish its quit sequence.
zandle_stop() {
  kill -TERM "$ZANDLE_PID"
  local rc=0
  wait "$ZANDLE_PID" || rc=$?
  [ "$rc" -eq 0 ] || fail "zandle exited with $rc after SIGTERM: $(cat "$E2E_TMP/zandle.log")"
}

# The X window id of the visible fence panel titled $1 (exact title).
fence_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

# "x y width height" of a window in X (top-left) coordinates.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^  Width/{w=$NF} /^  Height/{h=$NF} END{print x, y, w, h}'
}

# The saved frame "x y width height" of the first fence titled $1, as stored (document space).
saved_frame() {
  local doc; doc=$(ZANDLE_DOC)
  awk -v title="\"title\": \"$1\"" '
    /"frame": \{/ {inframe=1; next}
    inframe && /"height"/ {h=$NF} inframe && /"width"/ {w=$NF} inframe && /"x"/ {x=$NF} inframe && /"y"/ {y=$NF}
    inframe && /\}/ {inframe=0}
    index($0, title) {gsub(/,/, "", x); gsub(/,/, "", y); gsub(/,/, "", w); gsub(/,/, "", h); print x, y, w, h; exit}
    /^    \{/ {x=y=w=h=""}' "$doc"
}

# Drags with the left button from ($1,$2) to ($3,$4) as a hand would: a small first nudge of
# 4 pixels to the right (the window manager takes over the move from there), then a few steps.
# The window ends up moved by ($3 - $1, $4 - $2).
drag_pointer() {
  local x0=$1 y0=$2 x1=$3 y1=$4 i
  xdotool mousemove "$x0" "$y0" mousedown 1
  sleep 0.2
  xdotool mousemove $((x0 + 4)) "$y0"
  x0=$((x0 + 4))
  for i in 1 2 3 4 5 6; do
    sleep 0.2
    xdotool mousemove $((x0 + (x1 - x0) * i / 6)) $((y0 + (y1 - y0) * i / 6))
  done
  sleep 0.2
  xdotool mouseup 1
}
