#!/usr/bin/env bash
# `cmake --install` into a fresh prefix (with a space in its path): the program, a valid desktop
# entry that starts the installed program, the icons and a valid metainfo file, all under one
# application id. The installed program runs its first run with nothing from the build tree, and
# the launch-at-login entry it writes runs the installed program too.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/install.sh"
source "$(dirname "$0")/lib/tray.sh"
require_install_tools
command -v trayer >/dev/null || skip "trayer is not installed"
command -v gio >/dev/null || skip "gio is not installed"

prefix="$E2E_TMP/Zandle prefix"
cmake --install "$ZANDLE_BUILD_DIR" --prefix "$prefix" >"$E2E_TMP/install.log" ||
  fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"
check_installed_files "$prefix"

# Nothing in the installed program points back at the build tree for its libraries.
! readelf -d "$prefix/bin/zandle" | grep -E 'R(UN)?PATH' || fail "the installed program keeps a library path"

start_xsession 1280x1024
wait_for_compositor
start_xembed_tray

first_run_installed "$prefix/bin/zandle"
import -window root "$E2E_TMP/installed.png"
cp "$E2E_TMP/installed.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-installed.png" 2>/dev/null || true

# A new install over the running program, as an upgrade does it, leaves it running a deleted file;
# the entry still names the installed program (its path is read when Zandle starts).
cp "$prefix/bin/zandle" "$prefix/bin/zandle.new"
mv "$prefix/bin/zandle.new" "$prefix/bin/zandle"
[[ $(readlink "/proc/$ZANDLE_PID/exe") == *" (deleted)" ]] || fail "the running program was not replaced"

# "开机自动启动" switched on in the settings window writes an entry that runs the installed program.
wait_for '[ -n "$(tray_icon)" ]' 20 || fail "no tray icon: $(cat "$E2E_TMP/zandle.log")"
read -r ix iy iw ih < <(window_geometry "$(tray_icon)")
settings_windows() { xdotool search --onlyvisible --name '^Zandle 设置$' 2>/dev/null || true; }
visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
before=$(visible_windows)
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || fail "the tray menu did not open"
xdotool key Up Up Up Return  # "设置…" is the third entry from the bottom
wait_for '[ -n "$(settings_windows)" ]' 10 || fail "no settings window: $(cat "$E2E_TMP/zandle.log")"
autostart="$XDG_CONFIG_HOME/autostart/zandle.desktop"
xdotool windowactivate --sync "$(settings_windows | head -1)" key space
wait_for "[ -f '$autostart' ]" 10 || fail "switching 开机自动启动 on wrote no entry: $(ls -R "$XDG_CONFIG_HOME")"
desktop-file-validate "$autostart" || fail "desktop-file-validate rejects $(cat "$autostart")"
[ "$(entry_value "$autostart" Exec)" = "\"$prefix/bin/zandle\"" ] ||
  fail "the autostart entry does not run the installed program: $(cat "$autostart")"
[ "$(entry_value "$autostart" Icon)" = "$APP_ID" ] || fail "the autostart entry's icon is not $APP_ID"
zandle_stop

# The menu entry starts the installed program, as a desktop's launcher would.
entry="$prefix/share/applications/$APP_ID.desktop"
[ "$(entry_value "$entry" Exec)" = "\"$prefix/bin/zandle\"" ] || fail "Exec is not the quoted program: $(cat "$entry")"
(cd / && in_zandle_locale gio launch "$entry") >>"$E2E_TMP/zandle.log" 2>&1 3>&-
launched() { pgrep -f -x "$prefix/bin/zandle" | head -1; }
wait_for '[ -n "$(launched)" ]' 20 || fail "gio launch started no installed zandle: $(cat "$E2E_TMP/zandle.log")"
pid=$(launched)
E2E_PIDS+=("$pid")
[ "$(readlink -f "/proc/$pid/exe")" = "$(readlink -f "$prefix/bin/zandle")" ] || fail "gio launched $(readlink -f "/proc/$pid/exe")"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the launched program shows no fence"
kill -TERM "$pid"
wait_for "! kill -0 $pid" 20 || fail "the launched program did not end on SIGTERM"

# The install manifest lists exactly what an uninstall removes; afterwards nothing is left.
manifest="$ZANDLE_BUILD_DIR/install_manifest.txt"
xargs -d '\n' rm -f <"$manifest"
[ -z "$(find "$prefix" -type f)" ] || fail "left after removing the manifest's files: $(find "$prefix" -type f)"
echo "PASS"
