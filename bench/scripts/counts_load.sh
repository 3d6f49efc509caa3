#!/usr/bin/env bash
# Requests per second and latency percentiles of GET /api/weapon_essence_counts with 200 concurrent
# keep-alive connections on loopback while simulated scans run back to back behind the same server
# (bench/soak's scan_soak, with ten log-stream clients), measured by wrk.
#
#   bench/scripts/counts_load.sh [build dir, default build/dev] [seconds, default 30]
set -euo pipefail
build_dir="${1:-build/dev}"
seconds="${2:-30}"
command -v wrk >/dev/null || { echo "wrk is missing: scripts/install-deps installs it" >&2; exit 1; }
soak="$build_dir/bin/scan_soak"
[ -x "$soak" ] || { echo "build it first: cmake --build $build_dir --target scan_soak" >&2; exit 1; }

work="$(mktemp -d)"
trap 'kill "$soak_pid" 2>/dev/null || true; wait "$soak_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# Scans keep running for the warm-up and the measurement, then the program ends by itself.
"$soak" --minutes "$(awk -v s="$seconds" 'BEGIN { print (s + 30) / 60 }')" --sample-seconds 5 \
    --rss-file "$work/rss.tsv" --port-file "$work/port" >"$work/soak.txt" 2>&1 &
soak_pid=$!
for _ in $(seq 600); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
[ -s "$work/port" ] || { echo "the server did not start" >&2; cat "$work/soak.txt" >&2; exit 1; }
port="$(cat "$work/port")"
sleep 5 # let the first scans get going
wrk --threads 2 --connections 200 --duration "${seconds}s" --latency \
    -H 'Host: 127.0.0.1' "http://127.0.0.1:$port/api/weapon_essence_counts"
echo "scans finished while loaded: $(awk 'END { print $3 }' "$work/rss.tsv")"
