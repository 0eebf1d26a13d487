#!/bin/bash
# The expense and revenue books as a user runs them: the whole `nrw print`
# process of each model (text and PDF to a file) beside the bare SQL of the
# same figures run by the sqlite3 shell with its output discarded:
#   - expenses: the period's movement of the role-6 subtree per account (per
#     account and month for the monthly model);
#   - revenues: the period's movement of the accounts the revenue lines name
#     (per month for the monthly model).
# Prints, per book and format, the median CPU seconds (user + system), wall
# seconds and peak resident memory (/usr/bin/time) of the rounds, the bare
# query's CPU and the ratio. Run by hand; not part of the test suite.
#
#   bench/books7.sh DB [--build DIR] [--company N] [--runs N]
#
# DB is an SQLite file made by `nrw demo-db DB --companies 1 --entries N`.
# The period is the demo's second year (01/01/2024 to 31/12/2024).
set -euo pipefail

DB=${1:?uso: bench/books7.sh DB [--build DIR] [--company N] [--runs N]}
shift
BUILD=build
EMPRESA=1
RODADAS=3
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --company) EMPRESA=$2; shift 2 ;;
    --runs) RODADAS=$2; shift 2 ;;
    *) echo "opção desconhecida: $1" >&2; exit 2 ;;
  esac
done
TMP=$(mktemp -d /tmp/nrw-books7-XXXXXX)
trap 'rm -rf "$TMP"' EXIT

SUB="(select P.CONTACTB from PLANOESPEC P join DEFPLANOESPEC D on D.CODIGOEMPRESA = P.CODIGOEMPRESA and D.TIPOCONTA = 6
  join PLANOESPEC R on R.CODIGOEMPRESA = D.CODIGOEMPRESA and R.CONTACTB = D.CONTACTB
  where P.CODIGOEMPRESA = $EMPRESA and (P.CLASSIFCONTA = R.CLASSIFCONTA or P.CLASSIFCONTA like R.CLASSIFCONTA || '.%'))"
REC="(select S.CONTACTB from PLESPRECEITASEQ S where S.CODIGOEMPRESA = $EMPRESA)"
mov() {  # $1 accounts, $2 group-by expression
  echo "select C, $2, sum(V) from (
    select CONTACTBDEB C, DATALCTOCTB D, VALORLCTOCTB V from LCTOCTB where CODIGOEMPRESA = $EMPRESA
      and DATALCTOCTB between '2024-01-01' and '2024-12-31' and CONTACTBDEB in $1
    union all
    select CONTACTBCRED, DATALCTOCTB, -VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = $EMPRESA
      and DATALCTOCTB between '2024-01-01' and '2024-12-31' and CONTACTBCRED in $1) group by 1, 2;"
}

cpu() {  # command... -> "cpu wall kb"
  /usr/bin/time -f "%U %S %e %M" -o "$TMP/t" "$@" >/dev/null 2>&1 || true
  awk '{printf "%.3f %.3f %d\n", $1 + $2, $3, $4}' "$TMP/t"
}
mediana() { sort -n | awk '{a[NR] = $0} END {print a[int((NR + 1) / 2)]}'; }

rodar() {  # name sql nrw-args...
  local nome=$1 sql=$2
  shift 2
  for fmt in text pdf; do
    : > "$TMP/r"
    : > "$TMP/q"
    for _ in $(seq "$RODADAS"); do
      cpu sqlite3 "$DB" "$sql" | cut -d' ' -f1 >> "$TMP/q"
      cpu "$BUILD/bin/nrw" print "$@" --db "$DB" -p pCodigoEmpresa="$EMPRESA" -p pDataInicial=01/01/2024 \
        -p pDataFinal=31/12/2024 --format "$fmt" -o "$TMP/out.$fmt" >> "$TMP/r"
    done
    local q r w m
    q=$(mediana < "$TMP/q")
    r=$(cut -d' ' -f1 "$TMP/r" | mediana)
    w=$(cut -d' ' -f2 "$TMP/r" | mediana)
    m=$(cut -d' ' -f3 "$TMP/r" | mediana)
    awk -v n="$nome" -v f="$fmt" -v r="$r" -v w="$w" -v m="$m" -v q="$q" \
      'BEGIN {printf "%-22s %-4s cpu %7.3fs  wall %7.3fs  peak %7d KB  bare query %7.3fs  ratio %5.2f\n", n, f, r, w, m, q, (q > 0 ? r / q : 0)}'
  done
}

rodar "despesas por conta" "$(mov "$SUB" "0")" nRptExpenses -p pModelo=1
rodar "despesas mensal" "$(mov "$SUB" "substr(D, 1, 7)")" nRptExpenses -p pModelo=2
rodar "receitas por receita" "$(mov "$REC" "0")" nRptRevenue -p pModelo=1
rodar "receitas mensal" "$(mov "$REC" "substr(D, 1, 7)")" nRptRevenue -p pModelo=2
