// Budget against actual over a period (Orçado x Realizado do Período):
// company by company, the budget of the accounting accounts from the month
// of one date to the end of the month of another against the actual amounts
// of a second period, per account (and branch), by budget type: budget,
// actual, difference and percentage, in one of three listings (synthetic
// accounts only, analytic accounts only, every account), with the totals of
// the synthetic accounts (and of the accounts listed with their branches)
// printed below the accounts they close. The figures come from the
// accounting budget provider; accounts booked without a budget can be taken
// out of their synthetic accounts' actual amounts.
//
// Each company starts a new page (numbered from its first folio under
// individual printing, else the page numbers run on) and its first budget
// type always gets its own heading.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/form.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/budget/budget_report.h"
#include "reports/common/trial_balances/lines.h"
#include "reports/common/trial_balances/totals_below.h"

using namespace nrw;

namespace {

constexpr int kSecaoLinha = 8, kSecaoTipo = 9, kSecaoBranco = 11;

bool Zero(double v) { return Nutil::RoundValor(v, 2) == 0; }

// The listing a run prints.
enum class TListagem { Sinteticas, Analiticas, Completa };

}  // namespace

class TnRptBudgetActualPeriod : public TnrwBaseDll {
public:
  explicit TnRptBudgetActualPeriod(TnrwReport* report)
      : TnrwBaseDll(report), FTipo(this, kSecaoTipo, kSecaoBranco) {}
  ~TnRptBudgetActualPeriod() override { Liberar(); }
  std::string Versao() override { return "[versao: 1.1.14.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject* sender, TnpqParamItem* item) override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  // One provider row as the listings read it.
  struct TLinha {
    int64_t Conta = 0;
    bool Sintetica = false;
    bool Empresa = false;  // the row of all branches (CODIGOESTAB 0)
    std::string Classif, Descr;
    double Orcado = 0, Realizado = 0, Saldo = 0, Perc = 0;
    int Tipo = 0, Estab = 0, SintFilial = 0;
  };
  // What a listing does with a row it lists.
  struct TDecisao {
    bool Guardar = false;       // its total is printed below its accounts
    bool BrancoAntes = false;   // a blank line before it
    bool Titulo = false;        // "R1" "S"
    bool Valores = true;        // the line shows its amounts
    std::string Texto;          // "R2"
  };

  TnpqPowerParam* P() { return Report->GetParams(); }
  std::string Par(const std::string& n) { return P()->GetValues(n); }
  bool Flag(const std::string& n) { return StrToIntDef(Par(n), 0) == 1; }

  void LerParametros();
  void ConfigurarProvedor();
  void ImprimirEmpresa(int empresa, const std::string& nome);
  void LocalizarCampos();
  TLinha Ler() const;
  bool ForaDoOrcamento(const TLinha& r) const;
  void RetirarRealizadoSemOrcamento();
  void Listar(TListagem listagem);
  // The listing's rule: false when the row is not listed.
  bool Decidir(TListagem listagem, const TLinha& r, TDecisao& d);
  bool BrancoAposTipo(TListagem listagem) const;
  void EscreverValores(double orcado, double realizado, double saldo, double perc);
  void ImprimirTotal(const std::string& chave, bool& primeiro, bool final);
  balancetes::TImprimirTotal Impressor(bool final) {
    return [this, final](const std::string& k, bool& primeiro) { ImprimirTotal(k, primeiro, final); };
  }
  void FecharTotais(const std::string& classifAtual, int tipoContaAtual);
  void DoAfterSection(int secao);
  void Liberar();

  // Options of the run.
  int FRelFilial = 0;
  bool FPularLinha = false, FQuebraGrupo = false, FListaOrcZero = false, FListaReal = false, FTotalEmBaixo = false,
       FImpSintetica = false, FImpAnalitica = false, FQuebraTipoOrc = false, FIncluiClassif = false,
       FPularLinhaAnal = false, FImpFolhaInicial = false, FImpressaoIndividual = false;
  TDateTime FDataInicial = 0, FFimOrcado = 0;

  // Field positions in the provider's result.
  int ixOrcContaCtb = 0, ixOrcTipoConta = 0, ixOrcClassifConta = 0, ixOrcDescrConta = 0, ixOrcOrcado = 0,
      ixOrcRealizado = 0, ixOrcSaldo = 0, ixOrcPercentual = 0, ixOrcTipoOrcamento = 0, ixOrcCodEstab = 0,
      ixOrcSintFilial = 0;

  // State of the listing of a company.
  bool FTotalizadora = false;     // mode 3: a multi-branch account's lines are open
  int64_t FOldContaTotal = 0;     // mode 3: that account
  std::string FOldClassif;        // classification of the last printed line

  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  std::unique_ptr<TnClientDataSet> cdsTotalBaixo;
  std::unique_ptr<TnApelidoEstab> FApelidoEstab;
  orcamento::TTipoOrcamento FTipo;
  TnClientDataSet* cdsOrcamento = nullptr;
};

void TnRptBudgetActualPeriod::DoParamChange(TObject*, TnpqParamItem* item) {
  if (!item) return;
  TnpqPowerParam* p = P();
  TnFraControle* editor = p->EdFindFieldControl(item->Name());
  const std::string t = editor ? editor->GetAsString() : "";
  auto habilitar = [&](const std::initializer_list<const char*> nomes, bool b) {
    for (const char* n : nomes) {
      p->EdEnabledField(n, b);
      p->EdRequiredField(n, b);
    }
  };
  if (SameText(item->Name(), "pConverteMoeda")) habilitar({"pCodigoMoeda"}, t == "1");
  else if (SameText(item->Name(), "pImpSintetica")) habilitar({"pImpAnalitica", "pPularLinhaAnal"}, t != "1");
  else if (SameText(item->Name(), "pImpAnalitica")) habilitar({"pImpSintetica", "pPularLinha"}, t != "1");
  else if (SameText(item->Name(), "pListaCtaOrcZero")) habilitar({"pListaCtaReal"}, t != "1");
}

void TnRptBudgetActualPeriod::LerParametros() {
  const TnpqPowerParam* p = Report->GetParams();
  FDataInicial = DataEstrita(p, "pDataInicial");
  FFimOrcado = EndOfTheMonth(DataEstrita(p, "pDataFinal"));
  // The actual's balance brought forward is read on the day before its start.
  VerificarDiaAnterior(p, "pDataRealizadoInicial", DataEstrita(p, "pDataRealizadoInicial"));
  FQuebraGrupo = Flag("pQuebraGrupo");
  FListaOrcZero = Flag("pListaCtaOrcZero");
  FListaReal = Flag("pListaCtaReal");
  FTotalEmBaixo = Flag("pTotalEmBaixo");
  FQuebraTipoOrc = Flag("pQuebraTipoOrcamento");
  FIncluiClassif = Flag("pIncluiClassif");
  FImpFolhaInicial = Flag("pImpFolhaInicial");
  FImpressaoIndividual = Flag("pImpressaoIndividual");
  FRelFilial = StrToIntDef(Par("pRelacionarFiliais"), 0);
  if (FRelFilial < 0 || FRelFilial > 3) FRelFilial = 0;
  FImpSintetica = Flag("pImpSintetica");
  FPularLinha = Flag("pPularLinha");
  FImpAnalitica = Flag("pImpAnalitica");
  FPularLinhaAnal = Flag("pPularLinhaAnal");
  if (FImpSintetica) {
    FImpAnalitica = false;
    FPularLinhaAnal = false;
  } else if (FImpAnalitica) {
    FImpSintetica = false;
    FPularLinha = false;
  }
  const bool descrClassif = StrToInt(Par("pIncluiClassif")) == 1;

  P()->SetValues("R10", FormatDateTime("mm/yyyy", FDataInicial) + " a " + FormatDateTime("mm/yyyy", FFimOrcado));
  // The actual period by its months when it runs over whole months, else by
  // its days: the sums run from the first day to the last, and a month alone
  // would claim days the print leaves out.
  const TDateTime iniReal = StrToDateDef(Par("pDataRealizadoInicial"), 0),
                  fimReal = StrToDateDef(Par("pDataRealizadoFinal"), 0);
  const bool mesesInteiros = iniReal == StartOfTheMonth(iniReal) && DayOf(fimReal) == DayOf(EndOfTheMonth(fimReal));
  const char* formato = mesesInteiros ? "mm/yyyy" : "dd/mm/yyyy";
  P()->SetValues("R11", FormatDateTime(formato, iniReal) + " a " + FormatDateTime(formato, fimReal));
  P()->SetValues("pDescrClassif", descrClassif ? "Classificação" : "Descrição");
}

void TnRptBudgetActualPeriod::ConfigurarProvedor() {
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  item("pCodigoEstab", Trim(Par("pCodigoEstab")));
  item("pClassifConta", Trim(Par("pClassifConta")));
  item("pTipoOrcamento", Trim(Par("pCodigoTipoOrcamento")));
  item("pDataOrcamento", Par("pDataInicial"));
  item("pDataRealizadoInicial", Par("pDataRealizadoInicial"));
  item("pDataRealizadoFinal", Par("pDataRealizadoFinal"));
  item("pDataFinal", DateToStr(FFimOrcado));
  item("pRelacionarEstab", FRelFilial == 0 ? "0" : "1");
  item("pCodigoMoeda", Trim(Par("pCodigoMoeda")));
  item("pTipoConverter", Par("pConverteMoeda"));
}

void TnRptBudgetActualPeriod::Liberar() {
  if (Report) Report->OnAfterSection = nullptr;
  FTipo.Liberar();
  cdsOrcamento = nullptr;
  cdsTotalBaixo.reset();
  FProvedor.reset();
  FApelidoEstab.reset();
  FCabecalho.reset();
}

void TnRptBudgetActualPeriod::ImprimirInterno() {
  struct TFinal {
    TnRptBudgetActualPeriod* R;
    ~TFinal() { R->Liberar(); }
  } final{this};
  LerParametros();
  orcamento::VerificarMoedaConvertida(P(), "pCodigoMoeda");
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, FImpressaoIndividual, false,
                                                      FImpFolhaInicial, VarArrayOf({12, 12}), 13, -1, -1,
                                                      Trim(Par("pCodigoEstab")), "", false);
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };

  std::unique_ptr<TnClientDataSet> empresas = orcamento::ConsultarEmpresas(P());
  if (empresas->IsEmpty()) return;
  orcamento::CarregarCotacao(P(), "pCodigoMoeda", FDataInicial);
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoOrc"));
  ConfigurarProvedor();
  if (FRelFilial != 0) FApelidoEstab = std::make_unique<TnApelidoEstab>();
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FFimOrcado)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  for (empresas->First(); !empresas->Eof(); empresas->Next())
    ImprimirEmpresa(empresas->Fields(0)->AsInteger(), empresas->Fields(1)->AsString());
}

