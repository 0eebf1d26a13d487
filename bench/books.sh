#!/bin/bash
# The legal books as a user runs them: the whole `nrw print` process of the
# journal and the general ledger, text and PDF to a file, each paired in one
# round with
#   - the bare entry query: the period's entries of the company in date order,
#     run by the sqlite3 shell with its output discarded (psql for PostgreSQL);
#   - the book's yardstick: the lines the book writes, made by the same shell
#     with a formatted query of the same rows in the book's order (dd/mm/yyyy,
#     amounts with two decimals) into a file: for the journal each entry
#     read once and written on its debit and its credit side, a month at a
#     time, in date, side and key order; for the general ledger each account's
#     entries in classification, date and key order with the running balance
#     from the balance brought forward.
# Each round runs the queries and then every book once; a book's ratios
# are taken inside its round (book / bare query, book / yardstick) and the
# medians of the rounds are printed, beside the median CPU seconds (user +
# system), wall seconds, peak resident memory (/usr/bin/time) and, for the
# PDF, pages a second. On a shared machine the CPU figures are the steady ones.
# On PostgreSQL the server's CPU is counted with the client's when the server
# runs on this machine (the CPU of the finished server processes, read from
# the postmaster's accounting of its children): otherwise the shell's
# formatted query would cost the client almost nothing. Run by hand; not part
# of the test suite.
#
#   bench/books.sh DB [--build DIR] [--from dd/mm/yyyy] [--to dd/mm/yyyy]
#                     [--books journal,ledger] [--formats text,pdf] [--company N]
#                     [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N` or
# a postgresql:// URI of such a database. The defaults: build/, the demo's two
# years (01/01/2023 to 31/12/2024), both books, both formats, company 1, 3
# rounds.
set -euo pipefail

BUILD=build
DE=01/01/2023
ATE=31/12/2024
LIVROS=journal,ledger
FORMATOS=text,pdf
EMPRESA=1
RODADAS=3
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/books.sh DB [--build DIR] [--from DATA] [--to DATA] [--books L] [--formats L] [--company N] [--runs N]" \
  build:BUILD from:DE to:ATE books:LIVROS formats:FORMATOS company:EMPRESA runs:RODADAS -- "$@"

INI=$(bench_iso "$DE")
FIM=$(bench_iso "$ATE")
bench_tmp books

