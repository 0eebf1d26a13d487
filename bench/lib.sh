# shellcheck shell=bash
# Shared by the bench/*.sh scripts (sourced, not run): the command line, a
# scratch folder, the timing of one command under GNU time and the medians of
# the rounds. A script sets its defaults, calls bench_args with its options,
# bench_tmp for its folder, then times its commands with bench_run (figures
# kept by name for the rounds) or bench_time (figures of one run).
set -euo pipefail

# bench_args "USAGE" option:VARIABLE... -- "$@"
# DB is the first argument (the usage, on stderr, when it is missing); every
# "--option VALUE" that follows sets its VARIABLE; any other word is refused.
bench_args() {
  local uso=$1
  shift
  local -A var=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    var[--${1%%:*}]=${1#*:}
    shift
  done
  shift
  if [ $# -eq 0 ] || [ -z "$1" ]; then
    echo "uso: $uso" >&2
    exit 1
  fi
  DB=$1
  shift
  while [ $# -gt 0 ]; do
    if [ -z "${var[$1]:-}" ]; then
      echo "opção desconhecida: $1" >&2
      exit 2
    fi
    if [ $# -lt 2 ]; then
      echo "opção sem valor: $1" >&2
      exit 2
    fi
    printf -v "${var[$1]}" '%s' "$2"
    shift 2
  done
}

# bench_tmp NAME: TMP, a scratch folder removed when the script ends.
bench_tmp() {
  TMP=$(mktemp -d "/tmp/nrw-$1-XXXXXX")
  trap 'rm -rf "$TMP"' EXIT
}

# bench_iso dd/mm/yyyy: the date as yyyy-mm-dd.
bench_iso() { echo "${1:6:4}-${1:3:2}-${1:0:2}"; }

# bench_count_server_cpu: from now on the CPU of a run counts the PostgreSQL
# server's when DB is a postgresql:// URI of a server on this machine (the
# CPU of its finished processes, read from the postmaster's accounting of its
# children); otherwise a warning, and the client's CPU alone.
BENCH_POSTMASTER=""
bench_count_server_cpu() {
  [[ "$DB" == postgresql://* ]] || return 0
  local dados pai
  dados=$(psql -q -X -A -t "$DB" -c "show data_directory" 2>/dev/null || true)
  if [ -n "$dados" ] && [ -r "$dados/postmaster.pid" ]; then
    pai=$(head -1 "$dados/postmaster.pid")
    [ -r "/proc/$pai/stat" ] && BENCH_POSTMASTER=$pai
  fi
  [ -z "$BENCH_POSTMASTER" ] && echo "aviso: CPU do servidor não contada (servidor fora desta máquina)" >&2
  return 0
}
bench_server_cpu() {
  if [ -z "$BENCH_POSTMASTER" ]; then echo 0; return; fi
  awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f\n", ($16 + $17) / hz}' "/proc/$BENCH_POSTMASTER/stat"
}

# bench_time COMMAND...: runs the command, its output discarded, and sets
# WALL and CPU (user + system, with the server's after
# bench_count_server_cpu) in seconds, to the millisecond (bash's own timing
# of the child; GNU time's figures stop at 10 ms, the whole cost of a short
# print), and PEAK_KB, its peak resident memory in KiB (GNU time's, which
# runs the command and adds its own millisecond of CPU). A command that
# fails ends the benchmark with its messages.
bench_time() {
  local s0 s1 u s kb
  s0=$(bench_server_cpu)
  local rc=0
  local TIMEFORMAT='%3R %3U %3S'
  { time /usr/bin/time -f "%M" -o "$TMP/time" "$@" >/dev/null 2>"$TMP/err"; } 2>"$TMP/cpu" || rc=$?
  # nrw ends with 3 when the report has no page (nothing to list): a run all
  # the same.
  if [ $rc -ne 0 ] && [ $rc -ne 3 ]; then
    cat "$TMP/err" >&2
    echo "falhou: $*" >&2
    exit 1
  fi
  # The server process of the connection ends just after the client.
  if [ -n "$BENCH_POSTMASTER" ]; then sleep 0.3; fi
  s1=$(bench_server_cpu)
  # GNU time writes the figure on the last line (after a line on the
  # status when the command did not end with 0).
  kb=$(tail -n 1 "$TMP/time")
  read -r WALL u s < <(tail -n 1 "$TMP/cpu")
  CPU=$(awk -v u="$u" -v s="$s" -v a="$s0" -v b="$s1" 'BEGIN {printf "%.3f", u + s + b - a}')
  PEAK_KB=$kb
}

# bench_run NAME COMMAND...: bench_time, and the figures kept under NAME for
# bench_med.
declare -A BENCH_CPU=() BENCH_WALL=() BENCH_PEAK=()
bench_run() {
  local nome=$1
  shift
  bench_time "$@"
  BENCH_CPU[$nome]+="$CPU "
  BENCH_WALL[$nome]+="$WALL "
  BENCH_PEAK[$nome]+="$PEAK_KB "
}

# bench_median [NUMBER...]: the median of the numbers given, or of those read
# from stdin (blank-separated) when none is given; of an even count, the mean
# of the two middle ones, with as many decimals as they have.
bench_median() {
  if [ $# -gt 0 ]; then printf '%s\n' "$@"; else tr -s ' \t' '\n'; fi | grep -v '^$' | sort -g |
    awk '{v[NR] = $1; i = index($1, "."); d[NR] = i ? length($1) - i : 0} END {
      if (NR % 2) { print v[(NR + 1) / 2]; exit }
      a = NR / 2; b = a + 1
      printf "%.*f\n", (d[a] > d[b] ? d[a] : d[b]), (v[a] + v[b]) / 2
    }'
}

# bench_med cpu|wall|peak NAME: the median of the figures bench_run kept
# under NAME (seconds; peak in whole KiB).
bench_med() {
  case $1 in
    cpu) echo "${BENCH_CPU[$2]:-}" | bench_median ;;
    wall) echo "${BENCH_WALL[$2]:-}" | bench_median ;;
    peak) echo "${BENCH_PEAK[$2]:-}" | bench_median | awk '{printf "%d\n", $1}' ;;
  esac
}

# bench_ratio A B: A / B (0 when B is nearly zero).
bench_ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print (b > 0.0001 ? a / b : 0)}'; }
