// Balance sheet: the assets and the liabilities and equity of one or more
// companies (or of each of their branches) at a base date, optionally beside
// the balance sheet at a previous base date, in one of nine layout models:
//   1, 7  one column, a heading and a total line per group
//   2     two columns: assets on the left, liabilities on the right
//   3     one column, synthetic accounts totalled below their accounts
//   4     as 1, closed by the company identification block
//   5, 6  as 1 and 3, equity presented by sign: negative under the assets as
//         "PASSIVO A DESCOBERTO", positive under the liabilities as
//         "PATRIMÔNIO LÍQUIDO"
//   8, 9  as 1 and 3, equity always at the end of the liabilities
// Every group ends on its own page; recognition text and signatures close the
// liabilities (or every group). Balances come from the balance provider, one
// run per company and date.
//
// This file holds the run (parameters, set-up, the company rows, the
// balances of a company) and the parameter form; the row walk, lines, totals
// below and two columns are in linhas.cpp, the group end, equity block and
// closing block in fechamento.cpp.
#include "reports/balance_sheets/nRptBalanceSheet/balanco.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/form.h"
#include "host/report/paramread.h"
#include "reports/common/catalogue/activecompany.h"
#include "reports/common/statements/frame.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "reports/common/trial_balances/lines.h"

using namespace nrw;

