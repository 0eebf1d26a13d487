#!/usr/bin/env bash
# Prints every module with its defaults and a set of variants into a folder,
# so two builds can be compared byte for byte (the emission date is fixed by
# --date, so the prints of two builds of the same code are identical).
#
#   scripts/compare-prints.sh BUILD OUTDIR DB [DB...]
#   diff -r OUTDIR_A OUTDIR_B
#
# BUILD is a build folder (BUILD/bin/nrw, BUILD/modules); each DB an SQLite
# file or a postgresql:// URI (give the same databases to both builds). For
# every module, every definition beside it, every variant and every DB it
# writes: the text print (.txt), the JSON print log (.json) with the export
# table (.csv), the messages on stderr (.err) and the exit status (.rc).
# A variant sets only the parameters the module declares. NRW_CMP_JOBS runs
# that many prints at a time (default 3); NRW_CMP_ONLY, a regular expression,
# keeps the modules whose names match it.
set -uo pipefail

BUILD=$(cd "$1" && pwd)
OUT=$2
shift 2
DBS=("$@")
NRW="$BUILD/bin/nrw"
MODS="$BUILD/modules"
JOBS=${NRW_CMP_JOBS:-3}
export NRW_MODULES="$MODS"
mkdir -p "$OUT"

# Variants: a name and the NAME=VALUE pairs it sets where declared.
VARIANTS=(
  "padrao|"
  "empresa1|pCodigoEmpresa=1 pDataInicial=01/01/2024 pDataFinal=31/12/2024 pDataBase=31/12/2024 pAnoInicial=01/01/2023 pAnoFinal=31/12/2024 pDataInicialPer=01/10/2024 pDataFinalPer=31/12/2024 pAnoBase=2024"
  "opcoes|pCodigoEmpresa=2 pDataInicial=01/01/2024 pDataFinal=31/12/2024 pDataBase=31/12/2024 pImpSintetica=1 pImpRelCadaFilial=1 pInclLivroFol=1 pQuebraGrupo=1 pGrafico=1 pFrenteVerso=1 pImpFolhaInicial=1 pImpressaoIndividual=1 pAssinCont=1 pAssinSocio=1 pDemonstrarUsuario=1 pPularLinha=0 pIncluiCodReduz=1 pIncluiClassif=1 pUltMovim=1 pTotalEmBaixo=1 pImpSaldoZero=1 pNumeroLivro=7 pNumeroFolha=12 pImpReconhecimento=Reconhecemos pTamanhoBanda=18"
  "modelos|pCodigoEmpresa=2 pModelo=2 pTipoAnalise=1 pPeriodo=3 pContaDRE=1 pListar=2 pTipoBalancete=2 pRelacionarFiliais=1 pTipoCons=2 pEstrutura=2 pTotalizarCentroCusto=1 pTipoMesclarPlano=2 pTotalizarPeriodos=1 pIncDetalhado=2 pOrdenarDetalhado=3 pIncSimplificado=2 pTermo=3 pTipoLivroImp=2 pModeloBalanco=2 pInclPeriodoAnt=1 pDataInicialPerAnt=01/01/2023 pDataFinalPerAnt=31/12/2023 pIndiceNotaExplica=1-2 pTipoRel=1 pGerarPercentualVariacao=1"
  "periodo|pCodigoEmpresa=3 pCodigoEstab=1 pDataInicial=01/07/2024 pDataFinal=30/09/2024 pDataBase=30/09/2024 pPeriodo=1 pListar=4 pModelo=1 pOrdenarDetalhado=2 pIncDetalhado=3 pTipoAnalise=0 pClassifConta=3 pClassifContaExc=3.1 pImpNivel=2 pTipoCons=1 pEstrutura=1 pTermo=1 pTipoLivroImp=1"
)

jobs_file=$(mktemp)
trap 'rm -f "$jobs_file"' EXIT

for so in "$MODS"/*.so; do
  mod=$(basename "$so" .so)
  [[ $mod =~ ${NRW_CMP_ONLY:-.} ]] || continue
  defs=("")
  for j in "$MODS/$mod"?*.json; do
    [[ -e $j ]] || continue
    d=$(basename "$j" .json)
    # Another module's own definition is not a variant of this one.
    [[ -e "$MODS/$d.so" ]] && continue
    defs+=("$d")
  done
  declared=$("$NRW" describe "$mod" 2>/dev/null | awk '/^Parâmetros:/{p=1;next} /^[^ ]/{p=0} p && /^  [^ ]/{print $1}')
  for def in "${defs[@]}"; do
    if [[ -n $def ]]; then
      declared_def=$("$NRW" describe "$mod" --definition "$def" 2>/dev/null |
        awk '/^Parâmetros:/{p=1;next} /^[^ ]/{p=0} p && /^  [^ ]/{print $1}')
      [[ -n $declared_def ]] && decl=$declared_def || decl=$declared
    else
      decl=$declared
    fi
    for v in "${VARIANTS[@]}"; do
      vname=${v%%|*}
      args=()
      for pair in ${v#*|}; do
        name=${pair%%=*}
        [[ $'\n'$decl$'\n' == *$'\n'$name$'\n'* ]] && args+=(-p "$pair")
      done
      for di in "${!DBS[@]}"; do
        base="$OUT/${mod}${def:+@$def}.$vname.db$di"
        extra=()
        [[ -n $def ]] && extra=(--definition "$def")
        printf '%q ' "$NRW" print "$mod" --db "${DBS[$di]}" --date 02/01/2025 "${extra[@]}" "${args[@]}" >>"$jobs_file"
        printf '|%s\n' "$base" >>"$jobs_file"
      done
    done
  done
done

run_one() {
  local cmd=${1%|*} base=${1##*|}
  eval "$cmd --format text -o $base.txt" 2>"$base.txt.err"
  echo $? >"$base.txt.rc"
  eval "$cmd --format json -o $base.json --export $base.csv" 2>"$base.json.err"
  echo $? >"$base.json.rc"
}
export -f run_one
tr '\n' '\0' <"$jobs_file" | xargs -0 -P "$JOBS" -I{} bash -c 'run_one "$1"' _ {}
echo "$(wc -l <"$jobs_file") module runs, $(($(wc -l <"$jobs_file") * 2)) prints in $OUT"
