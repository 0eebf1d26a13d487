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
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/assinaturas.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/form.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/balance_sheets/amounts.h"
#include "reports/common/balance_sheets/page_events.h"
#include "reports/common/catalogue/activecompany.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"
#include "reports/common/trial_balances/linhas.h"

using namespace nrw;
using namespace nrw::balanco;

namespace {

const char* kMsgBanda =
    "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!";
const char* kMsgDataAnterior = "A Data Base para Balanço Anterior deve ser inferior a Data Base para o Balanço!";
const char* kMsgFaltaPL = "Falta configurar Conta do Patrimônio Líquido!";
const char* kSep = "__S*E*P__";
const char* kCla = "__C*L*A__";
const char* kIndiceBalanco = "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB";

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

// True when some prefix with no more levels than the classification equals
// its first characters.
bool CasaPrefixo(const std::vector<std::string>& prefixos, const std::string& classif, int niveis) {
  for (const std::string& p : prefixos)
    if (Zhsfuncoes_u::QtdNiveis(p) <= niveis && classif.compare(0, p.size(), p) == 0) return true;
  return false;
}

int Sinal(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Models.
bool ModeloAnterior(int m) { return m == 1 || m == 3 || (m >= 5 && m <= 9); }
bool ModeloEmBaixo(int m) { return m == 3 || m == 6 || m == 9; }
bool ModeloPL(int m) { return m == 5 || m == 6 || m == 8 || m == 9; }

}  // namespace

class TnRptBalanceSheet : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  using TLista = std::vector<std::unique_ptr<TnTotalEmBaixo>>;
  enum TModoColuna { mcNormal, mcNegativo, mcZero };

  // ---- run ----
  void LerParametros();
  void PrepararExecucao();
  void FinalizarImpressao() noexcept;
  TnDMPowerParam* CriarProvedor(const std::string& dataFinal);
  void ImprimirEmpresa();
  bool CarregarSaldos();
  void PercorrerLinhas();
  bool LinhaSelecionada();
  bool PassaRegraZero(double& anterior);
  void ImprimirLinha(double anterior);
  void FimDeGrupo(const std::string& chave, bool restamLinhas);
  void ImprimirLinhaTotal(const std::string& texto, double atual, double anterior);
  void ImprimirBlocoFechamento(const std::string& chave);
  void ImprimirIdentificacao();

  // ---- equity block ----
  bool ImprimirBlocoPL(const std::string& chave, double w, double x);

  // ---- totals below ----
  void EmpilharTotalEmBaixo(TLista& lista, TLista& gemea, const std::string& classif, const std::string& descricao,
                            double atual, double anterior);
  void ImprimirTotalEmBaixo(const TnTotalEmBaixo& t, const TnTotalEmBaixo* a, bool pl);
  void ImprimirTotaisEmBaixo(TLista& lista, const std::string& proxima, bool pl);
  void ImprimirTotaisEmBaixoRestantes(TLista& lista, bool pl);

  // ---- two columns ----
  void NovaColuna() { FColunas.emplace_back(); }
  void ImprimirDuasColunas();

  // ---- layout helpers ----
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  TnpqParamItem* Item(const char* n) { return Report->GetParams()->Param(n); }
  void LimparValores();
  void EstiloLinha(bool negrito);
  void EstiloLabels(std::initializer_list<const char*> nomes, bool negrito);
  void AplicarNegritoLinha(int estilo) {
    if (estilo == 1) EstiloLinha(true);
  }
  bool CondicaoNegrito() const { return (FInclLivroFolha || FInclLogo) && FGrafico; }
  std::string Colunas(double atual) { return FormatarValor(atual, Item(FUsaBalancoAnt ? "pParEsq" : "pParDir")); }
  void ValoresLinha(double atual, double anterior);

  // ---- form ----
  void ConfigurarAssinaturaDigital();

  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;

  // parameters
  std::string FCodigoCont, FIndiceNotaExplica, FCodigoEstab, FCodigoEmpresa, FDataFinalTexto, FDataAntTexto;
  bool FImprimeRecTodasFolhas = false, FImpSocio = false, FImpContador = false, FGrafico = false, FInclLogo = false,
       FUsaBalancoAnt = false, FInclLivroFolha = false, FCadaFilial = false, FEmitirBalanco = false,
       FListarZeradas = false, FImpSintetica = false, FImpressaoIndividual = true, FFrenteVerso = true,
       FImpFolhaInicial = true;
  int FCodigoMoeda = 0, FImpNivel = 0, FModelo = 1, FNumeroLivro = 1, FNumeroFolha = 1, FImpAssAtivPass = 2,
      FAssinSocio = 3, FDetalharCliFornec = 0, FTamanhoBanda = 16, FTipoAssinaturaContador = 0,
      FTipoAssinaturaSocio = 0;
  std::vector<std::string> FPrefixosIncl, FPrefixosExc;

