# Sourced by benchmark scripts that drive the real program: measures its main thread's stalls
# from outside with bench/stall_probe (another X client pinging the island's window every 20 ms,
# as a window manager does, and timing each reply). Source bench/common.sh first (its now_ms
# marks the phases).
#
#   start_stall_probe <pid>                    pings the program's island window ("Nimbrel") with
#                                              $STALL_PROBE, by default the probe of the
#                                              benchmarks' release build in build/bench
#   wait_until_answering <since-ms> [<timeout s>]
#                                              waits until a ping sent after <since-ms> is
#                                              answered: the main thread got through what the
#                                              last action set off (false on timeout)
#   stall_report <label> <from-ms> <to-ms>     one line: the pings sent in [from, to), with
#                                              their delay's percentiles and maximum
#   stop_stall_probe                           stops the probe; the log stays in $stall_log
#
# Goal of the program: no reply later than 250 ms.

stall_log="$work/stall.log"

start_stall_probe() {
    local app="$1"
    stall_probe="${STALL_PROBE:-$QH_ROOT/build/bench/bench/stall_probe}"
    [ -x "$stall_probe" ] || { echo "no stall probe at $stall_probe" >&2; return 1; }
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$app" --name '^Nimbrel$' | head -n1)
    [ -n "$window" ] || { echo "the island's window was not found" >&2; return 1; }
    "$stall_probe" "$window" "$stall_log" &
    stall_probe_pid=$!
    pids+=($stall_probe_pid)
    # Its first answer: pinging works.
    wait_until_answering 0 10
}

wait_until_answering() {
    local since="$1" timeout="${2:-300}" deadline
    deadline=$(($(now_ms) + timeout * 1000))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        if awk -v since="$since" '$1 >= since && NF == 2 { found = 1; exit } END { exit !found }' "$stall_log" 2>/dev/null; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}

stall_report() {
    printf '%-44s ' "$1"
    "$stall_probe" --report "$stall_log" "$2" "$3"
}

stop_stall_probe() {
    [ -n "${stall_probe_pid:-}" ] || return 0
    kill -INT "$stall_probe_pid" 2>/dev/null || true
    wait "$stall_probe_pid" 2>/dev/null || true
    stall_probe_pid=""
}
