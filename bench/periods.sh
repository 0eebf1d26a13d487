#!/bin/bash
# What a period typed far ahead or far back costs, as a user runs it: the
# whole `nrw print` process of
#   - the journal of one company from a start date to the end of the last
#     month that has entries, and the same with the end date 31/12/9999
#     (ninety thousand months more, none with entries): the same book;
#   - a monthly tracking asked from 01/01/0001 (refused before it runs) beside
#     the same tracking over its longest period (60 months ending with the
#     last month that has entries).
# Each figure is the median of the rounds: wall and CPU seconds, and the
# ratio far / near. Run by hand; not part of the test suite (the suite
# checks what bounds these costs: the statements each print runs).
#
#   bench/periods.sh DB [--build DIR] [--company N] [--from dd/mm/yyyy] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB`. Defaults: build/, company 1,
# from 01/03/2023, 5 rounds.
set -euo pipefail

BUILD=build
EMPRESA=1
DE=01/03/2023
RODADAS=5
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/periods.sh DB [--build DIR] [--company N] [--from DATA] [--runs N]" \
  build:BUILD company:EMPRESA from:DE runs:RODADAS -- "$@"
bench_tmp periods
NRW="$BUILD/bin/nrw"

ULTIMO=$(sqlite3 -readonly "$DB" "select max(DATALCTOCTB) from LCTOCTB where CODIGOEMPRESA = $EMPRESA")
FIM_ISO=$(date -d "${ULTIMO:0:7}-01 +1 month -1 day" +%F)
FIM=$(date -d "$FIM_ISO" +%d/%m/%Y)
INICIO_60=$(date -d "${FIM_ISO:0:7}-01 -59 month" +%d/%m/%Y)
DIARIO=(print nRptJournal --db "$DB" -p "pCodigoEmpresa=$EMPRESA" -p "pDataInicial=$DE")
MENSAL=(print nRptMonthlyTracking --db "$DB" -p "pCodigoEmpresa=$EMPRESA")

for ((r = 1; r <= RODADAS; r++)); do
  bench_run journal-month "$NRW" "${DIARIO[@]}" -p "pDataFinal=$FIM" -o "$TMP/mes.txt"
  bench_run journal-9999 "$NRW" "${DIARIO[@]}" -p pDataFinal=31/12/9999 -o "$TMP/longe.txt"
  bench_run tracking-60 "$NRW" "${MENSAL[@]}" -p "pDataInicial=$INICIO_60" -p "pDataFinal=$FIM" -o "$TMP/m.txt"
  # Refused (status 1): timed by hand, since bench_time ends on a failure.
  s0=$EPOCHREALTIME
  "$NRW" "${MENSAL[@]}" -p pDataInicial=01/01/0001 -p "pDataFinal=$FIM" -o "$TMP/r.txt" 2>/dev/null || true
  s1=$EPOCHREALTIME
  echo "tracking-0001 refused: $(echo "$s1 - $s0" | bc -l | cut -c1-6) s wall" >&2
done
printf "%-16s %9s %9s\n" run "wall s" "cpu s"
for nome in journal-month journal-9999 tracking-60; do
  printf "%-16s %9s %9s\n" "$nome" "$(bench_med wall "$nome")" "$(bench_med cpu "$nome")"
done
echo "journal to 31/12/9999 / to $FIM: $(bench_ratio "$(bench_med cpu journal-9999)" "$(bench_med cpu journal-month)")x CPU"
