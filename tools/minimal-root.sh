#!/usr/bin/env bash
# Runs a command on a clone of this checkout inside a fresh minimal Debian 12
# root (debootstrap --variant=minbase), as root: no compiler, no cmake, no
# fonts, no session bus. That is how the README's set-up commands meet a new
# machine, and where a test that leans on something a fuller machine happens
# to have fails.
#
#   tools/minimal-root.sh 'tools/test.sh'
#
# The pristine root is made once (about a minute) and kept in
# $VELMORA_MINIMAL_ROOT (default /var/tmp/velmora-minbase); each run works on
# a copy of it, deleted afterwards unless VELMORA_KEEP_ROOT=1. DISPLAY, when
# set, is passed in: the root shares this machine's network, and so reaches
# its X server (for tools/start.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

readonly command=${1:?usage: tools/minimal-root.sh COMMAND}
readonly pristine=${VELMORA_MINIMAL_ROOT:-/var/tmp/velmora-minbase}
readonly mirror=http://deb.debian.org/debian
run_root=$(mktemp -d /var/tmp/velmora-root.XXXXXX)
readonly run_root
mounted=()

cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  if [[ ${VELMORA_KEEP_ROOT:-0} != 1 ]]; then rm -rf "$run_root"; else echo "root kept: $run_root"; fi
}
trap cleanup EXIT

mount_into() {  # mount_into ARGS... TARGET
  mount "$@"
  mounted+=("${!#}")
}

if [[ ! -x $pristine/bin/bash ]]; then
  command -v debootstrap >/dev/null || apt-get install -y debootstrap
  debootstrap --variant=minbase bookworm "$pristine" "$mirror"
fi
cp -a "$pristine/." "$run_root/"
git clone -q "$PWD" "$run_root/work/velmora"
cp /etc/resolv.conf "$run_root/etc/resolv.conf"
mount_into -t proc proc "$run_root/proc"
mount_into -t sysfs sys "$run_root/sys"
mount_into --bind /dev "$run_root/dev"
mount_into -t devpts devpts "$run_root/dev/pts"
mount_into -t tmpfs tmpfs "$run_root/dev/shm"
chroot "$run_root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" ${DISPLAY:+DISPLAY="$DISPLAY"} \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "cd /work/velmora && $command"
