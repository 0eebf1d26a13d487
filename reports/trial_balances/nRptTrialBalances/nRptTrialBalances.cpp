// Trial balance (Balancete de Verificação): for each company of the main
// query, one line per account (or per account and branch) with the amounts
// of the balance type the user chose, synthetic accounts marked (and bold in
// the graphic layout), totals optionally printed below their subtrees, a
// page per first-level group on request, the last-movement dates, and the
// recognition text and signatures closing each company. The balances come
// from the balance provider, run once per company. Every printed line is
// also a row of the printed-lines table that replaces the main query at the
// end of the run (the export of the printed figures).
//
// This file holds the run (parameters, set-up, company loop, final block);
// the row loop, the line texts and totals below are in linhas.cpp, the value
// columns, label layout and printed-lines table in colunas.cpp.
#include "reports/trial_balances/nRptTrialBalances/balancete.h"

#include "frame/nrwBaseDllReg.h"
#include "host/books/opcoes.h"
#include "host/books/utilmoeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

using namespace nrw;


TnRptTrialBalances::~TnRptTrialBalances() { Liberar(); }

void TnRptTrialBalances::DoParamChange(TObject*, TnpqParamItem*) {
  TnpqPowerParam* p = Report->GetParams();
  const int tipoAssinatura = StrToIntDef(Trim(p->GetValues("pTipoAssinatura")), 0);
  livros::DoParamChange(p, FOldCodEmpAtiva);
  if (tipoAssinatura == 1) balancetes::ConfigurarAssinaturaDigital(p);
}

void TnRptTrialBalances::DoAfterSection(int secao) {
  if (secao == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
}

int TnRptTrialBalances::TipoSaldoEmpresa() {
  Nutilopcaoifrs_u::TnUtilOpcaoIFRS& ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS();
  ifrs.SetCodigoEmpresa(DataSet->Fields(ixCodigoEmpresa)->AsInteger());
  return ifrs.GetEhOptanteIFRS() ? FTipoSaldoCtb : 0;
}

Nassinaturaconfiguracao_u::TRecParams& TnRptTrialBalances::MontarParametrosAssinatura(
    Nassinaturaconfiguracao_u::TRecParams& rec) {
  rec = {};
  rec.Report = Report;
  rec.SecaoEspaco = 14;
  rec.SecaoAssinaturas = 15;
  rec.SecaoFechamento = 16;
  rec.OpcaoSocio = StrToInt(Trim(Par("pAssinSocio")));
  rec.ImprimirContador = FAssinCont;
  rec.DataAssinatura = FDataFinal;
  rec.ImprimirRegistro = true;
  rec.CodigoContador = FCodigoCont;
  rec.UmaPorLinha = false;
  rec.TipoAssinaturaContador = FTipoAssinaturaContador;
  rec.TipoAssinaturaSocio = FTipoAssinaturaSocio;
  return rec;
}

void TnRptTrialBalances::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  FTipoSaldoCtb = p->ParamExists("pTipoSaldoCtb") ? inteiro("pTipoSaldoCtb", 0) : 0;
  LerParametrosBalancete(p);
  FModoFiliais = inteiro("pRelacionarFiliais", 0);
  ATipoBalancete = inteiro("pTipoBalancete", 0);
  FTipoAssinaturaContador = inteiro("pGerarAssinaturaContador", 0);
  FTipoAssinaturaSocio = inteiro("pGerarAssinaturaSocio", 0);
  // The balance-only trial balance reads "pImpSaldoZero" as a mode (0, 1, 2).
  if (ATipoBalancete == 8) {
    FModoSaldoZero = inteiro("pImpSaldoZero", 0);
    FImpSaldoMovZero = false;
  } else {
    FModoSaldoZero = 0;
  }
}