  // objects of the run (all released by FinalizarImpressao)
  std::unique_ptr<TnClientDataSet> FEmpresas;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnEventosBalanco> FEventos;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  std::unique_ptr<TnNotasExplicativas> FNotas;
  std::unique_ptr<TnGruposBalanco> FGrupos;
  std::unique_ptr<TnDMPowerParam> FProvBase, FProvAnt;
  TnClientDataSet* FEndereco = nullptr;
  std::unique_ptr<TnClientDataSet> cdsPassivoDescoberto;
  TnClientDataSet* cdsBalanco = nullptr;
  TnClientDataSet* cdsBalancoAnterior = nullptr;
  TLista FListaTotalEmBaixo, FListaTotalEmBaixoAnt, FListaTotalEmBaixoPassivoDesc, FListaTotalEmBaixoPassivoDescAnt;
  std::vector<std::vector<std::string>> FColunas;
  bool FAlturasAlteradas = false;
  bool FTituloAlterado = false;

  // the company being printed
  int FEmpresa = 0;
  std::string FNomeEmpresaRow, FNomeEmpresa, FNomeMunic, FSiglaEstado, FDescrTipoLograd, FEnderecoEstab,
      FNumEnderEstab, FInscrFederal, FClassifConta;
  int FTipoInscrInt = 2;
  std::string FGrupoAtivo, FGrupoPassivo, FDescrAtivo, FDescrPassivo, FClassifPL;
  double FTotalAtivo = 0, FTotalPassivo = 0, FTotalAtivoAnt = 0, FTotalPassivoAnt = 0;
  std::vector<std::string> FOmitidas;
  bool FGrupoImpresso = false, FPrimeiraLinha = true;
  int FContador = 0;
  TField *ixContaCtb = nullptr, *ixClassifConta = nullptr, *ixDescrConta = nullptr, *ixSaldoAtual = nullptr,
         *ixTipoConta = nullptr, *ixDebito = nullptr, *ixCredito = nullptr;
  TField *ixBalAntSaldoAtual = nullptr, *ixBalAntDebito = nullptr, *ixBalAntCredito = nullptr;
};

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
  std::string usuario;
  if (p->GetValues("pDemonstrarUsuario") == "1") {
    Variant nome = nDMSQLDataSet::PegarValorCampo(
        "USUARIO", "NOMEUSUARIO",
        "CODIGOUSUARIO = " + Nutil::ValorParaSQL(Variant(static_cast<long long>(nDMConexao::CodigoUsuario())), ftInteger));
    if (!nome.IsNull()) usuario = "Usuário: " + nome.AsString();
  }
  Par("pUsuarioExibir", usuario);
  Par("pValoresExpressos", Nutilmoeda_u::ControleMoeda().DadosMoeda(FCodigoMoeda).GetTextoValoresExpressosEmMoeda());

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

  if (FUsaBalancoAnt && StrToDateDef(FDataAntTexto, 0) >= StrToDateDef(FDataFinalTexto, 0))
    throw Exception(kMsgDataAnterior);
  // A previous date that is not a date would read the balances of all time.
  if (FUsaBalancoAnt) StrToDate(FDataAntTexto);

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

    // A new company (or branch) starts on a page of its own, with its own
    // page numbers when each company is a book of its own.
    if (Report->PageCount() > 0) {
      if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
      if (FImpressaoIndividual) Report->SetPageNo(0);
    }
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
// row walk

