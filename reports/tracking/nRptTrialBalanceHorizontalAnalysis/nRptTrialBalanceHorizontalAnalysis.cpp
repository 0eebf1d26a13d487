// Trial balance analysis: for each company of the main query the accounts
// of the chart (optionally per branch, with the branches' nicknames) with
// their balance at the end of each of the three period columns, or their
// movement in each column, and the percentage of each column (horizontal:
// against the first column; vertical: against the group's line), in
// classification order, with a page per group on request, the graphic
// layout's stripes and the recognition text closing each company. The
// balances come from the balance provider, three runs per company.
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/baseanalisedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/progresso.h"
#include "reports/common/books/routines.h"
#include "reports/common/statements/frame.h"
#include "reports/common/tracking/analysis_setup.h"
#include "reports/common/trial_balances/lines.h"

using namespace nrw;

// Compares account balances or movements over successive period columns for each company and
// prints them as one line per account, or per account and branch. ImprimirInterno binds the cursor
// fields, reads the parameters, sets the period, calls Preparar and then hands each company to
// ImprimirEmpresa. There the provider runs once per column, LinhaOmitida filters its rows, and the
// kept values are merged into the shared cursor CursorDeDados. Once every column is in, the cursor
// is re-sorted by classification, totalled and printed by ImprimirCursor. The provider's dataset
// and its field pointers are bound once in Preparar and reused by each run, so Preparar must come
// first.
class TnRptTrialBalanceHorizontalAnalysis : public TnrwBaseAnaliseDll {
public:
  using TnrwBaseAnaliseDll::TnrwBaseAnaliseDll;
  ~TnRptTrialBalanceHorizontalAnalysis() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.38.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    analise::DoParamChange(analise::TFormAnalise::Balancete, this, FOldCodEmpAtiva, nullptr, Param);
  }
  void DoParamExit(TObject*, TnpqParamItem* Param) override { analise::DoParamExit(this, Param); }
  void CriarCursorDeDados(TnClientDataSet* cursor) override;

private:
  void LerParametros();
  void Preparar();
  void ImprimirEmpresa(int linha);
  bool LinhaOmitida();
  void ImprimirCursor();
  void PreencherPagina();
  void LimparVariaveisLinha();
  void ImprimirColunas();
  void DoAfterSection(int secao);
  void Liberar() noexcept;
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  // Kept in the object because analise::DoParamChange receives it again at each parameter change.
  std::string FOldCodEmpAtiva;

  // parameters
  TDateTime FDataFinalRel = 0;
  std::string FFiltroOrigemLcto, FImpReconhecimento, FCodigoEstab, FClassifConta, FClassifContaExc;
  // FModoFiliais: 0 prints no branches; 1 prints detail accounts by branch without their company
  // line; 2 and 3 can put a bold company line above the branch lines, and 3 also sets off what
  // follows such a group with a blank line. FTipoBalancete: 1 compares current balances, while
  // other values compare movements.
  int FImpNivel = 0, FModoFiliais = 0, FNumeroLivro = 1, FNumeroFolha = 1, FTamanhoBanda = 16, FTipoBalancete = 0;
  bool FQuebraGrupo = false, FImpSintetica = false, FPularLinha = false, FInclLivroFol = false, FFrenteVerso = false,
       FImpLogotipo = false, FImpressaoIndividual = false, FReportFor = false, FGrafico = false,
       FDetCliFornec = false;
  // Held as text because it goes to the provider as typed, while LinhaOmitida reads it as a number
  // for balances and as a flag for movements.
  std::string FImpSaldoZero;
  // Name of the provider column that is summed, which is also passed to the zero-balance test.
  // LerParametros sets it and Preparar binds fValor from it.
  std::string FColunaValor;

  // objects of the run
  balancetes::TPaginaBalancete FPagina{&Report, balancetes::ConfigPaginaA()};
  std::unique_ptr<TnFraProgresso> FProgresso;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  std::unique_ptr<TnApelidoEstab> FApelidos;
  std::unique_ptr<TnClientDataSet> cdsGruposOmitir;
  // Accounts left out while FDetCliFornec is off. The list belongs to one company, so it is
  // refilled from the company number before rows are tested.
  std::vector<std::string> lstClienteFornec;
  TnClientDataSet* nClientDataSet = nullptr;  // the provider's result (owned by it)
  TnClientDataSet* FCopia = nullptr;          // the zero-balance test's copy of one run
  // True once a line of the current company has printed; the recognition text and the closing
  // section 16 depend on it.
  bool FImprimeRec = false;
  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1;

  // provider fields
  TField *fConta = nullptr, *fClassif = nullptr, *fTipo = nullptr, *fDescr = nullptr, *fEstab = nullptr,
         *fSemSaldoMov = nullptr, *fSintFilial = nullptr, *fValor = nullptr;
  // cursor fields
  TField *cEstab = nullptr, *cConta = nullptr, *cDescr = nullptr, *cTipo = nullptr, *cClassif = nullptr;
};

