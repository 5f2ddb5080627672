#!/usr/bin/env bash
# Times --json with each search algorithm (--algorithm=NAME, whose figures
# add the "search" key) beside the default --json, on one core, and prints
# one Markdown table: each algorithm's time over the default's, the median
# of each round's ratio, with the peak memory. Ends with status 1 when an
# algorithm costs more than twice the default on some shape (the bound the
# README gives), so that it is a check as well as a measure.
#
#   bench/algorithms.sh [--runs N] [--size MB] [--shapes "flat ..."]
#
# Times are wall time over alternating rounds (`date` around /usr/bin/time,
# which gives the peak memory). Builds the release preset first. Needs
# /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

runs=3
size=100
shapes="flat balanced fanout2 fanout8 random widedeep chains"
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --shapes) shapes=$2; shift 2 ;;
    *) echo "usage: bench/algorithms.sh [--runs N] [--size MB] [--shapes LIST]" >&2
       exit 2 ;;
  esac
done

build_release
enter_work

algorithms="minimax alphabeta pvs mtdf sss"
# run ARG...: "seconds peak-KiB" for tarvok --json --jobs=1 ARG... -f.
run() { timed "$bin/tarvok" --json --jobs=1 "$@" -f; }

echo "tarvok --json per algorithm, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m); one job, medians of $runs alternating rounds, $size MB inputs"
echo
header="| shape | --json s | peak MiB"
rule="|---|---:|---:"
for a in $algorithms; do
  header="$header | $a × | peak MiB"
  rule="$rule|---:|---:"
done
echo "$header | MTD(f) distinct positions |"
echo "$rule|---:|"
over=0
for shape in $shapes; do
  "$bin/tarvok_gen" "$shape" $((size * 1000000)) >tarvok_data.txt 2>/dev/null
  : >times
  for ((i = 0; i < runs; i++)); do
    line="$(run)"
    for a in $algorithms; do line="$line $(run --algorithm="$a")"; done
    echo "$line" >>times
  done
  row="| $shape | $(printf %.3f "$(median_column 1)") | $(($(median_column 2) / 1024))"
  column=3
  for a in $algorithms; do
    ratio=$(median_ratio $column 1)
    row="$row | $(printf %.2f "$ratio") | $(($(median_column $((column + 1))) / 1024))"
    if awk -v r="$ratio" 'BEGIN { exit !(r > 2) }'; then over=1; fi
    column=$((column + 2))
  done
  # The distinct positions MTD(f) visits, from the run's own figures: its
  # memory is 24-byte slots, at most two for each of those with two
  # children or more.
  distinct=$("$bin/tarvok" --json --jobs=1 --algorithm=mtdf -f |
    sed 's/.*"search": {[^}]*"distinct_visited": \([0-9]*\).*/\1/')
  echo "$row | $distinct |"
done
if ((over)); then
  echo "an algorithm costs more than twice the default --json" >&2
  exit 1
fi
