#!/usr/bin/env bash
# The cost of storing a long notes list: the real program under a private X server (with a
# compositing manager) and a private session bus, over a settings file holding 100,000 saved notes
# of mixed sizes (25 million characters in all, three of them of a million characters each).
#
# Reports:
# - resident memory at rest (started, 15 s idle), after the first save (the island closed again
#   and 40 s idle), and its peak from just before that save until its list is in the file;
#   target: after the save within 20 MB of the figure at rest;
# - a burst of 40 saves typed as fast as the editor takes them: the time from the last save
#   (Return) until the settings file holds that note; target: about a second;
# - a save followed at once by SIGTERM: how long the program takes to end, and whether the note is
#   in the file; target: within 1 s, the note kept.
#
#   bench/notes_store.sh [path/to/quillhaven]   (default: a release build in build/bench)
#   NOTES=<count> for another list length (the three long notes stay; the rest share the 25 M)
source "$(dirname "$0")/common.sh"
bench_binary "${1:-}" quillhaven
count="${NOTES:-100000}"

start_private_session

# open_note_editor: the pointer opens the island on its Note tab and clicks into the editor.
open_note_editor() {
    hover "${island[@]}" 0.2
    sleep 1
    hover "${note_tab[@]}" 0.2
    sleep 1
    xdotool mousemove "${note_editor[@]}" click 1
    sleep 0.5
}
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
# The kernel's peak for the process starts again from its present size.
reset_peak() { echo 5 >"/proc/$1/clear_refs"; }

python3 - "$count" "$defaults" <<'EOF'
import base64, json, random, sys, uuid
count, path = int(sys.argv[1]), sys.argv[2]
random.seed(7)
words = "buy milk call the bank about the loan renew the passport water the plants café naïve".split()
def text(length):
    out, n = [], 0
    while n < length:
        w = words[random.randrange(len(words))]
        out.append(w)
        n += len(w) + 1
    return " ".join(out)[:length]
long_chars, total = 1_000_000, 25_000_000
short = (total - 3 * long_chars) // (count - 3)
notes = []
for i in range(count):
    length = long_chars if i in (10, count // 2, count - 10) else random.randint(short // 2, short * 3 // 2)
    notes.append({"id": str(uuid.UUID(int=i + 1)).upper(), "text": text(length), "created": 787000000.0 - i * 60})
data = json.dumps(notes, separators=(",", ":"), ensure_ascii=False).encode()
root = {"hasOnboarded": {"type": "bool", "value": True},
        "quickNoteTimestamp": {"type": "bool", "value": False},
        "quickNoteSaveLocation": {"type": "string", "value": "onmymac"},
        "qh_quick_notes": {"type": "data", "value": base64.b64encode(data).decode()}}
json.dump(root, open(path, "w"))
print("%d notes, %d characters, settings file %d MB" % (count, sum(len(n["text"]) for n in notes),
      len(json.dumps(root)) // 1000000))
EOF

# wait_for_note <text> <since-ms>: polls the settings file until its newest note is <text>; prints
# the ms from <since-ms> to the write that put it there (the file's modification time).
wait_for_note() {
    python3 - "$defaults" "$1" "$2" <<'EOF'
import base64, json, os, sys, time
path, text, since = sys.argv[1], sys.argv[2], int(sys.argv[3])
marker = b'"qh_quick_notes": {"type": "data", "value": "'
seen, deadline = None, time.time() + 120
while time.time() < deadline:
    try:
        stamp = os.stat(path).st_mtime_ns
        if stamp != seen:
            seen = stamp
            raw = open(path, "rb").read()
            at = raw.find(marker)
            if at < 0:
                marker = b'"qh_quick_notes":{"type":"data","value":"'
                at = raw.find(marker)
            head = base64.b64decode(raw[at + len(marker):at + len(marker) + 4000])
            if b'"text":' + json.dumps(text).encode() in head:
                print((stamp // 1000000) - since)
                sys.exit(0)
    except (OSError, ValueError):
        pass
    time.sleep(0.005)
print("never")
sys.exit(1)
EOF
}

launch_program "$binary"
sleep 15
rest=$(resident_kb "$app")
printf '%-44s %8s MB\n' "resident at rest" "$(mb "$rest")"

# The first save.
open_note_editor
xdotool type --delay 20 "the first note saved"
sleep 6 # the draft's autosave, and its write
reset_peak "$app"
xdotool key Return
t0=$(now_ms)
first=$(wait_for_note "the first note saved" "$t0" || true)
sleep 1
printf '%-44s %8s MB\n' "peak from the save until it is stored" "$(mb "$(peak_kb "$app")")"
printf '%-44s %8s ms\n' "the first save in the file after" "$first"
hover "${away[@]}" 0.2
sleep 40
printf '%-44s %8s MB  (target: within 20 MB of at rest)\n' "resident after the first save" "$(resident_mb "$app")"

# A burst of saves.
open_note_editor
reset_peak "$app"
t0=$(now_ms)
# One xdotool per command: "type" takes every argument after it as text.
for i in $(seq 40); do
    xdotool type --delay 1 "burst $i"
    xdotool key Return
done
t1=$(now_ms)
last=$(wait_for_note "burst 40" "$t1" || true)
printf '%-44s %8s ms (the burst took %d ms; target about 1000)\n' "the burst's last save in the file after" "$last" $((t1 - t0))
printf '%-44s %8s MB\n' "peak during the burst" "$(mb "$(peak_kb "$app")")"
sleep 3

# Quitting right after a save.
xdotool type --delay 1 "saved just before quitting"
xdotool key Return
end_program 30 || true
kept=$(NOTES= wait_for_note "saved just before quitting" 0 >/dev/null && echo kept || echo LOST)
printf '%-44s %8s ms (target 1000), the note %s\n' "ended after SIGTERM right after a save" $((ended - signalled)) "$kept"
