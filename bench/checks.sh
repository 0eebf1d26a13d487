#!/bin/bash
# The entry checks as a user runs them: the whole `nrw print` process (GNU
# time: wall and CPU seconds, peak resident memory) of
#   - the entry check listing of one company-year, text and PDF, beside the
#     bare composed query (the sqlite3 shell, output discarded) and that query
#     plus its formatted output (dd/mm/yyyy, amounts with two decimals, the
#     history joined) into a file;
#   - the entries against management entries of that company-year, beside
#     its two bare statements (the entries with both accounts' classifications,
#     the management sums by key and nature) and the same plus their output;
#   - the entry differences of every company, beside the bare per-day
#     aggregate of the entries (debits and credits of each company and day).
# Each figure is the median of the rounds; the ratios are CPU seconds of the
# print over CPU seconds of the yardstick. Run by hand; not part of the test
# suite.
#
#   bench/checks.sh DB [--build DIR] [--year YYYY] [--company N] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB --entries N`.
set -euo pipefail

BUILD=build
ANO=2024
EMPRESA=1
RODADAS=3
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/checks.sh DB [--build DIR] [--year AAAA] [--company N] [--runs N]" \
  build:BUILD year:ANO company:EMPRESA runs:RODADAS -- "$@"
bench_tmp checks
NRW="$BUILD/bin/nrw"
PERIODO=(-p pDataInicial=01/01/$ANO -p pDataFinal=31/12/$ANO)

ENTRADAS="select L.CODIGOEMPRESA, L.CODIGOESTAB, L.CHAVELCTOCTB, L.DATALCTOCTB, L.CONTACTBDEB, L.CONTACTBCRED,
  L.VALORLCTOCTB, E.NOMEEMPRESA, F.NOMEESTAB, L.COMPLHIST, H.DESCRHISTCTB, coalesce(C.CONTROLAFECHAM, 1)
  from LCTOCTB L join EMPRESA E on E.CODIGOEMPRESA = L.CODIGOEMPRESA
  join ESTAB F on F.CODIGOEMPRESA = L.CODIGOEMPRESA and F.CODIGOESTAB = L.CODIGOESTAB
  left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB left join CFGEMPRESACTB C on C.CODIGOEMPRESA = L.CODIGOEMPRESA
  where L.DATALCTOCTB >= '$ANO-01-01' and L.DATALCTOCTB <= '$ANO-12-31' and L.CODIGOEMPRESA = $EMPRESA
  order by L.CODIGOEMPRESA, L.CODIGOESTAB, L.CHAVELCTOCTB, L.DATALCTOCTB"
FORMATADA="select CHAVELCTOCTB || ' ' || strftime('%d/%m/%Y', DATALCTOCTB) || ' ' || coalesce(CONTACTBDEB, '') || ' '
  || coalesce(CONTACTBCRED, '') || ' ' || printf('%,.2f', VALORLCTOCTB) || ' ' || coalesce(DESCRHISTCTB, '') || ' '
  || coalesce(COMPLHIST, '') from ($ENTRADAS)"
VS1="select L.CHAVELCTOCTB, L.DATALCTOCTB, L.VALORLCTOCTB, PD.CLASSIFCONTA, PC.CLASSIFCONTA, L.CODIGOORIGLCTOCTB
  from LCTOCTB L left join PLANOESPEC PD on L.CONTACTBDEB = PD.CONTACTB and L.CODIGOEMPRESA = PD.CODIGOEMPRESA
  left join PLANOESPEC PC on L.CONTACTBCRED = PC.CONTACTB and L.CODIGOEMPRESA = PC.CODIGOEMPRESA
  where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB >= '$ANO-01-01' and L.DATALCTOCTB <= '$ANO-12-31' order by L.CHAVELCTOCTB"
