#!/usr/bin/env bash
# Fences and pcmanfm's desktop under marco through the window manager's "show desktop".
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/showdesktop.sh"
show_desktop_test marco keeps
