#!/usr/bin/env bash
# Checks the files that installation ships, without installing: the desktop
# entry and the AppStream metadata validate, the manual page renders without
# warnings and names every command `bftulo --help` lists, and the user manual
# refers only to pictures that exist.
#   check_dist.sh SOURCE_DIR BFTULO
set -uo pipefail
src="$1"
bftulo="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

app_id=org.example.tulo.bokforingstulo
desktop-file-validate "$src/dist/$app_id.desktop" || fail "desktop-file-validate $app_id.desktop"
appstreamcli validate --no-net --pedantic "$src/dist/$app_id.metainfo.xml" >/tmp/appstream.$$ 2>&1 \
  || { cat /tmp/appstream.$$; fail "appstreamcli validate $app_id.metainfo.xml"; }
rm -f /tmp/appstream.$$

page="$src/docs/man/bftulo.1"
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings=w -l "$page" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "man -l bftulo.1 warns: $warnings"
rendered="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b | tr -s ' \t' '  ')"
[ -n "$rendered" ] || fail "man -l bftulo.1 renders nothing"

# Every command line of the help ("  group command ..." or "  command ...")
# appears in the manual page with its group and command words.
while IFS= read -r command; do
  grep -qF -- "$command" <<<"$rendered" || fail "the manual page does not name \"$command\""
done < <("$bftulo" --help | sed -n 's/^  \([a-z][a-z-]*\)\( [a-z][a-z-]*\)\{0,1\}.*/\1\2/p' | sort -u)

# The pictures of the user manual exist.
while IFS= read -r picture; do
  [ -f "$src/docs/manual/$picture" ] || fail "the user manual shows a missing picture $picture"
done < <(grep -o 'src="[^"]*"' "$src/docs/manual/index.html" | sed 's/src="\(.*\)"/\1/')

[ "$failures" -eq 0 ] || { echo "$failures check(s) of the shipped files failed"; exit 1; }
echo "the shipped files are in order"
