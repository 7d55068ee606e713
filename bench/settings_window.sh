#!/usr/bin/env bash
# The settings window's figures (see bench/bench_settings_window.cpp) from a Release build, under
# a private X server with a window manager and a compositing manager, a private session bus and
# temporary folders: nothing of the user's session is touched.
#
#   bench/settings_window.sh [path/to/bench_settings_window]    (default: a release build in build/bench)
source "$(dirname "$0")/../scripts/lib/common.sh"

binary="${1:-}"
if [ -z "$binary" ]; then
    build "$QH_ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DQUILLHAVEN_TESTS=OFF >/dev/null
    binary="$QH_ROOT/build/bench/bench/bench_settings_window"
fi

source "$(dirname "$0")/private_session.sh"
start_private_session --window-manager
sleep 0.5 # the window manager takes the screen

QT_QPA_PLATFORM=xcb "$binary"
