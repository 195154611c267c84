#!/usr/bin/python3
"""Reads an application's accessibility tree over AT-SPI, as a screen reader reads it, and
prints it as JSON: one object per node with its role, name, description, states, its text
(through the text interface, whole) and, for a table, its rows and columns and each cell's
place. Nodes that are not showing are kept with "showing": false, so a reader can tell what a
screen reader would skip.
    a11y-tree.py <process id> [--wait-for TEXT] [--timeout SECONDS]
    a11y-tree.py <process id> --notifications
--wait-for reads the tree again until some node's name or text holds TEXT (the app's bridge
answers while its event loop runs, so a screen that is still filling is read again, never
waited for by the clock alone). Exit status 0 with the tree on stdout; 1 when the application
never showed on the bus or the text never came, with the reason on stderr.
--notifications instead prints "listening" once it listens, then one JSON line for each
notification of the application that shows (what a screen reader speaks as it appears), until
it is stopped."""
import json
import sys
import time

import pyatspi

# Deeper than any screen of the app; a cycle in a broken tree stops here.
MOST_DEPTH = 200
# More nodes than any screen has: a runaway tree is cut, and says so.
MOST_NODES = 200_000


def states_of(node):
    states = node.getState()
    names = []
    for state in ("showing", "visible", "focusable", "focused", "enabled", "sensitive",
                  "editable", "read_only", "checkable", "checked", "selectable", "multi_line",
                  "invalid"):
        value = getattr(pyatspi, "STATE_" + state.upper(), None)
        if value is not None and states.contains(value):
            names.append(state)
    return names


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    count = text.characterCount
    return text.getText(0, count) if count > 0 else ""


def table_of(node):
    try:
        table = node.queryTable()
    except NotImplementedError:
        return None
    return {"rows": table.nRows, "columns": table.nColumns}


def cell_of(node):
    try:
        cell = node.queryTableCell()
    except (NotImplementedError, AttributeError):
        return None
    try:
        row, column = cell.position
    except Exception:  # the cell interface is there, its place is not
        return None
    return {"row": row, "column": column}


def walk(root):
    nodes = []
    # Depth first, in child order: the order a screen reader reads in.
    stack = [(root, 0, -1, None)]
    while stack and len(nodes) < MOST_NODES:
        node, depth, parent, place = stack.pop()
        if node is None:
            continue
        try:
            entry = {
                "index": len(nodes),
                "parent": parent,
                "depth": depth,
                "role": node.getRoleName(),
                "name": node.name or "",
                "description": node.description or "",
                "states": states_of(node),
            }
            text = text_of(node)
            if text is not None:
                entry["text"] = text
            table = table_of(node)
            if table is not None:
                entry["table"] = table
            cell = cell_of(node) or place
            if cell is not None:
                entry["cell"] = cell
            count = node.childCount
        except Exception as e:  # a node gone while it was read
            nodes.append({"index": len(nodes), "parent": parent, "depth": depth, "role": "gone",
                          "name": "", "description": str(e), "states": []})
            continue
        nodes.append(entry)
        entry["children"] = count
        if depth >= MOST_DEPTH:
            continue
        table = None
        if "table" in entry:
            try:
                table = node.queryTable()
            except NotImplementedError:
                pass
        for i in reversed(range(count)):
            try:
                # A table's cells by their place in it, as a reader asks the table.
                at = ({"row": table.getRowAtIndex(i), "column": table.getColumnAtIndex(i)}
                      if table is not None else None)
                stack.append((node.getChildAtIndex(i), depth + 1, entry["index"], at))
            except Exception:
                pass
    return nodes


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def simple(text):
    return " ".join(text.split())


def holds(nodes, wanted):
    # Blanks compared as one space, as the texts a window shows are compared.
    wanted = simple(wanted)
    return any(wanted in simple(n["name"]) or wanted in simple(n.get("text", "")) for n in nodes)


def listen(pid):
    def shown(event):
        try:
            source = event.source
            if not event.detail1 or source.get_process_id() != pid:
                return
            if source.getRole() != pyatspi.ROLE_NOTIFICATION:
                return
            print(json.dumps({"name": source.name or ""}, ensure_ascii=False), flush=True)
        except Exception:  # the notification went before it was read
            pass
    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(args[0])
    if args[1:] == ["--notifications"]:
        return listen(pid)
    wanted = None
    timeout = 60.0
    rest = args[1:]
    while rest:
        flag = rest.pop(0)
        if flag == "--wait-for":
            wanted = rest.pop(0)
        elif flag == "--timeout":
            timeout = float(rest.pop(0))
        else:
            print("unknown argument " + flag, file=sys.stderr)
            return 2
    end = time.monotonic() + timeout
    while True:
        app = application(pid)
        nodes = walk(app) if app is not None else []
        if app is not None and (wanted is None or holds(nodes, wanted)):
            json.dump({"nodes": nodes, "cut": len(nodes) >= MOST_NODES}, sys.stdout, ensure_ascii=False)
            return 0
        if time.monotonic() > end:
            why = ("process %d never showed on the accessibility bus" % pid if app is None
                   else "no node holds %r" % wanted)
            print(why, file=sys.stderr)
            return 1
        # Asks again: each read is a round of calls the app answers from its event loop.
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
