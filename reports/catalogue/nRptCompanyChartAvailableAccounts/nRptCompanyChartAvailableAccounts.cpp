// Available account numbers: for each company of the report's main query, the
// reduced account codes of a range that the company's chart does not use yet,
// printed as running text wrapped to the width of the label "etiTexto":
// one list under "Grupo Geral", one list per account group under the group's
// root account, or one list without heading.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/cabecalho.h"
#include "host/report/paramread.h"

using namespace nrw;

namespace {

// Most codes one run lists per company: a wider range would fill thousands of
// pages with numbers nobody reads, so the run stops with a message instead.
constexpr int64_t kMaxNumerosFaixa = 100000;

std::string FormatarQtde(int64_t n) { return FormatFloat("#,##0", double(n)); }

}  // namespace

class TnRptCompanyChartAvailableAccounts : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.22.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

 private:
  void DoAfterSection(TObject* sender, int section);
  void CarregarContasUtilizadas();
  void CarregarContasTitulo();
  void GerarContasDisponiveis();
  void ImprimirContasDisponiveis();
  void ImprimirLista(const std::string& lista);
  void ImprimirLinhaEmBranco();
  void ImprimirGrupo(const std::string& titulo);

  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::vector<std::string> FStrLista;
  TnpqLabel* FEtqTexto = nullptr;
  int ixContaCtb = -1, ixClassifConta = -1;
  int ixCP_DescrConta = -1;
  int ixCD_ContaCtb = -1, ixCD_Grupo = -1;
  int FNumeracaoInicial = 0, FNumeracaoFinal = 0;
  int FTipoNumeracao = 0;
  int FCodigoEmpresa = 0;
  TnClientDataSet* curContaTitulo = nullptr;
  TnClientDataSet* curContaCtb = nullptr;
  std::unique_ptr<TnClientDataSet> cdsContaDisp;
};

// After the page header: the header object's lines (the engine then
// repeats the heading of a group whose list goes on).
void TnRptCompanyChartAvailableAccounts::DoAfterSection(TObject*, int section) {
  if (section != 1) return;
  if (FCabecalho) FCabecalho->ImpressaoCabecalho();
}

void TnRptCompanyChartAvailableAccounts::ImprimirInterno() {
  // 1. No company: nothing at all.
  if (!DataSet || DataSet->IsEmpty()) return;

  // 2. The range and the layout; the range is checked before anything prints.
  const int total = DataSet->RecordCount();
  int contador = 0;
  FTipoNumeracao = StrToIntDef(RepParam("pTipoNumeracao"), 0);
  FNumeracaoInicial = StrToIntDef(RepParam("pNumeracaoInicial"), 0);
  FNumeracaoFinal = StrToIntDef(RepParam("pNumeracaoFinal"), 0);
  // Both refusals name the final number and quote the initial one beside it.
  const std::string inicial = ParametroCitado(Report->GetParams(), "pNumeracaoInicial");
  if (FNumeracaoFinal < FNumeracaoInicial)
    RecusarParametro(Report->GetParams(), "pNumeracaoFinal", RepParam("pNumeracaoFinal"),
                     "A numeração final (" + IntToStr(FNumeracaoFinal) +
                         ") não pode ser menor que a numeração inicial (" + IntToStr(FNumeracaoInicial) + "), " +
                         inicial + ".");
  const int64_t numeros = int64_t(FNumeracaoFinal) - int64_t(FNumeracaoInicial) + 1;
  if (numeros > kMaxNumerosFaixa)
    RecusarParametro(Report->GetParams(), "pNumeracaoFinal", RepParam("pNumeracaoFinal"),
                     "A faixa de " + IntToStr(FNumeracaoInicial) + " a " + IntToStr(FNumeracaoFinal) + " (" + inicial +
                         ") tem " + FormatarQtde(numeros) + " números; o relatório lista no máximo " +
                         FormatarQtde(kMaxNumerosFaixa) + " números por vez. Informe uma faixa menor.");

  // 3. Header object, after-section handler, the label the lists wrap to.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, false, false, false, VarArrayOf({8, 8}), -1,
                                                      1, 1, "", "", false);
  Report->OnAfterSection = [this](TObject* sender, int section) { DoAfterSection(sender, section); };
  // 4-5. One company after the other; everything made here is released however the run ends.
  struct TLiberar {
    TnRptCompanyChartAvailableAccounts* Self;
    ~TLiberar() {
      Self->FCabecalho.reset();
      Self->cdsContaDisp.reset();
      Self->FStrLista.clear();
      Nutildb::DestruirSQL(Self->curContaTitulo);
      Nutildb::DestruirSQL(Self->curContaCtb);
      Self->Report->OnAfterSection = nullptr;
    }
  } liberar{this};
  FStrLista.clear();
  FEtqTexto = Report->LabelByName("etiTexto");
  if (!FEtqTexto)
    throw Exception("O relatório '" + Report->Definition().Module + "' não tem o objeto de texto 'etiTexto'.");

  TField* fldEmpresa = DataSet->FieldByName("CodigoEmpresa");
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    FCodigoEmpresa = fldEmpresa->AsInteger();
    FCabecalho->Executar(FCodigoEmpresa);
    CarregarContasUtilizadas();
    CarregarContasTitulo();
    GerarContasDisponiveis();
    ImprimirContasDisponiveis();
    ++contador;
    Report->CSLShowProgress(contador, total);  // a cancel is not honoured here
  }
}

