#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# check_desktop.sh SOURCE_DIR ICON_DIR: the launcher, metainfo, MIME types and icons.
set -u
src=$1
icons=$2
fail=0
skipped=()

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$src/org.tessaroute.tsr2.desktop" 2>&1) || { echo "desktop-file-validate: $out"; fail=1; }
    # Hints are advice; anything else it prints is a fault.
    if echo "$out" | grep -v ': hint: ' | grep -q .; then echo "desktop-file-validate: $out"; fail=1; fi
else
    skipped+=("desktop-file-validate is missing (Debian package desktop-file-utils)")
fi

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$src/org.tessaroute.tsr2.metainfo.xml" || fail=1
    # The metainfo must launch the desktop file we ship.
    grep -q '<launchable type="desktop-id">org.tessaroute.tsr2.desktop</launchable>' "$src/org.tessaroute.tsr2.metainfo.xml" || {
        echo "metainfo does not launch org.tessaroute.tsr2.desktop"; fail=1; }
else
    skipped+=("appstreamcli is missing (Debian package appstream)")
fi

# The MIME types: the desktop's own database compiler reads them, and a passage or a
# profile is recognised whatever the case of its extension.
if command -v update-mime-database >/dev/null; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    mkdir -p "$tmp/mime/packages"
    cp "$src/org.tessaroute.tsr2.xml" "$tmp/mime/packages/"
    if ! XDG_DATA_DIRS="$tmp" XDG_DATA_HOME="$tmp" update-mime-database "$tmp/mime" 2>"$tmp/err" || [ -s "$tmp/err" ]; then
        echo "update-mime-database:"; cat "$tmp/err"; fail=1
    fi
    for want in "application/x-tessaroute-passage:\*.tr2" "application/x-tessaroute-legacy-passage:\*.psg" \
                "application/x-tessaroute-vessel-profile:\*.vp"; do
        grep -q "$want" "$tmp/mime/globs" || { echo "glob $want missing"; fail=1; }
    done
    grep -q "application/x-tessaroute-passage org.tessaroute.tsr2-passage" "$tmp/mime/icons" 2>/dev/null ||
        grep -q "application/x-tessaroute-passage:org.tessaroute.tsr2-passage" "$tmp/mime/icons" || {
        echo "passage icon not named"; fail=1; }
    # Every type the launcher opens is one we define.
    for t in $(sed -n 's/^MimeType=//p' "$src/org.tessaroute.tsr2.desktop" | tr ';' ' '); do
        grep -q "\"$t\"" "$src/org.tessaroute.tsr2.xml" || { echo "launcher names unknown type $t"; fail=1; }
    done
else
    skipped+=("update-mime-database is missing (Debian package shared-mime-info)")
fi

# Icons: every size rendered, square and of that size.
for size in 16 24 32 48 64 128 256; do
    for name in org.tessaroute.tsr2 org.tessaroute.tsr2-passage org.tessaroute.tsr2-profile; do
        f="$icons/${size}x${size}/$name.png"
        [ -s "$f" ] || { echo "missing $f"; fail=1; continue; }
        file "$f" | grep -q "PNG image data, $size x $size" || { echo "$f: $(file -b "$f")"; fail=1; }
    done
done

for s in "${skipped[@]}"; do echo "skipped: $s"; done
[ $fail -ne 0 ] && exit 1
[ ${#skipped[@]} -ge 3 ] && exit 77
echo "desktop files valid"
exit 0
