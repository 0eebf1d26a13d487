#!/usr/bin/env bash
# What the engine's keeping of groups costs the prints that hold a group's
# lines: instructions under callgrind (steady on a loaded machine) of the
# cash book over a year (text) and of the entry check over a quarter
# (text), whole process, for each build named, on one file.
#
#   bench/groups.sh DB [--builds "DIR1 DIR2 ..."] [--company N]
#                      [--accounts "1102;1103"] [--year YYYY]
#
# Prints one line per print and build: millions of instructions. DB is an
# SQLite file made by `nrw demo-db DB [--entries N]`.
set -euo pipefail

BUILDS=build
EMPRESA=1
CONTAS="1102;1103"
ANO=2024
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/groups.sh DB [--builds \"DIR...\"] [--company N] [--accounts L] [--year YYYY]" \
  builds:BUILDS company:EMPRESA accounts:CONTAS year:ANO -- "$@"
bench_tmp groups

instrucoes() {  # callgrind's total of the command, in millions
  valgrind --tool=callgrind --dump-instr=no --callgrind-out-file="$TMP/cg.out" "$@" > /dev/null 2> "$TMP/cg.err"
  awk '/^summary:/ { printf "%.1f", $2 / 1e6 }' "$TMP/cg.out"
}

for b in $BUILDS; do
  NRW="$b/bin/nrw"
  caixa=$(instrucoes "$NRW" print nRptCashBook --db "$DB" -p "pCodigoEmpresa=$EMPRESA" -p "pContaCtb=$CONTAS" \
    -p "pDataInicial=01/01/$ANO" -p "pDataFinal=31/12/$ANO" --format text -o "$TMP/caixa.txt")
  conferencia=$(instrucoes "$NRW" print nRptEntryCheck --db "$DB" -p "pCodigoEmpresa=$EMPRESA" \
    -p "pDataInicial=01/01/$ANO" -p "pDataFinal=31/03/$ANO" --format text -o "$TMP/conferencia.txt")
  printf '%-40s cash book %8s M   entry check %8s M\n' "$b" "$caixa" "$conferencia"
done
