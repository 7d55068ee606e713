#!/usr/bin/env bash
# A picked picture pasted by other programs: the real program under a private X server (with a
# compositing manager) and a private session bus, its main thread watched from outside with
# bench/stall_probe. Another program (xclip) copies a 2560×1600 PNG with noisy rows (a
# photograph's worth of work for an encoder), the pointer opens the Clipboard facet and clicks
# the picture's row (the pick: the program now owns the clipboard), and another X client pastes
# it ten times (xclip -o -t image/png), one after another.
#
# Reports the ping delays of the pick and of the ten pastes, each paste's time, and whether every
# paste got the same bytes. Targets: no reply later than 50 ms while the picture is picked and
# pasted.
#
#   bench/clipboard_paste.sh [path/to/quillhaven]   (default: a release build in build/bench)
source "$(dirname "$0")/common.sh"

# The probe comes from the benchmarks' release build, whichever program is measured.
bench_build quillhaven stall_probe grab_screen
binary="${1:-$QH_ROOT/build/bench/quillhaven}"

start_private_session
source "$(dirname "$0")/stall_probe.sh"

# The first row of the Clipboard facet's list (no track playing).
first_row=(818 243)

python3 - "$work/picture.png" <<'PY'
import sys, zlib, struct, random
w, h = 2560, 1600
random.seed(7)
# Noisy rows, so the encoder has real work, as with a photograph.
row = bytes(random.getrandbits(8) for _ in range(w * 3))
raw = b"".join(b"\0" + row[(y * 7) % (w * 3):] + row[:(y * 7) % (w * 3)] for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))
PY

start_program

# Another program copies the picture; it owns the clipboard until the pick takes it over.
xclip -quiet -selection clipboard -t image/png -i "$work/picture.png" >/dev/null 2>&1 &
owner=$!
pids+=($owner)
sleep 3
settle
open_facet "${clipboard_tab[@]}"
settle
snapshot "clipboard-open"

echo "a 2560x1600 picture picked from the history and pasted ten times by another program"
picked_at=$(now_ms)
xdotool mousemove "${first_row[@]}" sleep 0.2 click 1
settle
# The other program leaves once the pick has taken the clipboard over.
for _ in $(seq 100); do kill -0 "$owner" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$owner" 2>/dev/null || { echo "the click picked nothing: the other program still owns the clipboard" >&2; exit 1; }
pasting_at=$(now_ms)
stall_report "  the pick" "$picked_at" "$pasting_at"
times=()
for paste in $(seq 10); do
    started=$(now_ms)
    timeout 30 xclip -o -selection clipboard -t image/png >"$work/paste$paste.png" 2>/dev/null || true
    times+=($(($(now_ms) - started)))
done
pasted_at=$(now_ms)
sleep 0.5
stop_stall_probe
stall_report "  ten pastes" "$pasting_at" "$pasted_at"
echo "  each paste took (ms): ${times[*]}"
sums=$(md5sum "$work"/paste*.png | awk '{print $1}' | sort -u | wc -l)
printf '  %d bytes a paste; %d distinct contents in ten pastes\n' "$(stat -c %s "$work/paste1.png")" "$sums"
kill -TERM "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "(target: no reply later than 50 ms while the picture is picked and pasted)"
