# Sourced first by every benchmark script that runs under a private session: the project's
# helpers (scripts/lib/common.sh, which installs the test packages when they are missing), the
# private session (private_session.sh: $work, $pids, start_private_session, start_tone_player)
# and the build, start and end of what is measured:
#
#   bench_build [<target>…]          brings the benchmarks' release build in build/bench up to
#                                    date: the named targets (quillhaven, stall_probe, drag_files,
#                                    grab_screen…), or everything
#   bench_binary <path> <target>     sets $binary to <path>, or, when it is empty, to <target> of
#                                    that build (quillhaven, bench/bench_settings_window), built
#   launch_program <binary>          starts the program, its standard error in $work/stderr, and
#                                    waits until it has painted its first frame; sets $app (its
#                                    process id) and $first_frame (ms from the start to that frame)
#   wait_out_launch_banner           the launch banner's hold and collapse, after the first frame
#   end_program <seconds>            SIGTERM to the program and up to <seconds> for it to end;
#                                    sets $signalled and $ended (ms). One still running then is
#                                    killed, with a line "  still running <seconds> s after
#                                    SIGTERM", and end_program fails; one that had already ended
#                                    stops the script, as wait_out_launch_banner does
#   now_ms                           the wall clock in ms
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/common.sh"
ensure_packages test
source "$(dirname "${BASH_SOURCE[0]}")/private_session.sh"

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