VS2="select CHAVELCTOCTB, NATURLCTOCTB, sum(VALORLCTOGER) from LCTOGER where CODIGOEMPRESA = $EMPRESA
  and DATALCTOCTB >= '$ANO-01-01' and DATALCTOCTB <= '$ANO-12-31' group by CHAVELCTOCTB, NATURLCTOCTB"
VSF1="select CHAVELCTOCTB || ' ' || printf('%,.2f', VALORLCTOCTB) from ($VS1)"
VSF2="select CHAVELCTOCTB || ' ' || printf('%,.2f', s) from (select CHAVELCTOCTB, sum(VALORLCTOGER) s from LCTOGER
  where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB >= '$ANO-01-01' and DATALCTOCTB <= '$ANO-12-31' group by CHAVELCTOCTB, NATURLCTOCTB)"
DIAS="select CODIGOEMPRESA, DATALCTOCTB, sum(case when CONTACTBDEB is not null then VALORLCTOCTB else 0 end) D,
  sum(case when CONTACTBCRED is not null then VALORLCTOCTB else 0 end) C from LCTOCTB group by CODIGOEMPRESA, DATALCTOCTB having D <> C"

for ((r = 1; r <= RODADAS; r++)); do
  while read -r nome; do
    case "$nome" in
      bare) set -- sqlite3 -readonly "$DB" ".output /dev/null" "$ENTRADAS;" ;;
      formatted) set -- sqlite3 -readonly "$DB" ".output $TMP/f.txt" "$FORMATADA;" ;;
      check-text) set -- "$NRW" print nRptEntryCheck --db "$DB" -p pCodigoEmpresa=$EMPRESA "${PERIODO[@]}" -o "$TMP/c.txt" ;;
      check-pdf) set -- "$NRW" print nRptEntryCheck --db "$DB" -p pCodigoEmpresa=$EMPRESA "${PERIODO[@]}" -o "$TMP/c.pdf" ;;
      vs-bare) set -- bash -c "sqlite3 -readonly '$DB' '.output /dev/null' \"$VS1;\" && sqlite3 -readonly '$DB' '.output /dev/null' \"$VS2;\"" ;;
      vs-formatted) set -- bash -c "sqlite3 -readonly '$DB' '.output $TMP/v1.txt' \"$VSF1;\" && sqlite3 -readonly '$DB' '.output $TMP/v2.txt' \"$VSF2;\"" ;;
      vs-text) set -- "$NRW" print nRptEntriesVsMgmtEntries --db "$DB" -p pCodigoEmpresa=$EMPRESA "${PERIODO[@]}" -o "$TMP/v.txt" ;;
      days-bare) set -- sqlite3 -readonly "$DB" ".output /dev/null" "$DIAS;" ;;
      differences-text) set -- "$NRW" print nRptEntryDifferences --db "$DB" -o "$TMP/d.txt" ;;
    esac
    bench_run "$nome" "$@"
  done <<< $'bare\nformatted\ncheck-text\ncheck-pdf\nvs-bare\nvs-formatted\nvs-text\ndays-bare\ndifferences-text'
done
printf "%-18s %9s %9s %10s\n" "run" "wall s" "cpu s" "peak MB"
for nome in bare formatted check-text check-pdf vs-bare vs-formatted vs-text days-bare differences-text; do
  printf "%-18s %9s %9s %10.1f\n" "$nome" "$(bench_med wall "$nome")" "$(bench_med cpu "$nome")" \
    "$(echo "$(bench_med peak "$nome") / 1024" | bc -l)"
done
ratio() { echo "scale=2; $(bench_med cpu "$1") / $(bench_med cpu "$2")" | bc -l; }
echo "entry check text / formatted query: $(ratio check-text formatted)x CPU; pdf: $(ratio check-pdf formatted)x"
echo "entries vs management / formatted queries: $(ratio vs-text vs-formatted)x CPU"
echo "entry differences / bare per-day aggregate: $(ratio differences-text days-bare)x CPU"
