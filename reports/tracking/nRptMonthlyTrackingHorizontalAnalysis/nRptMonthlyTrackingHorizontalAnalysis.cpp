// Monthly tracking analysis: for each company of the main query the
// accounts of the chart with their balance at the end of each of the three
// period columns, or their debits, credits or movement in each column
// (summed from one row per account and month), the percentage of each
// column and, but for balances, the row's total. One provider run per
// company covers the three columns; rows whose total is 0 are not printed.
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/baseanalisedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/progresso.h"
#include "reports/common/statements/frame.h"
#include "reports/common/tracking/analysis_setup.h"
#include "reports/common/trial_balances/lines.h"

using namespace nrw;

// Prints a table of accounts for each company in DataSet. ImprimirInterno drives the run: it reads
// the parameters, fixes the period, lets Preparar set up the handlers and the provider, then calls
// ImprimirEmpresa once per company. There Preencher folds the provider's monthly rows into
// CursorDeDados, one row per account, and ImprimirCursor walks that cursor and prints it. Column
// headings and page closing hang on the section handlers, which fire while sections are printed.
// The cursor's current row is shared state: filling, testing and printing a row all work on it.
class TnRptMonthlyTrackingHorizontalAnalysis : public TnrwBaseAnaliseDll {
public:
  using TnrwBaseAnaliseDll::TnrwBaseAnaliseDll;
  ~TnRptMonthlyTrackingHorizontalAnalysis() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.24.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    std::string semEmpresa;
    analise::DoParamChange(analise::TFormAnalise::Acompanhamento, this, semEmpresa, nullptr, Param);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem* Param) override { analise::DoParamExit(this, Param); }
  void CriarCursorDeDados(TnClientDataSet* cursor) override;

private:
  void LerParametros();
  void Preparar();
  void ImprimirEmpresa(int linha);
  void Preencher(TnClientDataSet* resultado);
  void ImprimirCursor();
  bool LinhaSemValores() const;
  void ProximoRegistro();
  void FecharPagina();
  void ImprimeCabecalhoColunas();
  void LimparVariaveisLinha();
  void ImprimirValor(double v, int coluna) {
    analise::EscreverValor(Report->GetParams(), "R" + IntToStr(coluna), "p" + IntToStr(coluna), v,
                           analise::Negativo(v));
  }
  // Writes the figure first and then, when the column has no base for a percentage, writes "no
  // value" over the same two parameters. The order matters: the other way round the figure would
  // win.
  void ImprimirPercentual(double v, int coluna) {
    analise::EscreverValor(Report->GetParams(), "D" + IntToStr(coluna), "q" + IntToStr(coluna), v,
                           analise::Negativo(v));
    if (PercentualSemBase(coluna))
      analise::EscreverSemValor(Report->GetParams(), "D" + IntToStr(coluna), "q" + IntToStr(coluna));
  }
  void DoBeforePrint(int secao);
  // Section 1 is followed at once by the column headings. Those go out as section 11, which does
  // not match the test, so the handler does not call itself again.
  void DoAfterSection(int secao) {
    if (secao == 1) ImprimeCabecalhoColunas();
  }
  void Liberar() noexcept;
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  // Positions in CursorDeDados, -1 until CriarCursorDeDados has run. They must not be used on the
  // provider's result, whose fields Preencher looks up by name.
  int ixDadosCONTACTB = -1, ixDadosCLASSIFCONTA = -1, ixDadosTIPOCONTA = -1, ixDadosDESCRCONTA = -1;
  bool FImprTotal = false;
  TColor FCorZebra = clZebra;

  // parameters
  bool FQuebraGrupo = false, FImpSintetica = false, FPularLinha = false, FImpressaoIndividual = false;
  // FImpNivel 0 means no limit on the depth of accounts. FListar is 1 to 4 once read and, less
  // one, indexes the tables of value columns and titles.
  int FImpNivel = 0, FListar = 0;
  std::string FCodigoEstab, FCondicao, FColunaValor;

  // objects of the run
  demonstracoes::TnHandlersDemonstracao FHandlers{&Report};
  std::unique_ptr<TnFraProgresso> FProgresso;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  // Raw pointer, released through DestruirSQL: by ImprimirEmpresa after filling, or by Liberar
  // when an exception cuts the filling short.
  TnClientDataSet* FCopia = nullptr;
  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1;
  int FLinhasCursor = 0, FLinhaAtual = 0;
};