// Defines what identifies a line: account, branch, description, type and classification. The
// figures of the columns are not added here; they are reached through SomarValorColuna and
// PegarValorColuna.
void TnRptTrialBalanceHorizontalAnalysis::CriarCursorDeDados(TnClientDataSet* cursor) {
  TFieldDefs& d = cursor->FieldDefs();
  d.Add("CodigoEstab", ftSmallint);
  d.Add("ContaCtb", ftInteger);
  d.Add("DESCRCONTA", ftString, 50);
  d.Add("TipoConta", ftSmallint);
  d.Add("ClassifConta", ftString, 30);
}

// ---- line routines --------------------------------------------------------------

void TnRptTrialBalanceHorizontalAnalysis::LimparVariaveisLinha() {
  // Blanks the value and percentage variables of each column, such as C2, p2, D2 and q2 for column
  // 2, and then R1 to R15, so a variable not set for the next row cannot carry over.
  for (int k = 1; k <= kColunas; ++k)
    for (const char* v : {"C", "p", "D", "q"}) Par(v + IntToStr(k), "");
  for (int i = 1; i <= 15; ++i) Par("R" + IntToStr(i), "");
}

void TnRptTrialBalanceHorizontalAnalysis::ImprimirColunas() {
  TnpqPowerParam* p = Report->GetParams();
  for (int k = 1; k <= kColunas; ++k) {
    const std::string n = IntToStr(k);
    const double v = PegarValorColuna(k), pc = PegarPercentualColuna(k);
    // Column 2, for example, writes its value to C2 and p2 and its percentage to D2 and q2.
    analise::EscreverValor(p, "C" + n, "p" + n, v, analise::Negativo(v));
    analise::EscreverValor(p, "D" + n, "q" + n, pc, analise::Negativo(pc));
    // Must follow the write above: a percentage with no base replaces what was just written to the
    // same two variables.
    if (PercentualSemBase(k)) analise::EscreverSemValor(p, "D" + n, "q" + n);
  }
}

// Blank lines to the foot of the page while two closing sections still fit
// (and, in the graphic layout, while the line test before the blank line
// passes, so that no blank line opens a page of its own).
void TnRptTrialBalanceHorizontalAnalysis::PreencherPagina() {
  // Nothing to fill before the first page exists or when the current page is already marked as
  // ended.
  if (Report->PageCount() == 0 || Report->CSLIsPageEnd()) return;
  const int pagina = Report->PageCount();
  while (Report->NativeCanPrintSection(std::vector<int>{16, 2}) &&
         (!FGrafico || Report->NativeCanPrintSection(FPagina.ParDaSecao(11)))) {
    RepPrintSection(11);
    // A changed page count means the blank line went to a new page, so filling stops at once
    // instead of running on down that page.
    if (Report->PageCount() != pagina || Report->CSLIsPageEnd()) break;
  }
}

void TnRptTrialBalanceHorizontalAnalysis::DoAfterSection(int secao) {
  // Section 1 alone triggers the column captions and the page heading. The captions E1 onward are
  // set before the heading is printed.
  if (secao != 1) return;
  for (int k = 1; k <= kColunas; ++k) Par("E" + IntToStr(k), PegarDescricaoColuna(k));
  // The event is attached in Preparar before FCabecalho exists, and Liberar destroys the heading
  // again, hence the test.
  if (FCabecalho) FCabecalho->ImpressaoCabecalho();
}

// ---- run ----------------------------------------------------------------------

