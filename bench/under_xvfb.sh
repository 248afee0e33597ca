# Sourced by the window benchmarks: runs the calling script again inside a
# fresh Xvfb (once), with a private runtime folder and the C locale.
#   source bench/under_xvfb.sh "$0" "$@"
if [[ -z "${VELMORA_UNDER_XVFB:-}" ]]; then
  VELMORA_UNDER_XVFB=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$@"
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime LC_ALL=C
