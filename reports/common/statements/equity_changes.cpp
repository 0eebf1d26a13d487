/*
 * Prints the statement of changes in equity for the companies or branches a cursor lists. The run
 * first reads and checks the parameters, rewrites some of them as display text, then opens the
 * cursor and builds the page header and signature objects. For a row it accepts, the loop starts a
 * page, fills and runs the data provider, and hands the two resulting datasets to a layout
 * manager; observations, recognition text and signatures follow. Settings sit in members shared
 * with the section handler, and the destructor releases what the run built.
 */
#include "reports/common/statements/equity_changes.h"

#include "host/books/opcoes.h"
#include "host/core/exception.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/nrwutilapp.h"

namespace nrw::demonstracoes {

std::string CaptionTipoSaldoDmpl(int tipo) {
  if (tipo == 0) return "DMPL - Societária";
  if (tipo == 1) return "DMPL - Fiscal";
  return "";
}

// The report and the configuration dataset are borrowed: nothing here deletes them, and the
// destructor still removes handlers, so the report has to outlive this object.
TnMutacoesPatrimonio::TnMutacoesPatrimonio(TnrwReport* report, bool paisagem, TnClientDataSet* conf)
    : FReport(report), FPaisagem(paisagem), FConf(conf), FHandlers(report) {}

TnMutacoesPatrimonio::~TnMutacoesPatrimonio() { Finalizar(); }

// Runs from the destructor, where an escaping exception would end the program. If a step throws,
// the later resets are skipped, but the smart pointers still free their objects as members.
void TnMutacoesPatrimonio::Finalizar() noexcept {
  try {
    // Handlers go first: the installed one captures this object and reads FCabecalho. FHandlers is
    // declared before the header, so left to member destruction it would go after it.
    FHandlers.Remover();
    FControleAssinatura.reset();
    FCabecalho.reset();
    FCursor.Dados.reset();
  } catch (...) {
    // Clean-up never hides the error that ended the run.
  }
}

bool TnMutacoesPatrimonio::VerificarMoedaFuncional(int empresa, const std::string& estab) {
  // Currency 0 means no currency was chosen, so there is nothing to check and the row prints.
  if (FCodigoMoeda == 0) return true;
  try {
    // Only a failure skips the row; the answer itself is not used.
    Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional().TemFilialComOpcaoValida(empresa, FCodigoMoeda, estab,
                                                                                      FDataInicialRel, FDataFinalRel);
  } catch (const Exception& e) {
    FReport->MsgMensagem(0, e.Message);
    return false;
  }
  return true;
}

void TnMutacoesPatrimonio::ImprimirInterno() {
  TnpqPowerParam* p = FReport->GetParams();
  // Both helpers read the parameter at the moment of the call, so a name already rewritten by Var
  // gives the new text. Blank or non-numeric text makes the integer helper return its default.
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  auto inteiro = [&](const char* n, int def) { return StrToIntDef(texto(n), def); };

  // 1.
  FReport->AdicionandoObjetos = true;
  FReport->MsgConfigurar({"Mensagem"});
  // 2.
  // A blank period date is refused naming it (read as 0 it would end the
  // period on 30/12/1899).
  FDataInicialRel = DataEstrita(p, "pDataInicial");
  FDataFinalRel = DataEstrita(p, "pDataFinal");
  FDataInicialAnt = FDataFinalAnt = 0;
  FCodigoMoeda = inteiro("pCodigoMoeda", 0);
  // Only 1 and 2 turn the partner's signature on; a missing value reads as 3 and leaves it off.
  const int assinSocio = inteiro("pAssinSocio", 3);
  FImpSocio = assinSocio == 1 || assinSocio == 2;
  FImpContador = inteiro("pAssinCont", 0) == 1;
  FImpRelCadaFilial = inteiro("pImpRelCadaFilial", 0) == 1;
  FModeloReconhec = p->GetValues("pImpReconhecimento");
  // Recognition text on every page needs both a model that is not blank and the flag; the flag
  // alone does nothing.
  FImprimeRecTodasFolhas = !Trim(FModeloReconhec).empty() && inteiro("pImpReconhecimentoTodasFolhas", 0) == 1;
  FTipoAssinaturaContador = inteiro("pGerarAssinaturaContador", 0);
  FTipoAssinaturaSocio = inteiro("pGerarAssinaturaSocio", 0);
  const bool inclPeriodoAnt = inteiro("pInclPeriodoAnt", 0) == 1;
  const bool incluirLogo = inteiro("pIncluirLogo", 0) == 1;
  const bool inclLivroFol = inteiro("pInclLivroFol", 0) == 1;
  // 3. The balance kind.
  const int tipoSaldo = p->ParamExists("pTipoSaldoCtb") ? (inteiro("pTipoSaldoCtb", 0) & 0xFF) : 0;
  // The number is taken before the next line puts the caption into the same parameter. Just its
  // low byte counts: 257 & 0xFF is 1, which gives "DMPL - Fiscal".
  const std::string captionTipo = CaptionTipoSaldoDmpl(tipoSaldo);
  if (!captionTipo.empty()) Var("pTipoSaldoCtb", captionTipo);
  // 4. The periods.
  VerificarOrdemDoPeriodo(p, "pDataInicial", "pDataFinal", FDataInicialRel, FDataFinalRel,
                          "A data inicial deve ser menor que a data final!");
  if (inclPeriodoAnt) {
    // A blank or malformed previous date is refused, naming the parameter
    // (read as 0 it would open the period on 30/12/1899).
    FDataInicialAnt = DataEstrita(p, "pDataInicialPerAnt");
    FDataFinalAnt = DataEstrita(p, "pDataFinalPerAnt");
    VerificarOrdemDoPeriodo(p, "pDataInicialPerAnt", "pDataFinalPerAnt", FDataInicialAnt, FDataFinalAnt,
                            "A data Inicial Período Anterior deve ser menor que a Data Final Período Anterior!");
    // Both previous dates must fall strictly before the report's start. With a start of
    // 01/01/2024, an end of 31/12/2023 passes and 01/01/2024 is refused.
    if (FDataInicialAnt >= FDataInicialRel || FDataFinalAnt >= FDataInicialRel)
      // The previous period is in order here, so its end is the date that
      // reaches the report's start.
      RecusarParametro(p, "pDataFinalPerAnt", p->GetValues("pDataFinalPerAnt"),
                       "Não anterior a " + ParametroCitado(p, "pDataInicial") +
                           ". O período Anterior deve ser inferior ao período Inicial e Final!");
  }
  AvisarCodigosInexistentes(FReport);
  // 5., 10. Currency and user texts (the logo is loaded per company).
  PreencherUsuarioEMoeda(FReport, FCodigoMoeda);
  // 6.
  FDataInicial = inclPeriodoAnt ? FDataInicialAnt : FDataInicialRel;
  FDataFinal = inclPeriodoAnt ? FDataFinalAnt : FDataFinalRel;
  // These texts are copied before Var replaces the two main dates with formatted ones, so the
  // provider later receives them as they were entered.
  const std::string textoDataInicial = p->GetValues("pDataInicial"), textoDataFinal = p->GetValues("pDataFinal");
  const std::string textoDataInicialAnt = p->GetValues("pDataInicialPerAnt"),
                    textoDataFinalAnt = p->GetValues("pDataFinalPerAnt"),
                    textoInclPeriodoAnt = p->GetValues("pInclPeriodoAnt"), textoMoeda = p->GetValues("pCodigoMoeda");
  Var("pDataInicial", DateToStr(FDataInicialRel));
  Var("pDataFinal", DateToStr(FDataFinalRel));
  // 7. The title.
  std::string titulo = "DEMONSTRAÇÃO DAS MUTAÇÕES DO PATRIMÔNIO LÍQUIDO";
  // FDataInicial is the previous period's start here, while FDataFinal is that period's end, hence
  // FDataFinalRel. Previous year 2023 and report year 2024 give "01/01/2023 a 31/12/2024".
  if (inclPeriodoAnt) titulo += " - " + DateToStr(FDataInicial) + " a " + DateToStr(FDataFinalRel);
  for (const char* nome : {"Etiqueta5", "Etiqueta56"})
    if (TnpqLabel* l = FReport->LabelByName(nome)) {
      l->Font.Style &= ~int(fsBold | fsItalic | fsUnderline);
      FReport->SetNativeObjCaption(nome, titulo);
    }
  // With a previous period the title already carries the dates, so the separate period labels are
  // hidden.
  for (const char* nome : {"pPeriodo", "pPeriodoLivro"})
    if (TnpqLabel* l = FReport->LabelByName(nome)) l->Visible = !inclPeriodoAnt;
  // 8.
  FCodigoContador = texto("pCodigoCont");
  // 9. The company cursor.
  FCursor = AbrirCursorEmpresas(FImpRelCadaFilial, FConf, texto("pCodigoEmpresa"), texto("pCodigoEstab"));
  TnClientDataSet* cur = FCursor.Dados.get();
  // With no company to print, the run stops before any header, handler or signature object exists.
  if (cur->IsEmpty()) return;
  const int total = cur->RecordCount();
  // 11. The header object.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      FReport, incluirLogo, inclLivroFol, inteiro("pImpressaoIndividual", 1) == 1, inteiro("pFrenteVerso", 0) == 1,
      inteiro("pImpFolhaInicial", 1) == 1,
      VarArrayOf({secDmplPeriodo, secDmplPeriodo, secDmplPeriodoLivro, secDmplPeriodoLivro}), -1,
      inteiro("pNumeroFolha", 1), inteiro("pNumeroLivro", 1), "", "", FImpRelCadaFilial);
  // 12.
  FHandlers.InstalarDepois([this](int s) {
    if (s == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  });
  // 13.
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal)) FReport->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  // 14.
  TDadosAssinatura dados;
  dados.AssinCont = FImpContador;
  dados.CodigoCont = FCodigoContador;
  dados.TipoAssinaturaContador = FTipoAssinaturaContador;
  dados.TipoAssinaturaSocio = FTipoAssinaturaSocio;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(PreencherParamsAssinatura(
      FPaisagem ? TDemonstracao::EquityChanges : TDemonstracao::EquityChangesPortrait, FReport, dados));

  // The fields are looked up once and read whichever row the cursor stands on.
  TField* fEmpresa = FCursor.Campo(FCursor.ixCodigoEmpresa);
  TField* fNome = FCursor.Campo(FCursor.ixNomeEmpresa);
  const TCamposFilial filial = CamposFilial(FCursor);
  const std::string estabParam = texto("pCodigoEstab");
  const int numeroLivro = inteiro("pNumeroLivro", 1), numeroFolha = inteiro("pNumeroFolha", 1);
  std::string anterior;
  int n = 0;
  // 15.
  for (cur->First(); !cur->Eof(); cur->Next()) {
    const int empresa = fEmpresa->AsInteger();
    const std::string empresaTexto = Trim(fEmpresa->AsString());
    std::string estab;
    if (!EstabDaLinha(filial, FImpRelCadaFilial, inclLivroFol, numeroLivro, numeroFolha, estabParam, FCabecalho.get(),
                      estab))
      continue;
    // This check stays ahead of the page start, so a refused row leaves no empty page behind.
    if (!VerificarMoedaFuncional(empresa, estab)) continue;
    // Each company (or branch) prints its statement on pages of its own.
    IniciarPaginaEmpresa(FReport, *FCabecalho, empresa);
    if (FImprimeRecTodasFolhas)
      FCabecalho->ImprimeReconhecimento(FModeloReconhec, -1, -1, -1, DateToStr(FDataFinalRel), true, false, -1, "MemoRec",
                                        "DataRec");
    // Company set-up runs when the code differs from the last printed row's. Rows 1, 1, 2 set up
    // twice, and the second row relies on the IFRS company set by the first.
    if (empresaTexto != anterior) {
      Nutilopcaoifrs_u::ControleOpcaoIFRS().SetCodigoEmpresa(empresa);
      IniciarEmpresa(FReport, FCursor, empresa, incluirLogo);
    }
    // The provider the host keeps for the run.
    TnDMPowerParam* dm = Nutilform::CriarDM("TnCtbDPConsultaDMPL", nullptr, "Relat");
    if (!dm->Preparado()) dm->Preparar();
    const bool ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS().GetEhOptanteIFRS();
    // The provider outlives the row, so every parameter is set again before Executar; one left out
    // would keep the previous row's value.
    dm->Param("pEhRelatorio")->SetAsString("1");
    // The chosen balance kind reaches the provider only for a company under IFRS; for others it
    // gets 0.
    dm->Param("pTipoSaldo")->SetAsString(IntToStr(ifrs ? tipoSaldo : 0));
    dm->Param("pDataInicial")->SetAsString(textoDataInicial);
    dm->Param("pDataFinal")->SetAsString(textoDataFinal);
    dm->Param("pIncluirPeriodoAnterior")->SetAsString(textoInclPeriodoAnt);
    dm->Param("pDataInicialAnt")->SetAsString(textoDataInicialAnt);
    dm->Param("pDataFinalAnt")->SetAsString(textoDataFinalAnt);
    dm->Param("pCodigoEmpresa")->SetAsString(empresaTexto);
    dm->Param("pCodigoEstab")->SetAsString(estab);
    dm->Param("pCodigoMoeda")->SetAsString(textoMoeda);
    dm->Executar();
    // The provider exposes its datasets as integer handles, resolved here to pointers that are
    // tested before use.
    auto* linhas = HandleRegistry::ResolveAs<TnClientDataSet>(int32_t(dm->GetPropertyValue("DatasetDados").AsInteger()));
    auto* plano = HandleRegistry::ResolveAs<TnClientDataSet>(int32_t(dm->GetPropertyValue("DatasetPlano").AsInteger()));
    const std::string nome = fNome->AsString();
    // One dataset with rows is enough: columns without lines still print the captions.
    if (linhas && plano && !(linhas->IsEmpty() && plano->IsEmpty())) {
      TGerenteDemonstrativo gerente(FReport, FPaisagem ? kGerentePaisagem : kGerenteRetrato, empresaTexto, nome);
      gerente.Preparar(plano);
      gerente.ImprimirCabecalho();
      for (linhas->First(); !linhas->Eof(); linhas->Next()) gerente.ImprimirItem(linhas);
    }
    if (!texto("pObservacoes").empty()) FReport->RepPrintSection(secDmplObservacoes);
    // A true answer ends the whole run at once, so this row's closing recognition text and
    // signatures are not printed.
    if (FReport->CSLShowProgress(++n, total)) break;
    if (FImpSocio || FImpContador) {
      FCabecalho->ImprimeReconhecimento(FModeloReconhec, secDmplEspacoTermo, secDmplTermo, secDmplDataTermo,
                                        DateToStr(FDataFinalRel), true, false, 0, "MemoRec", "DataRec");
      ImprimirAssinaturasEmpresa(*FControleAssinatura, TEmpresaAssinatura{empresa, nome});
    }
    anterior = empresaTexto;
  }
}

}  // namespace nrw::demonstracoes
