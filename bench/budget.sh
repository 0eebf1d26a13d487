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
#                      [--from dd/mm/yyyy] [--to dd/mm/yyyy]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N`.
# Defaults: build/, 01/03/2024, company 1, both formats, 3 rounds, branch
# mode 2; the period reports over 01/01/2024 to 31/03/2024 (--from, --to),
# beside the actuals grouped by account and month joined to the budget rows.
set -euo pipefail

BUILD=build
MES=01/03/2024
EMPRESA=1
FORMATOS=text,pdf
RODADAS=3
FILIAIS=2
DE=01/01/2024
ATE=31/03/2024
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/budget.sh DB [--build DIR] [--month DATA] [--company N] [--formats L] [--runs N] [--branches M] [--from DATA] [--to DATA]" \
  build:BUILD month:MES company:EMPRESA formats:FORMATOS runs:RODADAS branches:FILIAIS from:DE to:ATE -- "$@"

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

PINI="${DE:6:4}-${DE:3:2}-01"
PFIM=$(date -d "${ATE:6:4}-${ATE:3:2}-01 +1 month -1 day" +%F)
PER="select A.CONTACTB, A.MES, A.V, O.V from (
  select CONTACTB, MES, sum(V) as V from (
    select CONTACTBDEB as CONTACTB, strftime('%Y-%m', DATALCTOCTB) as MES, VALORLCTOCTB as V from LCTOCTB
     where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB between '$PINI' and '$PFIM' and CONTACTBDEB is not null
    union all
    select CONTACTBCRED, strftime('%Y-%m', DATALCTOCTB), -VALORLCTOCTB from LCTOCTB
     where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB between '$PINI' and '$PFIM' and CONTACTBCRED is not null)
  group by CONTACTB, MES) A
 left join (select CONTACTB, strftime('%Y-%m', COMPETENCIA) as MES, sum(VALORORCADO) as V from ORCAMENTOCTB
  where CODIGOEMPRESA = $EMPRESA and COMPETENCIA between '$PINI' and '$PFIM' group by CONTACTB, MES) O
  on O.CONTACTB = A.CONTACTB and O.MES = A.MES;"

# A period module absent from this build is left out of the measure.
MODULOS=${NRW_MODULES:-$BUILD/modules}
RELS="nRptBudgetActualCompareMgmt:GER nRptBudgetActualCompare:CTB nRptBudgetActualPeriodMgmt:GER"
for rel in nRptBudgetActualPeriod nRptBudgetActualByPeriods; do
  if [ -e "$MODULOS/$rel.so" ]; then RELS+=" $rel:PER"; else echo "sem o módulo $rel: fora da medida" >&2; fi
done
echo "$CTB" > "$TMP/ctb.sql"
echo "$GER" > "$TMP/ger.sql"
echo "$PER" > "$TMP/per.sql"
for ((r = 1; r <= RODADAS; r++)); do
  bench_run CTB sqlite3 "$DB" ".read $TMP/ctb.sql"
  bench_run GER sqlite3 "$DB" ".read $TMP/ger.sql"
  bench_run PER sqlite3 "$DB" ".read $TMP/per.sql"
  for par in $RELS; do
    rel=${par%%:*}
    for fmt in ${FORMATOS//,/ }; do
      ext=$([ "$fmt" = pdf ] && echo pdf || echo txt)
      filiais=(-p "pRelacionarFiliais=$FILIAIS")
      case "$rel" in
        nRptBudgetActualPeriodMgmt) datas=(-p "pDataInicial=$MES") ;;
        nRptBudgetActualPeriod)
          datas=(-p "pDataInicial=$DE" -p "pDataFinal=$ATE" -p "pDataRealizadoInicial=$DE" -p "pDataRealizadoFinal=$ATE") ;;
        nRptBudgetActualByPeriods)
          filiais=()
          datas=(-p "pDataInicialOrcado=$DE" -p "pDataFinalOrcado=$ATE" -p "pDataInicialRealizado=$DE"
                 -p "pDataFinalRealizado=$ATE" -p pTipoRelatorio=1 -p pListarOrcado=1 -p pListarRealizado=1
                 -p pListarSaldo=1 -p pListarPercentSaldo=1) ;;
        *) datas=(-p "pPeriodoOrcado=$MES" -p "pPeriodoRealizado=$MES") ;;
      esac
      bench_run "$rel.$fmt" "$BUILD/bin/nrw" print "$rel" --db "$DB" -p "pCodigoEmpresa=$EMPRESA" "${datas[@]}" \
        "${filiais[@]}" -o "$TMP/out.$ext"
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