// Each position is taken as Count() - 1 right after its Add, so it stays right if definitions are
// already there: with two present, CONTACTB gets 2. A field added between an Add and its position
// line would break that.
void TnRptMonthlyTrackingHorizontalAnalysis::CriarCursorDeDados(TnClientDataSet* cursor) {
  TFieldDefs& d = cursor->FieldDefs();
  d.Add("CONTACTB", ftFloat);
  ixDadosCONTACTB = d.Count() - 1;
  d.Add("CLASSIFCONTA", ftString, 30);
  ixDadosCLASSIFCONTA = d.Count() - 1;
  d.Add("TIPOCONTA", ftInteger);
  ixDadosTIPOCONTA = d.Count() - 1;
  d.Add("DESCRCONTA", ftString, 50);
  ixDadosDESCRCONTA = d.Count() - 1;
}

// ---- layout ------------------------------------------------------------------

void TnRptMonthlyTrackingHorizontalAnalysis::ImprimeCabecalhoColunas() {
  Par("pCabContaCtb", "Conta");
  Par("pCabTipoConta", "S");
  Par("pCabDescrConta", "Classificação");
  for (int k = 1; k <= kColunas; ++k) Par("C" + IntToStr(k), PegarDescricaoColuna(k));
  Par("C4", FImprTotal ? "Total" : "");
  RepPrintSection(11);
}

// Report parameters keep their value from one row to the next, so all are blanked before a row is
// written. That is what leaves the type empty for accounts other than type 1, and the fourth
// column empty for balances.
void TnRptMonthlyTrackingHorizontalAnalysis::LimparVariaveisLinha() {
  for (const char* v : {"pConta", "pTipoConta", "pDescrConta"}) Par(v, "");
  for (int k = 1; k <= 4; ++k)
    for (const char* v : {"R", "D", "p", "q"}) Par(v + IntToStr(k), "");
}

// Fills the rest of the page with section 9, prints the closing section 10 and marks the page as
// ended. The page number is noted first because printing a filler can itself turn or end the page
// through DoBeforePrint; without the break the loop would go on filling the next page.
void TnRptMonthlyTrackingHorizontalAnalysis::FecharPagina() {
  const int pagina = Report->PageCount();
  while (Report->NativeCanPrintSection(std::vector<int>{9, 2})) {
    RepPrintSection(9);
    if (Report->PageCount() != pagina || Report->CSLIsPageEnd()) break;
  }
  RepPrintSection(10);
  Report->SetCSLIsPageEnd(true);
}

void TnRptMonthlyTrackingHorizontalAnalysis::DoBeforePrint(int secao) {
  for (int k = 1; k <= kColunas; ++k) Par("E" + IntToStr(k), PegarDescricaoColuna(k));
  if (secao == 8 || secao == 9) {
    Nrwutilapp::ZebrarSection(Report, secao, FCorZebra, true);
  } else if (secao == 10) {
    // The closing section puts the stripe colour back to white, so the striping on the next page
    // does not depend on where this one stopped.
    FCorZebra = clBranco;
    Nrwutilapp::ZebrarSection(Report, 9, FCorZebra, true);
  }
  // Two account lines no longer fit: the page closes. The page header and
  // the column headings open a page and are not tested.
  if (secao != 10 && secao != 1 && secao != 11 && !Report->CSLIsPageEnd() && Report->PageCount() > 0 &&
      !Report->NativeCanPrintSection(std::vector<int>{8, 2})) {
    // Printing from within the handler is possible because section 10 is excluded from the test
    // above; otherwise this call would lead back here without end.
    RepPrintSection(10);
    Report->SetCSLIsPageEnd(true);
  }
}

// ---- run ----------------------------------------------------------------------

