#!/usr/bin/env bash
# The desktop metadata agrees with itself and with the build: the same
# categories in the desktop entry and the metainfo, the metainfo's release
# the project's version, and Chinese texts for a Chinese desktop.
#   packaging_test.sh DESKTOP_ENTRY METAINFO VERSION
set -euo pipefail
desktop=$1 metainfo=$2 version=$3
failures=0
expect() { # NAME ACTUAL EXPECTED
  if [[ $2 == "$3" ]]; then echo "ok   $1"; else printf 'FAIL %s: %s (want %s)\n' "$1" "$2" "$3"; failures=$((failures + 1)); fi
}
desktop_categories=$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort | paste -sd' ')
metainfo_categories=$(sed -n 's:.*<category>\(.*\)</category>.*:\1:p' "$metainfo" | sort | paste -sd' ')
expect "the same categories" "$desktop_categories" "$metainfo_categories"
expect "the release is the project's version" \
  "$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)" "$version"
for key in Name Comment Keywords; do
  expect "$key[zh_CN] in the desktop entry" "$(grep -c "^$key\[zh_CN\]=" "$desktop")" 1
done
expect "Chinese summary in the metainfo" "$(grep -c '<summary xml:lang="zh_CN">' "$metainfo")" 1
expect "Chinese description in the metainfo" "$(grep -c '<p xml:lang="zh_CN">' "$metainfo")" 2
[[ $failures -eq 0 ]]