bool TnRptBalanceSheet::LinhaSelecionada() {
  const std::string classif = Trim(ixClassifConta->AsString());
  if (classif == FGrupoAtivo || classif == FGrupoPassivo) return false;
  const int niveis = Zhsfuncoes_u::QtdNiveis(classif);
  if (!FPrefixosIncl.empty() && !CasaPrefixo(FPrefixosIncl, classif, niveis)) return false;
  if (!FPrefixosExc.empty() && CasaPrefixo(FPrefixosExc, classif, niveis)) return false;
  if (FImpNivel > 0 && niveis > FImpNivel) return false;
  const Nutilctb_u::TnDadosConta& dados = Nutilctb_u::ControleCTB().DadosConta(ixContaCtb->AsFloat());
  if (FEmitirBalanco) {
    if (dados.TipoBalanco != Nutilctb_u::kBalancoEntra && dados.TipoBalanco != Nutilctb_u::kBalancoResultado)
      return false;
  } else if (dados.TipoBalanco == Nutilctb_u::kBalancoInativa) {
    return false;
  }
  if (FDetalharCliFornec == 0 && ixTipoConta->AsInteger() == 2 && Nrwutilapp::ContaNaLista(FOmitidas, classif))
    return false;
  return true;
}

bool TnRptBalanceSheet::PassaRegraZero(double& anterior) {
  const double atual = ixSaldoAtual->AsFloat();
  const bool semMovimento = ixDebito->AsFloat() == 0 && ixCredito->AsFloat() == 0 && atual == 0;
  if (FUsaBalancoAnt) {
    if (cdsBalancoAnterior->FindKey({Variant(static_cast<long long>(std::llround(ixContaCtb->AsFloat())))})) {
      anterior = ixBalAntSaldoAtual->AsFloat();
      if (FListarZeradas)
        return !(semMovimento && ixBalAntDebito->AsFloat() == 0 && ixBalAntCredito->AsFloat() == 0 && anterior == 0);
      return !(atual == 0 && anterior == 0);
    }
    anterior = 0;
    return FListarZeradas ? !semMovimento : atual != 0;
  }
  anterior = 0;
  if (FListarZeradas) return !semMovimento;
  if (atual != 0) return true;
  if (ixTipoConta->AsInteger() == 2) return false;
  return TemDescendenteComSaldo(cdsBalanco, ixClassifConta, ixSaldoAtual);
}

void TnRptBalanceSheet::PercorrerLinhas() {
  cdsBalanco->SetIndexFieldNames(kIndiceBalanco);
  const int total = cdsBalanco->RecordCount();
  FContador = 0;
  cdsBalanco->First();
  while (!cdsBalanco->Eof()) {
    if (LinhaSelecionada()) {
      double anterior = 0;
      if (PassaRegraZero(anterior)) ImprimirLinha(anterior);
    }
    ++FContador;
    // A cancel ends this company at once: no group end, no closing block.
    if (Report->CSLShowProgress(FContador, total)) return;
    const std::string chave = Trim(Nrwutilapp::PegarGrupoClassif(ixClassifConta->AsString()));
    cdsBalanco->Next();
    if (ModeloEmBaixo(FModelo)) {
      // A group's total prints as soon as the walk leaves the group, before
      // an analytic row outside it as much as before the next title.
      if (!cdsBalanco->Eof()) {
        ImprimirTotaisEmBaixo(FListaTotalEmBaixo, Trim(ixClassifConta->AsString()), false);
      } else {
        ImprimirTotaisEmBaixoRestantes(FListaTotalEmBaixo, false);
      }
      if (FGrafico) AplicarNegritoLinha(1);
    }
    if (!cdsBalanco->Eof() && Trim(Nrwutilapp::PegarGrupoClassif(ixClassifConta->AsString())) == chave) continue;
    FimDeGrupo(chave, !cdsBalanco->Eof());
  }
}

void TnRptBalanceSheet::LimparValores() {
  for (const char* n : {"R1", "R2", "R3", "pParDir", "pParEsq"}) Par(n, "");
}

void TnRptBalanceSheet::EstiloLabels(std::initializer_list<const char*> nomes, bool negrito) {
  for (const char* n : nomes)
    if (TnpqLabel* l = Report->LabelByName(n)) l->Font.Style = negrito ? fsBold : 0;
}

void TnRptBalanceSheet::EstiloLinha(bool negrito) { EstiloLabels({"Etiqueta2", "Etiqueta35", "Etiqueta14"}, negrito); }

// The amounts of a line: the base date in "R2" with the previous column
// (which goes to "R3"), else in "R3".
void TnRptBalanceSheet::ValoresLinha(double atual, double anterior) {
  const std::string a = Colunas(atual);
  Par(FUsaBalancoAnt ? "R2" : "R3", a);
  if (FUsaBalancoAnt) Par("R3", FormatarValor(anterior, Item("pParDir")));
}

