#!/usr/bin/env bash
# tools/minimal-root.sh leaves the machine as it found it: the command's
# status comes back, a process it leaves running ends with it, SIGTERM to the
# script ends the run, two runs at once keep apart, --keep keeps a root with
# nothing mounted in it; and through all of it this machine's /dev and mount
# table stay the same. Needs root, debootstrap and the Debian mirror.
set -euo pipefail
cd "$(dirname "$0")/.."
script=tools/minimal-root.sh
fail() {
  echo "minimal_root_test: $*" >&2
  exit 1
}
# What the host has: its device nodes and its mount points.
host_state() { { ls -la /dev; awk '{ print $5, $9 }' /proc/self/mountinfo | sort; } | sed 's/  */ /g'; }
roots() { find /var/tmp -maxdepth 1 -name 'velmora-root.*' | sort; }
before=$(host_state)
roots_before=$(roots)

# A trivial command and its status.
[[ $($script 'echo inside') == inside ]] || fail "a trivial command"
status=0
$script 'exit 7' || status=$?
[[ $status == 7 ]] || fail "the command's status came back as $status"

# A process left running ends with the command.
$script 'setsid sleep 1000 >/dev/null 2>&1 & echo started' >/dev/null
if pgrep -f 'sleep 1000' >/dev/null; then fail "a process the command left running survived it"; fi

# SIGTERM to the script while the command runs: it ends, and so does the command.
$script 'echo running; exec sleep 2000' >"${TMPDIR:-/tmp}/minimal-root-term.$$" &
runner=$!
until grep -q running "${TMPDIR:-/tmp}/minimal-root-term.$$"; do
  kill -0 "$runner" 2>/dev/null || fail "the run ended before it was signalled"
  sleep 0.1
done
rm -f "${TMPDIR:-/tmp}/minimal-root-term.$$"
kill -TERM "$runner"
status=0
wait "$runner" || status=$?
[[ $status == 143 ]] || fail "SIGTERM: status $status"
if pgrep -f 'sleep 2000' >/dev/null; then fail "the command outlived the signalled script"; fi

# Two runs at once, each in a root of its own.
$script 'echo one >/work/marker; sleep 1; cat /work/marker' >"${TMPDIR:-/tmp}/minimal-root-a.$$" &
first=$!
$script 'echo two >/work/marker; sleep 1; cat /work/marker' >"${TMPDIR:-/tmp}/minimal-root-b.$$" &
second=$!
wait "$first" && wait "$second" || fail "two runs at once"
[[ $(cat "${TMPDIR:-/tmp}/minimal-root-a.$$") == one && $(cat "${TMPDIR:-/tmp}/minimal-root-b.$$") == two ]] ||
  fail "two runs at once saw each other"
rm -f "${TMPDIR:-/tmp}/minimal-root-a.$$" "${TMPDIR:-/tmp}/minimal-root-b.$$"

# --keep: the root stays, with nothing mounted under it; then it is ours to remove.
kept=$($script --keep 'true' | sed -n 's/^root kept: //p')
[[ -d $kept/work/velmora ]] || fail "--keep kept no root"
if awk -v root="$kept" 'index($5, root) == 1' /proc/self/mountinfo | grep -q .; then fail "a mount left under the kept root"; fi
rm -rf --one-file-system -- "$kept"

[[ $(roots) == "$roots_before" ]] || fail "a root was left behind: $(roots)"
[[ $(host_state) == "$before" ]] || fail "the host's /dev or mount table changed"
echo "minimal_root_test: passed"
