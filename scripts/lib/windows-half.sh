# Sourced by scripts/test (after phase-times.sh): the Windows half's phases. Its native libraries,
# the cross build, the packages and the Windows tests that share nothing with other programs run as
# one job, in the foreground or in the background beside the Linux suite; the tests that take the
# desktop's windows, pointer and keyboard (CTest label `serial`) run afterwards with nothing beside
# them. Each phase's output goes to a log of its own under the given folder; a failed phase's log is
# shown.
#
#   windows_half <root> <logs> [ctest args...]              the job, in the foreground
#   start_windows_half <root> <logs> [ctest args...]        the job in the background, lowest CPU and
#                                                           I/O priority
#   wait_windows_half <logs>                                waits for it; shows the failed phase's
#                                                           log and fails with its status
#   stop_windows_half                                       ends the background job (its process group)
#   windows_serial_tests [ctest args...]                    the `serial` tests

windows_half_pid=""

windows_phase_log() { # <logs> <phase name>
    local name="${2// /-}"
    echo "$1/${name,,}.log"
}

show_windows_phase_log() { # <logs> <phase name> <status>
    local log
    log="$(windows_phase_log "$1" "$2")"
    echo "scripts/test: $2 failed (exit status $3); the end of $log:" >&2
    tail -n 150 "$log" >&2
}

# Runs one phase with its output in its log. In the foreground a failed phase's log is shown at
# once; a background job's is shown by wait_windows_half, after the Linux suite's report.
windows_phase() { # <logs> <phase name> <command...>
    local logs="$1" name="$2" status=0
    shift 2
    phase_timed "$name" "$@" >"$(windows_phase_log "$logs" "$name")" 2>&1 || status=$?
    if [ "$status" -ne 0 ] && [ "$BASHPID" = "$$" ]; then
        show_windows_phase_log "$logs" "$name" "$status"
    fi
    return "$status"
}

windows_half() { # <root> <logs> [ctest args...]
    local root="$1" logs="$2"
    shift 2
    mkdir -p "$logs"
    echo "scripts/test: the Windows half's output goes to $logs/<phase>.log" >&2
    windows_phase "$logs" "Windows deps" bash scripts/build-windows-deps
    windows_phase "$logs" "Windows build" configure_and_build_windows "$root"
    windows_phase "$logs" "package" build_and_check_package
    # Everything but the desktop tests: unit suites, shards and the recognition comparison.
    windows_phase "$logs" "Windows suite" ctest --preset windows --output-on-failure -j 2 -LE '^serial$' "$@"
}

configure_and_build_windows() { # <root>
    local root="$1"
    if ! grep -qxF "GEMSIGHT_LINUX_BUILD_DIR:PATH=$root/build/ci" build/windows/CMakeCache.txt 2>/dev/null ||
        [ ! -f build/windows/build.ninja ]; then
        cmake --preset windows -DGEMSIGHT_LINUX_BUILD_DIR="$root/build/ci"
    fi
    cmake --build --preset windows
}

build_and_check_package() {
    cmake --build --preset windows --target package
    bash packaging/windows/check-package build/windows
}

start_windows_half() { # <root> <logs> [ctest args...]
    echo "scripts/test: the Windows half runs beside the Linux suite (nice 19)" >&2
    # A process group of its own (job control is on while it starts), so that stop_windows_half
    # reaches every compiler and test it started.
    set -m
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        ionice -c 3 -p "$BASHPID" 2>/dev/null || true
        # A display of its own: nothing Wine shows (its prefix being made, the installer) may come
        # in front of a Linux test's window. Its wineserver is gone before the desktop tests start
        # on the test session's display.
        mkdir -p "$2"
        test_session_pids=()
        trap 'stop_windows_display' EXIT
        start_x_desktop "$2"
        windows_half "$@"
    ) </dev/null &
    windows_half_pid=$!
    set +m
}

wait_windows_half() { # <logs>
    local status=0 name phase_status
    wait "$windows_half_pid" || status=$?
    windows_half_pid=""
    if [ "$status" -ne 0 ]; then
        while IFS=$'\t' read -r name _ _ phase_status; do
            if [ "$phase_status" != 0 ] && [ "$phase_status" != running ]; then
                show_windows_phase_log "$1" "$name" "$phase_status"
            fi
        done <"$phase_records"
    fi
    return "$status"
}

stop_windows_half() {
    if [ -n "$windows_half_pid" ]; then
        kill -TERM -- "-$windows_half_pid" 2>/dev/null || true
        wait "$windows_half_pid" 2>/dev/null || true
        windows_half_pid=""
    fi
}

stop_windows_display() {
    # The Wine prefix scripts/wine-run uses.
    WINEPREFIX="${GEMSIGHT_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/gemsight/wine}" \
        timeout 60 wineserver -w 2>/dev/null || true
    for pid in "${test_session_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${test_session_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}

windows_serial_tests() { # [ctest args...]
    ctest --preset windows --output-on-failure -L '^serial$' "$@"
}
