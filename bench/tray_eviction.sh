#!/usr/bin/env bash
# A drop on a tray folder that already holds many files: the real program under a private X
# server (with a compositing manager) and a private session bus, its tray folder filled with
# small files before it starts, and a second X client (bench/drag_files) that drags one more
# file onto the island's copy half with a real pointer (xdotool). The tray keeps its default
# limit (12 items), so the drop evicts every file over it to the Trash. The main thread is
# watched from outside with bench/stall_probe.
#
# Cases: one drop on a folder of each size in $COUNTS (default 0, 100 and 1000: an empty folder
# shows what the drop itself costs); then one drop on a folder of 1000 with the program told to
# quit (SIGTERM) 1 s after the drop, while it evicts.
#
# Each drop reports the ping delays from the drop until the tray has settled (nothing changed in
# its folder for 1.5 s; at least 3 s), how long that took, and what the tray and the Trash hold.
# The quit case reports the time from SIGTERM to the exit and checks that each file is in one
# place: in the tray, or in the Trash with its record. Targets: no reply later than 250 ms;
# quitting within 1 s.
#
#   bench/tray_eviction.sh [path/to/quillhaven]   (default: a release build in build/bench)
#   COUNTS="100 1000 7000" to choose the folder sizes
source "$(dirname "$0")/../scripts/lib/common.sh"
ensure_packages test

# The probe and the drag source come from the benchmarks' release build, whichever program is
# measured.
[ -f "$QH_ROOT/build/bench/build.ninja" ] \
    || cmake -S "$QH_ROOT" -B "$QH_ROOT/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLHAVEN_TESTS=OFF >/dev/null
cmake --build "$QH_ROOT/build/bench" -j "${QH_JOBS:-$(nproc)}" --target quillhaven stall_probe drag_files >/dev/null
binary="${1:-$QH_ROOT/build/bench/quillhaven}"
drag_files="$QH_ROOT/build/bench/bench/drag_files"
counts=(${COUNTS:-0 100 1000})

source "$(dirname "$0")/private_session.sh"
start_private_session
source "$(dirname "$0")/stall_probe.sh"

tray="$XDG_DATA_HOME/Quillhaven/FileTray"
trash="$XDG_DATA_HOME/Trash"
outside="$work/outside"
mkdir -p "$outside"
printf 'dropped\n' >"$outside/dropped.txt"

# Where to press in the drag source's window (over the lower part of the 1920 × 1080 screen), and
# the island's copy half once it has opened for the drag.
source_press=(300 800)
island=(960 16)
copy_half=(840 110)

listing() { { ls -Al "$tray" 2>/dev/null || true; } | md5sum; }
count_entries() { { find "$@" -mindepth 1 -maxdepth 1 2>/dev/null || true; } | wc -l; }
tray_count() { count_entries "$tray" ! -name '.*'; }
trashed_count() { count_entries "$trash/files"; }

# fill_tray <count>: the tray folder holds <count> small files, and the Trash nothing.
fill_tray() {
    rm -rf "$tray" "$trash" && mkdir -p "$tray"
    [ "$1" -gt 0 ] || return 0
    (cd "$tray" && seq -f 'file %05g.txt' 1 "$1" | xargs -d '\n' -n 1000 sh -c 'for f; do printf x >"$f"; done' _)
}

start_program() {
    xdotool mousemove 200 700
    "$binary" 2>"$work/stderr" &
    app=$!
    pids+=($app)
    sleep 6 # the launch banner runs out
    kill -0 "$app" 2>/dev/null || { echo "the program did not start" >&2; cat "$work/stderr" >&2; exit 1; }
    start_stall_probe "$app"
}

