#!/usr/bin/env bash
# Starts the real program under a private X server (with a compositing manager) and a private
# session bus, and measures the processor time of its whole process over 20 s in three states:
# idle (island collapsed, nothing playing: the figure bench/app_startup.sh reports), a track
# playing with the island collapsed (the disc turning, the bars moving), and the same track with
# the island expanded on the now-playing card (the pointer held over it). Targets: 0.2 %, 2 % and
# 4 % of one core. The player is mpv with its MPRIS plugin (packages mpv, mpv-mpris), playing a
# generated tone without an audio device.
#
#   bench/island_playing.sh [path/to/quillhaven]    (default: a release build in build/bench)
source "$(dirname "$0")/common.sh"
bench_binary "${1:-}" quillhaven
window_seconds=20
start_private_session

# The pointer away from the island while it stays collapsed.
xdotool mousemove 200 700
launch_program "$binary"
wait_out_launch_banner

# cpu_window: the program's processor time over $window_seconds, in % of one core.
cpu_window() {
    local t0
    t0=$(ticks "$app")
    sleep "$window_seconds"
    cpu_percent "$(($(ticks "$app") - t0))" "$window_seconds" 2
}

idle=$(cpu_window)

start_tone_player
# The program finds the player and the island settles with its now-playing row.
sleep 4
collapsed=$(cpu_window)

# The pointer over the island: it expands on the now-playing card and stays open.
hover "${island[@]}" 0.2
sleep 3
expanded=$(cpu_window)

printf 'idle, collapsed, nothing playing    %6s %%   (target 0.2 %%)   %s\n' "$idle" "$(verdict "$(at_most "$idle" 0.2)")"
printf 'playing, island collapsed           %6s %%   (target 2 %%)     %s\n' "$collapsed" "$(verdict "$(at_most "$collapsed" 2)")"
printf 'playing, island expanded on card    %6s %%   (target 4 %%)     %s\n' "$expanded" "$(verdict "$(at_most "$expanded" 4)")"
printf '(processor time of the whole process over %d s, in %% of one core)\n' "$window_seconds"

kill -TERM "$app"
wait "$app"
