#!/usr/bin/env bash
# Resident memory and CPU share of Tintor over a long run: a fresh program folder with the demo
# data, the head emulator at its fastest setting (two heads, the shortest repeat), Tintor on a
# virtual display with the template job running, and one line per sample:
#   minutes-of-run  rss-MB  cpu-percent-since-last-sample  minutes-of-the-link-carried
# Usage: tools/memory-curve.sh MINUTES SAMPLE_SECONDS [OUTPUT]   (build/bin must be built)
# BAUD=N paces the emulator to N baud instead of the link's 250 000: 4000000 (16x) carries the
# frames of 16 minutes of the link at its fastest in each minute, for a long run in compressed time.
# TINTOR_WRAPPER runs Tintor under another program (e.g. "heaptrack -o FILE").
set -euo pipefail
minutes="${1:?minutes}"
every="${2:?sample seconds}"
out="${3:-/dev/stdout}"
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
export TINTOR_HOME="$(mktemp -d "${TMPDIR:-/tmp}/tintor-memory.XXXXXX")"
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
"$bin/tintor-tool" demo-data >/dev/null
display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
baud="${BAUD:-250000}"
"$bin/tintor-headsim" --heads 2 --speed 999 --repeat-length 100 --baud "$baud" --link "$TINTOR_HOME/heads.pty" \
  </dev/null >/dev/null 2>&1 &
emulator=$!
pids+=($emulator)
sleep 1
DISPLAY="$display" TINTOR_HEAD_DEVICE="$TINTOR_HOME/heads.pty" TINTOR_OPC_PIPE="$TINTOR_HOME/no-pipe" \
  ${TINTOR_WRAPPER:-} "$bin/Tintor" --default Mkcount=2 --default Warning=1 --run-template Demo --run >/dev/null 2>&1 &
tintor=$!
pids+=($tintor)
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$tintor/stat"; }
# Minutes of the real link (250 000 baud, ten bit times a byte) that the bytes the emulator wrote fill.
link_minutes() { awk '/^wchar/ {printf "%.1f", $2 * 10 / 250000 / 60}' "/proc/$emulator/io"; }
echo "# minutes rss_MB cpu_percent link_minutes (Tintor pid $tintor, emulator --speed 999 --repeat-length 100 --baud $baud)" >"$out"
start=$(date +%s)
last_cpu=$(cpu)
last_time=$start
while :; do
  now=$(date +%s)
  [ -d "/proc/$tintor" ] || { echo "# Tintor ended" >>"$out"; exit 1; }
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$tintor/status")
  c=$(cpu)
  share=$(awk -v c="$c" -v l="$last_cpu" -v t="$ticks" -v d="$((now - last_time))" \
    'BEGIN { if (d > 0) printf "%.1f", 100 * (c - l) / t / d; else print "-" }')
  awk -v m="$(( (now - start) ))" -v r="$rss" -v s="$share" -v l="$(link_minutes)" \
    'BEGIN { printf "%.1f %.1f %s %s\n", m / 60, r / 1024, s, l }' >>"$out"
  last_cpu=$c
  last_time=$now
  [ $((now - start)) -ge $((minutes * 60)) ] && break
  sleep "$every"
done
kill -TERM "$tintor"
wait "$tintor" || true
