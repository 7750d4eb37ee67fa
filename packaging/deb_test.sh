#!/usr/bin/env bash
# Builds the .deb and checks that it depends on the Qt libraries the program links and holds the
# executable, the desktop entry and the AppStream metadata.
set -euo pipefail
build=$1
app_id=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
contents=$(dpkg-deb -c "$deb")
echo "Depends: $depends"
status=0
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
    grep -q "\b$library\b" <<<"$depends" || { echo "missing dependency: $library" >&2; status=1; }
done
for file in ./usr/bin/rcbeam "./usr/share/applications/$app_id.desktop" \
    "./usr/share/metainfo/$app_id.metainfo.xml"; do
    grep -q " $file\$" <<<"$contents" || { echo "missing from the package: $file" >&2; status=1; }
done
exit $status
