#!/usr/bin/env bash
# Times the Python module against the program: a 100 MB tree of each shape
# through tarvok.read_file (the value alone, then with analysis()) beside
# `tarvok --json FILE`, and a million small trees of 20 to 200 bytes
# through tarvok.read_lines (every Tree made, then with its value read)
# beside `tarvok --lines --json FILE`. Prints a Markdown table of median
# wall times over alternating runs, peak resident memory and the ratio to
# the program; the machine's load before and after.
#
#   bench/python.sh [--runs N] [--shapes "flat ..."] [--trees N]
#
# Builds the release preset first, with the module (needs pybind11-dev and
# python3-dev), and runs it on Debian's /usr/bin/python3. Needs
# /usr/bin/time (Debian's "time" package).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh

runs=5
shapes="flat balanced random"
trees=1000000
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --shapes) shapes=$2; shift 2 ;;
    --trees) trees=$2; shift 2 ;;
    *) echo "usage: bench/python.sh [--runs N] [--shapes \"flat ...\"] [--trees N]" >&2
       exit 2 ;;
  esac
done

build_release
python=/usr/bin/python3
export PYTHONPATH=$bin/python
[[ -e $(echo "$bin"/python/tarvok*.so) ]] ||
  { echo "bench/python.sh: no module in $bin/python (pybind11-dev, python3-dev)" >&2; exit 1; }
enter_work
cat > read_file.py <<'PY'
import sys, tarvok
t = tarvok.read_file(sys.argv[1])
print(t.value)
if sys.argv[2:] == ["analysis"]:
    print(len(t.analysis()["alpha_beta"]["pruned"]))
PY
cat > read_lines.py <<'PY'
import sys, tarvok
count = 0
with open(sys.argv[1], "rb") as f:
    if sys.argv[2:] == ["value"]:
        for t in tarvok.read_lines(f):
            count += t.value & 1
    else:
        for t in tarvok.read_lines(f):
            count += 1
print(count)
PY

echo "tarvok from Python, $(date -u '+%Y-%m-%d %H:%M'), $(nproc) cores, $(uname -m); medians of $runs alternating runs"
echo "load before: $(uptime)"
echo
echo "| input | how | time s | peak MiB | × program |"
echo "|---|---|---:|---:|---:|"
# row INPUT LABEL COLUMN: the median of column COLUMN of times, its peak
# and its ratio to column 1.
row() {
  local t p r
  t=$(median_column "$3")
  p=$(awk -v c="$(($3 + 1))" '{ print $c }' peaks | median)
  r=$(awk -v n="$3" '{ print $n / $1 }' times | median)
  printf '| %s | %s | %.2f | %.0f | %.2f |\n' "$1" "$2" "$t" "$((p / 1024))" "$r"
}
for shape in $shapes; do
  "$bin/tarvok_gen" "$shape" 100000000 1 > tree.txt 2>/dev/null
  : > times; : > peaks
  for ((r = 0; r < runs; r++)); do
    read -r a pa < <(timed "$bin/tarvok" --json tree.txt)
    read -r b pb < <(timed "$python" read_file.py tree.txt)
    read -r c pc < <(timed "$python" read_file.py tree.txt analysis)
    echo "$a $b $c" >> times
    echo "x $pa $pb $pc" >> peaks
  done
  row "$shape 100 MB" '`tarvok --json FILE`' 1
  row "$shape 100 MB" '`read_file(FILE).value`' 2
  row "$shape 100 MB" '`read_file(FILE).analysis()`' 3
done
"$bin/tarvok_gen" lines "$trees" 20 200 1 > small.txt 2>/dev/null
: > times; : > peaks
for ((r = 0; r < runs; r++)); do
  read -r a pa < <(timed "$bin/tarvok" --lines --json small.txt)
  read -r b pb < <(timed "$python" read_lines.py small.txt)
  read -r c pc < <(timed "$python" read_lines.py small.txt value)
  echo "$a $b $c" >> times
  echo "x $pa $pb $pc" >> peaks
done
row "$trees small trees" '`tarvok --lines --json FILE`' 1
row "$trees small trees" '`read_lines(file)`, each Tree made' 2
row "$trees small trees" '`read_lines(file)`, each `.value` read' 3
echo
echo "load after: $(uptime)"
