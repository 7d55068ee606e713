# Sourced by the benchmark scripts that run the real program (started with bench/common.sh's
# launch_program): what is read of it from /proc.
#
#   resident_kb <pid>          resident memory now, in kB
#   ticks <pid>                processor time so far, in clock ticks (user and system)
#   wakeups <pid> [main]       voluntary context switches so far, of the main thread or of all
#   idle_window <pid>          sleeps $idle_seconds and sets idle_ticks, idle_main_wakeups and
#                              idle_all_wakeups over that time
#   print_idle_figures <label> the idle window's figures against their targets
#
# A wake-up is a voluntary context switch (/proc/<pid>/task/<tid>/status): the thread slept and
# something woke it. The figure for all threads also counts what Qt's X11 and D-Bus reader threads
# are woken by from outside.

idle_seconds=20
hz=$(getconf CLK_TCK)

resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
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

verdict() { [ "$1" = 1 ] && echo "ok" || echo "OVER TARGET"; }

print_idle_figures() {
    local cpu
    cpu=$(awk -v t="$idle_ticks" -v hz="$hz" -v s="$idle_seconds" 'BEGIN {printf "%.3f", 100 * t / hz / s}')
    printf '%-22s%6s %%      (target 0.2 %%)    %s\n' "$1 processor" "$cpu" \
        "$(verdict "$(awk -v c="$cpu" 'BEGIN {print (c <= 0.2)}')")"
    printf '%-22s%6d main   (target 0)        %s\n' "$1 wake-ups, $idle_seconds s" "$idle_main_wakeups" \
        "$(verdict $((idle_main_wakeups == 0)))"
    printf '%-22s%6d all threads\n' "" "$idle_all_wakeups"
}
