# A real XEmbed system tray (trayer) for the tests of Zandle's tray icon. Sourced after xsession.sh.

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
