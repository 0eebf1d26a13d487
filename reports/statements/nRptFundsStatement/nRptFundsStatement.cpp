// Funds statement (statement of sources and uses of funds) of each company of
// the main query: the lines of the company's funds layout with the period's
// balance and, optionally, the previous period's in a second column, found
// by line type and number. Each company ends with the recognition text and
// the signatures.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/income_statement.h"
#include "reports/common/statements/layout_lines.h"

using namespace nrw;
using namespace nrw::demonstracoes;

namespace {

// The values are section numbers of the report's layout: they go straight to GetSections,
// RepPrintSection, the page header and the recognition text, so they must change together with the
// layout.
enum TSecao {
  secCabecalho = 1, secLinha = 8, secBranco = 9, secPeriodo = 11, secPeriodoLivro = 12, secTermo = 14,
  secPeriodoAnterior = 15, secDataTermo = 16
};

// Printing order of the current period's lines: classification first, then type, so a group's
// lines stay together under it. The previous period's set is indexed differently because it is
// searched and not walked.
const char* kIndiceLinhas = "CLASSIFCONTADRE;TIPOCLASSIFDRE;CLASSIFCONTA;DESCRCONTADRE;CONTADRE";

}  // namespace

// A run reads the options, builds the header and the signature control, then for each company of
// the main query runs the providers, prints the lines and closes with the recognition text and
// signatures. The members share these options and the last printed company between ImprimirInterno
// and ImprimirLinhas.
class TnRptFundsStatement : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.19.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(TDemonstracao::FundsStatement, Report->GetParams(), FOldCodigoEstab, nullptr, Param);
  }

private:
  void ImprimirLinhas(TnClientDataSet* linhas, TnClientDataSet* anteriores);
  void Var(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  std::string FOldCodigoEstab, FCodigoCont;
  int FCodigoMoeda = 0;
  bool FInclPerAnt = false, FImpContador = false, FImpSocio = false, FLivroFolha = false, FImpSintetica = false;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  // Code of the last company printed. It decides when a new page starts and when a company is
  // closed, and it changes only after that company's lines have been printed.
  int FCodigoEmpAnt = 0;
  std::string FNomeEmpAnt;
  int FTipoAssinaturaContador = 0, FTipoAssinaturaSocio = 0;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
};

