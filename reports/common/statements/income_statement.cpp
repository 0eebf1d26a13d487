/*
 * Prints an income statement, plain or quarterly, for the companies or branches listed by a
 * cursor. Executar reads the parameters, hooks the section events and, for a cursor with rows,
 * builds the header and data providers; each row then loads its lines through the providers and
 * prints them. Group lines wait in the work list FLista until a line at the same or a higher
 * level, or the closing block, prints their totals. Page breaks happen inside the section events,
 * so a print call may also end the page and print a foot block before its own section. Flags mark
 * those nested prints, and Finalizar undoes what the run changed in the report.
 */
#include "reports/common/statements/income_statement.h"

#include <algorithm>

#include "host/core/copiarregistro.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/output/fontmetrics.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/pages.h"

namespace nrw::demonstracoes {

namespace {

// The print order and also the search key of the merge: MesclarResultadoPeriodo builds its key
// values in this same field order, so a change here has to be made there too.
const char* kIndiceLinhas = "CLASSIFCONTADRE;TIPOCLASSIFDRE;CLASSIFCONTA;DESCRCONTADRE;CONTADRE";

// Dates are widened to whole months: 15/03/2024 becomes 01/03/2024 as a start and 31/03/2024 as an
// end.
TDateTime PrimeiroDia(TDateTime d) { return DateOf(StartOfTheMonth(d)); }
TDateTime UltimoDia(TDateTime d) { return DateOf(EndOfTheMonth(d)); }

}  // namespace

// Gives flat pairs of section and quantity that must still fit on the page before `secao` prints;
// an empty list means no test at all. The quantity grows with the band: 16 / 16 + 1 asks for 2
// lines, 32 / 16 + 1 for 3, and a band of 20 still gives 2 because the division drops the
// remainder.
std::vector<int> ParesQuebraGrafico(bool trimestral, int secao, int tamanhoBanda) {
  if (secao == secDreFechamento || secao == secDreVazia) return {};
  const int n = tamanhoBanda / 16 + 1;
  if (secao == secDreEspacoAssinatura) return {secDreEspacoAssinatura, 1, secDreFechamento, 3};
  if (!trimestral) {
    if (secao == secDreLinha || secao == secDreBranco) return {secDreLinha, n};
    return {secDreLinha, 2};
  }
  // Only a quarterly statement with a band other than 16 asks for room for lines and blanks
  // together; at 16 it falls through to the fixed 3 lines below.
  if ((secao == secDreLinha || secao == secDreBranco) && tamanhoBanda != 16)
    return {secDreLinha, n, secDreBranco, n};
  return {secDreLinha, 3};
}

// Lists the room the recognition block takes, in the same section and quantity pairs: the term,
// four blanks, the date and, when due, the signatures. The quarterly form reserves the closing
// section with or without signatures, the other form reserves the signature section only with
// them.
std::vector<int> ParesReconhecimentoTodasFolhas(bool trimestral, bool assinaturas, int linhasTermo) {
  std::vector<int> p = {secDreTermo, linhasTermo, secDreBranco, 4, secDreDataTermo, trimestral ? 1 : 2};
  if (assinaturas) p.insert(p.end(), {secDreEspacoAssinatura, 1});
  if (trimestral) p.insert(p.end(), {secDreFechamento, 1});
  else if (assinaturas) p.insert(p.end(), {secDreAssinaturas, 1});
  return p;
}

std::string PrefixoLinhaDre(const std::string& classif) {
  // The classification itself is not in the text; its length sets the indentation, so deeper
  // accounts stand further right. "1.01" has 4 characters and gives 4 + 5 = 9 blanks.
  return std::string(std::size_t(Utf8Length(classif)) + 5, ' ');
}

std::string PrefixoTotalDre(const std::string& classif, bool livroFolha) {
  return PrefixoLinhaDre(classif) + (livroFolha ? "*** Total  " : "*** Total ");
}

std::string TextoLinhaDre(const std::string& classif, const std::string& descricao, bool espacar) {
  return PrefixoLinhaDre(classif) + (espacar ? Nrwutilapp::PorEspacosEntreLetras(descricao) : descricao);
}

std::string TextoTotalDre(const std::string& classif, const std::string& descricao, bool livroFolha) {
  return PrefixoTotalDre(classif, livroFolha) + (livroFolha ? Nrwutilapp::PorEspacosEntreLetras(descricao) : descricao);
}

// Joins both results on the five key fields and keeps rows found on either side. With account A at
// 100 accumulated and 30 in the period, and B at 5 in the period alone, A gets 100 and 30, while B
// gets a null SALDOATUAL and 5 in SALDOATUALPER.
void MesclarResultadoPeriodo(TnClientDataSet* acumulado, TnClientDataSet* periodo,
                             std::unique_ptr<TnClientDataSet>& mesclada) {
  // The structure is built on the first call from the accumulated fields plus SALDOATUALPER at the
  // end; later calls just empty the rows, so they rely on the same field layout.
  if (!mesclada) {
    mesclada = std::make_unique<TnClientDataSet>();
    mesclada->FieldDefs().Assign(acumulado->FieldDefs());
    mesclada->FieldDefs().Add("SALDOATUALPER", ftBCD, 2);
    mesclada->FieldDefs()[mesclada->FieldDefs().Count() - 1].Precision = 18;
    mesclada->CreateDataSet();
    mesclada->SetLogChanges(false);
    mesclada->SetIndexFieldNames(kIndiceLinhas);
  } else {
    mesclada->EmptyDataSet();
  }
  // Rows copied here get no period amount; it is filled in by the second loop when the period has
  // the same key, and a null is printed as zero later.
  for (acumulado->First(); !acumulado->Eof(); acumulado->Next()) CopiarRegistroAtual(acumulado, mesclada.get());
  TField* per = mesclada->FieldByName("SALDOATUALPER");
  TField* saldo = mesclada->FieldByName("SALDOATUAL");
  const int nCampos = periodo->FieldCount();
  for (periodo->First(); !periodo->Eof(); periodo->Next()) {
    std::vector<Variant> chave;
    // FindKey matches values by position, hence the same order as kIndiceLinhas.
    for (const char* c : {"CLASSIFCONTADRE", "TIPOCLASSIFDRE", "CLASSIFCONTA", "DESCRCONTADRE", "CONTADRE"})
      chave.push_back(periodo->FieldByName(c)->Value());
    const Variant valor = periodo->FieldByName("SALDOATUAL")->Value();
    if (mesclada->FindKey(chave)) {
      mesclada->Edit();
      per->SetValue(valor);
      mesclada->Post();
    } else {
      mesclada->Append();
      // Fields are copied by position, so the period's dataset must have its fields in the order
      // of the accumulated one. The copy also brings the period's SALDOATUAL, which is cleared
      // next because in the merged row that field means the accumulated amount.
      for (int i = 0; i < nCampos; ++i) mesclada->Fields(i)->SetValue(periodo->Fields(i)->Value());
      saldo->Clear();
      per->SetValue(valor);
      mesclada->Post();
    }
  }
}

TnDemonstracaoResultado::TnDemonstracaoResultado(TnrwReport* report, bool trimestral, TnClientDataSet* conf)
    : FReport(report), FTrimestral(trimestral), FConf(conf), FHandlers(report), FCorZebra(clZebra) {}

// Running the clean-up here restores the report's band heights and title even when an exception
// ends Executar.
TnDemonstracaoResultado::~TnDemonstracaoResultado() { Finalizar(); }

// ---------------------------------------------------------------------------
// parameters and set-up

void TnDemonstracaoResultado::LerParametros() {
  TnpqPowerParam* p = FReport->GetParams();
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  // Blank or non-numeric text falls back to the given default, and a flag is true for the value 1
  // alone.
  auto inteiro = [&](const char* n, int def) { return StrToIntDef(texto(n), def); };
  auto flag = [&](const char* n, int def) { return inteiro(n, def) == 1; };
  FTitulo = texto("pTituloRelDRE");
  FFiltroOrigem = texto("pFiltroOrigemLcto");
  FIndiceNotaExplica = texto("pIndiceNotaExplica");
  FImpReconhecimento = p->GetValues("pImpReconhecimento");
  FCodigoEmpresa = texto("pCodigoEmpresa");
  FCodigoEstab = texto("pCodigoEstab");
  FCodigoCont = texto("pCodigoCont");
  FReportFor = inteiro("pReportFor", 1) == 1;
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 2);
  FImpFolhaInicial = flag("pImpFolhaInicial", 1);
  FAssinSocio = inteiro("pAssinSocio", 3);
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
  FImpSintetica = flag("pImpSintetica", 0);
  FPularLinha = flag("pPularLinha", 1);
  FIncluirLogo = flag("pIncluirLogo", 0);
  FInclLivroFol = flag("pInclLivroFol", 0);
  FFrenteVerso = flag("pFrenteVerso", 0);
  FAssinCont = flag("pAssinCont", 0);
  FCadaFilial = flag("pImpRelCadaFilial", 0);
  FImpressaoIndividual = flag("pImpressaoIndividual", 1);
  // The currency is kept twice: the text as received goes to the providers, the number to
  // PreencherUsuarioEMoeda.
  FCodigoMoedaTexto = p->GetValues("pCodigoMoeda");
  FCodigoMoeda = inteiro("pCodigoMoeda", 0);
  FCodigoIdioma = p->GetValues("pCodigoIdioma");
  // A blank start date is accepted, unlike the end date: it becomes date 0, and so the first day
  // of that month, 01/12/1899.
  FDataInicial = PrimeiroDia(StrToDateDef(texto("pDataInicial"), 0));
  // Without an end the period cannot close: a blank end date is refused
  // naming the parameter (the provider would only see 30/12/1899).
  FDataFinal = UltimoDia(DataEstrita(p, "pDataFinal"));
  // The second period is read for the quarterly form alone, so the other form does not demand a
  // pDataFinalPer.
  if (FTrimestral) {
    FDataInicialPer = PrimeiroDia(StrToDateDef(texto("pDataInicialPer"), 0));
    FDataFinalPer = UltimoDia(DataEstrita(p, "pDataFinalPer"));
  }
  FGrafico = flag("pImprimirModoGrafico", 0);
  FImprimeRecTodasFolhas = !FImpReconhecimento.empty() && flag("pImpReconhecimentoTodasFolhas", 0);
  // The note interval is read strictly before anything prints.
  if (!FIndiceNotaExplica.empty()) Nutilinclusao::FilterInterval({"SEQUENCIA"}, FIndiceNotaExplica, {1}, true, 0);
}