// The company's codes inside the range, ascending.
void TnRptCompanyChartAvailableAccounts::CarregarContasUtilizadas() {
  const Variant valores = VarArrayOf({FCodigoEmpresa, FNumeracaoInicial, FNumeracaoFinal});
  if (!curContaCtb) {
    curContaCtb = Nutildb::ExecutarSQL(
        "select CONTACTB ,CLASSIFCONTA from PLANOESPEC where CODIGOEMPRESA = :CodigoEmpresa and CONTACTB between "
        ":NumIni and :NumFim ",
        valores, true, true, -1, "", nullptr, true);
    curContaCtb->SetIndexFieldNames("CONTACTB");
    ixContaCtb = curContaCtb->FieldByName("CONTACTB")->Index();
    ixClassifConta = curContaCtb->FieldByName("CLASSIFCONTA")->Index();
  } else {
    Nutildb::RefreshSQL(curContaCtb, valores, true);
  }
}

// The company's group root accounts (classification of one digit), by classification.
void TnRptCompanyChartAvailableAccounts::CarregarContasTitulo() {
  if (!curContaTitulo) {
    curContaTitulo = Nutildb::ExecutarSQL(
        "select CLASSIFCONTA ,DESCRCONTA from PLANOESPEC where CODIGOEMPRESA = :CodigoEmpresa and CLASSIFCONTA in "
        "('1', '2', '3', '4', '5', '6', '7', '8', '9')",
        Variant(FCodigoEmpresa), true, true, -1, "", nullptr, true);
    curContaTitulo->SetIndexFieldNames("CLASSIFCONTA");
    ixCP_DescrConta = curContaTitulo->FieldByName("DESCRCONTA")->Index();
  } else {
    Nutildb::RefreshSQL(curContaTitulo, Variant(FCodigoEmpresa), true);
  }
}

