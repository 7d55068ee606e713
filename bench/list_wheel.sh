#!/usr/bin/env bash
# A free-spinning wheel over long lists: the real program under a private X server (with a
# compositing manager) and a private session bus, its main thread watched from outside with
# bench/stall_probe (each phase reports the delays of `_NET_WM_PING` replies).
#
#   notes <count>   the settings file holds <count> saved notes. The pointer opens the island on
#                   the Note tab, rests over the list and turns the wheel down in a burst of
#                   $STEPS steps (3000 by default) as fast as xdotool sends them (a spinning wheel
#                   or a touchpad's kinetic scrolling sends about 700 a second), then at once
#                   clicks into the editor, types a sentence and presses Return. Reported: the
#                   burst and the typing behind it, how long after Return the saved note is in
#                   the settings file, and how long the program takes to end after SIGTERM.
#   clipboard       the history at its largest (30 texts copied by another program): the same
#                   burst over the Clipboard list.
#
# Targets: no reply later than 250 ms in any phase; the note typed after the burst is in the
# settings file within about a second of Return (the store's own delay).
#
#   bench/list_wheel.sh [path/to/quillhaven]   (default: a release build in build/bench)
#   PHASES="notes:10000 notes:100000 clipboard" to choose (this is the default); STEPS=3000
source "$(dirname "$0")/common.sh"

# The probe comes from the benchmarks' release build; a program given is measured as it is.
bench_binary "${1:-}" quillhaven
[ -x "$QH_ROOT/build/bench/bench/stall_probe" ] || bench_build
phases=(${PHASES:-notes:10000 notes:100000 clipboard})
steps="${STEPS:-3000}"

start_private_session
source "$(dirname "$0")/stall_probe.sh"

# A point over each list of the expanded island (no track playing).
over_notes=(960 420)
over_clipboard=(960 330)
sentence="typed after the burst of wheel steps"
# Notes saved without a timestamp: the newest stored note is the typed sentence alone.
without_timestamp='{"quickNoteTimestamp": {"type": "bool", "value": false}}'
# Each wait here, for the main thread to settle or the program to end, gives up after 120 s.
wait_bound=120

# stored_first_note: the text of the newest note in the settings file, or nothing.
stored_first_note() {
    python3 - "$defaults" <<'EOF' 2>/dev/null || true
import base64, json, sys
notes = json.loads(base64.b64decode(json.load(open(sys.argv[1]))["qh_quick_notes"]["value"]))
print(notes[0]["text"] if notes else "")
EOF
}

# burst <x> <y>: the wheel turned down $steps times over that point, as fast as it goes.
burst() {
    local t0 t1
    xdotool mousemove "$1" "$2"
    sleep 0.3
    t0=$(now_ms)
    xdotool click --repeat "$steps" --delay 1 5
    t1=$(now_ms)
    printf '  %s wheel steps sent in %s ms (%s a second)\n' "$steps" "$((t1 - t0))" "$((steps * 1000 / (t1 - t0 + 1)))"
}

run_notes() {
    local count="$1" t0 t1 t2 t3 t4 stored
    write_defaults "$count" 8 "$without_timestamp"
    start_program "$wait_bound"
    echo "$count notes"
    open_facet "${note_tab[@]}"
    settle "$wait_bound"
    t0=$(now_ms)
    burst "${over_notes[@]}"
    t1=$(now_ms)
    # At once: the keys queue behind whatever the burst left to do.
    xdotool mousemove "${note_editor[@]}" click 1
    xdotool type --delay 20 "$sentence"
    xdotool key Return
    t2=$(now_ms)
    while [ "$(stored_first_note)" != "$sentence" ] && [ $(($(now_ms) - t2)) -lt 120000 ]; do sleep 0.05; done
    t3=$(now_ms)
    settle "$wait_bound"
    t4=$(now_ms)
    stall_report "  the burst" "$t0" "$t1"
    stall_report "  typing and saving behind it" "$t1" "$t4"
    if [ "$(stored_first_note)" = "$sentence" ]; then
        echo "  the typed note was in the settings file $((t3 - t2)) ms after Return"
    else
        echo "  the typed note never reached the settings file (newest: $(stored_first_note | head -c 60))"
    fi
    stop_stall_probe
    quit_program "$wait_bound"
}

run_clipboard() {
    local t0 t1 t2 owner=""
    write_defaults 0 30 "$without_timestamp"
    start_program "$wait_bound"
    echo "clipboard (30 entries)"
    for i in $(seq 30); do
        [ -z "$owner" ] || { kill "$owner" 2>/dev/null; wait "$owner" 2>/dev/null || true; }
        printf 'clipboard entry %s with some words after it' "$i" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
        owner=$!
        pids+=($owner)
        sleep 1.2
    done
    open_facet "${clipboard_tab[@]}"
    settle "$wait_bound"
    t0=$(now_ms)
    burst "${over_clipboard[@]}"
    t1=$(now_ms)
    settle "$wait_bound"
    t2=$(now_ms)
    stall_report "  the burst" "$t0" "$t1"
    stall_report "  after it" "$t1" "$t2"
    stop_stall_probe
    quit_program "$wait_bound"
}

for phase in "${phases[@]}"; do
    IFS=: read -r kind count <<<"$phase"
    case "$kind" in
    notes) run_notes "$count" ;;
    clipboard) run_clipboard ;;
    esac
done
echo "(targets: every reply within 250 ms; the typed note stored within about a second of Return)"
