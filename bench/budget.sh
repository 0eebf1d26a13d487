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
# The two reports over a period (nRptBudgetActualPeriod, budget of the months
# against the actual of a period; nRptBudgetActualByPeriods, each month side
# by side) stand beside the bare SQL of their figures over the months from
# --from to --to: the actual movement grouped by account and month joined to
# the budget rows of the same account and month. A report whose module is not
# in the build is left out.
#
#   bench/budget.sh DB [--build DIR] [--month dd/mm/yyyy] [--company N]
#                      [--formats text,pdf] [--runs N] [--branches MODE]
#                      [--from dd/mm/yyyy] [--to dd/mm/yyyy]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N`.
# Defaults: build/, 01/03/2024, company 1, both formats, 3 rounds, branch
# mode 2, the months 01/01/2024 to 31/03/2024.
set -euo pipefail

DB=${1:?uso: bench/budget.sh DB [--build DIR] [--month DATA] [--company N] [--formats L] [--runs N] [--branches M]}
shift
BUILD=build
MES=01/03/2024
EMPRESA=1
FORMATOS=text,pdf
RODADAS=3
FILIAIS=2
DE=01/01/2024
ATE=31/03/2024
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --month) MES=$2; shift 2 ;;
    --company) EMPRESA=$2; shift 2 ;;
    --formats) FORMATOS=$2; shift 2 ;;
    --runs) RODADAS=$2; shift 2 ;;
    --branches) FILIAIS=$2; shift 2 ;;
    --from) DE=$2; shift 2 ;;
    --to) ATE=$2; shift 2 ;;
    *) echo "opção desconhecida: $1" >&2; exit 2 ;;
  esac
done

INI="${MES:6:4}-${MES:3:2}-01"
FIM=$(date -d "$INI +1 month -1 day" +%F)
TMP=$(mktemp -d /tmp/nrw-budget-XXXXXX)
trap 'rm -rf "$TMP"' EXIT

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

# The modules of this build.
MODULOS=${NRW_MODULES:-$BUILD/modules}
existe() { [ -e "$MODULOS/$1.so" ]; }

# CPU seconds and peak KB of one command.
medir() {
  /usr/bin/time -f "%U %S %M" -o "$TMP/t" "$@" > /dev/null 2>&1
  awk '{printf "%.3f %d\n", $1 + $2, $3}' "$TMP/t"
}

declare -A CPU MEM BASE
RELS="nRptBudgetActualCompareMgmt:GER nRptBudgetActualCompare:CTB nRptBudgetActualPeriodMgmt:GER"
for rel in nRptBudgetActualPeriod nRptBudgetActualByPeriods; do
  if existe "$rel"; then RELS+=" $rel:PER"; else echo "sem o módulo $rel: fora da medida" >&2; fi
done
for ((r = 1; r <= RODADAS; r++)); do
  echo "$CTB" > "$TMP/ctb.sql"
  echo "$GER" > "$TMP/ger.sql"
  echo "$PER" > "$TMP/per.sql"
  read -r c _ < <(medir sqlite3 "$DB" ".read $TMP/ctb.sql")
  BASE[CTB]+="$c "
  read -r c _ < <(medir sqlite3 "$DB" ".read $TMP/ger.sql")
  BASE[GER]+="$c "
  read -r c _ < <(medir sqlite3 "$DB" ".read $TMP/per.sql")
  BASE[PER]+="$c "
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
      read -r c m < <(medir "$BUILD/bin/nrw" print "$rel" --db "$DB" -p "pCodigoEmpresa=$EMPRESA" "${datas[@]}" \
        "${filiais[@]}" -o "$TMP/out.$ext")
      CPU[$rel.$fmt]+="$c "
      MEM[$rel.$fmt]+="$m "
    done
  done
done

mediana() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
printf "%-30s %-5s %9s %9s %7s %9s\n" relatório fmt "cpu s" "sql s" razão "pico KB"
for par in $RELS; do
  rel=${par%%:*}
  base=$(echo "${BASE[${par##*:}]}" | mediana)
  for fmt in ${FORMATOS//,/ }; do
    c=$(echo "${CPU[$rel.$fmt]}" | mediana)
    m=$(echo "${MEM[$rel.$fmt]}" | mediana)
    printf "%-30s %-5s %9.3f %9.3f %7.2f %9d\n" "$rel" "$fmt" "$c" "$base" "$(awk -v a="$c" -v b="$base" 'BEGIN {print (b > 0 ? a / b : 0)}')" "$m"
  done
done
