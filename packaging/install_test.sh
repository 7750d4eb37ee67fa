#!/usr/bin/env bash
# Installs the build into a temporary prefix, starts the installed program offscreen in a
# directory that holds a section, and checks that it rewrote default.txt with the same bytes.
set -euo pipefail
build=$1
fixture=$2
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/section"
cp "$fixture" "$work/section/default.txt"
cd "$work/section"
before=$(stat -c %i default.txt)
QT_QPA_PLATFORM=offscreen "$work/prefix/bin/rcbeam" &
pid=$!
# Every save puts a new file in place, so a new inode means the program has saved.
for _ in $(seq 200); do
    [ "$(stat -c %i default.txt)" != "$before" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the installed program ended early" >&2; exit 1; }
    sleep 0.05
done
[ "$(stat -c %i default.txt)" != "$before" ] || { echo "default.txt was never rewritten" >&2; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
cmp default.txt "$fixture"
echo "installed program rewrote default.txt unchanged"