void TnRptBalanceSheet::ImprimirLinha(double anterior) {
  FGrupoImpresso = true;
  FCabecalho->Executar(FEmpresa);
  for (const char* n : {"R1", "R2", "R3", "R4"}) Par(n, "");
  const std::string classif = Trim(ixClassifConta->AsString());
  const std::string primeiro = classif.substr(0, 1);
  const int niveis = Zhsfuncoes_u::QtdNiveis(classif);
  const bool sintetica = ixTipoConta->AsInteger() == 1;
  const double atual = ixSaldoAtual->AsFloat();
  const std::string descricao = FNotas->DescricaoComNotas(ixDescrConta->AsString(), ixContaCtb->AsFloat());

  if (FModelo == 2) {
    if (FPrimeiraLinha) {
      if (primeiro == FGrupoAtivo)
        FColunas.back().push_back(" " + FDescrAtivo + kSep + FloatToStr(FTotalAtivo) + kCla + FGrupoAtivo);
      else if (primeiro == FGrupoPassivo)
        FColunas.back().push_back(" " + FDescrPassivo + kSep + FloatToStr(FTotalPassivo) + kCla + FGrupoPassivo);
      FPrimeiraLinha = false;
    }
    FColunas.back().push_back(std::string(Utf8Length(classif), ' ') + descricao + kSep + FloatToStr(atual) + kCla +
                              ixClassifConta->AsString());
    return;
  }

  if (FPrimeiraLinha) {
    const bool ativo = primeiro == FGrupoAtivo, passivo = primeiro == FGrupoPassivo;
    if (ModeloEmBaixo(FModelo)) {
      if (ativo || passivo) {
        FClassifConta = ativo ? FDescrAtivo : FDescrPassivo;
        EmpilharTotalEmBaixo(FListaTotalEmBaixo, FListaTotalEmBaixoAnt, ativo ? FGrupoAtivo : FGrupoPassivo,
                             FClassifConta, ativo ? FTotalAtivo : FTotalPassivo,
                             ativo ? FTotalAtivoAnt : FTotalPassivoAnt);
        EstiloLinha(CondicaoNegrito());
        LimparValores();
        Par("R1", " " + FClassifConta);
        RepPrintSection(secBranco);
        RepPrintSection(secLinha);
      }
    } else if (ativo || passivo) {
      FClassifConta = ativo ? FDescrAtivo : FDescrPassivo;
      Par("R1", FGrafico ? Trim(FClassifConta) : Nrwutilapp::PorEspacosEntreLetras(Trim(FClassifConta)));
      if (FEventos->PodeOcultarBarraD7) FEventos->OcultarLinhasD7D8();
      else FEventos->PodeOcultarBarraD7 = true;
      RepPrintSection(secTituloGrupo);
      FEventos->MostrarLinhasD7D8();
      RepPrintSection(secTitulosColunas);
    }
    FPrimeiraLinha = false;
  }

  const bool negrito = CondicaoNegrito() && (ModeloEmBaixo(FModelo) ? (niveis == 1 || niveis == 2) : niveis == 2);
  EstiloLinha(negrito);
  Par("R1", std::string(Utf8Length(classif), ' ') + (negrito ? Nrwutilapp::PorEspacosEntreLetras(descricao) : descricao));
  Par("R2", "");
  ValoresLinha(atual, anterior);
  if (sintetica) {
    if (ModeloEmBaixo(FModelo)) {
      for (const char* n : {"R2", "R3", "pParDir", "pParEsq"}) Par(n, "");
      RepPrintSection(secBranco);
      EmpilharTotalEmBaixo(FListaTotalEmBaixo, FListaTotalEmBaixoAnt, classif, ixDescrConta->AsString(), atual,
                           anterior);
    } else {
      RepPrintSection(secBranco);
    }
    if (FGrafico) AplicarNegritoLinha(1);
  }
  RepPrintSection(secLinha);
  Par("pParDir", "");
  Par("pParEsq", "");
}

void TnRptBalanceSheet::ImprimirLinhaTotal(const std::string& texto, double atual, double anterior) {
  Par("R1", "   " + texto);
  ValoresLinha(atual, anterior);
  RepPrintSection(secBranco);
  RepPrintSection(secLinha);
  LimparValores();
}

