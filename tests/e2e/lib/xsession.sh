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

start_xsession() {
  local size=${1:-1440x900}
  command -v Xvfb >/dev/null || skip "Xvfb is not installed"
  local display
  for display in $(seq 90 140); do
    [ -e "/tmp/.X${display}-lock" ] || break
  done
  export DISPLAY=":${display}"
  e2e_spawn Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp
  wait_for "xdpyinfo" 10 || fail "Xvfb did not start on $DISPLAY"
  e2e_spawn openbox --sm-disable
  wait_for "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window" 10 || fail "openbox did not start"
  e2e_spawn xcompmgr
  export HOME="$E2E_TMP/home"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  export DBUS_SESSION_BUS_ADDRESS=disabled:
}
