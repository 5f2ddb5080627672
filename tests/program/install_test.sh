#!/bin/sh
# Installs the build in $1 into a scratch prefix, then checks that the
# program and its manual page are where GNUInstallDirs puts them, that the
# installed program runs, and that the page renders without a warning.
# $2 is the project's version.
set -eu
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/bin/tarvok
page=$prefix/share/man/man1/tarvok.1
[ -x "$bin" ] || fail "no executable at $bin"
[ -f "$page" ] || fail "no manual page at $page"

[ "$("$bin" --version)" = "tarvok $version" ] || fail "--version is off"
[ "$(echo '((3,5),(2,9))' | "$bin")" = "Please input a tree: 3" ] ||
  fail "the installed program does not evaluate"
grep -q "tarvok $version" "$page" || fail "the page does not carry the version"

# Render it as man would, with every groff warning on. Both tools come
# with scripts/test; a machine without them fails here rather than skip.
command -v groff >/dev/null || fail "groff is missing: install groff-base"
command -v man >/dev/null || fail "man is missing: install man-db"
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"
MANWIDTH=80 man -l "$page" 2>/dev/null |
  grep -q 'File not found, or could not be opened.' ||
  fail "the rendered page lacks its DIAGNOSTICS"
# The playground, where the build made it (emcc found), beside the page.
if [ -f "$build/wasm/tarvok-playground.html" ]; then
  playground=$prefix/share/doc/tarvok/tarvok-playground.html
  cmp -s "$build/wasm/tarvok-playground.html" "$playground" ||
    fail "no playground at $playground"
fi
echo "installed and rendered: $bin, $page"