// Creates a provider for one date range. It has no owner, so the caller must hold it in a smart
// pointer. Company and branch stay blank here because CarregarLinhas sets them for each cursor row
// before running it.
TnDMPowerParam* TnDemonstracaoResultado::CriarProvedor(TDateTime inicio, TDateTime fim) {
  TnDMPowerParam* dm = Nutilform::CriarDMNovo("TnCtbDPGerarSaldoDRECtb", nullptr);
  dm->Param("pCodigoEmpresa")->SetValue("");
  dm->Param("pCodigoEstabInclusion")->SetValue("");
  dm->Param("pReferReport")->SetValue(IntToStr(FReport->Handle()));
  dm->Param("pTipoProcesso")->SetValue("1");
  dm->Param("pDataInicial")->SetValue(DateToStr(inicio));
  dm->Param("pDataFinal")->SetValue(DateToStr(fim));
  dm->Param("pFiltroOrigemLcto")->SetValue(FFiltroOrigem);
  dm->Param("pCodigoIdioma")->SetValue(FCodigoIdioma);
  dm->Param("pCodigoMoeda")->SetValue(FCodigoMoedaTexto);
  return dm;
}

void TnDemonstracaoResultado::Preparar() {
  PreencherUsuarioEMoeda(FReport, FCodigoMoeda);
  FReport->MsgConfigurar({"Mensagem"});
  // From here on a header section can reach DoAfterSection before FCabecalho exists, which is why
  // that handler tests the pointer.
  FHandlers.InstalarDepois([this](int s) { DoAfterSection(s); });
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      FReport, FIncluirLogo, FInclLivroFol, FImpressaoIndividual, FFrenteVerso, FImpFolhaInicial,
      VarArrayOf({secDrePeriodo, secDrePeriodo, secDrePeriodoLivro, secDrePeriodoLivro}), secDreColunas, FNumeroFolha,
      FNumeroLivro, "", "", FCadaFilial);

  // Captions of the period.
  auto mes = [](TDateTime d, const char* mascara) { return Nutil::CapitalizeCaption(FormatDateTime(mascara, d)); };
  if (FTrimestral) {
    Var("pDataInicial", mes(FDataInicial, "mm/yyyy"));
    Var("pDataFinal", mes(FDataFinal, "mm/yyyy"));
    Var("pDataInicialPer", mes(FDataInicialPer, "mm/yyyy"));
    Var("pDataFinalPer", mes(FDataFinalPer, "mm/yyyy"));
  } else {
    Var("pDataInicial", mes(FDataInicial, "mmmm \"/\" yyyy"));
    Var("pDataFinal", mes(FDataFinal, "mmmm \"/\" yyyy"));
    Var("pPeriodoFinal", DateToStr(FDataFinal));
  }
  Var("pTituloRelDRE", AnsiUpperCase(FTitulo));
  // Tells Finalizar that the title variable was replaced and has to be put back.
  FTituloAlterado = true;

  const std::vector<int> linhas = FTrimestral ? std::vector<int>{secDreLinha} : std::vector<int>{secDreLinha, secDreBranco};
  // The result is kept so that Finalizar restores the heights only if they were changed here.
  FAlturas = AplicarAlturaBanda(FReport, FReportFor, FTamanhoBanda, linhas, {secDreLinha, secDreBranco}, FGrafico);
  // Without FReportFor the band counts as 16 whatever the parameter says, and this is the size
  // ParesQuebraGrafico uses to work out the room it asks for.
  if (!FReportFor) FTamanhoBanda = 16;
  AvisarFiltrosAtivos(FReport, FDataFinal, FFiltroOrigem);

  FProvedor.reset(CriarProvedor(FDataInicial, FDataFinal));
  if (FTrimestral) {
    // The quarterly form needs a provider of its own for the period, because each provider holds
    // one date range and one result. A null FProvedorPer is how CarregarLinhas knows to run just
    // the first.
    FProvedorPer.reset(CriarProvedor(FDataInicialPer, FDataFinalPer));
    TDadosAssinatura d;
    d.AssinCont = FAssinCont;
    d.CodigoCont = FCodigoCont;
    d.DataFinal = FDataFinal;
    FControleAssinatura =
        std::make_unique<TnControleAssinaturas>(PreencherParamsAssinatura(TDemonstracao::IncomeStatementQuarterly, FReport, d));
  }
  FNotas = std::make_unique<balanco::TnNotasExplicativas>();
}