void TnRptBalanceSheet::FimDeGrupo(const std::string& chave, bool restamLinhas) {
  FPrimeiraLinha = true;
  // Totals of the group that ended (from the group key, so that a group of
  // which no row was printed never borrows the other group's totals).
  const double w = chave == FGrupoAtivo ? FTotalAtivo : (chave == FGrupoPassivo ? FTotalPassivo : 0);
  const double x = chave == FGrupoAtivo ? FTotalAtivoAnt : (chave == FGrupoPassivo ? FTotalPassivoAnt : 0);
  if (chave == FGrupoAtivo) FClassifConta = FDescrAtivo;
  else if (chave == FGrupoPassivo) FClassifConta = FDescrPassivo;

  if (FModelo == 2) {
    if (restamLinhas) {
      NovaColuna();
      FGrupoImpresso = false;
      return;
    }
    if (!FColunas.empty()) {
      ImprimirDuasColunas();
      RepPrintSection(secBranco);
    }
    FColunas.clear();
  } else if (ModeloPL(FModelo)) {
    bool pendente = !ImprimirBlocoPL(chave, w, x);
    if (pendente && (FModelo == 5 || FModelo == 8) && FGrupoImpresso) {
      LimparValores();
      EstiloLinha(FGrafico);
      ImprimirLinhaTotal(FGrafico ? "T O T A L  D O  " + Nrwutilapp::PorEspacosEntreLetras(FClassifConta)
                                  : "TOTAL DO " + AnsiUpperCase(FClassifConta),
                         w, x);
    }
  } else if (FModelo != 3 && FGrupoImpresso) {
    LimparValores();
    if (chave == FGrupoPassivo) FClassifConta = "PASSIVO E PATRIMÔNIO LÍQUIDO";
    EstiloLinha(FGrafico);
    ImprimirLinhaTotal("TOTAL DO " + AnsiUpperCase(FClassifConta), w, x);
  }

  bool fechado = false;
  if (FGrupoImpresso) {
    bool fechar;
    if (FModelo == 2) fechar = true;
    else if (FModelo == 4) fechar = FImpAssAtivPass == 2 || (FImpAssAtivPass == 1 && chave == FGrupoPassivo);
    else fechar = FImpAssAtivPass == 2 || chave == FGrupoPassivo;
    if (fechar) {
      if (FModelo == 4) ImprimirIdentificacao();
      ImprimirBlocoFechamento(chave);
      fechado = true;
    }
  }
  FGrupoImpresso = false;

  if (FModelo != 2) {
    // With the recognition on every page, a page that the group end closes
    // gets it too (a page ended only by overflow gets it from the page events).
    if (FImprimeRecTodasFolhas && !fechado && Report->PageCount() > 0 && !Report->CSLIsPageEnd())
      ImprimirBlocoFechamento(chave);
    if (FGrafico && !Report->CSLIsPageEnd()) FEventos->QuebrarPagina();
    if (restamLinhas && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  }
}

void TnRptBalanceSheet::ImprimirIdentificacao() {
  if (!Report->NativeCanPrintSection(secEspacoIdentificacao) && !Report->CSLIsPageEnd()) FEventos->QuebrarPagina();
  Par("R6", FNomeEmpresa);
  Par("R7", FNomeMunic);
  Par("R9", FDescrTipoLograd + " " + FEnderecoEstab + ", " + FNumEnderEstab);
  Par("R10", FSiglaEstado);
  int tipo = FTipoInscrInt;
  Par("R8", Zhsfuncoes_u::FormatarInscrFederal(tipo, FInscrFederal, FEmpresa, false));
  static const char* const kDescr[] = {"CPF: ", "CNPJ: ", "CEI: "};
  Par("R11", tipo >= 1 && tipo <= 3 ? kDescr[tipo - 1] : "");
  RepPrintSection(10);
}

void TnRptBalanceSheet::ImprimirBlocoFechamento(const std::string&) {
  struct TFlag {
    bool& F;
    ~TFlag() { F = false; }
  } flag{FEventos->ImprimindoReconhecimento};
  FEventos->ImprimindoReconhecimento = true;
  // The recognition and the signatures that follow it stay on one page.
  std::vector<int> bloco = {secTermo, FCabecalho->QtdLinhasTermo(), secBranco, 4, secDataTermo, 2};
  const std::vector<int> assinaturas = {secEspacoAssinatura, 1, secAssinaturasBalanco, FEventos->LinhasAssinatura};
  if (FImpSocio || FImpContador) bloco.insert(bloco.end(), assinaturas.begin(), assinaturas.end());
  if (!Report->NativeCanPrintSection(bloco)) FEventos->QuebrarPagina();
  FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), secBranco, secTermo, secDataTermo,
                                    RepParam("pDataFinal"), true, FGrafico, secFechamento, "MemoRec", "DataRec");
  if (FImpSocio || FImpContador) {
    if (!Report->NativeCanPrintSection(assinaturas) && !Report->CSLIsPageEnd())
      FEventos->QuebrarPagina();
    FEventos->ImprimirAssinaturasEmpresa();
  }
}

