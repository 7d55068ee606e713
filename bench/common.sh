# Sourced first by every benchmark script that runs under a private session: the project's
# helpers (scripts/lib/common.sh, which installs the test packages when they are missing), the
# private session (private_session.sh: $work, $pids, $defaults, start_private_session,
# start_tone_player), what is read of the program from /proc (process_measures.sh: resident_kb,
# resident_mb, mb, ticks, wakeups…), the pointer over the island (island_actions.sh: hover,
# open_facet, settle, snapshot and where things are on the screen) and the build, start and end
# of what is measured:
#
#   bench_build [<target>…]          brings the benchmarks' release build in build/bench up to
#                                    date: the named targets (quillhaven, stall_probe, drag_files,
#                                    grab_screen…), or everything
#   bench_binary <path> <target>     sets $binary to <path>, or, when it is empty, to <target> of
#                                    that build (quillhaven, bench/bench_settings_window), built
#   write_defaults <notes> <history size> [<more keys>]
#                                    the settings file ($defaults) with that many saved notes and
#                                    that clipboard history size; <more keys>, a JSON object of
#                                    settings, added to it
#   launch_program <binary>          starts the program, its standard error in $work/stderr, and
#                                    waits until it has painted its first frame; sets $app (its
#                                    process id) and $first_frame (ms from the start to that frame)
#   wait_out_launch_banner           the launch banner's hold and collapse, after the first frame
#   start_program [<settle bound s>] [stop]
#                                    launches $binary with the pointer away from the island, waits
#                                    out the launch banner, starts the stall probe on it
#                                    (bench/stall_probe.sh) and settles (as settle does)
#   end_program <seconds>            SIGTERM to the program and up to <seconds> for it to end;
#                                    sets $signalled and $ended (ms). One still running then is
#                                    killed, with a line "  still running <seconds> s after
#                                    SIGTERM", and end_program fails; one that had already ended
#                                    stops the script, as wait_out_launch_banner does
#   quit_program [<seconds>]         end_program (30 s by default), with a line "  ended <ms> ms
#                                    after SIGTERM" when it ended in time
#   now_ms                           the wall clock in ms
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/common.sh"
ensure_packages test
source "$(dirname "${BASH_SOURCE[0]}")/private_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/process_measures.sh"
source "$(dirname "${BASH_SOURCE[0]}")/island_actions.sh"

now_ms() { date +%s%3N; }

bench_build() {
    local dir="$QH_ROOT/build/bench" targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    [ -f "$dir/build.ninja" ] \
        || cmake -S "$QH_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLHAVEN_TESTS=OFF >/dev/null
    cmake --build "$dir" -j "${QH_JOBS:-$(nproc)}" "${targets[@]}" >/dev/null
}

bench_binary() {
    binary="$1"
    if [ -z "$binary" ]; then
        bench_build
        binary="$QH_ROOT/build/bench/$2"
    fi
}

write_defaults() {
    python3 - "$1" "$2" "$defaults" "${3:-"{}"}" <<'EOF'
import base64, json, sys, uuid
count, history, path, more = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], json.loads(sys.argv[4])
words = "buy milk call the bank about the loan renew the passport water the plants".split()
notes = []
for i in range(count):
    text = "**Dec %d, 2026, 10:%02d**\n\n" % (1 + i % 28, i % 60) + " ".join(words[(i + k) % len(words)] for k in range(8 + i % 12))
    notes.append({"id": str(uuid.UUID(int=i + 1)).upper(), "text": text, "created": 787000000.0 - i * 60})
data = json.dumps(notes, separators=(",", ":")).encode()
root = {"hasOnboarded": {"type": "bool", "value": True},
        "clipboardHistorySize": {"type": "integer", "value": str(history)},
        "quickNoteSaveLocation": {"type": "string", "value": "onmymac"}}
root.update(more)
if count:
    root["qh_quick_notes"] = {"type": "data", "value": base64.b64encode(data).decode()}
json.dump(root, open(path, "w"))
EOF
}

launch_program() {
    local start_ms painted_ms=""
    start_ms=$(now_ms)
    QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="quillhaven.panel.info=true" "$1" 2>"$work/stderr" &
    app=$!
    pids+=($app)
    # A generous bound: a loaded machine may take seconds.
    for _ in $(seq 600); do
        painted_ms=$(sed -n 's/.*first frame painted at \([0-9]*\) ms.*/\1/p' "$work/stderr" | head -n1)
        [ -n "$painted_ms" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$painted_ms" ] || { echo "the panel never painted" >&2; cat "$work/stderr" >&2; exit 1; }
    first_frame=$((painted_ms - start_ms))
}

# The banner holds three seconds, then the island collapses: time itself, not a condition.
wait_out_launch_banner() {
    sleep 4.5
    kill -0 "$app" 2>/dev/null || { echo "the program ended" >&2; cat "$work/stderr" >&2; exit 1; }
}

start_program() {
    hover "${away[@]}"
    launch_program "$binary"
    wait_out_launch_banner
    start_stall_probe "$app"
    settle "$@"
}

end_program() {
    signalled=$(now_ms)
    # Called where a failure does not stop the script: one that ended on its own says so here.
    kill -TERM "$app" 2>/dev/null || { echo "the program ended before SIGTERM" >&2; cat "$work/stderr" >&2; exit 1; }
    while kill -0 "$app" 2>/dev/null && [ $(($(now_ms) - signalled)) -lt $(($1 * 1000)) ]; do sleep 0.01; done
    ended=$(now_ms)
    if kill -0 "$app" 2>/dev/null; then
        echo "  still running $1 s after SIGTERM"
        kill -KILL "$app"
        wait "$app" 2>/dev/null || true
        return 1
    fi
    wait "$app" 2>/dev/null || true
}

quit_program() {
    if end_program "${1:-30}"; then echo "  ended $((ended - signalled)) ms after SIGTERM"; fi
}
