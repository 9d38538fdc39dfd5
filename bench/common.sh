# Shared by the bench scripts: the generated log and timing helpers.
# Sourced with `build` and `size` set.

log="${TMPDIR:-/tmp}/palvane-chatlog-${size}MiB.txt"

# Fails unless the build folder holds each of the named bench tools.
need_tools() {
  for tool in "$@"; do
    [[ -x "$build/bench/$tool" ]] || { echo "missing $build/bench/$tool" >&2; exit 1; }
  done
}

# The generator is deterministic, so a log of the right size can be reused.
ensure_log() {
  if [[ ! -f "$log" || $(stat -c %s "$log") -lt $((size * 1048576)) ]]; then
    echo "generating $log ..."
    "$build/bench/make_chatlog" "$log" "$size"
  fi
  cat "$log" > /dev/null   # warm the cache
}

# Wall time of a command in seconds, as a decimal.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'
}

# The best of three wall times of a command.
best() {
  local b="" t
  for _ in 1 2 3; do
    t=$(seconds "$@")
    if [[ -z "$b" ]] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then
      b=$t
    fi
  done
  echo "$b"
}
