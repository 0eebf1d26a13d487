#!/bin/bash
# The legal books as a user runs them: the whole `nrw print` process of the
# journal and the general ledger, text and PDF to a file, each paired in one
# round with
#   - the bare entry query: the period's entries of the company in date order,
#     run by the sqlite3 shell with its output discarded (psql for PostgreSQL);
#   - the yardstick ("plus its output"): the entries joined to the chart, the
#     histories and the branches, both sides of every entry, formatted
#     (dd/mm/yyyy, amounts with two decimals) into a file by the same shell.
# Each round runs the two queries and then every book once; a book's ratios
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

# The entry query and the yardstick, for the shell of the database.
BARE="select L.* from LCTOCTB L where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB between '$INI' and '$FIM' order by L.DATALCTOCTB, L.CHAVELCTOCTB;"
lado() {  # side column, side letter
  echo "select L.DATALCTOCTB D, L.CHAVELCTOCTB K, '$2' S, P.CLASSIFCONTA C, P.DESCRCONTA N, L.$1 A,
    coalesce(H.DESCRHISTCTB, '') || ' ' || coalesce(L.COMPLHIST, '') T, coalesce(L.NUMERODCTO, '') O,
    E.CODIGOESTAB || ' - ' || E.APELIDOESTAB F, L.VALORLCTOCTB V
  from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = L.$1
  left join HISTORICOCTB H on H.CODIGOHISTCTB = L.CODIGOHISTCTB
  left join ESTAB E on E.CODIGOEMPRESA = L.CODIGOEMPRESA and E.CODIGOESTAB = L.CODIGOESTAB
  where L.CODIGOEMPRESA = $EMPRESA and L.DATALCTOCTB between '$INI' and '$FIM' and L.VALORLCTOCTB > 0"
}
if [[ "$DB" == postgresql://* ]]; then
  YARD="select to_char(D, 'DD/MM/YYYY') || ' ' || K || ' ' || S || ' ' || C || ' ' || N || ' ' || A || ' ' || T || ' '
    || O || ' ' || F || ' ' || to_char(V, 'FM999G999G999G990D00') from ($(lado CONTACTBDEB D) union all
    $(lado CONTACTBCRED C)) X order by D, S desc, K;"
  BARE_CMD=(psql -q -X "$DB" -o /dev/null -c "$BARE")
  YARD_CMD=(psql -q -X -A -t "$DB" -o "$TMP/yard.txt" -c "$YARD")
else
  YARD="select strftime('%d/%m/%Y', D) || ' ' || K || ' ' || S || ' ' || C || ' ' || N || ' ' || A || ' ' || T || ' '
    || O || ' ' || F || ' ' || printf('%,.2f', V) from ($(lado CONTACTBDEB D) union all
    $(lado CONTACTBCRED C)) X order by D, S desc, K;"
  BARE_CMD=(sqlite3 -readonly "$DB" ".output /dev/null" "$BARE")
  YARD_CMD=(sqlite3 -readonly "$DB" ".output $TMP/yard.txt" "$YARD")
fi

bench_count_server_cpu

# The runs, by name: bare, yard, then "book fmt" for each book and format.
NOMES=(bare yard)
for livro in ${LIVROS//,/ }; do
  case $livro in journal|ledger) ;; *) echo "livro desconhecido: $livro" >&2; exit 2 ;; esac
  for fmt in ${FORMATOS//,/ }; do NOMES+=("$livro $fmt"); done
done
declare -A RBARE RYARD PAGS
for ((rodada = 1; rodada <= RODADAS; rodada++)); do
  for nome in "${NOMES[@]}"; do
    case "$nome" in
      bare) bench_run "$nome" "${BARE_CMD[@]}"; BARE_CPU=$CPU ;;
      yard) bench_run "$nome" "${YARD_CMD[@]}"; YARD_CPU=$CPU; LINHAS=$(wc -l <"$TMP/yard.txt") ;;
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
    yard) printf '%-26s %8.2f %8.2f %8d   (%s linhas)\n' "consulta + saída" "$wall" "$cpu" "$pico" "$LINHAS" ;;
    *)
      extra=""
      if [ -n "${PAGS[$nome]:-}" ]; then
        p=${PAGS[$nome]}
        extra=$(printf '%d páginas, %.0f páginas/s (%.0f por s de cpu)' "$p" "$(bench_ratio "$p" "$wall")" \
          "$(bench_ratio "$p" "$cpu")")
      fi
      printf '%-26s %8.2f %8.2f %8d   %5.2fx consulta  %5.2fx consulta+saída  %s\n' "$nome" "$wall" "$cpu" "$pico" \
        "$(echo "${RBARE[$nome]}" | bench_median)" "$(echo "${RYARD[$nome]}" | bench_median)" "$extra"
      ;;
  esac
done
