#!/usr/bin/env bash
# Windowed frame rate on the software rasteriser, the same way every time: each flight map
# flown along bench/flyover-<map>.json (the town, the coast, a forest) in a window under Xvfb,
# llvmpipe with two threads pinned to two cores. The frame times come from the game itself
# (--frame-times: the time between one presented frame and the next). Prints, per map, size
# and part of the flight, the median and the worst 1 % in frames per second, and the peak
# resident memory (of the whole run, loading included, and the most seen from 3 s on); then
# the same for the menu.
#
#   bench/window_fps.sh [BINARY...]     default build/release/wrenfield
#
# The last column is the processor time of all the game's threads per frame (median), the
# cost of a frame that the machine's load does not change much. Several binaries (e.g. a
# copy of the build before a change, then the current one) are run interleaved, so that
# they share the same machine load; a binary with an assets/ folder next to it is run on
# those assets. Environment: WF_FPS_CORES (default
# 4,5), WF_FPS_SIZES (default "800x480 1280x720"), WF_FPS_MAPS (default "FreeFlight1
# FreeFlight2"), WF_FPS_ROUNDS (default 1), WF_FPS_QUALITY (-1 fast, 0 normal, 1 high;
# default the game's own), WF_FPS_KEEP=DIR keeps the raw frame-time files, WF_FPS_SLOW=1 adds
# a line on what the slowest 1 % of the frames had in common.
set -euo pipefail
cd "$(dirname "$0")/.."
bins=("$@")
[ ${#bins[@]} -eq 0 ] && bins=(build/${WF_PRESET:-release}/wrenfield)
cores=${WF_FPS_CORES:-4,5}
sizes=${WF_FPS_SIZES:-800x480 1280x720}
maps=${WF_FPS_MAPS:-FreeFlight1 FreeFlight2}
rounds=${WF_FPS_ROUNDS:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=${WF_FPS_KEEP:-}
[ -n "$keep" ] && mkdir -p "$keep"

# One run: binary, label, scene, size, seconds, extra options. Leaves $work/<label>.txt.
run() {
  local bin=$1 label=$2 scene=$3 size=$4 secs=$5
  shift 5
  local profile="$work/profile-$label"
  mkdir -p "$profile"
  # The graphics level as the pause screen stores it (default: the game's own, high).
  if [ -n "${WF_FPS_QUALITY:-}" ]; then
    sqlite3 "$profile/progress.db" "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL,
      ival INTEGER, fval REAL, sval TEXT); INSERT OR REPLACE INTO prefs VALUES ('quality', 0, $WF_FPS_QUALITY, NULL, NULL);"
  fi
  # A copy of an older build may bring the assets it was made with, next to it.
  local assets=()
  [ -d "$(dirname "$bin")/assets" ] && assets=(WRENFIELD_ASSETS="$(cd "$(dirname "$bin")/assets" && pwd)")
  xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy \
    "${assets[@]}" taskset -c "$cores" "$bin" --scene "$scene" --screen "$size" --seconds "$secs" --profile "$profile" \
    --frame-times "$work/$label.txt" --log-level error "$@" > "$work/$label.log" 2>&1 &
  local runner=$! pid="" t=0 rss max=0
  # Resident memory once the scene runs (from 3 s on), sampled every half second.
  while kill -0 "$runner" 2> /dev/null; do
    sleep 0.5
    t=$((t + 1))
    # The newest match is the game itself (the wrappers before it exec into it or wait).
    [ -z "$pid" ] && pid=$(pgrep -n -f -- "--frame-times $work/$label.txt" || true)
    if [ -n "$pid" ] && [ "$t" -ge 6 ]; then
      rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2> /dev/null || true)
      [ -n "$rss" ] && [ "$rss" -gt "$max" ] && max=$rss
    fi
  done
  wait "$runner" || { echo "run $label failed:"; tail -5 "$work/$label.log"; return 1; }
  echo "# running_rss_max_kib $max" >> "$work/$label.txt"
  [ -n "$keep" ] && cp "$work/$label.txt" "$keep/"
  return 0
}

# median and worst 1 % (the 99th percentile frame time) as fps over game time [from, to).
stats() {
  awk -v a="$2" -v b="$3" '!/^#/ && $1 >= a && $1 < b { print $2 }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END {
      if (NR == 0) { printf "%7s %7s", "-", "-"; exit }
      m = v[int((NR + 1) / 2)]; w = v[int(NR * 0.99 + 0.999)]; if (w == "") w = v[NR]
      printf "%7.1f %7.1f", 1000 / m, 1000 / w }'
}
# What the slowest 1 % of the frames from 3 s on had in common (older builds log no split):
# their mean time in the game and the draw calls (cpu) and in the swap (the rasteriser
# finishing the pixels), and how many built a shader program or uploaded a texture or mesh.
slow() {
  awk '!/^#/ && $1 >= 3 { print $2, $3, $4, $5, $6, $7 }' "$1" | sort -g | awk '{ l[NR] = $0 } END {
      if (NR == 0) exit
      from = int(NR * 0.99 + 0.999); if (from > NR) from = NR
      for (i = from; i <= NR; ++i) { split(l[i], f, " "); n++; cpu += f[2]; swap += f[3]; p += (f[4] > 0); t += (f[5] > 0); m += (f[6] > 0) }
      if (f[2] == "") { print "    slowest 1 %: no split in this log"; exit }
      printf "    slowest 1 %%: %d frames, mean cpu %.1f ms + swap %.1f ms; with a program built %d, texture upload %d, mesh upload %d\n",
        n, cpu / n, swap / n, p, t, m }'
}
# Processor time of the whole process per frame (median, ms, all threads): what a frame costs
# whatever else the machine runs; "-" for a log without it.
cpu() {
  awk -v a="$2" -v b="$3" '!/^#/ && $1 >= a && $1 < b && $8 != "" { print $8 }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) printf "%5s", "-"; else printf "%5.1f", v[int((NR + 1) / 2)] }'
}
# Peak resident memory: the whole run (loading included) / the most seen once running.
peak() { awk '/^# peak_rss_kib/ { p = $3 } /^# running_rss_max_kib/ { f = $3 } END { printf "%6.1f / %6.1f", p / 1024, f / 1024 }' "$1"; }

