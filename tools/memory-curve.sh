#!/usr/bin/env bash
# Resident memory and CPU share of Tintor over a long run: a fresh program folder with the demo
# data, the head emulator at its fastest setting (two heads, the shortest repeat), Tintor on a
# virtual display with the template job running, and one line per sample:
#   minutes-of-run  rss-MB  cpu-percent-since-last-sample
# Usage: tools/memory-curve.sh MINUTES SAMPLE_SECONDS [OUTPUT]   (build/bin must be built)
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
"$bin/tintor-headsim" --heads 2 --speed 999 --repeat-length 100 --link "$TINTOR_HOME/heads.pty" \
  </dev/null >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY="$display" TINTOR_HEAD_DEVICE="$TINTOR_HOME/heads.pty" TINTOR_OPC_PIPE="$TINTOR_HOME/no-pipe" \
  "$bin/Tintor" --default Mkcount=2 --default Warning=1 --run-template Demo --run >/dev/null 2>&1 &
tintor=$!
pids+=($tintor)
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$tintor/stat"; }
echo "# minutes rss_MB cpu_percent (Tintor pid $tintor, emulator --speed 999 --repeat-length 100)" >"$out"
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
  awk -v m="$(( (now - start) ))" -v r="$rss" -v s="$share" 'BEGIN { printf "%.1f %.1f %s\n", m / 60, r / 1024, s }' >>"$out"
  last_cpu=$c
  last_time=$now
  [ $((now - start)) -ge $((minutes * 60)) ] && break
  sleep "$every"
done
kill -TERM "$tintor"
wait "$tintor" || true
