/*
 * Sets up an analysis from its report parameters, reacts to edits in the parameter form, and
 * prepares amounts, account filters and company starts for printing. The kind of analysis and the
 * period kind are stored on the base object; TipoAnalise is read back from there, so
 * DefinirTipoAnalise has to run before the vertical-only branches mean anything. DoParamChange is
 * the form's dispatcher: the shared company reset comes first, then one branch per analysis.
 * Nothing is remembered here between calls: the last active company and the previous row's company
 * belong to the caller.
 */
#include "reports/common/tracking/analysis_setup.h"

#include <cmath>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/catalogue/activecompany.h"
#include "reports/common/catalogue/bookfolio.h"

namespace nrw::analise {

namespace {

bool Nome(const TnpqParamItem* item, const char* nome) { return item && CompareText(item->Name(), nome) == 0; }

// The company-change reset of the analyses' forms.
void LimparAoTrocarEmpresa(TnpqPowerParam* p, std::string& FOldCodEmpAtiva, bool aparar) {
  catalogo::LimparFilialLivroFolhaAoTrocarEmpresa(p, FOldCodEmpAtiva, aparar);
}

// Works with or without a form: the company code is read from its editor when there is one,
// otherwise from the parameter, and the result goes back by the same choice made for "pCodigoDRE".
// A blank or non-numeric company counts as 0 and is still looked up.
void PreencherCodigoDRE(TnpqPowerParam* p) {
  TnFraControle* empresa = p->EdFindFieldControl("pCodigoEmpresa");
  const int codigo = StrToIntDef(Trim(empresa ? empresa->GetAsString() : p->GetValues("pCodigoEmpresa")), 0);
  const int dre = PegarCodigoDREEmpresa(codigo);
  if (TnFraControle* ed = p->EdFindFieldControl("pCodigoDRE"))
    ed->SetAsInteger(dre);
  else
    p->SetValues("pCodigoDRE", IntToStr(dre));
}

}  // namespace

void DefinirTipoAnalise(TnrwBaseAnaliseDll* base) {
  // Must come before the caption below, which reads TipoAnalise back from the base.
  base->SetAnalise(StrToIntDef(base->RepParam("pTipoAnalise"), 0));
  // A horizontal percentage is an index on the first column (which reads
  // 100): its caption says so; a vertical one is a share of its group.
  base->RepParam("TitPercentual", base->TipoAnalise == taVertical ? "%" : "Índice");
}

void DefinirPeriodo(TnrwBaseAnaliseDll* base) {
  // The period kind goes in first and the dates are generated last, so that the column dates
  // follow the new kind and not the previous one.
  base->SetPeriodo(StrToIntDef(base->RepParam("pPeriodo"), 1));
  base->TrocarTipoDeDadoData();
  base->GerarDatas();
}

void DoParamExit(TnrwBaseAnaliseDll* base, const TnpqParamItem* item) {
  if (Nome(item, "pDataBase")) base->GerarDatas();
}

void DoParamChange(TFormAnalise analise, TnrwBaseAnaliseDll* base, std::string& FOldCodEmpAtiva, TAction* acao,
                   const TnpqParamItem* item) {
  TnpqPowerParam* p = base->Report->GetParams();
  if (analise != TFormAnalise::Acompanhamento)
    LimparAoTrocarEmpresa(p, FOldCodEmpAtiva, analise == TFormAnalise::Resultado);
  switch (analise) {
    case TFormAnalise::Balanco:
    case TFormAnalise::Resultado:
      if (Nome(item, "pImpRelCadaFilial")) {
        if (acao) acao->Enabled = catalogo::TConfLivroFolha::HabilitarConfiguracaoLivroFolha(p);
      } else if (Nome(item, "pPeriodo")) {
        DefinirPeriodo(base);
      } else if (analise == TFormAnalise::Resultado && Nome(item, "pCodigoEmpresa") &&
                 base->TipoAnalise == taVertical) {
        // Only a vertical analysis takes its model from the company; with another kind, changing
        // the company leaves "pCodigoDRE" as it is.
        PreencherCodigoDRE(p);
      }
      break;
    case TFormAnalise::Balancete:
      if (Nome(item, "pAssinCont"))
        p->EdEnabledField("pCodigoCont", catalogo::TextoEditor(p, "pAssinCont") == "1");
      else if (Nome(item, "pPeriodo"))
        DefinirPeriodo(base);
      break;
    case TFormAnalise::Acompanhamento:
      if (Nome(item, "pPeriodo")) DefinirPeriodo(base);
      break;
  }
}

int PegarCodigoDREEmpresa(int codigoEmpresa) {
  return Nutil::VarToIntDef(nDMSQLDataSet::PegarValorCampo("CFGPLANOESPEC", "CODIGODRE",
                                                           "CodigoEmpresa = " + IntToStr(codigoEmpresa)),
                            0);
}

void ConfigurarFormResultado(TnrwBaseAnaliseDll* base) {
  TnpqPowerParam* p = base->Report->GetParams();
  DefinirTipoAnalise(base);
  // Other kinds stop here, with both fields left visible and "pCodigoDRE" untouched.
  if (base->TipoAnalise != taVertical) return;
  PreencherCodigoDRE(p);
  p->EdVisibleField("pCodigoEmpresa", false);
  p->EdVisibleField("pCodigoDRE", false);
}

void EscreverSemValor(TnpqPowerParam* params, const std::string& varTexto, const std::string& varParenteses) {
  params->SetValues(varTexto, "");
  params->SetValues(varParenteses, "");
}

void EscreverValor(TnpqPowerParam* params, const std::string& varTexto, const std::string& varParenteses,
                   double valor, bool entreParenteses) {
  // The sign is dropped here, so a negative amount shows as such only if the caller passes
  // entreParenteses. For -1234.5 with it true, the text is "(" plus the formatted 1234.50, and the
  // ")" goes to the second variable.
  const std::string texto = FormatFloat("##,###,##0.00", std::fabs(Nutil::RoundValor(valor, 2)));
  params->SetValues(varTexto, entreParenteses ? "(" + texto : texto);
  params->SetValues(varParenteses, entreParenteses ? ")" : "");
}

// Builds one term per range and joins them with "or". For "10-20;35" on a field X the result is
// "((X >= 10 and X <= 20) or X = 35)". The outer parentheses let a caller join it to other
// conditions with "and" without changing its meaning.
std::string CondicaoIntervaloContas(const std::string& campo, const std::string& texto) {
  std::string cond;
  for (const Nctbsfuncoes_u::TnFaixa& f : Nctbsfuncoes_u::LerIntervaloNumerico(Trim(texto))) {
    const std::string termo = f.De == f.Ate ? campo + " = " + IntToStr(f.De)
                                            : "(" + campo + " >= " + IntToStr(f.De) + " and " + campo +
                                                  " <= " + IntToStr(f.Ate) + ")";
    cond += cond.empty() ? termo : " or " + termo;
  }
  return cond.empty() ? cond : "(" + cond + ")";
}

// Rounds exactly as EscreverValor does, so parentheses decided here agree with the printed text:
// -0.01 is negative, while an amount that rounds to zero is not.
bool Negativo(double valor) { return Nutil::RoundValor(valor, 2) < 0; }

bool IniciarLinhaEmpresa(TnrwReport* report, const demonstracoes::TCursorEmpresas& empresas, const TLinhaEmpresa& l,
                         TnCabecalhoRelatorio* cabecalho, const std::string& empresaAnterior, std::string& estab,
                         bool& novaEmpresa) {
  // Cleared before the early return, so a row that prints nothing never reports a new company.
  novaEmpresa = false;
  if (!demonstracoes::EstabDaLinha(demonstracoes::CamposFilial(empresas), l.CadaFilial, l.LivroFolha, l.NumeroLivro,
                                   l.NumeroFolha, l.CodigoEstab, cabecalho, estab))
    return false;
  const int empresa = empresas.Campo(empresas.ixCodigoEmpresa)->AsInteger();
  // An empty empresaAnterior differs from any code's text, so the first row always starts a
  // company.
  novaEmpresa = IntToStr(empresa) != empresaAnterior;
  if (novaEmpresa) demonstracoes::IniciarEmpresa(report, empresas, empresa, l.Logo && !l.LivroFolha);
  return true;
}

}  // namespace nrw::analise
