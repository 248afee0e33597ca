#!/usr/bin/env bash
# Runs a command on a clone of this checkout inside a fresh minimal Debian 12
# root (debootstrap --variant=minbase), as root: no compiler, no cmake, no
# fonts, no session bus. That is how the README's set-up commands meet a new
# machine, and where a test that leans on something a fuller machine happens
# to have fails.
#
#   tools/minimal-root.sh [--keep] COMMAND
#
# The pristine root is made once (about a minute, from the mirror this
# machine's apt uses) and kept in $VELMORA_MINIMAL_ROOT (default
# /var/tmp/velmora-minbase); each run works on a copy of its own, deleted
# afterwards unless --keep is given. The exit status is the command's.
#
# Safe by construction: every mount (debootstrap's too) is made inside a
# private mount namespace, so the host never sees one, and the root gets a
# /dev of its own (a tmpfs with its own device nodes, its own devpts and
# shm) instead of the host's; /sys is read-only. The command runs in a
# process namespace of its own: it can neither see nor signal the host's
# processes, and whatever it leaves running ends with it. A root is removed
# only when no mount lies under it, and never across file systems. DISPLAY,
# when set, is passed in: the root shares this machine's network, and so
# reaches its X server (for tools/start.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

die() {
  echo "minimal-root: $*" >&2
  exit 1
}

keep=false
if [[ ${1:-} == --keep ]]; then
  keep=true
  shift
fi
readonly command=${1:?usage: tools/minimal-root.sh [--keep] COMMAND}
readonly pristine=${VELMORA_MINIMAL_ROOT:-/var/tmp/velmora-minbase}
[[ $(id -u) -eq 0 ]] || die "run as root (it makes a root file system and mounts inside it)"
command -v debootstrap >/dev/null || die "debootstrap is missing (apt-get install debootstrap)"
command -v unshare >/dev/null || die "unshare is missing (util-linux)"

# The Debian mirror this machine's apt reads bookworm's main component from.
apt_mirror() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt-cache policy | awk -v suite="$codename/main" '$3 == suite && $2 ~ /^https?:/ { print $2; exit }'
}

# Mount points at or under PATH, as this process sees them.
mounts_under() {
  awk -v root="$1" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo
}

# Removes a root made by this script: only a folder under /var/tmp, only with
# nothing mounted under it, only on its own file system.
remove_root() {
  local root=$1
  [[ $root == /var/tmp/velmora-* && -d $root ]] || return 0
  if [[ -n $(mounts_under "$root") ]]; then
    echo "minimal-root: something is still mounted under $root; it is left in place" >&2
    return 1
  fi
  rm -rf --one-file-system -- "$root"
}

# The pristine root: made in a folder of its own inside a private mount
# namespace (debootstrap mounts /proc and /sys there), then renamed into place
# in one step, so that no run ever sees a half-made root.
if [[ ! -x $pristine/bin/bash ]]; then
  mirror=$(apt_mirror)
  [[ -n $mirror ]] || die "no Debian mirror for bookworm main in this machine's apt sources"
  making=$(mktemp -d /var/tmp/velmora-making.XXXXXX)
  echo "minimal-root: making the pristine root from $mirror (log in $making.log)" >&2
  if ! unshare --mount --propagation private debootstrap --variant=minbase bookworm "$making" "$mirror" \
    >"$making.log" 2>&1; then
    remove_root "$making" || true
    die "debootstrap failed (see $making.log)"
  fi
  rm -f "$making.log"
  mv -T "$making" "$pristine" 2>/dev/null || remove_root "$making"  # another run made it first
fi

run_root=$(mktemp -d /var/tmp/velmora-root.XXXXXX)
readonly run_root
child=
finish() {
  local status=$?
  if [[ -n $child ]]; then
    # unshare ignores SIGTERM while it waits; killed, it takes the command's
    # whole process namespace with it (--kill-child).
    kill -KILL "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  if $keep; then
    echo "root kept: $run_root"
  else
    remove_root "$run_root" || status=1
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

cp -a "$pristine/." "$run_root/"
git clone -q "$PWD" "$run_root/work/velmora"
cp /etc/resolv.conf "$run_root/etc/resolv.conf"

# Inside the namespaces: the root's own /proc, a read-only /sys and a /dev of
# its own, then the command, chrooted, as process 1's child. $1 is the root.
inside='
set -eu
root=$1
shift
node() { mknod -m 0666 "$root/dev/$1" c "$2" "$3"; }
mount --make-rprivate /
mount -t proc proc "$root/proc"
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
mount -t tmpfs -o mode=0755,nosuid,size=64m tmpfs "$root/dev"
node null 1 3
node zero 1 5
node full 1 7
node random 1 8
node urandom 1 9
node tty 5 0
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
exec chroot "$root" "$@"
'
# The command's process namespace dies with unshare (--kill-child), so a
# signal to this script ends everything the command started.
unshare --mount --propagation private --pid --fork --kill-child \
  bash -c "$inside" inside "$run_root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
  ${DISPLAY:+DISPLAY="$DISPLAY"} PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "cd /work/velmora && $command" &
child=$!
status=0
wait "$child" || status=$?
child=
exit "$status"
