#!/bin/bash
# The budget-against-actual reports as a user runs them: the whole `nrw print`
# process of each report, text and PDF to a file, beside the bare SQL of the
# same figures run by the sqlite3 shell with its output discarded: the
# month's actual movement by account and branch (from LCTOCTB, or LCTOGER for
# the management reports) joined to the month's budget rows. Each round runs
# the bare query and then every report once; the medians of the rounds are
# printed: CPU seconds (user + system), the ratio report / bare query, and
# the peak resident memory (/usr/bin/time). Run by hand; not part of the
# test suite.
#
#   bench/budget.sh DB [--build DIR] [--month dd/mm/yyyy] [--company N]
#                      [--formats text,pdf] [--runs N] [--branches MODE]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N`.
# Defaults: build/, 01/03/2024, company 1, both formats, 3 rounds, branch
# mode 2.
set -euo pipefail

BUILD=build
MES=01/03/2024
EMPRESA=1
FORMATOS=text,pdf
RODADAS=3
FILIAIS=2
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/budget.sh DB [--build DIR] [--month DATA] [--company N] [--formats L] [--runs N] [--branches M]" \
  build:BUILD month:MES company:EMPRESA formats:FORMATOS runs:RODADAS branches:FILIAIS -- "$@"

INI="${MES:6:4}-${MES:3:2}-01"
FIM=$(date -d "$INI +1 month -1 day" +%F)
bench_tmp budget

CTB="select A.CONTACTB, A.CODIGOESTAB, A.V, O.V from (
  select CONTACTB, CODIGOESTAB, sum(V) as V from (
    select CONTACTBDEB as CONTACTB, CODIGOESTAB, VALORLCTOCTB as V from LCTOCTB
     where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB between '$INI' and '$FIM' and CONTACTBDEB is not null
    union all
    select CONTACTBCRED, CODIGOESTAB, -VALORLCTOCTB from LCTOCTB
     where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB between '$INI' and '$FIM' and CONTACTBCRED is not null)
  group by CONTACTB, CODIGOESTAB) A
 left join (select CONTACTB, CODIGOESTAB, sum(VALORORCADO) as V from ORCAMENTOCTB
  where CODIGOEMPRESA = $EMPRESA and COMPETENCIA = '$INI' group by CONTACTB, CODIGOESTAB) O
  on O.CONTACTB = A.CONTACTB and O.CODIGOESTAB = A.CODIGOESTAB;"
GER="select A.CONTACTB, A.CODIGOESTAB, A.V, O.V from (
  select G.CONTACTB, L.CODIGOESTAB, sum(G.VALORLCTOGER * G.NATURLCTOCTB) as V from LCTOGER G
    join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA and L.CHAVELCTOCTB = G.CHAVELCTOCTB
   where G.CODIGOEMPRESA = $EMPRESA and G.DATALCTOCTB between '$INI' and '$FIM'
   group by G.CONTACTB, L.CODIGOESTAB) A
 left join (select CONTACTB, CODIGOESTAB, sum(VALORORCADO) as V from ORCAMENTOGER
  where CODIGOEMPRESA = $EMPRESA and COMPETENCIA = '$INI' group by CONTACTB, CODIGOESTAB) O
  on O.CONTACTB = A.CONTACTB and O.CODIGOESTAB = A.CODIGOESTAB;"

RELS="nRptBudgetActualCompareMgmt:GER nRptBudgetActualCompare:CTB nRptBudgetActualPeriodMgmt:GER"
echo "$CTB" > "$TMP/ctb.sql"
echo "$GER" > "$TMP/ger.sql"
for ((r = 1; r <= RODADAS; r++)); do
  bench_run CTB sqlite3 "$DB" ".read $TMP/ctb.sql"
  bench_run GER sqlite3 "$DB" ".read $TMP/ger.sql"
  for par in $RELS; do
    rel=${par%%:*}
    for fmt in ${FORMATOS//,/ }; do
      ext=$([ "$fmt" = pdf ] && echo pdf || echo txt)
      if [ "$rel" = nRptBudgetActualPeriodMgmt ]; then datas=(-p "pDataInicial=$MES")
      else datas=(-p "pPeriodoOrcado=$MES" -p "pPeriodoRealizado=$MES"); fi
      bench_run "$rel.$fmt" "$BUILD/bin/nrw" print "$rel" --db "$DB" -p "pCodigoEmpresa=$EMPRESA" "${datas[@]}" \
        -p "pRelacionarFiliais=$FILIAIS" -o "$TMP/out.$ext"
    done
  done
done

printf "%-30s %-5s %9s %9s %7s %9s\n" relatório fmt "cpu s" "sql s" razão "pico KB"
for par in $RELS; do
  rel=${par%%:*}
  base=$(bench_med cpu "${par##*:}")
  for fmt in ${FORMATOS//,/ }; do
    c=$(bench_med cpu "$rel.$fmt")
    m=$(bench_med peak "$rel.$fmt")
    printf "%-30s %-5s %9.3f %9.3f %7.2f %9d\n" "$rel" "$fmt" "$c" "$base" "$(bench_ratio "$c" "$base")" "$m"
  done
done
