# Shared helpers of the benchmark scripts (sourced).

best_of() {  # best_of N COMMAND...: the best wall time in seconds of N runs
  local n=$1 best=
  shift
  for _ in $(seq "$n"); do
    local start end t
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  printf '%.3f' "$best"
}
