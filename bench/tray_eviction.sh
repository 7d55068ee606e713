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
source "$(dirname "$0")/common.sh"

# The probe and the drag source come from the benchmarks' release build, whichever program is
# measured.
bench_build quillhaven stall_probe drag_files
binary="${1:-$QH_ROOT/build/bench/quillhaven}"
counts=(${COUNTS:-0 100 1000})

start_private_session
source "$(dirname "$0")/stall_probe.sh"
source "$(dirname "$0")/drop_on_island.sh"

trash="$XDG_DATA_HOME/Trash"
outside="$work/outside"
mkdir -p "$outside"
printf 'dropped\n' >"$outside/dropped.txt"

tray_count() { count_entries "$tray" ! -name '.*'; }
trashed_count() { count_entries "$trash/files"; }

# fill_tray <count>: the tray folder holds <count> small files, and the Trash nothing.
fill_tray() {
    empty_tray
    [ "$1" -gt 0 ] || return 0
    (cd "$tray" && seq -f 'file %05g.txt' 1 "$1" | xargs -d '\n' -n 1000 sh -c 'for f; do printf x >"$f"; done' _)
}

# dropped_in_tray: the dropped file has reached the tray.
dropped_in_tray() { [ -e "$tray/dropped.txt" ]; }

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
    wait_until_settled dropped_in_tray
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
end_program 6 || true
stop_stall_probe
stall_report "  from the drop until SIGTERM" "$dropped_at" "$signalled"
printf '  exited %d ms after SIGTERM; tray holds %d, %d went to the Trash\n' \
    $((ended - signalled)) "$(tray_count)" "$(trashed_count)"
each_in_one_place 1000
stop_program
echo "(targets: every reply within 250 ms; quitting within 1 s, each file in one place)"
