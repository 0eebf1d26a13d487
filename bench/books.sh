#!/bin/bash
# The legal books as a user runs them: the whole `nrw print` process of the
# journal and the general ledger, text and PDF to a file, each paired in one
# run with
#   - the bare entry query: the period's entries of the company in date order,
#     run by the sqlite3 shell with its output discarded (psql for PostgreSQL);
#   - the yardstick ("plus its output"): the entries joined to the chart, the
#     histories and the branches, both sides of every entry, formatted
#     (dd/mm/yyyy, amounts with two decimals) into a file by the same shell.
# Prints wall and CPU seconds (user + system), peak resident memory
# (/usr/bin/time), the CPU ratios to the bare query and to the yardstick, and
# pages a second for the PDF runs (wall and CPU: on a shared machine the CPU
# figures are the steady ones). Run by hand; not part of the test suite.
#
#   bench/books.sh DB [--build DIR] [--from dd/mm/yyyy] [--to dd/mm/yyyy]
#                     [--books journal,ledger] [--formats text,pdf] [--company N]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N` or
# a postgresql:// URI of such a database. The defaults: build/, the demo's two
# years (01/01/2023 to 31/12/2024), both books, both formats, company 1.
set -euo pipefail

DB=${1:?uso: bench/books.sh DB [--build DIR] [--from DATA] [--to DATA] [--books L] [--formats L] [--company N]}
shift
BUILD=build
DE=01/01/2023
ATE=31/12/2024
LIVROS=journal,ledger
FORMATOS=text,pdf
EMPRESA=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --from) DE=$2; shift 2 ;;
    --to) ATE=$2; shift 2 ;;
    --books) LIVROS=$2; shift 2 ;;
    --formats) FORMATOS=$2; shift 2 ;;
    --company) EMPRESA=$2; shift 2 ;;
    *) echo "opção desconhecida: $1" >&2; exit 2 ;;
  esac
done

iso() { echo "${1:6:4}-${1:3:2}-${1:0:2}"; }
INI=$(iso "$DE")
FIM=$(iso "$ATE")
TMP=$(mktemp -d /tmp/nrw-books-XXXXXX)
trap 'rm -rf "$TMP"' EXIT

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

# Runs a command under /usr/bin/time; sets WALL, CPU (user + system) and PEAK (MiB).
medir() {
  /usr/bin/time -f "%e %U %S %M" -o "$TMP/time" "$@" >/dev/null 2>"$TMP/err" || {
    cat "$TMP/err" >&2
    return 1
  }
  read -r WALL U S KB <"$TMP/time"
  CPU=$(echo "$U + $S" | bc -l)
  PEAK=$(echo "$KB / 1024" | bc)
}

medir "${BARE_CMD[@]}"
BARE_CPU=$CPU
printf '%-26s %8s %8s %8s\n' "" "wall s" "cpu s" "pico MiB"
printf '%-26s %8.2f %8.2f %8d\n' "consulta pura" "$WALL" "$CPU" "$PEAK"
medir "${YARD_CMD[@]}"
YARD_CPU=$CPU
printf '%-26s %8.2f %8.2f %8d   (%s linhas)\n' "consulta + saída" "$WALL" "$CPU" "$PEAK" "$(wc -l <"$TMP/yard.txt")"

for livro in ${LIVROS//,/ }; do
  case $livro in
    journal) MOD=nRptJournal ;;
    ledger) MOD=nRptLedger ;;
    *) echo "livro desconhecido: $livro" >&2; exit 2 ;;
  esac
  for fmt in ${FORMATOS//,/ }; do
    medir "$BUILD/bin/nrw" print $MOD --db "$DB" --modules "$BUILD/modules" -p pCodigoEmpresa=$EMPRESA \
      -p pDataInicial=$DE -p pDataFinal=$ATE --format $fmt -o "$TMP/out.$fmt" --date 01/01/2025
    extra=""
    if [ $fmt = pdf ]; then
      PAGS=$(pdfinfo "$TMP/out.pdf" | awk '/^Pages:/ {print $2}')
      extra=$(printf '%d páginas, %.0f páginas/s (%.0f por s de cpu)' "$PAGS" "$(echo "$PAGS / $WALL" | bc -l)" \
        "$(echo "$PAGS / $CPU" | bc -l)")
    fi
    printf '%-26s %8.2f %8.2f %8d   %5.1fx consulta  %4.1fx consulta+saída  %s\n' "$livro $fmt" "$WALL" "$CPU" \
      "$PEAK" "$(echo "$CPU / $BARE_CPU" | bc -l)" "$(echo "$CPU / $YARD_CPU" | bc -l)" "$extra"
    rm -f "$TMP/out.$fmt"
  done
done
