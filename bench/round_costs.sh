#!/bin/bash
# The prints whose cost one round of changes raised, counted on each build
# given (the same files read by all), so that a change is measured against
# the builds before it:
#   - instructions of the whole process (valgrind's callgrind, millions: a
#     figure that holds on a loaded machine) of
#       rural    the rural producer's cash book of partner 1 of company 1
#                (60 %), cash accounts 1102;1103, 2024, with its monthly
#                trial balances, text;
#       origens  the trial balance of company 1, 2024, of the origins
#                FI;FS;LM (its sums of the entries made in SQL), text;
#       cortes   the general ledger of company 1, 2024, on a copy of DEMO
#                where every standard history is 3,000 characters long
#                (SQLite stores it; the print reads each cut to its column's
#                100, with a notice), text;
#   - the peak resident memory (GNU time, MiB) of the journal by cost
#     centre of company 1 over a month, a quarter and a year of 2024, text,
#     and of the journal over the year beside it.
# Prints a table: one line per figure, one column per build. Run by hand;
# not part of the test suite.
#
#   bench/round_costs.sh DB [--builds "DIR DIR..."] [--demo FILE]
#
# DB is an SQLite file made by `nrw demo-db DB --entries 1000000 --companies
# 4 --seed 3`; DEMO one made by `nrw demo-db DEMO` (default: made in a
# scratch folder by the first build). The default builds: build/.
set -euo pipefail

BUILDS=build
DEMO=""
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/round_costs.sh DB [--builds \"DIR...\"] [--demo FILE]" builds:BUILDS demo:DEMO -- "$@"
bench_tmp round
read -r -a PASTAS <<<"$BUILDS"
for b in "${PASTAS[@]}"; do [ -x "$b/bin/nrw" ] || { echo "não há $b/bin/nrw" >&2; exit 1; }; done
if [ -z "$DEMO" ]; then
  DEMO="$TMP/demo.sqlite"
  "${PASTAS[0]}/bin/nrw" demo-db "$DEMO" >/dev/null
fi
cp "$DEMO" "$TMP/cortes.sqlite"
sqlite3 "$TMP/cortes.sqlite" "update HISTORICOCTB set DESCRHISTCTB = substr(DESCRHISTCTB || ' ' ||
  replace(hex(zeroblob(1500)), '00', 'ab'), 1, 3000)"

# The instructions of a command (millions), counted by callgrind.
instrucoes() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ {printf "%.1f\n", $4 / 1e6}'
}
# The peak resident memory of a command (MiB).
pico() {
  bench_time "$@"
  awk -v k="$PEAK_KB" 'BEGIN {printf "%.1f\n", k / 1024}'
}

ANO=(-p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024)
declare -A FIG=()
NOMES=()
medir() {  # NAME KIND(instr|pico) ARGS... (after "nrw print")
  local nome=$1 tipo=$2
  shift 2
  NOMES+=("$nome")
  for b in "${PASTAS[@]}"; do
    local cmd=("$b/bin/nrw" print "$@" --date 13/12/2026 --format text -o "$TMP/saida.txt")
    if [ "$tipo" = instr ]; then FIG[$nome,$b]="$(instrucoes "${cmd[@]}") M"
    else FIG[$nome,$b]="$(pico "${cmd[@]}") MiB"
    fi
  done
}
medir "rural, sócio (1M)" instr nRptRuralCashBook --db "$DB" -p pCodigoEmpresa=1 -p "pContaCtb=1102;1103" "${ANO[@]}" \
  -p pBasePerc=1 -p pCodigoSocio=1 -p pTotalizacaoMensal=1
medir "balancete, origens (1M)" instr nRptTrialBalances --db "$DB" -p pCodigoEmpresa=1 "${ANO[@]}" \
  -p "pFiltroOrigemLcto=FI;FS;LM"
medir "razão, históricos longos" instr nRptLedger --db "$TMP/cortes.sqlite" -p pCodigoEmpresa=1 "${ANO[@]}"
for fim in 31/01/2024 31/03/2024 31/12/2024; do
  medir "diário por centro a $fim (1M)" pico nRptJournalCostCenter --db "$DB" -p pCodigoEmpresa=1 \
    -p pDataInicial=01/01/2024 -p pDataFinal=$fim
done
medir "diário a 31/12/2024 (1M)" pico nRptJournal --db "$DB" -p pCodigoEmpresa=1 "${ANO[@]}"

printf '%-34s' ""
for b in "${PASTAS[@]}"; do printf ' %16s' "$(basename "$(dirname "$(realpath "$b")")")"; done
echo
for n in "${NOMES[@]}"; do
  printf '%-34s' "$n"
  for b in "${PASTAS[@]}"; do printf ' %16s' "${FIG[$n,$b]}"; done
  echo
done
