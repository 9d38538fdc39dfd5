# Shared by the bench scripts: the generated log and timing helpers.
# Sourced with `build` and `size` set, and `who` (the share of who-listing
# lines in percent) set or empty for the generator's usual mix.

who="${who:-}"
log="${TMPDIR:-/tmp}/palvane-chatlog-${size}MiB${who:+-who${who}}.txt"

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
    "$build/bench/make_chatlog" "$log" "$size" $who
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

# The smaller of two times; the first may be empty.
smaller() {
  if [[ -z "$1" ]] || awk -v t="$2" -v b="$1" 'BEGIN { exit !(t < b) }'; then echo "$2"; else echo "$1"; fi
}

# Empties the page cache (root only); false where that is not permitted.
drop_caches() {
  sync && { echo 3 > /proc/sys/vm/drop_caches; } 2>/dev/null
}

# Two measurements taken by turns, three of each (A, B, A, B, A, B), so that
# both meet the same load on a shared machine; prints the best of each as
# "A B". Each argument is a command that runs once and prints its time in
# seconds. With cold=1 the page cache is emptied before every run.
by_turns() {
  local a="" b="" t
  for _ in 1 2 3; do
    [[ "${cold:-}" == 1 ]] && drop_caches
    t=$("$1"); a=$(smaller "$a" "$t")
    [[ "${cold:-}" == 1 ]] && drop_caches
    t=$("$2"); b=$(smaller "$b" "$t")
  done
  echo "$a $b"
}

# Prints "NAME: A s, TOOL: B s, ratio NAME / TOOL: R" from by_turns' output.
ratio_line() {
  local name="$1" tool="$2" a b
  read -r a b <<< "$3"
  awk -v a="$a" -v b="$b" -v n="$name" -v t="$tool" \
    'BEGIN { printf "%s %.3f s, %s %.3f s, ratio %s / %s: %.2f\n", n, a, t, b, n, t, a / b }'
}
