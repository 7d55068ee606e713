#!/usr/bin/env bash
# Data grown over months of use: the real program under a private X server (with a compositing
# manager) and a private session bus, its main thread watched from outside with bench/stall_probe
# (each phase reports the delays of `_NET_WM_PING` replies).
#
#   notes <count>   the settings file holds <count> saved notes: the pointer opens the island on the
#                   Note tab; with "edit" also given, a sentence is typed into the editor (the
#                   draft's autosave follows), Return saves it and the first row's "×" deletes it.
#                   The resident memory with the facet open is reported, and how long the program
#                   takes to end after SIGTERM.
#   clipboard       another program copies a 4000×3000 and a 1920×1080 PNG, then 30 distinct
#                   images (the history at its largest, 30), and the pointer opens the Clipboard
#                   facet.
#
# Targets: no reply later than 250 ms in any phase; with 100,000 notes the program ends within 1 s
# of SIGTERM and its resident memory with the Note facet open stays within 100 MB of what it is
# with no notes.
#
#   bench/growing_data.sh [path/to/quillhaven]   (default: a release build in build/bench)
#   PHASES="notes:0 notes:500 notes:10000:edit notes:100000 clipboard" to choose (this is the default)
source "$(dirname "$0")/common.sh"

# The probe comes from the benchmarks' release build; a program given is measured as it is.
bench_binary "${1:-}" quillhaven
[ -x "$QH_ROOT/build/bench/bench/stall_probe" ] || bench_build
phases=(${PHASES:-notes:0 notes:500 notes:10000:edit notes:100000 clipboard})

start_private_session
source "$(dirname "$0")/stall_probe.sh"

# The first note row's "×" in the Note facet, below its editor.
first_note_delete=(1151 315)

run_notes() {
    local count="$1" edit="$2" t0 t1 t2 t3 t4 t5 t6
    write_defaults "$count" 8
    start_program
    echo "$count notes (settings file $(($(stat -c %s "$defaults") / 1024)) KB)"
    t0=$(now_ms)
    open_facet "${note_tab[@]}"
    settle
    t1=$(now_ms)
    stall_report "  opening the Note facet" "$t0" "$t1"
    printf '  resident memory with the facet open: %s MB\n' "$(resident_mb "$app")"
    snapshot "notes-$count-open"
    if [ "$edit" = edit ]; then
        xdotool mousemove "${note_editor[@]}" click 1
        t2=$(now_ms)
        xdotool type --delay 90 "a sentence typed into the draft while ten thousand notes wait"
        sleep 2.5 # the draft's autosave
        settle
        t3=$(now_ms)
        stall_report "  typing into the draft (and its autosave)" "$t2" "$t3"
        xdotool key Return
        settle
        t4=$(now_ms)
        stall_report "  saving a note" "$t3" "$t4"
        snapshot "notes-$count-saved"
        hover "${first_note_delete[@]}"
        sleep 0.5
        t5=$(now_ms)
        xdotool click 1
        settle
        t6=$(now_ms)
        stall_report "  deleting a note" "$t5" "$t6"
        snapshot "notes-$count-deleted"
    fi
    stop_stall_probe
    quit_program
}

# copy_png <file>: another program owns the clipboard with this PNG until the next copy.
copy_png() {
    [ -z "${owner:-}" ] || { kill "$owner" 2>/dev/null; wait "$owner" 2>/dev/null || true; }
    xclip -quiet -selection clipboard -t image/png -i "$1" >/dev/null 2>&1 &
    owner=$!
    pids+=($owner)
}

run_clipboard() {
    local t0 t1 t2 t3
    write_defaults 0 30
    python3 - "$work" <<'EOF'
import sys, zlib, struct, random
def png(path, w, h, seed):
    random.seed(seed)
    # Noisy rows, so the encoder has real work, as with a photograph.
    row = bytes(random.getrandbits(8) for _ in range(w * 3))
    raw = b"".join(b"\0" + row[(y * 7) % (w * 3):] + row[:(y * 7) % (w * 3)] for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))
png(sys.argv[1] + "/large.png", 4000, 3000, 1)
png(sys.argv[1] + "/screen.png", 1920, 1080, 2)
for i in range(30):
    png(sys.argv[1] + "/entry%02d.png" % i, 1920, 1080, 100 + i)
EOF
    start_program
    echo "clipboard"
    t0=$(now_ms)
    copy_png "$work/large.png"
    sleep 4
    settle
    t1=$(now_ms)
    stall_report "  copying a 4000x3000 PNG" "$t0" "$t1"
    copy_png "$work/screen.png"
    sleep 3
    settle
    t2=$(now_ms)
    stall_report "  copying a 1920x1080 PNG" "$t1" "$t2"
    for i in $(seq -w 0 29); do
        copy_png "$work/entry$i.png"
        sleep 1.2
    done
    settle
    t2=$(now_ms)
    open_facet "${clipboard_tab[@]}"
    settle
    t3=$(now_ms)
    stall_report "  opening the Clipboard facet (30 images)" "$t2" "$t3"
    snapshot "clipboard-open"
    stop_stall_probe
    quit_program
}

for phase in "${phases[@]}"; do
    IFS=: read -r kind count edit <<<"$phase"
    case "$kind" in
    notes) run_notes "$count" "${edit:-}" ;;
    clipboard) run_clipboard ;;
    esac
done
echo "(targets: every reply within 250 ms; with 100000 notes, ended within 1 s of SIGTERM and within 100 MB of the memory with no notes)"
