#!/usr/bin/env bash
# Times the release tarvok on generated trees of every shape and size and
# prints a Markdown table: median wall time over alternating runs of tarvok
# and the floor program, throughput, the median ratio to the floor, peak
# resident memory against the model's budget, the simdjson On-Demand
# peer's median ratio to the floor on the bracketed copy of the same input
# (bench/simdjson_peer.cpp; it must print the same value as tarvok, or the
# script stops), and, with --instructions, instructions per input byte
# counted by callgrind. The header gives the machine's cores and how many
# of them were idle (mpstat) when the table was taken.
#
#   bench/run.sh [--runs N] [--sizes "1 10 50 100"] [--shapes "flat ..."]
#                [--instructions] [--args "..."]
#
# --args puts its words, split at blanks, before tarvok's -f, so that an
# option can be timed with the same script: --args --json runs
# "tarvok --json -f".
#
# Builds the release preset first. Needs /usr/bin/time (Debian's "time"
# package), sysstat's mpstat, libsimdjson-dev for the peer (without it the
# column shows "-") and, for --instructions, valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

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

build_release
build_floor
enter_work

# The cores left idle by everything else on the machine, over a second.
idle() { mpstat 1 1 | awk -v n="$(nproc)" '/^Average/ { printf "%.1f", $NF * n / 100 }'; }

peer=$bin/tarvok_simdjson_peer
[[ -x $peer ]] || peer=
echo "tarvok benchmark, $(date -u +%Y-%m-%d), $(nproc) cores ($(idle) idle before), $(uname -m); medians of $runs alternating runs${args[*]:+; tarvok ${args[*]}}"
echo
echo "| shape | MB | time s | MB/s | × floor | peer × floor | peak MiB | budget MiB | instr/byte |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for shape in $shapes; do
  for mb in $sizes; do
    bytes=$((mb * 1000000))
    stats=$("$bin/tarvok_gen" "$shape" "$bytes" 2>&1 >tarvok_data.txt)
    read -r _ positions _ lists <<<"$stats"
    size=$(stat -c %s tarvok_data.txt)
    if [[ -n $peer ]]; then
      tr '()' '[]' <tarvok_data.txt >bracketed.json
      ours=$("$bin/tarvok" "${args[@]}" -f)
      theirs=$("$peer" bracketed.json)
      if [[ $ours != "$theirs" ]]; then
        echo "bench/run.sh: $shape $mb MB: tarvok printed $ours, the peer $theirs" >&2
        exit 1
      fi
    fi
    : >times
    for ((i = 0; i < runs; i++)); do
      read -r floorTime _ < <(timed "$bin/tarvok_floor" tarvok_data.txt)
      read -r time peak < <(timed "$bin/tarvok" "${args[@]}" -f)
      peerTime=0
      [[ -n $peer ]] && read -r peerTime _ < <(timed "$peer" bracketed.json)
      echo "$time $floorTime $peak $peerTime" >>times
    done
    time=$(median_column 1)
    ratio=$(median_ratio 1 2)
    peak=$(median_column 3)
    peerRatio="-"
    [[ -n $peer ]] &&
      peerRatio=$(median_ratio 4 2 | awk '{ printf "%.1f", $1 }')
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
      -v b="$budget" -v s="$size" -v ipb="$perByte" -v pr="$peerRatio" 'BEGIN {
        printf "| %s | %d | %.3f | %.0f | %.2f | %s | %.0f | %d | %s |\n",
               shape, mb, t, s / 1e6 / t, r, pr, p / 1024, b, ipb }'
  done
done
echo
echo "Idle cores after: $(idle) of $(nproc)"
