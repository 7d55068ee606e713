#!/usr/bin/env bash
# The settings window's figures (see bench/bench_settings_window.cpp) from a Release build, under
# a private X server with a window manager and a compositing manager, a private session bus and
# temporary folders: nothing of the user's session is touched.
#
#   bench/settings_window.sh [path/to/bench_settings_window]    (default: a release build in build/bench)
source "$(dirname "$0")/common.sh"
bench_binary "${1:-}" bench/bench_settings_window
start_private_session --window-manager

QT_QPA_PLATFORM=xcb "$binary"
