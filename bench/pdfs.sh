#!/bin/bash
# The dense PDFs as a user prints them: the whole `nrw print --format pdf`
# process of each book and listing over one company-year, its pages (pdfinfo)
# and pages a second of CPU (user + system, GNU time), beside the same print
# as text (what the PDF adds is the difference). Medians of the rounds. With
# --instr 1, one run of each PDF under callgrind instead: instructions of the
# whole process and per page (steady on a loaded machine).
#   journal, ledger, entry check, management entry check, unreconciled
#   entries, cash book, rural cash book, cash movement.
# Their yardsticks (the bare and formatted queries) are in books.sh,
# checks.sh, audit.sh and cashbooks.sh. Run by hand; not part of the test
# suite.
#
#   bench/pdfs.sh DB [--build DIR] [--company N] [--year YYYY] [--accounts "1102;1103"]
#                    [--only NAME,NAME] [--runs N] [--instr 0|1]
#
# DB is an SQLite file made by `nrw demo-db DB --entries N`.
set -euo pipefail

BUILD=build
EMPRESA=1
ANO=2024
CONTAS="1102;1103"
SO=""
RODADAS=3
INSTR=0
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/pdfs.sh DB [--build DIR] [--company N] [--year AAAA] [--accounts L] [--only L] [--runs N] [--instr 0|1]" \
  build:BUILD company:EMPRESA year:ANO accounts:CONTAS only:SO runs:RODADAS instr:INSTR -- "$@"
bench_tmp pdfs
NRW="$BUILD/bin/nrw"
P="-p pCodigoEmpresa=$EMPRESA -p pDataInicial=01/01/$ANO -p pDataFinal=31/12/$ANO"
C="-p pContaCtb=$CONTAS"

NOMES=(journal ledger check check-mgmt unreconciled cashbook rural movement)
declare -A PRINT=(
  [journal]="nRptJournal $P"
  [ledger]="nRptLedger $P"
  [check]="nRptEntryCheck $P"
  [check-mgmt]="nRptEntryCheckMgmt $P"
  [unreconciled]="nRptUnreconciledEntries $P"
  [cashbook]="nRptCashBook $P $C"
  [rural]="nRptRuralCashBook $P $C"
  [movement]="nRptCashMovement $P $C"
)
if [ -n "$SO" ]; then IFS=, read -r -a NOMES <<< "$SO"; fi
for nome in "${NOMES[@]}"; do
  [ -n "${PRINT[$nome]:-}" ] || { echo "relatório desconhecido: $nome" >&2; exit 2; }
done

paginas() { pdfinfo "$TMP/out.pdf" | awk '/^Pages:/ {print $2}'; }

if [ "$INSTR" = 1 ]; then
  printf '%-14s %8s %16s %14s\n' "" páginas instruções "por página"
  for nome in "${NOMES[@]}"; do
    # shellcheck disable=SC2086
    valgrind --tool=callgrind --callgrind-out-file="$TMP/cg" "$NRW" print ${PRINT[$nome]} --db "$DB" \
      --modules "$BUILD/modules" --format pdf -o "$TMP/out.pdf" --date 01/01/2025 >/dev/null 2>"$TMP/vg" || true
    ir=$(awk '/^summary:/ {print $2}' "$TMP/cg")
    p=$(paginas)
    printf '%-14s %8d %16d %14d\n' "$nome" "$p" "$ir" "$((ir / p))"
  done
  exit 0
fi

declare -A PAGS
for ((r = 1; r <= RODADAS; r++)); do
  for nome in "${NOMES[@]}"; do
    for fmt in text pdf; do
      # shellcheck disable=SC2086
      bench_run "$nome $fmt" "$NRW" print ${PRINT[$nome]} --db "$DB" --modules "$BUILD/modules" --format $fmt \
        -o "$TMP/out.$fmt" --date 01/01/2025
    done
    PAGS[$nome]=$(paginas)
  done
done
echo "medianas de $RODADAS rodadas"
printf '%-14s %8s %10s %10s %10s %14s\n' "" páginas "cpu texto" "cpu pdf" "pico MiB" "páginas/s cpu"
for nome in "${NOMES[@]}"; do
  t=$(bench_med cpu "$nome text")
  c=$(bench_med cpu "$nome pdf")
  pico=$(awk -v k="$(bench_med peak "$nome pdf")" 'BEGIN {printf "%d", k / 1024}')
  printf '%-14s %8d %10.2f %10.2f %10d %14.0f\n' "$nome" "${PAGS[$nome]}" "$t" "$c" "$pico" \
    "$(bench_ratio "${PAGS[$nome]}" "$c")"
done
