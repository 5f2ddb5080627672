#!/usr/bin/env bash
# Times batches: `tarvok --lines FILE` on a million small trees of 20 to
# 200 bytes and on a thousand trees of 100 KB, at --jobs=1, 2, 4, 8 and the
# number of cores, and with --json at --jobs=1 and 8, against the floor
# program on the same bytes, and the cost of a tree at --jobs=1 against one
# process a tree. Prints Markdown
# tables: median wall time over alternating runs, trees a second, MB/s,
# the ratio to the floor, the speed-up over --jobs=1 and peak resident
# memory; then the same at --jobs=8 pinned to 8 cores with taskset, the
# time and memory of a batch whose one record is too large to hold (a 303 MB
# trace) against the run of one tree, and the machine's load before and
# after.
#
#   bench/batch.sh [--runs N] [--trees N] [--processes N]
#
# --trees sets how many small trees (default 1000000), --processes how
# many of them are run one process a tree (default 1000). Builds the
# release preset first. Needs /usr/bin/time (Debian's "time" package) and
# taskset (util-linux).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

runs=5
trees=1000000
processes=1000
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --trees) trees=$2; shift 2 ;;
    --processes) processes=$2; shift 2 ;;
    *) echo "usage: bench/batch.sh [--runs N] [--trees N] [--processes N]" >&2
       exit 2 ;;
  esac
done

build_release
build_floor
enter_work
"$bin/tarvok_gen" lines "$trees" 20 200 1 > small.txt 2>/dev/null
"$bin/tarvok_gen" lines 1000 100000 100000 2 > large.txt 2>/dev/null

cores=$(nproc)
echo "tarvok batch benchmark, $(date -u '+%Y-%m-%d %H:%M'), $cores cores available, $(uname -m); medians of $runs alternating runs"
echo "load before: $(uptime)"
echo
echo "| input | trees | MB | output | --jobs | pinned | time s | trees/s | MB/s | × floor | × --jobs=1 | peak MiB |"
echo "|---|---:|---:|---|---:|---|---:|---:|---:|---:|---:|---:|"
for input in small large; do
  file=$input.txt
  count=$(wc -l < "$file")
  bytes=$(stat -c %s "$file")
  # "jobs pin output": pin is a taskset CPU list, or - for none; output is
  # value, the default, or json for --json.
  configs=("1 - value" "2 - value" "4 - value" "8 - value" "$cores - value"
           "8 0-7 value" "1 - json" "8 - json")
  floors=()
  declare -A times=() peaks=()
  for ((r = 0; r < runs; r++)); do
    floors+=("$(timed "$bin/tarvok_floor" "$file" | cut -d' ' -f1)")
    for config in "${configs[@]}"; do
      read -r jobs pin form <<<"$config"
      args=(--lines --jobs="$jobs")
      [[ $form == json ]] && args+=(--json)
      if [[ $pin == - ]]; then
        result=$(timed "$bin/tarvok" "${args[@]}" "$file")
      else
        result=$(timed taskset -c "$pin" "$bin/tarvok" "${args[@]}" "$file")
      fi
      times[$config]+="${result% *} "
      peaks[$config]+="${result#* } "
    done
  done
  floor=$(printf '%s\n' "${floors[@]}" | median)
  for config in "${configs[@]}"; do
    read -r jobs pin form <<<"$config"
    one=$(printf '%s\n' ${times["1 - $form"]} | median)
    t=$(printf '%s\n' ${times[$config]} | median)
    peak=$(printf '%s\n' ${peaks[$config]} | median)
    awk -v input="$input" -v n="$count" -v b="$bytes" -v j="$jobs" -v p="$pin" \
        -v out="$form" -v t="$t" -v f="$floor" -v o="$one" -v k="$peak" 'BEGIN {
      printf "| %s | %d | %.0f | %s | %d | %s | %.3f | %.0f | %.0f | %.1f | %.1f | %.0f |\n",
        input, n, b / 1e6, out, j, (p == "-" ? "no" : "cores " p), t, n / t,
        b / 1e6 / t, t / f, o / t, k / 1024 }'
  done
  awk -v input="$input" -v f="$floor" -v b="$bytes" 'BEGIN {
    printf "| %s floor | | | | | | %.3f | | %.0f | 1.0 | | |\n", input, f, b / 1e6 / f }'
  unset times peaks
done

# One process a tree: the first trees of the small input, each through
# `tarvok -` from a file of its own, against their share of a batch.
mkdir one
head -n "$processes" small.txt | split -l 1 -a 6 - one/
start=$(date +%s%N)
for tree in one/*; do "$bin/tarvok" - < "$tree" > /dev/null; done
end=$(date +%s%N)
perProcess=$(((end - start) / processes))
batchTimes=()
for ((r = 0; r < runs; r++)); do
  batchTimes+=("$(timed "$bin/tarvok" --lines --jobs=1 small.txt | cut -d' ' -f1)")
done
batch=$(printf '%s\n' "${batchTimes[@]}" | median)
count=$(wc -l < small.txt)
echo
awk -v p="$perProcess" -v t="$batch" -v n="$count" -v m="$processes" 'BEGIN {
  printf "Per tree: %.2f µs in a batch at --jobs=1, %.0f µs as one process a tree (%d processes): %.0f times as much\n",
    t / n * 1e6, p / 1e3, m, (p / 1e3) / (t / n * 1e6) }'
# A record too large to hold: the JSON trace of a 20 KB chain, 303 MB, in a
# batch of one line against the run of one tree; a batch streams it, so its
# peak memory is the run of one tree's and a few MB.
awk 'BEGIN { n = 10000; for (i = 0; i < n; i++) printf "("; printf "1";
             for (i = 0; i < n; i++) printf ")"; print "" }' > chain.txt
echo
echo "| 20 KB chain, --trace --json | time s | peak MiB |"
echo "|---|---:|---:|"
for config in "one tree|" "--lines --jobs=1|--lines --jobs=1" "--lines|--lines"; do
  name=${config%%|*}
  read -ra extra <<<"${config#*|}"
  chainTimes=() chainPeaks=()
  for ((r = 0; r < runs; r++)); do
    result=$(timed "$bin/tarvok" "${extra[@]}" --trace --json chain.txt)
    chainTimes+=("${result% *}")
    chainPeaks+=("${result#* }")
  done
  t=$(printf '%s\n' "${chainTimes[@]}" | median)
  peak=$(printf '%s\n' "${chainPeaks[@]}" | median)
  awk -v n="$name" -v t="$t" -v k="$peak" 'BEGIN {
    printf "| %s | %.3f | %.1f |\n", n, t, k / 1024 }'
done
echo "load after: $(uptime)"
