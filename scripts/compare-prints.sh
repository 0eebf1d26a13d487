#!/usr/bin/env bash
# Prints every module (and every other definition beside it) with a set of
# variants on two sides and compares the two sides byte for byte: the text
# print, the JSON print log, the export table where the module has one, the
# messages on stderr and the exit statuses. Two uses:
#
#   Two engines, one build: the same demo ledger in SQLite and in PostgreSQL
#   must print alike.
#     nrw demo-db /tmp/demo.sqlite; nrw demo-db postgresql://.../nrw_cmp
#     scripts/compare-prints.sh --engines build /tmp/demo.sqlite postgresql://.../nrw_cmp
#
#   The prints alone, to run elsewhere: one line per module (or definition)
#   and variant, its name, a tab and the arguments of `nrw` (shell-quoted,
#   without --db, --format and -o):
#     scripts/compare-prints.sh --list build [--variants empresa1]
#
#   Two builds, the same databases: a change that should not touch a print
#   leaves it byte-identical. Build the old commit in a folder of its own:
#     git worktree add /tmp/old BASE_COMMIT
#     cmake -S /tmp/old -B /tmp/old/build -DCMAKE_BUILD_TYPE=Release && cmake --build /tmp/old/build -j4
#     scripts/compare-prints.sh --base /tmp/old/build --new build /tmp/demo.sqlite [DB...]
#   (--only keeps the modules the change should not touch; a difference in
#   them lists the files under --out to look at with diff.)
#
# A build is a build folder (BUILD/bin/nrw, BUILD/modules); a DB an SQLite
# file or a postgresql:// URI. Options:
#   --out DIR        keep the prints in DIR/a and DIR/b (default: a temporary
#                    folder, removed when nothing differs)
#   --variants LIST  the variants to print, comma-separated (default: all of
#                    VARIANTS below); "chaves", not in the default set, prints
#                    each grouping switch a module declares (SWITCHES below)
#                    alone, once per value other than its default
#   --only REGEX     only the modules whose names match
#   --formats LIST   text,json (default both); the JSON print log holds all
#                    a print says, the text is what its renderer makes of it
#   --jobs N         prints run at a time (default 3)
#   --census         the census of each JSON print log (nrw_census --pages
#                    of side b's build: groups cut that fit a page, entries
#                    cut, blank pages, unnamed continued pages, empty
#                    repeated headings) kept beside it (NAME.json.census),
#                    each side's table printed at the end; every output is
#                    then kept as its SHA-256 alone, so that a run over
#                    every variant and large databases takes little disk
# The emission date is fixed (--date), so equal code on equal data prints
# equal bytes. A variant sets the parameters of its list that the module
# declares, and every required parameter the module declares without a
# default (from REQUIRED when the variant does not set it); a module whose
# definition has no export table is printed to JSON without --export.
#
# Exit status 0 when every pair is equal and every module (and definition)
# printed on at least one side with some variant; 1 on a difference, on a
# module that printed nowhere or on a required parameter with no value here;
# 2 on wrong usage. The last line says how many pairs were compared.
set -uo pipefail

uso() {
  sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

FORMATS=text,json MODE="" BASE_BUILD="" NEW_BUILD="" OUT="" ONLY=${NRW_CMP_ONLY:-.} JOBS=${NRW_CMP_JOBS:-3} WANTED=""
CENSUS=0
POS=()
while (($#)); do
  case $1 in
    --engines) MODE=engines ;;
    --list) MODE=list ;;
    --base) MODE=builds; BASE_BUILD=${2:?}; shift ;;
    --new) NEW_BUILD=${2:?}; shift ;;
    --out) OUT=${2:?}; shift ;;
    --variants) WANTED=${2:?}; shift ;;
    --only) ONLY=${2:?}; shift ;;
    --jobs) JOBS=${2:?}; shift ;;
    --formats) FORMATS=${2:?}; shift ;;
    --census) CENSUS=1 ;;
    -h|--help) uso ;;
    -*) echo "opção desconhecida: $1" >&2; uso ;;
    *) POS+=("$1") ;;
  esac
  shift
done