void TnRptMonthlyTrackingHorizontalAnalysis::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  FQuebraGrupo = InteiroEstrito(p, "pQuebraGrupo") == 1;
  FImpSintetica = InteiroEstrito(p, "pImpSintetica") == 1;
  FPularLinha = InteiroEstrito(p, "pPularLinha") == 1;
  FImpressaoIndividual = InteiroEstrito(p, "pImpressaoIndividual") == 1;
  FImpNivel = StrToIntDef(Trim(RepParam("pImpNivel")), 0);
  FCodigoEstab = Trim(RepParam("pCodigoEstab"));
  std::vector<std::string> partes;
  // Up to three conditions: account ranges, classifications to include and classifications to
  // exclude. Empty ones are dropped before joining, so no stray " and " appears; with none left
  // FCondicao stays empty and ImprimirEmpresa sets no filter.
  const std::string condicoes[] = {
      ConverterParametro(p, "pContaCtb",
                         [](const std::string& t) { return analise::CondicaoIntervaloContas("ContaCtb", t); }),
      GruposClassifEstrito(p, 1, "pClassifContaInc"), GruposClassifEstrito(p, 2, "pClassifContaExc")};
  for (const std::string& c : condicoes)
    if (!c.empty()) partes.push_back(c);
  FCondicao.clear();
  for (const std::string& c : partes) FCondicao += FCondicao.empty() ? c : " and " + c;
  FListar = OpcaoEstrita(p, "pListar", 1, 4, "1 (saldo), 2 (débitos), 3 (créditos) e 4 (movimento)");
  static const char* const kColunasValor[] = {"SALDOATUAL", "DEBITO", "CREDITO", "MOVIMENTO"};
  // Depends on FListar lying within 1 to 4. For example 3 picks index 2, CREDITO, the result field
  // that Preencher then reads.
  FColunaValor = kColunasValor[FListar - 1];
  FImprTotal = FListar != 1;
}

void TnRptMonthlyTrackingHorizontalAnalysis::Preparar() {
  // Installed before the page header is set up, so that the column headings follow section 1 from
  // the first page on.
  FHandlers.InstalarDepois([this](int s) { DoAfterSection(s); });
  Report->MsgConfigurar({"Mensagem"});
  ixCodigoEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->Index();
  ixNomeEmpresa = DataSet->FieldByName("NOMEEMPRESA")->Index();
  demonstracoes::PreencherUsuarioEMoeda(Report, StrToIntDef(Trim(RepParam("pCodigoMoeda")), 0));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, FImpressaoIndividual, false, true,
                                                      Variant(), -1, 0, 0, FCodigoEstab, "", false);
  static const char* const kTitulos[] = {"Saldo ", "Débito ", "Crédito ", "Movimento "};
  Par("pTipoMovim", kTitulos[FListar - 1] + GetLabelPeriodo());
  Par("pTipoAnaliseDescr", GetLabelTipoAnalise());
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  // Account and classification are left open here; the user's selection is applied later, as a
  // filter on the result, in ImprimirEmpresa.
  item("pContaCtb", "");
  item("pClassifConta", "");
  item("pDataInicial", DateToStr(DataInicial));
  item("pDataFinal", DateToStr(DataFinal));
  item("pCodigoHistCtb", "");
  item("pFiltroOrigemLcto", "");
  item("pRelacionarEstab", "0");
  item("pTipoAgruparData", "2");
  // These settings hold for the whole run. Only pCodigoEmpresa changes, and ImprimirEmpresa sets
  // it before each execution.
  item("pTotalizarSintetica", "1");
  item("pConsiderarFiltroLctoCtb", "1");
  item("pReferReport", Report->HandleText());
  item("pCodigoIdioma", RepParam("pCodigoIdioma"));
  item("pCodigoMoeda", RepParam("pCodigoMoeda"));
  FCorZebra = clZebra;
  FHandlers.InstalarAntes([this](int s) { DoBeforePrint(s); });
  demonstracoes::AvisarFiltrosAtivos(Report, DataFinal, "");
  FProgresso->ConfigurarProgressoTotal(0, DataSet->RecordCount());
}