void TnRptTrialBalanceHorizontalAnalysis::LerParametros() {
  // Blank or non-numeric text gives the default. A flag is on just for the value 1, so 2 or text
  // counts as off.
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(RepParam(n)), padrao); };
  auto flag = [&](const char* n) { return inteiro(n, 0) == 1; };
  FDataFinalRel = StrToDateDef(Trim(RepParam("pDataFinal")), 0);
  FFiltroOrigemLcto = Trim(RepParam("pFiltroOrigemLcto"));
  FImpReconhecimento = Trim(RepParam("pImpReconhecimento"));
  FCodigoEstab = Trim(RepParam("pCodigoEstab"));
  FClassifConta = Trim(RepParam("pClassifConta"));
  FClassifContaExc = Trim(RepParam("pClassifContaExc"));
  // A malformed group list ends the run before anything prints, naming the parameter.
  VerificarGruposClassif(Report->GetParams(), "pClassifContaExc");
  FImpNivel = inteiro("pImpNivel", 0);
  FModoFiliais = inteiro("pRelacionarFiliais", 0);
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
  FTipoBalancete = inteiro("pTipoBalancete", 0);
  FQuebraGrupo = flag("pQuebraGrupo");
  FImpSintetica = flag("pImpSintetica");
  FPularLinha = flag("pPularLinha");
  FInclLivroFol = flag("pInclLivroFol");
  FFrenteVerso = flag("pFrenteVerso");
  FImpLogotipo = flag("pImpLogotipo");
  FImpressaoIndividual = flag("pImpressaoIndividual");
  FReportFor = flag("ReportFor");
  FGrafico = flag("pImprimirGrafico");
  FDetCliFornec = flag("pDetCliFornec");
  FImpSaldoZero = Trim(RepParam("pImpSaldoZero"));
  // Type 0 also takes the movement column, although Preparar then puts no "Movimento" before the
  // period label.
  FColunaValor = FTipoBalancete == 1 ? "SALDOATUAL" : "MOVIMENTO";
}

void TnRptTrialBalanceHorizontalAnalysis::Preparar() {
  const std::string valores = FTipoBalancete == 1 ? "Saldo " : FTipoBalancete == 2 ? "Movimento " : "";
  Par("pTipoMovim", valores + GetLabelPeriodo());
  Par("pTipoAnaliseDescr", GetLabelTipoAnalise());
  FProgresso = std::make_unique<TnFraProgresso>();
  FProgresso->MostrarMultiplo(Report);
  Report->MsgConfigurar({"Mensagem"});
  FPagina.Grafico = FGrafico;
  FPagina.TamanhoBanda = FTamanhoBanda;
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->OnBeforeSection = [this](TObject*, int s) { FPagina.DoBeforeSection(s); };
  Par("pDescrClassif", "Classificação");
  // The band height is adjustable just with ReportFor on; otherwise the height copied into FPagina
  // above is overridden with 16, so the section and the page arithmetic agree.
  if (FReportFor) {
    if (FTamanhoBanda < 16) Report->MsgMensagem(1, demonstracoes::kMsgBanda);
    if (TnpqSection* s = Report->GetSections(10)) s->Height = FTamanhoBanda;
    Nrwutilapp::AjustarSectionsHeigth(Report, {10, 11}, FTamanhoBanda, FGrafico);
  } else {
    if (TnpqSection* s = Report->GetSections(10)) s->Height = 16;
    FPagina.TamanhoBanda = 16;
  }
  demonstracoes::PreencherUsuarioEMoeda(Report, StrToIntDef(Trim(RepParam("pCodigoMoeda")), 0));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, FImpLogotipo, FInclLivroFol, FImpressaoIndividual,
                                                      FFrenteVerso, true, VarArrayOf({8, 8}), 9, FNumeroFolha,
                                                      FNumeroLivro, FCodigoEstab, "", false);
  // The parameters set here hold for the whole run. The company and the two dates are missing on
  // purpose: ImprimirEmpresa sets them before each execution.
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  item("pContaCtb", "");
  item("pClassifConta", FClassifConta);
  item("pCodigoHistCtb", "");
  item("pFiltroOrigemLcto", FFiltroOrigemLcto);
  // The provider is told just whether branches are wanted; modes 1, 2 and 3 all become "1" and are
  // told apart later by LinhaOmitida and ImprimirCursor.
  item("pRelacionarEstab", FModoFiliais == 0 ? "0" : "1");
  item("pTipoAgruparData", "0");
  item("pTotalizarSintetica", "1");
  item("pConsiderarFiltroLctoCtb", "1");
  item("pListarContasMovimentoZero", FImpSaldoZero);
  item("pCodigoIdioma", RepParam("pCodigoIdioma"));
  item("pCodigoMoeda", RepParam("pCodigoMoeda"));
  item("pReferReport", Report->HandleText());
  // The dataset belongs to the provider, so this pointer and the fields bound below are usable
  // just while FProvedor lives.
  nClientDataSet = FProvedor->ClientDataSet();
  nClientDataSet->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;DATASALDO;CODIGOESTAB");
  fConta = nClientDataSet->FieldByName("CONTACTB");
  fClassif = nClientDataSet->FieldByName("CLASSIFCONTA");
  fTipo = nClientDataSet->FieldByName("TIPOCONTA");
  fDescr = nClientDataSet->FieldByName("DESCRCONTA");
  fEstab = nClientDataSet->FieldByName("CODIGOESTAB");
  fSemSaldoMov = nClientDataSet->FieldByName("SEMSALDOMOV");
  fSintFilial = nClientDataSet->FieldByName("SINTFILIAL");
  fValor = nClientDataSet->FieldByName(FColunaValor);
  if (FModoFiliais != 0) FApelidos = std::make_unique<TnApelidoEstab>();
  demonstracoes::AvisarFiltrosAtivos(Report, FDataFinalRel != 0 ? FDataFinalRel : DataFinal, FFiltroOrigemLcto);
  FProgresso->ConfigurarProgressoTotal(0, DataSet->RecordCount());
}

