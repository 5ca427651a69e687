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
      grep 'WM_CLASS(STRING) = "pcmanfm"' | grep _NET_WM_WINDOW_TYPE_DESKTOP >/dev/null &&
      xwininfo -id "$id" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null && echo "$id"
  done
  return 0
}
has_pcmanfm_desktop() { [ -n "$(pcmanfm_desktop_windows)" ]; }

# ---- desktop file managers that refuse to run as root (caja, nemo, xfdesktop) ----
# A test calls run_inside_accessible_session "$0" after start_xsession: the script runs again with
# the argument --inside in a session bus of its own, where the accessibility bus starts on demand
# and GTK programs load the accessibility bridge. Skips where those are not installed. Returns the
# inside run's status.
run_inside_accessible_session() {
  command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
  [ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || skip "at-spi2-core is not installed"
  ls /usr/lib/*/gtk-2.0/modules/libatk-bridge.so >/dev/null 2>&1 ||
    skip "the GTK 2 accessibility bridge (libatk-adaptor) is not installed"
  # The accessibility bus keeps its socket under the runtime folder: one of the test's own.
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset GTK_MODULES NO_AT_BRIDGE
  dbus-run-session -- bash ${E2E_TRACE:+-x} "$1" --inside
}

# A test calls run_inside_desktop_user_session "$0" after start_xsession: the script runs again with
# the argument --inside, as an unprivileged user (created here and removed afterwards when running
# as root, otherwise the current user) in a session bus of its own, on the same display. The inside
# run calls enter_desktop_user_session first. Returns the inside run's status.
run_inside_desktop_user_session() {
  local script status=0 user home
  script=$(readlink -f "$1")
  command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
  local environment=(PATH="$PATH" DISPLAY="$DISPLAY" ZANDLE_BUILD_DIR="${ZANDLE_BUILD_DIR:-}"
    ZANDLE_SOURCE_DIR="${ZANDLE_SOURCE_DIR:-}" LANG="${LANG:-C.UTF-8}" ZANDLE_LANG="$ZANDLE_LANG")
  if [ "$(id -u)" -ne 0 ]; then
    env -i HOME="$HOME" "${environment[@]}" dbus-run-session -- bash ${E2E_TRACE:+-x} "$script" --inside || status=$?
    return "$status"
  fi
  command -v useradd >/dev/null && command -v runuser >/dev/null || skip "useradd and runuser are needed as root"
  user="zandle-e2e-$$"
  home=$(mktemp -d /tmp/zandle-e2e-user-XXXXXX)
  DESKTOP_USER=$user DESKTOP_USER_HOME=$home
  # The user goes with the session, also when the test fails or is interrupted.
  trap 'remove_desktop_user; e2e_cleanup' EXIT
  trap 'exit 143' TERM INT HUP
  useradd --no-create-home --home-dir "$home" --shell /bin/bash --user-group "$user" ||
    fail "could not create the user $user"
  chown "$user:" "$home"
  runuser -u "$user" -- env -i HOME="$home" "${environment[@]}" dbus-run-session -- bash ${E2E_TRACE:+-x} "$script" --inside ||
    status=$?
  return "$status"
}

# Ends what the bus started for the test user (settings and metadata services) and removes it.
remove_desktop_user() {
  [ -n "${DESKTOP_USER:-}" ] || return 0
  local pid
  for pid in $(pgrep -u "$DESKTOP_USER"); do kill -KILL "$pid" 2>/dev/null || true; done
  wait_for "[ -z \"\$(pgrep -u $DESKTOP_USER)\" ]" 5 || true
  userdel --force "$DESKTOP_USER" 2>/dev/null || true
  rm -rf "$DESKTOP_USER_HOME"
  DESKTOP_USER=
}

# The inside run's folders under the home it was given, as start_xsession sets them for a test.
# HOME stays: the settings service the bus started reads and writes under it.
enter_desktop_user_session() {
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  ZANDLE_BIN="${ZANDLE_BUILD_DIR:-build}/Zandle/zandle"
}

# Writes a document that asks Zandle to hide the desktop file manager's icons while it runs.
write_document_hiding_icons() {
  mkdir -p "$XDG_DATA_HOME/Zandle"
  cat >"$(ZANDLE_DOC)" <<'DOC'
{"version": 1, "fences": [], "settings": {"hideRealDesktopIcons": true}}
DOC
}

# Whether a visible window with WM_CLASS instance $1 and class $2 exists (the desktop windows of
# caja, nemo and xfdesktop are the only ones with their names). Quick enough for wait_for.
has_desktop_window_of() {
  local id
  for id in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
    xprop -id "$id" WM_CLASS 2>/dev/null | grep -F "\"$1\", \"$2\"" >/dev/null && return 0
  done
  return 1
}

# Whether the screenshot $3 shows an icon image centred within 5 pixels of ($1, $2), in root window
# pixels; says where it is centred instead in ICON_FOUND, and its size in ICON_WIDTH, ICON_HEIGHT. The desktop must be a plain colour around
# it; labels start more than 25 pixels below an icon's centre, so the 80 x 56 box looked at holds
# the whole image and nothing else.
icon_centred_at() {
  local x y box w h left top
  x=$(printf '%.0f' "$1")
  y=$(printf '%.0f' "$2")
  box=$(convert "$3" -crop "80x56+$((x - 40))+$((y - 30))" +repage -fuzz 12% -format '%@' info:)
  IFS='x+' read -r w h left top <<<"$box"
  ICON_FOUND="nothing"
  [ "$w" -gt 16 ] && [ "$h" -gt 16 ] || return 1
  # An image cut by the box's edge (or a label reaching into it) is not one centred here.
  ICON_FOUND="something cut by the box $((x - 40)),$((y - 30)) 80x56: $box"
  [ "$left" -gt 0 ] && [ "$top" -gt 0 ] && [ $((left + w)) -lt 80 ] && [ $((top + h)) -lt 56 ] || return 1
  ICON_WIDTH=$w ICON_HEIGHT=$h
  local dx=$((left + w / 2 - 40)) dy=$((top + h / 2 - 30))
  ICON_FOUND="($((x + dx)), $((y + dy)))"
  [ "${dx#-}" -le 5 ] && [ "${dy#-}" -le 5 ]
}

# The positions the service reports, one "x y path" line each, into POSITIONS.
read_positions() {
  POSITIONS=()
  echo positions >&"${SHELL_SERVICE[1]}"
  while expect_line "" && [ "$REPLY" != end ]; do
    case "$REPLY" in position*) POSITIONS+=("${REPLY#position }") ;; esac
  done
}

# Whether the service reports $1 positions and a screenshot shows an icon image centred at each:
# the folder $2's a folder icon (at least as wide as tall), the others page icons (clearly taller
# than wide), which tells the places apart. Says what did not match in MISPLACED.
icons_drawn_where_read() {
  local count=$1 folder=$2 shot="$E2E_TMP/desktop.png" position x y path
  read_positions
  MISPLACED="the places read: ${POSITIONS[*]}"
  [ "${#POSITIONS[@]}" = "$count" ] || return 1
  import -window root "$shot"
  for position in "${POSITIONS[@]}"; do
    read -r x y path <<<"$position"
    icon_centred_at "$x" "$y" "$shot" || { MISPLACED="$path at ($x, $y), drawn at $ICON_FOUND"; return 1; }
    if [ "$path" = "$folder" ]; then
      [ "$ICON_WIDTH" -ge "$ICON_HEIGHT" ] || { MISPLACED="no folder icon at ($x, $y)"; return 1; }
    else
      [ $((ICON_WIDTH + 6)) -le "$ICON_HEIGHT" ] || { MISPLACED="no page icon for $path at ($x, $y)"; return 1; }
    fi
  done
}

# A file manager places icons and stores their places as it starts: looks, for up to $1 seconds,
# until the places read and the screen agree (reading both again each time), or fails.
expect_icons_drawn_where_read() {
  local deadline=$((SECONDS + $1))
  until icons_drawn_where_read "$2" "$3"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the icons are not where they were read: $MISPLACED"
    sleep 0.2
  done
}