namespace nrw {

using namespace balanco;

namespace {

const char* kMsgBanda =
    "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!";
const char* kMsgDataAnterior = "A Data Base para Balanço Anterior deve ser inferior a Data Base para o Balanço!";
const char* kMsgFaltaPL = "Falta configurar Conta do Patrimônio Líquido!";

std::string SqlEmpresasFiliais() {
  return "select E.CODIGOEMPRESA ,E.NOMEEMPRESA ,E.LOGOTIPOEMPRESA ,F.CODIGOESTAB ,F.SIGLAESTADO ,F.INSCRFEDERAL "
         ",F.INSCRESTAD ,F.NUMEROREGIST ,coalesce(C.TIPOINFCABECALHO, 1) TIPOINFCABECALHO ,CAST (0 as integer) LIVRO "
         ",CAST (0 as integer) FOLHA ,CAST (-2 as integer) INDICE from EMPRESA E join ESTAB F on F.CODIGOEMPRESA = "
         "E.CODIGOEMPRESA left join CFGEMPRESAGEM C on C.CODIGOEMPRESA = E.CODIGOEMPRESA";
}

const char* kSqlEndereco =
    "select E.TipoInscr, E.InscrFederal, M.NomeMunic, E.SiglaEstado, TL.DescrTipoLograd, E.EnderecoEstab, "
    "E.NumEnderEstab from ESTAB E join Municipio M on E.SiglaEstado = M.SiglaEstado and E.CodigoMunic = "
    "M.CodigoMunic join TipoLogradouro TL on TL.CodigoTipoLograd = E.CodigoTipoLograd where E.CodigoEmpresa = "
    ":pCodigoEmpresa and ";
const char* kSqlEnderecoFilial = "E.CodigoEstab = cast(:pCodigoEstab as Integer)";
const char* kSqlEnderecoMatriz = "E.CodigoEstab = 1";

// The prefix lists of "pClassifConta" and "pClassifContaExc": quotes removed,
// split at ";", blank items dropped (a blank prefix would select everything).
std::vector<std::string> Prefixos(const std::string& texto) {
  std::vector<std::string> out;
  for (const std::string& p : Nutil::StrToStrArray(StringReplaceAll(Trim(texto), "'", ""), ";")) {
    std::string t = Trim(p);
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// parameters and set-up

void TnRptBalanceSheet::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  auto texto = [&](const char* n) { return Trim(p->GetValues(n)); };
  auto inteiro = [&](const char* n, int def) { return StrToIntDef(texto(n), def); };
  auto flag = [&](const char* n, int def) { return inteiro(n, def) == 1; };

  FCodigoCont = texto("pCodigoCont");
  FCodigoMoeda = inteiro("pCodigoMoeda", 0);
  FDataFinalTexto = texto("pDataFinal");
  FImpNivel = inteiro("pImpNivel", 0);
  FModelo = inteiro("pModeloBalanco", 1);
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FIndiceNotaExplica = texto("pIndiceNotaExplica");
  FCodigoEstab = texto("pCodigoEstab");
  FCodigoEmpresa = texto("pCodigoEmpresa");
  FImpAssAtivPass = inteiro("pImpAssAtivPass", 2);
  FPrefixosIncl = Prefixos(p->GetValues("pClassifConta"));
  FPrefixosExc = Prefixos(p->GetValues("pClassifContaExc"));
  FGrafico = flag("pGrafico", 0);
  FInclLogo = flag("pIncluirLogo", 0);
  FAssinSocio = inteiro("pAssinSocio", 3);
  FImpSocio = FAssinSocio == 1 || FAssinSocio == 2;
  FDetalharCliFornec = inteiro("pDetalharCliFornec", 0);
  FFrenteVerso = flag("pFrenteVerso", 1);
  FImpFolhaInicial = flag("pImpFolhaInicial", 1);
  FImpContador = flag("pAssinCont", 0);
  FEmitirBalanco = flag("pEmitirBalanco", 0);
  FInclLivroFolha = flag("pInclLivroFol", 0);
  FCadaFilial = flag("pImpRelCadaFilial", 0);
  FListarZeradas = flag("pListarContasZeradas", 0);
  FImpressaoIndividual = flag("pImpressaoIndividual", 1);
  FTamanhoBanda = inteiro("pTamanhoBanda", 16);
  FImprimeRecTodasFolhas = !texto("pImpReconhecimento").empty() && flag("pImpReconhecimentoTodasFolhas", 0);
  FTipoAssinaturaContador = inteiro("pGerarAssinaturaContador", 0);
  FTipoAssinaturaSocio = inteiro("pGerarAssinaturaSocio", 0);
  FUsaBalancoAnt = ModeloAnterior(FModelo) && flag("pInclPeriodoAnt", 0);
  FDataAntTexto = texto("pDataBalancoAnt");
  FImpSintetica = flag("pImpSintetica", 0);
}

TnDMPowerParam* TnRptBalanceSheet::CriarProvedor(const std::string& dataFinal) {
  TnpqPowerParam* p = Report->GetParams();
  TnDMPowerParam* dm = Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual", nullptr);
  dm->Inicializar();
  dm->Param("pDataInicial")->SetValue("01/01/0001");
  dm->Param("pDataFinal")->SetValue(dataFinal);
  dm->Param("pClassifConta")->SetValue("");
  dm->Param("pListarContasMovimentoZero")->SetValue("1");
  dm->Param("pValidarPeriodoIFRS")->SetValue("0");
  dm->Param("pCodigoEstab")->SetValue("");
  dm->Param("pReferReport")->SetValue(IntToStr(Report->Handle()));
  dm->Param("pConsiderarEntraBalanco")->SetValue(p->GetValues("pEmitirBalanco"));
  dm->Param("pCodigoIdioma")->SetValue(p->GetValues("pCodigoIdioma"));
  dm->Param("pCodigoMoeda")->SetValue(p->GetValues("pCodigoMoeda"));
  if (p->ParamUnCheck("pGerarMoedaFuncionalEmReais"))
    dm->Param("pGerarMoedaFuncionalEmReais")->SetValue(RepParam("pGerarMoedaFuncionalEmReais"));
  return dm;
}

void TnRptBalanceSheet::PrepararExecucao() {
  TnpqPowerParam* p = Report->GetParams();

  // The user shown under the title.
  balancetes::ConfigurarUsuario(Report);
  Par("pValoresExpressos", Nutilmoeda_u::TextoValoresExpressosParametro(Report->GetParams(), FCodigoMoeda));

  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, FInclLogo, FInclLivroFolha, FImpressaoIndividual,
                                                      FFrenteVerso, FImpFolhaInicial, VarArrayOf({15, 15, 16, 16}), -1,
                                                      FNumeroFolha, FNumeroLivro, "", "", FCadaFilial);
  FEventos = std::make_unique<TnEventosBalanco>(Report);
  FEventos->Cabecalho = FCabecalho.get();
  FEventos->Grafico = FGrafico;
  FEventos->UsaBalancoAnt = FUsaBalancoAnt;
  FEventos->Modelo = FModelo;
  FEventos->TamanhoBanda = FTamanhoBanda;
  FEventos->ImprimeRecTodasFolhas = FImprimeRecTodasFolhas;
  FEventos->ImpSocio = FImpSocio;
  FEventos->ImpContador = FImpContador;
  FEventos->Instalar();

  // A previous date that is not a date (or none) would read the balances of
  // all time: the date is refused by name.
  if (FUsaBalancoAnt) DataEstrita(p, "pDataBalancoAnt");
  if (FUsaBalancoAnt && StrToDateDef(FDataAntTexto, 0) >= StrToDateDef(FDataFinalTexto, 0))
    throw Exception(kMsgDataAnterior);

  // Line heights of the detail sections.
  if ((p->GetValues("ReportFor") != "1" && !FGrafico) || FTamanhoBanda == 16) {
    for (int s : {secLinha, secBranco, secDuasColunas})
      if (TnpqSection* sec = Report->GetSections(s)) sec->Height = 16;
  } else {
    if (StrToIntDef(Trim(p->GetValues("pTamanhoBanda")), 0) < 16) Report->MsgMensagem(1, kMsgBanda);
    // A band taller than the page leaves no room for a line under the page
    // header: refused before anything prints.
    const bool titulos = FUsaBalancoAnt && (FModelo == 3 || FModelo == 6 || FModelo == 9);
    ValidarTamanhoBanda(Report, FTamanhoBanda, FGrafico,
                        Nrwutilapp::AlturaSecao(Report, secCabecalho) +
                            Nrwutilapp::AlturaSecao(Report, FCabecalho->SecaoCabecalho()) +
                            (titulos ? Nrwutilapp::AlturaSecao(Report, secTitulosColunas) : 0));
    Nrwutilapp::AjustarSectionsHeigth(Report, {secLinha, secBranco, secDuasColunas}, FTamanhoBanda, FGrafico);
    FAlturasAlteradas = true;
  }

  // Title: upper case; letter-spaced in the text layout.
  // A title typed letter-spaced has its letters taken back first; a plain one
  // keeps its word gaps.
  std::string titulo = Trim(p->GetValues("pTituloRelBalanco"));
  if (Nrwutilapp::PorEspacosEntreLetras(Nrwutilapp::TiraEspacosEntreLetras(titulo)) == titulo)
    titulo = Nrwutilapp::TiraEspacosEntreLetras(titulo);
  Par("pTituloRelBalanco", AnsiUpperCase(FGrafico ? titulo : Nrwutilapp::PorEspacosEntreLetras(titulo)));
  FTituloAlterado = true;

  for (const char* n : {"Etiqueta38", "Etiqueta40"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = !FUsaBalancoAnt;
  if (FUsaBalancoAnt) {
    Par("C1", "Saldo em " + FormatDateTime("dd/mm/yyyy", StrToDateDef(FDataFinalTexto, 0)));
    Par("C2", "Saldo em " + FormatDateTime("dd/mm/yyyy", StrToDateDef(FDataAntTexto, 0)));
  }

  FProvBase.reset(CriarProvedor(FDataFinalTexto));
  if (FUsaBalancoAnt) FProvAnt.reset(CriarProvedor(FDataAntTexto));

  // The base date converted strictly: a text that is not a date ends the run here.
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(StrToDate(FDataFinalTexto)))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  // A blank partner option counts as 3 (nobody signs), as the flags read it.
  Nassinaturaconfiguracao_u::TRecParams rec;
  if (Trim(p->GetValues("pAssinSocio")).empty()) {
    p->SetValues("pAssinSocio", "3");
    struct TVolta {
      TnpqPowerParam* P;
      ~TVolta() { P->SetValues("pAssinSocio", ""); }
    } volta{p};
    rec = ParametrosAssinatura(Report, FImpContador, FCodigoCont, FTipoAssinaturaContador, FTipoAssinaturaSocio);
  } else {
    rec = ParametrosAssinatura(Report, FImpContador, FCodigoCont, FTipoAssinaturaContador, FTipoAssinaturaSocio);
  }
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(rec);
  FEventos->ControleAssinatura = FControleAssinatura.get();

  FNotas = std::make_unique<TnNotasExplicativas>();
  FGrupos = std::make_unique<TnGruposBalanco>();
}

void TnRptBalanceSheet::FinalizarImpressao() noexcept {
  try {
    if (FEventos) FEventos->ControleAssinatura = nullptr;
    FControleAssinatura.reset();
    if (FTituloAlterado) {
      std::string titulo = Trim(Report->GetParams()->GetValues("pTituloRelBalanco"));
      if (Nrwutilapp::PorEspacosEntreLetras(Nrwutilapp::TiraEspacosEntreLetras(titulo)) == titulo)
        titulo = Nrwutilapp::TiraEspacosEntreLetras(titulo);
      Par("pTituloRelBalanco", Nutil::CapitalizeCaption(AnsiLowerCase(titulo)));
      FTituloAlterado = false;
    }
    FEventos.reset();  // removes both section handlers
    Nutildb::DestruirSQL(FEndereco);
    FNotas.reset();
    FGrupos.reset();
    cdsBalanco = nullptr;
    cdsBalancoAnterior = nullptr;
    FProvBase.reset();
    FProvAnt.reset();
    FCabecalho.reset();
    cdsPassivoDescoberto.reset();
    FEmpresas.reset();
    FListaTotalEmBaixo.clear();
    FListaTotalEmBaixoAnt.clear();
    FListaTotalEmBaixoPassivoDesc.clear();
    FListaTotalEmBaixoPassivoDescAnt.clear();
    FColunas.clear();
    if (FAlturasAlteradas) {
      Nrwutilapp::AjustarSectionsHeigth(Report, {secLinha, secBranco, secDuasColunas}, 16, FGrafico);
      FAlturasAlteradas = false;
    }
  } catch (...) {
    // Clean-up never hides the error that ended the run.
  }
}

// ---------------------------------------------------------------------------
// the run

void TnRptBalanceSheet::ImprimirInterno() {
  struct TFinal {
    TnRptBalanceSheet* R;
    ~TFinal() { R->FinalizarImpressao(); }
  } fim{this};

  LerParametros();

  // The company set; interval texts are checked and quoted by the strict routine.
  std::string sql = SqlEmpresasFiliais();
  if (!FCadaFilial) {
    // The branch interval goes to the providers; it is checked here, before
    // anything is printed.
    if (!FCodigoEstab.empty()) Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, FCodigoEstab, {1}, true, 0);
    sql += " where F.CODIGOESTAB = 1 ";
    if (!FCodigoEmpresa.empty())
      sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, FCodigoEmpresa, {1}, true, 0);
    sql += " order by E.CODIGOEMPRESA";
  } else {
    FEmpresas.reset(catalogo::ClonarLinhasLivroFolha(FConf.cdsConfLivroFolha.get(), FCodigoEmpresa, FCodigoEstab));
    const bool doDialogo = FEmpresas != nullptr;
    if (!doDialogo) {
      sql += " where 0 = 0 ";
      if (!FCodigoEmpresa.empty())
        sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, FCodigoEmpresa, {1}, true, 1);
      if (!FCodigoEstab.empty()) sql += Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, FCodigoEstab, {1}, true, 1);
      sql += " order by E.CODIGOEMPRESA, F.CODIGOESTAB";
    }
  }
  if (!FEmpresas) FEmpresas.reset(Nutildb::ExecutarSQL(sql, Variant(), true, false, -1, "", nullptr, true));
  if (FEmpresas->IsEmpty()) return;
  // The dialog's rows in the dialog's order.
  if (FCadaFilial) FEmpresas->SetIndexFieldNames("");

  PrepararExecucao();

  TField* fEmpresa = FEmpresas->FieldByName("CODIGOEMPRESA");
  TField* fNome = FEmpresas->FieldByName("NOMEEMPRESA");
  TField* fLogo = FEmpresas->FieldByName("LOGOTIPOEMPRESA");
  TField* fEstab = FEmpresas->FieldByName("CODIGOESTAB");
  TField* fSigla = FEmpresas->FieldByName("SIGLAESTADO");
  TField* fInscr = FEmpresas->FieldByName("INSCRFEDERAL");
  TField* fInscrEst = FEmpresas->FieldByName("INSCRESTAD");
  TField* fRegist = FEmpresas->FieldByName("NUMEROREGIST");
  TField* fTipoCab = FEmpresas->FieldByName("TIPOINFCABECALHO");
  const demonstracoes::TCamposFilial filial = demonstracoes::CamposFilial(FEmpresas.get());
  TnpqImage* imgLogo = Report->ImageByName("ImgLogoEmpresa");

  std::string empresaAnterior;
  for (FEmpresas->First(); !FEmpresas->Eof(); FEmpresas->Next()) {
    FEmpresa = fEmpresa->AsInteger();
    FNomeEmpresaRow = fNome->AsString();
    FGrupoAtivo.clear();
    FGrupoPassivo.clear();
    FDescrAtivo.clear();
    FDescrPassivo.clear();
    FTotalAtivo = FTotalPassivo = FTotalAtivoAnt = FTotalPassivoAnt = 0;
    FContador = 0;
    FClassifPL.clear();
    FGrupoImpresso = false;
    FPrimeiraLinha = true;

    const TDateTime dataBase = StrToDateDef(FDataFinalTexto, 0);
    const TDateTime dataAnt = StrToDateDef(FDataAntTexto, 0);
    const bool reelaborado = PeriodoReelaborado(FEmpresa, dataBase);
    const bool anteriorReelaborado = FUsaBalancoAnt && PeriodoReelaborado(FEmpresa, dataAnt);
    if (FUsaBalancoAnt) {
      Par("C1", "Saldo em " + FormatDateTime("dd/mm/yyyy", dataBase) + (reelaborado ? " Reelaborado" : ""));
      Par("C2", "Saldo em " + FormatDateTime("dd/mm/yyyy", dataAnt) + (anteriorReelaborado ? "\r\n Reelaborado" : ""));
    } else {
      Par("C2", reelaborado ? "Saldo em " + FormatDateTime("dd/mm/yyyy", dataBase) + " Reelaborado" : "");
      Par("C1", "");
    }
    Par("pInscrEstadual", "CNPJ: " + fInscr->AsString() + std::string(13, ' ') + "I.E. " + fInscrEst->AsString());
    Par("pNumeroRegist", fRegist->AsString());
    const int tipoCab = fTipoCab->AsInteger();
    if ((tipoCab == 2 || tipoCab == 3) && Trim(fSigla->AsString()) == "AL") {
      Par("pEnderecoAL", Nrwutilapp::BuscarEnderecoEmpresa(Report, FEmpresa, fEstab->AsInteger()));
      FCabecalho->SetSections(VarArrayOf({23, 23, 16, 16}));
    } else {
      FCabecalho->SetSections(VarArrayOf({15, 15, 16, 16}));
    }

    std::string estab;
    if (!demonstracoes::EstabDaLinha(filial, FCadaFilial, FInclLivroFolha, FNumeroLivro, FNumeroFolha, FCodigoEstab,
                                     FCabecalho.get(), estab))
      continue;
    FProvBase->Param("pCodigoEstab")->SetValue(estab);
    if (FProvAnt) FProvAnt->Param("pCodigoEstab")->SetValue(estab);

    // A new company (or branch) starts on a page of its own (the header
    // object numbers its folios from 1 under individual printing).
    if (Report->PageCount() > 0 && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
    FCabecalho->Executar(FEmpresa);
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), -1, -1, -1, RepParam("pDataFinal"), true, false,
                                      -1, "MemoRec", "DataRec");
    FEventos->CodigoEmpresa = FEmpresa;
    FEventos->NomeEmpresa = FNomeEmpresaRow;
    FEventos->SecaoAssinaturas = secAssinaturasBalanco;
    if ((FImpSocio || FImpContador) && FControleAssinatura)
      FEventos->LinhasAssinatura = LinhasDeAssinaturas(FControleAssinatura->Assinantes(FEmpresa).size());

    const std::string textoEmpresa = fEmpresa->AsString();
    if (textoEmpresa != empresaAnterior) {
      Par("pControleCustoEmpresa", textoEmpresa);
      Zhsfuncoes_u::VerificarDiferencasLcto(FEmpresa, Report);
      if (FInclLogo && imgLogo) imgLogo->SetImage(Nrwutilapp::CarregarLogoEmpresa(Report, fLogo));
      FNotas->CarregarIndicesNotas(FEmpresa, FIndiceNotaExplica);
      Nutilctb_u::ControleCTB().SetCodigoEmpresa(FEmpresa);
    }

    if (!CarregarSaldos()) {
      if (FProvBase->Interrompido) return;
      continue;
    }
    // The models that set the equity apart leave it out of the liabilities'
    // total: the sheet's second total is the liabilities with the equity
    // (negative, the uncovered liabilities printed among the assets).
    double plAtual = 0, plAnterior = 0;
    if (ModeloPL(FModelo) && cdsPassivoDescoberto) {
      TField* classif = cdsPassivoDescoberto->FieldByName("ClassifConta");
      for (cdsPassivoDescoberto->First(); !cdsPassivoDescoberto->Eof(); cdsPassivoDescoberto->Next())
        if (Trim(classif->AsString()) == FClassifPL) {
          plAtual = cdsPassivoDescoberto->FieldByName("SaldoAtual")->AsFloat();
          plAnterior = cdsPassivoDescoberto->FieldByName("SaldoAnterior")->AsFloat();
        }
    }
    ConferirTotaisDoBalanco(*Report, FEmpresa, FNomeEmpresaRow, dataBase, FDescrAtivo, FTotalAtivo, FDescrPassivo,
                            FTotalPassivo + plAtual);
    if (FUsaBalancoAnt)
      ConferirTotaisDoBalanco(*Report, FEmpresa, FNomeEmpresaRow, dataAnt, FDescrAtivo, FTotalAtivoAnt, FDescrPassivo,
                              FTotalPassivoAnt + plAnterior);
    PercorrerLinhas();
    if (FModelo == 2) Report->NativePrintSection(secFechamento);
    empresaAnterior = textoEmpresa;
  }
}