// Needs the result sorted so that the rows of one account are adjacent, because an account is only
// compared with the one before it. In another order the same account would get several rows.
void TnRptMonthlyTrackingHorizontalAnalysis::Preencher(TnClientDataSet* r) {
  TnClientDataSet* c = CursorDeDados;
  TField* fConta = r->FieldByName("CONTACTB");
  TField* fClassif = r->FieldByName("CLASSIFCONTA");
  TField* fTipo = r->FieldByName("TIPOCONTA");
  TField* fDescr = r->FieldByName("DESCRCONTA");
  TField* fData = r->FieldByName("DATASALDO");
  TField* fValor = r->FieldByName(FColunaValor);
  const int n = r->RecordCount();
  FProgresso->ConfigurarProgressoParcial(0, n);
  std::string lembrada;
  int linha = 0;
  for (r->First(); !r->Eof(); r->Next()) {
    ++linha;
    FProgresso->SetProgressoParcial(linha, " Processando registro " + IntToStr(linha) + " de " + IntToStr(n));
    const double valor = fValor->AsFloat();
    // Tested before any row is appended, so an account whose months are all rejected leaves no row
    // in the cursor. The rejected months still count in the progress shown.
    if (!Nrwutilapp::AvaliarContaSaldoZero(fTipo->AsInteger(), fClassif->AsString(), VarArrayOf({Variant(valor)}),
                                           VarArrayOf({Variant(FColunaValor)}), FCopia, ""))
      continue;
    const std::string conta = fConta->AsString();
    if (conta != lembrada) {
      c->Append();
      c->Fields(ixDadosCONTACTB)->SetAsFloat(fConta->AsFloat());
      c->Fields(ixDadosCLASSIFCONTA)->SetAsString(fClassif->AsString());
      c->Fields(ixDadosTIPOCONTA)->SetAsInteger(fTipo->AsInteger());
      c->Fields(ixDadosDESCRCONTA)->SetAsString(fDescr->AsString());
      lembrada = conta;
    } else {
      // The row appended for this account is still the current one, so later months reopen it and
      // add to it.
      c->Edit();
    }
    // A balance is the one at the end of the column: only the column's last month counts.
    if (FListar == 1) {
      // Both dates are cut to the first of their month, so the day does not matter. With a column
      // from January to March and balances of 100, 120 and 90, only 90 is taken; as debits the
      // same rows would add up to 310. Dates outside the columns give no k above 0 and are
      // ignored.
      const int k = ColunaDaData(fData->AsDateTime());
      if (k > 0 && StartOfTheMonth(fData->AsDateTime()) == StartOfTheMonth(FimColuna(k))) SomarValorColuna(k, valor);
    } else {
      SomarValorColuna(fData->AsDateTime(), valor);
    }
    c->Post();
  }
}

void TnRptMonthlyTrackingHorizontalAnalysis::ProximoRegistro() {
  TnClientDataSet* c = CursorDeDados;
  // The group has to be read before Next, since afterwards the old row is out of reach. Eof is
  // tested first below, so the classification is not read past the last row, and the end of the
  // cursor closes the page too.
  const std::string grupo =
      FQuebraGrupo ? Trim(Nrwutilapp::PegarGrupoClassif(c->Fields(ixDadosCLASSIFCONTA)->AsString())) : "";
  c->Next();
  if (c->Eof() ||
      (FQuebraGrupo && Trim(Nrwutilapp::PegarGrupoClassif(c->Fields(ixDadosCLASSIFCONTA)->AsString())) != grupo))
    FecharPagina();
}

// A row is left out when it has nothing to show: its columns' total is 0.
// Balances are not added over columns (balances of +x and -x are no row
// without amounts): a row of balances is left out when every column is 0.
bool TnRptMonthlyTrackingHorizontalAnalysis::LinhaSemValores() const {
  // Rounding to two decimals makes a remainder such as 0.004 count as 0. Movements of 50, -50 and
  // 0 drop the row, while balances of 50, -50 and 0 keep it.
  if (FListar != 1) return Nutil::RoundValor(PegarValorTotal(), 2) == 0;
  for (int k = 1; k <= kColunas; ++k)
    if (Nutil::RoundValor(PegarValorColuna(k), 2) != 0) return false;
  return true;
}