// Undoes the changes made to the report, then frees the run's objects. The handlers go first so
// that no section event reaches an object being released, and the two flags keep heights and title
// from being restored twice. It must not throw, since the destructor calls it.
void TnDemonstracaoResultado::Finalizar() noexcept {
  try {
    FHandlers.Remover();
    if (FAlturas) {
      RestaurarAlturaBanda(FReport, {secDreLinha, secDreBranco}, {secDreLinha, secDreBranco}, FGrafico);
      FAlturas = false;
    }
    if (FTituloAlterado) {
      Var("pTituloRelDRE", Nutil::CapitalizeCaption(AnsiLowerCase(TituloSemEspacamento(FTitulo))));
      FTituloAlterado = false;
    }
    // FLinhas owns nothing: it points into the provider's dataset or into FMesclada, so it is
    // cleared before either is freed.
    FLinhas = nullptr;
    FProvedor.reset();
    FProvedorPer.reset();
    FCursor.Dados.reset();
    FCabecalho.reset();
    FControleAssinatura.reset();
    FUtil.reset();
    FNotas.reset();
    FLista.reset();
    FMesclada.reset();
  } catch (...) {
    // Clean-up never hides the error that ended the run.
  }
}

// ---------------------------------------------------------------------------
// the run

void TnDemonstracaoResultado::Executar() {
  FUtil = std::make_unique<TnUtilDemonstContabil>();
  LerParametros();
  AvisarCodigosInexistentes(FReport);
  // Installed after LerParametros because the handler depends on FGrafico and the other options
  // read there.
  FHandlers.InstalarAntes([this](int s) { DoBeforeSection(s); });
  FCorZebra = clZebra;
  FCursor = AbrirCursorEmpresas(FCadaFilial, FConf, FCodigoEmpresa, FCodigoEstab);
  TnClientDataSet* cur = FCursor.Dados.get();
  // With no company to print the run stops before Preparar, so heights and title remain untouched.
  if (cur->IsEmpty()) return;
  Preparar();

  // These fields follow the cursor's current record; values needed after the cursor moves are
  // copied into locals first.
  TField* fEmpresa = FCursor.Campo(FCursor.ixCodigoEmpresa);
  TField* fNome = FCursor.Campo(FCursor.ixNomeEmpresa);
  const TCamposFilial filial = CamposFilial(FCursor);

  const int total = cur->RecordCount();
  int n = 0;
  cur->First();
  while (!cur->Eof()) {
    // A cancel request does not stop the income statements.
    FReport->CSLShowProgress(++n, total);
    const std::string empresaTexto = Trim(fEmpresa->AsString());
    const int empresa = fEmpresa->AsInteger();
    FEmpresaAtual = empresa;
    std::string estab;
    // A refused row is skipped whole, though it still counts in the progress. For an accepted row
    // `estab` holds the branch that is later passed to the providers.
    if (!EstabDaLinha(filial, FCadaFilial, FInclLivroFol, FNumeroLivro, FNumeroFolha, FCodigoEstab, FCabecalho.get(),
                      estab)) {
      cur->Next();
      continue;
    }
    // Each company (or branch) begins on a page of its own: a page never shows
    // two companies under one header (the header object numbers its folios
    // under individual printing).
    if (FReport->PageCount() > 0 && !FOldCodEmpresa.empty() && !FReport->CSLIsPageEnd()) FinalizarPagina();
    FCabecalho->Executar(empresa);
    FCabecalho->ImprimeReconhecimento(FImpReconhecimento, -1, -1, -1, DateToStr(FDataFinal), true, FGrafico, -1,
                                      "MemoRec", "DataRec");
    // FOldCodEmpresa advances only after lines have been printed. Further branches of the same
    // company therefore skip this set-up, while a company whose earlier row had no lines goes
    // through it again.
    if (empresaTexto != FOldCodEmpresa) {
      IniciarEmpresa(FReport, FCursor, empresa, FIncluirLogo);
      FUtil->CarregarRegimeEmpresa(empresa, FDataInicial, Variant());
      FNotas->CarregarIndicesNotas(empresa, FIndiceNotaExplica);
    }
    const bool temLinhas = CarregarLinhas(empresa, estab);
    const std::string nome = fNome->AsString();
    if (temLinhas) {
      ImprimirLinhas();
      // The closing block runs after the cursor has moved on, so ImprimirAssinaturas takes the
      // company from these copies and not from the cursor.
      FOldCodEmpresa = empresaTexto;
      FOldNomeEmpresa = nome;
      FOldCodEstab = estab;
    }
    // The cursor moves before the test below so that the next row can show whether the group ends.
    // Without branch printing, rows of companies 1, 1 and 2 end a group after the second and third
    // rows; at the end of the data the first condition stops the test before a field is read.
    cur->Next();
    if (!temLinhas) continue;
    const bool fimGrupo = cur->Eof() || Trim(fEmpresa->AsString()) != empresaTexto ||
                          (FCadaFilial && Trim(filial.Estab->AsString()) != estab);
    if (fimGrupo && FCabecalho->CodigoEmpresa != 0) {
      // The remaining totals, the page end and the signatures are handed over as callbacks,
      // because they depend on this object's lists and flags.
      ImprimirBlocoFechamento(
          FReport, *FCabecalho, Bloco(), FImprimindoReconhecimento, [this] { ImprimirTotaisRestantes(); },
          [this] { FinalizarPagina(); }, [this] { ImprimirAssinaturas(); });
    }
    if (FGrafico) CompletarPaginaGrafico();
  }
}

