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

DB=${1:?uso: bench/books.sh DB [--build DIR] [--from DATA] [--to DATA] [--books L] [--formats L] [--company N] [--runs N]}
shift
BUILD=build
DE=01/01/2023
ATE=31/12/2024
LIVROS=journal,ledger
FORMATOS=text,pdf
EMPRESA=1
RODADAS=3
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --from) DE=$2; shift 2 ;;
    --to) ATE=$2; shift 2 ;;
    --books) LIVROS=$2; shift 2 ;;
    --formats) FORMATOS=$2; shift 2 ;;
    --company) EMPRESA=$2; shift 2 ;;
    --runs) RODADAS=$2; shift 2 ;;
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

# The server's CPU seconds so far (its finished processes), or 0 when the
# server is not a process of this machine that can be read.
POSTMASTER=""
if [[ "$DB" == postgresql://* ]]; then
  DADOS=$(psql -q -X -A -t "$DB" -c "show data_directory" 2>/dev/null || true)
  if [ -n "$DADOS" ] && [ -r "$DADOS/postmaster.pid" ]; then
    PAI=$(head -1 "$DADOS/postmaster.pid")
    [ -r "/proc/$PAI/stat" ] && POSTMASTER=$PAI
  fi
  [ -z "$POSTMASTER" ] && echo "aviso: CPU do servidor não contada (servidor fora desta máquina)" >&2
fi
cpu_servidor() {
  if [ -z "$POSTMASTER" ]; then echo 0; return; fi
  awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f\n", ($16 + $17) / hz}' "/proc/$POSTMASTER/stat"
}

# Runs a command under /usr/bin/time; sets WALL, CPU (user + system, with the
# server's on PostgreSQL) and PEAK (MiB).
medir() {
  local s0 s1
  s0=$(cpu_servidor)
  /usr/bin/time -f "%e %U %S %M" -o "$TMP/time" "$@" >/dev/null 2>"$TMP/err" || {
    cat "$TMP/err" >&2
    return 1
  }
  # The server process of the connection ends just after the client.
  if [ -n "$POSTMASTER" ]; then sleep 0.3; fi
  s1=$(cpu_servidor)
  read -r WALL U S KB <"$TMP/time"
  CPU=$(echo "$U + $S + $s1 - $s0" | bc -l)
  PEAK=$(echo "$KB / 1024" | bc)
}

# The median of numbers given as arguments.
mediana() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The runs, by name: bare, yard, then "book fmt" for each book and format.
NOMES=(bare yard)
for livro in ${LIVROS//,/ }; do
  case $livro in journal|ledger) ;; *) echo "livro desconhecido: $livro" >&2; exit 2 ;; esac
  for fmt in ${FORMATOS//,/ }; do NOMES+=("$livro $fmt"); done
done
declare -A CPUS WALLS PEAKS RBARE RYARD PAGS
for ((rodada = 1; rodada <= RODADAS; rodada++)); do
  for nome in "${NOMES[@]}"; do
    case "$nome" in
      bare) medir "${BARE_CMD[@]}" ;;
      yard) medir "${YARD_CMD[@]}"; LINHAS=$(wc -l <"$TMP/yard.txt") ;;
      *)
        livro=${nome% *}
        fmt=${nome#* }
        [ "$livro" = journal ] && MOD=nRptJournal || MOD=nRptLedger
        medir "$BUILD/bin/nrw" print $MOD --db "$DB" --modules "$BUILD/modules" -p pCodigoEmpresa=$EMPRESA \
          -p pDataInicial=$DE -p pDataFinal=$ATE --format $fmt -o "$TMP/out.$fmt" --date 01/01/2025
        if [ "$fmt" = pdf ]; then PAGS[$nome]=$(pdfinfo "$TMP/out.pdf" | awk '/^Pages:/ {print $2}'); fi
        rm -f "$TMP/out.$fmt"
        RBARE[$nome]+="$(echo "$CPU / $BARE_CPU" | bc -l) "
        RYARD[$nome]+="$(echo "$CPU / $YARD_CPU" | bc -l) "
        ;;
    esac
    [ "$nome" = bare ] && BARE_CPU=$CPU
    [ "$nome" = yard ] && YARD_CPU=$CPU
    CPUS[$nome]+="$CPU "
    WALLS[$nome]+="$WALL "
    PEAKS[$nome]+="$PEAK "
  done
done

echo "medianas de $RODADAS rodadas (razões tomadas em cada rodada)"
printf '%-26s %8s %8s %8s\n' "" "wall s" "cpu s" "pico MiB"
for nome in "${NOMES[@]}"; do
  # shellcheck disable=SC2086
  cpu=$(mediana ${CPUS[$nome]})
  # shellcheck disable=SC2086
  wall=$(mediana ${WALLS[$nome]})
  # shellcheck disable=SC2086
  pico=$(mediana ${PEAKS[$nome]})
  case "$nome" in
    bare) printf '%-26s %8.2f %8.2f %8d\n' "consulta pura" "$wall" "$cpu" "$pico" ;;
    yard) printf '%-26s %8.2f %8.2f %8d   (%s linhas)\n' "consulta + saída" "$wall" "$cpu" "$pico" "$LINHAS" ;;
    *)
      extra=""
      if [ -n "${PAGS[$nome]:-}" ]; then
        p=${PAGS[$nome]}
        extra=$(printf '%d páginas, %.0f páginas/s (%.0f por s de cpu)' "$p" "$(echo "$p / $wall" | bc -l)" \
          "$(echo "$p / $cpu" | bc -l)")
      fi
      # shellcheck disable=SC2086
      printf '%-26s %8.2f %8.2f %8d   %5.2fx consulta  %5.2fx consulta+saída  %s\n' "$nome" "$wall" "$cpu" "$pico" \
        "$(mediana ${RBARE[$nome]})" "$(mediana ${RYARD[$nome]})" "$extra"
      ;;
  esac
done