void TnRptMonthlyTrackingHorizontalAnalysis::ImprimirCursor() {
  TnClientDataSet* c = CursorDeDados;
  int linha = 0;
  while (!c->Eof()) {
    ++linha;
    FProgresso->SetProgressoParcial(linha, "Imprimindo registro " + IntToStr(linha) + " de " + IntToStr(FLinhasCursor));
    const std::string classif = c->Fields(ixDadosCLASSIFCONTA)->AsString();
    // With FImpNivel 3, a classification of four levels is skipped. Skipped rows also go through
    // ProximoRegistro, so a group whose last row is left out still has its page closed.
    if (LinhaSemValores() ||
        (FImpNivel > 0 && Zhsfuncoes_u::QtdNiveis(classif) > FImpNivel)) {
      ProximoRegistro();
      continue;
    }
    LimparVariaveisLinha();
    // The account number is held as a float; the cast prints 1234 without decimals.
    Par("pConta", IntToStr(static_cast<int64_t>(c->Fields(ixDadosCONTACTB)->AsFloat())));
    if (c->Fields(ixDadosTIPOCONTA)->AsInteger() == 1) {
      Par("pTipoConta", "S");
      if (FPularLinha) RepPrintSection(9);
    }
    Par("pDescrConta", classif + " " + c->Fields(ixDadosDESCRCONTA)->AsString());
    for (int k = 1; k <= kColunas; ++k) {
      ImprimirValor(PegarValorColuna(k), k);
      ImprimirPercentual(PegarPercentualColuna(k), k);
    }
    if (FImprTotal) ImprimirValor(PegarValorTotal(), 4);
    RepPrintSection(8);
    ProximoRegistro();
  }
}

void TnRptMonthlyTrackingHorizontalAnalysis::ImprimirEmpresa(int linha) {
  const int empresa = DataSet->Fields(ixCodigoEmpresa)->AsInteger();
  FProgresso->SetProgressoTotal(linha + 1, "Empresa: " + IntToStr(empresa) + " - " +
                                               DataSet->Fields(ixNomeEmpresa)->AsString());
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FCabecalho->Executar(empresa);
  FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  FProvedor->Executar();
  TnClientDataSet* r = FProvedor->ClientDataSet();
  // Cloned before the selection below is set on the result. Preencher hands this copy to the
  // zero-balance check.
  FCopia = Nutildb::CloneCDS(r);
  if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(r);
  if (!FCondicao.empty()) {
    r->SetFiltered(false);
    const std::string atual = Trim(r->Filter());
    // The brackets keep a filter already present together: without them "a or b" joined with " and
    // c" would be read as a or (b and c).
    r->SetFilter(atual.empty() ? FCondicao : "(" + atual + ") and " + FCondicao);
    r->SetFiltered(true);
  }
  TnClientDataSet* c = CursorDeDados;
  c->EmptyDataSet();
  // This order brings the months of an account together, as Preencher requires.
  r->SetIndexFieldNames("CLASSIFCONTA;CONTACTB");
  Preencher(r);
  Nutildb::DestruirSQL(FCopia);
  FLinhasCursor = c->RecordCount();
  // Sorting by classification first keeps the groups together; ProximoRegistro only compares
  // neighbouring rows and would otherwise close pages in mid-group.
  c->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB");
  TotalizarAnalise();
  // ImprimirCursor starts at the current row and does not rewind, so the cursor is put on its
  // first row here.
  c->First();
  FProgresso->ConfigurarProgressoParcial(0, FLinhasCursor);
  ImprimirCursor();
}

// Called at the end of a run and again by the destructor, so each step must cope with objects
// already gone. The handlers go first, as they call back into this object. Nothing may escape: it
// also runs while another exception is being handled.
void TnRptMonthlyTrackingHorizontalAnalysis::Liberar() noexcept {
  try {
    FHandlers.Remover();
    FProvedor.reset();
    FCabecalho.reset();
    FProgresso.reset();
    Nutildb::DestruirSQL(FCopia);
  } catch (...) {
  }
}

void TnRptMonthlyTrackingHorizontalAnalysis::ImprimirInterno() {
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  TnrwBaseAnaliseDll::ImprimirInterno();
  try {
    FProgresso = std::make_unique<TnFraProgresso>();
    FProgresso->MostrarMultiplo(Report);
    analise::DefinirTipoAnalise(this);
    LerParametros();
    analise::DefinirPeriodo(this);
    // Without an end date there is no period to print: the run ends quietly, before the provider
    // is created.
    if (DataFinal == 0) {
      Liberar();
      return;
    }
    Preparar();
    int linha = 0;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
      // Each company after the first starts on a new page.
      if (linha > 0) Report->SetCSLIsPageEnd(true);
      ImprimirEmpresa(linha++);
    }
  } catch (...) {
    // Cleans up, then passes the original exception on; Liberar swallows its own errors, so they
    // cannot replace it.
    Liberar();
    throw;
  }
  Liberar();
}

NRW_MAIN_BLOCK(TnRptMonthlyTrackingHorizontalAnalysis)
