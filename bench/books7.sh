#!/bin/bash
# The expense and revenue books as a user runs them: the whole `nrw print`
# process of each model (text and PDF to a file) beside the bare SQL of the
# same figures run by the sqlite3 shell with its output discarded:
#   - expenses: the period's movement of the role-6 subtree per account (per
#     account and month for the monthly model);
#   - revenues: the period's movement of the accounts the revenue lines name
#     (per month for the monthly model).
# Prints, per book and format, the median CPU seconds (user + system), wall
# seconds and peak resident memory (/usr/bin/time) of the rounds, the bare
# query's CPU and the ratio. Run by hand; not part of the test suite.
#
#   bench/books7.sh DB [--build DIR] [--company N] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N`.
# The period is the demo's second year (01/01/2024 to 31/12/2024).
set -euo pipefail

BUILD=build
EMPRESA=1
RODADAS=3
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/books7.sh DB [--build DIR] [--company N] [--runs N]" build:BUILD company:EMPRESA runs:RODADAS -- "$@"
bench_tmp books7

SUB="(select P.CONTACTB from PLANOESPEC P join DEFPLANOESPEC D on D.CODIGOEMPRESA = P.CODIGOEMPRESA and D.TIPOCONTA = 6
  join PLANOESPEC R on R.CODIGOEMPRESA = D.CODIGOEMPRESA and R.CONTACTB = D.CONTACTB
  where P.CODIGOEMPRESA = $EMPRESA and (P.CLASSIFCONTA = R.CLASSIFCONTA or P.CLASSIFCONTA like R.CLASSIFCONTA || '.%'))"
REC="(select S.CONTACTB from PLESPRECEITASEQ S where S.CODIGOEMPRESA = $EMPRESA)"
mov() {  # $1 accounts, $2 group-by expression
  echo "select C, $2, sum(V) from (
    select CONTACTBDEB C, DATALCTOCTB D, VALORLCTOCTB V from LCTOCTB where CODIGOEMPRESA = $EMPRESA
      and DATALCTOCTB between '2024-01-01' and '2024-12-31' and CONTACTBDEB in $1
    union all
    select CONTACTBCRED, DATALCTOCTB, -VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = $EMPRESA
      and DATALCTOCTB between '2024-01-01' and '2024-12-31' and CONTACTBCRED in $1) group by 1, 2;"
}

rodar() {  # name sql nrw-args...
  local nome=$1 sql=$2
  shift 2
  for fmt in text pdf; do
    for _ in $(seq "$RODADAS"); do
      bench_run "$nome.$fmt.sql" sqlite3 "$DB" "$sql"
      bench_run "$nome.$fmt" "$BUILD/bin/nrw" print "$@" --db "$DB" -p pCodigoEmpresa="$EMPRESA" \
        -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 --format "$fmt" -o "$TMP/out.$fmt"
    done
    awk -v n="$nome" -v f="$fmt" -v r="$(bench_med cpu "$nome.$fmt")" -v w="$(bench_med wall "$nome.$fmt")" \
      -v m="$(bench_med peak "$nome.$fmt")" -v q="$(bench_med cpu "$nome.$fmt.sql")" \
      'BEGIN {printf "%-22s %-4s cpu %7.3fs  wall %7.3fs  peak %7d KB  bare query %7.3fs  ratio %5.2f\n", n, f, r, w, m, q, (q > 0 ? r / q : 0)}'
  done
}

rodar "despesas por conta" "$(mov "$SUB" "0")" nRptExpenses -p pModelo=1
rodar "despesas mensal" "$(mov "$SUB" "substr(D, 1, 7)")" nRptExpenses -p pModelo=2
rodar "receitas por receita" "$(mov "$REC" "0")" nRptRevenue -p pModelo=1
rodar "receitas mensal" "$(mov "$REC" "substr(D, 1, 7)")" nRptRevenue -p pModelo=2
