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

DB=${1:?uso: bench/audit.sh DB [--build DIR] [--company N] [--runs N]}
shift
BUILD=build
EMPRESA=1
RODADAS=3
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --company) EMPRESA=$2; shift 2 ;;
    --runs) RODADAS=$2; shift 2 ;;
    *) echo "opção desconhecida: $1" >&2; exit 2 ;;
  esac
done
TMP=$(mktemp -d /tmp/nrw-audit-XXXXXX)
trap 'rm -rf "$TMP"' EXIT
NRW="$BUILD/bin/nrw"
P="-p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024"

# CPU seconds (user + system), wall seconds and peak KiB of one command.
medir() {
  /usr/bin/time -f "%U %S %e %M" -o "$TMP/t" "$@" > /dev/null 2> "$TMP/err" || { cat "$TMP/err" >&2; exit 1; }
  awk '{ printf "%.3f %.3f %d\n", $1 + $2, $3, $4 }' "$TMP/t"
}
sql() { medir sqlite3 "$DB" "$1"; }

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
    cpus=() walls=() mems=() bares=() ratios=()
    for ((i = 0; i < RODADAS; i++)); do
      read -r bc _ _ < <(sql "${BARE[$r]}")
      # shellcheck disable=SC2086
      read -r c w m < <(medir "$NRW" print ${PRINT[$r]} --db "$DB" -o "$TMP/out.$f")
      cpus+=("$c") walls+=("$w") mems+=("$m") bares+=("$bc")
      ratios+=("$(awk -v a="$c" -v b="$bc" 'BEGIN { printf "%.2f", (b > 0.001 ? a / b : 0) }')")
    done
    med() { printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    printf "%-13s %-5s %9s %9s %9s %7s %10s\n" "$r" "$f" "$(med "${cpus[@]}")" "$(med "${walls[@]}")" \
      "$(med "${bares[@]}")" "$(med "${ratios[@]}")" "$(awk -v k="$(med "${mems[@]}")" 'BEGIN { printf "%.1f", k / 1024 }')"
  done
done
