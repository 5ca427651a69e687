#!/usr/bin/env bash
# The tray icon under a StatusNotifierItem host (xfce4-panel's status tray on a private session
# bus): the item is registered, a left click opens the menu, and "新建空围栏" chosen with the
# keyboard adds a fence "新围栏".
source "$(dirname "$0")/lib/xsession.sh"
command -v xfce4-panel >/dev/null || skip "xfce4-panel is not installed"
command -v dbus-launch >/dev/null || skip "dbus-launch is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
xfconfd=$(ls /usr/lib/*/xfce4/xfconf/xfconfd 2>/dev/null | head -1)
[ -x "$xfconfd" ] || skip "xfconfd is not installed"
start_xsession 1024x768
wait_for_compositor

# One panel along the top holding only the status tray.
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
# A private session bus, ended with the test; no accessibility bus or virtual file system.
export NO_AT_BRIDGE=1 GIO_USE_VFS=local
eval "$(dbus-launch --sh-syntax)"
E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
e2e_spawn "$xfconfd"
e2e_spawn xfce4-panel --disable-wm-check
watcher_items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null
}
wait_for watcher_items 20 || skip "xfce4-panel offers no StatusNotifierItem host here"

zandle_start
wait_for "grep -q '\"hasCompletedFirstRun\": true' '$(ZANDLE_DOC)'" 30 || fail "no saved first-run document"
wait_for 'watcher_items | grep StatusNotifierItem >/dev/null' 20 || fail "Zandle registered no StatusNotifierItem"
! grep -q 'no system tray' "$E2E_TMP/zandle.log" || fail "reported no tray although a host runs"

# The panel shows the item as its only icon, at its left end.
panel=$(xdotool search --onlyvisible --classname '^xfce4-panel$' | head -1)
[ -n "$panel" ] || fail "no panel window"
read -r px py pw ph < <(window_geometry "$panel")
# The mean colour of the icon's square is our blue; the bare panel is grey.
icon_is_blue() {
  read -r r g b < <(import -window root png:- | convert - -crop "20x20+$((px + 2))+$((py + ph / 2 - 10))" \
    -scale 1x1 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
  [ -n "$b" ] && [ "$b" -gt $((r + 40)) ]
}
wait_for icon_is_blue 20 || fail "the icon is not drawn in the panel"

visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
before=$(visible_windows)
xdotool mousemove $((px + 12)) $((py + ph / 2)) click 1
wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || fail "a left click opened no menu"
menu=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
import -window root "$E2E_TMP/sni-menu.png"
cp "$E2E_TMP/sni-menu.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-sni-menu.png" 2>/dev/null || true
xdotool key Down Return
wait_for "! visible_windows | grep -x $menu >/dev/null" 10 || fail "the menu stayed open"
wait_for "grep -q '\"title\": \"新围栏\"' '$(ZANDLE_DOC)'" 10 || fail "no 新围栏 saved: $(cat "$(ZANDLE_DOC)")"

# A right click shows the same menu as the host draws it from the exported entries.
all_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort || true; }
before=$(all_windows)
xdotool mousemove $((px + 12)) $((py + ph / 2)) click 3
wait_for '[ -n "$(comm -13 <(echo "$before") <(all_windows))" ]' 10 || fail "a right click opened no menu"
sleep 0.5
import -window root "$E2E_TMP/sni-host-menu.png"
cp "$E2E_TMP/sni-host-menu.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-sni-host-menu.png" 2>/dev/null || true
xdotool key Down Return
wait_for "[ \"\$(grep -c '\"title\": \"新围栏\"' '$(ZANDLE_DOC)')\" -eq 2 ]" 10 || fail "the host's menu made no second 新围栏"
zandle_stop
echo "PASS"