// ---------------------------------------------------------------------------
// equity block

bool TnRptBalanceSheet::ImprimirBlocoPL(const std::string& chave, double w, double x) {
  TnClientDataSet* pl = cdsPassivoDescoberto.get();
  if (!pl) return false;
  pl->SetIndexFieldNames("ClassifConta");
  pl->First();
  const double cur = pl->IsEmpty() ? 0 : pl->FieldByName("SaldoAtual")->AsFloat();
  const double prev = pl->IsEmpty() ? 0 : pl->FieldByName("SaldoAnterior")->AsFloat();

  // Which block, and how each column shows the equity rows.
  const char* kPAD = "PASSIVO A DESCOBERTO";
  const char* kPL = "PATRIMÔNIO LÍQUIDO";
  std::string legenda;
  TModoColuna modoAtual = mcNormal, modoAnt = mcNormal;
  const bool emBaixo = FModelo == 6 || FModelo == 9;
  if (FModelo == 5 || FModelo == 6) {
    if (FUsaBalancoAnt) {
      // A zero balance in one period is shown as 0 on the side of the other
      // period (both zero: on the liabilities side), so that the balance sheet
      // never loses its equity block.
      int sc = Sinal(cur), sp = Sinal(prev);
      if (sc == 0 && sp == 0) sc = sp = 1;
      if (sc == 0) sc = sp;
      if (sp == 0) sp = sc;
      if (chave == "1") {
        if (sc < 0 && sp < 0) modoAtual = modoAnt = mcNegativo;
        else if (sc < 0 && sp > 0) modoAtual = mcNegativo, modoAnt = mcZero;
        else if (sc > 0 && sp < 0) modoAtual = mcZero, modoAnt = mcNegativo;
        else return false;
        legenda = kPAD;
      } else if (chave == "2") {
        if (sc > 0 && sp > 0) modoAtual = modoAnt = mcNormal;
        else if (sc < 0 && sp > 0) modoAtual = mcZero, modoAnt = mcNormal;
        else if (sc > 0 && sp < 0) modoAtual = mcNormal, modoAnt = mcZero;
        else return false;
        legenda = kPL;
      } else {
        return false;
      }
    } else {
      if (chave == "1" && cur < 0) modoAtual = mcNegativo, legenda = kPAD;
      else if (chave == "2" && cur > 0) modoAtual = mcNormal, legenda = kPL;
      else return false;
    }
  } else {
    if (chave != "2") return false;
    legenda = kPAD;
  }
  const bool ativo = chave == "1";
  const bool negrito = CondicaoNegrito();

  // 1. The caption replaces the root's description.
  if (!pl->IsEmpty()) {
    pl->Edit();
    pl->FieldByName("DescrConta")->SetAsString(legenda);
    pl->Post();
  }
  double e = 0, p = 0;
  LimparValores();
  // 2. The block's own pending totals start empty.
  FListaTotalEmBaixoPassivoDesc.clear();
  FListaTotalEmBaixoPassivoDescAnt.clear();

  auto mostrado = [](double v, TModoColuna m) { return m == mcNegativo ? -v : (m == mcZero ? 0.0 : v); };
  TField* fc = pl->FieldByName("ClassifConta");
  TField* fd = pl->FieldByName("DescrConta");
  TField* fk = pl->FieldByName("ContaCtb");
  TField* ft = pl->FieldByName("TipoConta");
  TField* fa = pl->FieldByName("SaldoAtual");
  TField* fp = pl->FieldByName("SaldoAnterior");
  const bool negritoLinhas = FModelo == 5 && FUsaBalancoAnt && ativo && modoAtual == mcNegativo &&
                             modoAnt == mcNegativo && FGrafico;
  for (pl->First(); !pl->Eof();) {
    const std::string classif = Trim(fc->AsString());
    const int niveis = Zhsfuncoes_u::QtdNiveis(classif);
    bool imprimivel = !(FImpNivel > 0 && niveis > FImpNivel);
    if (imprimivel && FEmitirBalanco) {
      const int codigo = Nutilctb_u::ControleCTB().DadosConta(fk->AsFloat()).TipoBalanco;
      imprimivel = codigo == Nutilctb_u::kBalancoEntra || codigo == Nutilctb_u::kBalancoResultado;
    }
    const double va = mostrado(fa->AsFloat(), modoAtual);
    const double vp = mostrado(fp->AsFloat(), modoAnt);
    const bool linhaNegrito = niveis == 2 && negrito;
    EstiloLinha(linhaNegrito);
    const std::string descr = fd->AsString();
    Par("R1", std::string(Utf8Length(classif), ' ') + (linhaNegrito ? Nrwutilapp::PorEspacosEntreLetras(descr) : descr));
    ValoresLinha(va, vp);
    if (imprimivel) {
      const bool sintetica = ft->AsInteger() == 1;
      if (!emBaixo) {
        if (sintetica) RepPrintSection(secBranco);
        if (negritoLinhas) AplicarNegritoLinha(1);
        RepPrintSection(secLinha);
      } else {
        if (sintetica) {
          for (const char* n : {"R2", "R3", "pParDir", "pParEsq"}) Par(n, "");
          RepPrintSection(secBranco);
          EmpilharTotalEmBaixo(FListaTotalEmBaixoPassivoDesc, FListaTotalEmBaixoPassivoDescAnt, classif, descr, va, vp);
        }
        RepPrintSection(secLinha);
      }
    }
    if (classif == FClassifPL) {
      e = va;
      p = vp;
    }
    pl->Next();
    if (emBaixo && !pl->Eof()) ImprimirTotaisEmBaixo(FListaTotalEmBaixoPassivoDesc, Trim(fc->AsString()), true);
    LimparValores();
  }

  // Total lines.
  auto total = [&](const std::string& plano, double a, double b) {
    EstiloLinha(negrito);
    ImprimirLinhaTotal(negrito ? Nrwutilapp::PorEspacosEntreLetras(plano) : plano, a, b);
  };
  const std::string grupoTexto = ativo ? "ATIVO" : "PASSIVO";
  const std::string combinado = "TOTAL DO " + grupoTexto + " + " + legenda;
  if (!emBaixo) {
    if (FModelo == 5 || !FUsaBalancoAnt) total("TOTAL DO " + legenda, e, p);
    total(combinado, e + w, p + x);
  } else {
    if (!pl->IsEmpty()) ImprimirTotaisEmBaixoRestantes(FListaTotalEmBaixoPassivoDesc, true);
    EstiloLinha(negrito);
    Par("R1", "   " + (negrito ? Nrwutilapp::PorEspacosEntreLetras(combinado) : combinado));
    ValoresLinha(e + w, p + x);
    RepPrintSection(secLinha);
    LimparValores();
  }
  return true;
}