TBlocoFechamento TnDemonstracaoResultado::Bloco() const {
  return BlocoFechamento(
      {secDreBranco, secDreTermo, secDreDataTermo, secDreFechamento, secDreEspacoAssinatura, secDreAssinaturas},
      FCabecalho->QtdLinhasTermo(), FImpReconhecimento, DateToStr(FDataFinal), FGrafico, AssinaturasDevidas());
}

// The provider's lines of the row (merged with the period's in the
// quarterly statement), in print order. False when there are none.
bool TnDemonstracaoResultado::CarregarLinhas(int codigoEmpresa, const std::string& estab) {
  const std::string empresa = IntToStr(codigoEmpresa);
  // Both providers must be run for the same company and branch before their results are merged.
  for (TnDMPowerParam* dm : {FProvedor.get(), FProvedorPer.get()}) {
    if (!dm) continue;
    dm->Param("pCodigoEstabInclusion")->SetValue(estab);
    dm->Param("pCodigoEmpresa")->SetValue(empresa);
    dm->Executar();
  }
  TnClientDataSet* acumulado = FProvedor->FindComponent("cdsDRE");
  if (!FTrimestral) {
    if (acumulado->IsEmpty()) return false;
    FLinhas = acumulado;
  } else {
    TnClientDataSet* periodo = FProvedorPer->FindComponent("cdsDRE");
    if (acumulado->IsEmpty() && periodo->IsEmpty()) return false;
    MesclarResultadoPeriodo(acumulado, periodo, FMesclada);
    FLinhas = FMesclada.get();
  }
  // Sets the print order, on which the totals depend: a group line must come before the lines
  // under it.
  FLinhas->SetIndexFieldNames(kIndiceLinhas);
  // The field pointers belong to the dataset FLinhas points to now, so they are fetched again at
  // every load.
  ixContaDRE = FLinhas->FieldByName("CONTADRE");
  ixClassifContaDRE = FLinhas->FieldByName("CLASSIFCONTADRE");
  ixTipoClassifDRE = FLinhas->FieldByName("TIPOCLASSIFDRE");
  ixDescrContaDRE = FLinhas->FieldByName("DESCRCONTADRE");
  ixNaturezaContaDRE = FLinhas->FieldByName("NATUREZACONTADRE");
  ixSaldoAtual = FLinhas->FieldByName("SALDOATUAL");
  // Null outside the quarterly form; ImprimirLinhas tests it and uses zero for the period.
  ixSaldoAtualPer = FTrimestral ? FLinhas->FieldByName("SALDOATUALPER") : nullptr;
  ixImprimirContaDRE = FLinhas->FieldByName("IMPRIMIRCONTADRE");
  ixImpDRERegime = FLinhas->FieldByName("IMPCONTADREREGIME");
  ixMovimento = FLinhas->FieldByName("MOVIMENTO");
  // The work list of open groups has the fields of FLinhas so that whole rows can be copied into
  // it, and its index is the one ImprimirTotal searches by classification.
  if (!FLista) {
    FLista = std::make_unique<TnClientDataSet>();
    FLista->FieldDefs().Assign(FLinhas->FieldDefs());
    FLista->CreateDataSet();
    FLista->SetLogChanges(false);
    FLista->SetIndexFieldNames("CLASSIFCONTADRE");
  } else {
    FLista->EmptyDataSet();
  }
  // Without this the first line of a new company or branch would try to close groups of the
  // previous one.
  FUltimaClassif.clear();
  return true;
}

