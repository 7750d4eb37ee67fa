#!/usr/bin/env bash
# Installs the build into a temporary prefix, starts the installed program offscreen in a
# directory that holds a section, and checks that it rewrote default.txt in the program's form.
set -euo pipefail
build=$1
expected=$2
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/section"
cd "$work/section"
# The same section with bare line feeds: only a save by the program brings back the CR LF form.
tr -d '\r' <"$expected" >default.txt
QT_QPA_PLATFORM=offscreen "$work/prefix/bin/rcbeam" &
pid=$!
for _ in $(seq 600); do
    cmp -s default.txt "$expected" && break
    kill -0 "$pid" 2>/dev/null || { echo "the installed program ended early" >&2; exit 1; }
    sleep 0.05
done
kill -0 "$pid" 2>/dev/null || { echo "the installed program ended early" >&2; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
cmp default.txt "$expected"
echo "the installed program rewrote default.txt in its own form"
