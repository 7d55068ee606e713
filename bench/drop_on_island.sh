# Sourced by the drop benchmarks (tray_drop.sh, tray_eviction.sh) after bench/common.sh,
# start_private_session and bench/stall_probe.sh: a second X client (bench/drag_files of the
# benchmarks' release build) drags files onto the island's copy half with a real pointer
# (xdotool), and the tray folder ($tray) is watched until the drop has settled in it.
#
#   empty_tray                    empties the tray folder and the Trash
#   drop <files…>                 drags the files from the other client onto the island's copy
#                                 half; sets $dropped_at to the time the button went up (ms)
#   wait_until_settled <check…>   waits until the main thread answers again after the drop, and
#                                 the tray folder has not changed for 1.5 s and <check…> (a
#                                 command) holds; sets $settled_at to when it last changed (ms)
#   count_entries <folder> [<find tests>…]
#                                 the number of entries right in the folder (0 when it is missing)
#   stop_program                  stops the stall probe, the drag source and the program

tray="$XDG_DATA_HOME/Quillhaven/FileTray"
drag_files="$QH_ROOT/build/bench/bench/drag_files"

# Where to press in the drag source's window (over the lower part of the 1920 × 1080 screen), and
# the island's copy half once it has opened for the drag (the island itself: island_actions.sh).
source_press=(300 800)
copy_half=(840 110)

empty_tray() { rm -rf "$tray" "$XDG_DATA_HOME/Trash" && mkdir -p "$tray"; }

drop() {
    # exec: $SOURCE_PID is the drag source itself, so that stop_program ends it.
    coproc SOURCE { exec "$drag_files" --drag-source "$@"; }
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

# listing: every entry of the tray folder with its size, hidden ones (copies under way) included.
# Entries come and go while they are read: a listing that meets a vanished one still counts.
listing() { { ls -Al "$tray" 2>/dev/null || true; } | md5sum; }
count_entries() { { find "$@" -mindepth 1 -maxdepth 1 2>/dev/null || true; } | wc -l; }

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
        elif [ $((now - same_since)) -ge 1500 ] && "$@"; then
            settled_at=$same_since
            return 0
        fi
        sleep 0.05
    done
}

stop_program() {
    stop_stall_probe
    kill "${SOURCE_PID:-}" 2>/dev/null || true
    if kill -0 "$app" 2>/dev/null; then
        kill -TERM "$app"
        wait "$app" || true
    fi
}