// ---------------------------------------------------------------------------
// statement lines

void TnDemonstracaoResultado::LimparLinha() {
  // Blanks the line's variables, so that an amount set for one line does not show on the next one
  // or on a part that carries text alone.
  Var("p1", "");
  Var("p2", "");
  for (int i = 1; i <= 12; ++i) Var("R" + std::to_string(i), "");
}

void TnDemonstracaoResultado::Estilo(bool negrito) {
  // The quarterly layout uses other labels, R19 to R21, although the values go through the
  // variables R1 to R3 in both forms. Changing only the bold bit leaves the labels' other styles
  // as they are.
  static const std::vector<std::string> fiscal = {"R1", "R2", "R3"}, trimestral = {"R19", "R20", "R21"};
  for (const std::string& n : FTrimestral ? trimestral : fiscal)
    if (TnpqLabel* l = FReport->LabelByName(n)) l->Font.Style = negrito ? (l->Font.Style | fsBold) : (l->Font.Style & ~fsBold);
}

// Pass true only for a line that was printed: FUltimaClassif is where ImprimirTotaisNiveis starts
// looking for groups to close.
void TnDemonstracaoResultado::ProximaLinha(bool lembrar) {
  if (lembrar) FUltimaClassif = ixClassifContaDRE->AsString();
  FLinhas->Next();
}

void TnDemonstracaoResultado::ImprimirLinhas() {
  FLinhas->First();
  while (!FLinhas->Eof()) {
    const int tipo = ixTipoClassifDRE->AsInteger();
    // The condensed statement drops lines of type 2 without touching the open groups; their totals
    // come out when a later line or the closing block ends them.
    if (FImpSintetica && tipo == 2) {
      ProximaLinha(false);
      continue;
    }
    const int regra = ixImprimirContaDRE->AsInteger();
    const double saldo = ixSaldoAtual->IsNull() ? 0.0 : ixSaldoAtual->AsFloat();
    // A line held back by its balance or tax regime still ends the groups before it. It is not
    // remembered, so the next line walks the same path again, finds those rows already removed and
    // prints no total twice.
    if (!(FUtil->PossoImprimirPeloSaldo(regra, saldo, ixMovimento->AsInteger()) &&
          FUtil->PossoImprimirPeloRegime(ixImpDRERegime->AsInteger()))) {
      ImprimirTotaisNiveis();
      ProximaLinha(false);
      continue;
    }
    FCabecalho->Executar(FEmpresaAtual);
    const bool titulo = FUtil->SomenteTitulo(regra);
    const std::string classif = ixClassifContaDRE->AsString();
    // Every printed line closes the groups that end before it: an analytic
    // line at the level of an open group ends that group too, so its total
    // never lands below unrelated lines.
    ImprimirTotaisNiveis();
    // A title line carries no amounts, so no total either.
    if (tipo == 1 && !titulo) CopiarRegistroAtual(FLinhas, FLista.get());
    const bool primeiroNivel = Zhsfuncoes_u::QtdNiveis(classif) == 1;
    const std::string descr = ixDescrContaDRE->AsString();
    std::string marcas;
    // The call's result is expected to start with the description, and cutting that part off
    // leaves the marks alone: "Vendas (1)" for "Vendas" would leave " (1)". A result shorter than
    // the description would make substr throw.
    if (!FIndiceNotaExplica.empty() && tipo == 2)
      marcas = FNotas->DescricaoComNotas(descr, ixContaDRE->AsFloat()).substr(descr.size());
    if (FPularLinha && tipo == 1) FReport->RepPrintSection(secDreBranco);
    const double per = ixSaldoAtualPer && !ixSaldoAtualPer->IsNull() ? ixSaldoAtualPer->AsFloat() : 0.0;
    // The amount is asked for on lines of type 2 that are not titles. A group line prints its text
    // alone, and its amount appears later on the total line.
    ImprimirLinhaTexto(PrefixoLinhaDre(classif), descr, FInclLivroFol && primeiroNivel, marcas,
                       (FInclLivroFol || FGrafico) && primeiroNivel, ixNaturezaContaDRE->AsInteger(), per, saldo,
                       tipo == 2 && !titulo ? 1 : 0);
    ProximaLinha(true);
  }
}