# drop <file>: drags the file from the other client onto the island's copy half; sets dropped_at
# to the time the button went up.
drop() {
    coproc SOURCE { "$drag_files" --drag-source "$@"; }
    pids+=($SOURCE_PID)
    local line
    read -r -t 10 line <&"${SOURCE[0]}" && [ "$line" = ready ] || { echo "the drag source did not start" >&2; exit 1; }
    local sx=${source_press[0]} sy=${source_press[1]}
    xdotool mousemove "$sx" "$sy" sleep 0.2 mousedown 1 sleep 0.2 mousemove $((sx + 30)) $((sy - 10)) \
        sleep 0.3 mousemove "${island[@]}" sleep 0.8 mousemove "${copy_half[@]}" \
        sleep 0.5 mousemove $((copy_half[0] + 2)) $((copy_half[1] + 2)) sleep 0.5
    dropped_at=$(now_ms)
    xdotool mouseup 1
}

# wait_until_settled: the main thread answers again, and the tray folder has taken the drop and
# not changed for 1.5 s.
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
        elif [ $((now - same_since)) -ge 1500 ] && [ -e "$tray/dropped.txt" ]; then
            settled_at=$same_since
            return 0
        fi
        sleep 0.05
    done
}

stop_program() {
    stop_stall_probe
    kill "$SOURCE_PID" 2>/dev/null || true
    if kill -0 "$app" 2>/dev/null; then
        kill -TERM "$app"
        wait "$app" || true
    fi
}

# each_in_one_place <count>: every file is either in the tray or in the Trash with its record.
each_in_one_place() {
    local misplaced=0 name
    for name in $(seq -f 'file%05g.txt' 1 "$1"); do
        name="${name/file/file }"
        local in_tray=0 in_trash=0
        [ -e "$tray/$name" ] && in_tray=1
        [ -e "$trash/files/$name" ] && in_trash=1
        if [ $((in_tray + in_trash)) != 1 ] || { [ $in_trash = 1 ] && [ ! -s "$trash/info/$name.trashinfo" ]; }; then
            misplaced=$((misplaced + 1))
        fi
    done
    local orphans=0 record
    for record in "$trash"/info/*.trashinfo; do
        [ -e "$record" ] || continue
        record="${record##*/}"
        [ -e "$trash/files/${record%.trashinfo}" ] || orphans=$((orphans + 1))
    done
    printf '  %d files in two places or none, %d records without their file\n' "$misplaced" "$orphans"
}

for count in "${counts[@]}"; do
    fill_tray "$count"
    start_program
    drop "$outside/dropped.txt"
    wait_until_settled
    # At least the first 3 s after the drop, whatever the folder: the island's own answer to a
    # drop (closing, the sweep of its outline) takes about that long.
    until_ms=$((settled_at + 500 > dropped_at + 3000 ? settled_at + 500 : dropped_at + 3000))
    while [ "$(now_ms)" -lt $((until_ms + 500)) ]; do sleep 0.1; done
    # Stopped first: a ping still unanswered counts with the time it has waited so far.
    stop_stall_probe
    echo "one drop on a tray folder of $count files (limit 12)"
    stall_report "  from the drop until the tray settled" "$dropped_at" "$until_ms"
    printf '  settled %.1f s after the drop; tray holds %d, %d went to the Trash\n' \
        "$(awk -v ms=$((settled_at - dropped_at)) 'BEGIN {print ms / 1000}')" "$(tray_count)" "$(trashed_count)"
    stop_program
done

echo "one drop on a tray folder of 1000 files, quitting 1 s after the drop"
fill_tray 1000
start_program
drop "$outside/dropped.txt"
sleep 1
signalled=$(now_ms)
kill -TERM "$app"
for _ in $(seq 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.01; done
exited=$(now_ms)
if kill -0 "$app" 2>/dev/null; then
    echo "  still running 6 s after SIGTERM"
    kill -KILL "$app"
fi
wait "$app" 2>/dev/null || true
stop_stall_probe
stall_report "  from the drop until SIGTERM" "$dropped_at" "$signalled"
printf '  exited %d ms after SIGTERM; tray holds %d, %d went to the Trash\n' \
    $((exited - signalled)) "$(tray_count)" "$(trashed_count)"
each_in_one_place 1000
stop_program
echo "(targets: every reply within 250 ms; quitting within 1 s, each file in one place)"
