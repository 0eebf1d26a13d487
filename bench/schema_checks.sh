#!/bin/bash
# What the schema's checks cost (on SQLite the tables carry CHECKs of what
# their types hold, db/schema.cpp): the same work on a copy of
# DB and on a second copy whose tables have the checks taken out (their
# text cut at the first CONSTRAINT, every page of data left as it is), each
# counted by valgrind's callgrind (millions of instructions, the whole
# process: a figure that holds on a loaded machine) and, with --runs N, as
# CPU seconds (user + system, medians of N alternated runs):
#   - a short print: the balance sheet of company 1 at 31/12/2023, text
#     (SQLite parses every table's text when a print opens the file; the
#     print's connection, read-only, drops the checks after the parse);
#   - an insert of every entry of DB once more (new keys), by the sqlite3
#     shell in one statement, through the stored sums' triggers (each entry
#     passes its table's checks; the stored sums' tables carry none).
# Prints each figure with and without the checks and their ratio. Run by
# hand; not part of the test suite.
#
#   bench/schema_checks.sh DB [--build DIR] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db` (of this build: its tables
# carry this build's checks); it is only copied. The defaults: build/, no
# CPU runs.
set -euo pipefail

BUILD=build
RUNS=0
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/schema_checks.sh DB [--build DIR] [--runs N]" build:BUILD runs:RUNS -- "$@"
bench_tmp checks
NRW="$BUILD/bin/nrw"
[ -x "$NRW" ] || { echo "não há $NRW" >&2; exit 1; }

cp "$DB" "$TMP/com.sqlite"
cp "$DB" "$TMP/sem.sqlite"
# The checks are the table's last items: its text up to the first of them,
# then its end.
sqlite3 "$TMP/sem.sqlite" >/dev/null <<'SQL'
PRAGMA writable_schema = ON;
UPDATE sqlite_master
   SET sql = substr(sql, 1, instr(sql, ',' || char(10) || '  CONSTRAINT "') - 1) || char(10) || ')' ||
             CASE WHEN sql LIKE '%) WITHOUT ROWID' THEN ' WITHOUT ROWID' ELSE '' END
 WHERE type = 'table' AND instr(sql, ',' || char(10) || '  CONSTRAINT "') > 0;
PRAGMA writable_schema = OFF;
SQL
[ "$(sqlite3 "$TMP/sem.sqlite" "PRAGMA quick_check")" = ok ] || { echo "cópia sem as checagens ilegível" >&2; exit 1; }
tamanho() { sqlite3 "$1" "select sum(length(sql)) from sqlite_master where type = 'table'"; }
echo "texto das tabelas: $(tamanho "$TMP/com.sqlite") caracteres com as checagens, $(tamanho "$TMP/sem.sqlite") sem"

IMPRESSAO=(print nRptBalanceSheet -p pCodigoEmpresa=1 -p pDataFinal=31/12/2023 -p pModeloBalanco=1 --format text
  --date 13/12/2026)
COLUNAS=$(sqlite3 "$TMP/com.sqlite" "select group_concat(case when name = 'CHAVELCTOCTB' then name || ' + 100000000'
  else name end, ', ') from pragma_table_info('LCTOCTB')")
INSERCAO="insert into LCTOCTB select $COLUNAS from LCTOCTB;"

# The instructions of a command (millions), counted by callgrind.
instrucoes() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected :/ {printf "%.1f\n", $4 / 1e6}'
}
# A fresh copy of the file of case $1 (com or sem) for one run: the insert
# writes to it, and a print leaves nothing behind.
copia() { cp "$TMP/$1.sqlite" "$TMP/run.sqlite"; rm -f "$TMP/run.sqlite-wal" "$TMP/run.sqlite-shm"; }

printf '%-22s %14s %14s %8s\n' "" "com checagens" "sem" "razão"
for caso in imprimir inserir; do
  if [ "$caso" = imprimir ]; then
    copia com; com=$(instrucoes "$NRW" "${IMPRESSAO[@]}" --db "$TMP/run.sqlite" -o "$TMP/saida.txt")
    copia sem; sem=$(instrucoes "$NRW" "${IMPRESSAO[@]}" --db "$TMP/run.sqlite" -o "$TMP/saida.txt")
    nome="impressão curta"
  else
    copia com; com=$(instrucoes sqlite3 "$TMP/run.sqlite" "$INSERCAO")
    copia sem; sem=$(instrucoes sqlite3 "$TMP/run.sqlite" "$INSERCAO")
    nome="inserção ($(sqlite3 "$DB" "select count(*) from LCTOCTB") lançamentos)"
  fi
  printf '%-22s %12s M %12s M %8.3f\n' "$nome" "$com" "$sem" "$(bench_ratio "$com" "$sem")"
done

if [ "$RUNS" -gt 0 ]; then
  for ((r = 0; r < RUNS; r++)); do
    for lado in com sem; do
      copia "$lado"; bench_run "imprimir-$lado" "$NRW" "${IMPRESSAO[@]}" --db "$TMP/run.sqlite" -o "$TMP/saida.txt"
      copia "$lado"; bench_run "inserir-$lado" sqlite3 "$TMP/run.sqlite" "$INSERCAO"
    done
  done
  for caso in imprimir inserir; do
    c=$(bench_med cpu "$caso-com") s=$(bench_med cpu "$caso-sem")
    printf '%-22s %12s s %12s s %8.3f  (CPU, mediana de %d)\n' "$caso" "$c" "$s" "$(bench_ratio "$c" "$s")" "$RUNS"
  done
fi