# The bare entry query: the period's entries of the company in date order,
# read once, output discarded.
BARE="select L.* from LCTOCTB L where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB between '$INI' and '$FIM' order by L.DATALCTOCTB, L.CHAVELCTOCTB;"
# A date and an amount as the book writes them, in the database's SQL.
if [[ "$DB" == postgresql://* ]]; then
  fdata() { echo "to_char($1, 'DD/MM/YYYY')"; }
  fvalor() { echo "to_char($1, 'FM999G999G999G990D00')"; }
else
  fdata() { echo "strftime('%d/%m/%Y', $1)"; }
  fvalor() { echo "printf('%,.2f', $1)"; }
fi
# Each entry read once and written on both its sides: its debit line and its
# credit line (X.S), each with its own account.
LADOS="cross join (select 'D' S union all select 'C' S) X"
CONTA="case X.S when 'D' then L.CONTACTBDEB else L.CONTACTBCRED end"
OUTRA="case X.S when 'D' then L.CONTACTBCRED else L.CONTACTBDEB end"
ENTRADAS="L.CODIGOEMPRESA = $EMPRESA and L.VALORLCTOCTB > 0"
# The journal's yardstick: its lines as it writes them (the detailed model:
# date, key, side, account, history, document, branch, amount), a calendar
# month at a time in the book's order (date, debits before credits, key), as
# the journal reads them.
YARD_JOURNAL=""
mes=${INI:0:7}-01
while [[ "$mes" < "$FIM" || "$mes" == "$FIM" ]]; do
  prox=$(date -d "$mes +1 month" +%F)
  de=$mes ate=$(date -d "$prox -1 day" +%F)
  [[ "$de" < "$INI" ]] && de=$INI
  [[ "$ate" > "$FIM" ]] && ate=$FIM
  YARD_JOURNAL+="select $(fdata L.DATALCTOCTB) || ' ' || L.CHAVELCTOCTB || ' ' || X.S || ' ' || P.CLASSIFCONTA || ' ' ||
    P.DESCRCONTA || ' ' || coalesce(H.DESCRHISTCTB, '') || ' ' || coalesce(L.COMPLHIST, '') || ' ' ||
    coalesce(L.NUMERODCTO, '') || ' ' || E.CODIGOESTAB || ' - ' || E.APELIDOESTAB || ' ' || $(fvalor L.VALORLCTOCTB)
  from LCTOCTB L $LADOS join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = $CONTA
  left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB
  left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB
  where $ENTRADAS and L.DATALCTOCTB between '$de' and '$ate'
  order by L.DATALCTOCTB, X.S desc, L.CHAVELCTOCTB;
"
  mes=$prox
done
# The general ledger's yardstick: its lines as it writes them (account, date,
# key, counterpart, history, document, debit or credit, running balance from
# the balance brought forward: the stored sums and implanted balances before
# the period), in the book's order (a book per branch, its accounts by
# classification, each account's entries by date and key).
YARD_LEDGER="with A0 as (select CODIGOESTAB F, CONTACTB A, sum(D - C) S0 from (
    select CODIGOESTAB, CONTACTB, VALORDEB D, VALORCRED C from SALDOCTB where CODIGOEMPRESA = $EMPRESA and TIPOLANCAMENTO = 'LN'
      and DATASALDO < '$INI'
    union all select CODIGOESTAB, CONTACTB, case when NATUREZASALDO < 0 then 0 else VALORSALDO end,
      case when NATUREZASALDO < 0 then VALORSALDO else 0 end from SALDOIMPLANTADO
      where CODIGOEMPRESA = $EMPRESA and CODIGOMOEDA in (0, 1) and DATASALDO < '$INI') Y group by CODIGOESTAB, CONTACTB),
  M as (select L.CODIGOESTAB F, X.S, L.DATALCTOCTB D, L.CHAVELCTOCTB K, $CONTA A, $OUTRA CP, L.VALORLCTOCTB V, L.CODIGOHISTCTB HC,
      L.COMPLHIST C, L.NUMERODCTO O from LCTOCTB L $LADOS where $ENTRADAS and L.DATALCTOCTB between '$INI' and '$FIM')
select M.F || ' ' || P.CLASSIFCONTA || ' ' || P.DESCRCONTA || ' ' || $(fdata M.D) || ' ' || M.K || ' ' || M.CP || ' ' ||
  coalesce(H.DESCRHISTCTB, '') || ' ' || coalesce(M.C, '') || ' ' || coalesce(M.O, '') || ' ' ||
  case M.S when 'D' then $(fvalor M.V) || ' ' else ' ' || $(fvalor M.V) end || ' ' ||
  $(fvalor "coalesce(A0.S0, 0) + sum(case M.S when 'D' then M.V else -M.V end) over (partition by M.F, M.A order by M.D, M.K, M.S desc)")