// Prints one statement line (`modo`: 0 text only, 1 a line's amount, 2 a
// group total's): `prefixo` (indentation, total mark), the description
// (letter-spaced when asked) and `sufixo` (note marks). A text wider than its
// column but not than the line prints whole on a line of its own, as wide
// as the line, the amounts on the line under it; one wider than the line
// goes on over lines of its own, broken between words (letter-spaced words
// stay whole), two blanks deeper, the amounts on the last line.
void TnDemonstracaoResultado::ImprimirLinhaTexto(const std::string& prefixo, const std::string& descricao, bool espacar,
                                                 const std::string& sufixo, bool negrito, int natureza,
                                                 double valorPer, double valor, int modo) {
  TnpqPowerParam* vars = FReport->GetParams();
  // Applied before each measurement as well as for the printed text, because letter spacing widens
  // the words.
  auto formatar = [&](const std::string& t) { return espacar ? Nrwutilapp::PorEspacosEntreLetras(t) : t; };
  std::vector<std::string> partes = {prefixo + formatar(descricao) + sufixo};
  TnpqLabel* etq = FReport->LabelByName(FTrimestral ? "R19" : "R1");
  // The width of the first line's text when it prints on a line of its
  // own, as wide as the line; 0: the column's.
  int larguraDoTexto = 0;
  if (etq) {
    TPrintFont f;
    if (!etq->Font.Name.empty()) f.Name = etq->Font.Name;
    f.Size = etq->Font.Size;
    f.Bold = true;  // measured bold: any line may print bold
    // A text must pass both tests, six units per character and the measured width. In a column of
    // 300, 51 characters fail even if the font would draw them narrower.
    auto cabeEm = [&](const std::string& t, int largura) {
      return Utf8Length(t) * 6 <= largura && MeasureTextWidth(t, f) <= largura;
    };
    const int largura = etq->Width;
    auto cabe = [&](const std::string& t) { return cabeEm(t, largura); };
    if (!cabe(partes.front())) {
      // The line's right edge: that of its last amount column.
      int direita = etq->Left + etq->Width;
      // Taking the largest right edge means a missing label, or one further left, does not shrink
      // the line.
      for (const char* nome : {FTrimestral ? "R21" : "R3", FTrimestral ? "R20" : "R2"})
        if (const TnpqLabel* l = FReport->LabelByName(nome)) direita = std::max(direita, l->Left + l->Width);
      if (cabeEm(partes.front(), direita - etq->Left)) {
        larguraDoTexto = direita - etq->Left;
        // Amounts go with the last part, so an empty second part moves them to the line below;
        // without amounts there is no need for it.
        if (modo != 0) partes.push_back("");
      }
    }
    if (!cabe(partes.front()) && larguraDoTexto == 0) {
      const std::size_t inicio = prefixo.find_first_not_of(' ');
      // Continuations start two blanks after the first visible character of the prefix. Nine
      // blanks followed by a total mark give 9 + 2 = 11, and a prefix made only of nine blanks
      // also gives 11, from its size.
      const std::string continuacao((inicio == std::string::npos ? prefixo.size() : inicio) + 2, ' ');
      // The plain description is split, not the letter-spaced one, whose added blanks would break
      // words apart; the spacing is put back on each piece.
      std::vector<std::string> palavras = Nutil::StrToStrArray(descricao, " ");
      partes.clear();
      std::string atual;
      bool temAtual = false;
      // The first piece carries the prefix and the later ones the continuation indent, so the room
      // for words changes as soon as one piece has been stored.
      auto cabeca = [&] { return partes.empty() ? prefixo : continuacao; };
      for (const std::string& w : palavras) {
        const std::string candidato = temAtual ? atual + " " + w : w;
        // The first word is taken without measuring, which keeps an empty piece from being stored;
        // if it is too wide, the cut by characters further down deals with it.
        if (!temAtual || cabe(cabeca() + formatar(candidato))) {
          atual = candidato;
          temAtual = true;
        } else {
          partes.push_back(cabeca() + formatar(atual));
          atual = w;
        }
      }
      std::string ultima = cabeca() + formatar(atual);
      // Marks that do not fit after the last words go on a line of their own, trimmed so that they
      // start at the continuation indent.
      if (!sufixo.empty() && !cabe(ultima + sufixo)) {
        partes.push_back(ultima);
        ultima = continuacao + Trim(sufixo);
      } else {
        ultima += sufixo;
      }
      partes.push_back(ultima);
      // A single word wider than the column is cut by characters.
      std::vector<std::string> cortadas;
      for (const std::string& t : partes) {
        if (cabe(t)) {
          cortadas.push_back(t);
          continue;
        }
        // The label is what the cutter receives, so it is made bold during the cut to agree with
        // the bold measurements above, then gets its own style back.
        const int estilo = etq->Font.Style;
        etq->Font.Style |= fsBold;
        std::vector<std::string> pedacos = {t};
        livros::QuebrarNaLargura(pedacos, etq);
        etq->Font.Style = estilo;
        cortadas.insert(cortadas.end(), pedacos.begin(), pedacos.end());
      }
      partes = cortadas;
    }
  }
  // The column is as wide as the text's room for its line only.
  const int larguraDaColuna = etq ? etq->Width : 0;
  // Restoring the width in a destructor keeps the report's label from staying widened when
  // printing a section throws.
  struct TColuna {
    TnpqLabel* Etiqueta;
    int Largura;
    ~TColuna() {
      if (Etiqueta) Etiqueta->Width = Largura;
    }
  } coluna{etq, larguraDaColuna};
  for (std::size_t i = 0; i < partes.size(); ++i) {
    LimparLinha();
    Var("R1", partes[i]);
    if (etq) etq->Width = larguraDoTexto > 0 && i == 0 ? larguraDoTexto : larguraDaColuna;
    // Only the last part carries amounts. The quarterly form shows the period in R2 and the
    // accumulated value in R3; otherwise R2 takes a line's amount and R3 a group total.
    if (i + 1 == partes.size() && modo != 0) {
      if (FTrimestral) {
        Var("R2", FormatarValorParentesesDRE(vars, valorPer, natureza, 1));
        Var("R3", FormatarValorParentesesDRE(vars, valor, natureza, 2));
      } else if (modo == 1) {
        Var("R2", FormatarValorParentesesDRE(vars, valor, natureza, 1));
      } else {
        Var("R3", FormatarValorParentesesDRE(vars, valor, natureza, 2));
      }
    }
    Estilo(negrito);
    FReport->RepPrintSection(secDreLinha);
  }
  LimparLinha();
}

