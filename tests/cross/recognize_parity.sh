#!/usr/bin/env bash
# The Windows gemsight-tool.exe must read exactly what the Linux build reads: for each capture the
# Linux norvane-sim renders, both builds' `gemsight-tool recognize` must print byte-identical JSON
# and exit with the same code.
#
#   recognize_parity.sh <linux bin dir> <gemsight-tool.exe> <emulator> <work dir>
set -euo pipefail
linux_bin="$1"
windows_tool="$2"
emulator="$3"
work="$4"

for program in "$linux_bin/norvane-sim" "$linux_bin/gemsight-tool" "$windows_tool"; do
    if [ ! -x "$program" ] && [ ! -f "$program" ]; then
        echo "missing $program" >&2
        exit 1
    fi
done
rm -rf "$work"
mkdir -p "$work"

# Window sizes, selections, degraded captures, a settings file and scenes that are not the essence
# panel: each its own render options, then optional recognize options after "|".
cases=(
    "--resolution 1920x1080 --seed 3 --count 60 --select 7"
    "--resolution 2560x1440 --seed 5 --count 120 --select 41"
    "--resolution 1600x900 --seed 11 --count 30 --select 2 --noise 4"
    "--resolution 1366x768 --seed 8 --count 60 --select 13 --jpeg 70"
    "--resolution 3840x2160 --seed 2 --count 45 --select 0 --brightness -25"
    "--resolution 1920x1080 --seed 21 --count 60 --select 30 | --config $work/config.json"
    "--resolution 1920x1080 --seed 3 --count 60 --screen delivery"
    "--resolution 1280x720 --seed 9 --count 10 --screen other"
)

# A settings file that marks weapons as trash and keeps high-level essences, so other rules decide.
cat >"$work/config.json" <<'JSON'
{"trash_weapon_ids": ["wpn_sword_01", "wpn_sword_03", "wpn_sword_05"], "treasure_action": "lock",
 "trash_action": "deprecate", "high_level_treasure_enabled": true}
JSON

failures=0
index=0
for entry in "${cases[@]}"; do
    index=$((index + 1))
    render_options="${entry%%|*}"
    recognize_options=""
    if [[ "$entry" == *"|"* ]]; then
        recognize_options="${entry#*|}"
    fi
    image="$work/case$index.png"
    # shellcheck disable=SC2086
    "$linux_bin/norvane-sim" render $render_options -o "$image" >/dev/null
    linux_code=0
    # shellcheck disable=SC2086
    "$linux_bin/gemsight-tool" recognize "$image" $recognize_options >"$work/case$index.linux.json" \
        2>"$work/case$index.linux.err" || linux_code=$?
    windows_code=0
    # shellcheck disable=SC2086
    "$emulator" "$windows_tool" recognize "$image" $recognize_options >"$work/case$index.windows.json" \
        2>"$work/case$index.windows.err" || windows_code=$?
    if [ "$linux_code" -ne "$windows_code" ]; then
        echo "case $index ($entry): exit code $linux_code on Linux, $windows_code on Windows" >&2
        cat "$work/case$index.windows.err" >&2
        failures=$((failures + 1))
    elif ! cmp -s "$work/case$index.linux.json" "$work/case$index.windows.json"; then
        echo "case $index ($entry): the JSON differs" >&2
        diff "$work/case$index.linux.json" "$work/case$index.windows.json" | head -n 20 >&2 || true
        failures=$((failures + 1))
    elif [ ! -s "$work/case$index.linux.json" ]; then
        echo "case $index ($entry): no JSON at all (exit code $linux_code)" >&2
        cat "$work/case$index.linux.err" >&2
        failures=$((failures + 1))
    else
        echo "case $index ($entry): identical, exit code $linux_code"
    fi
done
passed=$((${#cases[@]} - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
