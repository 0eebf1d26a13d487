/*
 * Keeps one company's chart of accounts in memory, with group nature, group kind and balance-sheet
 * code worked out once per account. SetCodigoEmpresa has to run before DadosConta can find
 * anything: it fills FContas in classification order, then sorts a list of positions by account
 * code, so a single copy of the rows serves both orders. ControleCTB gives every caller the same
 * instance, so loading another company replaces the data for all of them and invalidates record
 * references taken earlier.
 */
#include "host/ledger/nutilctb.h"

#include <algorithm>
#include <cmath>

#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"

namespace nrw {
namespace Nutilctb_u {

// The order of the tests decides overlaps: situation 9 with the flag set gives 9, and a flagged
// account in a result group gives 1, not 10.
int TipoBalancoConta(int situacaoConta, int emitirBalanco, int tipoGrupo) {
  if (situacaoConta == 9) return kBalancoInativa;
  if (emitirBalanco == 1) return kBalancoEntra;
  if (tipoGrupo == 3) return kBalancoResultado;
  return kBalancoNao;
}

bool ContaEntraBalanco(int tipoBalanco, bool somenteBalanco) {
  if (somenteBalanco) return tipoBalanco == kBalancoEntra || tipoBalanco == kBalancoResultado;
  return tipoBalanco != kBalancoInativa;
}

void TnUtilCtb::SetCodigoEmpresa(int codigoEmpresa) {
  FCodigoEmpresa = codigoEmpresa;
  FContas.clear();
  FPorCodigo.clear();
  std::array<int, 10> natureza = Nctbsfuncoes_u::NaturezasGrupos(codigoEmpresa);
  std::string campos;
  for (int g = 1; g <= 9; ++g) campos += (g > 1 ? ", " : "") + std::string("TIPOGRUPO") + std::to_string(g);
  int tipoGrupo[10] = {0};
  auto cfg = Nutildb::Query("select " + campos + " from CFGPLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                            Variant(codigoEmpresa));
  // Without a configuration row the kinds stay 0, so no account becomes kBalancoResultado.
  if (!cfg->IsEmpty())
    for (int g = 1; g <= 9; ++g) tipoGrupo[g] = cfg->Fields(g - 1)->AsInteger();
  auto plano = Nutildb::Query(
      "select CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO, EMITIRBALANCO, SITUACAOCONTA "
      "from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa order by CLASSIFCONTA, TIPOCONTA, CONTACTB",
      Variant(codigoEmpresa));
  for (plano->First(); !plano->Eof(); plano->Next()) {
    TnDadosConta d;
    d.Encontrada = true;
    d.ContaCtb = plano->Fields(0)->AsLargeInt();
    d.ClassifConta = Trim(plano->Fields(1)->AsString());
    d.DescrConta = plano->Fields(2)->AsString();
    d.TipoConta = plano->Fields(3)->AsInteger();
    d.NaturSaldo = plano->Fields(4)->AsInteger();
    d.CtrlSaldo = plano->Fields(5)->AsInteger();
    d.EmitirBalanco = plano->Fields(6)->AsInteger();
    d.SituacaoConta = plano->Fields(7)->IsNull() ? 1 : plano->Fields(7)->AsInteger();
    d.Grupo = Nctbsfuncoes_u::GrupoClassificacao(d.ClassifConta);
    // Grupo is 1 to 9 even for an empty classification, so it can index both arrays; "3.1.02"
    // reads entry 3 of each.
    d.NaturezaGrupo = natureza[d.Grupo];
    d.TipoGrupo = tipoGrupo[d.Grupo];
    d.TipoBalanco = TipoBalancoConta(d.SituacaoConta, d.EmitirBalanco, d.TipoGrupo);
    FContas.push_back(std::move(d));
  }
  FPorCodigo.resize(FContas.size());
  for (std::size_t i = 0; i < FContas.size(); ++i) FPorCodigo[i] = i;
  std::sort(FPorCodigo.begin(), FPorCodigo.end(),
            [this](std::size_t a, std::size_t b) { return FContas[a].ContaCtb < FContas[b].ContaCtb; });
}

const TnDadosConta& TnUtilCtb::DadosConta(double contaCtb) const {
  const int64_t code = std::llround(contaCtb);
  auto it = std::lower_bound(FPorCodigo.begin(), FPorCodigo.end(), code,
                             [this](std::size_t i, int64_t c) { return FContas[i].ContaCtb < c; });
  // lower_bound stops at the first code not below the one asked for, so equality must still be
  // tested: with codes 10 and 20, asking for 15 lands on 20 and returns FVazia.
  if (it == FPorCodigo.end() || FContas[*it].ContaCtb != code) return FVazia;
  return FContas[*it];
}

TnUtilCtb& ControleCTB() {
  static TnUtilCtb controle;
  return controle;
}

}  // namespace Nutilctb_u
}  // namespace nrw
