#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The layering check passes on the tree and names each planted fault in a copy of it.

    test_check_layers.py SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
CHECK = os.path.join(SOURCE, "scripts", "check_layers.py")
failures = []


def run(root):
    r = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def expect(condition, what, output):
    if not condition:
        failures.append(f"{what}\n--- output ---\n{output}")


def copy_tree(to):
    def skipped(folder, names):
        top = os.path.abspath(folder) == SOURCE
        return [n for n in names
                if n.startswith(".") or (top and (n.startswith("build") or n in ("data", "help", "desktop")))]
    shutil.copytree(SOURCE, to, ignore=skipped)


def plant(root, path, line):
    """Adds `line` after the first line of `path`; returns the line's number (1-based)."""
    full = os.path.join(root, path)
    with open(full, encoding="utf-8") as f:
        lines = f.readlines()
    lines.insert(1, line + "\n")
    with open(full, "w", encoding="utf-8") as f:
        f.writelines(lines)
    return 2


# The tree as it is.
code, out = run(SOURCE)
expect(code == 0, "the clean tree should pass", out)

cases = [
    # (what, file, planted line, texts the report must hold)
    ("a dialog including the main window", "dialogs/PreferencesDialog.cpp", '#include "app/MainWindow.h"',
     ["dialogs/PreferencesDialog.cpp:2", "dialogs/ may not include app/"]),
    ("the core including a Qt header", "passage/Passage.cpp", "#include <QString>",
     ["passage/Passage.cpp:2", "<QString>"]),
    ("the map including the main window: upward, and a cycle with app/ -> map/", "map/MapView.cpp",
     '#include "app/MainWindow.h"', ["map/MapView.cpp:2", "map/ may not include app/", "include cycle"]),
    ("the file I/O including the core", "fileio/SafeFiles.cpp", '#include "navigation/Geodesy.h"',
     ["fileio/SafeFiles.cpp:2", "fileio/ may not include navigation/"]),
]
for what, path, line, texts in cases:
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "tree")
        copy_tree(root)
        code, out = run(root)
        expect(code == 0, f"{what}: the unchanged copy should pass", out)
        plant(root, path, line)
        code, out = run(root)
        expect(code == 1, f"{what}: the check should fail", out)
        for t in texts:
            expect(t in out, f"{what}: the report should name {t!r}", out)

# A folder of the tree that the README's layout table does not name.
with tempfile.TemporaryDirectory() as tmp:
    root = os.path.join(tmp, "tree")
    copy_tree(root)
    os.makedirs(os.path.join(root, "routing"))
    code, out = run(root)
    expect(code == 1 and "README.md:" in out and "`routing/`" in out,
           "a folder missing from the README's layout: the check should fail and name it", out)

# Both faults of one copy are reported, not only the first.
with tempfile.TemporaryDirectory() as tmp:
    root = os.path.join(tmp, "tree")
    copy_tree(root)
    plant(root, "reports/ReportWindow.cpp", '#include "app/MainWindow.h"')
    plant(root, "climate/PilotChart.cpp", "#include <QtCore/QFile>")
    code, out = run(root)
    expect(code == 1, "two faults: the check should fail", out)
    for t in ["reports/ReportWindow.cpp:2", "climate/PilotChart.cpp:2", "<QtCore/QFile>"]:
        expect(t in out, f"two faults: the report should name {t!r}", out)

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
