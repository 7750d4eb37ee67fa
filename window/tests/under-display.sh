#!/bin/sh
# Runs a test program on a private X server. With --atspi, also in a D-Bus session with an
# AT-SPI bus where the system has them, so that the toolkit's accessibility is on as under a
# screen reader.
# usage: under-display.sh [--atspi] PROGRAM [ARGS...]
set -u
atspi=
if [ "${1:-}" = --atspi ]; then
    atspi=--atspi
    shift
fi
if [ -z "${RCBEAM_UNDER_DISPLAY:-}" ]; then
    export RCBEAM_UNDER_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" $atspi "$@"
fi
export QT_QPA_PLATFORM=xcb
launcher=/usr/libexec/at-spi-bus-launcher
if [ -z "$atspi" ] || ! command -v dbus-run-session >/dev/null || [ ! -x "$launcher" ]; then
    exec "$@"
fi
if [ -z "${RCBEAM_UNDER_DBUS:-}" ]; then
    export RCBEAM_UNDER_DBUS=1
    exec dbus-run-session -- "$0" --atspi "$@"
fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
sleep 0.5
"$@"
status=$?
kill "$bus" 2>/dev/null
exit "$status"
