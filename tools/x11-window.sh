# Sourced by scripts that drive the real window on an X server: starts a
# program with a private runtime folder and waits until it maps its window
# titled "Velmora". Sets $pid and $wid; the EXIT trap ends the program.
#   start_velmora_window PROGRAM [LOCALE]   (LOCALE defaults to C)
velmora_runtimes=()
velmora_pids=()
start_velmora_window() {
  local runtime
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR=$runtime LC_ALL=${2:-C}
  unset QT_QPA_PLATFORM
  "$1" &
  pid=$!
  # Started again, it ends the earlier program and folder too.
  velmora_runtimes+=("$runtime")
  velmora_pids+=("$pid")
  trap 'kill "${velmora_pids[@]}" 2>/dev/null; rm -rf "${velmora_runtimes[@]}"' EXIT
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n 1 || true)
    [[ -n $wid ]] && return 0
    sleep 0.1
  done
  return 1
}
