#!/usr/bin/env bash
# Starts the real program under a private X server (with a compositing manager) and a private
# session bus, and reports: time from process start to the first painted panel frame, resident
# memory after start, and processor time and wake-ups while idle over 20 s (island collapsed,
# nothing playing). Targets: first frame within 400 ms, under 60 MB resident, at most 0.2 % of one
# core, and no wake-up of the main thread, where every timer of the program runs.
#
# Then it follows a player: mpv with its MPRIS plugin on the same bus, looping one-second files, so
# the player sends its metadata every second: the same track again and again (as a stream re-sends
# its metadata), then two tracks in turn (a real change every second). Over 20 s each, the
# program's processor time and wake-ups are printed beside those of `playerctl --follow metadata`
# following the same player over the same 20 s. Target: the program costs no more than playerctl.
#
# The measures themselves (what a wake-up is) are in process_measures.sh, which common.sh sources.
#
#   bench/app_startup.sh [path/to/quillhaven]    (default: a release build in build/bench)
source "$(dirname "$0")/common.sh"
bench_binary "${1:-}" quillhaven
start_private_session

# The artwork lookup of a new track asks the music catalogue on the web: here it goes to a closed
# port on this machine instead, so nothing leaves it.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=

launch_program "$binary"
# Let the launch banner run out before measuring the idle state.
wait_out_launch_banner
rss_kb=$(resident_kb "$app")
idle_window "$app"

rss_mb=$(mb "$rss_kb")
printf 'first painted frame   %6d ms     (target 400 ms)   %s\n' "$first_frame" "$(verdict $((first_frame <= 400)))"
printf 'resident memory       %6s MB     (target 60 MB)    %s\n' "$rss_mb" "$(verdict "$(awk -v m="$rss_mb" 'BEGIN {print (m < 60)}')")"
print_idle_figures "idle"

# ---- Following a player ----------------------------------------------------------------------

# wav <file> [title]: one second of silence, 8 kHz mono; with a title (and an artist) in RIFF
# INFO tags when one is given, else the player names the track after the file.
wav() {
    local file="$1" title="${2:-}" artist="Bench Artist"
    le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
    local tpad=$(((${#title} + 1) % 2)) apad=$(((${#artist} + 1) % 2))
    local info=$((4 + 8 + ${#title} + 1 + tpad + 8 + ${#artist} + 1 + apad)) list=0
    [ -n "$title" ] && list=$((8 + info))
    local data=16000
    {
        printf 'RIFF'; printf "$(le32 $((4 + 24 + list + 8 + data)))"; printf 'WAVE'
        printf 'fmt '; printf "$(le32 16)"; printf '\x01\x00\x01\x00'; printf "$(le32 8000)$(le32 16000)"; printf '\x02\x00\x10\x00'
        if [ -n "$title" ]; then
            printf 'LIST'; printf "$(le32 $info)"; printf 'INFO'
            printf 'INAM'; printf "$(le32 $((${#title} + 1)))"; printf '%s\0' "$title"; [ $tpad = 1 ] && printf '\0'
            printf 'IART'; printf "$(le32 $((${#artist} + 1)))"; printf '%s\0' "$artist"; [ $apad = 1 ] && printf '\0'
        fi
        printf 'data'; printf "$(le32 $data)"; head -c $data /dev/zero
    } >"$file"
}
wav "$work/stream.wav"
wav "$work/a.wav" "Track A"
wav "$work/b.wav" "Track B"

# follow_window <label> <files…>: mpv loops the files; the program and playerctl follow it for
# $idle_seconds, measured side by side.
follow_window() {
    local label="$1"; shift
    mpv --no-config --script=/usr/lib/mpv-mpris/mpris.so --ao=null --vo=null --no-terminal --loop-playlist=inf \
        "$@" >/dev/null 2>&1 &
    local mpv=$!
    playerctl --follow metadata >/dev/null 2>&1 &
    local follower=$!
    pids+=($mpv $follower)
    sleep 8 # both have found the player, and the first track's artwork lookup has run its course
    local t0 p0 m0 a0 f0
    t0=$(ticks "$app"); m0=$(wakeups "$app" main); a0=$(wakeups "$app")
    p0=$(ticks "$follower"); f0=$(wakeups "$follower")
    sleep "$idle_seconds"
    local t1 m1 a1 p1 f1
    t1=$(ticks "$app"); m1=$(wakeups "$app" main); a1=$(wakeups "$app")
    p1=$(ticks "$follower"); f1=$(wakeups "$follower")
    kill "$follower" "$mpv" 2>/dev/null || true
    wait "$follower" "$mpv" 2>/dev/null || true
    row "program, $label" $((t1 - t0)) $((m1 - m0)) $((a1 - a0))
    row "playerctl, $label" $((p1 - p0)) "-" $((f1 - f0))
    follow_cpu=$((t1 - t0)) follow_all=$((a1 - a0)) playerctl_cpu=$((p1 - p0)) playerctl_all=$((f1 - f0))
}
# row <label> <ticks> <main wake-ups> <all wake-ups>
row() {
    local cpu
    cpu=$(cpu_percent "$2" "$idle_seconds")
    printf '  %-44s %7s %%  %6s  %6s\n' "$1" "$cpu" "$3" "$4"
}

echo
printf 'following a player, %d s each          processor   wake-ups\n' "$idle_seconds"
printf '  %-44s %9s  %6s  %6s\n' "" "" "main" "all"
row "program, no player" "$idle_ticks" "$idle_main_wakeups" "$idle_all_wakeups"
follow_window "mpv re-sending its track every 1 s" "$work/stream.wav"
resend_ok=$((follow_cpu <= playerctl_cpu && follow_all <= playerctl_all))
printf '  %-44s (target: no more than playerctl)   %s\n' "re-sent track" "$(verdict "$resend_ok")"
# For information: a new track every second also redraws the island and looks for artwork.
follow_window "mpv starting a new track every 1 s" "$work/a.wav" "$work/b.wav"

kill -TERM "$app"
wait "$app"