# Side a and side b: a build each, and one database each per pair.
DBS_A=() DBS_B=()
case $MODE in
  engines)
    ((${#POS[@]} == 3)) || uso
    BUILD_A=${POS[0]} BUILD_B=${POS[0]}
    DBS_A=("${POS[1]}") DBS_B=("${POS[2]}")
    ;;
  builds)
    [[ -n $NEW_BUILD ]] && ((${#POS[@]} >= 1)) || uso
    BUILD_A=$BASE_BUILD BUILD_B=$NEW_BUILD
    DBS_A=("${POS[@]}") DBS_B=("${POS[@]}")
    ;;
  list)
    ((${#POS[@]} == 1)) || uso
    BUILD_A=${POS[0]} BUILD_B=${POS[0]}
    DBS_A=(-) DBS_B=(-)
    ;;
  *) uso ;;
esac
BUILD_A=$(cd "$BUILD_A" && pwd) && BUILD_B=$(cd "$BUILD_B" && pwd) || exit 2
for b in "$BUILD_A" "$BUILD_B"; do
  [[ -x $b/bin/nrw && -d $b/modules ]] || { echo "não é uma pasta de build: $b" >&2; exit 2; }
done
CENSUS_BIN=$BUILD_B/bin/nrw_census
if ((CENSUS)); then
  [[ -x $CENSUS_BIN ]] || { echo "--census: $CENSUS_BIN não existe (compile os testes)" >&2; exit 2; }
  [[ ,$FORMATS, == *,json,* ]] || { echo "--census lê o log JSON: --formats deve incluir json" >&2; exit 2; }
fi

KEEP=1
if [[ $MODE == list ]]; then OUT=$(mktemp -d /tmp/compare-prints.XXXXXX); trap 'rm -rf "$OUT"' EXIT
elif [[ -z $OUT ]]; then OUT=$(mktemp -d /tmp/compare-prints.XXXXXX); KEEP=0; fi
rm -rf "$OUT/a" "$OUT/b"
mkdir -p "$OUT/a" "$OUT/b"

# Variants: a name and the NAME=VALUE pairs it sets where declared.
VARIANTS=(
  "padrao|"
  "empresa1|pCodigoEmpresa=1 pDataInicial=01/01/2024 pDataFinal=31/12/2024 pDataBase=31/12/2024 pAnoInicial=01/01/2023 pAnoFinal=31/12/2024 pDataInicialPer=01/10/2024 pDataFinalPer=31/12/2024 pAnoBase=2024"
  "opcoes|pCodigoEmpresa=2 pDataInicial=01/01/2024 pDataFinal=31/12/2024 pDataBase=31/12/2024 pImpSintetica=1 pImpRelCadaFilial=1 pInclLivroFol=1 pQuebraGrupo=1 pGrafico=1 pFrenteVerso=1 pImpFolhaInicial=1 pImpressaoIndividual=1 pAssinCont=1 pAssinSocio=1 pDemonstrarUsuario=1 pPularLinha=0 pIncluiCodReduz=1 pIncluiClassif=1 pUltMovim=1 pTotalEmBaixo=1 pImpSaldoZero=1 pNumeroLivro=7 pNumeroFolha=12 pImpReconhecimento=Reconhecemos pTamanhoBanda=18"
  "modelos|pCodigoEmpresa=2 pModelo=2 pTipoAnalise=1 pPeriodo=3 pContaDRE=1 pListar=2 pTipoBalancete=2 pRelacionarFiliais=1 pTipoCons=2 pEstrutura=2 pTotalizarCentroCusto=1 pTipoMesclarPlano=2 pTotalizarPeriodos=1 pIncDetalhado=2 pOrdenarDetalhado=3 pIncSimplificado=2 pTermo=3 pTipoLivroImp=2 pModeloBalanco=2 pInclPeriodoAnt=1 pDataInicialPerAnt=01/01/2023 pDataFinalPerAnt=31/12/2023 pIndiceNotaExplica=1-2 pTipoRel=1 pGerarPercentualVariacao=1"
  "periodo|pCodigoEmpresa=3 pCodigoEstab=1 pDataInicial=01/07/2024 pDataFinal=30/09/2024 pDataBase=30/09/2024 pPeriodo=1 pListar=4 pModelo=1 pOrdenarDetalhado=2 pIncDetalhado=3 pTipoAnalise=0 pClassifConta=3 pClassifContaExc=3.1 pImpNivel=2 pTipoCons=1 pEstrutura=1 pTermo=1 pTipoLivroImp=1"
)
# Set in every variant that does not set them, where declared: what a
# module cannot print without though its form leaves it blank (the terms'
# last folio).
ALWAYS="pNumeroUltFolha=100"
# A table parameter a module cannot print without, read with --table (the
# reconciliation's lines, as its form would hand them).
TABLES="pDados=$(cd "$(dirname "$0")/.." && pwd)/tests/conciliacao_clientes_fornecedores.csv"
# Values of the required parameters that have no default, for the variants
# that do not set them: the demo's budgets cover 2024.
REQUIRED="pDataInicial=01/01/2024 pDataFinal=31/12/2024 pDataInicialOrcado=01/01/2024 pDataFinalOrcado=31/03/2024 pDataInicialRealizado=01/01/2024 pDataFinalRealizado=31/03/2024 pPeriodoOrcado=01/03/2024 pPeriodoRealizado=01/03/2024 pDataRealizadoInicial=01/01/2024 pDataRealizadoFinal=31/03/2024"

# The grouping switches of the "chaves" variant: the parameters that break
# pages or group lines (by group, plan, centre, day, branch, counterpart,
# totals), each printed alone with each of its values but the default.
SWITCHES='^p(Quebra[A-Za-z]*|RelacionarFiliais|ImpRelCadaFilial|EmiteContraPart|Totaliz[A-Za-z]*)$'
CHAVES=0
if [[ -n $WANTED ]]; then
  kept=()
  for w in ${WANTED//,/ }; do
    found=0
    [[ $w == chaves ]] && CHAVES=1 && continue
    for v in "${VARIANTS[@]}"; do [[ ${v%%|*} == "$w" ]] && kept+=("$v") && found=1; done
    ((found)) || { echo "variante desconhecida: $w" >&2; exit 2; }
  done
  VARIANTS=("${kept[@]}")
fi

# The parameters a module (or one of its definitions) declares, one a line:
# NAME, then "obrigatorio" for a required one with no default. Read from
# `nrw describe` of side b's build, the one under test.
declarados() {
  NRW_MODULES="$BUILD_B/modules" "$BUILD_B/bin/nrw" describe "$@" 2>/dev/null | awk '
    /^Parâmetros/ { p = 1; next }
    /^[^ ]/ { p = 0 }
    p && /^  [^ ]/ {
      req = ""
      if ($0 ~ /\[obrigatório\]/ && $0 ~ /padrão '\'''\''/) req = " obrigatorio"
      print $1 req
    }'
}

jobs_file=$OUT/jobs
: >"$jobs_file"
units=()   # module or module@definition, each once
falta=0
for so in "$BUILD_B/modules"/*.so; do
  mod=$(basename "$so" .so)
  [[ $mod =~ $ONLY ]] || continue
  defs=("")
  for j in "$BUILD_B/modules/$mod"?*.json; do
    [[ -e $j ]] || continue
    d=$(basename "$j" .json)
    # Another module's own definition is not a variant of this one.
    [[ -e "$BUILD_B/modules/$d.so" ]] && continue
    defs+=("$d")
  done
  for def in "${defs[@]}"; do
    unit=$mod${def:+@$def}
    units+=("$unit")
    extra=()
    [[ -n $def ]] && extra=(--definition "$def")
    decl=$(declarados "$mod" "${extra[@]}")
    [[ -n $decl ]] || { echo "$unit: nrw describe falhou" >&2; falta=1; continue; }
    # " NAME NAME ... " of every declared parameter, and the required ones
    # without a default.
    nomes=" $(awk '{printf "%s ", $1}' <<<"$decl")"
    obrigatorios=$(awk '$2 == "obrigatorio" {printf "%s ", $1}' <<<"$decl")
    # A report that writes to its database prints each time on a copy of an
    # SQLite file of its own, and its prints run one at a time: printed at
    # once from one file or server, its variants would find the file locked
    # or the row taken by each other ("database is locked", "could not
    # serialize access"), and one side would read what the other wrote.
    grava=0
    grep -q '"writes": *true' "$BUILD_B/modules/${def:-$mod}.json" 2>/dev/null && grava=1
    variantes=("${VARIANTS[@]}")
    if ((CHAVES)); then
      # One variant a switch value: "chave-NAME=VALUE|NAME=VALUE".
      while read -r pair; do
        [[ -n $pair ]] && variantes+=("chave-$pair|$pair")
      done < <(jq -r --arg re "$SWITCHES" '.params[]? | select(.name | test($re)) |
          .name as $n | (.default // "" | tostring) as $d |
          (if .kind == "flag" then ["0", "1"] else [(.options // [])[] | tostring] end)[] |
          select(. != $d and ($d != "" or . != "0")) | "\($n)=\(.)"' \
        "$BUILD_B/modules/${def:-$mod}.json")
    fi
    for v in "${variantes[@]}"; do
      vname=${v%%|*}
      args=()
      set_names=" "
      for pair in ${v#*|} $ALWAYS; do
        name=${pair%%=*}
        [[ $set_names == *" $name "* ]] && continue
        if [[ $nomes == *" $name "* ]]; then
          args+=(-p "$pair")
          set_names+="$name "
        fi
      done
      for pair in $TABLES; do
        [[ $nomes == *" ${pair%%=*} "* ]] && args+=(--table "$pair")
      done
      for name in $obrigatorios; do
        [[ $set_names == *" $name "* ]] && continue
        pair=""
        for r in $REQUIRED; do [[ ${r%%=*} == "$name" ]] && pair=$r && break; done
        if [[ -z $pair ]]; then
          echo "$unit: parâmetro obrigatório $name sem valor em REQUIRED" >&2
          falta=1
          continue 2
        fi
        args+=(-p "$pair")
      done
      for di in "${!DBS_A[@]}"; do
        printf '%s\t%s\t%s\t%s\t' "$unit.$vname.db$di" "${DBS_A[$di]}" "${DBS_B[$di]}" "$grava" >>"$jobs_file"
        printf '%q ' print "$mod" --date 02/01/2025 "${extra[@]}" "${args[@]}" >>"$jobs_file"
        printf '\n' >>"$jobs_file"
      done
    done
  done
done

if [[ $MODE == list ]]; then
  # name (without the database's index), tab, the arguments
  awk -F'\t' '{ sub(/\.db0$/, "", $1); print $1 "\t" $5 }' "$jobs_file"
  exit $falta
fi

# One print's text and JSON on one side; the JSON with its export table,
# or without --export when the module has no table to export.
print_side() {
  local side=$1 build=$2 db=$3 name=$4 args=$5
  local base=$OUT/$side/$name
  export NRW_MODULES="$build/modules"
  if [[ ,$FORMATS, == *,text,* ]]; then
    eval "\"\$build/bin/nrw\" $args --db \"\$db\" --format text -o \"\$base.txt\"" 2>"$base.txt.err"
    echo $? >"$base.txt.rc"
  fi
  [[ ,$FORMATS, == *,json,* ]] || return 0
  eval "\"\$build/bin/nrw\" $args --db \"\$db\" --format json -o \"\$base.json\" --export \"\$base.csv\"" \
    2>"$base.json.err"
  local rc=$?
  if ((rc == 2)) && grep -q 'não tem tabela para exportar' "$base.json.err"; then
    eval "\"\$build/bin/nrw\" $args --db \"\$db\" --format json -o \"\$base.json\"" 2>"$base.json.err"
    rc=$?
  fi
  echo $rc >"$base.json.rc"
  if ((CENSUS)); then
    [[ -s $base.json ]] && "$CENSUS_BIN" --pages "$base.json" >"$base.json.census"
    # Each output as its digest: equal bytes, equal digests.
    local f
    for f in "$base.txt" "$base.json" "$base.csv"; do
      [[ -e $f ]] && sha256sum <"$f" >"$f.sha256" && rm -f "$f"
    done
  fi
  # The messages name the database they were given: the same name on both
  # sides, so that only what the print says is compared.
  local literal
  literal=$(printf '%s' "$db" | sed 's/[][\.*^$|&/]/\\&/g')
  sed -i "s|$literal|BANCO|g" "$base".*.err
}
run_one() {
  local name db_a db_b grava args side db build copia
  IFS=$'\t' read -r name db_a db_b grava args <<<"$1"
  if ((grava)); then
    exec 9>"$OUT/grava.lock"
    flock 9
  fi
  for side in a b; do
    if [[ $side == a ]]; then db=$db_a build=$BUILD_A; else db=$db_b build=$BUILD_B; fi
    copia=""
    if ((grava)) && [[ $db != postgresql://* ]]; then
      copia=$OUT/$side/$name.copia.sqlite
      cp "$db" "$copia" && db=$copia
    fi
    print_side "$side" "$build" "$db" "$name" "$args"
    [[ -n $copia ]] && rm -f "$copia" "$copia-wal" "$copia-shm"
  done
  if ((grava)); then exec 9>&-; fi
  return 0
}
export -f print_side run_one
export OUT BUILD_A BUILD_B FORMATS CENSUS CENSUS_BIN
tr '\n' '\0' <"$jobs_file" | xargs -0 -P "$JOBS" -I{} bash -c 'run_one "$1"' _ {}

pairs=$(wc -l <"$jobs_file")
status=$falta
diffs=$(diff -rq "$OUT/a" "$OUT/b" 2>&1)
if [[ -n $diffs ]]; then
  status=1
  echo "Diferenças (lado a: $BUILD_A ${DBS_A[*]}; lado b: $BUILD_B ${DBS_B[*]}):"
  sed "s|$OUT/||g" <<<"$diffs" | head -200
fi
# A module that printed (status 0, or 4: printed in part) on neither side
# with any variant was not compared at all.
nenhum=0
printed=0
rcext=json
[[ ,$FORMATS, == *,json,* ]] || rcext=txt
for u in "${units[@]}"; do
  ok=0
  for rc in "$OUT"/a/"$u".*.$rcext.rc "$OUT"/b/"$u".*.$rcext.rc; do
    [[ -e $rc ]] || continue
    r=$(<"$rc")
    [[ $r == 0 || $r == 4 ]] && ok=1 && break
  done
  if ((ok == 0)); then
    echo "$u: não imprimiu em nenhum dos lados (veja $u.*.err)"
    nenhum=$((nenhum + 1))
    status=1
  fi
done
# The pairs printed on both sides.
for rc in "$OUT"/b/*.$rcext.rc; do
  [[ -e $rc ]] || continue
  r=$(<"$rc")
  [[ $r == 0 || $r == 4 ]] || continue
  r=$(<"$OUT/a/${rc##*/}")
  [[ $r == 0 || $r == 4 ]] && printed=$((printed + 1))
done
if ((CENSUS)); then
  # Each side's census: the per-print tables of nrw_census added up by unit
  # (module or module@definition), one line each, then the totals.
  for side in a b; do
    echo "Censo do lado $side:"
    find "$OUT/$side" -name '*.json.census' -print0 | sort -z | xargs -0 -r cat | awk '
      /^módulo/ { next }
      /^$/ || /\t/ || /^total / { next }
      { if (!($1 in vista)) { vista[$1] = 1; ordem[++k] = $1 }
        for (i = 2; i <= NF; ++i) { l[$1, i] += $i; t[i] += $i }
        if (NF > w) w = NF }
      function linha(nome, v,   i, s) {
        s = sprintf("%-58s", nome)
        for (i = 2; i <= w; ++i) s = s sprintf(" %11d", v[i])
        return s
      }
      END {
        printf "%-58s", "módulo"
        split("impressões continuadas sem-nome cortados lançamentos em-branco vazios", c, " ")
        for (i = 1; i <= 7; ++i) printf " %11s", c[i]
        print ""
        for (j = 1; j <= k; ++j) {
          u = ordem[j]; f = 0
          for (i = 2; i <= w; ++i) { v[i] = l[u, i]; if (i > 3) f += v[i] }
          if (f > 0) print linha(u, v)
        }
        print linha("total", t)
      }'
  done
fi
ndiff=$(grep -c . <<<"$diffs")
resumo="$pairs pares comparados ($printed impressos), ${#units[@]} módulos e definições, $ndiff arquivos diferentes, $nenhum sem impressão"
if ((status == 0 && KEEP == 0)); then
  rm -rf "$OUT"
  echo "$resumo"
else
  echo "$resumo; em $OUT"
fi
exit $status
