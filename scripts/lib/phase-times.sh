# Sourced by scripts/test: times each phase of a run and prints them as one table when the run ends,
# also when a phase fails (the failed phase is then marked). Phases may overlap: a phase run in the
# background records its own start and end, and the table gives every phase's start and end as
# offsets from the run's start, so phases that ran side by side show as overlapping rows.
#
#   source scripts/lib/phase-times.sh
#   phase "Linux build"               # ends the foreground phase before it, starts this one
#   phase_timed "Windows deps" cmd... # runs cmd as a phase of its own (e.g. inside a background job)
#   print_phase_times "$status"       # from the script's EXIT trap

# One line per finished phase: name, start, end (seconds since the epoch), exit status; phase_timed
# also writes one when its phase starts (end "-", status "running"), so a phase the run ended before
# it finished shows as stopped. A file, so that phases timed in a background job reach the table too.
phase_records="$(mktemp /tmp/gemsight-phases.XXXXXX)"
phase_current=""
phase_started=0
phase_run_started="$(printf '%(%s)T' -1)"

phase_now() {
    printf '%(%s)T' -1
}

phase_record() { # <name> <start> <end> <status>
    printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >>"$phase_records"
}

# Ends the foreground phase; a status other than 0 marks it failed.
phase_end() {
    if [ -n "$phase_current" ]; then
        phase_record "$phase_current" "$phase_started" "$(phase_now)" "${1:-0}"
        phase_current=""
    fi
}

phase() {
    phase_end
    phase_current="$1"
    phase_started="$(phase_now)"
}

# Runs a command as a phase of its own, independently of the foreground phase, and returns its status.
phase_timed() { # <name> <command...>
    local name="$1" started status=0
    shift
    started="$(phase_now)"
    phase_record "$name" "$started" - running
    "$@" || status=$?
    phase_record "$name" "$started" "$(phase_now)" "$status"
    return "$status"
}

phase_clock() { # <seconds since the run's start>
    printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

phase_duration() {
    printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
}

print_phase_times() {
    local status="$1" name start end phase_status line total
    phase_end "$status"
    {
        echo
        echo "Phase times (start and end from the run's start; overlapping rows ran side by side):"
        printf '  %-21s %7s %7s %13s\n' "phase" "start" "end" "took"
        # A phase still "running" is one the run ended before it finished.
        sort -t $'\t' -k2,2n -k1,1 -k3,3r "$phase_records" |
            awk -F '\t' '!seen[$1 FS $2]++' |
            while IFS=$'\t' read -r name start end phase_status; do
                [ "$phase_status" = running ] && end="$(phase_now)"
                line="$(printf '  %-21s %7s %7s %13s' "$name" "$(phase_clock $((start - phase_run_started)))" \
                    "$(phase_clock $((end - phase_run_started)))" "$(phase_duration $((end - start)))")"
                if [ "$phase_status" = running ]; then
                    line+="   stopped unfinished"
                elif [ "$phase_status" -ne 0 ]; then
                    line+="   failed (exit status $phase_status)"
                fi
                printf '%s\n' "$line"
            done
        total=$(($(phase_now) - phase_run_started))
        printf '  %-21s %7s %7s %13s\n' "total" "0:00" "$(phase_clock "$total")" "$(phase_duration "$total")"
    } >&2
    rm -f "$phase_records"
}
