#!/usr/bin/env bash
# Builds the .deb and checks what an engineer's machine gets from it: dependencies on the Qt
# libraries the program links, the executable, desktop entry, metadata, manual page, copyright
# and changelog; an icon name that Debian's default theme resolves; the metadata's newest
# release being this version; and, where lintian is installed, no lintian tag at all.
set -euo pipefail
build=$1
app_id=$2
version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/*.deb)
dpkg-deb -x "$deb" "$out/root"
status=0
fail() { echo "$*" >&2; status=1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libc6; do
    grep -q "\b$library\b" <<<"$depends" || fail "missing dependency: $library"
done
for file in usr/bin/rcbeam "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" usr/share/man/man1/rcbeam.1.gz \
    usr/share/doc/rcbeam/copyright usr/share/doc/rcbeam/changelog.gz; do
    [ -f "$out/root/$file" ] || fail "missing from the package: /$file"
done

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
release=$(grep -o -m1 '<release version="[^"]*"' "$out/root/usr/share/metainfo/$app_id.metainfo.xml")
[ "$release" = "<release version=\"$version\"" ] ||
    fail "the metainfo's newest release is not $version: $release"
zcat "$out/root/usr/share/doc/rcbeam/changelog.gz" | head -n 1 | grep -q "^rcbeam ($version) " ||
    fail "the changelog's newest entry is not $version"

icon=$(sed -n 's/^Icon=//p' "$out/root/usr/share/applications/$app_id.desktop")
find /usr/share/icons/Adwaita -name "$icon.png" -o -name "$icon.svg" | grep -q . ||
    fail "the icon $icon is not in Debian's default theme Adwaita"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$out/root/usr/share/man/man1/rcbeam.1.gz" \
    2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"

if command -v lintian >/dev/null; then
    # The spelling check reads the executable's strings, where the compiler keeps a short text as
    # eight-byte pieces of the instructions that write it ("in colum" + "ns"), so that it reports
    # words cut in two; the texts themselves are in the sources and in the tests.
    lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
        --suppress-tags spelling-error-in-binary "$deb" ||
        fail "lintian reports the tags above"
else
    echo "lintian is not installed: the package's lint is not checked"
fi
exit $status
