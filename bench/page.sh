#!/usr/bin/env bash
# Times the page of --html, with the depth it chooses by itself, against
# --explain on generated trees, and prints a Markdown table: the median
# wall time of each over alternating runs, their ratio, the peak resident
# memory of each, the depth the page chose and the page's size.
#
#   bench/page.sh [--runs N] [--sizes "10 100"] [--shapes "flat ..."]
#
# Builds the release preset first. Output goes to /dev/null for the times,
# and once to a file for the size. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

runs=5
sizes="100"
shapes="flat balanced fanout2 random widedeep chains"
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --shapes) shapes=$2; shift 2 ;;
    *) echo "usage: bench/page.sh [--runs N] [--sizes LIST] [--shapes LIST]" >&2
       exit 2 ;;
  esac
done

build_release
enter_work

# run ARG...: prints "seconds peak-KiB" for one run of tarvok ARG tree.txt,
# output discarded.
run() { timed "$bin/tarvok" "$@" tree.txt; }

echo "tarvok --html, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m); medians of $runs alternating runs"
echo
echo "| shape | MB | positions | --explain s | --html s | × | --explain MiB | --html MiB | depth drawn | page KiB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for shape in $shapes; do
  for mb in $sizes; do
    positions=$("$bin/tarvok_gen" "$shape" $((mb * 1000000)) 2>&1 >tree.txt |
                awk '{ print $2 }')
    : >times
    for ((i = 0; i < runs; i++)); do
      echo "$(run --explain) $(run --html)" >>times
    done
    explain=$(median_column 1)
    page=$(median_column 3)
    explainMem=$(median_column 2)
    pageMem=$(median_column 4)
    "$bin/tarvok" --html tree.txt >page.html
    depth=$(grep -o '"depth": -\?[0-9]*' page.html | head -n 1 | awk '{ print $2 }')
    kib=$(($(stat -c %s page.html) / 1024))
    awk -v s="$shape" -v mb="$mb" -v p="$positions" -v e="$explain" -v h="$page" \
        -v em="$explainMem" -v hm="$pageMem" -v d="$depth" -v k="$kib" 'BEGIN {
      printf "| %s | %d | %d | %.3f | %.3f | %.2f | %.0f | %.0f | %s | %d |\n",
             s, mb, p, e, h, h / e, em / 1024, hm / 1024, d, k }'
  done
done