// The total line of the open group `classif` (in the work list), when there
// is one; the row leaves the list when `retirar`.
void TnDemonstracaoResultado::ImprimirTotal(const std::string& classif, bool& primeiro, bool retirar) {
  if (!FLista->FindKey({Variant(classif)})) return;
  // `primeiro` is shared by the calls of one closing sequence: the first total found prints
  // directly and each later one gets a blank line before it. A group not in the list leaves it
  // unchanged.
  if (!primeiro) FReport->RepPrintSection(secDreBranco);
  primeiro = false;
  // The printing below may move the list's cursor: read the row first.
  if (!FLista->FindKey({Variant(classif)})) return;
  TField* saldo = FLista->FieldByName("SALDOATUAL");
  TField* per = FTrimestral ? FLista->FieldByName("SALDOATUALPER") : nullptr;
  const std::string classifTotal = FLista->FieldByName("CLASSIFCONTADRE")->AsString();
  const std::string descricao = FLista->FieldByName("DESCRCONTADRE")->AsString();
  const std::string prefixo = PrefixoTotalDre(classifTotal, FInclLivroFol);
  const int natureza = FLista->FieldByName("NATUREZACONTADRE")->AsInteger();
  const double v = saldo->IsNull() ? 0.0 : saldo->AsFloat();
  const double vp = per && !per->IsNull() ? per->AsFloat() : 0.0;
  // All values are already in locals, so the row can go before the print, whose section events may
  // run other code.
  if (retirar) FLista->Delete();
  ImprimirLinhaTexto(prefixo, descricao, FInclLivroFol, "", FInclLivroFol || FGrafico, natureza, vp, v, 2);
}

void TnDemonstracaoResultado::ImprimirTotaisNiveis() {
  // Climbs from the last printed line and closes each group at the current level or deeper. After
  // "1.01.02", a line "1.02" has two levels: "1.01.02" and "1.01" are tried, and "1", with one
  // level, stays open. On the first line FUltimaClassif is empty and nothing is closed.
  const int niveisAtual = Zhsfuncoes_u::QtdNiveis(ixClassifContaDRE->AsString());
  std::string c = FUltimaClassif;
  bool primeiro = true;
  while (!c.empty() && Zhsfuncoes_u::QtdNiveis(c) >= niveisAtual) {
    ImprimirTotal(c, primeiro, true);
    const std::string acima = Zhsfuncoes_u::RetirarUltimoNivelClassificacao(c);
    // A classification that cannot be shortened further would otherwise keep the loop running
    // forever.
    if (acima == c) break;
    c = acima;
  }
}