// The row tests, in their order; true passes the row over.
bool TnRptTrialBalanceHorizontalAnalysis::LinhaOmitida() {
  const int tipo = fTipo->AsInteger();
  const int estab = fEstab->AsInteger();
  // With branches, a type 1 account keeps its company row (branch 0) and loses its branch rows.
  if (FModoFiliais != 0 && tipo == 1 && estab != 0) return true;
  // Mode 1 is the reverse for type 2 accounts: the company row goes and the branch rows stay.
  if (FModoFiliais == 1 && tipo == 2 && estab == 0) return true;
  // In modes 2 and 3 the company row of a type 2 account normally heads its branch rows. One with
  // SINTFILIAL 0 is dropped when the zero-balance option leaves such lines out.
  if ((FModoFiliais == 2 || FModoFiliais == 3) && tipo == 2 && estab == 0 && fSintFilial->AsInteger() == 0) {
    // "pImpSaldoZero" is the number of the balances (0 and 2 leave zero
    // balances out) and the flag of the movements.
    const bool omitir = FImpSaldoZero.empty() ||
                        (FTipoBalancete == 1 ? (StrToIntDef(FImpSaldoZero, 0) == 0 || StrToIntDef(FImpSaldoZero, 0) == 2)
                                             : FImpSaldoZero != "1");
    if (omitir) return true;
  }
  if (FImpSintetica && tipo == 2) return true;
  if (fSemSaldoMov->AsInteger() == 1) return true;
  const std::string classif = fClassif->AsString();
  // Zero means no limit. With a limit of 2, a classification of three levels is passed over and
  // one of two levels stays.
  if (FImpNivel > 0 && Zhsfuncoes_u::QtdNiveis(classif) > FImpNivel) return true;
  if (!FDetCliFornec && Nrwutilapp::ContaNaLista(lstClienteFornec, classif)) return true;
  // The lookup is by account number, in the set of accounts that OmitirGruposClassif filled for
  // this company from the excluded groups.
  if (!FClassifContaExc.empty() && cdsGruposOmitir && cdsGruposOmitir->FindKey({fConta->Value()})) return true;
  // The helper answers whether the account prints, hence the negation. It gets FCopia rather than
  // the provider's dataset, so searching there does not move the row loop in ImprimirEmpresa.
  return !Nrwutilapp::AvaliarContaSaldoZero(tipo, classif, VarArrayOf({Variant(fValor->AsFloat())}),
                                            VarArrayOf({Variant(FColunaValor)}), FCopia, "");
}

