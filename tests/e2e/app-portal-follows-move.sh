#!/usr/bin/env bash
# A portal's folder moved to another folder on the same volume while Zandle runs: the portal
# follows it, and the saved folder reference names the new place.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor

zandle_start
wait_for "grep -q '\"fallbackPath\": \"$HOME/Desktop\"' '$(ZANDLE_DOC)'" 30 ||
  fail "the first fence does not mirror the Desktop: $(cat "$(ZANDLE_DOC)")"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the 桌面 fence window did not appear"

mkdir -p "$HOME/Archive/2026"
mv "$HOME/Desktop" "$HOME/Archive/2026/Old Desktop"
wait_for "grep -q '\"fallbackPath\": \"$HOME/Archive/2026/Old Desktop\"' '$(ZANDLE_DOC)'" 30 ||
  fail "the portal did not follow its folder: $(grep fallbackPath "$(ZANDLE_DOC)")"

# Still bound after a restart.
zandle_stop
zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the fence did not come back"
grep -q "\"fallbackPath\": \"$HOME/Archive/2026/Old Desktop\"" "$(ZANDLE_DOC)" ||
  fail "the moved folder was forgotten: $(grep fallbackPath "$(ZANDLE_DOC)")"
zandle_stop