void TnDemonstracaoResultado::ImprimirTotaisRestantes() {
  if (!FLista || FLista->IsEmpty()) return;
  bool primeiro = true;
  // The codes are collected first because ImprimirTotal moves the cursor of the same list. Read
  // backwards, the ascending index closes inner groups before outer ones: "1.02", then "1". The
  // rows stay in the list until the next load empties it.
  std::vector<std::string> abertas;
  for (FLista->First(); !FLista->Eof(); FLista->Next()) abertas.push_back(FLista->FieldByName("CLASSIFCONTADRE")->AsString());
  for (auto it = abertas.rbegin(); it != abertas.rend(); ++it) ImprimirTotal(*it, primeiro, false);
}

// ---------------------------------------------------------------------------
// page events

void TnDemonstracaoResultado::DoAfterSection(int secao) {
  if (secao != secDreCabecalho || !FCabecalho) return;
  // The sections under the page header belong to the page just begun: the
  // foot block is tested before the first section of the body, not here
  // (a test here would end the page it opens, and the next page again).
  livros::TMarcaDurante cabecalho{FImprimindoCabecalho};
  FCabecalho->ImpressaoCabecalho();
}

void TnDemonstracaoResultado::DoBeforeSection(int secao) {
  // The foot block and the closing section raise this event for their own sections; leaving at
  // once avoids testing for the block again while it prints.
  if (FImprimindoReconhecimento) return;
  if (FGrafico) {
    // The break test comes before the shading because a finished page resets the zebra colour, and
    // this section should then start with the new page's colour.
    VerificarQuebraGrafico(secao);
    if (secao == secDreLinha || secao == secDreBranco || secao == secDreVazia) {
      Nrwutilapp::ZebrarSection(FReport, secao, FCorZebra, true);
    } else if (secao >= secDreTermo && secao <= secDreAssinaturas) {
      // The closing sections print on white, and the blank section is painted here too since the
      // block uses it between its parts.
      FCorZebra = clBranco;
      Nrwutilapp::ZebrarSection(FReport, secDreBranco, FCorZebra, true);
    }
  }
  if (FImprimeRecTodasFolhas && FCabecalho && secao != secDreFechamento && secao != secDreVazia && !FImprimindoCabecalho) {
    std::vector<int> pares = ParesReconhecimentoTodasFolhas(FTrimestral, AssinaturasDevidas(), FCabecalho->QtdLinhasTermo());
    // A block taller than a page is printed once, at the end, where it flows on.
    const bool cabeEmFolha = livros::ParesCabemEmFolhaVazia(FReport, pares);
    // The block must still fit once this section is printed.
    pares.insert(pares.end(), {secao, 1});
    if (cabeEmFolha && !FReport->NativeCanPrintSection(pares)) {
      // Clears the flag on leaving the block, even by an exception; left set, it would switch off
      // the page tests for the rest of the run. It also covers the signatures and the page end
      // below.
      struct TFlag {
        bool& F;
        ~TFlag() { F = false; }
      } flag{FImprimindoReconhecimento};
      FImprimindoReconhecimento = true;
      FCabecalho->ImprimeReconhecimento(FImpReconhecimento, secDreBranco, secDreTermo, secDreDataTermo,
                                        DateToStr(FDataFinal), true, FGrafico, secDreFechamento, "MemoRec", "DataRec");
      if (AssinaturasDevidas()) ImprimirAssinaturas();
      FinalizarPagina();
    }
  }
}

void TnDemonstracaoResultado::VerificarQuebraGrafico(int secao) {
  if (!FGrafico) return;
  const std::vector<int> pares = ParesQuebraGrafico(FTrimestral, secao, FTamanhoBanda);
  if (!pares.empty() && !FReport->NativeCanPrintSection(pares)) FinalizarPagina();
}

void TnDemonstracaoResultado::FinalizarPagina() {
  if (FGrafico) {
    if (FReport->NativeCanPrintSection(secDreFechamento)) {
      // The flag is saved and put back, not just cleared, because this method also runs inside the
      // foot block, where it must stay set.
      const bool antes = FImprimindoReconhecimento;
      FImprimindoReconhecimento = true;
      FReport->RepPrintSection(secDreFechamento);
      FImprimindoReconhecimento = antes;
    }
    FCorZebra = clZebra;
  }
  if (!FReport->CSLIsPageEnd()) FReport->SetCSLIsPageEnd(true);
}

void TnDemonstracaoResultado::CompletarPaginaGrafico() {
  // Fills the rest of a page still open. Each turn asks for room for two empty sections and prints
  // one, stopping when two no longer fit. ParesQuebraGrafico gives no pairs for this section, so
  // the filler itself does not break the page.
  if (!FGrafico || FReport->CSLIsPageEnd()) return;
  while (FReport->NativeCanPrintSection({secDreVazia, 2})) FReport->RepPrintSection(secDreVazia);
  FinalizarPagina();
}

void TnDemonstracaoResultado::ImprimirAssinaturas() {
  const TEmpresaAssinatura e = EmpresaAssinatura(FOldCodEmpresa, FOldNomeEmpresa, FCursor.Dados.get());
  // FControleAssinatura is created by Preparar for the quarterly form alone, so it must not be
  // dereferenced in the other branch.
  if (FTrimestral) {
    demonstracoes::ImprimirAssinaturasEmpresa(*FControleAssinatura, e);
  } else {
    ImprimirAssinaturasEmpresaRotina(FReport, secDreEspacoAssinatura, secDreAssinaturas, FAssinSocio, e, FAssinCont,
                                     FDataFinal, FCodigoCont, {"R1", "R2", "R3"});
  }
}

}  // namespace nrw::demonstracoes
