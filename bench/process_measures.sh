# Sourced by bench/common.sh, for the benchmark scripts that run the real program (started with
# its launch_program): what is read of it from /proc, and how a figure is judged.
#
#   resident_kb <pid>          resident memory now, in kB
#   resident_mb <pid>          the same in MB, with one decimal
#   mb <kB>                    kB as MB, with one decimal
#   ticks <pid>                processor time so far, in clock ticks (user and system)
#   cpu_percent <ticks> <seconds> [<decimals>]
#                              that processor time over that many seconds, in % of one core
#                              (3 decimals by default)
#   wakeups <pid> [main]       voluntary context switches so far, of the main thread or of all
#   idle_window <pid>          sleeps $idle_seconds and sets idle_ticks, idle_main_wakeups and
#                              idle_all_wakeups over that time
#   print_idle_figures <label> the idle window's figures against their targets
#   at_most <value> <limit>    1 when the value (a decimal number) is within the limit, else 0
#   verdict <1 or 0>           "ok", or "OVER TARGET"
#
# A wake-up is a voluntary context switch (/proc/<pid>/task/<tid>/status): the thread slept and
# something woke it. The figure for all threads also counts what Qt's X11 and D-Bus reader threads
# are woken by from outside.

idle_seconds=20
hz=$(getconf CLK_TCK)

resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
resident_mb() { mb "$(resident_kb "$1")"; }
mb() { awk -v kb="$1" 'BEGIN {printf "%.1f", kb / 1024}'; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_percent() {
    awk -v t="$1" -v hz="$hz" -v s="$2" -v format="%.${3:-3}f" 'BEGIN {printf format, 100 * t / hz / s}'
}
wakeups() {
    local tasks="/proc/$1/task/*/status"
    [ "${2:-}" = main ] && tasks="/proc/$1/task/$1/status"
    cat $tasks 2>/dev/null | awk '/^voluntary_ctxt_switches:/ {n += $2} END {print n + 0}'
}

idle_window() {
    local t0 m0 a0
    t0=$(ticks "$1"); m0=$(wakeups "$1" main); a0=$(wakeups "$1")
    sleep "$idle_seconds"
    idle_ticks=$(($(ticks "$1") - t0))
    idle_main_wakeups=$(($(wakeups "$1" main) - m0))
    idle_all_wakeups=$(($(wakeups "$1") - a0))
}

at_most() { awk -v value="$1" -v limit="$2" 'BEGIN {print (value <= limit)}'; }
verdict() { [ "$1" = 1 ] && echo "ok" || echo "OVER TARGET"; }

print_idle_figures() {
    local cpu
    cpu=$(cpu_percent "$idle_ticks" "$idle_seconds")
    printf '%-22s%6s %%      (target 0.2 %%)    %s\n' "$1 processor" "$cpu" \
        "$(verdict "$(at_most "$cpu" 0.2)")"
    printf '%-22s%6d main   (target 0)        %s\n' "$1 wake-ups, $idle_seconds s" "$idle_main_wakeups" \
        "$(verdict $((idle_main_wakeups == 0)))"
    printf '%-22s%6d all threads\n' "" "$idle_all_wakeups"
}
