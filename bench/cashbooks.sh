#!/bin/bash
# The cash books as a user runs them: the whole `nrw print` process of the
# cash book (text and PDF) and of the cash movement (text) of one company's
# cash accounts over a period, beside
#   - the bare query: the balance of the accounts before the period (stored
#     daily sums and implanted balances) and the debit/credit union of their
#     entries in the period (those between two listed accounts left out, as
#     the book leaves them), the columns the book shows, in its order, run by
#     the sqlite3 shell with the output discarded;
#   - the yardstick: the lines the book writes, the same rows formatted
#     (the balance brought forward, then each entry with its date, history,
#     key, debit or credit and the running balance; dd/mm/yyyy, amounts with
#     two decimals) into a file by the same shell.
# Each round runs the two queries and then each print once; the medians of
# the rounds are printed: CPU seconds (user + system), wall seconds and peak
# resident memory (/usr/bin/time), and the print's CPU over the yardstick's.
# The rural book's monthly trial balance is timed as a third print (one
# trial-balance run per month). Run by hand; not part of the test suite.
#
#   bench/cashbooks.sh DB [--build DIR] [--from dd/mm/yyyy] [--to dd/mm/yyyy]
#                         [--company N] [--accounts "1102;1103"] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB --entries N`.
set -euo pipefail

BUILD=build
DE=01/01/2024
ATE=31/12/2024
EMPRESA=1
CONTAS="1102;1103"
RODADAS=3
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/cashbooks.sh DB [--build DIR] [--from DATA] [--to DATA] [--company N] [--accounts L] [--runs N]" \
  build:BUILD from:DE to:ATE company:EMPRESA accounts:CONTAS runs:RODADAS -- "$@"

INI=$(bench_iso "$DE")
FIM=$(bench_iso "$ATE")
LISTA=${CONTAS//;/, }
bench_tmp cashbooks

lado() {  # account column, other column, side letter
  echo "select '$3' O, L.DATALCTOCTB D, L.VALORLCTOCTB V, H.DESCRHISTCTB T, L.COMPLHIST C, L.CHAVELCTOCTB K
    from LCTOCTB L left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB
    where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB between '$INI' and '$FIM' and L.$1 in ($LISTA)
      and L.$2 not in ($LISTA)"
}
UNIAO="$(lado CONTACTBDEB CONTACTBCRED D) union all $(lado CONTACTBCRED CONTACTBDEB C)"
ABERTURA="(select coalesce(sum(VALORDEB - VALORCRED), 0) from SALDOCTB where CODIGOEMPRESA = $EMPRESA
    and CONTACTB in ($LISTA) and TIPOLANCAMENTO = 'LN' and DATASALDO < '$INI')
  + (select coalesce(sum(case when NATUREZASALDO < 0 then -VALORSALDO else VALORSALDO end), 0) from SALDOIMPLANTADO
    where CODIGOEMPRESA = $EMPRESA and CONTACTB in ($LISTA) and CODIGOMOEDA in (0, 1) and DATASALDO < '$INI')"
BARE="select $ABERTURA; select D, O, K, T, C, V from ($UNIAO) X order by D, O desc, K;"
YARD="with X as ($UNIAO), A as (select $ABERTURA S)
select 'Saldo anterior ' || printf('%,.2f', S) from A;
with X as ($UNIAO), A as (select $ABERTURA S)
select strftime('%d/%m/%Y', D) || ' ' || coalesce(T, '') || ' ' || coalesce(C, '') || ' ' || K || ' ' ||
  case O when 'D' then printf('%,.2f', V) || ' ' else ' ' || printf('%,.2f', V) end || ' ' ||
  printf('%,.2f', (select S from A) + sum(case O when 'D' then V else -V end) over (order by D, O desc, K))
from X order by D, O desc, K;"

NRW="$BUILD/bin/nrw"
COMUM=(--db "$DB" -p "pCodigoEmpresa=$EMPRESA" -p "pContaCtb=$CONTAS" -p "pDataInicial=$DE" -p "pDataFinal=$ATE")
for ((r = 1; r <= RODADAS; r++)); do
  bench_run bare sqlite3 -readonly "$DB" ".output /dev/null" "$BARE"
  bench_run yardstick sh -c "sqlite3 -readonly '$DB' \"\$0\" > '$TMP/yard.txt'" "$YARD"
  bench_run cashbook-text "$NRW" print nRptCashBook "${COMUM[@]}" -o "$TMP/livro.txt"
  bench_run cashbook-pdf "$NRW" print nRptCashBook "${COMUM[@]}" -o "$TMP/livro.pdf"
  bench_run movement-text "$NRW" print nRptCashMovement "${COMUM[@]}" -o "$TMP/mov.txt"
  bench_run rural-trial-balance "$NRW" print nRptRuralCashBook "${COMUM[@]}" -p pBasePerc=0 -p pTotalizacaoMensal=1 \
    -o "$TMP/rural.txt"
done
YARDCPU=$(bench_med cpu yardstick)
printf "%-22s %9s %9s %10s %12s\n" medida "cpu (s)" "wall (s)" "pico (MB)" "cpu/yardstick"
for n in bare yardstick cashbook-text cashbook-pdf movement-text rural-trial-balance; do
  cpu=$(bench_med cpu $n)
  printf "%-22s %9.2f %9.2f %10.1f %12.2f\n" "$n" "$cpu" "$(bench_med wall $n)" \
    "$(awk -v k="$(bench_med peak $n)" 'BEGIN {print k / 1024}')" "$(bench_ratio "$cpu" "$YARDCPU")"
done
