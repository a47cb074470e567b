#!/usr/bin/env bash
# Start-up times in a window: from the process start to the first frame on screen, for the
# menu (what a player sees first) and for a flight map opened directly, with
#   first  the game's cache and the driver's compiled shaders (Mesa keeps them in
#          $XDG_CACHE_HOME/mesa_shader_cache) emptied, as on the very first start;
#   cold   the game's cache folder emptied, the driver's shaders (and the system's font
#          cache) kept;
#   warm   everything the run before left.
#
#   bash bench/startup_time.sh [RUNS] [CORES] [BINARY...]     e.g. bash bench/startup_time.sh 5 4,5
#
# Runs under its own Xvfb display with Mesa's software rasteriser on two threads pinned to
# CORES (default 4,5), as the frame rates are measured. Several binaries (e.g. a copy of an
# older build, with its assets/ beside it, then the current one) run interleaved so that
# they share the machine's load. The times come from the game's own log ("loading frame /
# first frame of ... on screen N s after the start (C s of CPU)"); printed are the medians
# of RUNS runs of the loading frame, the scene's first frame and the CPU time the process
# had used by then (all threads; steadier than the wall clock on a busy machine).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
cores="${2:-4,5}"
shift $(($# > 2 ? 2 : $#))
bins=("$@")
[ ${#bins[@]} -eq 0 ] && bins=("${WF_BINARY:-build/release/wrenfield}")
display=":$((90 + RANDOM % 50))"
work="$(mktemp -d)"
Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

# One run: prints "LOADING FIRST CPU" (seconds), "- - -" when the log had no such lines.
first_frame() {
    local bin="$1" scene="$2" cache="$3"
    local profile="$work/profile"
    rm -rf "$profile"
    local assets=()
    [ -d "$(dirname "$bin")/assets" ] && assets=(WRENFIELD_ASSETS="$(cd "$(dirname "$bin")/assets" && pwd)")
    env DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$cache" \
        "${assets[@]}" taskset -c "$cores" "$bin" --scene "$scene" --no-tutorial --seconds 0.2 --screen 800x480 \
        --profile "$profile" --log-level info 2>&1 |
        awk '/loading frame on screen/ { l = $6 }
             /first frame of ".*" on screen/ { for (i = 1; i <= NF; ++i) if ($i == "screen") f = $(i + 1)
                                               c = "-"; if ($0 ~ /s of CPU\)/) { c = $0; sub(/.*\(/, "", c); sub(/ s of CPU.*/, "", c) } }
             END { print (l == "" ? "-" : l), (f == "" ? "-" : f), (c == "" ? "-" : c) }'
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }
column() { awk -v c="$1" 'NF >= c && $c != "-" {print $c}' | median; }

printf '%-4s %-12s %-6s %9s %9s %9s   (s, median of %s runs)\n' bin scene cache loading first CPU "$runs"
declare -A out
for scene in Menu FreeFlight1 FreeFlight2; do
    for b in "${!bins[@]}"; do
        mkdir -p "$work/cache$b"
        first_frame "${bins[$b]}" "$scene" "$work/cache$b" >/dev/null  # fonts and libraries warm
        for mode in first cold warm; do out["$b,$mode"]=""; done
    done
    for ((i = 0; i < runs; i++)); do
        for b in "${!bins[@]}"; do
            rm -rf "$work/cache$b/wrenfield" "$work/cache$b"/mesa_shader_cache*
            out["$b,first"]+="$(first_frame "${bins[$b]}" "$scene" "$work/cache$b")"$'\n'
            rm -rf "$work/cache$b/wrenfield"
            out["$b,cold"]+="$(first_frame "${bins[$b]}" "$scene" "$work/cache$b")"$'\n'
            out["$b,warm"]+="$(first_frame "${bins[$b]}" "$scene" "$work/cache$b")"$'\n'
        done
    done
    for b in "${!bins[@]}"; do
        for mode in first cold warm; do
            r="${out["$b,$mode"]}"
            printf '%-4s %-12s %-6s %9s %9s %9s\n' "$b" "$scene" "$mode" "$(printf '%s' "$r" | column 1)" \
                "$(printf '%s' "$r" | column 2)" "$(printf '%s' "$r" | column 3)"
        done
    done
done
for b in "${!bins[@]}"; do echo "bin $b: ${bins[$b]}"; done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