// ---------------------------------------------------------------------------
// totals below

void TnRptBalanceSheet::EmpilharTotalEmBaixo(TLista& lista, TLista& gemea, const std::string& classif,
                                             const std::string& descricao, double atual, double anterior) {
  auto t = std::make_unique<TnTotalEmBaixo>();
  t->ClassifConta = classif;
  t->Descricao = "%s " + descricao;
  t->SaldoAtual = atual;
  t->SaldoAnterior = anterior;
  lista.push_back(std::move(t));
  if (FUsaBalancoAnt) {
    auto a = std::make_unique<TnTotalEmBaixo>();
    a->ClassifConta = classif;
    a->Descricao = "%s " + descricao;
    a->SaldoAtual = anterior;  // the previous period's balance of the account
    a->SaldoAnterior = anterior;
    gemea.push_back(std::move(a));
  }
}

void TnRptBalanceSheet::ImprimirTotalEmBaixo(const TnTotalEmBaixo& t, const TnTotalEmBaixo* a, bool pl) {
  LimparValores();
  const std::string classif = Trim(t.ClassifConta);
  const int nivel = Zhsfuncoes_u::QtdNiveis(classif);
  const std::string indent(Utf8Length(classif), ' ');
  const std::string texto = StringReplaceAll(t.Descricao, "%s", "*** Total de");
  if ((nivel == 1 || nivel == 2) && CondicaoNegrito()) {
    EstiloLinha(true);
    Par("R1", indent + Nrwutilapp::PorEspacosEntreLetras(texto));
  } else {
    EstiloLinha(false);
    Par("R1", indent + texto);
  }
  if (!FUsaBalancoAnt) {
    Par("R3", FormatarValor(t.SaldoAtual, Item("pParDir")));
  } else {
    Par("R2", FormatarValor(t.SaldoAtual, Item("pParEsq")));
    Par("R3", FormatarValor(a ? (pl ? a->SaldoAnterior : a->SaldoAtual) : 0, Item("pParDir")));
  }
  RepPrintSection(secLinha);
  LimparValores();
}