void TnRptTrialBalances::Configurar() {
  TnpqPowerParam* p = Report->GetParams();
  // 4-5. Messages and section events.
  Report->MsgConfigurar({"Mensagem"});
  FPagina.Grafico = FGrafico;
  FPagina.TamanhoBanda = FTamanhoBanda;
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->OnBeforeSection = [this](TObject*, int s) { FPagina.DoBeforeSection(s); };

  // 6-10. Titles and optional columns.
  Par("pValoresExpressos", Nutilmoeda_u::TextoValoresExpressosParametro(Report->GetParams(), FCodigoMoeda));
  if (ATipoBalancete == 6) {
    const Variant nome = nDMSQLDataSet::PegarValorCampo("MOEDA", "NOMEMOEDA", "CODIGOMOEDA = :pCodigoMoeda",
                                                        VarArrayOf({Variant(static_cast<long long>(FCodigoMoeda))}));
    std::string texto = nome.IsNull() ? std::string("Real") : nome.AsString();
    if (FGrafico) texto = AnsiUpperCase(texto);
    Par("pNomeMoeda", texto);
  } else {
    Par("pNomeMoeda", "");
  }
  Par("pDescrClassif", FIncluiClassif ? "Classificação" : "Descrição");
  Par("pTipoSaldoCtb", std::string("Balancete – ") + (FTipoSaldoCtb == 0 ? "Societário" : "Fiscal"));
  for (const char* n : {"EtqContaLBL", "EtqContaDIS"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FIncluiCodReduz;
  for (const char* n : {"EtqDataUltMovLBL", "EtqDataUltMovDIS"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FUltMovim;
  AjustarLarguraColunas(ATipoBalancete, FUltMovim, FIncluiCodReduz);
  NomearCotas();

  // 12. Band height.
  if (FReportFor) {
    if (FTamanhoBanda < 16) Report->MsgMensagem(1, balancetes::kAvisoBanda);
    if (TnpqSection* s = Report->GetSections(10)) s->Height = FTamanhoBanda;
    Nrwutilapp::AjustarSectionsHeigth(Report, {10, 11}, FTamanhoBanda, FGrafico);
  } else {
    if (TnpqSection* s = Report->GetSections(10)) s->Height = 16;
    FPagina.TamanhoBanda = 16;
  }

  // 13. The user line.
  balancetes::ConfigurarUsuario(Report);

  // 14-15. Header object and signatures.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, FImpLogotipo, FInclLivroFol, FImpIndividual,
                                                      FFrenteVerso, FImpFolhaInicial, VarArrayOf({8, 8}), 9,
                                                      FNumeroFolha, FNumeroLivro, FCodigoEstab, "", false);
  // Printed inside another report's book, whose header object comes in
  // "pCabecalho": the pages follow the book's last page (the back of its
  // folio when that was a front), and the book's next page follows the last
  // one printed here (ImprimirInterno).
  FCabecalhoLivro = 0;
  if (p->ParamExists("pCabecalho")) FCabecalhoLivro = StrToIntDef(Trim(Par("pCabecalho")), 0);
  if (auto* livro = HandleRegistry::ResolveAs<TnCabecalhoRelatorio>(FCabecalhoLivro))
    FCabecalho->ContinuarFolhas(*livro);
  Nassinaturaconfiguracao_u::TRecParams rec;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(MontarParametrosAssinatura(rec));

  // 16. The provider, created once and run per company.
  FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  item("pContaCtb", "");
  item("pClassifConta", FClassifIncluir);
  item("pDataInicial", DateToStr(FDataInicial));
  item("pDataFinal", DateToStr(FDataFinal));
  item("pCodigoHistCtb", "");
  item("pFiltroOrigemLcto", FFiltroOrigemLcto);
  item("pRelacionarEstab", FModoFiliais != 0 ? "1" : "0");
  item("pTipoAgruparData", "0");
  item("pTotalizarSintetica", "1");
  item("pConsiderarFiltroLctoCtb", "1");
  item("pListarContasMovimentoZero", Par("pImpSaldoZero"));
  item("pReferReport", Report->HandleText());
  // "pCadeiaCotas" and "pContasCotasPorLancamento" come from a partner's
  // book, beside "pCabecalho".
  for (const char* n : {"pPercentualCotas", "pInicioCotas", "pContasCotasPorLancamento", "pCadeiaCotas", "pCodigoIdioma",
                        "pCodigoMoeda"})
    item(n, Par(n));
  if (p->ParamExists("pGerarMoedaFuncionalEmReais"))
    item("pGerarMoedaFuncionalEmReais", Par("pGerarMoedaFuncionalEmReais"));

  // 17-19. Branch nicknames, filter notice, printed-lines table.
  if (FModoFiliais != 0) ApelidoEstab = std::make_unique<TnApelidoEstab>();
  if (!FFiltroOrigemLcto.empty() || Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  CriarCdsDados();
}

// A share of the quotas ("pPercentualCotas") is stated under the page
// header, on lines of their own added below the header's last one: whose
// share it is, when a partner's book hands his name and registration
// ("pNomeSocio", "pInscricaoSocio"), and the percentage as the provider
// reads it. Without a share the header is as defined (the lines of an
// earlier print of the same report hidden again).
void TnRptTrialBalances::NomearCotas() {
  std::vector<std::string> linhas;
  double percentual = 0;
  if (TryStrToFloat(Trim(Par("pPercentualCotas")), percentual) && percentual >= 0 && percentual <= 100) {
    const std::string nome = Trim(Par("pNomeSocio")), inscricao = Trim(Par("pInscricaoSocio"));
    if (!nome.empty()) linhas.push_back("Sócio: " + nome);
    const std::string parte = "Participação nas cotas: " + TParteCotas::TextoPercentual(percentual) + " %";
    linhas.push_back(inscricao.empty() ? parte : inscricao + " – " + parte);
  }
  TnpqSection* cabecalho = Report->GetSections(1);
  TnpqShape* linhaTopo = Report->ShapeByName("LinhaTopo");
  const TnpqLabel* modelo = Report->LabelByName("EtqPeriodo");
  if (!cabecalho || !linhaTopo || !modelo) return;
  if (FAlturaCabecalho < 0) {
    if (linhas.empty()) return;
    FAlturaCabecalho = cabecalho->Height;
    FTopoLinhaCabecalho = linhaTopo->Top;
  }
  constexpr int kAltura = 14;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string nome = "EtqCotas" + std::to_string(i + 1);
    if (!Report->ObjectNameExists(nome)) {
      if (i >= linhas.size()) continue;
      Report->AddLabel(1, nome, 0, FTopoLinhaCabecalho + int(i) * kAltura, kAltura, linhaTopo->Width, "");
      Report->LabelByName(nome)->Font = modelo->Font;
    }
    Report->SetNativeObjCaption(nome, i < linhas.size() ? linhas[i] : std::string());
    Report->LabelByName(nome)->Visible = i < linhas.size();
  }
  cabecalho->Height = FAlturaCabecalho + int(linhas.size()) * kAltura;
  linhaTopo->Top = FTopoLinhaCabecalho + int(linhas.size()) * kAltura;
}

// One company of the main query: its balances, lines, totals, recognition
// and signatures.
void TnRptTrialBalances::ImprimirEmpresa() {
  const int empresa = DataSet->Fields(ixCodigoEmpresa)->AsInteger();
  const std::string nome = DataSet->Fields(ixNomeEmpresa)->AsString();
  // 20-22.
  Nutilctb_u::ControleCTB().SetCodigoEmpresa(empresa);
  FTipoSaldoEmpresa = TipoSaldoEmpresa();
  FProvedor->Param("pTipoSaldoCtb")->SetAsInteger(FTipoSaldoEmpresa);
  FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  FProvedor->Executar();
  FImprimeRec = false;
  nClientDataSet = FProvedor->ClientDataSet();
  // A cancel while the balances were read leaves them incomplete: the
  // company is passed over (its figures would be wrong); the run goes on.
  if (FProvedor->Interrompido) return;
  // 23. Nothing at all for a company without balances.
  if (!nClientDataSet || nClientDataSet->IsEmpty()) return;
  // 24. The provider's notices of the converted balance.
  if (ATipoBalancete == 6) {
    const std::string prefixo = "Empresa: " + FormatFloat("0000", empresa) + " " + nome;
    if (Trim(FProvedor->Param("pUsouValorCotacaoInvalida")->GetValue()) == "1")
      Report->MsgMensagem(1, prefixo + Zhconsts::nCtbSDPGerSaldoIndCotDesatualizada);
    if (Trim(FProvedor->Param("pImplSaldoMoedaInvalida")->GetValue()) == "1")
      Report->MsgMensagem(1, prefixo + Zhconsts::nCtbSDPGerSaldoIndSemImpSaldo);
  }
  // 25. Order and field positions.
  nClientDataSet->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;DATASALDO;CODIGOESTAB");
  nClientDataSet->First();
  PegarCampos();
  // 26-28. Totals below, customer and supplier accounts, excluded groups.
  if (FTotalEmBaixo) balancetes::PrepararTotalBaixo(cdsTotalBaixo, nClientDataSet);
  if (!FDetalharCliFornec) lstClienteFornec = Nrwutilapp::OmitirContasClienteFornec(empresa);
  if (!FClassifExcluir.empty()) {
    try {
      Nrwutilapp::OmitirGruposClassif(cdsGruposOmitir, empresa, FClassifExcluir);
    } catch (const EConvertError& e) {
      throw EConvertError(std::string("Parâmetro \"pClassifContaExc\": ") + e.what());
    }
  }
  // 29. Every company begins a page of its own.
  if (Report->PageCount() > 0 && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  // Inside another report's book (a partner's rural book prints one after
  // each month) the book gave the company's notice once, at its start.
  if (!HandleRegistry::ResolveAs<TnCabecalhoRelatorio>(FCabecalhoLivro))
    Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FCabecalho->Executar(empresa);
  if (ApelidoEstab) ApelidoEstab->Refresh(empresa);
  // 30-31. The rows.
  ImprimirLinhas();
  // 32. Totals still pending.
  if (FTotalEmBaixo) ImprimirTotaisRestantes();
  // 33. Recognition.
  if (FImprimeRec)
    FCabecalho->ImprimeReconhecimento(FImpReconhecimento, 11, 12, 13, DateToStr(FDataFinal), true, FGrafico, 16,
                                      "MemoRec", "DataRec");
  // 34. Signatures.
  if ((FAssinCont || FAssinSocio != 3) && FImprimeRec) {
    if (FGrafico && !Report->NativeCanPrintSection(std::vector<int>{14, 1, 15, 1}) && !Report->CSLIsPageEnd()) {
      RepPrintSection(16);
      Report->SetCSLIsPageEnd(true);
    }
    FControleAssinatura->ImprimirAssinaturas(empresa);
    const std::string aviso = AvisoAssinaturaEmpresa(empresa, nome, FControleAssinatura->Msg());
    if (!aviso.empty()) Report->MsgMensagem(1, aviso);
  }
  // 35.
  if (FGrafico && FImprimeRec) RepPrintSection(16);
}

void TnRptTrialBalances::Liberar() {
  FControleAssinatura.reset();
  FProvedor.reset();
  nClientDataSet = nullptr;
  FCabecalho.reset();
  cdsTotalBaixo.reset();
  ApelidoEstab.reset();
  cdsDataUltMov.reset();
  cdsGruposOmitir.reset();
  lstClienteFornec.clear();
}

void TnRptTrialBalances::ImprimirInterno() {
  // 1-3. An empty main query prints and reports nothing.
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  ixCodigoEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->Index();
  ixNomeEmpresa = DataSet->FieldByName("NOMEEMPRESA")->Index();
  LerParametros();

  // The final block covers the whole run from here on, set-up included:
  // band heights back to 16, objects freed, both events removed, and the
  // printed lines handed to the main query last.
  balancetes::TFinalBalancete final(Report, {10, 11}, FGrafico, [this] { Liberar(); }, &cdsDados);
  Configurar();
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) ImprimirEmpresa();
  if (auto* livro = HandleRegistry::ResolveAs<TnCabecalhoRelatorio>(FCabecalhoLivro)) livro->ContinuarFolhas(*FCabecalho);
  final.Encerrar();
}

NRW_MAIN_BLOCK(TnRptTrialBalances)
