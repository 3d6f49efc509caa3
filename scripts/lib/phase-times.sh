# Sourced by scripts/test: times each phase of a run and prints them as one table when the run ends,
# also when a phase fails (the table then ends with the failed phase, marked).
#
#   source scripts/lib/phase-times.sh
#   phase "Linux build"               # ends the phase before it, starts this one
#   print_phase_times "$status"       # from the script's EXIT trap

phase_names=()
phase_seconds=()
phase_current=""
phase_started=$SECONDS
phase_run_started=$SECONDS

phase_end() {
    if [ -n "$phase_current" ]; then
        phase_names+=("$phase_current")
        phase_seconds+=($((SECONDS - phase_started)))
        phase_current=""
    fi
}

phase() {
    phase_end
    phase_current="$1"
    phase_started=$SECONDS
}

phase_duration() {
    printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
}

print_phase_times() {
    local status="$1" failed="$phase_current" i last
    phase_end
    last=$((${#phase_names[@]} - 1))
    {
        echo
        echo "Phase times:"
        for i in "${!phase_names[@]}"; do
            printf '  %-16s %13s' "${phase_names[$i]}" "$(phase_duration "${phase_seconds[$i]}")"
            if [ -n "$failed" ] && [ "$i" -eq "$last" ] && [ "$status" -ne 0 ]; then
                printf '   failed (exit status %d)' "$status"
            fi
            printf '\n'
        done
        printf '  %-16s %13s\n' "total" "$(phase_duration $((SECONDS - phase_run_started)))"
    } >&2
}
