#!/usr/bin/env bash
# The Windows installer under wine, in a prefix of its own: it installs both
# programs under Program Files\Velmora with a Start-menu shortcut and an
# Add/Remove Programs entry (version, icon), a newer version replaces an
# older one, and uninstalling leaves none of it.
#   tests/win32/installer_test.sh MSI FILES WXS VERSION
# FILES is the folder the installer was built from (the programs and the icon).
set -euo pipefail
msi=$1 files=$2 wxs=$3 version=$4
WINEPREFIX=$(mktemp -d /tmp/velmora-msi.XXXXXX)
export WINEPREFIX WINEDEBUG=-all
work=$(mktemp -d /tmp/velmora-msi-work.XXXXXX)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX" "$work"' EXIT
readonly uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
programs="$WINEPREFIX/drive_c/Program Files/Velmora"

fail() { echo "installer_test: $*" >&2; exit 1; }
# The display versions of the Add/Remove Programs entries named Velmora.
entries() { wine reg query "$uninstall" /s 2>/dev/null | tr -d '\r' | awk '
  /^HKEY/ { name = ""; version = "" }
  $1 == "DisplayName" { name = $3 }
  $1 == "DisplayVersion" { version = $3 }
  name == "Velmora" && version != "" { print version; name = "" }'; }
shortcuts() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Velmora.lnk' | wc -l; }

# What the package says of itself (read whole: grep -q would end the pipe early).
properties=$(msiinfo export "$msi" Property)
shortcut_rows=$(msiinfo export "$msi" Shortcut)
grep -qP '^ARPPRODUCTICON\tvelmora.ico' <<<"$properties" || fail "no Add/Remove Programs icon"
grep -qP '^ALLUSERS\t1' <<<"$properties" || fail "not per machine"
grep -q 'Velmora' <<<"$shortcut_rows" || fail "no shortcut"

wine msiexec /i "$msi" /qn
[[ -f $programs/velmora.exe && -f $programs/velmora-convert.exe ]] || fail "programs not installed"
[[ $(entries) == "$version" ]] || fail "Add/Remove Programs: '$(entries)', not $version"
[[ $(shortcuts) == 1 ]] || fail "no Start-menu shortcut"
[[ $(wine "$programs/velmora-convert.exe" --dbm 37 | tr -d '\r') == "Dbw: 5.01187233627272" ]] || fail "installed tool"

# A newer version replaces this one: one entry, the newer version.
newer="${version%.*}.$((${version##*.} + 1))"
cp "$files"/* "$work/"
(cd "$work" && wixl -a x64 -o newer.msi -D Version="$newer" "$wxs")
wine msiexec /i "$work/newer.msi" /qn
[[ $(entries) == "$newer" ]] || fail "after the upgrade: '$(entries)', not $newer alone"
[[ $(shortcuts) == 1 ]] || fail "shortcuts after the upgrade: $(shortcuts)"

wine msiexec /x "$work/newer.msi" /qn
[[ ! -e $programs ]] || fail "files left: $(ls "$programs")"
[[ -z $(entries) ]] || fail "Add/Remove Programs entry left"
[[ $(shortcuts) == 0 ]] || fail "shortcut left"
echo "installer_test: installed $version, upgraded to $newer, uninstalled cleanly"