void TnRptFundsStatement::ImprimirInterno() {
  TnClientDataSet* cur = DataSet;
  if (!cur || !cur->Active() || cur->IsEmpty()) return;
  TnpqPowerParam* p = Report->GetParams();
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  // Lenient read: a blank or non-numeric text gives `def`, where InteiroEstrito ends the run. It
  // suits options that have a sensible default.
  auto inteiro = [&](const char* n, int def) { return StrToIntDef(texto(n), def); };
  FCodigoCont = texto("pCodigoCont");
  const int total = cur->RecordCount();
  TField* fEmpresa = cur->FieldByName("CODIGOEMPRESA");
  TField* fNome = cur->FieldByName("NOMEEMPRESA");

  // Strict reads first: a text that is not a number or a date ends the run
  // before anything is created, with a message naming the parameter.
  const int assinSocio = InteiroEstrito(p, "pAssinSocio");
  // Both 1 and 2 ask for the partners' signatures; other numbers leave them out.
  FImpSocio = assinSocio == 1 || assinSocio == 2;
  FImpContador = InteiroEstrito(p, "pAssinCont") == 1;
  const std::string reconhecimento = p->GetValues("pImpReconhecimento");
  FLivroFolha = inteiro("pInclLivroFol", 0) == 1;
  FInclPerAnt = inteiro("pInclPeriodoAnt", 0) == 1;
  FCodigoMoeda = inteiro("pCodigoMoeda", 0);
  FTipoAssinaturaContador = inteiro("pGerarAssinaturaContador", 0);
  FTipoAssinaturaSocio = inteiro("pGerarAssinaturaSocio", 0);
  const bool incluirLogo = InteiroEstrito(p, "pIncluirLogo") == 1;
  const bool frenteVerso = InteiroEstrito(p, "pFrenteVerso") == 1;
  const bool livroCabecalho = InteiroEstrito(p, "pInclLivroFol") == 1;
  FImpSintetica = InteiroEstrito(p, "pImpSintetica") == 1;
  const TDateTime dataInicial = DataEstrita(p, "pDataInicial");
  const TDateTime dataFinal = DataEstrita(p, "pDataFinal");
  // The companies of the main query within the typed interval.
  const std::vector<Nctbsfuncoes_u::TnFaixa> faixas = Nctbsfuncoes_u::LerIntervaloNumerico(texto("pCodigoEmpresa"));

  // The previous period's dates are read strictly only when its column is asked for, so they may
  // stay blank otherwise.
  if (FInclPerAnt)
    VerificarPeriodoAnterior(DataEstrita(p, "pDataInicialPerAnt"), DataEstrita(p, "pDataFinalPerAnt"), dataInicial);
  // A negative `left` or `width` keeps the label's own value, and a label the layout lacks is
  // passed over.
  auto posicionar = [&](const char* nome, int left, int width, bool visivel) {
    if (TnpqLabel* l = Report->LabelByName(nome)) {
      if (left >= 0) l->Left = left;
      if (width >= 0) l->Width = width;
      l->Visible = visivel;
    }
  };
  posicionar("pPeriodoAtual", -1, -1, !FInclPerAnt);
  posicionar("pPeriodoLogoAtual", -1, -1, !FInclPerAnt);
  posicionar("pSaldoContaDOARAnt", -1, -1, FInclPerAnt);
  posicionar("pP2", -1, -1, FInclPerAnt);
  // The amount's closing parenthesis stands right at its column's edge.
  posicionar("pDescriContaDOAR", 0, FInclPerAnt ? 416 : 566, true);
  // With the second column on, the amount and its parenthesis both move 150 to the left (572 to
  // 422, 708 to 558) and the description narrows by the same 150 (566 to 416). The gap of 6
  // between description and amount therefore stays the same, and these numbers must be changed
  // together.
  posicionar("pSaldoContaDOAR", FInclPerAnt ? 422 : 572, -1, true);
  posicionar("pP1", FInclPerAnt ? 558 : 708, -1, true);

  Var("pValoresExpressos", TextoValoresExpressos(Report->GetParams(), FCodigoMoeda));
  AvisarCodigosInexistentes(Report);
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, incluirLogo, livroCabecalho, inteiro("pImpressaoIndividual", 1) == 1, frenteVerso,
      inteiro("pImpFolhaInicial", 1) == 1, VarArrayOf({secPeriodo, secPeriodo, secPeriodoLivro, secPeriodoLivro}), -1,
      inteiro("pNumeroFolha", 2), inteiro("pNumeroLivro", 1), texto("pCodigoEstab"), "Etiqueta8;Etiqueta1", false);
  TnHandlersDemonstracao handlers(Report);
  // The page header's own objects first, then the header sections and the
  // column titles under them.
  handlers.InstalarDepois([this](int secao) {
    // The callback is called with the number of the section concerned, so it must leave at once
    // for sections other than the page header; otherwise the headings would be repeated among the
    // lines. It uses FCabecalho, which is why that object is created before the callback is
    // installed.
    if (secao != secCabecalho) return;
    for (const char* n : {"Etiqueta12", "Etiqueta11"})
      if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = !FInclPerAnt;
    FCabecalho->ImpressaoCabecalho();
    if (FInclPerAnt) Report->RepPrintSection(secPeriodoAnterior);
  });
  Report->MsgConfigurar({"Mensagem"});
  const bool reportFor = p->GetValues("ReportFor") == "1";
  // The typed band height counts only when ReportFor is 1; otherwise the line and blank sections
  // both get 16.
  const int banda = reportFor ? inteiro("pTamanhoBanda", 16) : 16;
  if (reportFor && inteiro("pTamanhoBanda", 0) < 16) Report->MsgMensagem(1, kMsgBanda);
  for (int s : {secLinha, secBranco})
    if (TnpqSection* sec = Report->GetSections(s)) sec->Height = banda;

  const std::string estab = p->GetValues("pCodigoEstab");
  // Each provider is created once with its period, branch, filter, language and currency; inside
  // the loop only the company changes. The second differs from the first in its dates alone, which
  // makes the two columns comparable.
  std::unique_ptr<TnDMPowerParam> provedor(CriarProvedorDemonstracao(
      Report, 2, p->GetValues("pDataInicial"), p->GetValues("pDataFinal"), estab, p->GetValues("pFiltroOrigemLcto"),
      p->GetValues("pCodigoIdioma"), p->GetValues("pCodigoMoeda")));
  std::unique_ptr<TnDMPowerParam> provedorAnt;
  if (FInclPerAnt)
    provedorAnt.reset(CriarProvedorDemonstracao(Report, 2, p->GetValues("pDataInicialPerAnt"),
                                                p->GetValues("pDataFinalPerAnt"), estab, p->GetValues("pFiltroOrigemLcto"),
                                                p->GetValues("pCodigoIdioma"), p->GetValues("pCodigoMoeda")));
  AvisarFiltrosAtivos(Report, dataFinal, p->GetValues("pFiltroOrigemLcto"));
  TDadosAssinatura dados;
  dados.AssinCont = FImpContador;
  dados.CodigoCont = FCodigoCont;
  dados.TipoAssinaturaContador = FTipoAssinaturaContador;
  dados.TipoAssinaturaSocio = FTipoAssinaturaSocio;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(
      PreencherParamsAssinatura(TDemonstracao::FundsStatement, Report, dados));

  // Releases the header and the signature control on every way out, an exception included. They
  // are members and would otherwise outlive the run that built them.
  struct TLiberar {
    TnRptFundsStatement* S;
    ~TLiberar() {
      S->FCabecalho.reset();
      S->FControleAssinatura.reset();
    }
  } liberar{this};

  int n = 0;
  cur->First();
  while (!cur->Eof()) {
    if (Report->CSLShowProgress(++n, total)) break;
    const int empresa = fEmpresa->AsInteger();
    // An empty interval takes every company. The row must be advanced before `continue`, since the
    // loop has no step of its own.
    if (!faixas.empty() && !Nctbsfuncoes_u::FaixaContem(faixas, empresa)) {
      cur->Next();
      continue;
    }
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    // Both periods are calculated for the same company before a line is printed; without the
    // comparison the second pointer is null and is skipped.
    for (TnDMPowerParam* dm : {provedor.get(), provedorAnt.get()}) {
      if (!dm) continue;
      dm->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
      dm->Executar();
    }
    TnClientDataSet* linhas = provedor->FindComponent("cdsDRE");
    TnClientDataSet* anteriores = provedorAnt ? provedorAnt->FindComponent("cdsDRE") : nullptr;
    // LocalizarLinhaAnterior looks lines up by type and number, and this index holds the same two
    // fields in that order.
    if (anteriores) anteriores->SetIndexFieldNames("TIPOCLASSIFDRE;CONTADRE");
    // A company without lines gets no page, and FCodigoEmpAnt keeps the company printed before it.
    if (linhas->IsEmpty()) {
      cur->Next();
      continue;
    }
    linhas->SetIndexFieldNames(kIndiceLinhas);
    // Each company prints its statement on pages of its own; a company's
    // second row goes on under its first.
    if (empresa != FCodigoEmpAnt) IniciarPaginaEmpresa(Report, *FCabecalho, empresa);
    ImprimirLinhas(linhas, anteriores);
    // Code and name are kept before Next, because afterwards the fields show the following row
    // while the signatures still need this company.
    FCodigoEmpAnt = empresa;
    FNomeEmpAnt = fNome->AsString();
    cur->Next();
    // Eof is tested first, as there is no row to compare after the last one. With rows of
    // companies 5, 5 and 8, the closing text comes after the second 5 and after the 8.
    if (cur->Eof() || fEmpresa->AsInteger() != FCodigoEmpAnt) {
      FCabecalho->ImprimeReconhecimento(reconhecimento, secBranco, secTermo, secDataTermo, p->GetValues("pDataFinal"),
                                        true, false, 0, "MemoRec", "DataRec");
      if (FImpSocio || FImpContador)
        demonstracoes::ImprimirAssinaturasEmpresa(*FControleAssinatura, {FCodigoEmpAnt, FNomeEmpAnt});
    }
  }
}

