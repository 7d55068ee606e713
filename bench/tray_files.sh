#!/usr/bin/env bash
# The Files facet with many tray files: the real program under a private X server (with a
# compositing manager) and a private session bus, started over a tray folder holding 40, 500 and
# 5,000 one-byte files. The pointer opens the island and rests on the Files tab (the first
# opening of the facet), then leaves and comes back to the Files tab three times (later
# expansions; a collapse closes the facet). The main thread is watched from outside with bench/stall_probe: each
# phase reports the delays of `_NET_WM_PING` replies, and the resident memory is read before the
# first opening and after the last expansion.
#
# Targets, with 5,000 files: no reply later than 250 ms in any phase, and under 30 MB more
# resident memory after the expansions than before them.
#
#   bench/tray_files.sh [path/to/quillhaven [counts…]]   (default: a release build in build/bench;
#                                                      counts 40 500 5000)
source "$(dirname "$0")/common.sh"

# The probe comes from the benchmarks' release build, whichever program is measured.
bench_build
binary="${1:-$QH_ROOT/build/bench/quillhaven}"
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(40 500 5000)

start_private_session
source "$(dirname "$0")/stall_probe.sh"

tray="$XDG_DATA_HOME/Quillhaven/FileTray"

run_with() {
    local count="$1"
    rm -rf "$tray" && mkdir -p "$tray"
    (cd "$tray" && seq -f 'file %05g.txt' 1 "$count" | xargs -d '\n' -n 1000 sh -c 'for f; do printf x >"$f"; done' _)

    # Each wait gives up after 300 s: a program that answers no ping for that long has stopped,
    # and the script ends.
    start_program 300 stop

    local before after t0 t1 t2 t3
    before=$(resident_mb "$app")
    t0=$(now_ms)
    open_facet "${files_tab[@]}"
    settle 300 stop
    t1=$(now_ms)
    snapshot "$count-opened"
    for _ in 1 2 3; do
        hover "${away[@]}"
        settle 300 stop
        open_facet "${files_tab[@]}"
        settle 300 stop
    done
    t2=$(now_ms)
    snapshot "$count-expanded-again"
    after=$(resident_mb "$app")
    hover "${away[@]}"
    settle 300 stop
    t3=$(now_ms)

    # Stopped first: a ping still unanswered counts with the time it has waited so far.
    stop_stall_probe
    echo "$count files"
    stall_report "  first opening of the Files facet" "$t0" "$t1"
    stall_report "  three later expansions" "$t1" "$t2"
    stall_report "  collapsing" "$t2" "$t3"
    printf '  resident memory %s MB before, %s MB after (%+.1f MB)\n' "$before" "$after" \
        "$(awk -v a="$after" -v b="$before" 'BEGIN {print a - b}')"
    kill -TERM "$app"
    wait "$app" || true
}

for count in "${counts[@]}"; do
    run_with "$count"
done
echo "(target with 5000 files: every reply within 250 ms, under 30 MB more memory)"
