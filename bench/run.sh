#!/usr/bin/env bash
# Times the release tarvok on generated trees of every shape and size and
# prints a Markdown table: median wall time over alternating runs of tarvok
# and the floor program, throughput, the median ratio to the floor, peak
# resident memory against the model's budget, and, with --instructions,
# instructions per input byte counted by callgrind.
#
#   bench/run.sh [--runs N] [--sizes "1 10 50 100"] [--shapes "flat ..."]
#                [--instructions] [--args "..."]
#
# --args puts its words, split at blanks, before tarvok's -f, so that an
# option can be timed with the same script: --args --json runs
# "tarvok --json -f".
#
# Builds the release preset first. Needs /usr/bin/time (Debian's "time"
# package) and, for --instructions, valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
sizes="1 10 50 100"
shapes="flat balanced fanout2 fanout8 random widedeep chains"
args=()
instructions=false
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --shapes) shapes=$2; shift 2 ;;
    --instructions) instructions=true; shift ;;
    --args) read -ra args <<<"$2"; shift 2 ;;
    *) echo "usage: bench/run.sh [--runs N] [--sizes LIST] [--shapes LIST] [--instructions] [--args WORDS]" >&2
       exit 2 ;;
  esac
done

cmake --workflow --preset release >/dev/null
bin=$PWD/build/release
cc -O2 -o "$bin/tarvok_floor" bench/floor.c

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# run COMMAND...: prints "seconds peak-KiB" for one run, output discarded.
run() {
  local start end peak
  start=$(date +%s%N)
  peak=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))e-6 $peak"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "tarvok benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m); medians of $runs alternating runs"
echo
echo "| shape | MB | time s | MB/s | × floor | peak MiB | budget MiB | instr/byte |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for shape in $shapes; do
  for mb in $sizes; do
    bytes=$((mb * 1000000))
    stats=$("$bin/tarvok_gen" "$shape" "$bytes" 2>&1 >tarvok_data.txt)
    read -r _ positions _ lists <<<"$stats"
    size=$(stat -c %s tarvok_data.txt)
    : >times
    for ((i = 0; i < runs; i++)); do
      read -r floorTime _ < <(run "$bin/tarvok_floor" tarvok_data.txt)
      read -r time peak < <(run "$bin/tarvok" "${args[@]}" -f)
      echo "$time $floorTime $peak" >>times
    done
    time=$(awk '{ print $1 }' times | median)
    ratio=$(awk '{ print $1 / $2 }' times | median)
    peak=$(awk '{ print $3 }' times | median)
    # The tree's least memory: 48 bytes a position and 16 bytes of
    # allocator header a child list; then the budget of 1.1 times that
    # plus 1.05 times the input.
    budget=$(awk -v p="$positions" -v l="$lists" -v s="$size" \
      'BEGIN { printf "%.0f", (1.1 * (48 * p + 16 * l) + 1.05 * s) / 1048576 }')
    perByte="-"
    if $instructions && ((mb <= 4)); then
      valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
        "$bin/tarvok" "${args[@]}" -f >/dev/null 2>callgrind.log
      total=$(awk '/^summary:/ { print $2 }' callgrind.out)
      perByte=$(awk -v t="$total" -v s="$size" 'BEGIN { printf "%.1f", t / s }')
    fi
    awk -v shape="$shape" -v mb="$mb" -v t="$time" -v r="$ratio" -v p="$peak" \
      -v b="$budget" -v s="$size" -v ipb="$perByte" 'BEGIN {
        printf "| %s | %d | %.3f | %.0f | %.1f | %.0f | %d | %s |\n",
               shape, mb, t, s / 1e6 / t, r, p / 1024, b, ipb }'
  done
done
