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

start_private_session
source "$(dirname "$0")/stall_probe.sh"
source "$(dirname "$0")/drop_on_island.sh"

trash="$XDG_DATA_HOME/Trash/files"
outside="$work/outside"
mkdir -p "$outside/many"
head -c ${LARGE_SIZE:-1G} /dev/urandom >"$outside/large.bin"
(cd "$outside/many" && seq -f 'file %05g.txt' 1 3000 | xargs -d '\n' -n 1000 sh -c 'for f; do printf x >"$f"; done' _)
many=()
while IFS= read -r name; do many+=("$outside/many/$name"); done < <(ls "$outside/many")

set_tray_limit() {
    if [ -n "$1" ]; then
        printf '{"hasOnboarded":{"type":"bool","value":true},"fileTrayMaxItems":{"type":"integer","value":"%s"}}\n' \
            "$1" >"$defaults"
    else
        printf '{"hasOnboarded":{"type":"bool","value":true}}\n' >"$defaults"
    fi
}

visible_count() { count_entries "$tray" ! -name '.*'; }
hidden_count() { count_entries "$tray" -name '.*'; }
trashed_count() { count_entries "$trash"; }

# copies_done: the tray holds something, and no copy is under way.
copies_done() { [ "$(visible_count)" -gt 0 ] && [ "$(hidden_count)" = 0 ]; }

# take_drop <label> <files…>
take_drop() {
    local label="$1"; shift
    empty_tray
    start_program
    drop "$@"
    wait_until_settled copies_done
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
empty_tray
start_program
drop "$outside/large.bin"
sleep 0.3
end_program 6 || true
printf '  exited %d ms after SIGTERM; tray folder holds %d entries, %d of them hidden (partial)\n' \
    $((ended - signalled)) "$(($(visible_count) + $(hidden_count)))" "$(hidden_count)"
stop_program
echo "(targets: every reply within 250 ms; quitting within 1 s, leaving no partial file)"
