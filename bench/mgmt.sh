#!/bin/bash
# The management (cost-centre) reports as a user runs them: the whole
# `nrw print` process of each report, text to a file, paired run by run with
# its yardstick, the bare aggregate over the management parts (LCTOGER) run
# by the sqlite3 shell with its output discarded (psql for PostgreSQL):
#   - the cost-centre tracking by account against the parts of the year
#     grouped by centre, account and month;
#   - the management trial balances and the management listing against the
#     parts up to the period's end grouped by account and centre.
# Each pair runs --runs times (yardstick, then report); the medians of the
# CPU seconds (user + system) give the ratio. The first line is the floor of
# any print: the cost-centre listing (a few dozen rows) beside the first
# yardstick, so most of it is the process start (loading the libraries,
# opening the database). Prints wall and CPU seconds,
# peak resident memory (/usr/bin/time) and the ratio. With --instr 1 each
# print runs once more under valgrind's callgrind and its instruction count
# (millions, the whole process: start-up, libraries, the report) closes the
# line: a figure that holds on a loaded machine, where CPU times drift. Run
# by hand; not part of the test suite.
#
#   bench/mgmt.sh DB [--build DIR] [--year YYYY] [--runs N] [--company N] [--format text|pdf] [--instr 0|1]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N` or
# a postgresql:// URI of such a database. The defaults: build/, 2024, 3 runs,
# company 1, text.
set -euo pipefail

BUILD=build
ANO=2024
RUNS=3
EMPRESA=1
FORMATO=text
INSTR=0
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/mgmt.sh DB [--build DIR] [--year AAAA] [--runs N] [--company N] [--format F] [--instr 0|1]" \
  build:BUILD year:ANO runs:RUNS company:EMPRESA format:FORMATO instr:INSTR -- "$@"
bench_tmp mgmt

DEB="sum(case when G.NATURLCTOCTB = 1 then G.VALORLCTOGER else 0 end)"
CRED="sum(case when G.NATURLCTOCTB = 1 then 0 else G.VALORLCTOGER end)"
if [[ "$DB" == postgresql://* ]]; then
  MES="extract(month from G.DATALCTOCTB)"
else
  MES="substr(G.DATALCTOCTB, 6, 2)"
fi
# The yardstick's command for a statement.
agregado() {
  if [[ "$DB" == postgresql://* ]]; then AGR_CMD=(psql -q -X "$DB" -o /dev/null -c "$1")
  else AGR_CMD=(sqlite3 -readonly "$DB" ".output /dev/null" "$1"); fi
}
# By centre, account and month over the year; by account and centre up to
# the year's end (the balance before it and its movement).
POR_MES="select G.CODIGOCENTROCUSTO, G.CONTACTB, $MES, $DEB, $CRED from LCTOGER G where G.CODIGOEMPRESA = $EMPRESA
  and G.DATALCTOCTB between '$ANO-01-01' and '$ANO-12-31' group by 1, 2, 3;"
SALDOS="select G.CONTACTB, G.CODIGOCENTROCUSTO, sum(case when G.DATALCTOCTB < '$ANO-01-01' then
  (case when G.NATURLCTOCTB = 1 then G.VALORLCTOGER else -G.VALORLCTOGER end) else 0 end),
  sum(case when G.DATALCTOCTB >= '$ANO-01-01' and G.NATURLCTOCTB = 1 then G.VALORLCTOGER else 0 end),
  sum(case when G.DATALCTOCTB >= '$ANO-01-01' and G.NATURLCTOCTB <> 1 then G.VALORLCTOGER else 0 end)
  from LCTOGER G where G.CODIGOEMPRESA = $EMPRESA and G.DATALCTOCTB <= '$ANO-12-31' group by 1, 2;"

PERIODO=(-p pDataInicial=01/01/$ANO -p pDataFinal=31/12/$ANO)
# name | module | yardstick | extra parameters
CASOS=(
  "tracking by account|nRptCostCenterTrackingByAccount|POR_MES|"
  "centre and chart|nRptTrialBalanceCostCenterChartMgmt|SALDOS|-p pTotalizarCentroCusto=1"
  "account and centre|nRptTrialBalanceAccountCostCenterMgmt|SALDOS|-p pImpSaldoZero=0"
  "centre and account|nRptTrialBalanceCostCenterAccountMgmt|SALDOS|-p pImpSaldoZero=0"
  "management listing|nRptBalancesMgmt|SALDOS|-p pEstrutura=2"
)

printf '%-22s %8s %8s %8s %8s %8s %6s' "" "wall s" "cpu s" "pico MiB" "agr. cpu" "agr. MiB" "razão"
[ "$INSTR" = 1 ] && printf ' %8s' "Minstr"
printf '\n'
# The instructions of one print (millions), counted by callgrind.
instrucoes() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ {printf "%.1f", $NF / 1e6}'
}
for caso in "floor (listing)|nRptCostCenters|POR_MES|" "${CASOS[@]}"; do
  IFS='|' read -r NOME MOD AGR EXTRA <<<"$caso"
  SQL=${!AGR}
  read -r -a EXTRAS <<<"$EXTRA"
  PER=("${PERIODO[@]}")
  [ "$MOD" = nRptCostCenters ] && PER=()
  IMPRESSAO=("$BUILD/bin/nrw" print "$MOD" --db "$DB" --modules "$BUILD/modules" -p pCodigoEmpresa=$EMPRESA
    "${PER[@]}" "${EXTRAS[@]}" --format "$FORMATO" -o "$TMP/out.$FORMATO" --date 01/01/2025)
  for ((i = 0; i < RUNS; i++)); do
    agregado "$SQL"
    bench_run "$NOME.agr" "${AGR_CMD[@]}"
    bench_run "$NOME" "${IMPRESSAO[@]}"
  done
  A=$(bench_med cpu "$NOME.agr")
  R=$(bench_med cpu "$NOME")
  printf '%-22s %8.3f %8.3f %8d %8.3f %8d %5.3fx' "$NOME" "$(bench_med wall "$NOME")" "$R" \
    "$(($(bench_med peak "$NOME") / 1024))" "$A" "$(($(bench_med peak "$NOME.agr") / 1024))" "$(bench_ratio "$R" "$A")"
  [ "$INSTR" = 1 ] && printf ' %8s' "$(instrucoes "${IMPRESSAO[@]}")"
  printf '\n'
  rm -f "$TMP/out.$FORMATO"
done
