#!/usr/bin/env bash
# Starts the real program under a private X server (with a compositing manager) and a private
# session bus, and reports: time from process start to the first painted panel frame, resident
# memory after start, and processor time and wake-ups while idle over 20 s (island collapsed,
# nothing playing). Targets: first frame within 400 ms, under 60 MB resident, at most 0.2 % of one
# core, and no wake-up of the main thread, where every timer of the program runs.
#
# A wake-up is a voluntary context switch (/proc/<pid>/task/<tid>/status): the thread slept and
# something woke it. The figure for all threads also counts what Qt's X11 and D-Bus reader threads
# are woken by from outside.
#
#   bench/app_startup.sh [path/to/quillhaven]    (default: a release build in build/bench)
source "$(dirname "$0")/../scripts/lib/common.sh"

binary="${1:-}"
if [ -z "$binary" ]; then
    build "$QH_ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DQUILLHAVEN_TESTS=OFF >/dev/null
    binary="$QH_ROOT/build/bench/quillhaven"
fi
idle_seconds=20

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
xcompmgr >/dev/null 2>&1 &
pids+=($!)
dbus-daemon --session --nofork --nopidfile --print-address=6 6>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME/Quillhaven" "$XDG_DATA_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Not a first launch: no settings window.
printf '{"hasOnboarded":{"type":"bool","value":true}}\n' >"$XDG_CONFIG_HOME/Quillhaven/defaults.json"

start_ms=$(date +%s%3N)
QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="quillhaven.panel.info=true" "$binary" 2>"$work/stderr" &
app=$!
pids+=($app)
painted_ms=""
for _ in $(seq 200); do
    painted_ms=$(sed -n 's/.*first frame painted at \([0-9]*\) ms.*/\1/p' "$work/stderr" | head -n1)
    [ -n "$painted_ms" ] && break
    sleep 0.05
done
[ -n "$painted_ms" ] || { echo "the panel never painted" >&2; cat "$work/stderr" >&2; exit 1; }

# Let the launch banner run out before measuring the idle state.
sleep 5
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$app/status")
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# wakeups <pid> [main]: voluntary context switches so far, of the main thread or of all threads.
wakeups() {
    local tasks="/proc/$1/task/*/status"
    [ "${2:-}" = main ] && tasks="/proc/$1/task/$1/status"
    cat $tasks 2>/dev/null | awk '/^voluntary_ctxt_switches:/ {n += $2} END {print n + 0}'
}
# idle_window <pid>: sleeps $idle_seconds and sets idle_ticks, idle_main_wakeups, idle_all_wakeups.
idle_window() {
    local t0 m0 a0
    t0=$(ticks "$1"); m0=$(wakeups "$1" main); a0=$(wakeups "$1")
    sleep "$idle_seconds"
    idle_ticks=$(($(ticks "$1") - t0))
    idle_main_wakeups=$(($(wakeups "$1" main) - m0))
    idle_all_wakeups=$(($(wakeups "$1") - a0))
}
idle_window "$app"
hz=$(getconf CLK_TCK)

first_frame=$((painted_ms - start_ms))
rss_mb=$(awk -v kb="$rss_kb" 'BEGIN {printf "%.1f", kb / 1024}')
cpu=$(awk -v t="$idle_ticks" -v hz="$hz" -v s="$idle_seconds" 'BEGIN {printf "%.3f", 100 * t / hz / s}')

verdict() { [ "$1" = 1 ] && echo "ok" || echo "OVER TARGET"; }
printf 'first painted frame   %6d ms     (target 400 ms)   %s\n' "$first_frame" "$(verdict $((first_frame <= 400)))"
printf 'resident memory       %6s MB     (target 60 MB)    %s\n' "$rss_mb" "$(verdict "$(awk -v m="$rss_mb" 'BEGIN {print (m < 60)}')")"
printf 'idle processor        %6s %%      (target 0.2 %%)    %s\n' "$cpu" "$(verdict "$(awk -v c="$cpu" 'BEGIN {print (c <= 0.2)}')")"
printf 'idle wake-ups, %2d s    %6d main   (target 0)        %s\n' "$idle_seconds" "$idle_main_wakeups" "$(verdict $((idle_main_wakeups == 0)))"
printf '                      %6d all threads\n' "$idle_all_wakeups"

kill -TERM "$app"
wait "$app"
