#!/usr/bin/env bash
# The desktop shell service against caja (MATE) drawing the desktop: chosen from its desktop window,
# its icons switched through gsettings, and every icon's place read from gio metadata. caja runs
# only as a normal user with a session bus of its own (and gvfsd-metadata for the metadata).
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

command -v caja >/dev/null || skip "caja is not installed on this machine (it is not in scripts/install-deps)"
[ "$(id -u)" -ne 0 ] || skip "caja does not run as root; run this test as a normal user"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
command -v gio >/dev/null || skip "gio is not installed"
gsettings list-keys org.mate.background >/dev/null 2>&1 || skip "the org.mate.background settings schema is missing"
tool="$ZANDLE_BUILD_DIR/Platform/DesktopShell/zandle-desktop-shell"
[ -x "$tool" ] || skip "zandle-desktop-shell was not built"

start_xsession 1280x800

# A session bus of our own, ended with the session.
bus_output=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus_output" | sed -n 1p)
E2E_PIDS+=("$(echo "$bus_output" | sed -n 2p)")

desktop="$HOME/Desktop"
touch "$desktop/report.pdf" "$desktop/My Notes.txt"
gsettings set org.mate.background show-desktop-icons true

XDG_CURRENT_DESKTOP=MATE e2e_spawn caja -n
caja_desktop_up() {
  local id
  for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xprop -id "$id" WM_CLASS _NET_WM_WINDOW_TYPE 2>/dev/null | tr '\n' ' ' |
      grep 'WM_CLASS(STRING) = "desktop_window", "Caja"' | grep -q _NET_WM_WINDOW_TYPE_DESKTOP && return 0
  done
  return 1
}
wait_for caja_desktop_up 30 || fail "caja did not show its desktop window"

# caja reads icon places when it starts; set them through gio (it keeps every icon's place).
gio set "$desktop/report.pdf" metadata::caja-icon-position "64,100" || skip "gio metadata is not available"
gio set "$desktop/My Notes.txt" metadata::caja-icon-position "164,100"

start_shell_service "$tool"

expect_line backend
[ "$REPLY" = caja ] || fail "start-up chose '$REPLY', not caja"
ask hidden hidden
[ "$REPLY" = false ] || fail "icons read as hidden while caja draws them"
ask hide done
[ "$(gsettings get org.mate.background show-desktop-icons)" = false ] || fail "hiding did not switch caja's setting"
ask hidden hidden
[ "$REPLY" = true ] || fail "icons do not read as hidden after hiding"
ask show done
ask hidden hidden
[ "$REPLY" = false ] || fail "icons read as hidden after showing them"

expect_positions "64 100 $desktop/report.pdf" "164 100 $desktop/My Notes.txt"

echo "PASS: caja desktop shell"