from M join PLANOESPEC P on P.CODIGOEMPRESA = $EMPRESA and P.CONTACTB = M.A
left join HISTORICOCTB H on H.CODIGOHISTCTB = M.HC left join A0 on A0.F = M.F and A0.A = M.A
order by M.F, P.CLASSIFCONTA, M.D, M.K, M.S desc;"
if [[ "$DB" == postgresql://* ]]; then
  BARE_CMD=(psql -q -X "$DB" -o /dev/null -c "$BARE")
  yard_cmd() { YARD_CMD=(psql -q -X -A -t "$DB" -o "$TMP/yard.txt" -c "$1"); }
else
  BARE_CMD=(sqlite3 -readonly "$DB" ".output /dev/null" "$BARE")
  yard_cmd() { YARD_CMD=(sqlite3 -readonly "$DB" ".output $TMP/yard.txt" "$1"); }
fi

bench_count_server_cpu

# The runs, by name: bare, then for each book its yardstick ("yard book")
# and "book fmt" for each format.
NOMES=(bare)
for livro in ${LIVROS//,/ }; do
  case $livro in journal|ledger) ;; *) echo "livro desconhecido: $livro" >&2; exit 2 ;; esac
  NOMES+=("yard $livro")
  for fmt in ${FORMATOS//,/ }; do NOMES+=("$livro $fmt"); done
done
declare -A RBARE RYARD PAGS LINHAS
for ((rodada = 1; rodada <= RODADAS; rodada++)); do
  for nome in "${NOMES[@]}"; do
    case "$nome" in
      bare) bench_run "$nome" "${BARE_CMD[@]}"; BARE_CPU=$CPU ;;
      "yard journal"|"yard ledger")
        [ "$nome" = "yard journal" ] && yard_cmd "$YARD_JOURNAL" || yard_cmd "$YARD_LEDGER"
        bench_run "$nome" "${YARD_CMD[@]}"
        YARD_CPU=$CPU
        LINHAS[$nome]=$(wc -l <"$TMP/yard.txt")
        ;;
      *)
        livro=${nome% *}
        fmt=${nome#* }
        [ "$livro" = journal ] && MOD=nRptJournal || MOD=nRptLedger
        bench_run "$nome" "$BUILD/bin/nrw" print $MOD --db "$DB" --modules "$BUILD/modules" -p pCodigoEmpresa=$EMPRESA \
          -p pDataInicial=$DE -p pDataFinal=$ATE --format $fmt -o "$TMP/out.$fmt" --date 01/01/2025
        if [ "$fmt" = pdf ]; then PAGS[$nome]=$(pdfinfo "$TMP/out.pdf" | awk '/^Pages:/ {print $2}'); fi
        rm -f "$TMP/out.$fmt"
        RBARE[$nome]+="$(bench_ratio "$CPU" "$BARE_CPU") "
        RYARD[$nome]+="$(bench_ratio "$CPU" "$YARD_CPU") "
        ;;
    esac
  done
done

echo "medianas de $RODADAS rodadas (razões tomadas em cada rodada)"
printf '%-26s %8s %8s %8s\n' "" "wall s" "cpu s" "pico MiB"
for nome in "${NOMES[@]}"; do
  cpu=$(bench_med cpu "$nome")
  wall=$(bench_med wall "$nome")
  pico=$(awk -v k="$(bench_med peak "$nome")" 'BEGIN {printf "%d", k / 1024}')
  case "$nome" in
    bare) printf '%-26s %8.2f %8.2f %8d\n' "consulta pura" "$wall" "$cpu" "$pico" ;;
    yard*) printf '%-26s %8.2f %8.2f %8d   (%s linhas)\n' "linhas do ${nome#yard }" "$wall" "$cpu" "$pico" "${LINHAS[$nome]}" ;;
    *)
      extra=""
      if [ -n "${PAGS[$nome]:-}" ]; then
        p=${PAGS[$nome]}
        extra=$(printf '%d páginas, %.0f páginas/s (%.0f por s de cpu)' "$p" "$(bench_ratio "$p" "$wall")" \
          "$(bench_ratio "$p" "$cpu")")
      fi
      printf '%-26s %8.2f %8.2f %8d   %5.2fx consulta  %5.2fx suas linhas  %s\n' "$nome" "$wall" "$cpu" "$pico" \
        "$(echo "${RBARE[$nome]}" | bench_median)" "$(echo "${RYARD[$nome]}" | bench_median)" "$extra"
      ;;
  esac
done
