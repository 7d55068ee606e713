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

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
xcompmgr >/dev/null 2>&1 &
pids+=($!)
dbus-daemon --session --nofork --nopidfile --print-address=6 6>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME/Quillhaven" "$XDG_DATA_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Not a first launch: the window opens when the benchmark asks, not at start.
printf '{"hasOnboarded":{"type":"bool","value":true}}\n' >"$XDG_CONFIG_HOME/Quillhaven/defaults.json"
sleep 0.5 # the window manager takes the screen

QT_QPA_PLATFORM=xcb "$binary"
