#!/usr/bin/env bash
# Times the two pictures against a plain run on generated trees, and prints
# a Markdown table: the median wall time of `tarvok -f` and of --tree=3,
# --dot=3, --tree and --dot with -f, over alternating runs, each picture's
# median ratio to the plain run, the peak resident memory, and the bytes
# each picture writes per byte of input (without a depth limit).
#
#   bench/pictures.sh [--runs N] [--sizes "10 100"] [--shapes "flat ..."]
#
# Builds the release preset first. Output goes to /dev/null for the times
# and through wc -c, once, for the sizes. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

runs=5
sizes="100"
shapes="flat balanced random deep"
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --shapes) shapes=$2; shift 2 ;;
    *) echo "usage: bench/pictures.sh [--runs N] [--sizes LIST] [--shapes LIST]" >&2
       exit 2 ;;
  esac
done

build_release
enter_work

# run ARG...: prints "seconds peak-KiB" for one run of tarvok ARG... -f,
# output discarded.
run() { timed "$bin/tarvok" "$@" -f; }

modes=("--tree=3" "--dot=3" "--tree" "--dot")

echo "tarvok pictures, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m); medians of $runs alternating runs"
echo
echo "| shape | MB | plain s | --tree=3 s | × | --dot=3 s | × | --tree s | × | --dot s | × | plain / --dot MiB | --tree B/B | --dot B/B |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for shape in $shapes; do
  for mb in $sizes; do
    "$bin/tarvok_gen" "$shape" $((mb * 1000000)) >tarvok_data.txt 2>/dev/null
    size=$(stat -c %s tarvok_data.txt)
    : >times
    for ((i = 0; i < runs; i++)); do
      line=$(run)
      for mode in "${modes[@]}"; do line="$line $(run "$mode")"; done
      echo "$line" >>times
    done
    # Columns of times: plain time, plain peak, then time and peak a mode.
    plain=$(median_column 1)
    row="| $shape | $mb | $(printf %.3f "$plain")"
    for ((m = 0; m < ${#modes[@]}; m++)); do
      col=$((3 + 2 * m))
      t=$(median_column "$col")
      r=$(median_ratio "$col" 1)
      row="$row | $(printf %.3f "$t") | $(printf %.2f "$r")"
    done
    peakPlain=$(median_column 2)
    peakDot=$(median_column 10)
    treeBytes=$("$bin/tarvok" --tree -f | wc -c)
    dotBytes=$("$bin/tarvok" --dot -f | wc -c)
    awk -v row="$row" -v pp="$peakPlain" -v pd="$peakDot" -v s="$size" \
      -v tb="$treeBytes" -v db="$dotBytes" 'BEGIN {
        printf "%s | %.0f / %.0f | %.2f | %.2f |\n", row, pp / 1024, pd / 1024,
               tb / s, db / s }'
  done
done
