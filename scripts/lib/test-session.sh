# Sourced by the test scripts: a private X server with a window manager and a PulseAudio server with a
# null sink, for the UI-window, desktop and sound tests. Everything it starts is ended by PID on exit.
#
#   source scripts/lib/test-session.sh
#   start_test_session        # sets DISPLAY, XDG_RUNTIME_DIR and GEMSIGHT_TEST_DISPLAY_PROVIDED

test_session_dir="$(mktemp -d /tmp/gemsight-test.XXXXXX)"
test_session_pids=()

stop_test_session() {
    for pid in "${test_session_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${test_session_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    test_session_pids=()
    rm -rf "$test_session_dir"
}
trap stop_test_session EXIT

# An X server with a window manager on a free display number, as DISPLAY; their PIDs join
# test_session_pids, their logs go to <log dir>.
start_x_desktop() { # <log dir>
    local display_number=$((90 + RANDOM % 400))
    while [ -e "/tmp/.X${display_number}-lock" ]; do
        display_number=$((display_number + 1))
    done
    Xvfb ":${display_number}" -screen 0 2600x1500x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    test_session_pids+=($!)
    export DISPLAY=":${display_number}"
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.05
    done
    openbox >"$1/openbox.log" 2>&1 &
    test_session_pids+=($!)
}

start_test_session() {
    start_x_desktop "$test_session_dir"

    export XDG_RUNTIME_DIR="$test_session_dir/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=nullsink" \
        --load=module-always-sink >"$test_session_dir/pulse.log" 2>&1 &
    test_session_pids+=($!)

    export GEMSIGHT_TEST_DISPLAY_PROVIDED=1
}
