# The trays the tests of Zandle's tray icon run beside: a real XEmbed system tray (trayer) and a
# StatusNotifierItem host (xfce4-panel). Sourced after xsession.sh.

# Starts trayer at the top right of the screen and waits for its panel.
start_xembed_tray() {
  e2e_spawn trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false --tint 0x333333
  wait_for "xdotool search --classname '^panel\$'" 10 || fail "trayer did not start"
}

# Zandle's icon embedded in the tray: a visible window of class Zandle named "Zandle".
tray_icon() {
  local w
  for w in $(xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = Zandle ] && { echo "$w"; return; }
  done
}

# ---- A StatusNotifierItem host: xfce4-panel's status tray on a private session bus ----

# Skips the test where the host's programs are missing.
require_status_notifier_host() {
  command -v xfce4-panel >/dev/null || skip "xfce4-panel is not installed"
  command -v dbus-launch >/dev/null || skip "dbus-launch is not installed"
  XFCONFD=$(ls /usr/lib/*/xfce4/xfconf/xfconfd 2>/dev/null | head -1)
  [ -x "$XFCONFD" ] || skip "xfconfd is not installed"
}

# The items the host's watcher lists, as dbus-send prints them.
watcher_items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null
}

# Starts one panel along the top holding only the status tray, on a session bus of the test's own
# (ended with the test; no accessibility bus or virtual file system), and waits for its watcher.
# Call after start_xsession.
start_status_notifier_host() {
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
  export NO_AT_BRIDGE=1 GIO_USE_VFS=local
  eval "$(dbus-launch --sh-syntax)"
  E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
  e2e_spawn "$XFCONFD"
  e2e_spawn xfce4-panel --disable-wm-check
  wait_for watcher_items 20 || skip "xfce4-panel offers no StatusNotifierItem host here"
}

# "x y width height" of the host's panel.
status_panel_geometry() {
  local panel
  panel=$(xdotool search --onlyvisible --classname '^xfce4-panel$' 2>/dev/null | head -1)
  [ -n "$panel" ] && window_geometry "$panel"
}

# Whether the panel shows Zandle's icon at its left end: the mean colour of the icon's square is
# our blue; the bare panel is grey.
status_icon_drawn() {
  local px py pw ph r g b
  read -r px py pw ph < <(status_panel_geometry) || return 1
  read -r r g b < <(import -window root png:- | convert - -crop "20x20+$((px + 2))+$((py + ph / 2 - 10))" \
    -scale 1x1 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
  [ -n "$b" ] && [ "$b" -gt $((r + 40)) ]
}

# The bus name of the item the process $ZANDLE_PID registered with the watcher, if any.
zandle_status_item() {
  local item name pid
  for item in $(watcher_items | grep -o '"[^"]*/StatusNotifierItem"' | tr -d '"'); do
    name=${item%%/*}
    pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | sed -n 's/^ *uint32 //p')
    [ "$pid" = "$ZANDLE_PID" ] && { echo "$name"; return; }
  done
}

# The rows of the menu Zandle's item exports to the host (com.canonical.dbusmenu), one a line in
# order, a submenu's rows after its own row, separators left out: the label, then a tab and the
# keys of its shortcut ("Control+Alt+N") where it shows one.
exported_menu_rows() {
  local name path
  name=$(zandle_status_item)
  [ -n "$name" ] || return 1
  path=$(dbus-send --session --print-reply --dest="$name" /StatusNotifierItem org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierItem string:Menu 2>/dev/null | sed -n 's/.*object path "\(.*\)"/\1/p')
  [ -n "$path" ] || return 1
  dbus-send --session --print-reply --dest="$name" "$path" com.canonical.dbusmenu.GetLayout \
    int32:0 int32:-1 array:string: 2>/dev/null | awk '
    function quoted(line) { sub(/^[^"]*"/, "", line); sub(/"[^"]*$/, "", line); return line }
    function flush() { if (label != "") print label (keys != "" ? "\t" keys : ""); label = keys = "" }
    /^ *int32 [0-9]+$/ { flush(); next }  # each row starts with its id
    /^ *string "label"$/ { want = "label"; next }
    /^ *string "shortcut"$/ { want = "keys"; next }
    want == "label" && /string "/ { label = quoted($0); want = ""; next }
    want == "keys" && /string "/ { keys = keys (keys != "" ? "+" : "") quoted($0); next }
    want == "keys" && /^ *\)$/ { want = "" }
    END { flush() }'
}