void TnRptBalanceSheet::ImprimirTotaisEmBaixo(TLista& lista, const std::string& proxima, bool pl) {
  TLista& gemea = pl ? FListaTotalEmBaixoPassivoDescAnt : FListaTotalEmBaixoAnt;
  while (!lista.empty()) {
    const TnTotalEmBaixo& t = *lista.back();
    const int a = Zhsfuncoes_u::QtdNiveis(t.ClassifConta);
    const int b = Zhsfuncoes_u::QtdNiveis(proxima);
    if (Trim(Nrwutilapp::ClassifAteNivel(proxima, a)) == Trim(t.ClassifConta)) return;
    ImprimirTotalEmBaixo(t, FUsaBalancoAnt && !gemea.empty() ? gemea.back().get() : nullptr, pl);
    lista.pop_back();
    if (FUsaBalancoAnt && !gemea.empty()) gemea.pop_back();
    if (b > a) return;
    RepPrintSection(secBranco);
  }
}

void TnRptBalanceSheet::ImprimirTotaisEmBaixoRestantes(TLista& lista, bool pl) {
  TLista& gemea = pl ? FListaTotalEmBaixoPassivoDescAnt : FListaTotalEmBaixoAnt;
  for (size_t i = lista.size(); i-- > 0;) {
    ImprimirTotalEmBaixo(*lista[i], FUsaBalancoAnt && i < gemea.size() ? gemea[i].get() : nullptr, pl);
    if (!FGrafico || Report->NativeCanPrintSection({secBranco, 2})) RepPrintSection(secBranco);
  }
}

// ---------------------------------------------------------------------------
// two columns

void TnRptBalanceSheet::ImprimirDuasColunas() {
  auto partes = [](const std::string& item, std::string& descr, double& valor, std::string& classif) {
    const size_t s = item.find(kSep);
    const size_t c = item.find(kCla, s == std::string::npos ? 0 : s);
    descr = item.substr(0, s);
    const std::string texto =
        s == std::string::npos ? "" : item.substr(s + 9, c == std::string::npos ? std::string::npos : c - s - 9);
    valor = StrToFloatDef(texto, 0);
    classif = c == std::string::npos ? "" : item.substr(c + 9);
  };
  auto negrito = [&](const std::string& classif) {
    const int nivel = Zhsfuncoes_u::QtdNiveis(classif);
    return ((nivel == 1 || nivel == 2) && (FInclLivroFolha || FInclLogo)) || (FGrafico && nivel < 5);
  };
  for (size_t e = 0; e < FColunas.size(); e += 2) {
    const std::vector<std::string>& esq = FColunas[e];
    const std::vector<std::string>* dir = e + 1 < FColunas.size() ? &FColunas[e + 1] : nullptr;
    const size_t linhas = std::max(esq.size(), dir ? dir->size() : 0);
    for (size_t n = 0; n < linhas; ++n) {
      for (const char* v : {"R1", "R2", "R3", "R4", "pParDir", "pParEsq"}) Par(v, "");
      std::string descr, classif;
      double valor = 0;
      if (n < esq.size()) {
        partes(esq[n], descr, valor, classif);
        EstiloLabels({"Etiqueta13", "Etiqueta5"}, negrito(classif));
        Par("R1", descr);
        Par("R2", FormatarValor(valor, Item("pParEsq")));
      }
      if (dir && n < dir->size()) {
        partes((*dir)[n], descr, valor, classif);
        EstiloLabels({"Etiqueta7", "Etiqueta6"}, negrito(classif));
        Par("R3", descr);
        Par("R4", FormatarValor(valor, Item("pParDir")));
      }
      RepPrintSection(secDuasColunas);
    }
  }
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

NRW_MAIN_BLOCK(TnRptBalanceSheet)
