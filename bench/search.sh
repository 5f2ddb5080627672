#!/usr/bin/env bash
# Times the search's own outputs on generated trees and prints two Markdown
# tables. The first: the bytes a second that --trace and --trace --json
# write, beside --json's, each to /dev/null. The second: the pictures with
# --search against the same pictures without it (--tree, --dot, --tree=3,
# --dot=3), as the median of each round's ratio.
#
#   bench/search.sh [--runs N] [--size MB] [--shapes "flat ..."]
#
# Times are medians of wall time over alternating rounds (`date` around
# /usr/bin/time, which gives the peak memory); the bytes written are
# counted through wc -c, once. Builds the release preset first. Needs
# /usr/bin/time. The traces of the deep shapes (widedeep, chains) are left
# out by default: every trace line holds its path, so they write the events
# times their depth, terabytes at 100 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

runs=3
size=100
shapes="flat balanced fanout2 random"
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --shapes) shapes=$2; shift 2 ;;
    *) echo "usage: bench/search.sh [--runs N] [--size MB] [--shapes LIST]" >&2
       exit 2 ;;
  esac
done

build_release
enter_work

# run ARG...: prints "seconds peak-KiB" for one run of tarvok ARG... -f,
# output discarded.
run() { timed "$bin/tarvok" "$@" -f; }

echo "tarvok search outputs, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m); medians of $runs alternating rounds, $size MB inputs"
echo
# Each output's MB/s is its bytes over its whole time; "beyond plain" over
# the time it takes beyond a plain run's (reading and evaluating).
echo "| shape | plain s | --json s | MB out | MB/s | --trace s | MB out | MB/s | beyond plain | --trace --json s | MB out | MB/s | beyond plain | peak MiB (--json / --trace) |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
traces=("--json" "--trace" "--trace --json")
for shape in $shapes; do
  "$bin/tarvok_gen" "$shape" $((size * 1000000)) >tarvok_data.txt 2>/dev/null
  : >times
  for ((i = 0; i < runs; i++)); do
    line="$(run)"
    # shellcheck disable=SC2086 # each mode's words are split on purpose
    for mode in "${traces[@]}"; do line="$line $(run $mode)"; done
    echo "$line" >>times
  done
  plain=$(median_column 1)
  row="| $shape | $(printf %.3f "$plain")"
  for ((m = 0; m < ${#traces[@]}; m++)); do
    # shellcheck disable=SC2086
    bytes=$("$bin/tarvok" ${traces[m]} -f | wc -c)
    t=$(median_column $((3 + 2 * m)))
    row="$row | $(printf %.3f "$t") | $(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1e6 }') | $(awk -v b="$bytes" -v t="$t" 'BEGIN { printf "%.0f", b / 1e6 / t }')"
    if ((m > 0)); then
      row="$row | $(awk -v b="$bytes" -v t="$t" -v p="$plain" 'BEGIN { printf (t > p ? "%.0f" : "-"), b / 1e6 / (t - p) }')"
    fi
  done
  echo "$row | $(awk "BEGIN { printf \"%.0f / %.0f\", $(median_column 4) / 1024, $(median_column 6) / 1024 }") |"
done

echo
echo "| shape | --tree s | --search × | --dot s | --search × | --tree=3 s | --search × | --dot=3 s | --search × | peak MiB (--dot / --dot --search) |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
pictures=("--tree" "--dot" "--tree=3" "--dot=3")
for shape in $shapes chains; do
  "$bin/tarvok_gen" "$shape" $((size * 1000000)) >tarvok_data.txt 2>/dev/null
  : >times
  for ((i = 0; i < runs; i++)); do
    line=""
    for mode in "${pictures[@]}"; do
      line="$line $(run "$mode") $(run "$mode" --search)"
    done
    echo "$line" >>times
  done
  row="| $shape"
  for ((m = 0; m < ${#pictures[@]}; m++)); do
    plain=$((1 + 4 * m))
    row="$row | $(printf %.3f "$(median_column $plain)") | $(printf %.2f "$(median_ratio $((plain + 2)) $plain)")"
  done
  echo "$row | $(awk "BEGIN { printf \"%.0f / %.0f\", $(median_column 6) / 1024, $(median_column 8) / 1024 }") |"
done
