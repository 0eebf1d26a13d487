#!/bin/bash
# Prints on a company with many branches (a large retail chain) beside the
# same prints on the database as it is: a copy of DB gets N more branches of
# company C, registered and without entries (plain SQL), and each round runs,
# on the database and on its copy, each print and the bare query of the
# lines it writes (the sqlite3 shell, output discarded):
#   nRptAbbreviations (reads no branch): the abbreviations in order;
#   nRptBranchAccountComparison (a bar per account and branch with an
#   amount): each account's balance per branch at the end of the month,
#   summed from the entries, joined to the branch's name.
# The medians of the rounds are printed: CPU seconds (user + system), the
# ratio print / bare query, and the peak resident memory (/usr/bin/time).
# Run by hand; not part of the test suite.
#
#   bench/branches.sh DB [--build DIR] [--branches N] [--company C]
#                        [--month dd/mm/yyyy] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB`. Defaults: build/, 2000
# branches, company 1, 01/03/2024, 3 rounds.
set -euo pipefail

BUILD=build
FILIAIS=2000
EMPRESA=1
MES=01/03/2024
RODADAS=3
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
bench_args "bench/branches.sh DB [--build DIR] [--branches N] [--company C] [--month DATA] [--runs N]" \
  build:BUILD branches:FILIAIS company:EMPRESA month:MES runs:RODADAS -- "$@"

INI="${MES:6:4}-${MES:3:2}-01"
FIM=$(date -d "$INI +1 month -1 day" +%F)
DFIM=$(date -d "$FIM" +%d/%m/%Y)
bench_tmp branches

# The copy, its new branches numbered after the company's last one.
COPIA="$TMP/filiais.sqlite"
sqlite3 "$DB" ".backup '$COPIA'"
sqlite3 "$COPIA" "with recursive N(I) as (
    select coalesce(max(CODIGOESTAB), 0) + 1 from ESTAB where CODIGOEMPRESA = $EMPRESA
    union all select I + 1 from N
     where I < (select coalesce(max(CODIGOESTAB), 0) + $FILIAIS from ESTAB where CODIGOEMPRESA = $EMPRESA))
  insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, TIPOINSCR, INSCRFEDERAL, SIGLAESTADO,
                     CODIGOMUNIC, DATAINICIOATIV)
  select $EMPRESA, I, 'Loja ' || I, 'LJ' || I, 2, printf('19885099%04d%02d', I % 10000, I % 100), 'SP', 3550308,
         '2020-01-01' from N;"

cat > "$TMP/abrev.sql" <<EOF
select ABREVIACAO, DESCRICAO from ABREVIACAOCTB order by ABREVIACAO;
EOF
cat > "$TMP/comparativo.sql" <<EOF
select S.CONTACTB, S.CODIGOESTAB, E.NOMEESTAB, S.V from (
  select CONTACTB, CODIGOESTAB, sum(V) as V from (
    select CONTACTBDEB as CONTACTB, CODIGOESTAB, VALORLCTOCTB as V from LCTOCTB
     where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB <= '$FIM' and CONTACTBDEB is not null
    union all
    select CONTACTBCRED, CODIGOESTAB, -VALORLCTOCTB from LCTOCTB
     where CODIGOEMPRESA = $EMPRESA and DATALCTOCTB <= '$FIM' and CONTACTBCRED is not null)
  group by CONTACTB, CODIGOESTAB) S
 join ESTAB E on E.CODIGOEMPRESA = $EMPRESA and E.CODIGOESTAB = S.CODIGOESTAB
 order by S.CONTACTB, S.CODIGOESTAB;
EOF

BANCOS="demo:$DB filiais:$COPIA"
for ((r = 1; r <= RODADAS; r++)); do
  for par in $BANCOS; do
    nome=${par%%:*}
    banco=${par#*:}
    bench_run "abrev.sql.$nome" sqlite3 "$banco" ".read $TMP/abrev.sql"
    bench_run "abrev.$nome" "$BUILD/bin/nrw" print nRptAbbreviations --db "$banco" -p "pCodigoEmpresa=$EMPRESA" \
      -o "$TMP/abrev.txt"
    bench_run "comparativo.sql.$nome" sqlite3 "$banco" ".read $TMP/comparativo.sql"
    bench_run "comparativo.$nome" "$BUILD/bin/nrw" print nRptBranchAccountComparison --db "$banco" \
      -p "pCodigoEmpresa=$EMPRESA" -p "pDataInicial=$MES" -p "pDataFinal=$DFIM" -o "$TMP/comparativo.txt"
  done
done

printf "%-30s %-8s %9s %9s %7s %9s\n" relatório banco "cpu s" "sql s" razão "pico KB"
for rel in abrev:nRptAbbreviations comparativo:nRptBranchAccountComparison; do
  for par in $BANCOS; do
    nome=${par%%:*}
    c=$(bench_med cpu "${rel%%:*}.$nome")
    base=$(bench_med cpu "${rel%%:*}.sql.$nome")
    m=$(bench_med peak "${rel%%:*}.$nome")
    printf "%-30s %-8s %9.3f %9.3f %7.2f %9d\n" "${rel#*:}" "$nome" "$c" "$base" "$(bench_ratio "$c" "$base")" "$m"
  done
done
