# shellcheck shell=bash
# The helpers the benchmark scripts share; each sources this file after
# changing to the top of the worktree:
#
#   . bench/common.sh
#
# Needs /usr/bin/time (Debian's "time" package).

# build_release: builds the release preset, quietly, and sets bin to its
# directory.
build_release() {
  cmake --workflow --preset release >/dev/null
  bin=$PWD/build/release
}

# build_floor: builds the floor program, bench/floor.c, as $bin/tarvok_floor.
build_floor() {
  cc -O2 -o "$bin/tarvok_floor" bench/floor.c
}

# enter_work: changes to a new temporary directory, removed at exit.
enter_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit
}

# timed COMMAND...: prints "seconds peak-KiB" for one run, output discarded.
timed() {
  local start end peak
  start=$(date +%s%N)
  peak=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))e-6 $peak"
}

# median: the median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# median_column N: the median of column N of the file times, which holds a
# line of figures for each round of alternating runs.
median_column() { awk -v c="$1" '{ print $c }' times | median; }

# median_ratio N M: the median over the rounds in times of the ratio of
# column N to column M.
median_ratio() { awk -v n="$1" -v m="$2" '{ print $n / $m }' times | median; }