printf '%-12s %-9s %-3s | %-15s | %-15s | %-15s | %-15s | %-17s | %s\n' map size bin "town med/1%" "coast med/1%" \
  "forest med/1%" "all med/1%" "MiB peak / flying" "cpu ms/frame town/all"
for r in $(seq "$rounds"); do
  for map in $maps; do
    for size in $sizes; do
      for i in "${!bins[@]}"; do
        label="$map-$size-$i-$r"
        # Free flight, not the first-start lesson (older builds have no such option).
        lesson=()
        "${bins[$i]}" --help 2>/dev/null | grep -q -- --no-tutorial && lesson=(--no-tutorial)
        run "${bins[$i]}" "$label" "$map" "$size" 56 --flyover "bench/flyover-$map.json" "${lesson[@]}" || continue
        f="$work/$label.txt"
        # The first 3 s warm up (shaders, uploads) and are left out.
        printf '%-12s %-9s %-3s | %s | %s | %s | %s | %s | %s %s\n' "$map" "$size" "$i" "$(stats "$f" 3 14)" \
          "$(stats "$f" 14 30)" "$(stats "$f" 30 99)" "$(stats "$f" 3 99)" "$(peak "$f")" "$(cpu "$f" 3 14)" "$(cpu "$f" 3 99)"
        [ -n "${WF_FPS_SLOW:-}" ] && slow "$f"
      done
    done
  done
  for i in "${!bins[@]}"; do
    label="Menu-$i-$r"
    run "${bins[$i]}" "$label" Menu 800x480 6 || continue
    printf '%-12s %-9s %-3s | %s | %s\n' Menu 800x480 "$i" "menu med/1% $(stats "$work/$label.txt" 1 99)" \
      "peak $(peak "$work/$label.txt") MiB"
  done
done
