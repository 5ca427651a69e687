#!/usr/bin/env bash
# The clean desktop survives Zandle being killed: pcmanfm ends with its desktop, so after kill -9
# and a new start nothing on screen says whose icons were switched off. Zandle keeps that in its own
# state file, and quitting the new instance still brings pcmanfm's desktop back.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
[ -x "$ZANDLE_BIN" ] || skip "zandle was not built"

start_xsession 1280x800
state="$HOME/.local/state/Zandle/desktop-icons"

e2e_spawn pcmanfm --desktop --profile default
pcmanfm_pid=$!
wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$(ZANDLE_DOC)" <<'DOC'
{"version": 1, "fences": [], "settings": {"hideRealDesktopIcons": true}}
DOC

zandle_start
wait_for '! has_pcmanfm_desktop' 20 || fail "launching with hidden icons left pcmanfm's desktop: $(cat "$E2E_TMP/zandle.log")"
grep -qx 'backend=pcmanfm' "$state" || fail "no record of the hidden pcmanfm desktop in $state"
! grep -q pcmanfm "$(ZANDLE_DOC)" || fail "the record went into the document"
wait_for "[ ! -e /proc/$pcmanfm_pid ] || grep -q '^[^ ]* ([^)]*) Z' /proc/$pcmanfm_pid/stat" 10 ||
  fail "pcmanfm did not end with its desktop"

kill -9 "$ZANDLE_PID"
wait "$ZANDLE_PID" 2>/dev/null || true

zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the restarted Zandle showed no fence: $(cat "$E2E_TMP/zandle.log")"
! has_pcmanfm_desktop || fail "the restart brought the desktop icons back although they are to stay hidden"

zandle_stop
wait_for has_pcmanfm_desktop 15 || fail "quitting the restarted Zandle did not bring pcmanfm's desktop back"
[ ! -e "$state" ] || fail "the record stayed after the desktop came back: $(cat "$state")"
for id in $(pcmanfm_desktop_windows); do
  pid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
  [ -n "$pid" ] && E2E_PIDS+=("$pid")
done

echo "PASS: the clean desktop with pcmanfm survives kill -9, and quitting brings the desktop back"
