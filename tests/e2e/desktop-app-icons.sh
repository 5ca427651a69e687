#!/usr/bin/env bash
# The application switches the real desktop file manager's icons: with "hide the real desktop
# icons" set, launching Zandle ends pcmanfm's desktop, and quitting brings it back, with the
# accessibility bridge loaded beside the modules Zandle was started with.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
app="$ZANDLE_BUILD_DIR/Zandle/zandle"
[ -x "$app" ] || skip "zandle was not built"

start_xsession 1280x800

desktop_up() { has_pcmanfm_desktop; }

e2e_spawn pcmanfm --desktop --profile default
pcmanfm_pid=$!
wait_for desktop_up 15 || fail "pcmanfm did not show its desktop window"

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$XDG_DATA_HOME/Zandle/fences.json" <<'DOC'
{"version": 1, "fences": [], "settings": {"hasCompletedFirstRun": true, "hideRealDesktopIcons": true}}
DOC

GTK_MODULES=canberra-gtk-module env "${ZANDLE_LOCALE_UNSET[@]}" LANG="$ZANDLE_LANG" "$app" >"$E2E_TMP/zandle.log" 2>&1 &
app_pid=$!
E2E_PIDS+=("$app_pid")
wait_for '! desktop_up' 20 || fail "launching with hidden icons left pcmanfm's desktop: $(cat "$E2E_TMP/zandle.log")"
# With its desktop off pcmanfm ends, and a request to show the desktop that reached it while it
# was still ending would be lost: hiding returns only once it has ended, so quitting at once works.
kill -TERM "$app_pid"
wait "$app_pid" || fail "zandle did not quit cleanly: $(cat "$E2E_TMP/zandle.log")"
wait_for desktop_up 15 || fail "quitting did not bring pcmanfm's desktop back"
# pcmanfm was started again by Zandle and runs on its own: end it with the session.
for id in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ,); do
  pid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
  [ -n "$pid" ] && E2E_PIDS+=("$pid")
done
for id in $(pcmanfm_desktop_windows); do
  pid=$(xprop -id "$id" _NET_WM_PID | sed -n 's/.* = //p')
  tr '\0' '\n' <"/proc/$pid/environ" | grep -x 'GTK_MODULES=canberra-gtk-module:gail:atk-bridge' >/dev/null ||
    fail "the desktop Zandle brought back runs without the accessibility bridge"
done

echo "PASS: Zandle switches pcmanfm's desktop icons"
