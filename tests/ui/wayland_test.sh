#!/usr/bin/env bash
# The window program on a Wayland compositor (weston, headless): it names
# itself by the desktop entry's ID and asks for its fixed size, as the
# client's own protocol log shows.
#   wayland_test.sh VELMORA DESKTOP_ENTRY_ID
set -euo pipefail
velmora=$1 id=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid="" velmora_pid=""
trap 'kill $velmora_pid $weston_pid 2>/dev/null; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --use-pixman --socket=velmora-test --idle-time=0 \
  >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 50); do [[ -S $runtime/velmora-test ]] && break; sleep 0.1; done
[[ -S $runtime/velmora-test ]] || fail "weston did not start: $(cat "$runtime/weston.log")"
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=velmora-test WAYLAND_DEBUG=1 LC_ALL=C \
  "$velmora" >/dev/null 2>"$runtime/protocol.log" &
velmora_pid=$!
for _ in $(seq 100); do grep -q 'set_app_id' "$runtime/protocol.log" && grep -q 'set_max_size' "$runtime/protocol.log" && break; sleep 0.1; done
sleep 0.5
log=$(grep -E 'set_app_id|set_min_size|set_max_size' "$runtime/protocol.log" || true)
grep -q "set_app_id(\"$id\")" <<<"$log" || fail "app_id: $log"
min=$(grep -o 'set_min_size([0-9]*, [0-9]*)' <<<"$log" | tail -n 1)
max=$(grep -o 'set_max_size([0-9]*, [0-9]*)' <<<"$log" | tail -n 1)
[[ -n $min && ${min#set_min_size} == "${max#set_max_size}" && $min != 'set_min_size(0, 0)' ]] ||
  fail "size: $min $max"
echo "ok: app_id $id, fixed size ${min#set_min_size}"
