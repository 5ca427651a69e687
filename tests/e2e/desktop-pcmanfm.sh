#!/usr/bin/env bash
# The desktop shell service against a real pcmanfm drawing the desktop under Xvfb + openbox: the
# backend is chosen from the desktop window (at start-up and when the desktop window appears), the
# icons switch ends and restarts pcmanfm's desktop and returns once it has, and icon places stored by pcmanfm are read back
# as desktop paths in top-left coordinates of the right monitor.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
tool="$ZANDLE_BUILD_DIR/Platform/DesktopShell/zandle-desktop-shell"
[ -x "$tool" ] || skip "zandle-desktop-shell was not built"

start_xsession 1280x800
desktop="$HOME/Desktop"
touch "$desktop/report.pdf" "$desktop/My Notes.txt"

has_desktop() { has_pcmanfm_desktop; }
# A pcmanfm started by the service runs on its own; remember it for the clean-up.
remember_pcmanfm() {
  local id pid
  for id in $(pcmanfm_desktop_windows); do
    pid=$(xprop -id "$id" _NET_WM_PID | sed -n 's/.* = //p')
    [ -n "$pid" ] && E2E_PIDS+=("$pid")
  done
  return 0
}

start_service() { start_shell_service "$tool"; }

# Started before any desktop exists, the service has nothing to drive ...
start_service
expect_line backend
[ "$REPLY" = none ] || fail "with no desktop window the backend is '$REPLY', not none"

# ... and switches to pcmanfm once its desktop window appears.
e2e_spawn pcmanfm --desktop --profile default
wait_for has_desktop 15 || fail "pcmanfm did not show its desktop window"
expect_line switched
[ "$REPLY" = pcmanfm ] || fail "after pcmanfm started the service switched to '$REPLY'"
ask hidden hidden
[ "$REPLY" = false ] || fail "icons read as hidden while pcmanfm draws them"

# Each switch answers once it has happened: what is read right after it is already true.
ask hide done
! has_desktop || fail "hiding the icons returned while pcmanfm's desktop window was still there"
ask hidden hidden
[ "$REPLY" = true ] || fail "icons do not read as hidden right after hiding"
ask backend backend
[ "$REPLY" = pcmanfm ] || fail "the backend changed to '$REPLY' when pcmanfm's desktop went away"

# pcmanfm reads its places only when it starts: write them while its desktop is off.
items="$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf"
mkdir -p "$(dirname "$items")"
cat >"$items" <<'CONF'
[*]
wallpaper_mode=color

[report.pdf]
x=120
y=100

[My Notes.txt]
x=300
y=44

[gone.txt]
x=5
y=5

[..]
x=7
y=7
CONF

ask show done
has_desktop || fail "showing the icons returned before pcmanfm's desktop came back"
remember_pcmanfm
ask hidden hidden
[ "$REPLY" = false ] || fail "icons read as hidden right after showing them"

# A fresh start chooses pcmanfm from its desktop window by itself.
[ "$(echo backend | "$tool" | tail -n 1)" = "backend pcmanfm" ] || fail "start-up did not choose pcmanfm"

# Stored item corners come back as the centres of the icon images, where the screen shows them.
expect_positions "178 131 $desktop/report.pdf" "358 75 $desktop/My Notes.txt"
shot="$E2E_TMP/desktop.png"
both_drawn() { import -window root "$shot" && icon_centred_at 178 131 "$shot" && icon_centred_at 358 75 "$shot"; }
wait_for both_drawn 10 || { both_drawn || fail "an icon image is not centred where its position was read: $ICON_FOUND"; }

echo "PASS: pcmanfm desktop shell"