void TnRptBudgetActualPeriod::ImprimirEmpresa(int empresa, const std::string& nome) {
  FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  FProvedor->Executar();
  cdsOrcamento = FProvedor->ClientDataSet();
  if (!cdsOrcamento) return;
  cdsOrcamento->SetFiltered(false);
  cdsOrcamento->SetFilter("");
  if (cdsOrcamento->IsEmpty()) return;
  LocalizarCampos();
  cdsOrcamento->SetIndexFieldNames(FRelFilial != 0 ? "CODIGOTIPOORCAM;CLASSIFCONTA;TIPOCONTA;CONTACTB;CODIGOESTAB"
                                                   : "CODIGOTIPOORCAM;CLASSIFCONTA;TIPOCONTA;CONTACTB");
  orcamento::AvisosProvedor(Report, FProvedor.get(), empresa, nome);

  // Every company starts a page of its own.
  if (Report->PageCount() > 0 && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  FCabecalho->Executar(empresa);
  P()->SetValues("pControleCustoEmpresa", IntToStr(empresa));
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FTipo.Carregar(empresa);
  if (FRelFilial != 0) FApelidoEstab->Refresh(empresa);
  if (FTotalEmBaixo) balancetes::PrepararTotalBaixo(cdsTotalBaixo, cdsOrcamento);
  if (!FListaOrcZero && !FListaReal) RetirarRealizadoSemOrcamento();
  Listar(FImpSintetica ? TListagem::Sinteticas : FImpAnalitica ? TListagem::Analiticas : TListagem::Completa);
}

void TnRptBudgetActualPeriod::LocalizarCampos() {
  auto ix = [this](const char* n) { return cdsOrcamento->FieldByName(n)->Index(); };
  ixOrcContaCtb = ix("CONTACTB");
  ixOrcTipoConta = ix("TIPOCONTA");
  ixOrcClassifConta = ix("CLASSIFCONTA");
  ixOrcDescrConta = ix("DESCRCONTA");
  ixOrcOrcado = ix("VALORORCADO");
  ixOrcRealizado = ix("VALORREALIZADO");
  ixOrcSaldo = ix("SALDO");
  ixOrcPercentual = ix("PERCENTUAL");
  ixOrcTipoOrcamento = ix("CODIGOTIPOORCAM");
  ixOrcCodEstab = ix("CODIGOESTAB");
  ixOrcSintFilial = ix("SINTFILIAL");
}

TnRptBudgetActualPeriod::TLinha TnRptBudgetActualPeriod::Ler() const {
  const TnClientDataSet* d = cdsOrcamento;
  TLinha r;
  r.Conta = d->Fields(ixOrcContaCtb)->AsLargeInt();
  r.Sintetica = d->Fields(ixOrcTipoConta)->AsInteger() == 1;
  r.Classif = Trim(d->Fields(ixOrcClassifConta)->AsString());
  r.Descr = d->Fields(ixOrcDescrConta)->AsString();
  r.Orcado = d->Fields(ixOrcOrcado)->AsFloat();
  r.Realizado = d->Fields(ixOrcRealizado)->AsFloat();
  r.Saldo = d->Fields(ixOrcSaldo)->AsFloat();
  r.Perc = d->Fields(ixOrcPercentual)->AsFloat();
  r.Tipo = d->Fields(ixOrcTipoOrcamento)->AsInteger();
  r.Estab = d->Fields(ixOrcCodEstab)->AsInteger();
  r.Empresa = r.Estab == 0;
  r.SintFilial = d->Fields(ixOrcSintFilial)->AsInteger();
  return r;
}

// A row without budget is left out, unless the actual-only accounts are
// listed and it has an actual amount.
bool TnRptBudgetActualPeriod::ForaDoOrcamento(const TLinha& r) const {
  return !FListaOrcZero && Zero(r.Orcado) && !(FListaReal && r.Realizado > 0 && !Zero(r.Realizado));
}

// An analytic account booked without a budget (budget 0, actual above 0)
// leaves the amounts: its own row and the rows of its synthetic accounts of
// the same type (and branch, when branches are related) lose its actual
// amount, their differences with it, and their percentages are computed
// again. The synthetic rows are found by type, classification and branch.
void TnRptBudgetActualPeriod::RetirarRealizadoSemOrcamento() {
  TnClientDataSet* d = cdsOrcamento;
  using TChave = std::tuple<int, std::string, int>;
  std::map<TChave, std::vector<int>> sinteticas;
  struct TRetirar {
    int RecNo;
    TLinha Linha;
  };
  std::vector<TRetirar> retirar;
  for (d->First(); !d->Eof(); d->Next()) {
    const TLinha r = Ler();
    if (r.Sintetica) sinteticas[{r.Tipo, r.Classif, FRelFilial != 0 ? r.Estab : 0}].push_back(d->RecNo());
    else if (Zero(r.Orcado) && r.Realizado > 0 && !Zero(r.Realizado)) retirar.push_back({d->RecNo(), r});
  }
  auto reduzir = [&](int recNo, double a) {
    d->SetRecNo(recNo);
    const double orcado = d->Fields(ixOrcOrcado)->AsFloat();
    const double realizado = d->Fields(ixOrcRealizado)->AsFloat() - a;
    const double saldo = d->Fields(ixOrcSaldo)->AsFloat() - a;
    const double perc = orcado > 0 && realizado > 0 ? Nutil::RoundValor(realizado / orcado * 100, 2)
                        : realizado > 0             ? 100.0
                                                    : 0.0;
    d->Edit();
    d->Fields(ixOrcRealizado)->SetAsFloat(realizado);
    d->Fields(ixOrcSaldo)->SetAsFloat(saldo);
    d->Fields(ixOrcPercentual)->SetAsFloat(perc);
    d->Post();
  };
  for (const TRetirar& x : retirar) {
    const double a = x.Linha.Realizado;
    reduzir(x.RecNo, a);
    std::string k = x.Linha.Classif;
    while (Zhsfuncoes_u::QtdNiveis(k) > 1) {
      k = Zhsfuncoes_u::RetirarUltimoNivelClassificacao(k);
      auto it = sinteticas.find({x.Linha.Tipo, k, FRelFilial != 0 ? x.Linha.Estab : 0});
      if (it == sinteticas.end()) continue;
      for (int recNo : it->second) reduzir(recNo, a);
    }
  }
  d->First();
}

bool TnRptBudgetActualPeriod::BrancoAposTipo(TListagem listagem) const {
  switch (listagem) {
    case TListagem::Sinteticas: return !FPularLinha;
    case TListagem::Analiticas: return !FPularLinhaAnal && FRelFilial != 2 && FRelFilial != 3;
    case TListagem::Completa: return false;
  }
  return false;
}

bool TnRptBudgetActualPeriod::Decidir(TListagem listagem, const TLinha& r, TDecisao& d) {
  const int modo = FRelFilial;
  const bool comFiliais = modo == 2 || modo == 3;
  const std::string prefixo =
      FIncluiClassif ? r.Classif + "   " : std::string(std::size_t(Utf8Length(r.Classif)), ' ');
  // The branch's nickname after the description (nothing for the row of all branches).
  auto filial = [&] {
    const std::string a = FApelidoEstab ? FApelidoEstab->PegarApelidoEstab(r.Estab) : "";
    return a.empty() ? a : " " + a;
  };
  // Mode 3: the all-branches line of an account with several branches opens
  // its branch lines; a branch line of another account closes them.
  auto totalizadora = [&] {
    if (modo != 3) return;
    if (r.Empresa) {
      FTotalizadora = true;
      FOldContaTotal = r.Conta;
    } else if (FTotalizadora && r.Conta != FOldContaTotal) {
      FTotalizadora = false;
      d.BrancoAntes = true;
    }
  };
  if (ForaDoOrcamento(r)) return false;
  switch (listagem) {
    case TListagem::Sinteticas:
      if (!r.Sintetica || (modo != 0 && !r.Empresa)) return false;
      d.Guardar = r.Empresa;
      d.BrancoAntes = FPularLinha;
      d.Titulo = true;
      d.Texto = prefixo + r.Descr;
      d.Valores = !FTotalEmBaixo;
      return true;
    case TListagem::Analiticas:
      if (r.Sintetica || (modo == 1 && r.Empresa) || (modo == 3 && r.Empresa && r.SintFilial == 0)) return false;
      d.Guardar = comFiliais && r.Empresa;
      d.BrancoAntes = FPularLinhaAnal;
      if (comFiliais && r.Empresa) d.Titulo = d.BrancoAntes = true;
      totalizadora();
      d.Texto = modo == 0 ? prefixo + r.Descr
                : comFiliais && r.Empresa ? prefixo + AnsiUpperCase(r.Descr)
                                          : prefixo + r.Descr + filial();
      d.Valores = !(comFiliais && r.Empresa);
      return true;
    case TListagem::Completa:
      if ((modo != 0 && r.Sintetica && !r.Empresa) || (modo == 1 && !r.Sintetica && r.Empresa) ||
          (modo == 3 && !r.Sintetica && r.Empresa && r.SintFilial == 0))
        return false;
      d.Guardar = r.Empresa && (r.Sintetica || comFiliais);
      if (r.Sintetica) {
        d.Titulo = true;
        d.BrancoAntes = FPularLinha;
        if (modo == 3) FTotalizadora = false;
      } else {
        if (comFiliais && r.Empresa) {
          d.Titulo = true;
          d.BrancoAntes = FPularLinha;
        }
        totalizadora();
      }
      d.Texto = modo == 0                               ? prefixo + r.Descr
                : comFiliais && !r.Sintetica && r.Empresa ? prefixo + AnsiUpperCase(r.Descr)
                                                          : prefixo + r.Descr + filial();
      d.Valores = !(FTotalEmBaixo && (r.Sintetica || (comFiliais && r.Empresa)));
      return true;
  }
  return false;
}

void TnRptBudgetActualPeriod::EscreverValores(double orcado, double realizado, double saldo, double perc) {
  Nrwutilapp::FormatarValoresComParenteses(Report, "R3;p3", orcado);
  Nrwutilapp::FormatarValoresComParenteses(Report, "R4;p4", realizado);
  Nrwutilapp::FormatarValoresComParenteses(Report, "R5;p5", saldo);
  Nrwutilapp::FormatarValoresComParenteses(Report, "R6;p6", perc);
}

// One total line from the current row of the pending totals: indented by
// its key (and three more with the classification shown), "*** Total " and
// the description, upper case for an account listed with its branches
// (while the listing goes on), and its amounts as the provider gave them.
void TnRptBudgetActualPeriod::ImprimirTotal(const std::string& chave, bool& primeiro, bool final) {
  TnpqPowerParam* p = P();
  if (!primeiro) RepPrintSection(kSecaoBranco);
  primeiro = false;
  orcamento::LimparColunas(p);
  const TnClientDataSet* t = cdsTotalBaixo.get();
  const bool sintetica = t->Fields(ixOrcTipoConta)->AsInteger() == 1;
  const std::string descr = t->Fields(ixOrcDescrConta)->AsString();
  const int recuo = Utf8Length(chave) + (FIncluiClassif ? 3 : 0);
  p->SetValues("R2", std::string(std::size_t(recuo), ' ') + "*** Total " +
                         (final || sintetica ? descr : AnsiUpperCase(descr)));
  EscreverValores(t->Fields(ixOrcOrcado)->AsFloat(), t->Fields(ixOrcRealizado)->AsFloat(),
                  t->Fields(ixOrcSaldo)->AsFloat(), t->Fields(ixOrcPercentual)->AsFloat());
  if (TnpqLabel* l = Report->LabelByName("EtqDescricao")) l->Font.Style &= ~fsBold;
  RepPrintSection(kSecaoLinha);
  orcamento::LimparColunas(p);
}

// The pending totals that the row about to be listed closes (an empty
// classification closes them all), deepest first.
void TnRptBudgetActualPeriod::FecharTotais(const std::string& classifAtual, int tipoContaAtual) {
  if (!cdsTotalBaixo || cdsTotalBaixo->IsEmpty()) return;
  balancetes::ImprimirTotaisFechados(cdsTotalBaixo.get(), FOldClassif, classifAtual, tipoContaAtual, FRelFilial,
                                     ixOrcTipoConta, Impressor(false));
}

void TnRptBudgetActualPeriod::Listar(TListagem listagem) {
  TnClientDataSet* d = cdsOrcamento;
  TnpqPowerParam* p = P();
  // The analytic-only listing walks only the rows it can list (and counts
  // only them): no synthetic account, no row of all branches in mode 1 nor,
  // in mode 3, of an account kept in one branch, no row left out for its
  // budget.
  auto listavel = [&](const TLinha& r) {
    return listagem != TListagem::Analiticas ||
           (!r.Sintetica && !(FRelFilial == 1 && r.Empresa) && !(FRelFilial == 3 && r.Empresa && r.SintFilial == 0) &&
            !ForaDoOrcamento(r));
  };
  int totalRegistros = d->RecordCount();
  if (listagem == TListagem::Analiticas) {
    totalRegistros = 0;
    for (d->First(); !d->Eof(); d->Next()) totalRegistros += listavel(Ler()) ? 1 : 0;
  }
  int registro = 0;
  int tipoAnterior = -1;  // the type of the last listed line; none at a company's start
  std::string grupoAnterior;
  // Titles kept with their lines: in the full listing a synthetic account's
  // title opens the titles and lines under it; in the analytic listing a
  // company line over its branches opens its branch lines.
  const std::vector<int> titulosSeguintes =
      orcamento::TitulosSeguintes(d, listagem == TListagem::Completa && (FRelFilial == 2 || FRelFilial == 3));
  bool tituloAnterior = false;
  std::size_t linha = 0;
  for (d->First(); !d->Eof(); d->Next(), ++linha) {
    const TLinha r = Ler();
    if (!listavel(r)) continue;
    if (Report->CSLShowProgress(++registro, totalRegistros)) break;
    TDecisao dec;
    if (!Decidir(listagem, r, dec)) continue;

    // The totals this row closes (every one at another type), then the
    // group and type breaks and the type heading.
    const std::string grupo = Trim(Nrwutilapp::PegarGrupoClassif(r.Classif));
    const bool outroTipo = r.Tipo != tipoAnterior;
    if (FTotalEmBaixo) {
      FecharTotais(outroTipo ? std::string() : r.Classif, r.Sintetica ? 1 : 2);
      if (outroTipo && cdsTotalBaixo && !cdsTotalBaixo->IsEmpty()) {
        balancetes::ImprimirTotaisRestantes(cdsTotalBaixo.get(), ixOrcClassifConta, Impressor(true));
        cdsTotalBaixo->EmptyDataSet();
      }
      if (dec.Guardar) balancetes::IncluirTotalBaixo(d, cdsTotalBaixo.get());
    }
    if (outroTipo) FTipo.Encerrar();
    if (FQuebraGrupo && !grupoAnterior.empty() && grupo != grupoAnterior && !Report->CSLIsPageEnd())
      Report->SetCSLIsPageEnd(true);
    if (outroTipo && tipoAnterior != -1 && !Report->CSLIsPageEnd()) {
      if (FQuebraTipoOrc) Report->SetCSLIsPageEnd(true);
      else RepPrintSection(kSecaoBranco);
    }
    if (outroTipo) {
      const bool branco = BrancoAposTipo(listagem);
      std::vector<int> seguintes;
      if (branco) seguintes.insert(seguintes.end(), {kSecaoBranco, 1});
      if (dec.BrancoAntes) seguintes.insert(seguintes.end(), {kSecaoBranco, 1});
      // The heading keeps its first line, or the run of titles that opens
      // its lines with their first line.
      const int titulos =
          dec.Titulo && listagem != TListagem::Sinteticas ? 1 + (r.Sintetica ? titulosSeguintes[linha] : 0) : 0;
      if (titulos == 0) seguintes.insert(seguintes.end(), {kSecaoLinha, 1});
      else seguintes.insert(seguintes.end(), {kSecaoLinha, titulos + 2, kSecaoBranco, FPularLinha ? titulos : 0});
      FTipo.Imprimir(r.Tipo, seguintes);
      tituloAnterior = titulos > 0;
      if (branco) RepPrintSection(kSecaoBranco);
    }

    orcamento::LimparColunas(p);
    if (dec.BrancoAntes) RepPrintSection(kSecaoBranco);
    p->SetValues("R1", dec.Titulo ? "S" : "");
    p->SetValues("R2", dec.Texto);
    if (dec.Valores) EscreverValores(r.Orcado, r.Realizado, r.Saldo, r.Perc);
    if (TnpqLabel* l = Report->LabelByName("EtqDescricao")) {
      if (dec.Titulo) l->Font.Style |= fsBold;
      else l->Font.Style &= ~fsBold;
    }
    if (dec.Titulo && !tituloAnterior && listagem != TListagem::Sinteticas)
      orcamento::ManterTituloComLinha(Report, kSecaoLinha, kSecaoBranco, r.Sintetica ? titulosSeguintes[linha] : 0,
                                      FPularLinha);
    tituloAnterior = dec.Titulo;
    RepPrintSection(kSecaoLinha);
    if (FTotalEmBaixo) FOldClassif = r.Classif;
    grupoAnterior = grupo;
    tipoAnterior = r.Tipo;
  }
  // What is still pending, also after a cancel: from the deepest back.
  if (FTotalEmBaixo && cdsTotalBaixo && !cdsTotalBaixo->IsEmpty())
    balancetes::ImprimirTotaisRestantes(cdsTotalBaixo.get(), ixOrcClassifConta, Impressor(true));
  FTipo.Encerrar();
}

void TnRptBudgetActualPeriod::DoAfterSection(int secao) {
  if (secao != 1 || !FCabecalho) return;
  FCabecalho->ImpressaoCabecalho();
  FTipo.Continuar();
}

NRW_MAIN_BLOCK(TnRptBudgetActualPeriod)
