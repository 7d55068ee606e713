# Sourced by bench/common.sh: a private X server with a compositing manager (and, on
# request, a window manager), a private session bus and a temporary home, so that nothing of the
# user's session is touched. Everything started is stopped, and the folder removed, on exit.
#
#   start_private_session [--window-manager]
# returns once each is up (the window manager has taken the screen); leaves $work (the temporary
# folder), the array $pids (to which callers may add their own) and $defaults (the program's
# settings file, set so that the program starts as after its first launch).
#   start_tone_player
# starts a real MPRIS player on the private bus (mpv with its MPRIS plugin, packages mpv and
# mpv-mpris) playing a generated tone without an audio device, and waits until it plays.

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_private_session() {
    exec 5>"$work/display"
    Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
    if [ "${1:-}" = --window-manager ]; then
        openbox --sm-disable >/dev/null 2>&1 &
        pids+=($!)
        # It has taken the screen once it names itself on the root window.
        for _ in $(seq 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }
    fi
    xcompmgr >/dev/null 2>&1 &
    pids+=($!)
    dbus-daemon --session --nofork --nopidfile --print-address=6 6>"$work/bus" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do [ -s "$work/bus" ] && break; sleep 0.1; done
    [ -s "$work/bus" ] || { echo "dbus-daemon did not start" >&2; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"

    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
    export XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/home/.cache"
    mkdir -p "$XDG_CONFIG_HOME/Quillhaven" "$XDG_DATA_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    defaults="$XDG_CONFIG_HOME/Quillhaven/defaults.json"
    # Not a first launch: no settings window at start.
    printf '{"hasOnboarded":{"type":"bool","value":true}}\n' >"$defaults"
}

start_tone_player() {
    local plugin=/usr/lib/mpv-mpris/mpris.so
    command -v mpv >/dev/null && [ -f "$plugin" ] || { echo "mpv and mpv-mpris are needed" >&2; exit 1; }
    mpv --no-config --script="$plugin" --ao=null --vo=null --no-terminal --loop-file=inf \
        --force-media-title="Benchmark Tone" "av://lavfi:sine=frequency=440:sample_rate=44100" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 300); do
        [ "$(playerctl --player=mpv status 2>/dev/null)" = Playing ] && break
        sleep 0.1
    done
    [ "$(playerctl --player=mpv status 2>/dev/null)" = Playing ] || { echo "mpv does not play" >&2; exit 1; }
}
