#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# check_package.sh BUILD_DIR: builds the Debian package with CPack and checks its
# control data and contents (gzip instead of the release's xz, to keep the test short).
set -u
build=$1
command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is missing"; exit 77; }
command -v cpack >/dev/null || { echo "skipped: cpack is missing"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && cpack -G DEB -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
deb=$(ls "$tmp"/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no .deb made"; cat "$tmp/cpack.log"; exit 1; }
fail=0
info=$(dpkg-deb -I "$deb")
echo "$info" | grep -q "^ Package: tsr2$" || { echo "package name"; fail=1; }
echo "$info" | grep -q "^ Architecture: amd64$" || { echo "architecture"; fail=1; }
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
# Found by dpkg-shlibdeps from what the program links, and the plugins Qt loads at run time.
for d in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6help6 qt6-qpa-plugins libqt6sql6-sqlite libqt6svg6; do
    echo "$depends" | grep -q "$d" || { echo "Depends lacks $d: $depends"; fail=1; }
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/tsr2 ./usr/share/tsr2/TSR2.qch "./usr/share/tsr2/Pilot Chart Data/0101.pch" \
         ./usr/share/applications/org.tessaroute.tsr2.desktop ./usr/share/metainfo/org.tessaroute.tsr2.metainfo.xml \
         ./usr/share/mime/packages/org.tessaroute.tsr2.xml ./usr/share/icons/hicolor/256x256/apps/org.tessaroute.tsr2.png; do
    echo "$contents" | grep -qF "$f" || { echo "package lacks $f"; fail=1; }
done
[ $fail -ne 0 ] && { echo "$info"; exit 1; }
echo "$(basename "$deb"): $(du -h "$deb" | cut -f1); Depends: $depends"