// The company's balances, equity accounts and groups. False when the company
// is skipped (notice given where the run names one) or the provider was
// interrupted.
bool TnRptBalanceSheet::CarregarSaldos() {
  const Variant vEmpresa(static_cast<long long>(FEmpresa));
  const std::string litEmpresa = Nutil::ValorParaSQL(vEmpresa, ftInteger);
  double contaPL = -1;
  if (ModeloPL(FModelo)) {
    Variant v = nDMSQLDataSet::PegarValorCampo("DEFPLANOESPEC", "CONTACTB",
                                               "CODIGOEMPRESA = " + litEmpresa + " and TIPOCONTA = 7");
    if (v.IsArray()) v = v.ArrayCount() ? v[0] : Variant();
    if (v.IsNull()) {
      Report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", FEmpresa) + " " + FNomeEmpresaRow + " - " + kMsgFaltaPL);
      return false;
    }
    contaPL = v.AsFloat();
    cdsPassivoDescoberto = std::make_unique<TnClientDataSet>();
    TFieldDefs& d = cdsPassivoDescoberto->FieldDefs();
    d.Add("ClassifConta", ftString, 20);
    d.Add("ContaCtb", ftFloat);
    d.Add("DescrConta", ftString, 100);
    d.Add("TipoConta", ftInteger);
    d.Add("SaldoAtual", ftFloat);
    d.Add("SaldoAnterior", ftFloat);
    cdsPassivoDescoberto->CreateDataSet();
  }
  FOmitidas.clear();
  if (FDetalharCliFornec == 0) FOmitidas = Nrwutilapp::OmitirContasClienteFornec(FEmpresa);
  FColunas.clear();
  if (FModelo == 2) NovaColuna();
  if (ModeloEmBaixo(FModelo)) {
    FListaTotalEmBaixo.clear();
    FListaTotalEmBaixoAnt.clear();
    FListaTotalEmBaixoPassivoDesc.clear();
    FListaTotalEmBaixoPassivoDescAnt.clear();
  }

  // Address of the company or branch.
  // One branch only when the branch text is a single code (a list or a range
  // reads the head office's address).
  int estab = 0;
  const bool umaFilial = FCadaFilial || TryStrToInt(FCodigoEstab, estab);
  Variant valores = umaFilial ? VarArrayOf({vEmpresa, Variant(FCadaFilial ? FEmpresas->FieldByName("CODIGOESTAB")->AsString()
                                                                          : FCodigoEstab)})
                              : VarArrayOf({vEmpresa});
  Nutildb::DestruirSQL(FEndereco);
  FEndereco = Nutildb::ExecutarSQL(std::string(kSqlEndereco) + (umaFilial ? kSqlEnderecoFilial : kSqlEnderecoMatriz),
                                   valores, false, true, 10, "", nullptr, true);
  FNomeEmpresa = FormatFloat("0000", FEmpresa) + " " + FNomeEmpresaRow;
  if (!FEndereco->IsEmpty()) {
    Par("pNomeMunic", FEndereco->FieldByName("NomeMunic")->AsString() + " (" +
                          Trim(FEndereco->FieldByName("SiglaEstado")->AsString()) + ")");
    FInscrFederal = FEndereco->FieldByName("InscrFederal")->AsString();
    FSiglaEstado = FEndereco->FieldByName("SiglaEstado")->AsString();
    FNomeMunic = FEndereco->FieldByName("NomeMunic")->AsString();
    FDescrTipoLograd = FEndereco->FieldByName("DescrTipoLograd")->AsString();
    FEnderecoEstab = FEndereco->FieldByName("EnderecoEstab")->AsString();
    FNumEnderEstab = FEndereco->FieldByName("NumEnderEstab")->AsString();
    const int tipo = FEndereco->FieldByName("TipoInscr")->AsInteger();
    if (tipo >= 1 && tipo <= 3) FTipoInscrInt = tipo;
  } else {
    // A branch without municipality or street type still has its
    // registration and state in the company set.
    FInscrFederal = FEmpresas->FieldByName("INSCRFEDERAL")->AsString();
    FSiglaEstado = FEmpresas->FieldByName("SIGLAESTADO")->AsString();
    FNomeMunic = FDescrTipoLograd = FEnderecoEstab = FNumEnderEstab = "";
  }

  // Balances at the base date (and the previous one).
  FProvBase->Param("pCodigoEmpresa")->SetValue(IntToStr(FEmpresa));
  FProvBase->Executar();
  if (FProvBase->Interrompido) return false;
  cdsBalanco = FProvBase->ClientDataSet();
  // The provider's table lives across runs: the previous company's filter goes.
  cdsBalanco->SetFiltered(false);
  cdsBalanco->SetFilter("");
  cdsBalanco->SetIndexFieldNames(kIndiceBalanco);
  bool movimento = FProvBase->GetPropertyValue("ExisteMovimento").AsBoolean();
  if (FUsaBalancoAnt) {
    FProvAnt->Param("pCodigoEmpresa")->SetValue(IntToStr(FEmpresa));
    FProvAnt->Executar();
    cdsBalancoAnterior = FProvAnt->ClientDataSet();
    cdsBalancoAnterior->SetFiltered(false);
    cdsBalancoAnterior->SetFilter("");
    cdsBalancoAnterior->SetIndexFieldNames(kIndiceBalanco);
    movimento = movimento || FProvAnt->GetPropertyValue("ExisteMovimento").AsBoolean();
  }
  if (!movimento) return false;
  // The result not yet closed enters equity, so the sheet balances at any date.
  balanco::IncluirResultadoNaoEncerrado(cdsBalanco, FEmpresa);
  if (FUsaBalancoAnt) balanco::IncluirResultadoNaoEncerrado(cdsBalancoAnterior, FEmpresa);

  // Equity accounts set apart.
  if (ModeloPL(FModelo)) {
    cdsBalanco->SetIndexFieldNames("CONTACTB");
    if (!cdsBalanco->FindKey({Variant(static_cast<long long>(std::llround(contaPL)))})) return false;
    FClassifPL = Trim(cdsBalanco->FieldByName("CLASSIFCONTA")->AsString());
    const std::string filtroPL = "ClassifConta like '" + TnClientDataSet::QuoteFilterText(FClassifPL) + "%'";
    cdsBalanco->SetFilter(filtroPL);
    cdsBalanco->SetFiltered(true);
    TField* c = cdsBalanco->FieldByName("CLASSIFCONTA");
    TField* k = cdsBalanco->FieldByName("CONTACTB");
    TField* ds = cdsBalanco->FieldByName("DESCRCONTA");
    TField* s = cdsBalanco->FieldByName("SALDOATUAL");
    TField* t = cdsBalanco->FieldByName("TIPOCONTA");
    for (cdsBalanco->First(); !cdsBalanco->Eof();) {
      if (s->AsFloat() != 0) {
        cdsPassivoDescoberto->AppendRecord({Variant(c->AsString()), Variant(k->AsFloat()),
                                            Variant(FNotas->DescricaoComNotas(ds->AsString(), k->AsFloat())),
                                            Variant(static_cast<long long>(t->AsInteger())),
                                            Variant(Nutil::RoundValor(s->AsFloat(), 2)), Variant(0.0)});
      }
      cdsBalanco->Delete();
    }
    ZerarContasSinteticas(cdsBalanco);
    cdsBalanco->SetFiltered(false);
    cdsBalanco->SetFilter("");
    Nctbsfuncoes_u::TotalizacaoContasTitulo(cdsBalanco, true, "", 0, 1, true);

    if (FUsaBalancoAnt) {
      cdsPassivoDescoberto->SetIndexFieldNames("ContaCtb");
      TField* pc = cdsPassivoDescoberto->FieldByName("SaldoAnterior");
      cdsBalancoAnterior->SetFilter(filtroPL);
      cdsBalancoAnterior->SetFiltered(true);
      TField* ac = cdsBalancoAnterior->FieldByName("CLASSIFCONTA");
      TField* ak = cdsBalancoAnterior->FieldByName("CONTACTB");
      TField* ad = cdsBalancoAnterior->FieldByName("DESCRCONTA");
      TField* as = cdsBalancoAnterior->FieldByName("SALDOATUAL");
      TField* at = cdsBalancoAnterior->FieldByName("TIPOCONTA");
      for (cdsBalancoAnterior->First(); !cdsBalancoAnterior->Eof();) {
        const double saldo = as->AsFloat();
        if (saldo != 0) {
          if (cdsPassivoDescoberto->FindKey({Variant(ak->AsFloat())})) {
            cdsPassivoDescoberto->Edit();
            pc->SetAsFloat(Nutil::RoundValor(saldo, 2));
            cdsPassivoDescoberto->Post();
          } else {
            cdsPassivoDescoberto->AppendRecord({Variant(ac->AsString()), Variant(ak->AsFloat()),
                                                Variant(ad->AsString()),
                                                Variant(static_cast<long long>(at->AsInteger())), Variant(0.0),
                                                Variant(Nutil::RoundValor(saldo, 2))});
          }
        }
        cdsBalancoAnterior->Delete();
      }
      ZerarContasSinteticas(cdsBalancoAnterior);
      cdsBalancoAnterior->SetFiltered(false);
      cdsBalancoAnterior->SetFilter("");
      Nctbsfuncoes_u::TotalizacaoContasTitulo(cdsBalancoAnterior, true, "", 0, 1, true);
    }
    if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(cdsPassivoDescoberto.get());
  }

  // Group numbers of the chart.
  std::string colunas;
  for (int n = 1; n <= 9; ++n) colunas += (n == 1 ? "  TIPOGRUPO" : "\r\n, TIPOGRUPO") + IntToStr(n);
  Variant tipos = nDMSQLDataSet::PegarValorCampo("CFGPLANOESPEC", colunas, "CODIGOEMPRESA = " + litEmpresa);
  if (!tipos.IsNull() && tipos.IsArray()) {
    for (int n = 0; n < int(tipos.ArrayCount()) && n < 9; ++n) {
      if (tipos[n].IsNull()) continue;
      const int tipo = tipos[n].AsInteger();
      if (tipo == 1) FGrupoAtivo = IntToStr(n + 1);
      if (tipo == 2) FGrupoPassivo = IntToStr(n + 1);
    }
  }

  // Roots of the groups; only the asset and liability groups are walked.
  auto raizes = [&](TnClientDataSet* ds, double& ativo, double& passivo, std::string* descrA, std::string* descrP) {
    ds->SetFilter(FGrupos->FiltroGruposBalanco(ds->Filter(), FEmpresa));
    ds->SetFiltered(true);
    const std::string indice = ds->GetIndexFieldNames();
    struct TVolta {
      TnClientDataSet* D;
      std::string I;
      ~TVolta() { D->SetIndexFieldNames(I); }
    } volta{ds, indice};
    ds->SetIndexFieldNames("CLASSIFCONTA");
    auto raiz = [&](const std::string& grupo, double& total, std::string* descr) {
      if (!grupo.empty() && ds->FindKey({Variant(grupo)})) {
        total = ds->FieldByName("SALDOATUAL")->AsFloat();
        if (descr) *descr = ds->FieldByName("DESCRCONTA")->AsString();
      }
    };
    raiz(FGrupoAtivo, ativo, descrA);
    raiz(FGrupoPassivo, passivo, descrP);
  };
  raizes(cdsBalanco, FTotalAtivo, FTotalPassivo, &FDescrAtivo, &FDescrPassivo);
  cdsBalanco->SetIndexFieldNames(kIndiceBalanco);
  if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(cdsBalanco);
  if (FUsaBalancoAnt) {
    raizes(cdsBalancoAnterior, FTotalAtivoAnt, FTotalPassivoAnt, nullptr, nullptr);
    if (FImpSintetica) Nrwutilapp::ImprimirSinteticas(cdsBalancoAnterior);
    cdsBalancoAnterior->SetIndexFieldNames("CONTACTB");
    ixBalAntSaldoAtual = cdsBalancoAnterior->FieldByName("SALDOATUAL");
    ixBalAntDebito = cdsBalancoAnterior->FieldByName("DEBITO");
    ixBalAntCredito = cdsBalancoAnterior->FieldByName("CREDITO");
  }

  ixContaCtb = cdsBalanco->FieldByName("CONTACTB");
  ixClassifConta = cdsBalanco->FieldByName("CLASSIFCONTA");
  ixDescrConta = cdsBalanco->FieldByName("DESCRCONTA");
  ixSaldoAtual = cdsBalanco->FieldByName("SALDOATUAL");
  ixTipoConta = cdsBalanco->FieldByName("TIPOCONTA");
  ixDebito = cdsBalanco->FieldByName("DEBITO");
  ixCredito = cdsBalanco->FieldByName("CREDITO");
  return true;
}

// ---------------------------------------------------------------------------
// parameter form

void TnRptBalanceSheet::DoParamChange(TObject*, TnpqParamItem* Param) {
  FConf.DoParamChangeFiliais(Report->GetParams(), FOldCodEmpAtiva, Param);
  ConfigurarAssinaturaDigital();
}

void TnRptBalanceSheet::ConfigurarAssinaturaDigital() {
  balancetes::ConfigurarAssinaturaDigital(Report->GetParams());
}

}  // namespace nrw

NRW_MAIN_BLOCK(TnRptBalanceSheet)
