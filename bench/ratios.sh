#!/bin/bash
# The financial ratios as a user runs them: the whole `nrw print` process of
# nRptRatios, PDF to a file, model 1 (one period, one balance provider) and
# model 2 with its chart (the period and the two earlier ones of equal
# length, three providers), each beside the bare SQL of the ratios' balances
# run by the sqlite3 shell with its output discarded: per account, the
# balance before the period and up to its end (every entry) and the period's
# debits and credits without the year-end closing entries (origin "EN").
# Model 1 is also printed for each earlier period alone, paired with the
# bare query of that period: the cost of each of model 2's providers.
# Each round runs the bare queries and then every print once; the ratios are
# taken inside each round and the medians of the rounds are printed, beside
# the median CPU seconds (user + system) and peak resident memory
# (/usr/bin/time). Run by hand; not part of the test suite.
#
#   bench/ratios.sh DB [--build DIR] [--from dd/mm/yyyy] [--to dd/mm/yyyy]
#                      [--company N] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N`.
# Defaults: build/, the year 2024 (its earlier periods 2023, the closed
# year, and 2022), company 1, 3 rounds.
set -euo pipefail

BUILD=build
DE=01/01/2024
ATE=31/12/2024
EMPRESA=1
RODADAS=3
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/ratios.sh DB [--build DIR] [--from DATA] [--to DATA] [--company N] [--runs N]" \
  build:BUILD from:DE to:ATE company:EMPRESA runs:RODADAS -- "$@"

iso() { bench_iso "$1"; }
br() { date -d "$1" +%d/%m/%Y; }
bench_tmp ratios

# The two earlier periods as the report makes them: whole months when the
# period runs from a month's first day to a month's last day, days otherwise.
INI0=$(iso "$DE")
FIM0=$(iso "$ATE")
if [ "${INI0:8:2}" = 01 ] && [ "$(date -d "$FIM0 +1 day" +%d)" = 01 ]; then
  MESES=$(( (10#${FIM0:0:4} - 10#${INI0:0:4}) * 12 + 10#${FIM0:5:2} - 10#${INI0:5:2} + 1 ))
  INI1=$(date -d "$INI0 -$MESES month" +%F)
  INI2=$(date -d "$INI1 -$MESES month" +%F)
else
  DIAS=$(( ($(date -d "$FIM0" +%s) - $(date -d "$INI0" +%s)) / 86400 + 1 ))
  INI1=$(date -d "$INI0 -$DIAS day" +%F)
  INI2=$(date -d "$INI1 -$DIAS day" +%F)
fi
FIM1=$(date -d "$INI0 -1 day" +%F)
FIM2=$(date -d "$INI1 -1 day" +%F)
INIS=("$INI0" "$INI1" "$INI2")
FIMS=("$FIM0" "$FIM1" "$FIM2")

# The bare balances of one period.
saldos() {  # first day, last day (yyyy-mm-dd)
  echo "select CONTACTB, sum(case when DATALCTOCTB < '$1' then V else 0 end) as ANTERIOR,
    sum(case when DATALCTOCTB >= '$1' and ORIGEM <> 'EN' and V > 0 then V else 0 end) as DEBITO,
    sum(case when DATALCTOCTB >= '$1' and ORIGEM <> 'EN' and V < 0 then -V else 0 end) as CREDITO,
    sum(V) as ATUAL
  from (select CONTACTBDEB as CONTACTB, DATALCTOCTB, coalesce(CODIGOORIGLCTOCTB, '') as ORIGEM, VALORLCTOCTB as V
          from LCTOCTB where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB <= '$2' and CONTACTBDEB is not null
        union all
        select CONTACTBCRED, DATALCTOCTB, coalesce(CODIGOORIGLCTOCTB, ''), -VALORLCTOCTB
          from LCTOCTB where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB <= '$2' and CONTACTBCRED is not null)
  group by CONTACTB;"
}
for i in 0 1 2; do saldos "${INIS[$i]}" "${FIMS[$i]}" >"$TMP/p$i.sql"; done
cat "$TMP/p0.sql" "$TMP/p1.sql" "$TMP/p2.sql" >"$TMP/tres.sql"

# One timed run (bench_time): CPU (user + system) and PEAK (MiB); a print
# without pages (a period without movement) is measured too.
medir() {
  bench_time "$@"
  PEAK=$((PEAK_KB / 1024))
}
imprimir() {  # first day, last day (dd/mm/yyyy), model
  medir "$BUILD/bin/nrw" print nRptRatios --db "$DB" --modules "$BUILD/modules" -p pCodigoEmpresa=$EMPRESA \
    -p pDataInicial="$1" -p pDataFinal="$2" -p pModeloIndice="$3" -p pImprimirComoGrafico=1 -o "$TMP/out.pdf"
  rm -f "$TMP/out.pdf"
}
mediana() { bench_median "$@"; }

# Runs by name: the bare queries (each period, the three together), then the prints.
NOMES=(sql0 sql1 sql2 sql3 modelo1 modelo2 periodo1 periodo2)
declare -A CPUS PEAKS RAZAO BASE_DE
BASE_DE=([modelo1]=sql0 [modelo2]=sql3 [periodo1]=sql1 [periodo2]=sql2)
for ((rodada = 1; rodada <= RODADAS; rodada++)); do
  declare -A CPU_RODADA=()
  for nome in "${NOMES[@]}"; do
    case $nome in
      sql0|sql1|sql2) medir sqlite3 -readonly "$DB" ".output /dev/null" ".read $TMP/p${nome#sql}.sql" ;;
      sql3) medir sqlite3 -readonly "$DB" ".output /dev/null" ".read $TMP/tres.sql" ;;
      modelo1) imprimir "$DE" "$ATE" 1 ;;
      modelo2) imprimir "$DE" "$ATE" 2 ;;
      periodo1) imprimir "$(br "$INI1")" "$(br "$FIM1")" 1 ;;
      periodo2) imprimir "$(br "$INI2")" "$(br "$FIM2")" 1 ;;
    esac
    CPU_RODADA[$nome]=$CPU
    CPUS[$nome]+="$CPU "
    PEAKS[$nome]+="$PEAK "
    if [ -n "${BASE_DE[$nome]:-}" ]; then
      RAZAO[$nome]+="$(echo "$CPU / ${CPU_RODADA[${BASE_DE[$nome]}]}" | bc -l) "
    fi
  done
