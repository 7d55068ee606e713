#!/usr/bin/env bash
# Drops of large and many files on the island: the real program under a private X server (with a
# compositing manager) and a private session bus, and a second X client (bench/drag_files) that
# drags files onto the island's copy half with a real pointer (xdotool). The main thread is
# watched from outside with bench/stall_probe while the drop is taken in.
#
# Cases: one 1 GB file; 3,000 small files with the tray's default limit (12 items); the same
# 3,000 with a tray set to hold 5,000 items (as a hand-edited setting can); and one 1 GB file with
# the program told to quit (SIGTERM) 0.3 s after the drop.
#
# Each case reports the ping delays from the drop until the tray has settled (nothing changed in
# its folder for 1.5 s), how long that took, what the tray holds, and how many files went to the
# Trash. The quit case reports the time from SIGTERM to the exit, and what is left in the tray
# folder. Targets: no reply later than 250 ms; quitting within 1 s, leaving no partial file.
#
#   bench/tray_drop.sh [path/to/quillhaven]    (default: a release build in build/bench;
#                                              LARGE_SIZE=256M, say, for a smaller large file)
source "$(dirname "$0")/common.sh"

# The probe and the drag source come from the benchmarks' release build, whichever program is
# measured.
bench_build
binary="${1:-$QH_ROOT/build/bench/quillhaven}"
drag_files="$QH_ROOT/build/bench/bench/drag_files"

start_private_session
source "$(dirname "$0")/stall_probe.sh"

tray="$XDG_DATA_HOME/Quillhaven/FileTray"
trash="$XDG_DATA_HOME/Trash/files"
outside="$work/outside"
mkdir -p "$outside/many"
head -c ${LARGE_SIZE:-1G} /dev/urandom >"$outside/large.bin"
(cd "$outside/many" && seq -f 'file %05g.txt' 1 3000 | xargs -d '\n' -n 1000 sh -c 'for f; do printf x >"$f"; done' _)
many=()
while IFS= read -r name; do many+=("$outside/many/$name"); done < <(ls "$outside/many")

# Where to press in the drag source's window (over the lower part of the 1920 × 1080 screen), and
# the island's copy half once it has opened for the drag.
source_press=(300 800)
island=(960 16)
copy_half=(840 110)

defaults="$XDG_CONFIG_HOME/Quillhaven/defaults.json"
set_tray_limit() {
    if [ -n "$1" ]; then
        printf '{"hasOnboarded":{"type":"bool","value":true},"fileTrayMaxItems":{"type":"integer","value":"%s"}}\n' \
            "$1" >"$defaults"
    else
        printf '{"hasOnboarded":{"type":"bool","value":true}}\n' >"$defaults"
    fi
}

# listing: every entry of the tray folder with its size, hidden ones (copies under way) included.
# Entries come and go while they are read: a listing that meets a vanished one still counts.
listing() { { ls -Al "$tray" 2>/dev/null || true; } | md5sum; }
count_entries() { { find "$@" -mindepth 1 -maxdepth 1 2>/dev/null || true; } | wc -l; }
visible_count() { count_entries "$tray" ! -name '.*'; }
hidden_count() { count_entries "$tray" -name '.*'; }
trashed_count() { count_entries "$trash"; }

# wait_until_settled: the main thread answers again, and the tray folder holds something, no copy
# under way, and has not changed for 1.5 s.
wait_until_settled() {
    wait_until_answering "$dropped_at" 600 || { echo "the program stopped answering" >&2; exit 1; }
    local last="" same_since
    same_since=$(now_ms)
    while :; do
        local now current
        now=$(now_ms)
        current=$(listing)
        if [ "$current" != "$last" ]; then
            last="$current"
            same_since=$now
        elif [ $((now - same_since)) -ge 1500 ] && [ "$(visible_count)" -gt 0 ] && [ "$(hidden_count)" = 0 ]; then
            settled_at=$same_since
            return 0
        fi
        sleep 0.05
    done
}

start_program() {
    rm -rf "$tray" "$XDG_DATA_HOME/Trash" && mkdir -p "$tray"
    xdotool mousemove 200 700
    launch_program "$binary"
    wait_out_launch_banner
    start_stall_probe "$app"
}

# drop <files…>: drags the files from the other client onto the island's copy half; sets
# dropped_at to the time the button went up.
drop() {
    coproc SOURCE { "$drag_files" --drag-source "$@"; }
    pids+=($SOURCE_PID)
    local line
    # Ready once its window is on screen.
    read -r -t 10 line <&"${SOURCE[0]}" && [ "$line" = ready ] || { echo "the drag source did not start" >&2; exit 1; }
    local sx=${source_press[0]} sy=${source_press[1]}
    xdotool mousemove "$sx" "$sy" sleep 0.2 mousedown 1 sleep 0.2 mousemove $((sx + 30)) $((sy - 10)) \
        sleep 0.3 mousemove "${island[@]}" sleep 0.8 mousemove "${copy_half[@]}" \
        sleep 0.5 mousemove $((copy_half[0] + 2)) $((copy_half[1] + 2)) sleep 0.5
    dropped_at=$(now_ms)
    xdotool mouseup 1
}

stop_program() {
    stop_stall_probe
    kill "$SOURCE_PID" 2>/dev/null || true
    if kill -0 "$app" 2>/dev/null; then
        kill -TERM "$app"
        wait "$app" || true
    fi
}

# take_drop <label> <files…>
take_drop() {
    local label="$1"; shift
    start_program
    drop "$@"
    wait_until_settled
    # Stopped first: a ping still unanswered counts with the time it has waited so far.
    stop_stall_probe
    echo "$label"
    stall_report "  from the drop until the tray settled" "$dropped_at" "$((settled_at + 500))"
    printf '  settled %.1f s after the drop; tray holds %d, %d went to the Trash\n' \
        "$(awk -v ms=$((settled_at - dropped_at)) 'BEGIN {print ms / 1000}')" "$(visible_count)" "$(trashed_count)"
    stop_program
}

set_tray_limit ""
take_drop "one 1 GB file" "$outside/large.bin"
take_drop "3000 small files, tray limit 12" "${many[@]}"
set_tray_limit 5000
take_drop "3000 small files, tray limit 5000" "${many[@]}"
set_tray_limit ""

echo "one 1 GB file, quitting 0.3 s after the drop"
start_program
drop "$outside/large.bin"
sleep 0.3
signalled=$(now_ms)
kill -TERM "$app"
for _ in $(seq 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.01; done
exited=$(now_ms)
if kill -0 "$app" 2>/dev/null; then
    echo "  still running 6 s after SIGTERM"
    kill -KILL "$app"
fi
wait "$app" 2>/dev/null || true
printf '  exited %d ms after SIGTERM; tray folder holds %d entries, %d of them hidden (partial)\n' \
    $((exited - signalled)) "$(($(visible_count) + $(hidden_count)))" "$(hidden_count)"
stop_program
echo "(targets: every reply within 250 ms; quitting within 1 s, leaving no partial file)"
