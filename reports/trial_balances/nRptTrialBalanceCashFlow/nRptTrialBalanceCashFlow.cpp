// Debit-and-credit trial balance (Balancete Débito e Crédito): for a group of
// accounts named by a classification prefix (cash and banks, say), the
// period's debits and credits computed from the entries: the group's accounts
// with their movement, every other account with what it gave to or took from
// the group (the cash-flow reading of the trial balance). Per company, with
// the branch modes, totals below, currency conversion, recognition text and
// signatures.
//
// This file holds the run (parameters, set-up, company loop, final block);
// the sums from the entries and the chart rows are in movimento.cpp, the
// account lines and totals below in linhas.cpp.
#include "reports/trial_balances/nRptTrialBalanceCashFlow/debcred.h"

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "reports/common/trial_balances/totals_below.h"

using namespace nrw;

TnRptTrialBalanceCashFlow::~TnRptTrialBalanceCashFlow() { Liberar(); }

void TnRptTrialBalanceCashFlow::DoParamChange(TObject*, TnpqParamItem*) {
  livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva);
}

void TnRptTrialBalanceCashFlow::CarregarParametros() {
  TnpqPowerParam* p = Report->GetParams();
  LerParametrosBalancete(p);
  FRelacionarFiliais = StrToIntDef(Trim(p->GetValues("pRelacionarFiliais")), 0);
  // Any non-zero number applies the band height.
  FReportFor = StrToIntDef(Trim(p->GetValues("ReportFor")), 0) != 0;
}

void TnRptTrialBalanceCashFlow::Configurar() {
  Report->MsgConfigurar({"Mensagem"});
  FPagina.Grafico = FGrafico;
  FPagina.TamanhoBanda = FTamanhoBanda;
  Report->OnAfterSection = [this](TObject*, int s) {
    if (s == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  };
  Report->OnBeforeSection = [this](TObject*, int s) { FPagina.DoBeforeSection(s); };
  balancetes::ConfigurarColunas(Report, FIncluiClassif, FIncluiCodReduz, FUltMovim, FGrafico,
                                balancetes::kColunasDebitoCredito);
  balancetes::ConfigurarBanda(Report, FReportFor, FTamanhoBanda, FGrafico, {10, 11}, FPagina);
  balancetes::ConfigurarUsuario(Report);
  Par("pValoresExpressos", Nutilmoeda_u::TextoValoresExpressosParametro(Report->GetParams(), FCodigoMoeda));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, FImpLogotipo, FInclLivroFol, FImpIndividual,
                                                      FFrenteVerso, FImpFolhaInicial, VarArrayOf({8, 8}), 9,
                                                      FNumeroFolha, FNumeroLivro, FCodigoEstab, "", false);
  if (FRelacionarFiliais != 0) FApelidoEstab = std::make_unique<TnApelidoEstab>();
  if (!FFiltroOrigemLcto.empty() || Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
}

void TnRptTrialBalanceCashFlow::ImprimirEmpresa() {
  const int empresa = DataSet->Fields(ixCodigoEmpresa)->AsInteger();
  const std::string nome = DataSet->Fields(ixNomeEmpresa)->AsString();
  VerificarMoedaFuncional(empresa);
  CarregarMovimento(empresa);
  CarregarPlanoContas(empresa);
  AtualizarDados(empresa);
  FImprimeRec = false;
  if (cdsPlanoConta->IsEmpty()) return;
  if (FTotalEmBaixo) balancetes::PrepararTotalBaixo(cdsTotalBaixo, cdsPlanoConta);
  if (!FDetalharCliFornec) FLstClienteFornec = Nrwutilapp::OmitirContasClienteFornec(empresa);
  if (!FClassifExcluir.empty()) Nrwutilapp::OmitirGruposClassif(cdsGruposOmitir, empresa, FClassifExcluir);
  // Every company begins a page of its own.
  if (Report->PageCount() > 0 && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FCabecalho->Executar(empresa);
  if (FApelidoEstab) FApelidoEstab->Refresh(empresa);
  Nutilctb_u::ControleCTB().SetCodigoEmpresa(empresa);
  ImprimirLinhas(empresa);
  if (FImprimeRec)
    FCabecalho->ImprimeReconhecimento(FImpReconhecimento, 11, 12, 13, DateToStr(FDataFinal), true, FGrafico, 16,
                                      "MemoRec", "DataRec");
  if ((FAssinCont || FAssinSocio != 3) && FImprimeRec) {
    if (FGrafico && !Report->NativeCanPrintSection(std::vector<int>{14, 1, 15, 1}) && !Report->CSLIsPageEnd()) {
      RepPrintSection(16);
      Report->SetCSLIsPageEnd(true);
    }
    const std::string msg = Nrwutilapp::ImprimeAssinaturas(Report, 14, 15, FAssinSocio, empresa, FAssinCont,
                                                           DateToStr(FDataFinal), FImprimirCont, FCodigoCont, true, false);
    if (!msg.empty()) Report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", empresa) + " " + nome + " - " + msg);
  }
  if (FGrafico && FImprimeRec) RepPrintSection(16);
}

void TnRptTrialBalanceCashFlow::Liberar() {
  FCabecalho.reset();
  cdsTotalBaixo.reset();
  FApelidoEstab.reset();
  cdsDataUltMov.reset();
  cdsGruposOmitir.reset();
  Nutildb::DestruirSQL(cdsBalancete);
  Nutildb::DestruirSQL(cdsPlanoConta);
  FMapBalancete = {};
  FMapPlano = {};
  FLstClienteFornec.clear();
}

void TnRptTrialBalanceCashFlow::ImprimirInterno() {
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  ixCodigoEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->Index();
  ixNomeEmpresa = DataSet->FieldByName("NOMEEMPRESA")->Index();
  CarregarParametros();
  // One final block for the whole run, set-up included: band heights back
  // to 16, objects freed, both events removed.
  balancetes::TFinalBalancete final(Report, {10, 11}, FGrafico, [this] { Liberar(); }, nullptr);
  Configurar();
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    // A company that fails is reported and the next one printed; a table
    // the database lacks fails every company: the run stops and names it.
    try {
      ImprimirEmpresa();
    } catch (const std::exception& e) {
      if (!TabelaAusente(e.what()).empty()) throw;
      Report->MsgMensagem(0, e.what());
    }
  }
  final.Encerrar();
}

NRW_MAIN_BLOCK(TnRptTrialBalanceCashFlow)