// The free codes of the range, each with the group (first character of the
// classification) of the used code just below it; codes below the first used
// code take its group, and a range without used codes is free with no group.
void TnRptCompanyChartAvailableAccounts::GerarContasDisponiveis() {
  if (!cdsContaDisp) {
    cdsContaDisp = std::make_unique<TnClientDataSet>();
    cdsContaDisp->FieldDefs().Add("CONTACTB", ftFloat);
    cdsContaDisp->FieldDefs().Add("GRUPO", ftString, 1);
    cdsContaDisp->CreateDataSet();
    cdsContaDisp->SetLogChanges(false);
    ixCD_ContaCtb = cdsContaDisp->FieldByName("CONTACTB")->Index();
    ixCD_Grupo = cdsContaDisp->FieldByName("GRUPO")->Index();
  }
  // Rows go in unsorted and are sorted once afterwards.
  cdsContaDisp->SetIndexFieldNames("");
  cdsContaDisp->EmptyDataSet();

  auto grupoDe = [this]() {
    const std::string classif = curContaCtb->Fields(ixClassifConta)->AsString();
    return classif.empty() ? std::string() : Copy(classif, 1, 1);
  };
  auto inserir = [this](int64_t de, int64_t ate, const std::string& grupo) {
    for (int64_t n = de; n <= ate; ++n) cdsContaDisp->AppendRecord({Variant(double(n)), Variant(grupo)});
  };

  int64_t anterior = int64_t(FNumeracaoInicial) - 1;
  curContaCtb->First();
  std::string grupo = curContaCtb->Eof() ? std::string() : grupoDe();
  for (; !curContaCtb->Eof(); curContaCtb->Next()) {
    const int64_t conta = curContaCtb->Fields(ixContaCtb)->AsLargeInt();
    if (conta - anterior > 1) inserir(anterior + 1, conta - 1, grupo);
    anterior = conta;
    grupo = grupoDe();
  }
  if (FNumeracaoFinal > anterior) inserir(anterior + 1, FNumeracaoFinal, grupo);

  cdsContaDisp->SetIndexFieldNames(FTipoNumeracao == 1 ? "GRUPO;CONTACTB" : "CONTACTB");
}

void TnRptCompanyChartAvailableAccounts::ImprimirContasDisponiveis() {
  // 1. Nothing free: nothing printed for this company, no page end either.
  if (cdsContaDisp->IsEmpty()) return;
  // 2. One general list.
  if (FTipoNumeracao == 0) ImprimirGrupo("Grupo Geral");
  // 3. The codes in order; per group under its root account when asked.
  TField* fConta = cdsContaDisp->Fields(ixCD_ContaCtb);
  TField* fGrupo = cdsContaDisp->Fields(ixCD_Grupo);
  std::string grupoAtual;
  std::string lista;
  for (cdsContaDisp->First(); !cdsContaDisp->Eof(); cdsContaDisp->Next()) {
    const std::string grupo = fGrupo->AsString();
    if (FTipoNumeracao == 1 && grupo != grupoAtual && curContaTitulo->FindKey({Variant(grupo)})) {
      // Codes gathered so far are printed before the next heading, also when
      // they belong to a group without root account (no heading of their own).
      if (!lista.empty()) {
        ImprimirLista(lista);
        Report->FecharGrupos();
        ImprimirLinhaEmBranco();
      }
      ImprimirGrupo(grupo + " - " + curContaTitulo->Fields(ixCP_DescrConta)->AsString());
      grupoAtual = grupo;
      lista.clear();
    }
    lista += ", " + IntToStr(int64_t(fConta->AsFloat()));
  }
  // 4. The last list; every company with free codes ends its page.
  ImprimirLista(lista);
  Report->FecharGrupos();
  if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
}

// A group's heading (section 10) and the blank line under it: a group the
// engine keeps (on one page when its list fits one, the heading with room
// for the blank line and the list's first line, repeated on a page that
// opens inside the list).
void TnRptCompanyChartAvailableAccounts::ImprimirGrupo(const std::string& titulo) {
  RepParam("pTexto", titulo);
  Report->AbrirGrupo(1, {10, "pTexto", titulo, {10, 1, 9, 2}});
  RepPrintSection(10);
  ImprimirLinhaEmBranco();
}

// One list: its text without the leading ", ", wrapped to the label's width,
// one section 9 per line.
void TnRptCompanyChartAvailableAccounts::ImprimirLista(const std::string& lista) {
  FStrLista.clear();
  FStrLista.push_back(lista.size() >= 2 ? lista.substr(2) : std::string());
  Report->WrapText(FStrLista, FEtqTexto, true, true);
  for (const std::string& linha : FStrLista) {
    RepParam("pTexto", linha);
    RepPrintSection(9);
  }
}

// A blank line, only when it fits: it never starts a page.
void TnRptCompanyChartAvailableAccounts::ImprimirLinhaEmBranco() {
  RepParam("pTexto", "");
  if (Report->NativeCanPrintSection(9)) RepPrintSection(9);
}

NRW_MAIN_BLOCK(TnRptCompanyChartAvailableAccounts)
