# Timing helpers for the benchmark scripts (sourced).

seconds() { # median wall time of 5 runs: INPUT OUTPUT COMMAND...; OUTPUT "pipe" is a pipe into cat
  local input=$1 output=$2
  shift 2
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N)
    if [[ $output == pipe ]]; then
      "$@" < "$input" | cat > /dev/null
    else
      "$@" < "$input" > "$output"
    fi
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
  done | sort -n | sed -n 3p
}
ratio() { echo "$1 / $2" | bc -l; }
