#!/bin/bash
# The audit and reconciliation reports as a user runs them: the whole
# `nrw print` process (GNU time: wall and CPU seconds, peak resident memory),
# text and PDF, beside the bare SQL of the same figures run by the sqlite3
# shell with its output discarded:
#   - the audit: the aggregate of the entries by account for the period (what
#     its rules' balances stand on), once per company;
#   - the balance control: the same aggregate by account and day;
#   - the bank statement: its statement rows in order;
#   - the unreconciled entries: the unreconciled sides in account order.
# The ratio is the print's CPU over the bare query's (medians of --runs
# rounds). Run by hand; not part of the test suite.
#
#   bench/audit.sh DB [--build DIR] [--company N] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB --entries N`. The defaults:
# build/, company 1, the year 2024, 3 rounds.
set -euo pipefail

BUILD=build
EMPRESA=1
RODADAS=3
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/audit.sh DB [--build DIR] [--company N] [--runs N]" build:BUILD company:EMPRESA runs:RODADAS -- "$@"
bench_tmp audit
NRW="$BUILD/bin/nrw"
P="-p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024"

LADOS="select CONTACTBDEB C, DATALCTOCTB D, VALORLCTOCTB V, 0 K from LCTOCTB where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB between '2024-01-01' and '2024-12-31' and CONTACTBDEB is not null union all select CONTACTBCRED, DATALCTOCTB, 0, VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB between '2024-01-01' and '2024-12-31' and CONTACTBCRED is not null"
declare -A BARE=(
  [audit]="select C, sum(V), sum(K) from ($LADOS) group by C;"
  [control]="select C, D, sum(V), sum(K) from ($LADOS) group by C, D;"
  [statement]="select B.*, E.NOMEEMPRESA, F.NOMEESTAB from CONCBANCLCTO B join EMPRESA E on E.CODIGOEMPRESA = B.CODIGOEMPRESA join ESTAB F on F.CODIGOEMPRESA = B.CODIGOEMPRESA and F.CODIGOESTAB = B.CODIGOESTAB where B.CODIGOEMPRESA = $EMPRESA and B.DATALCTOBANC between '2024-01-01' and '2024-12-31' order by 1, 2, 3, 5, 4;"
  [unreconciled]="select * from (select 'D', L.*, L.CONTACTBDEB C from LCTOCTB L where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB between '2024-01-01' and '2024-12-31' and L.LCTOCONCILDEB = '0' and L.CONTACTBDEB is not null union all select 'C', L.*, L.CONTACTBCRED from LCTOCTB L where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB between '2024-01-01' and '2024-12-31' and L.LCTOCONCILCRED = '0' and L.CONTACTBCRED is not null) order by C, 3;"
)
declare -A PRINT=(
  [audit]="nRptAccountingAudit -p pCodigoEmpresa=$EMPRESA -p pTipoRelatorio=1 $P"
  [control]="nRptAccountingAudit -p pCodigoEmpresa=$EMPRESA -p pTipoRelatorio=2 -p pControlaSaldo=1 $P"
  [statement]="nRptBankEntryStatement -p pCodigoEmpresa=$EMPRESA $P"
  [unreconciled]="nRptUnreconciledEntries -p pCodigoEmpresa=$EMPRESA $P"
)
printf "%-13s %-5s %9s %9s %9s %7s %10s\n" report fmt cpu_s wall_s bare_cpu ratio peak_MiB
for r in audit control statement unreconciled; do
  for f in txt pdf; do
    ratios=()
    for ((i = 0; i < RODADAS; i++)); do
      bench_run "$r.$f.bare" sqlite3 "$DB" "${BARE[$r]}"
      bc=$CPU
      # shellcheck disable=SC2086
      bench_run "$r.$f" "$NRW" print ${PRINT[$r]} --db "$DB" -o "$TMP/out.$f"
      ratios+=("$(awk -v a="$CPU" -v b="$bc" 'BEGIN { printf "%.2f", (b > 0.001 ? a / b : 0) }')")
    done
    printf "%-13s %-5s %9s %9s %9s %7s %10s\n" "$r" "$f" "$(bench_med cpu "$r.$f")" "$(bench_med wall "$r.$f")" \
      "$(bench_med cpu "$r.$f.bare")" "$(bench_median "${ratios[@]}")" \
      "$(awk -v k="$(bench_med peak "$r.$f")" 'BEGIN { printf "%.1f", k / 1024 }')"
  done
done
