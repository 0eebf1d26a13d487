#!/bin/bash
# The balance reports as a user runs them: the whole `nrw print` process of
# each report, text to a file, paired run by run with its yardstick, the
# bare aggregate the report stands for run by the sqlite3 shell with its
# output discarded (psql for PostgreSQL):
#   - the balance sheet, the trial balances and the income statement against
#     the entries up to the period's end grouped by account (the balance
#     before the period and both sides of its movement);
#   - the management trial balances against the management parts up to the
#     period's end grouped by account and centre.
# The reports read the stored sums, so their cost should not follow the
# entries: run on databases of 100,000 and 1,000,000 entries, of one and of
# four companies, the ratio falls as the entries grow. Each pair runs --runs
# times (yardstick, then report); the medians of the CPU seconds (user +
# system) give the ratio. With --instr 1 each print runs once more under
# valgrind's callgrind and its instruction count (millions, the whole
# process) closes the line, beside the yardstick's own count under
# callgrind and the ratio of the two: figures that hold on a loaded machine,
# where a short process pays more CPU per instruction (cold caches, page
# faults, a process's start) than the long yardstick does. Run by hand; not
# part of the test suite.
#
#   bench/balances.sh DB [--build DIR] [--year YYYY] [--runs N] [--company N] [--format text|pdf] [--instr 0|1]
#
# DB is an SQLite file made by `nrw demo-db DB --companies C --entries N` or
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
bench_args "bench/balances.sh DB [--build DIR] [--year AAAA] [--runs N] [--company N] [--format F] [--instr 0|1]" \
  build:BUILD year:ANO runs:RUNS company:EMPRESA format:FORMATO instr:INSTR -- "$@"
bench_tmp balances
bench_count_server_cpu

agregado() {
  if [[ "$DB" == postgresql://* ]]; then AGR_CMD=(psql -q -X "$DB" -o /dev/null -c "$1")
  else AGR_CMD=(sqlite3 -readonly "$DB" ".output /dev/null" "$1"); fi
}
# Every account's balance before the year and both sides of the year's
# movement, from the entries.
CTB="select C, sum(case when D < '$ANO-01-01' then VD - VC else 0 end),
  sum(case when D >= '$ANO-01-01' then VD else 0 end), sum(case when D >= '$ANO-01-01' then VC else 0 end) from (
  select L.CONTACTBDEB as C, L.DATALCTOCTB as D, L.VALORLCTOCTB as VD, 0 as VC from LCTOCTB L
   where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB <= '$ANO-12-31'
  union all select L.CONTACTBCRED, L.DATALCTOCTB, 0, L.VALORLCTOCTB from LCTOCTB L
   where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB <= '$ANO-12-31') X group by C;"
# The same of the management parts, per account and centre.
GER="select G.CONTACTB, G.CODIGOCENTROCUSTO, sum(case when G.DATALCTOCTB < '$ANO-01-01' then
  (case when G.NATURLCTOCTB = 1 then G.VALORLCTOGER else -G.VALORLCTOGER end) else 0 end),
  sum(case when G.DATALCTOCTB >= '$ANO-01-01' and G.NATURLCTOCTB = 1 then G.VALORLCTOGER else 0 end),
  sum(case when G.DATALCTOCTB >= '$ANO-01-01' and G.NATURLCTOCTB <> 1 then G.VALORLCTOGER else 0 end)
  from LCTOGER G where G.CODIGOEMPRESA = $EMPRESA and G.DATALCTOCTB <= '$ANO-12-31' group by 1, 2;"

# name | module | yardstick | parameters beyond the company
CASOS=(
  "balance sheet|nRptBalanceSheet|CTB|-p pDataFinal=31/12/$ANO"
  "trial balances|nRptTrialBalances|CTB|-p pDataInicial=01/01/$ANO -p pDataFinal=31/12/$ANO"
  "income statement|nRptIncomeStatementFiscalYear|CTB|-p pDataInicial=01/01/$ANO -p pDataFinal=31/12/$ANO"
  "mgmt centre and chart|nRptTrialBalanceCostCenterChartMgmt|GER|-p pDataInicial=01/01/$ANO -p pDataFinal=31/12/$ANO -p pTotalizarCentroCusto=1"
  "mgmt account, centre|nRptTrialBalanceAccountCostCenterMgmt|GER|-p pDataInicial=01/01/$ANO -p pDataFinal=31/12/$ANO -p pImpSaldoZero=0"
  "mgmt centre, account|nRptTrialBalanceCostCenterAccountMgmt|GER|-p pDataInicial=01/01/$ANO -p pDataFinal=31/12/$ANO -p pImpSaldoZero=0"
)

printf '%-22s %8s %8s %8s %8s %8s %6s' "" "wall s" "cpu s" "pico MiB" "agr. cpu" "agr. MiB" "razão"
[ "$INSTR" = 1 ] && printf ' %8s %9s %7s' "Minstr" "agr. Mi" "razão i"
printf '\n'
declare -A AGR_INSTR=()
instrucoes() {
  { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
    awk '/Collected :/ {printf "%.1f", $NF / 1e6}'
}
for caso in "${CASOS[@]}"; do
  IFS='|' read -r NOME MOD AGR EXTRA <<<"$caso"
  SQL=${!AGR}
  read -r -a EXTRAS <<<"$EXTRA"
  IMPRESSAO=("$BUILD/bin/nrw" print "$MOD" --db "$DB" --modules "$BUILD/modules" -p pCodigoEmpresa=$EMPRESA
    "${EXTRAS[@]}" --format "$FORMATO" -o "$TMP/out.$FORMATO" --date 01/01/2025)
  # The demo's cost centre "10" does not fit the centres' mask: the centre
  # and chart report prints every line and ends with that message (status
  # 4), a whole run all the same.
  CORRER=("${IMPRESSAO[@]}")
  [ "$MOD" = nRptTrialBalanceCostCenterChartMgmt ] && CORRER=(sh -c '"$@"; r=$?; [ $r -eq 4 ] && exit 0; exit $r' sh "${IMPRESSAO[@]}")
  for ((i = 0; i < RUNS; i++)); do
    agregado "$SQL"
    bench_run "$NOME.agr" "${AGR_CMD[@]}"
    bench_run "$NOME" "${CORRER[@]}"
  done
  A=$(bench_med cpu "$NOME.agr")
  R=$(bench_med cpu "$NOME")
  printf '%-22s %8.3f %8.3f %8d %8.3f %8d %5.3fx' "$NOME" "$(bench_med wall "$NOME")" "$R" \
    "$(($(bench_med peak "$NOME") / 1024))" "$A" "$(($(bench_med peak "$NOME.agr") / 1024))" "$(bench_ratio "$R" "$A")"
  if [ "$INSTR" = 1 ]; then
    # The yardstick counted once for the reports that share it.
    [ -n "${AGR_INSTR[$AGR]:-}" ] || AGR_INSTR[$AGR]=$(instrucoes "${AGR_CMD[@]}")
    I=$(instrucoes "${IMPRESSAO[@]}")
    printf ' %8s %9s %6.4fx' "$I" "${AGR_INSTR[$AGR]}" "$(bench_ratio "$I" "${AGR_INSTR[$AGR]}")"
  fi
  printf '\n'
  rm -f "$TMP/out.$FORMATO"
done
