#!/bin/bash
# How soon a print stops (the suite checks that it stops, and what it
# leaves, never how soon: tests/test_interrupted_prints.cpp). For each print
# of the interrupted prints' table (the journal and the ledger of every
# company, the monthly tracking over five years) and each stop (SIGINT,
# SIGTERM), the wall seconds from the signal to nrw's end, medians of
# --runs N, in two cases:
#   - on a copy of DB whose entries never come (the entries' table a view
#     over a statement that never ends by itself, as the suite's
#     CopyDemoDatabaseSemFim makes it): the stop met inside SQLite's
#     statement, by its progress handler;
#   - on DB itself, a print of a real book stopped where it is.
# The signal goes --after seconds after nrw has set up its handlers. Run by
# hand; not part of the test suite.
#
#   bench/stops.sh DB [--build DIR] [--runs N] [--after S]
#
# DB is an SQLite file (a demo large enough that its books take some
# seconds: `nrw demo-db DB --companies 9 --entries 150000`). The defaults:
# build/, 3 runs, 0.5 s.
set -euo pipefail

BUILD=build
RUNS=3
AFTER=0.5
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/stops.sh DB [--build DIR] [--runs N] [--after S]" build:BUILD runs:RUNS after:AFTER -- "$@"
bench_tmp stops
NRW="$BUILD/bin/nrw"
[ -x "$NRW" ] || { echo "não há $NRW" >&2; exit 1; }

cp "$DB" "$TMP/real.sqlite"
cp "$DB" "$TMP/semfim.sqlite"
sqlite3 "$TMP/semfim.sqlite" >/dev/null <<'SQL'
ALTER TABLE LCTOCTB RENAME TO LCTOCTB_GRAVADO;
CREATE VIEW LCTOCTB AS WITH RECURSIVE SEMFIM(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM SEMFIM)
  SELECT L.* FROM SEMFIM CROSS JOIN LCTOCTB_GRAVADO L WHERE SEMFIM.N < 0;
SQL

declare -A PRINTS=(
  [diario]="nRptJournal -p pCodigoEmpresa=1-9"
  [razao]="nRptLedger -p pCodigoEmpresa=1-9"
  [mensal]="nRptMonthlyTracking -p pDataInicial=01/01/2020 -p pDataFinal=31/12/2024 -p pListar=4"
)

# parar BANCO SINAL PRINT: the seconds from the signal to the end of one
# print (the signal's mask in /proc tells when nrw has set up its handlers).
parar() {
  local banco=$1 sinal=$2
  shift 2
  # A background job of a script starts with SIGINT ignored, which nrw
  # keeps: the signals are given back their default first.
  # shellcheck disable=SC2086
  env --default-signal=INT,TERM,HUP "$NRW" print $* --db "$banco" --date 13/12/2026 -o "$TMP/saida.pdf" 2>/dev/null &
  local pid=$! bit espera=0
  bit=$(( 1 << ($(kill -l "$sinal") - 1) ))
  until [ -r "/proc/$pid/status" ] &&
    (( 0x$(awk '/^SigCgt/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0) & bit )); do
    kill -0 "$pid" 2>/dev/null || { echo "o print terminou antes do sinal: $*" >&2; exit 1; }
    (( ++espera < 3000 )) || { kill -9 "$pid"; echo "o print não tratou o sinal $sinal: $*" >&2; exit 1; }
    sleep 0.01
  done
  sleep "$AFTER"
  kill -0 "$pid" 2>/dev/null || { echo "o print terminou antes do sinal: $*" >&2; exit 1; }
  local t0 t1
  t0=$(date +%s.%N)
  kill -s "$sinal" "$pid"
  wait "$pid" 2>/dev/null || true
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}'
}

printf '%-8s %-7s %16s %16s\n' print sinal "entradas sem fim" "livro real"
for nome in diario razao mensal; do
  for sinal in INT TERM; do
    sf="" re=""
    for ((r = 0; r < RUNS; r++)); do
      sf+="$(parar "$TMP/semfim.sqlite" "$sinal" "${PRINTS[$nome]}") "
      re+="$(parar "$TMP/real.sqlite" "$sinal" "${PRINTS[$nome]}") "
    done
    printf '%-8s %-7s %14s s %14s s\n' "$nome" "$sinal" "$(bench_median $sf)" "$(bench_median $re)"
  done
done
