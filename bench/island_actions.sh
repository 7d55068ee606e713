# Sourced by bench/common.sh: the pointer driving the real program's island as a user does, and
# the waits between its actions. settle asks the stall probe (bench/stall_probe.sh, sourced by the
# script once its private session is up).
#
#   island, away, clipboard_tab, files_tab, note_tab, note_editor
#                                  where they are on the 1920-point-wide screen: the collapsed
#                                  island, a point away from it, the tabs of the expanded island
#                                  (no track playing) and the Note facet's editor
#   hover <x> <y> [<pause s>]      moves the pointer there in two steps <pause> apart (0.1 s by
#                                  default), so the window sees it arrive
#   open_facet <x> <y>             opens the island and rests the pointer on the tab at <x> <y>
#   settle [<bound s>] [stop]      the main thread got through what the last action set off, and
#                                  the island's springs have come to rest. After <bound> s (60 by
#                                  default) without that, a line says so and the script goes on,
#                                  or, with "stop", ends
#   snapshot <name>                with $SCREENSHOTS set, the screen as $SCREENSHOTS/<name>.png
#                                  (by bench/grab_screen of the benchmarks' release build), to
#                                  check by eye that a phase shows what it should

island=(960 16)
away=(960 900)
clipboard_tab=(906 140)
files_tab=(1013 140)
note_tab=(1120 140)
note_editor=(960 238)

hover() { xdotool mousemove "$1" "$(($2 - 4))" sleep "${3:-0.1}" mousemove "$1" "$2"; }

open_facet() {
    hover "${island[@]}"
    sleep 0.8
    hover "$1" "$2"
    hover "$1" "$2"
}

# A ping sent a second after the action is answered: a stall that began by then has ended.
settle() {
    local bound="${1:-60}"
    sleep 1
    if ! wait_until_answering "$(now_ms)" "$bound"; then
        echo "  (no answer within $bound s)"
        [ "${2:-}" != stop ] || { echo "the program stopped answering" >&2; exit 1; }
    fi
    sleep 0.5
}

snapshot() { [ -z "${SCREENSHOTS:-}" ] || "$QH_ROOT/build/bench/bench/grab_screen" "$SCREENSHOTS/$1.png"; }
