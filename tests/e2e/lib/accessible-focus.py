#!/usr/bin/python3
# Writes "role<TAB>name" of every object of the process whose id is the first argument that takes
# the focus, as a screen reader hears it (menu rows chosen with the arrow keys included), one line
# each, flushed at once, until ended. Popup menus are not among a program's windows on the bus:
# this is how their rows are read.
import sys

import pyatspi

pid = int(sys.argv[1])


def heard(event):
    try:
        if event.detail1 != 1 or event.source.get_process_id() != pid:
            return
        print(f"{event.source.getRoleName()}\t{event.source.name}", flush=True)
    except Exception:  # the object went away while being read
        pass


pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused", "object:state-changed:selected")
pyatspi.Registry.start()
