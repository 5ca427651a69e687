#!/usr/bin/python3
# Prints "role<TAB>name" for every named object a running program shows on the accessibility bus
# (AT-SPI), its windows, menus, dialogs and their buttons included; the program is the process
# whose id is the first argument. Prints nothing when the program is not on the bus.
import sys

import pyatspi


def walk(node, depth, out):
    if node is None or depth > 40 or len(out) > 20000:
        return
    try:
        name = node.name
        role = node.getRoleName()
        count = node.childCount
    except Exception:  # the object went away while being read
        return
    if name:
        out.append(f"{role}\t{name}")
    for i in range(min(count, 2000)):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        walk(app, 0, out)
    print("\n".join(out))


main()