void TnRptFundsStatement::ImprimirLinhas(TnClientDataSet* linhas, TnClientDataSet* anteriores) {
  TnpqPowerParam* vars = Report->GetParams();
  TField* fClassif = linhas->FieldByName("CLASSIFCONTADRE");
  TField* fDescr = linhas->FieldByName("DESCRCONTADRE");
  TField* fTipo = linhas->FieldByName("TIPOCLASSIFDRE");
  TField* fConta = linhas->FieldByName("CONTADRE");
  TField* fSaldo = linhas->FieldByName("SALDOATUAL");
  TField* fRegra = linhas->FieldByName("IMPRIMIRCONTADRE");
  const bool pularLinha = vars->GetValues("pPularLinha") == "1";
  // A null amount counts as zero, so the print rule can judge it like any other.
  auto valor = [](TField* f) { return f->IsNull() ? 0.0 : f->AsFloat(); };
  const int total = linhas->RecordCount();
  int n = 0;
  for (linhas->First(); !linhas->Eof(); linhas->Next()) {
    if (Report->CSLShowProgress(++n, total)) break;
    const int tipo = fTipo->AsInteger();
    // With FImpSintetica on, lines of type 2 are dropped before they touch the layout variables.
    if (FImpSintetica && tipo == 2) continue;
    for (const char* v : {"pP1", "pP2", "pSaldoContaDOAR", "pSaldoContaDOARAnt"}) Var(v, "");
    const std::string classif = fClassif->AsString();
    const bool primeiroNivel = Zhsfuncoes_u::QtdNiveis(classif) == 1;
    Var("pDescriContaDOAR", TextoLinhaLayout(classif, fDescr->AsString(), FLivroFolha && primeiroNivel));
    const int regra = fRegra->AsInteger();
    bool imprime = false;
    // "0,00" stays in a column unless the print rule accepts its amount, and one accepted column
    // is enough to print the line. If the current amount is refused and the previous one accepted,
    // the line shows "0,00" beside the previous amount.
    Var("pSaldoContaDOARAnt", "0,00");
    // FInclPerAnt is tested first because `anteriores` is null without the comparison. A line not
    // found in the previous period keeps "0,00".
    if (FInclPerAnt && LocalizarLinhaAnterior(anteriores, tipo, fConta->AsInteger())) {
      const double ant = valor(anteriores->FieldByName("SALDOATUAL"));
      if (RegraImprimeSaldo(regra, ant)) {
        imprime = true;
        Var("pSaldoContaDOARAnt", FormatarValorParentesesOrigens(vars, ant, 2));
      }
    }
    Var("pSaldoContaDOAR", "0,00");
    if (RegraImprimeSaldo(regra, valor(fSaldo))) {
      imprime = true;
      Var("pSaldoContaDOAR", FormatarValorParentesesOrigens(vars, valor(fSaldo), 1));
    }
    if (!imprime) continue;
    // The blank line comes after the test above, so a suppressed line of type 1 leaves no gap
    // behind.
    if (pularLinha && tipo == 1) Report->RepPrintSection(secBranco);
    std::vector<std::string> etiquetas;
    etiquetas.reserve(3);
    etiquetas.emplace_back("pDescriContaDOAR");
    etiquetas.emplace_back("pSaldoContaDOAR");
    if (FInclPerAnt) etiquetas.emplace_back("pSaldoContaDOARAnt");
    // The style is set for each printed line, on or off, because the labels are shared by all
    // lines and bold from a first-level line would otherwise carry on to the next.
    EstiloNegrito(Report, etiquetas, FLivroFolha && primeiroNivel);
    Report->RepPrintSection(secLinha);
  }
}

NRW_MAIN_BLOCK(TnRptFundsStatement)
