#!/usr/bin/env bash
# Drawing a fence where no compositing manager runs: a translucent overlay would cover the screen
# in black, so the overlay shows the desktop as it was, icons included, with the hint on top; a
# drag around an icon still gathers it.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
source "$(dirname "$0")/lib/shellservice.sh"
source "$(dirname "$0")/lib/draw.sh"
command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
command -v trayer >/dev/null || skip "trayer is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1280x800
wait_for_compositor
for pid in "${E2E_PIDS[@]}"; do
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = xcompmgr ] && kill "$pid"
done
wait_for "! xwininfo -root -tree | grep '\"xcompmgr\"' >/dev/null" 10 || fail "xcompmgr did not end"

start_desktop_with_icons
start_zandle_with_tray
begin_drawing
shown() {
  import -window root "$E2E_TMP/overlay.png" &&
    [ "$(pixel "$E2E_TMP/overlay.png" 640 400)" = "$(pixel "$DESKTOP_SHOT" 640 400)" ] &&
    icon_centred_at 178 131 "$E2E_TMP/overlay.png" && [ "$(bright_share "$E2E_TMP/overlay.png")" -lt 60 ]
}
wait_for shown 10 || fail "the overlay does not show the desktop beneath it with the hint:
$(pixel "$E2E_TMP/overlay.png" 640 400) against $(pixel "$DESKTOP_SHOT" 640 400), icon: $ICON_FOUND"
cp "$E2E_TMP/overlay.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-draw-no-compositor.png" 2>/dev/null || true

xdotool mousemove 100 80 mousedown 1
for step in 1 2 3 4; do
  sleep 0.05
  xdotool mousemove $((100 + 160 * step / 4)) $((80 + 140 * step / 4))
done
xdotool mouseup 1
wait_for '[ -z "$(overlay)" ]' 10 || fail "the overlay stayed after the drag"
storage_has_report() { ls "$XDG_DATA_HOME"/Zandle/FencedItems/*/report.pdf; }
wait_for storage_has_report 15 || fail "report.pdf was not gathered: $(cat "$(ZANDLE_DOC)")"
[ ! -e "$desktop/report.pdf" ] && [ -f "$desktop/My Notes.txt" ] || fail "the wrong files were gathered"
zandle_stop
echo "PASS"
