#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every #include "..." of the sources points down the layers.

The table below is the layering of the folders (README "Layout", lowest first):
each folder may include its own files and those of the folders it lists, no other.
The core and the file I/O below it are plain C++: they include no Qt header
(<Q...>). A folder that holds sources but is not in the table, a cycle in the table
and a cycle among the includes themselves fail too, and so does a README whose
"Layout" section does not name every folder of the table and of the tree.

    python3 scripts/check_layers.py [--root DIR]

Prints one line per broken rule (file:line: the rule) and exits with 1 when there
is one; with 0 and a one-line summary otherwise. Build folders (build*), hidden
folders and data/ are not read.
"""

import argparse
import os
import re
import sys

FILEIO = ["fileio"]
CORE = FILEIO + ["navigation", "passage", "climate", "locations/store"]
QT_BASE = CORE + ["settings", "ui", "map"]

# folder: the folders it may include, in layer order (lowest first).
LAYERS = {
    "fileio": [],
    "navigation": ["fileio"],
    "passage": ["fileio", "navigation"],
    "climate": ["fileio", "navigation", "passage"],
    "locations/store": ["fileio", "navigation", "passage"],
    "settings": CORE,
    "ui": CORE + ["settings"],
    "map": CORE + ["settings", "ui"],
    "interchange": CORE + ["settings"],
    "gps": QT_BASE,
    "locations": QT_BASE,
    "reports": QT_BASE + ["interchange"],
    "dialogs": QT_BASE + ["interchange"],
    "app": QT_BASE + ["interchange", "gps", "locations", "reports", "dialogs"],
    "cli": QT_BASE + ["interchange", "gps", "locations", "reports", "dialogs", "app"],
    # Data builders: everything below the windows.
    "tools": CORE + ["settings", "map"],
    # Tests and benchmarks exercise every layer.
    "tests": QT_BASE + ["interchange", "gps", "locations", "reports", "dialogs", "app", "cli", "tools"],
    "bench": QT_BASE + ["interchange", "gps", "locations", "reports", "dialogs", "app", "cli", "tools"],
}
# Plain C++ folders: no Qt header.
NO_QT = set(CORE)

SOURCE_EXTENSIONS = (".h", ".hpp", ".c", ".cc", ".cpp")
SKIPPED_TOP = {"data"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)|^Qt[A-Z]")


def folder_of(path):
    """The table's folder holding `path` (relative, with /), or None."""
    best = None
    for folder in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def table_cycle():
    """A cycle in LAYERS as a list of folders, or None."""
    state = {}

    def visit(f, stack):
        state[f] = 1
        for g in LAYERS.get(f, []):
            if g == f:
                continue
            if state.get(g) == 1:
                return stack[stack.index(g):] + [g] if g in stack else [f, g]
            if g not in state:
                found = visit(g, stack + [g])
                if found:
                    return found
        state[f] = 2
        return None

    for f in LAYERS:
        if f not in state:
            found = visit(f, [f])
            if found:
                return found
    return None


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames
                           if not d.startswith(".") and not d.startswith("build") and d not in SKIPPED_TOP]
        else:
            dirnames[:] = [d for d in dirnames if not d.startswith(".")]
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXTENSIONS):
                yield (name if rel_dir == "." else rel_dir + "/" + name)


def included_folder(root, including, target):
    """The table's folder of an include "target" written in `including`, or None when
    it is not a file of the tree (a generated file, a system header)."""
    candidates = [target, os.path.normpath(os.path.join(os.path.dirname(including), target)).replace(os.sep, "/")]
    for c in candidates:
        if os.path.isfile(os.path.join(root, c)):
            return folder_of(c)
    # Not in the tree (yet): judge by its first folder, as the build would find it.
    return folder_of(target) if "/" in target else None


def check(root):
    problems = []
    cycle = table_cycle()
    if cycle:
        problems.append("scripts/check_layers.py: the layer table has a cycle: " + " -> ".join(cycle))
    edges = {}  # (from, to) -> first "file:line"
    for path in sources(root):
        here = folder_of(path)
        if here is None:
            top = path.split("/")[0] if "/" in path else "."
            problems.append(f"{path}:1: folder '{top}' is not in the layer table of scripts/check_layers.py")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, target = m.groups()
                where = f"{path}:{number}"
                if kind == "<":
                    if here in NO_QT and QT_HEADER.match(target):
                        problems.append(f"{where}: {here}/ is plain C++ and includes the Qt header <{target}>")
                    continue
                there = included_folder(root, path, target)
                if there is None or there == here:
                    continue
                edges.setdefault((here, there), where)
                if there not in LAYERS[here]:
                    problems.append(f"{where}: {here}/ may not include {there}/ (\"{target}\"); "
                                    f"{here}/ may include: {', '.join(LAYERS[here]) or 'nothing else'}")
    # A cycle among the includes as they are (the table forbids them, but say so plainly).
    graph = {}
    for (a, b) in edges:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(f, stack):
        state[f] = 1
        for g in sorted(graph.get(f, ())):
            if state.get(g) == 1:
                return stack[stack.index(g):] + [g]
            if g not in state:
                found = visit(g, stack + [g])
                if found:
                    return found
        state[f] = 2
        return None

    for f in sorted(graph):
        if f not in state:
            found = visit(f, [f])
            if found:
                steps = [f"{a}/ -> {b}/ ({edges[(a, b)]})" for a, b in zip(found, found[1:])]
                problems.append("include cycle between folders: " + "; ".join(steps))
                break
    problems += readme_problems(root)
    return problems, len(edges)


def readme_problems(root):
    """The README's layout section must name every folder of the table and every
    top-level folder of the tree, so that the two say the same."""
    readme = os.path.join(root, "README.md")
    if not os.path.isfile(readme):
        return []
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    start = text.find("## Layout")
    if start < 0:
        return ["README.md:1: there is no \"## Layout\" section"]
    end = text.find("\n## ", start + 1)
    section = text[start:end if end > 0 else len(text)]
    line = text[:start].count("\n") + 1
    names = set(LAYERS)
    names |= {d for d in os.listdir(root)
              if os.path.isdir(os.path.join(root, d)) and not d.startswith(".") and not d.startswith("build")}
    return [f"README.md:{line}: the layout table does not name `{n}/`" for n in sorted(names)
            if f"`{n}/`" not in section]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    problems, edge_count = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} problem(s) with the layering", file=sys.stderr)
        return 1
    print(f"check_layers: {edge_count} folder edges, all pointing down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
