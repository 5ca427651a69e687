# Shared by the desktop shell end-to-end scripts: the zandle-desktop-shell service runs as one
# process for the whole test, answering one command per line. Source after xsession.sh.

# Starts the service ($1: its path) as a co-process, ended with the session.
start_shell_service() {
  coproc SHELL_SERVICE { exec "$1"; }
  E2E_PIDS+=("$SHELL_SERVICE_PID")
}

# Reads the service's next line that starts with $1 (its other lines are switch notices) into REPLY.
expect_line() {
  local prefix=$1 line
  while read -r -t 20 -u "${SHELL_SERVICE[0]}" line; do
    case "$line" in "$prefix"*) REPLY=${line#"$prefix"}; REPLY=${REPLY# }; return 0 ;; esac
  done
  fail "the service gave no '$prefix' line"
}

# Sends command $1 and reads the answer that starts with $2.
ask() {
  echo "$1" >&"${SHELL_SERVICE[1]}"
  expect_line "$2"
}

# Asks for the desktop icon positions and fails unless they are exactly the lines given
# ("x y path"), in any order.
expect_positions() {
  local positions=() actual expected
  echo positions >&"${SHELL_SERVICE[1]}"
  while expect_line "" && [ "$REPLY" != end ]; do
    case "$REPLY" in position*) positions+=("${REPLY#position }") ;; esac
  done
  actual=$(printf '%s\n' "${positions[@]}" | sort)
  expected=$(printf '%s\n' "$@" | sort)
  [ "$actual" = "$expected" ] || fail "positions read back as:
$actual
expected:
$expected"
}

# pcmanfm's visible desktop windows, managed by the window manager or (when it mapped before the
# window manager took it) not.
pcmanfm_desktop_windows() {
  local id
  for id in $({ xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ,; xwininfo -root -children |
    awk '/^ +0x/ {print $1}'; } | tr ' ' '\n' | sort -u); do
    xprop -id "$id" WM_CLASS _NET_WM_WINDOW_TYPE 2>/dev/null | tr '\n' ' ' |
      grep 'WM_CLASS(STRING) = "pcmanfm"' | grep -q _NET_WM_WINDOW_TYPE_DESKTOP &&
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
  return 0
}
has_pcmanfm_desktop() { [ -n "$(pcmanfm_desktop_windows)" ]; }