void TnRptTrialBalanceHorizontalAnalysis::ImprimirEmpresa(int linha) {
  const int empresa = DataSet->Fields(ixCodigoEmpresa)->AsInteger();
  FProgresso->SetProgressoTotal(linha + 1, "Empresa: " + IntToStr(empresa) + " - " +
                                               DataSet->Fields(ixNomeEmpresa)->AsString());
  FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  TnClientDataSet* c = CursorDeDados;
  // This order must match the key given to FindKey below, account first and then branch. It is set
  // again for each company because printing switches the index.
  c->SetIndexFieldNames("ContaCtb;CodigoEstab");
  c->EmptyDataSet();
  TDateTime d = DataInicial;
  bool diferencasVistas = false;  // the entries' difference check: once per company
  for (int k = 1; k <= kColunas; ++k) {
    FProvedor->Param("pDataInicial")->SetAsString(DateToStr(d));
    // With DataInicial 01/01 and three months per column, the runs cover January to March, April
    // to June, and July to September. The end is the last day of the column's last month, whatever
    // its length.
    FProvedor->Param("pDataFinal")->SetAsString(DateToStr(EndOfTheMonth(IncMonth(d, MesesPorColuna - 1))));
    FProvedor->Executar();
    // Advanced before the empty test, so a period without rows still uses up its column and the
    // next run gets its own dates.
    d = IncMonth(d, MesesPorColuna);
    FImprimeRec = false;
    if (nClientDataSet->IsEmpty()) continue;
    if (!FDetCliFornec) lstClienteFornec = Nrwutilapp::OmitirContasClienteFornec(empresa);
    if (!FClassifContaExc.empty()) Nrwutilapp::OmitirGruposClassif(cdsGruposOmitir, empresa, FClassifContaExc);
    if (!diferencasVistas) Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    diferencasVistas = true;
    FCabecalho->Executar(empresa);
    if (FApelidos) FApelidos->Refresh(empresa);
    const int total = nClientDataSet->RecordCount();
    FProgresso->ConfigurarProgressoParcial(0, total);
    // Taken afresh from each run's result, since the zero-balance test must see the same period as
    // the rows being read, and released after the row loop.
    FCopia = Nutildb::CloneCDS(nClientDataSet);
    int n = 0;
    for (nClientDataSet->First(); !nClientDataSet->Eof(); nClientDataSet->Next()) {
      ++n;
      FProgresso->SetProgressoParcial(n, " Processando registro " + IntToStr(n) + " de " + IntToStr(total));
      if (LinhaOmitida()) continue;
      // One cursor row per account and branch: the branch lines of an
      // account stay apart from its company line.
      if (c->FindKey({fConta->Value(), fEstab->Value()})) {
        c->Edit();
      } else {
        c->Append();
        cEstab->SetAsInteger(fEstab->AsInteger());
        cConta->SetAsInteger(fConta->AsInteger());
        cClassif->SetAsString(fClassif->AsString());
        cDescr->SetAsString(fDescr->AsString());
        cTipo->SetAsInteger(fTipo->AsInteger());
      }
      // Adds to column k of the row now in edit or insert state, so it must stay before Post. An
      // account first seen in the second run gets its row then, with nothing added to column 1.
      SomarValorColuna(k, fValor->AsFloat());
      c->Post();
    }
    Nutildb::DestruirSQL(FCopia);
  }
  // A company with no line kept in any column prints nothing: no page, no heading and no
  // recognition text.
  if (c->IsEmpty()) return;
  // Every company begins a page of its own.
  if (Report->PageCount() > 0 && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  // Classification order for printing. Branch 0 sorts ahead of the other branches of the same
  // account, which is what puts the company line above its branch lines.
  c->SetIndexFieldNames("CLASSIFCONTA;CONTACTB;CodigoEstab");
  TotalizarAnalise();
  ImprimirCursor();
  if (FImprimeRec)
    FCabecalho->ImprimeReconhecimento(FImpReconhecimento, 11, 12, 13,
                                      DateToStr(FDataFinalRel != 0 ? FDataFinalRel : DataFinal), true, FGrafico, 16,
                                      "MemoRec", "DataRec");
  if (FGrafico && FImprimeRec) RepPrintSection(16);
}

void TnRptTrialBalanceHorizontalAnalysis::ImprimirCursor() {
  TnClientDataSet* c = CursorDeDados;
  bool trocouGrupo = false, grupoFiliais = false;
  std::string contaLembrada;
  const int total = c->RecordCount();
  FProgresso->ConfigurarProgressoParcial(0, total);
  int n = 0;
  for (c->First(); !c->Eof();) {
    ++n;
    FProgresso->SetProgressoParcial(n, "Imprimindo registro " + IntToStr(n) + " de " + IntToStr(total));
    // The change of group was noted after the previous row printed, so the old page is filled and
    // closed here, before anything of the new group is written.
    if (FQuebraGrupo && trocouGrupo) {
      PreencherPagina();
      if (FGrafico && FImprimeRec && !Report->CSLIsPageEnd()) RepPrintSection(16);
      Report->SetCSLIsPageEnd(true);
    }
    const std::string conta = cConta->AsString();
    const int estab = cEstab->AsInteger();
    Par("R1", conta);
    bool linhaEmBranco = false;
    auto estilo = [&](int e) {
      if (FGrafico) livros::AplicarEstiloSection(Report, 10, e);
    };
    if (cTipo->AsInteger() == 1) {
      Par("R2", "S");
      linhaEmBranco = FPularLinha;
      estilo(fsBold);
      if (FModoFiliais == 3) grupoFiliais = false;
    } else {
      Par("R2", "");
      estilo(0);
      // The company line of an account with branches is styled like a type 1 line: marked "S",
      // bold, and preceded by a blank line when FPularLinha is on.
      if ((FModoFiliais == 2 || FModoFiliais == 3) && estab == 0) {
        Par("R2", "S");
        linhaEmBranco = FPularLinha;
        estilo(fsBold);
        if (FModoFiliais == 3) {
          grupoFiliais = true;
          // Remembers whose branch lines follow. If account 100 prints its company line and
          // branches and the next row is branch 1 of account 200, with no company line, the test
          // below finds a different account and puts one blank line between them, even with
          // FPularLinha off.
          contaLembrada = conta;
        }
      } else if (FModoFiliais == 3 && grupoFiliais && conta != contaLembrada) {
        grupoFiliais = false;
        linhaEmBranco = true;
        estilo(0);
      }
    }
    if (linhaEmBranco) RepPrintSection(11);
    const std::string classif = cClassif->AsString();
    // Without branches the text is classification and description. A company line above its
    // branches has the description in capitals, and the remaining lines end with the branch's
    // nickname.
    if (FModoFiliais == 0)
      Par("R3", classif + "   " + cDescr->AsString());
    else if ((FModoFiliais == 2 || FModoFiliais == 3) && estab == 0 && cTipo->AsInteger() == 2)
      Par("R3", classif + "   " + AnsiUpperCase(cDescr->AsString()));
    else
      Par("R3", classif + "   " + cDescr->AsString() + " " + (FApelidos ? FApelidos->PegarApelidoEstab(estab) : ""));
    ImprimirColunas();
    FImprimeRec = true;
    RepPrintSection(10);
    LimparVariaveisLinha();
    // Read before Next, because the cursor fields show the current row and the comparison below
    // needs the group just printed.
    const std::string grupo = Nrwutilapp::PegarGrupoClassif(classif);
    c->Next();
    // The last row has no successor to compare with, so the page is filled here and the loop ends.
    if (c->Eof()) {
      PreencherPagina();
      break;
    }
    trocouGrupo = Nrwutilapp::PegarGrupoClassif(cClassif->AsString()) != grupo;
  }
}

// Runs from the final block and again from the destructor, so it must tolerate objects already
// released. Exceptions are swallowed because it is noexcept, and one escaping would end the
// program.
void TnRptTrialBalanceHorizontalAnalysis::Liberar() noexcept {
  try {
    Nutildb::DestruirSQL(FCopia);
    // Cleared before the provider is destroyed, since the dataset goes with it.
    nClientDataSet = nullptr;
    FProvedor.reset();
    FCabecalho.reset();
    FApelidos.reset();
    FProgresso.reset();
    cdsGruposOmitir.reset();
    lstClienteFornec.clear();
  } catch (...) {
  }
}

void TnRptTrialBalanceHorizontalAnalysis::ImprimirInterno() {
  analise::DefinirTipoAnalise(this);
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  TnrwBaseAnaliseDll::ImprimirInterno();
  TnClientDataSet* c = CursorDeDados;
  c->SetIndexFieldNames("ContaCtb");
  // Bound once for the whole run; later changes of index and EmptyDataSet keep the same cursor
  // object.
  cEstab = c->FieldByName("CodigoEstab");
  cConta = c->FieldByName("ContaCtb");
  cDescr = c->FieldByName("DESCRCONTA");
  cTipo = c->FieldByName("TipoConta");
  cClassif = c->FieldByName("ClassifConta");
  ixCodigoEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->Index();
  ixNomeEmpresa = DataSet->FieldByName("NOMEEMPRESA")->Index();
  // Comes before Preparar, which relies on the values read here for the band height, the provider
  // parameters and the value column.
  LerParametros();
  analise::DefinirPeriodo(this);
  // The final block covers the run from here on: band heights back to 16,
  // objects freed, both events removed.
  balancetes::TFinalBalancete final(Report, {10, 11}, FGrafico, [this] { Liberar(); }, nullptr);
  Preparar();
  int linha = 0;
  // With no final date no company is processed, yet the run is still closed by Encerrar below.
  if (DataFinal != 0)
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) ImprimirEmpresa(linha++);
  final.Encerrar();
}

NRW_MAIN_BLOCK(TnRptTrialBalanceHorizontalAnalysis)
