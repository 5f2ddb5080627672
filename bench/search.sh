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

cmake --workflow --preset release >/dev/null
bin=$PWD/build/release

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# run ARG...: prints "seconds peak-KiB" for one run of tarvok ARG... -f,
# output discarded.
run() {
  local start end peak
  start=$(date +%s%N)
  peak=$(/usr/bin/time -f %M "$bin/tarvok" "$@" -f 2>&1 >/dev/null | tail -n 1)
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))e-6 $peak"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# column N: the median of column N of the file times.
column() { awk -v c="$1" '{ print $c }' times | median; }
# ratio N M: the median of the ratios of column N to column M.
ratio() { awk -v n="$1" -v m="$2" '{ print $n / $m }' times | median; }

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
  plain=$(column 1)
  row="| $shape | $(printf %.3f "$plain")"
  for ((m = 0; m < ${#traces[@]}; m++)); do
    # shellcheck disable=SC2086
    bytes=$("$bin/tarvok" ${traces[m]} -f | wc -c)
    t=$(column $((3 + 2 * m)))
    row="$row | $(printf %.3f "$t") | $(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1e6 }') | $(awk -v b="$bytes" -v t="$t" 'BEGIN { printf "%.0f", b / 1e6 / t }')"
    if ((m > 0)); then
      row="$row | $(awk -v b="$bytes" -v t="$t" -v p="$plain" 'BEGIN { printf (t > p ? "%.0f" : "-"), b / 1e6 / (t - p) }')"
    fi
  done
  echo "$row | $(awk "BEGIN { printf \"%.0f / %.0f\", $(column 4) / 1024, $(column 6) / 1024 }") |"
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
    row="$row | $(printf %.3f "$(column $plain)") | $(printf %.2f "$(ratio $((plain + 2)) $plain)")"
  done
  echo "$row | $(awk "BEGIN { printf \"%.0f / %.0f\", $(column 6) / 1024, $(column 8) / 1024 }") |"
done
