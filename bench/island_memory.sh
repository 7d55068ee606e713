#!/usr/bin/env bash
# What the program costs in memory after use. Starts the real program under a private X server
# (with a compositing manager) and a private session bus, with a few files in its tray and a few
# entries (texts and a picture) in its clipboard history, and reports its resident memory:
#
# - at start, with the start-up figures (first painted frame, processor time and wake-ups over
#   20 s idle) as bench/app_startup.sh measures them: unchanged, 0 % and no wake-up;
# - while open, after opening the island with the pointer and showing each facet twice:
#   target at most 15 MB over the start;
# - 40 s after closing it (the pointer gone): target within 6 MB of the start; then the idle
#   figures again, which must not have changed;
# - over a long run (30 minutes) with a player playing (mpv with its MPRIS plugin), the clipboard
#   changing every 10 s (xclip; every third change a picture) and the island opened every minute
#   and each facet shown: the resident memory at a third of the run (minute 10) and at its end
#   (minute 30), each read 50 s after the island last closed. Target: no more than 2 MB growth
#   between the two.
#
#   bench/island_memory.sh [--minutes N] [path/to/quillhaven]
#       --minutes N   a shorter (or longer) long run, for a quick check: its figures are read at
#                     minute N/3 and N (default 30)
#   (default binary: a release build in build/bench)
source "$(dirname "$0")/common.sh"
ensure_packages bench

minutes=30
binary=""
while [ $# -gt 0 ]; do
    case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    *) binary="$1"; shift ;;
    esac
done
[ "$minutes" -ge 3 ] 2>/dev/null || { echo "--minutes needs a whole number, at least 3" >&2; exit 1; }
bench_binary "$binary" quillhaven
start_private_session
# The artwork lookup of a new track goes to a closed port on this machine: nothing leaves it.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 no_proxy=

# ---- Driving the island ------------------------------------------------------------------------

# The panel hangs from the top centre of the 1920-pixel screen ($island); the expanded island is
# 480 wide, and its facet tabs (System, Clipboard, Files, Note) share their row evenly.
tab_x=(798 906 1014 1122)
# A column inside the expanded island, beside its content: black from the top down to its bottom.
probe_x=760

# island_bottom: the lowest row of the screen's top 720 where the probe column is black.
island_bottom() {
    import -window root -crop 1x720+"$probe_x"+0 -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
        awk '$2 < 32 && $3 < 32 && $4 < 32 { last = $1 } END { print last + 0 }'
}

park_pointer() { xdotool mousemove 200 700; }

open_island() {
    hover "${island[@]}" 0.2
    sleep 1.2
}

# show_facets <rounds>: rests the pointer on each tab in turn, long enough for its card to open
# and draw; the first card must make the island grow, or the tabs are not where they are looked for.
show_facets() {
    local bottom tab_y round x
    bottom=$(island_bottom)
    # The tab row is the expanded content's last row: 64 high, 26 above the island's bottom.
    tab_y=$((bottom - 26 - 32))
    for round in $(seq "$1"); do
        for x in "${tab_x[@]}"; do
            xdotool mousemove "$x" "$tab_y"
            sleep 1.2
            if [ "$round" = 1 ] && [ "$x" = "${tab_x[0]}" ] && [ "$(island_bottom)" -le $((bottom + 40)) ]; then
                echo "no facet card opened at ($x, $tab_y): the island is not where it is looked for" >&2
                exit 1
            fi
        done
    done
}

close_island() {
    park_pointer
    sleep 1
}

# memory_line <label> <kB> <difference kB> <target text> <met: 1 or 0>
memory_line() {
    printf '%-34s %7s MB  %+6s MB   (%s)   %s\n' "$1" "$(mb "$2")" "$(mb "$3")" "$4" "$(verdict "$5")"
}

# ---- Content -----------------------------------------------------------------------------------

# copy_text <text>, copy_picture: the clipboard's new content, as another program sets it.
copy_text() { printf '%s' "$1" | xclip -selection clipboard; }
copy_picture() { convert -size 640x480 plasma:fractal png:- | xclip -selection clipboard -t image/png; }

tray="$XDG_DATA_HOME/Quillhaven/FileTray"
mkdir -p "$tray"
convert -size 3000x2000 plasma:fractal "$tray/holiday.jpg"
convert -size 1200x1200 gradient:navy-orange "$tray/poster.png"
printf 'Things to pack\n' >"$tray/list.txt"

# ---- Start, open, closed -----------------------------------------------------------------------

park_pointer
launch_program "$binary"
wait_out_launch_banner
for i in 1 2 3 4; do
    copy_text "A copied line of text, number $i, long enough to be cut off in its row of the history"
    sleep 1
done
copy_picture
# The worker threads that read the tray's pictures and the copied one end 30 s after their last
# work, which wakes the main thread once: the idle figures are read after that.
sleep 35

start_kb=$(resident_kb "$app")
idle_window "$app"
printf 'first painted frame   %6d ms     (target 400 ms, as before)   %s\n' "$first_frame" \
    "$(verdict $((first_frame <= 400)))"
print_idle_figures "idle at start"
echo

open_island
show_facets 2
open_kb=$(resident_kb "$app")
close_island
sleep 39
closed_kb=$(resident_kb "$app")

printf '%-34s %7s MB\n' "resident at start" "$(mb "$start_kb")"
memory_line "open, each facet shown twice" "$open_kb" $((open_kb - start_kb)) "target at most +15 MB" \
    $((open_kb - start_kb <= 15 * 1024))
memory_line "40 s after closing" "$closed_kb" $((closed_kb - start_kb)) "target within 6 MB of start" \
    $((closed_kb - start_kb <= 6 * 1024))
idle_window "$app"
print_idle_figures "idle after closing"
echo

# ---- The long run ------------------------------------------------------------------------------

start_tone_player

checkpoint=$((minutes / 3))
copies=0
run_start=$(date +%s)
for minute in $(seq "$minutes"); do
    # Six changes of the clipboard a minute, the island opened at the first.
    for slot in 0 1 2 3 4 5; do
        copies=$((copies + 1))
        if [ $((copies % 3)) = 0 ]; then
            copy_picture
        else
            copy_text "Copied at $(date +%T), change $copies of the long run"
        fi
        if [ "$slot" = 0 ]; then
            open_island
            show_facets 1
            close_island
        fi
        # Each slot ends 10 s after the one before, whatever it did.
        wait_until=$((run_start + (minute - 1) * 60 + (slot + 1) * 10))
        now=$(date +%s)
        [ "$wait_until" -gt "$now" ] && sleep $((wait_until - now))
    done
    kill -0 "$app" 2>/dev/null || { echo "the program ended during the long run" >&2; cat "$work/stderr" >&2; exit 1; }
    [ "$minute" = "$checkpoint" ] && checkpoint_kb=$(resident_kb "$app")
done
end_kb=$(resident_kb "$app")

printf 'long run: a player playing, the clipboard changing every 10 s, the island opened every minute\n'
printf '%-34s %7s MB\n' "resident at minute $((minutes / 3))" "$(mb "$checkpoint_kb")"
memory_line "resident at minute $minutes" "$end_kb" $((end_kb - checkpoint_kb)) \
    "target at most +2 MB over minute $((minutes / 3))" $((end_kb - checkpoint_kb <= 2 * 1024))

kill -TERM "$app"
wait "$app"
