#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# check_install.sh BUILD_DIR: installs the build into a temporary prefix and runs it there.
set -u
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

cmake --install "$build" --prefix "$tmp/usr" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }

for f in bin/tsr2 share/tsr2/TSR2.qch share/tsr2/TSR2.qhc share/tsr2/CSHelp.txt share/tsr2/WMM.COF share/tsr2/NoName.VP \
         "share/tsr2/Pilot Chart Data/0101.pch" "share/tsr2/Pilot Chart Data/0512.pch" "share/tsr2/Pilot Chart Data/DATA.txt" \
         "share/tsr2/Pilot Chart Data/0101.current-origin" "share/tsr2/Tropical Cyclones/climatology.bin" \
         "share/tsr2/Tropical Cyclones/tracks.bin" "share/tsr2/Tropical Cyclones/DATA.txt" \
         share/tsr2/Maps/TGWorld.lyr share/applications/org.tessaroute.tsr2.desktop \
         share/metainfo/org.tessaroute.tsr2.metainfo.xml share/mime/packages/org.tessaroute.tsr2.xml \
         share/icons/hicolor/scalable/apps/org.tessaroute.tsr2.svg share/icons/hicolor/48x48/apps/org.tessaroute.tsr2.png \
         share/icons/hicolor/256x256/apps/org.tessaroute.tsr2.png \
         share/icons/hicolor/scalable/mimetypes/org.tessaroute.tsr2-passage.svg \
         share/icons/hicolor/32x32/mimetypes/org.tessaroute.tsr2-profile.png share/doc/tsr2/README.md; do
    [ -e "$tmp/usr/$f" ] || { echo "not installed: $f"; fail=1; }
done
ls "$tmp/usr/share/tsr2/Sample Passages/"*.TR2 >/dev/null 2>&1 || { echo "no sample passages installed"; fail=1; }
[ $fail -ne 0 ] && exit 1

# The installed program finds its data beside itself: nothing may point it elsewhere.
run() {
    local prefix=$1
    env -u TSR2_DATA_DIR TSR2_CONFIG="$tmp/settings.ini" QT_QPA_PLATFORM=offscreen \
        "$prefix/bin/tsr2" simulate "$prefix/share/tsr2/Sample Passages/Newport to Bermuda.TR2"
}
out=$(run "$tmp/usr" 2>&1) || { echo "installed tsr2 simulate failed:"; echo "$out"; exit 1; }
echo "$out" | grep -q "Elapsed Time" || { echo "no instant report from the installed program:"; echo "$out"; exit 1; }

# A moved tree keeps working.
mv "$tmp/usr" "$tmp/moved"
out2=$(run "$tmp/moved" 2>&1) || { echo "moved tsr2 simulate failed:"; echo "$out2"; exit 1; }
# The first line names the passage file by its (moved) path; the rest must agree.
[ "$(echo "$out" | tail -n +2)" = "$(echo "$out2" | tail -n +2)" ] || {
    echo "the moved tree sails differently"; diff <(echo "$out") <(echo "$out2"); exit 1; }
echo "installed and moved trees sail the sample passage"
