#!/usr/bin/env bash
# Start-up times in a window: from the process start to the first frame on screen, for the
# menu (what a player sees first) and for a flight map opened directly, with a cold cache
# (the game's cache folder emptied; the system's font cache, which lives beside it, is kept
# warm) and a warm one (the folder the cold run filled).
#
#   bash bench/startup_time.sh [RUNS] [CORES]     e.g. bash bench/startup_time.sh 5 4,5
#
# Runs under its own Xvfb display with Mesa's software rasteriser on two threads pinned to
# CORES (default 4,5), as the frame rates are measured. The times come from the game's own
# log ("first frame of ... on screen N s after the start"); the median of RUNS runs is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
cores="${2:-4,5}"
bin="${WF_BINARY:-build/release/wrenfield}"
display=":$((90 + RANDOM % 50))"
work="$(mktemp -d)"
Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

# One run: prints "LOADING FIRST": seconds to the loading frame and to the scene's first frame.
first_frame() {
    local scene="$1" cache="$2"
    local profile="$work/profile"
    rm -rf "$profile"
    DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 XDG_CACHE_HOME="$cache" \
        taskset -c "$cores" "$bin" --scene "$scene" --no-tutorial --seconds 0.2 --screen 800x480 \
        --profile "$profile" --log-level info 2>&1 |
        sed -n -e 's/.*loading frame on screen \([0-9.]*\) s after the start.*/\1/p' \
            -e 's/.*first frame of ".*" on screen \([0-9.]*\) s after the start.*/\1/p' | paste -sd' '
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }
column() { awk -v c="$1" 'NF >= c {print $c}' | median; }

printf '%-12s %-6s %-14s %s\n' scene cache "loading frame" "first frame of the scene (s, median of $runs)"
for scene in Menu FreeFlight1 FreeFlight2; do
    cold=""
    warm=""
    first_frame "$scene" "$work/cache" >/dev/null  # fonts and libraries warm
    for ((i = 0; i < runs; i++)); do
        rm -rf "$work/cache/wrenfield"
        cold+="$(first_frame "$scene" "$work/cache")"$'\n'
        warm+="$(first_frame "$scene" "$work/cache")"$'\n'
    done
    printf '%-12s %-6s %-14s %s\n' "$scene" cold "$(printf '%s' "$cold" | column 1)" "$(printf '%s' "$cold" | column 2)"
    printf '%-12s %-6s %-14s %s\n' "$scene" warm "$(printf '%s' "$warm" | column 1)" "$(printf '%s' "$warm" | column 2)"
done