done

echo "períodos: $(br "$INI0") a $(br "$FIM0"); $(br "$INI1") a $(br "$FIM1"); $(br "$INI2") a $(br "$FIM2")"
echo "medianas de $RODADAS rodadas (razões tomadas em cada rodada)"
printf '%-40s %8s %8s\n' "" "cpu s" "pico MiB"
for nome in "${NOMES[@]}"; do
  # shellcheck disable=SC2086
  cpu=$(mediana ${CPUS[$nome]})
  # shellcheck disable=SC2086
  pico=$(mediana ${PEAKS[$nome]})
  case $nome in
    sql0) rotulo="SQL puro, período" ;;
    sql1) rotulo="SQL puro, período anterior 1" ;;
    sql2) rotulo="SQL puro, período anterior 2" ;;
    sql3) rotulo="SQL puro, os três períodos" ;;
    modelo1) rotulo="modelo 1 (PDF)" ;;
    modelo2) rotulo="modelo 2 com gráfico (PDF)" ;;
    periodo1) rotulo="modelo 1, período anterior 1 (PDF)" ;;
    periodo2) rotulo="modelo 1, período anterior 2 (PDF)" ;;
  esac
  if [ -n "${RAZAO[$nome]:-}" ]; then
    # shellcheck disable=SC2086
    printf '%-40s %8.2f %8d   %5.2fx %s\n' "$rotulo" "$cpu" "$pico" "$(mediana ${RAZAO[$nome]})" "${BASE_DE[$nome]}"
  else
    printf '%-40s %8.2f %8d\n' "$rotulo" "$cpu" "$pico"
  fi
done
