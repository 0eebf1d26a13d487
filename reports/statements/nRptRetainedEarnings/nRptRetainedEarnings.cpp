// Statement of retained earnings (lucros ou prejuízos acumulados) of each
// company of the report's company list: the opening balance of the profit
// and loss accounts, one line per counterpart account with the net movement
// of its entries against them (model 2) or with the entries listed (model
// 1), optionally under their synthetic parents and beside a previous
// period, the closing balance, warnings for entries without counterpart,
// the recognition text and the signatures. The graphic layout stripes the
// lines and fills every page to its foot.
#include "reports/statements/nRptRetainedEarnings/nRptRetainedEarnings.h"

#include <algorithm>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"

namespace nrw {

namespace {

// Each value is the section number handed to RepPrintSection, GetSections and
// NativeCanPrintSection, so it must match the report layout. Section 1, tested by number in the
// page events, is the page header. The lists given to NativeCanPrintSection are pairs of a section
// and how many of it must fit.
enum TSecaoDlpa {
  secLinha = 8, secSeparador = 9, secCabSemLivro = 10, secCabComLivro = 11, secCabExtra = 12, secAssinEspaco = 13,
  secTermo = 14, secDataTermo = 15, secColunasAnt = 16, secColunas = 17, secAssinaturas = 18, secFechamento = 19,
  secVazia = 20
};

}  // namespace

// Covers an object destroyed without a run. After a run, Finalizar has already executed and this
// second call finds nothing left to release.
TnRptRetainedEarnings::~TnRptRetainedEarnings() { Finalizar(); }

// Can be called repeatedly: each pointer is null after the first pass and FAlturas is down, so a
// later call does not touch Report.
void TnRptRetainedEarnings::Finalizar() noexcept {
  try {
    // The handlers go first because their callbacks use FCabecalho and FControleAssinatura, which
    // are released next.
    if (FHandlers) {
      delete FHandlers;
      FHandlers = nullptr;
    }
    FControleAssinatura.reset();
    FCabecalho.reset();
    FDMAtu.reset();
    FDMAnt.reset();
    FQryConfig.reset();
    FQrySinteticas.reset();
    FQryContraAtu.reset();
    FQryContraAnt.reset();
    FQryLanc.reset();
    // The line and separator bands return to height 16 only when this run has set them, which
    // FAlturas records.
    if (FAlturas) {
      Nrwutilapp::AjustarSectionsHeigth(Report, {secLinha, secSeparador}, 16, FGrafico);
      FAlturas = false;
    }
  } catch (...) {
    // Clean-up never hides the error that ended the run.
  }
}

// Prepares the report once, then prints the companies in dataset order. A null, closed or empty
// company list returns before anything is set up, so no clean-up is due on those paths.
void TnRptRetainedEarnings::ImprimirInterno() {
  TnClientDataSet* empresas = DataSet;
  if (!empresas || !empresas->Active()) return;
  empresas->First();
  if (empresas->IsEmpty()) return;
  // What the run set up on its report goes with the run: an object printing
  // from a form outlives the report it printed on.
  struct TFinal {
    TnRptRetainedEarnings* Self;
    ~TFinal() { Self->Finalizar(); }
  } final{this};
  TnpqPowerParam* p = Report->GetParams();
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  // The lenient reader: blank or non-numeric text gives the default. InteiroEstrito and
  // DataEstrita are used where a bad value has to stop the run instead.
  auto inteiro = [&](const char* n, int def) { return StrToIntDef(texto(n), def); };

  // 1.2, 1.3 Parameters. The signature options, the logo switch and the
  // branch interval are read strictly, before anything prints.
  FCodigoCont = texto("pCodigoCont");
  FImprimindoReconhecimento = false;
  // The two fields are looked up once and follow the dataset cursor, so they give the company of
  // the current record.
  TField* fCodigo = empresas->FieldByName("CodigoEmpresa");
  TField* fNome = empresas->FieldByName("NomeEmpresa");
  // The period's dates are refused blank, naming them (read as 0 they would
  // reach back to 30/12/1899); the previous period's once it is included.
  FDataInicialAtu = DataEstrita(p, "pDataInicial");
  FDataFinalAtu = DataEstrita(p, "pDataFinal");
  FDataInicialAnt = FDataFinalAnt = 0;
  // Either 1 or 2 turns the partner signature on, while the accountant's needs exactly 1.
  const int assinSocio = InteiroEstrito(p, "pAssinSocio");
  FImpSocio = assinSocio == 1 || assinSocio == 2;
  FImpContador = InteiroEstrito(p, "pAssinCont") == 1;
  FIncluirLogo = texto("pIncluirLogo").empty() ? false : InteiroEstrito(p, "pIncluirLogo") == 1;
  FImpReconhecimento = p->GetValues("pImpReconhecimento");
  FModelo = inteiro("pModeloDLPA", 2);
  FImpContaSint = inteiro("pImpContaSint", 0) == 1;
  FImpLctoLucPrej = inteiro("pImpLctoLucPrej", 0) == 1;
  FGrafico = inteiro("pImprimirModoGrafico", 0) == 1;
  FCodigoIdioma = inteiro("pCodigoIdioma", 0);
  FCodigoMoeda = inteiro("pCodigoMoeda", 0);
  // Repeating the recognition on every page takes both a text that is not blank and the option set
  // to 1.
  FImprimeRecTodasFolhas = !Trim(FImpReconhecimento).empty() && inteiro("pImpReconhecimentoTodasFolhas", 0) == 1;
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
  FTipoAssinaturaContador = inteiro("pGerarAssinaturaContador", 0);
  FTipoAssinaturaSocio = inteiro("pGerarAssinaturaSocio", 0);
  // The previous period exists only in model 2. In model 1 it stays off even though the parameter
  // defaults to on, and its dates are then neither read nor checked.
  FInclPerAnt = FModelo == 2 && inteiro("pInclPeriodoAnt", 1) == 1;
  if (FInclPerAnt) {
    FDataInicialAnt = DataEstrita(p, "pDataInicialPerAnt");
    FDataFinalAnt = DataEstrita(p, "pDataFinalPerAnt");
  }
  // 1.5 The branch interval.
  const std::string estab = texto("pCodigoEstab");
  // A blank branch text gives a single space, which adds no condition. Otherwise the filter names
  // l.CodigoEstab, so the query receiving it must use the alias l.
  FFilialInclusion = estab.empty() ? " " : Nutilinclusao::FilterInterval({"l.CodigoEstab"}, estab, {1}, true, 3) + " ";
  // An empty list of ranges means every company; both loops below test for that before calling
  // FaixaContem.
  const std::vector<Nctbsfuncoes_u::TnFaixa> faixasEmpresa =
      Nctbsfuncoes_u::LerIntervaloNumerico(texto("pCodigoEmpresa"));

  // 1.4 Layout and report preparation.
  if (TnpqLabel* l = Report->LabelByName("Etiqueta4")) l->Visible = true;
  demonstracoes::PreencherUsuarioEMoeda(Report, FCodigoMoeda);
  Report->MsgConfigurar({"Mensagem"});
  // The callbacks capture this object and use FCabecalho, so no section may print between here and
  // the creation of the header below.
  FHandlers = new demonstracoes::TnHandlersDemonstracao(Report);
  FHandlers->InstalarAntes([this](int s) { DoBeforeSection(s); });
  FHandlers->InstalarDepois([this](int s) { DoAfterSection(s); });
  FCorZebra = clZebra;
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, FIncluirLogo, inteiro("pInclLivroFol", 0) == 1, inteiro("pImpressaoIndividual", 1) == 1,
      inteiro("pFrenteVerso", 0) == 1, inteiro("pImpFolhaInicial", 1) == 1,
      VarArrayOf({secCabSemLivro, secCabSemLivro, secCabComLivro, secCabComLivro}), secCabExtra,
      inteiro("pNumeroFolha", 2), inteiro("pNumeroLivro", 1), estab, "", false);
  // A reversed previous period is refused before the run, so its end is the
  // date that reaches the report's start.
  if (FInclPerAnt && (FDataInicialAnt >= FDataInicialAtu || FDataFinalAnt >= FDataInicialAtu))
    RecusarParametro(p, "pDataFinalPerAnt", p->GetValues("pDataFinalPerAnt"),
                     "Não anterior a " + ParametroCitado(p, "pDataInicial") +
                         ". O período Anterior deve ser inferior à Data Inicial!");
  for (const char* n : {"pPeriodo", "pPeriodoLogo"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = !FInclPerAnt;
  // Each name is tried both as a label and as a shape, and names the layout lacks are skipped.
  for (const char* n : {"pMovimentoAnt", "pP2", "Etiqueta20", "Etiqueta21", "Etiqueta22", "Etiqueta23"}) {
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FInclPerAnt;
    if (TnpqShape* s = Report->ShapeByName(n)) s->Visible = FInclPerAnt;
  }
  // The previous period's column takes 150 units from the description: its width falls from 566 to
  // 416, and the current amount and its parenthesis move left by the same 150, from 572 to 422 and
  // from 708 to 558.
  if (TnpqLabel* l = Report->LabelByName("pDescrConta")) l->Width = FInclPerAnt ? 416 : 566;
  if (TnpqLabel* l = Report->LabelByName("pMovimento")) l->Left = FInclPerAnt ? 422 : 572;
  if (TnpqLabel* l = Report->LabelByName("pP1")) l->Left = FInclPerAnt ? 558 : 708;
  if (p->GetValues("ReportFor") == "1" || (FGrafico && FTamanhoBanda != 16)) {
    if (inteiro("pTamanhoBanda", 0) < 16) Report->MsgMensagem(1, demonstracoes::kMsgBanda);
    Nrwutilapp::AjustarSectionsHeigth(Report, {secLinha, secSeparador}, FTamanhoBanda, FGrafico);
  } else {
    for (int s : {secLinha, secSeparador})
      if (TnpqSection* sec = Report->GetSections(s)) sec->Height = 16;
  }
  // Raised whichever branch set the heights, so that Finalizar puts them back.
  FAlturas = true;
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinalAtu)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  // 1.6 The signature printer.
  demonstracoes::TDadosAssinatura dados;
  dados.AssinCont = FImpContador;
  dados.CodigoCont = FCodigoCont;
  dados.TipoAssinaturaContador = FTipoAssinaturaContador;
  dados.TipoAssinaturaSocio = FTipoAssinaturaSocio;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(
      demonstracoes::PreencherParamsAssinatura(demonstracoes::TDemonstracao::RetainedEarnings, Report, dados));

  demonstracoes::AvisarCodigosInexistentes(Report);
  // 2. The companies of the list (those of the interval typed).
  int total = 0;
  // Counts with the same interval test as the printing loop. There each company that passes the
  // test advances contador exactly once, whether it prints or is skipped, so the progress ends at
  // total.
  for (empresas->First(); !empresas->Eof(); empresas->Next())
    if (faixasEmpresa.empty() || Nctbsfuncoes_u::FaixaContem(faixasEmpresa, fCodigo->AsInteger())) ++total;
  int contador = 0;
  bool primeira = true;
  // The cursor must stay on the company being printed: DoBeforeSection reads the code and name for
  // the page-foot signatures from the current record.
  for (empresas->First(); !empresas->Eof(); empresas->Next()) {
    const int empresa = fCodigo->AsInteger();
    if (!faixasEmpresa.empty() && !Nctbsfuncoes_u::FaixaContem(faixasEmpresa, empresa)) continue;
    const std::string nome = fNome->AsString();
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    // Rebuilt for each company with nine entries, at indexes 0 to 8.
    FNaturezas.clear();
    const Variant nat = Nctbsfuncoes_u::CriarNaturezaGrupos(empresa);
    for (int i = 0; i < 9; ++i) FNaturezas.push_back(nat[i].AsInteger());
    FCabecalho->Executar(empresa);
    FCabecalho->ImprimeReconhecimento(FImpReconhecimento, -1, -1, -1, p->GetValues("pDataFinal"), true, FGrafico, -1,
                                      "MemoRec", "DataRec");
    FSaldoInicial = FSaldoInicialAnt = 0;
    FContrapartidas.clear();
    FSemContrapartida.clear();
    // The currency check runs only if the profit and loss accounts were resolved. A company
    // failing either is skipped, but still counts as progress.
    if (!ContasLucroPrejuizo(empresa, nome) || !VerificarMoedaFuncional(empresa)) {
      Report->CSLShowProgress(++contador, total);
      continue;
    }
    FSqlLancamentos = MontarSQLLancamentos();
    // Without movement in the period the balances still print (opening and
    // closing lines); with neither, the company gets a notice.
    const bool movimento = Saldos(empresa);
    if (!movimento && FSaldoInicial == 0 && FSaldoInicialAnt == 0 && FResultado.Atual == 0 && FResultadoAnt.Atual == 0) {
      Report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", empresa) + " " + nome +
                                 " - Sem saldo nem movimento de lucros ou prejuízos acumulados no período.");
      Report->CSLShowProgress(++contador, total);
      continue;
    }
    // The order matters: the counterparts of both periods are gathered before MarcarImpressao
    // decides which ones print, and the synthetic parents are added after that. ImprimirEmpresa
    // then sorts the whole list, so parents need not be added in their final place.
    AnalisarContrapartidas(empresa, false);
    if (FInclPerAnt) AnalisarContrapartidas(empresa, true);
    MarcarImpressao();
    if (FImpContaSint) AdicionarSinteticas(empresa);
    // Every company starts on a page of its own.
    if (!primeira && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
    primeira = false;
    ImprimirEmpresa(empresa, nome);
    Report->CSLShowProgress(++contador, total);
    // While this flag is up, DoBeforeSection ignores everything but the page header. Without it,
    // the recognition and signature sections would themselves trigger the page-foot recognition.
    FImprimindoReconhecimento = true;
    // The term's lines, four separators and two date lines must fit together; otherwise the page
    // is closed first, so the recognition is not split.
    if (!Report->NativeCanPrintSection({secTermo, FCabecalho->QtdLinhasTermo(), secSeparador, 4, secDataTermo, 2}))
      FinalizarPagina();
    FCabecalho->ImprimeReconhecimento(FImpReconhecimento, secSeparador, secTermo, secDataTermo,
                                      p->GetValues("pDataFinal"), true, FGrafico, secFechamento, "MemoRec", "DataRec");
    if (FImpSocio || FImpContador) {
      if (!Report->NativeCanPrintSection({secAssinEspaco, 1, secAssinaturas, 2}) && !Report->CSLIsPageEnd())
        FinalizarPagina();
      ImprimirAssinaturas(empresa, nome);
    }
    FImprimindoReconhecimento = false;
    // FImprimiuReg is lowered after the fill because the next company starts on a page with no
    // lines yet, where VerificarQuebraPagina must not break.
    if (FGrafico) {
      if (FImprimiuReg) PreencherRestoPagina();
      FImprimiuReg = false;
    }
  }
}

// ---------------------------------------------------------------------------
// the lines of a company

void TnRptRetainedEarnings::LimparLinha() {
  // Blanks every value of the line band, so that an amount or parenthesis of the previous line is
  // not printed again beside a line that sets only some of them.
  for (const char* v : {"pDescrConta", "pMovimento", "pMovimentoAnt", "pParent1", "pParent2"}) Var(v, "");
}

// Touches only the bold bit of each label and keeps other styles. The labels are shared by all
// lines, so each call that turns bold on needs one that turns it off after the print.
void TnRptRetainedEarnings::Negrito(bool ligar) {
  if (!FGrafico) return;
  for (const char* n : {"pDescrConta", "pMovimento", "pMovimentoAnt", "pP1", "pP2"})
    if (TnpqLabel* l = Report->LabelByName(n)) {
      if (ligar) l->Font.Style |= fsBold;
      else l->Font.Style &= ~int(fsBold);
    }
}

// The closing balance is the opening balance plus the counterpart movements plus the result not
// yet closed. With 1,000.00 opening, a counterpart of -300.00 and a result of 150.00, it prints
// 850.00.
void TnRptRetainedEarnings::ImprimirEmpresa(int empresa, const std::string& nome) {
  // Rows follow the classification, then the account type, then the description in locale order.
  // The account code comes last, so that rows equal in all the rest still have a fixed order.
  std::stable_sort(FContrapartidas.begin(), FContrapartidas.end(), [](const TContrapartida& x, const TContrapartida& y) {
    if (x.Classificacao != y.Classificacao) return x.Classificacao < y.Classificacao;
    if (x.TipoConta != y.TipoConta) return x.TipoConta < y.TipoConta;
    if (x.Descricao != y.Descricao) return AnsiCompareStr(x.Descricao, y.Descricao) < 0;
    return x.ContaCtb < y.ContaCtb;
  });
  double saldoFinal = 0, saldoFinalAnt = 0;
  // The closing parenthesis has a label of its own: -300 puts ")" in the parent variable, while
  // zero and positive values leave it empty. Both variables must be set together or a stale
  // parenthesis would remain.
  auto valor = [&](double v, const char* var, const char* parent) {
    Var(parent, v < 0 ? ")" : "");
    Var(var, demonstracoes::FormatarValorParentesesLucros(v));
  };
  // The opening line, the counterparts, the result not yet closed (the
  // result accounts' balance that no closing entry has carried here) and the
  // closing line: a period without counterparts still shows its balances.
  LimparLinha();
  Var("pDescrConta", "SALDO INICIAL EM " + FormatDateTime("dd/mm/yyyy", FDataInicialAtu));
  // A zero opening balance leaves the amount blank, as LimparLinha set it, whereas the closing
  // line prints its amount even when it is zero.
  if (FSaldoInicial != 0) {
    saldoFinal = FSaldoInicial;
    valor(FSaldoInicial, "pMovimento", "pParent1");
  }
  if (FInclPerAnt) {
    if (FSaldoInicialAnt != 0) {
      saldoFinalAnt = FSaldoInicialAnt;
      valor(FSaldoInicialAnt, "pMovimentoAnt", "pParent2");
    }
    // With two periods in the line, the text drops the date, which belongs to the current one
    // only.
    Var("pDescrConta", "SALDO INICIAL");
  }
  Negrito(true);
  Report->RepPrintSection(secLinha);
  if (FGrafico) FImprimiuReg = true;
  Negrito(false);
  Report->RepPrintSection(secSeparador);
  for (const TContrapartida& c : FContrapartidas) {
    LimparLinha();
    if (c.Imprime) {
      // Type 1 rows are headings: bold, without amounts and without a separator after them.
      if (c.TipoConta == 1) {
        Var("pDescrConta", c.Descricao);
        VerificarQuebraPagina(secLinha);
        Negrito(true);
        Report->RepPrintSection(secLinha);
        Negrito(false);
        if (FGrafico) FImprimiuReg = true;
      } else {
        Var("pDescrConta", (FImpContaSint ? "   " : "") + c.Descricao);
        valor(c.MovimentoAtu, "pMovimento", "pParent1");
        if (FInclPerAnt) valor(c.MovimentoAnt, "pMovimentoAnt", "pParent2");
        VerificarQuebraPagina(secLinha);
        Report->RepPrintSection(secLinha);
        if (FGrafico) FImprimiuReg = true;
        if (FModelo == 2) Report->RepPrintSection(secSeparador);
        else if (FModelo == 1) ImprimirLancamentos(empresa, c);
      }
    }
    // This sum is outside the print test, so counterparts that do not print still reach the
    // closing balance. Heading rows pass here too, so their movement must be zero or the accounts
    // below them would be counted twice.
    saldoFinal += c.MovimentoAtu;
    if (FInclPerAnt) saldoFinalAnt += c.MovimentoAnt;
  }
  // Rounding to cents keeps binary residue from producing a line: 0.30 less a sum of 0.10 and 0.20
  // leaves about -0.00000000000000006, which becomes 0 and prints nothing.
  const double resultado = Nutil::RoundValor(FResultado.Atual - FResultado.Anterior, 2);
  const double resultadoAnt = FInclPerAnt ? Nutil::RoundValor(FResultadoAnt.Atual - FResultadoAnt.Anterior, 2) : 0.0;
  // One period with a result is enough to print the line; the other column then shows its zero.
  if (resultado != 0 || resultadoAnt != 0) {
    LimparLinha();
    Var("pDescrConta", balanco::kDescrResultadoNaoEncerrado);
    valor(resultado, "pMovimento", "pParent1");
    if (FInclPerAnt) valor(resultadoAnt, "pMovimentoAnt", "pParent2");
    VerificarQuebraPagina(secLinha);
    Report->RepPrintSection(secLinha);
    if (FGrafico) FImprimiuReg = true;
    if (FModelo == 2) Report->RepPrintSection(secSeparador);
    saldoFinal += resultado;
    saldoFinalAnt += resultadoAnt;
  }
  LimparLinha();
  Var("pDescrConta", "SALDO FINAL EM " + FormatDateTime("dd/mm/yyyy", FDataFinalAtu));
  valor(saldoFinal, "pMovimento", "pParent1");
  if (FInclPerAnt) {
    Var("pDescrConta", "SALDO FINAL");
    valor(saldoFinalAnt, "pMovimentoAnt", "pParent2");
  }
  VerificarQuebraPagina(secLinha);
  Negrito(true);
  Report->RepPrintSection(secLinha);
  if (FGrafico) FImprimiuReg = true;
  Negrito(false);
  // Entries without a counterpart account.
  const std::string prefixo = "Empresa: " + FormatFloat("0000", empresa) + " " + nome + " - ";
  // The warnings come after the statement is printed and do not alter its totals. An account gets
  // one message per period, and none for a period whose value is zero.
  for (const auto& [conta, s] : FSemContrapartida) {
    if (s.ValorAtu != 0)
      Report->MsgMensagem(0, prefixo + Format("O período apresenta R$ %n correspondentes a lançamentos para a conta %s "
                                              "sem contrapartida!",
                                              {Variant(s.ValorAtu), Variant(FloatToStr(conta))}));
    if (FInclPerAnt && s.ValorAnt != 0)
      Report->MsgMensagem(0, prefixo + Format("O período anterior apresenta R$ %n correspondentes a lançamentos para a "
                                              "conta %s sem contrapartida!",
                                              {Variant(s.ValorAnt), Variant(FloatToStr(conta))}));
  }
}

// Lists the current period's entries between one counterpart and the profit and loss accounts. It
// is reached only in model 1, where there is no previous period, hence the blanked previous
// column.
void TnRptRetainedEarnings::ImprimirLancamentos(int empresa, const TContrapartida& c) {
  Var("pMovimentoAnt", "");
  Var("pParent2", "");
  double ultima = 0;
  const std::string recuo = FImpContaSint ? "      " : "   ";
  for (double a : {c.ContaLucro, c.ContaPrejuizo}) {
    // The value -1 stands for no account. Remembering the last one avoids listing the same entries
    // twice when profit and loss share an account: with 500 in both, only the first pass queries.
    if (a == -1 || a == ultima) continue;
    ultima = a;
    TnClientDataSet* lanc = Lancamentos(empresa, a, c.ContaCtb, FDataInicialAtu, FDataFinalAtu);
    TField* fData = lanc->FieldByName("DATALCTOCTB");
    TField* fHist = lanc->FieldByName("DESCRHISTCTB");
    TField* fCompl = lanc->FieldByName("COMPLHIST");
    TField* fValor = lanc->FieldByName("VALORLCTOCTB");
    TField* fOrigem = lanc->FieldByName("ORIGEM");
    TnpqLabel* descr = Report->LabelByName("pDescrConta");
    for (lanc->First(); !lanc->Eof(); lanc->Next()) {
      for (const char* v : {"pDescrConta", "pMovimento", "pParent1"}) Var(v, "");
      const std::string texto = recuo + FormatDateTime("dd/mm/yyyy", fData->AsDateTime()) + "   " +
                                Nutil::MontarHist(fHist->AsString(), fCompl->AsString());
      // Each entry is converted at its own date, not at the end of the period.
      const double v = ConverterValor(fValor->AsFloat(), fData->AsDateTime());
      const std::string origem = Trim(fOrigem->AsString());
      // The counterpart's nature sets the side shown as positive: D for 1, C for -1. An entry from
      // the other side goes in parentheses, so with nature 1 an entry of 250 with origin C prints
      // as (250.00). Any other nature leaves the amount blank.
      const std::string lado = c.Natureza == 1 ? "D" : c.Natureza == -1 ? "C" : "";
      if (!lado.empty()) {
        const std::string numero = FormatFloat("#,##0.00", v);
        if (origem == lado) {
          Var("pParent1", "");
          Var("pMovimento", numero);
        } else {
          Var("pParent1", ")");
          Var("pMovimento", "(" + numero);
        }
      }
      // A history wider than the description label is split into several bands. Without that label
      // the text stays as a single line.
      std::vector<std::string> linhas{texto};
      if (descr) {
        Report->WrapText(linhas, descr, true, true);
        descr->Alignment = taLeftJustify;
      }
      for (std::size_t i = 0; i < linhas.size(); ++i) {
        Var("pDescrConta", linhas[i]);
        const bool ultimaLinha = i + 1 == linhas.size();
        if (TnpqLabel* l = Report->LabelByName("pP1")) l->Visible = ultimaLinha;
        if (TnpqLabel* l = Report->LabelByName("pP2")) l->Visible = ultimaLinha && FInclPerAnt;
        VerificarQuebraPagina(secLinha);
        Report->RepPrintSection(secLinha);
      }
      if (FGrafico) FImprimiuReg = true;
    }
  }
  // One separator closes the whole list, whereas model 2 prints one after each counterpart.
  Report->RepPrintSection(secSeparador);
}

// Takes the company as arguments because it serves both the end of a company and the foot of a
// page, where the caller reads them from the dataset.
void TnRptRetainedEarnings::ImprimirAssinaturas(int empresa, const std::string& nome) {
  demonstracoes::ImprimirAssinaturasEmpresa(*FControleAssinatura, demonstracoes::TEmpresaAssinatura{empresa, nome});
}

// ---------------------------------------------------------------------------
// page events

void TnRptRetainedEarnings::DoAfterSection(int secao) {
  // After the page header, each page gets its heading and the column titles that match the number
  // of periods.
  if (secao != 1) return;
  FCabecalho->ImpressaoCabecalho();
  Report->RepPrintSection(FInclPerAnt ? secColunasAnt : secColunas);
}

void TnRptRetainedEarnings::DoBeforeSection(int secao) {
  if (secao == 1) {
    Report->SetPageHeaderHeight((FIncluirLogo ? 162 : 130) + (FInclPerAnt ? 16 : 0));
    return;
  }
  // Stops re-entry: the sections printed by the recognition below raise this same event.
  if (FImprimindoReconhecimento) return;
  // The closing and blank sections are left out because FinalizarPagina prints the closing one
  // itself, and testing for a break there would call it again before the page is marked as ended.
  if (FGrafico && secao != secFechamento && secao != secVazia) VerificarQuebraPagina(secao);
  if (FGrafico && (secao == secLinha || secao == secSeparador)) Nrwutilapp::ZebrarSection(Report, secao, FCorZebra, true);
  if (FImprimeRecTodasFolhas && secao != secFechamento && secao != secVazia && secao != 1 && secao != secColunas &&
      secao != secColunasAnt && secao != secCabSemLivro && secao != secCabComLivro && secao != secCabExtra) {
    // Asks whether the section about to print still leaves room for the recognition and signatures
    // under it. If so, nothing is done yet; if not, they are printed now as the page foot and the
    // page is ended, so the section goes to the next page.
    std::vector<int> pares = {secao, 1, secTermo, FCabecalho->QtdLinhasTermo(), secSeparador, 4, secDataTermo, 2};
    if (FImpSocio || FImpContador) pares.insert(pares.end(), {secAssinEspaco, 1, secAssinaturas, 1});
    if (Report->NativeCanPrintSection(pares)) return;
    FImprimindoReconhecimento = true;
    // Lowers the flag on every way out, including an exception. It stays up through
    // FinalizarPagina, so the closing section printed there returns at the guard above.
    struct TRestaurar {
      bool& F;
      ~TRestaurar() { F = false; }
    } restaurar{FImprimindoReconhecimento};
    FCabecalho->ImprimeReconhecimento(FImpReconhecimento, secSeparador, secTermo, secDataTermo,
                                      Report->GetParams()->GetValues("pDataFinal"), true, false, secFechamento,
                                      "MemoRec", "DataRec");
    if (FImpSocio || FImpContador) {
      const int empresa = DataSet->FieldByName("CodigoEmpresa")->AsInteger();
      ImprimirAssinaturas(empresa, DataSet->FieldByName("NomeEmpresa")->AsString());
    }
    FinalizarPagina();
  }
}

// Breaks only in the graphic layout and only once a line has been printed, so an empty page is
// never closed for lack of room.
void TnRptRetainedEarnings::VerificarQuebraPagina(int secao) {
  if (!FGrafico || !FImprimiuReg) return;
  // The room asked for is measured in line bands and grows with the band height by integer
  // division: 16 gives 2, 32 gives 3 and 40 also gives 3.
  const int n = (secao == secLinha || secao == secSeparador) ? FTamanhoBanda / 16 + 1 : 2;
  if (!Report->NativeCanPrintSection({secLinha, n})) FinalizarPagina();
}

void TnRptRetainedEarnings::FinalizarPagina() {
  // Ending an already ended page does nothing, so callers may ask without checking first.
  if (Report->CSLIsPageEnd()) return;
  if (FGrafico) {
    // The closing band prints only if it fits. The stripe colour then restarts, so each page ended
    // here is followed by one that begins with the same colour.
    if (Report->NativeCanPrintSection(secFechamento)) Report->RepPrintSection(secFechamento);
    FCorZebra = clZebra;
  }
  Report->SetCSLIsPageEnd(true);
}

void TnRptRetainedEarnings::PreencherRestoPagina() {
  if (!FGrafico) return;
  // One blank band prints unconditionally. The loop then continues only while two fit, so each
  // pass leaves room for at least one more band before the closing section.
  Report->RepPrintSection(secVazia);
  while (Report->NativeCanPrintSection({secVazia, 2})) Report->RepPrintSection(secVazia);
  Report->RepPrintSection(secFechamento);
  Report->SetCSLIsPageEnd(true);
}

}  // namespace nrw

using nrw::TnRptRetainedEarnings;
NRW_MAIN_BLOCK(TnRptRetainedEarnings)
