#!/bin/bash
# What the check of the rows a print reads costs (host/ledger/lugares.h:
# before the first statement that reads the entries, the management parts,
# the opening balances, the budgets, the chart or the cost centres, every
# such row of the print's companies that no print could place is looked
# for), counted by valgrind's callgrind (millions of instructions, the whole
# process: a figure that holds on a loaded machine), for three prints of
# company 1, text:
#   - a short balance sheet at 31/12/2023 (model 1);
#   - the journal of March 2024;
#   - the trial balance of 2024;
# each by the build BASE (one without the check) on a copy of DB without the
# indexes the check reads through (the database BASE makes: SQLite parses
# every index's text at each open), by BUILD on DB, and by BUILD on that copy
# (a database made before the indexes: the same answer, the rows read
# instead); with --sem 0 (no copy) BASE prints from DB. With
# --insert 1 it also counts an insert of every entry of DB once more (new
# keys, by the sqlite3 shell, through the stored sums' triggers) with and
# without those indexes. Run by hand; not part of the test suite.
#
#   bench/lugares.sh DB [--base DIR] [--build DIR] [--sem 0|1] [--insert 0|1]
#
# DB is an SQLite file made by `nrw demo-db` of BUILD (its schema holds the
# check's indexes); it is only read, and copied for the prints without the
# indexes (--sem 0 leaves them out: a large DB copied takes its size again)
# and for the insert. The defaults: /work/base/build, build/, with the
# prints without the indexes, no insert.
set -euo pipefail

BASE=/work/base/build
BUILD=build
SEM=1
INSERT=0
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/lugares.sh DB [--base DIR] [--build DIR] [--sem 0|1] [--insert 0|1]" base:BASE build:BUILD sem:SEM \
  insert:INSERT -- "$@"
bench_tmp lugares
for b in "$BASE" "$BUILD"; do [ -x "$b/bin/nrw" ] || { echo "não há $b/bin/nrw" >&2; exit 1; }; done

ln -s "$(realpath "$DB")" "$TMP/com.sqlite"
if [ "$SEM" = 1 ] || [ "$INSERT" = 1 ]; then cp "$DB" "$TMP/sem.sqlite"; fi
# The indexes of the check: created after the schema's own, named here by
# what their statements (host/ledger/lugares.cpp) name them.
INDICES=(IX_LCTOCTB_ESTAB IX_LCTOCTB_INCOMPLETO IX_LCTOGER_CONTA IX_LCTOGER_CENTRO IX_LCTOGER_INCOMPLETO
  IX_ORCAMENTOCTB_CONTA IX_ORCAMENTOGER_CONTA IX_PLANOESPEC_TIPO IX_CENTROCUSTO_TIPO)
if [ -e "$TMP/sem.sqlite" ]; then
  for i in "${INDICES[@]}"; do sqlite3 "$TMP/sem.sqlite" "DROP INDEX IF EXISTS $i"; done
fi

# The instructions of a command (millions), counted by callgrind.
instrucoes() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ {printf "%.1f\n", $4 / 1e6}'
}
# A print by build $1 on the copy $2 (com or sem), of the arguments that follow.
imprimir() {
  local build=$1 caso=$2
  shift 2
  NRW_MODULES="$build/modules" instrucoes "$build/bin/nrw" print "$@" --db "$TMP/$caso.sqlite" --date 13/12/2026 \
    --format text -o "$TMP/saida.txt"
}

printf '%-18s %12s %12s %8s %14s %8s\n' "" "base" "esta" "razão" "esta sem índices" "razão"
for caso in balanco diario balancete; do
  case $caso in
    balanco) ARGS=(nRptBalanceSheet -p pCodigoEmpresa=1 -p pDataFinal=31/12/2023 -p pModeloBalanco=1); nome="balanço curto" ;;
    diario) ARGS=(nRptJournal -p pCodigoEmpresa=1 -p pDataInicial=01/03/2024 -p pDataFinal=31/03/2024); nome="diário, um mês" ;;
    balancete) ARGS=(nRptTrialBalances -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024)
      nome="balancete, 2024" ;;
  esac
  if [ "$SEM" = 1 ]; then base=$(imprimir "$BASE" sem "${ARGS[@]}"); else base=$(imprimir "$BASE" com "${ARGS[@]}"); fi
  esta=$(imprimir "$BUILD" com "${ARGS[@]}")
  if [ "$SEM" = 1 ]; then
    sem=$(imprimir "$BUILD" sem "${ARGS[@]}")
    printf '%-18s %10s M %10s M %8.3f %12s M %8.3f\n' "$nome" "$base" "$esta" "$(bench_ratio "$esta" "$base")" "$sem" \
      "$(bench_ratio "$sem" "$base")"
  else
    printf '%-18s %10s M %10s M %8.3f\n' "$nome" "$base" "$esta" "$(bench_ratio "$esta" "$base")"
  fi
done

if [ "$INSERT" = 1 ]; then
  COLUNAS=$(sqlite3 "$TMP/sem.sqlite" "select group_concat(case when name = 'CHAVELCTOCTB' then name || ' + 100000000'
    else name end, ', ') from pragma_table_info('LCTOCTB')")
  rm "$TMP/com.sqlite"
  cp "$DB" "$TMP/com.sqlite"
  com=$(instrucoes sqlite3 "$TMP/com.sqlite" "insert into LCTOCTB select $COLUNAS from LCTOCTB;")
  sem=$(instrucoes sqlite3 "$TMP/sem.sqlite" "insert into LCTOCTB select $COLUNAS from LCTOCTB;")
  printf '%-18s %10s M %10s M %8.3f  (com / sem os índices)\n' "inserção" "$com" "$sem" "$(bench_ratio "$com" "$sem")"
fi
