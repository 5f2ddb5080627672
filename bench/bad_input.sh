#!/usr/bin/env bash
# Feeds the release tarvok hostile and malformed input, and runs it in
# hostile environments (huge and shrinking data files, a small stack, an
# address-space limit, a standard input shared with the next reader), and
# prints, for each case, the exit status, what reached standard output and
# standard error, the wall time and the peak resident memory.
#
#   bench/bad_input.sh
#
# Builds the release preset first. Needs /usr/bin/time and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset release >/dev/null
tarvok=$PWD/build/release/tarvok
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# trial NAME REDIRECTIONS ARGS...: runs tarvok in $work with the shell
# redirections given (standard output goes to out unless they say
# otherwise) and prints one table row. $limits, if set, is shell run first
# (ulimit); $script, if set, replaces `exec tarvok ARGS` (with $0 the
# program), and the redirections apply to the whole of it.
limits=""
script=""
trial() {
  local name=$1 redirect=$2
  shift 2
  local start end status
  start=$(date +%s%N)
  set +e
  # The redirections apply to tarvok alone, inside sh, so that the file
  # time writes cannot take the place of a closed standard output.
  /usr/bin/time -o time.txt -f %M \
    sh -c "$limits"'{ '"${script:-exec \"\$0\" \"\$@\"}"'; } >out 2>err '"$redirect" \
    "$tarvok" "$@"
  status=$?
  set -e
  end=$(date +%s%N)
  local shownOut shownErr
  shownOut=$(head -c 60 out | tr '\n' '~')
  shownErr=$(head -c 90 err | tr '\n' '~')
  printf '| %s | %d | `%s` | `%s` | %.2f | %d |\n' "$name" "$status" \
    "$shownOut" "$shownErr" "$(((end - start) / 1000000))e-3" \
    "$(($(tail -n 1 time.txt) / 1024))"
}

data() { python3 -c "import sys; sys.stdout.buffer.write($1)" >tarvok_data.txt; }

echo "| input | status | standard output (~ = newline) | standard error | s | peak MiB |"
echo "|---|---:|---|---|---:|---:|"
data "__import__('os').urandom(100_000_000)"
trial "100 MB of random bytes" "" -f
data "b'(' + b'0' * 100_000_000 + b'7)'"
trial "one leaf: 100 MB of zeros, then 7" "" -f
data "b'(' + b','.join(str(i % 1000 - 500).encode() for i in range(1_000_000)) + b')'"
trial "a million siblings" "" -f
data "b'(' * 10000 + b'5' + b')' * 10000"
trial "a chain at the depth limit" "" -f
data "b'(' * 10001 + b'5' + b')' * 10001"
trial "one level past the limit" "" -f
data "b'(5)' + b'(' * 10_000_000"
trial "(5) then ten million (" "" -f
data "b')' * 10_000_000"
trial "only ), 10 MB" "" -f
data "b'(' * 10_000_000"
trial "only (, 10 MB" "" -f
data "b'(1\\x002,\\xff\\xfe3,\\x80-4)'"
trial "NUL and bytes above 127" "" -f
data "b'((3,5),\\r\\n(2,9))\\r\\n'"
trial "CR LF line ends" "" -f
rm -f tarvok_data.txt
mkdir tarvok_data.txt
trial "data file is a directory" "" -f
rmdir tarvok_data.txt
data "b'((3,5),(2,9))'"
trial "standard input closed" "<&-"
trial "standard output closed" ">&-" -f
trial "standard output full" ">/dev/full" -f
trial "prompt into a full standard output" ">/dev/full <tarvok_data.txt"

# Hostile environments.
rm -f tarvok_data.txt
truncate -s 100G tarvok_data.txt
trial "data file: 100 GB sparse, all zeros" "" -f
printf '((3,5),(2,9))' >>tarvok_data.txt
trial "data file: 100 GB sparse, then ((3,5),(2,9))" "" -f
rm -f tarvok_data.txt
printf '(' >tarvok_data.txt
truncate -s 1G tarvok_data.txt
printf '5)' >>tarvok_data.txt
trial "data file: (, a 1 GiB hole, 5)" "" -f
"$(dirname "$tarvok")/tarvok_gen" balanced 200000000 >tarvok_data.txt 2>/dev/null
(sleep 0.3 && truncate -s 0 tarvok_data.txt) &
trial "data file: 200 MB, truncated after 0.3 s" "" -f
wait
data "b'(' * 10000 + b'5' + b')' * 10000"
limits="ulimit -s 256; "
trial "depth limit, ulimit -s 256" "" -f
trial "depth limit typed, ulimit -s 256" "<tarvok_data.txt"
data "b'(' * 10001 + b'5' + b')' * 10001"
trial "past the limit, ulimit -s 256" "" -f
data "b'(' + b'x' * 200_000_000 + b')'"
limits="ulimit -v 300000; "
trial "200 MB word typed, ulimit -v 300000" "<tarvok_data.txt"
limits=""
data "b'(1,2) rest\\n'"
script='"$0"; cat'
trial "{ tarvok; cat; } < (1,2) rest" "<tarvok_data.txt"
script='cat tarvok_data.txt | { "$0"; cat; }'
trial "(1,2) rest through a pipe to { tarvok; cat; }" ""
script=""
