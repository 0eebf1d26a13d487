// IFRS balance sheet (Balanço Patrimonial IFRS): the asset and liability
// groups of the companies that adopted IFRS, one line per account with three
// amounts, a title and a total per group, the recognition text and the
// signatures, one group per page. A company without the IFRS adoption gets an
// error message and is skipped.
//
// Sources of the three amount columns (one balance provider run each):
//   "Saldo em <pDataFinal>"        every origin up to "pDataFinal";
//   "Saldo em <pDataBalancoAnt>"   every origin except the IFRS adjustments
//                                  (origin "AI") up to "pDataBalancoAnt";
//   "Saldo IFRS em <S>"            the IFRS adjustments up to S (the first day
//                                  of the year before the adoption) plus every
//                                  other origin, opening balances included, up
//                                  to "pDataFinal" (with "pTipoSaldoIFRS" other
//                                  than 0, the other origins alone).
// An account line and its group total read the same providers (the totals
// from the group's root row), so each total is the sum of the lines under
// the root. Every provider gets the branch of the run (the one selected or,
// per branch, the row's branch), so a branch's figures never include another
// branch's entries.
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/opcoes.h"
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
#include "host/report/paramread.h"
#include "reports/common/balance_sheets/amounts.h"
#include "reports/common/balance_sheets/ifrs.h"
#include "reports/common/balance_sheets/page_events.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/trial_balances/debit_credit_setup.h"

using namespace nrw;
using namespace nrw::balanco;

namespace {

// The key order shared by the sort and the lookups: the walk builds its four search values in this
// same order, so a change here has to be made in the key vector of ImprimirBalancoIFRS too.
const char* const kIndiceBalanco = "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB";
const char* const kProvedorSaldo = "TnCtbDPGerarSaldoCtbIndividual";

// The fields of one provider result the printing reads.
struct TMapBalanco {
  TField *ClassifConta = nullptr, *DescrConta = nullptr, *SaldoAtual = nullptr, *Debito = nullptr,
         *Credito = nullptr, *TipoConta = nullptr, *ContaCtb = nullptr;
  // Binds the members to the columns of one result table. They read whatever row the table's
  // cursor is on, so a Next or a FindKey on the table changes what they return. ExecutarProvedor
  // rebinds them after each run of the provider.
  void Mapear(TnClientDataSet* ds) {
    ClassifConta = ds->FieldByName("ClassifConta");
    DescrConta = ds->FieldByName("DescrConta");
    SaldoAtual = ds->FieldByName("SaldoAtual");
    Debito = ds->FieldByName("Debito");
    Credito = ds->FieldByName("Credito");
    TipoConta = ds->FieldByName("TipoConta");
    ContaCtb = ds->FieldByName("ContaCtb");
  }
};

// Classification prefixes of a parameter: trimmed, without single quotes,
// split at ";"; blank pieces are dropped (a blank prefix would match every row).
std::vector<std::string> ListaPrefixos(const std::string& texto) {
  std::vector<std::string> lista;
  std::string t = StringReplaceAll(Trim(texto), "'", "");
  std::size_t inicio = 0;
  // The test is <= so that the piece after the last separator is read as well. "1;;21" gives the
  // pieces "1", blank and "21"; the blank one is dropped, and the start then becomes 6, past the
  // length of 5, which ends the loop. An empty text takes one pass and yields an empty list.
  while (inicio <= t.size()) {
    std::size_t fim = t.find(';', inicio);
    if (fim == std::string::npos) fim = t.size();
    std::string p = Trim(t.substr(inicio, fim - inicio));
    if (!p.empty()) lista.push_back(p);
    inicio = fim + 1;
  }
  return lista;
}

// The row's classification matches a prefix of the list (prefixes with more
// levels than the classification are passed over).
bool ClassifComPrefixo(const std::vector<std::string>& prefixos, const std::string& classif) {
  // Counted once for the row and compared with each prefix below, because a row above the prefix's
  // level cannot belong to its branch.
  const int niveis = Zhsfuncoes_u::QtdNiveis(classif);
  for (const std::string& p : prefixos) {
    if (niveis < Zhsfuncoes_u::QtdNiveis(p)) continue;
    // A plain text comparison from the first character, so the prefix has to be typed in the same
    // form as the stored classification. The first prefix that matches settles the answer.
    if (classif.compare(0, p.size(), p) == 0) return true;
  }
  return false;
}

// A blank text, or one that is not a number, gives the default, so a form that leaves a parameter
// empty still yields a defined option.
int ParamInt(TnpqPowerParam* p, const std::string& nome, int padrao) {
  return StrToIntDef(Trim(p->GetValues(nome)), padrao);
}

// Only the number 1 switches an option on. Options that are on when blank do not use this helper;
// they call ParamInt with 1 as the default.
bool Flag(TnpqPowerParam* p, const std::string& nome) { return ParamInt(p, nome, 0) == 1; }

}  // namespace

// Run state has two lifetimes. Parameters, providers and helper objects last for the whole run;
// totals, group flags and row amounts belong to one company or branch row and are reset in
// ImprimirInterno. The page handlers read this state while sections are being printed, so whatever
// they need must be set before the RepPrintSection call that triggers them.
class TnRptBalanceSheetIfrs : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  // The clean-up normally runs at the end of ImprimirInterno already. FHandlersInstalados keeps
  // this second call from converting the title or touching the report's handlers again.
  ~TnRptBalanceSheetIfrs() override { FinalizarImpressao(); }

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }

private:
  // ---- run ----
  void CarregarParametros();
  void CarregarEmpresas();
  void PrepararRelatorio();
  void CriarProvedores();
  int LinhasAssinaturaEmpresa();
  // Builds one provider with the settings all of them share; the two origin texts are what sets
  // one apart from another. The object stays in a member until FinalizarImpressao destroys it.
  TnDMPowerParam* CriarProvedorSaldo(const std::string& dataFinal, const std::string& origens,
                                     const std::string& origensExcluidas = "");
  bool ExecutarProvedor(TnDMPowerParam* dm, TnClientDataSet*& cds, TMapBalanco& map);
  void CarregarGruposBalanco();
  void TotalizarGrupos();
  void FinalizarImpressao();

  // ---- printing ----
  void ImprimirBalancoIFRS();
  void ImprimirTotalGrupo();
  void ImprimirFechamentoGrupo();
  bool FiltroClassifIncluida(const std::string& classif) const;
  bool FiltroClassifExcluida(const std::string& classif) const;
  bool FiltroNivel(const std::string& classif) const;
  bool FiltroEntraBalanco() const;
  bool FiltroClienteFornecedor(const std::string& classif) const;
  void EstiloLinha(bool negrito);
  void ImprimirAssinaturasEmpresa();
  void LimparLinha();
  void LimparParenteses();

  // ---- page events ----
  void DoImprimirCabecalho(TObject* sender, int secao);
  void DoAntesImprimirSection(TObject* sender, int secao);
  void VerificarEspacoSection(int secao);

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) { return Report->GetParams()->GetValues(n); }

  // parameters
  std::string FCodigoCont, FIndNotaExplica, FCodigoEstab, FCodigoEmpresa;
  bool FImpSocio = false, FImprimirCont = true, FImpContador = false, FImprimeRecTodasFolhas = false;
  // FDetCliFor reads opposite to its parameter: it is true when "pDetalharCliFornec" is 0 or
  // blank, and the accounts in FLstContasCliFor are then left out of the sheet.
  bool FEntraBalanco = false, FDetCliFor = false, FListaContaZerada = false;
  bool FImpFolhaIni = true, FFrenteVerso = true, FImpRelCadaFilial = false, FImpressaoIndividual = true;
  bool FGrafico = false, FInclLogo = false, FInclLivroFolha = false;
  // FImpAssAtivPass decides where the recognition text and signatures go: 2 closes each printed
  // group with them, another value only the liabilities. FNivel of 0 or less sets no limit on the
  // levels.
  int FCodigoMoeda = 0, FCodigoIdioma = 0, FNivel = 0, FTamanhoBanda = 16, FImpAssAtivPass = 2;
  int FNumLivro = 1, FNumFolha = 1, FTipoSaldoIFRS = 0;
  TDateTime FDataFinal = 0;
  // The first two lists come from the parameters and hold for the run; FLstContasCliFor is
  // refilled for each company row.
  std::vector<std::string> FLstGrupIncluir, FLstGrupExcluir, FLstContasCliFor;

  // company list and current company
  TnClientDataSet* curEmpresas = nullptr;
  // Columns of curEmpresas, bound once in CarregarEmpresas. They follow its cursor, so they
  // describe the row being printed, and they are of no use once that table is destroyed.
  TField *fEmpresa = nullptr, *fNome = nullptr, *fEstab = nullptr, *fLogo = nullptr, *fSigla = nullptr,
         *fInscrFederal = nullptr, *fInscrEstad = nullptr, *fNumeroRegist = nullptr, *fTipoCab = nullptr,
         *fLivro = nullptr, *fFolha = nullptr, *fIndice = nullptr;
  int FEmpresa = 0;
  std::string FNomeEmpresa;

  // providers and their results
  TnDMPowerParam *FDM = nullptr, *FDMIFRS = nullptr, *FDMLancAI = nullptr, *FDMAnt = nullptr;
  // These tables belong to the providers above and are not freed here. cdsBalancoIFRS stays null
  // when "pTipoSaldoIFRS" is not 0, so code that uses it has to test it first.
  TnClientDataSet *cdsBalanco = nullptr, *cdsBalancoIFRS = nullptr, *cdsBalancoLancAI = nullptr,
                  *cdsBalancoAnterior = nullptr;
  TMapBalanco FBalanco, FBalancoAnt, FBalancoIFRS, FBalancoLancAI;

  // groups and totals
  std::string FClassifAtivo, FClassifPassivo, FGrupoAnt, FDescrAtivo, FDescrPassivo, FClassifConta;
  // Totals of the two groups, one per amount column, read from the root rows by TotalizarGrupos.
  // They are not summed up from the printed lines.
  double FSaldoAtivo = 0, FSaldoAtivoAnt = 0, FSaldoAtivoIFRS = 0;
  double FSaldoPassivo = 0, FSaldoPassivoAnt = 0, FSaldoPassivoIFRS = 0;
  // The totals of the group being printed. They are copied from the asset or liability fields when
  // the group's first line prints, and ImprimirTotalGrupo reads them at the group's end.
  double FSaldoAtual = 0, FSaldoAtualBalancoAnt = 0, FSaldoAtualIFRS = 0;
  // The second and third amounts of the current row, looked up in the other results by the row's
  // key.
  double FValorSaldoAnt = 0, FValorSaldoIFRS = 0;
  // FEHPrimeira asks for the title before the next printed line. FImpTotalGrupo and FImpGrupo are
  // set by a printed line and cleared by the total and by the closing, so a group without lines
  // gets neither.
  bool FImpGrupo = false, FImpTotalGrupo = false, FEHPrimeira = true;
  int FRegistro = 0;

  // objects of the run
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnEventosBalanco> FEventos;   // shared page routines (not installed: ours are)
  std::unique_ptr<TnNotasExplicativas> FNotas;
  std::unique_ptr<TnGruposBalanco> FGrupos;
  TnpqImage* FImage = nullptr;
  // True from the moment the report's handlers are replaced until they are removed; it also tells
  // the clean-up that title and line heights may need restoring.
  bool FHandlersInstalados = false;

  // parameter form
  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;
};

// ---------------------------------------------------------------- parameters

void TnRptBalanceSheetIfrs::CarregarParametros() {
  TnpqPowerParam* p = Report->GetParams();
  FCodigoCont = Trim(p->GetValues("pCodigoCont"));
  // A blank option counts as 3, which is neither 1 nor 2, so no partner block is requested.
  const int socio = ParamInt(p, "pAssinSocio", 3);
  FImpSocio = socio == 1 || socio == 2;
  FImprimirCont = true;
  FImpContador = Flag(p, "pAssinCont");
  // Both conditions are needed: without a recognition text there is nothing to repeat, so the page
  // handler's work is switched off altogether.
  FImprimeRecTodasFolhas = !Trim(p->GetValues("pImpReconhecimento")).empty() && Flag(p, "pImpReconhecimentoTodasFolhas");
  FCodigoMoeda = ParamInt(p, "pCodigoMoeda", 0);
  FCodigoIdioma = ParamInt(p, "pCodigoIdioma", 0);
  // Read leniently here, with 0 for a text that is not a date. PrepararRelatorio applies the
  // strict check to the same parameter before this value is first used.
  FDataFinal = StrToDateDef(Trim(p->GetValues("pDataFinal")), 0);
  FIndNotaExplica = Trim(p->GetValues("pIndiceNotaExplica"));
  FCodigoEstab = Trim(p->GetValues("pCodigoEstab"));
  FCodigoEmpresa = Trim(p->GetValues("pCodigoEmpresa"));
  FLstGrupIncluir = ListaPrefixos(p->GetValues("pClassifConta"));
  FLstGrupExcluir = ListaPrefixos(p->GetValues("pClassifContaExc"));
  FNivel = ParamInt(p, "pImpNivel", 0);
  FEntraBalanco = Flag(p, "pEmitirBalanco");
  FDetCliFor = ParamInt(p, "pDetalharCliFornec", 0) == 0;
  FListaContaZerada = Flag(p, "pListarContasZeradas");
  FImpFolhaIni = ParamInt(p, "pImpFolhaInicial", 1) == 1;
  FFrenteVerso = ParamInt(p, "pFrenteVerso", 1) == 1;
  FImpRelCadaFilial = Flag(p, "pImpRelCadaFilial");
  FImpressaoIndividual = ParamInt(p, "pImpressaoIndividual", 1) == 1;
  FGrafico = Flag(p, "pGrafico");
  FInclLogo = Flag(p, "pIncluirLogo");
  FInclLivroFolha = Flag(p, "pInclLivroFol");
  FTamanhoBanda = ParamInt(p, "pTamanhoBanda", 16);
  FImpAssAtivPass = ParamInt(p, "pImpAssAtivPass", 2);
  FNumLivro = ParamInt(p, "pNumeroLivro", 1);
  FNumFolha = ParamInt(p, "pNumeroFolha", 1);
  FTipoSaldoIFRS = ParamInt(p, "pTipoSaldoIFRS", 0);
}

// ---------------------------------------------------------------- companies

void TnRptBalanceSheetIfrs::CarregarEmpresas() {
  FLstContasCliFor.clear();
  // The constant columns give the query the same shape as the rows cloned from the book-and-folio
  // configuration. INDICE is -2 because the run skips 0 and -1 in the report per branch; LIVRO and
  // FOLHA are 0, which makes the run fall back on the numbers given as parameters.
  static const std::string kSql =
      "select E.CODIGOEMPRESA ,E.NOMEEMPRESA ,E.LOGOTIPOEMPRESA ,F.CODIGOESTAB ,F.SIGLAESTADO ,F.INSCRFEDERAL "
      ",F.INSCRESTAD ,F.NUMEROREGIST ,coalesce(C.TIPOINFCABECALHO, 1) TIPOINFCABECALHO ,CAST (0 as integer) LIVRO "
      ",CAST (0 as integer) FOLHA ,CAST (-2 as integer) INDICE from EMPRESA E join ESTAB F on F.CODIGOEMPRESA = "
      "E.CODIGOEMPRESA left join CFGEMPRESAGEM C on C.CODIGOEMPRESA = E.CODIGOEMPRESA";
  // The interval text is appended straight after an existing condition, which is why the
  // per-branch query starts its filter with "where 0 = 0".
  const std::string filtroEmpresa =
      FCodigoEmpresa.empty() ? "" : Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, FCodigoEmpresa, {1}, true);
  if (FImpRelCadaFilial) {
    // The configured rows take precedence. Only when there are none does the database query below
    // supply the branches.
    curEmpresas = catalogo::ClonarLinhasLivroFolha(FConf.cdsConfLivroFolha.get(), FCodigoEmpresa, FCodigoEstab);
    if (!curEmpresas) {
      const std::string filtroEstab =
          FCodigoEstab.empty() ? "" : Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, FCodigoEstab, {1}, true);
      curEmpresas = Nutildb::ExecutarSQL(kSql + " where 0 = 0 " + filtroEmpresa + filtroEstab +
                                         " order by E.CODIGOEMPRESA, F.CODIGOESTAB");
    }
  } else {
    // Branch 1 gives exactly one row per company for the header data. The branch selection does
    // not filter this query; it reaches the balances through the providers' "pCodigoEstab".
    curEmpresas = Nutildb::ExecutarSQL(kSql + " where F.CODIGOESTAB = 1 " + filtroEmpresa + " order by E.CODIGOEMPRESA");
  }
  // Without an index the rows keep the order they arrived in: that of the query or of the
  // configuration.
  curEmpresas->SetIndexFieldNames("");
  curEmpresas->First();
  fEmpresa = curEmpresas->FieldByName("CODIGOEMPRESA");
  fNome = curEmpresas->FieldByName("NOMEEMPRESA");
  fEstab = curEmpresas->FieldByName("CODIGOESTAB");
  fLogo = curEmpresas->FieldByName("LOGOTIPOEMPRESA");
  fSigla = curEmpresas->FieldByName("SIGLAESTADO");
  fInscrFederal = curEmpresas->FieldByName("INSCRFEDERAL");
  fInscrEstad = curEmpresas->FieldByName("INSCRESTAD");
  fNumeroRegist = curEmpresas->FieldByName("NUMEROREGIST");
  fTipoCab = curEmpresas->FieldByName("TIPOINFCABECALHO");
  fLivro = curEmpresas->FieldByName("LIVRO");
  fFolha = curEmpresas->FieldByName("FOLHA");
  fIndice = curEmpresas->FieldByName("INDICE");
}

// ---------------------------------------------------------------- set-up

void TnRptBalanceSheetIfrs::PrepararRelatorio() {
  TnpqPowerParam* p = Report->GetParams();
  FImage = Report->ImageByName("ImgLogoEmpresa");
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, FInclLogo, FInclLivroFolha, FImpressaoIndividual, FFrenteVerso, FImpFolhaIni,
      VarArrayOf({Variant(15), Variant(15), Variant(16), Variant(16)}), -1, FNumFolha, FNumLivro, "", "",
      FImpRelCadaFilial);
  FEventos = std::make_unique<TnEventosBalanco>(Report);
  // A plain pointer to an object owned by FCabecalho, so the events object must be released before
  // the header object, as FinalizarImpressao does.
  FEventos->Cabecalho = FCabecalho.get();
  FEventos->Grafico = FGrafico;
  FEventos->TamanhoBanda = FTamanhoBanda;
  FEventos->ImprimeRecTodasFolhas = FImprimeRecTodasFolhas;
  FEventos->ImpSocio = FImpSocio;
  FEventos->ImpContador = FImpContador;
  FNotas = std::make_unique<TnNotasExplicativas>();
  FGrupos = std::make_unique<TnGruposBalanco>();

  // Both handlers capture this object and use FEventos and FCabecalho, so these must exist before
  // the handlers are installed and must outlive them. Installing them ahead of the date checks is
  // harmless to the report, because the flag set below makes the clean-up remove them if a check
  // ends the run.
  Report->OnAfterSection = [this](TObject* s, int n) { DoImprimirCabecalho(s, n); };
  Report->OnBeforeSection = [this](TObject* s, int n) { DoAntesImprimirSection(s, n); };
  FHandlersInstalados = true;

  // Both dates are refused blank or not dates, naming them: read as 0 the
  // previous one would read every IFRS adjustment of all time under "Saldo
  // em 30/12/1899", the final one would end the balance before it.
  const TDateTime dataFinal = DataEstrita(p, "pDataFinal");
  const TDateTime dataAnt = DataEstrita(p, "pDataBalancoAnt");
  // Equal dates are refused too: with 31/12 of the same year in both parameters the first two
  // amount columns would be meant for the same day.
  if (dataFinal <= dataAnt)
    RecusarParametro(p, "pDataBalancoAnt", p->GetValues("pDataBalancoAnt"),
                     "Não anterior a " + ParametroCitado(p, "pDataFinal") +
                         ". A Data Base para Balanço Anterior deve ser inferior a Data Base para o Balanço!");

  // The chosen height applies only when "ReportFor" is 1 or the layout is graphical. A text layout
  // with another "ReportFor" and a height of 20 still gets 16. A height of 16 takes this branch in
  // either layout, which also undoes a height left on the sections.
  if ((Trim(p->GetValues("ReportFor")) != "1" && !FGrafico) || FTamanhoBanda == 16) {
    Nrwutilapp::AjustarSectionsHeigth(Report, {8, 9, 12}, 16, FGrafico);
  } else {
    // A blank or non-numeric height was already read as 16 and took the branch above, so the
    // parameter holds a real number here and the default of 0 does not come into play. The message
    // only warns; the run goes on.
    if (ParamInt(p, "pTamanhoBanda", 0) < 16)
      Report->MsgMensagem(1, "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na "
                             "impressão dos dados!");
    // A band taller than the page leaves no room for a line under the page
    // header: refused before anything prints.
    ValidarTamanhoBanda(Report, FTamanhoBanda, FGrafico,
                        Nrwutilapp::AlturaSecao(Report, secCabecalho) +
                            Nrwutilapp::AlturaSecao(Report, FCabecalho->SecaoCabecalho()));
    Nrwutilapp::AjustarSectionsHeigth(Report, {8, 9, 12}, FTamanhoBanda, FGrafico);
  }

  // The title in capitals, its letters spaced in the text layout; a title
  // already spaced keeps its gaps between words.
  std::string titulo = AnsiUpperCase(p->GetValues("pTituloRelBalanco"));
  // Taking the spaces out and putting them back reproduces a title that was already letter-spaced,
  // and such a title is left alone. Spacing it again would double the gaps. The graphical layout
  // keeps the title unspaced.
  if (!FGrafico) {
    const std::string letras = Nrwutilapp::TiraEspacosEntreLetras(titulo);
    if (Nrwutilapp::PorEspacosEntreLetras(letras) != titulo) titulo = Nrwutilapp::PorEspacosEntreLetras(Trim(titulo));
  }
  // The result overwrites the user's own parameter, because the layout prints from it. That is why
  // FinalizarImpressao has to turn it back into ordinary case.
  p->SetValues("pTituloRelBalanco", titulo);
  Par("C1", "Saldo em " + FormatDateTime("dd/mm/yyyy", dataFinal));
  Par("C2", "Saldo em " + FormatDateTime("dd/mm/yyyy", dataAnt));
}

TnDMPowerParam* TnRptBalanceSheetIfrs::CriarProvedorSaldo(const std::string& dataFinal, const std::string& origens,
                                                          const std::string& origensExcluidas) {
  TnpqPowerParam* p = Report->GetParams();
  TnDMPowerParam* dm = Nutilform::CriarDMNovo(kProvedorSaldo);
  dm->Inicializar();
  TnpqPowerParam* d = dm->GetParams();
  // Starting at the first possible date makes the balance at the end date the accumulated one, as
  // a balance sheet needs, and not the movement of a period.
  d->SetValues("pDataInicial", "01/01/0001");
  d->SetValues("pDataFinal", dataFinal);
  d->SetValues("pClassifConta", "");
  // Accounts without movement are requested as well; which rows are printed is decided later, by
  // the tests in ImprimirBalancoIFRS.
  d->SetValues("pListarContasMovimentoZero", "1");
  d->SetValues("pValidarPeriodoIFRS", "0");
  // Only a starting value. ImprimirInterno writes the branch of each row before the provider runs,
  // and ExecutarProvedor writes the company.
  d->SetValues("pCodigoEstab", "");
  d->SetValues("pReferReport", std::to_string(Report->Handle()));
  d->SetValues("pConsiderarEntraBalanco", p->GetValues("pEmitirBalanco"));
  d->SetValues("pConsiderarFiltroLctoCtb", "1");
  d->SetValues("pFiltroOrigemLcto", origens);
  d->SetValues("pFiltroOrigemLctoExc", origensExcluidas);
  d->SetValues("pCodigoidioma", p->GetValues("pCodigoIdioma"));
  d->SetValues("pCodigoMoeda", p->GetValues("pCodigoMoeda"));
  return dm;
}

void TnRptBalanceSheetIfrs::CriarProvedores() {
  const std::string dataFinal = Trim(Par("pDataFinal"));
  // Two selections of entries: the IFRS adjustments alone (origin "AI"), and
  // every origin except them, whether or not the origin table lists the
  // origin, opening balances ("SI") and zeroing entries included. The
  // previous-date column is the balance sheet of that date, without the
  // adjustments, as its heading "Saldo em <date>" names it.
  FDM = CriarProvedorSaldo(dataFinal, "");
  // The end date is left blank because it depends on each company's adoption date; ImprimirInterno
  // fills it in before each run of this provider. With another balance type the pointer stays null
  // and the IFRS column is made of the other origins alone.
  if (FTipoSaldoIFRS == 0) FDMIFRS = CriarProvedorSaldo("", "AI");
  FDMLancAI = CriarProvedorSaldo(dataFinal, "", "AI");
  FDMAnt = CriarProvedorSaldo(Trim(Par("pDataBalancoAnt")), "", "AI");
}

// Runs one provider for the current company and binds its result. False when
// the user cancelled in the provider's progress.
bool TnRptBalanceSheetIfrs::ExecutarProvedor(TnDMPowerParam* dm, TnClientDataSet*& cds, TMapBalanco& map) {
  cds = dm->ClientDataSet();
  // The result table lives as long as the provider: start each company
  // without the previous company's group filter.
  cds->SetFiltered(false);
  cds->SetFilter("");
  // The provider reads its parameters when it executes, so company, branch and end date must all
  // be in place before Executar. The latter two are set by the caller.
  dm->GetParams()->SetValues("pCodigoEmpresa", std::to_string(FEmpresa));
  dm->Executar();
  // On this path the field map has not been bound to the new result, so the caller must stop and
  // not print.
  if (dm->Interrompido) return false;
  // The result not yet closed enters equity, so each column balances at any date.
  balanco::IncluirResultadoNaoEncerrado(cds, FEmpresa);
  // Set after the unclosed result has been entered and before any lookup: the four-value FindKey
  // in ImprimirBalancoIFRS depends on this index.
  cds->SetIndexFieldNames(kIndiceBalanco);
  map.Mapear(cds);
  return true;
}

// Finds which first digit of the classification stands for assets and which for liabilities. The
// position of the column is the digit and its value the type: TIPOGRUPO1 = 1 and TIPOGRUPO2 = 2
// give "1" for assets and "2" for liabilities.
void TnRptBalanceSheetIfrs::CarregarGruposBalanco() {
  FClassifAtivo.clear();
  FClassifPassivo.clear();
  Variant v = nDMSQLDataSet::PegarValorCampo(
      "CFGPLANOESPEC",
      "TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4, TIPOGRUPO5, TIPOGRUPO6, TIPOGRUPO7, TIPOGRUPO8, TIPOGRUPO9",
      "CODIGOEMPRESA = :pCodigoEmpresa", Variant(static_cast<long long>(FEmpresa)));
  // With no configuration row both digits stay blank; TotalizarGrupos then looks up no root and
  // the totals stay at 0.
  if (v.IsNull() || !v.IsArray()) return;
  for (int n = 1; n <= 9 && std::size_t(n) <= v.ArrayCount(); ++n) {
    const Variant& t = v[n - 1];
    if (t.IsNull()) continue;
    const int tipo = t.AsInteger();
    // If two columns hold the same type, the later one wins, since the loop runs on to the ninth.
    if (tipo == 1) FClassifAtivo = std::to_string(n);
    else if (tipo == 2) FClassifPassivo = std::to_string(n);
  }
}

// Restricts each result to the balance sheet groups and picks up the totals from the root rows.
// The group digits must have been loaded by CarregarGruposBalanco first.
void TnRptBalanceSheetIfrs::TotalizarGrupos() {
  const bool sinteticas = Flag(Report->GetParams(), "pImpSintetica");
  auto raizes = [&](TnClientDataSet* cds, auto&& usar) {
    if (!cds) return;
    // This filter stays on after the method ends, so the printing loop walks only these groups.
    // ExecutarProvedor takes it off before the next company's balances are computed.
    cds->SetFilter(FGrupos->FiltroGruposBalanco(cds->Filter(), FEmpresa));
    cds->SetFiltered(true);
    // The root search uses the classification alone as its key, so the index is changed for it and
    // then put back; the row lookups need the four-field index again.
    const std::string anterior = cds->GetIndexFieldNames();
    cds->SetIndexFieldNames("ClassifConta");
    TField* descr = cds->FieldByName("DescrConta");
    TField* saldo = cds->FieldByName("SaldoAtual");
    for (bool ativo : {true, false}) {
      const std::string& classif = ativo ? FClassifAtivo : FClassifPassivo;
      // A root that is not found leaves its total and description as the run reset them, at zero
      // and blank.
      if (!classif.empty() && cds->FindKey({Variant(classif)})) usar(ativo, descr->AsString(), saldo->AsFloat());
    }
    cds->SetIndexFieldNames(anterior);
    // Called only after the root balances have been read and the original index is back.
    if (sinteticas) Nrwutilapp::ImprimirSinteticas(cds);
  };
  raizes(cdsBalanco, [&](bool ativo, const std::string& d, double s) {
    (ativo ? FDescrAtivo : FDescrPassivo) = d;
    (ativo ? FSaldoAtivo : FSaldoPassivo) = s;
  });
  raizes(cdsBalancoAnterior, [&](bool ativo, const std::string&, double s) {
    (ativo ? FSaldoAtivoAnt : FSaldoPassivoAnt) = s;
  });
  // The IFRS total adds up two results, hence += here and in the next call. Adjustments of 200 and
  // other origins of 1000 give 1200. This relies on ImprimirInterno having zeroed both fields for
  // the row; when there is no adjustment result, the helper returns at once and adds nothing.
  raizes(cdsBalancoIFRS, [&](bool ativo, const std::string&, double s) {
    (ativo ? FSaldoAtivoIFRS : FSaldoPassivoIFRS) += s;
  });
  raizes(cdsBalancoLancAI, [&](bool ativo, const std::string&, double s) {
    (ativo ? FSaldoAtivoIFRS : FSaldoPassivoIFRS) += s;
  });
}

// ---------------------------------------------------------------- run

void TnRptBalanceSheetIfrs::ImprimirInterno() {
  // A local guard: its destructor runs the clean-up on each way out of the run, including the
  // early returns below and an exception from a refused parameter.
  struct TFinal {
    TnRptBalanceSheetIfrs* R;
    ~TFinal() { R->FinalizarImpressao(); }
  } final{this};

  CarregarParametros();
  CarregarEmpresas();
  // Leaves before the title, the handlers or the providers have been touched.
  if (curEmpresas->IsEmpty()) return;

  balancetes::ConfigurarUsuario(Report);
  Par("pValoresExpressos", Nutilmoeda_u::TextoValoresExpressosParametro(Report->GetParams(), FCodigoMoeda));

  PrepararRelatorio();
  CriarProvedores();
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  FEventos->ImprimindoReconhecimento = false;
  Nutilopcaoifrs_u::TnUtilOpcaoIFRS& ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS();
  // The two company numbers hold back work and messages that are needed once per company when
  // several branch rows of it follow one another. They compare with the previous row only, so they
  // count on a company's rows being adjacent.
  int ultimaEmpresa = 0, ultimaSemAdocao = 0;
  bool imprimiuAlguma = false;
  for (curEmpresas->First(); !curEmpresas->Eof(); curEmpresas->Next()) {
    FEmpresa = fEmpresa->AsInteger();
    // The options object is shared and answers for the company last set, so this must come before
    // the adoption test and the adoption date below.
    ifrs.SetCodigoEmpresa(FEmpresa);
    if (!ifrs.GetEhOptanteIFRS()) {
      // Once per company, not once per branch row.
      if (FEmpresa != ultimaSemAdocao) Report->MsgMensagem(0, MensagemSemAdocaoIFRS(FEmpresa, fNome->AsString()));
      ultimaSemAdocao = FEmpresa;
      continue;
    }
    // One report per branch: rows the book-and-folio configuration leaves out.
    if (FImpRelCadaFilial && (fIndice->AsInteger() == 0 || fIndice->AsInteger() == -1)) continue;

    FDescrAtivo.clear();
    FDescrPassivo.clear();
    FGrupoAnt.clear();
    FClassifAtivo.clear();
    FClassifPassivo.clear();
    // The reset is essential for the IFRS totals, which TotalizarGrupos adds to; without it, they
    // would include the previous company's amounts.
    FSaldoAtivo = FSaldoAtivoAnt = FSaldoAtivoIFRS = 0;
    FSaldoPassivo = FSaldoPassivoAnt = FSaldoPassivoIFRS = 0;
    FRegistro = 0;
    FSaldoAtual = FValorSaldoAnt = FSaldoAtualBalancoAnt = FSaldoAtualIFRS = 0;
    FImpGrupo = false;
    FEHPrimeira = true;
    FImpTotalGrupo = false;

    // The date differs from company to company, so this heading is written here, whereas those of
    // the two fixed dates are written once in PrepararRelatorio.
    const TDateTime dataIFRS = DataSaldoIFRS(ifrs.GetDATAOPCAO());
    Par("C3", "Saldo IFRS em " + DateToStr(dataIFRS));
    Par("pInscrEstadual", "CNPJ: " + fInscrFederal->AsString() + "             I.E. " + fInscrEstad->AsString());
    Par("pNumeroRegist", fNumeroRegist->AsString());
    const int tipoCab = fTipoCab->AsInteger();
    // Only for this state, with header type 2 or 3, is the address printed; the first two header
    // heights grow from 15 to 23 to hold it.
    if ((tipoCab == 2 || tipoCab == 3) && fSigla->AsString() == "AL") {
      Par("pEnderecoAL", Nrwutilapp::BuscarEnderecoEmpresa(Report, FEmpresa, fEstab->AsInteger()));
      FCabecalho->SetSections(VarArrayOf({Variant(23), Variant(23), Variant(16)}));
    } else {
      FCabecalho->SetSections(VarArrayOf({Variant(15), Variant(15), Variant(16)}));
    }

    // The branch of the run reaches every provider, the one of the other
    // origins included.
    std::string estab = FCodigoEstab;
    // Per branch, the row's own branch replaces the selection text. Book and folio come from the
    // row when they are not 0, otherwise from the parameters: a row with LIVRO 0 and a parameter
    // of 5 prints book 5.
    if (FImpRelCadaFilial) {
      if (FInclLivroFolha) {
        FCabecalho->NumeroLivro = fLivro->AsInteger() != 0 ? fLivro->AsInteger() : FNumLivro;
        FCabecalho->NumeroFolha = fFolha->AsInteger() != 0 ? fFolha->AsInteger() : FNumFolha;
      }
      estab = fEstab->AsString();
    }
    FCabecalho->SetCodigoEstab(estab);
    // The null test is for the adjustments provider, which exists only for balance type 0.
    for (TnDMPowerParam* dm : {FDM, FDMIFRS, FDMLancAI, FDMAnt})
      if (dm) dm->GetParams()->SetValues("pCodigoEstab", estab);

    if (FImprimeRecTodasFolhas) {
      FCabecalho->Executar(FEmpresa);
      FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), -1, -1, -1, Par("pDataFinal"), true, false, -1,
                                        "MemoRec", "DataRec");
    }
    // ultimaEmpresa changes only after a row has been printed. If a company's first branch has no
    // balances and is skipped, these steps run again for its next branch.
    if (FEmpresa != ultimaEmpresa) {
      Par("pControleCustoEmpresa", std::to_string(FEmpresa));
      Zhsfuncoes_u::VerificarDiferencasLcto(FEmpresa, Report);
      if (FInclLogo && FImage) FImage->SetImage(Nrwutilapp::CarregarLogoEmpresa(Report, fLogo));
      FNotas->CarregarIndicesNotas(FEmpresa, FIndNotaExplica);
    }
    FLstContasCliFor.clear();
    if (FDetCliFor) FLstContasCliFor = Nrwutilapp::OmitirContasClienteFornec(FEmpresa);
    Nutilctb_u::ControleCTB().SetCodigoEmpresa(FEmpresa);
    FNomeEmpresa = FormatFloat("0000", FEmpresa) + " " + fNome->AsString();
    FEventos->CodigoEmpresa = FEmpresa;
    FEventos->NomeEmpresa = fNome->AsString();
    // The row count feeds the space checks made before signatures are printed, so it must be known
    // before the first section of the company.
    if (FImpSocio || FImpContador) FEventos->LinhasAssinatura = LinhasAssinaturaEmpresa();

    // A cancel inside a provider ends the run quietly (after the clean-up).
    if (!ExecutarProvedor(FDM, cdsBalanco, FBalanco)) return;
    if (!ExecutarProvedor(FDMAnt, cdsBalancoAnterior, FBalancoAnt)) return;
    cdsBalancoIFRS = nullptr;
    if (FDMIFRS) {
      // Written as text just before the provider runs, since the one provider object serves all
      // the companies of the run.
      FDMIFRS->GetParams()->SetValues("pDataFinal", DateToStr(dataIFRS));
      if (!ExecutarProvedor(FDMIFRS, cdsBalancoIFRS, FBalancoIFRS)) return;
    }
    if (!ExecutarProvedor(FDMLancAI, cdsBalancoLancAI, FBalancoLancAI)) return;

    // Tested before the page break below, so a company without balances does not leave an empty
    // page.
    if (cdsBalanco->IsEmpty() && cdsBalancoAnterior->IsEmpty()) continue;
    CarregarGruposBalanco();
    TotalizarGrupos();
    // Each of the three columns is a balance sheet of its day.
    ConferirTotaisDoBalanco(*Report, FEmpresa, fNome->AsString(), FDataFinal, FDescrAtivo, FSaldoAtivo, FDescrPassivo,
                            FSaldoPassivo);
    ConferirTotaisDoBalanco(*Report, FEmpresa, fNome->AsString(), DataEstrita(Report->GetParams(), "pDataBalancoAnt"),
                            FDescrAtivo, FSaldoAtivoAnt, FDescrPassivo, FSaldoPassivoAnt);
    if (cdsBalancoIFRS)
      ConferirTotaisDoBalanco(*Report, FEmpresa, fNome->AsString(), dataIFRS, FDescrAtivo, FSaldoAtivoIFRS, FDescrPassivo,
                              FSaldoPassivoIFRS);
    // Each company (or branch) begins on a page of its own (the header object
    // numbers its folios from 1 under individual printing).
    if (imprimiuAlguma && !Report->CSLIsPageEnd()) FEventos->QuebrarPagina();
    ImprimirBalancoIFRS();
    // Keeps the first printed company from forcing a page break; later ones start on a new page.
    imprimiuAlguma = true;
    ultimaEmpresa = FEmpresa;
  }
}

// Undoes what the run changed in the report and releases its objects. The order matters: handlers
// go before the objects they use, and table pointers are cleared before the providers that own the
// tables.
void TnRptBalanceSheetIfrs::FinalizarImpressao() {
  if (FHandlersInstalados) {
    TnpqPowerParam* p = Report->GetParams();
    // The parameter holds the title in capitals, possibly letter-spaced. The spacing is taken out
    // and the text lowered before it is capitalised, so the form shows a readable title again.
    const std::string titulo = LowerCase(Nrwutilapp::TiraEspacosEntreLetras(p->GetValues("pTituloRelBalanco")));
    p->SetValues("pTituloRelBalanco", Nutil::CapitalizeCaption(AnsiLowerCase(titulo)));
    Report->OnAfterSection = nullptr;
    Report->OnBeforeSection = nullptr;
    FHandlersInstalados = false;
    // Puts the line sections back to the standard height, so a height chosen for one run does not
    // carry over to the next.
    if (FTamanhoBanda != 16) Nrwutilapp::AjustarSectionsHeigth(Report, {8, 9, 12}, 16, FGrafico);
  }
  cdsBalanco = cdsBalancoIFRS = cdsBalancoLancAI = cdsBalancoAnterior = nullptr;
  // The loop goes over the addresses of the members, so the destroying call receives the member
  // itself and not a copy of the pointer. Providers that were never created are passed over.
  for (TnDMPowerParam** dm : {&FDM, &FDMIFRS, &FDMLancAI, &FDMAnt})
    if (*dm) Zhsfuncoes_u::DestruirDMDefinitivo(*dm);
  FEventos.reset();
  FCabecalho.reset();
  FNotas.reset();
  FGrupos.reset();
  Nutildb::DestruirSQL(curEmpresas);
}

// ---------------------------------------------------------------- row tests

bool TnRptBalanceSheetIfrs::FiltroClassifIncluida(const std::string& classif) const {
  // An empty list means no restriction, so each classification is accepted.
  return FLstGrupIncluir.empty() || ClassifComPrefixo(FLstGrupIncluir, classif);
}

// An empty list excludes nothing. The caller requires both tests to pass, so exclusion wins: with
// "1" included and "12" excluded, an account whose classification matches both is left out.
bool TnRptBalanceSheetIfrs::FiltroClassifExcluida(const std::string& classif) const {
  return !FLstGrupExcluir.empty() && ClassifComPrefixo(FLstGrupExcluir, classif);
}

bool TnRptBalanceSheetIfrs::FiltroNivel(const std::string& classif) const {
  // A limit of 3 keeps classifications of one to three levels; 0 or less keeps them all.
  return FNivel <= 0 || Zhsfuncoes_u::QtdNiveis(classif) <= FNivel;
}

// Reads the account from the current row of cdsBalanco, so it is valid only while the walk stands
// on the row being tested.
bool TnRptBalanceSheetIfrs::FiltroEntraBalanco() const {
  const int tipo = balanco::TipoBalancoLinha(FBalanco.ContaCtb->AsFloat());
  return Nutilctb_u::ContaEntraBalanco(tipo, FEntraBalanco);
}

// Drops a row only when all three conditions hold: the option is on, the account type is 2, and
// the classification is in the company's customer and supplier list. Rows of other types stay.
bool TnRptBalanceSheetIfrs::FiltroClienteFornecedor(const std::string& classif) const {
  return !(FDetCliFor && FBalanco.TipoConta->AsInteger() == 2 && Nrwutilapp::ContaNaLista(FLstContasCliFor, classif));
}

// ---------------------------------------------------------------- printing

void TnRptBalanceSheetIfrs::EstiloLinha(bool negrito) {
  // The style stays on the labels until the next call, so each printed line has to set it
  // explicitly. Only the bold bit is changed; other styles of the label are kept.
  for (const char* nome : {"etqDescricao", "etqSaldo", "etqSaldoIFRS", "etqSaldoAnt"})
    if (TnpqLabel* l = Report->LabelByName(nome)) {
      if (negrito) l->Font.Style |= fsBold;
      else l->Font.Style &= ~fsBold;
    }
}

void TnRptBalanceSheetIfrs::LimparLinha() {
  for (const char* v : {"R1", "R2", "R3", "R4"}) Par(v, "");
}

// FormatarValor gets one of these parameters for each amount: "pParEsq" for R2, "pParDir" for R3
// and "pParIFRS" for R4. They are cleared so that the marks of one line do not show beside the
// next.
void TnRptBalanceSheetIfrs::LimparParenteses() {
  for (const char* v : {"pParDir", "pParIFRS", "pParEsq"}) Par(v, "");
}

void TnRptBalanceSheetIfrs::ImprimirAssinaturasEmpresa() {
  TnpqPowerParam* p = Report->GetParams();
  const std::string m = Nrwutilapp::ImprimeAssinaturas(Report, secEspacoAssinatura, secAssinaturas,
                                                       StrToInt(Trim(p->GetValues("pAssinSocio"))), FEmpresa,
                                                       FImpContador, Trim(p->GetValues("pDataFinal")), FImprimirCont,
                                                       FCodigoCont, true, false);
  // A returned text is a notice for the user; it is shown with the company's name and does not
  // stop the run.
  if (!m.empty()) Report->MsgMensagem(1, "Empresa: " + FNomeEmpresa + " - " + m);
  // The four line labels are made visible again after the signatures, because the following group
  // prints its lines with them.
  for (const char* nome : {"R1", "R2", "R3", "R4"})
    if (TnpqLabel* l = Report->LabelByName(nome)) l->Visible = true;
}

// Rows the current company's signature block takes: the signers the block
// prints (the same choice as ImprimirAssinaturasEmpresa), three to a row.
int TnRptBalanceSheetIfrs::LinhasAssinaturaEmpresa() {
  TnpqPowerParam* p = Report->GetParams();
  Nassinaturaconfiguracao_u::TRecParams rec;
  // Option, accountant, date and code repeat what ImprimirAssinaturasEmpresa passes on. If one of
  // the two changes, the other must follow, or the reserved space will not fit the printed block.
  rec.OpcaoSocio = StrToInt(Trim(p->GetValues("pAssinSocio")));
  rec.ImprimirContador = FImpContador;
  const std::string data = Trim(p->GetValues("pDataFinal"));
  rec.DataAssinatura = data.empty() ? 0 : DateOf(StrToDate(data));
  rec.CodigoContador = FCodigoCont;
  TnControleAssinaturas controle(rec);
  return LinhasDeAssinaturas(controle.Assinantes(FEmpresa).size());
}

// Walks cdsBalanco in classification order, looking up the other columns by key, and handles
// title, lines, total and closing of each group in one pass. The end of a group is noticed by
// comparing the row just handled with the next one.
void TnRptBalanceSheetIfrs::ImprimirBalancoIFRS() {
  TnpqPowerParam* p = Report->GetParams();
  TnpqParamItem* parEsq = p->Param("pParEsq");
  TnpqParamItem* parDir = p->Param("pParDir");
  TnpqParamItem* parIFRS = p->Param("pParIFRS");
  const int total = cdsBalanco->RecordCount();
  cdsBalanco->First();
  while (!cdsBalanco->Eof()) {
    const std::string classif = FBalanco.ClassifConta->AsString();
    const std::string descr = FBalanco.DescrConta->AsString();
    const int tipoConta = FBalanco.TipoConta->AsInteger();
    const double conta = FBalanco.ContaCtb->AsFloat();
    const double saldo = FBalanco.SaldoAtual->AsFloat();
    // Values in the order of kIndiceBalanco. The match is on all four, so an account is found in
    // another result only if its description and type agree there as well.
    const std::vector<Variant> chave = {FBalanco.ClassifConta->Value(), FBalanco.TipoConta->Value(),
                                        FBalanco.DescrConta->Value(), FBalanco.ContaCtb->Value()};

    // The two root rows are left out because their amounts appear as the group's total line. A row
    // that fails any of these tests still takes part in the group-end check further down.
    const bool candidata = classif != FClassifAtivo && classif != FClassifPassivo && FiltroClassifIncluida(classif) &&
                           !FiltroClassifExcluida(classif) && FiltroNivel(classif) && FiltroEntraBalanco() &&
                           FiltroClienteFornecedor(classif);
    bool naoZerada = true;
    if (candidata) {
      // The result must be kept: after a failed search the mapped fields do not describe this
      // account, so the amount is taken as 0 and the debit and credit tests below are skipped.
      const bool achouAnt = cdsBalancoAnterior->FindKey(chave);
      FValorSaldoAnt = achouAnt ? FBalancoAnt.SaldoAtual->AsFloat() : 0;
      // The IFRS balance: the adjustments up to the IFRS date plus the
      // other origins up to the final date, as in the group totals.
      FValorSaldoIFRS = 0;
      if (cdsBalancoIFRS && cdsBalancoIFRS->FindKey(chave)) FValorSaldoIFRS += FBalancoIFRS.SaldoAtual->AsFloat();
      const bool achouLancAI = cdsBalancoLancAI->FindKey(chave);
      if (achouLancAI) FValorSaldoIFRS += FBalancoLancAI.SaldoAtual->AsFloat();
      // The option adds accounts that moved but ended at zero. An account with debit 500, credit
      // 500 and balance 0 is printed with it and left out without it. An account with neither
      // balance nor movement is not admitted by either branch.
      if (FListaContaZerada) {
        naoZerada = saldo != 0 || FBalanco.Debito->AsFloat() != 0 || FBalanco.Credito->AsFloat() != 0 ||
                    (achouAnt && (FValorSaldoAnt != 0 || FBalancoAnt.Debito->AsFloat() != 0 ||
                                  FBalancoAnt.Credito->AsFloat() != 0));
      } else {
        naoZerada = saldo != 0 || FValorSaldoAnt != 0;
      }
      // A line with an IFRS amount alone is printed too, so that the IFRS
      // total is the sum of the lines.
      naoZerada = naoZerada || FValorSaldoIFRS != 0;
    }

    if (candidata && naoZerada) {
      FImpGrupo = true;
      FImpTotalGrupo = true;
      FCabecalho->Executar(FEmpresa);
      LimparLinha();
      if (FEHPrimeira) {
        // The groups are numbered 1 to 9, so the first character of the classification is enough
        // to tell the group.
        const std::string primeiro = classif.substr(0, 1);
        bool raiz = true;
        if (primeiro == FClassifAtivo) {
          FSaldoAtual = FSaldoAtivo;
          FClassifConta = FDescrAtivo;
          FSaldoAtualBalancoAnt = FSaldoAtivoAnt;
          FSaldoAtualIFRS = FSaldoAtivoIFRS;
        } else if (primeiro == FClassifPassivo) {
          FSaldoAtual = FSaldoPassivo;
          FClassifConta = FDescrPassivo;
          FSaldoAtualBalancoAnt = FSaldoPassivoAnt;
          FSaldoAtualIFRS = FSaldoPassivoIFRS;
        } else {
          raiz = false;
        }
        if (raiz) {
          const std::string d = Trim(FClassifConta);
          Par("R1", FGrafico ? d : Nrwutilapp::PorEspacosEntreLetras(d));
          // When the flag is clear, the bars stay for this title and the flag is set for a later
          // one. In the graphical layout, printing the title section clears it again through
          // DoAntesImprimirSection. The bars are shown again before the column titles in either
          // case.
          if (FEventos->PodeOcultarBarraD7) FEventos->OcultarLinhasD7D8();
          else FEventos->PodeOcultarBarraD7 = true;
          RepPrintSection(secTituloGrupo);
          FEventos->MostrarLinhasD7D8();
          RepPrintSection(secTitulosColunas);
        }
        FEHPrimeira = false;
      }
      // Indents by one space per character of the classification, so deeper accounts stand further
      // right: "1101" moves the description four places.
      const std::string recuo(Utf8Length(Trim(classif)), ' ');
      if (Zhsfuncoes_u::QtdNiveis(classif) == 2 && (FInclLivroFolha || FInclLogo) && FGrafico) {
        EstiloLinha(true);
        Par("R1", recuo + Nrwutilapp::PorEspacosEntreLetras(FNotas->DescricaoComNotas(descr, conta)));
      } else {
        EstiloLinha(false);
        Par("R1", recuo + FNotas->DescricaoComNotas(descr, conta));
      }
      Par("R2", FormatarValor(saldo, parEsq));
      Par("R3", FormatarValor(FValorSaldoAnt, parDir));
      Par("R4", FormatarValor(FValorSaldoIFRS, parIFRS));
      // A row of type 1 is set off by a blank line. Bold is applied after that blank line and only
      // in the graphical layout, overriding the plain style chosen above.
      if (tipoConta == 1) {
        RepPrintSection(secBranco);
        if (FGrafico) EstiloLinha(true);
      }
      RepPrintSection(secLinha);
      LimparParenteses();
    }

    ++FRegistro;
    // A true result abandons the walk at once: the open group gets neither total nor closing. The
    // caller then goes on with its own loop.
    if (Report->CSLShowProgress(FRegistro, total)) return;

    // Taken before moving on, since the fields then show the next row. It is updated for rows that
    // were not printed too, so a group ends correctly even when its last accounts were filtered
    // out. ImprimirFechamentoGrupo also reads it to recognise the liabilities.
    FGrupoAnt = Trim(Nrwutilapp::PegarGrupoClassif(classif));
    cdsBalanco->Next();
    if (!cdsBalanco->Eof() && Trim(Nrwutilapp::PegarGrupoClassif(FBalanco.ClassifConta->AsString())) == FGrupoAnt)
      continue;

    // End of a group.
    FEHPrimeira = true;
    // The total comes first so that it stands directly under the lines, ahead of the recognition
    // text and signatures.
    ImprimirTotalGrupo();
    ImprimirFechamentoGrupo();
    if (FGrafico && !Report->CSLIsPageEnd()) FEventos->QuebrarPagina();
    // In the text layout the page is only marked as ended, and only if another group follows, so
    // the last group does not produce an empty page.
    if (!cdsBalanco->Eof() && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  }
}

// Prints the totals copied when the group's title was printed. It clears its flag at the end, so a
// total is printed once for each group that had lines.
void TnRptBalanceSheetIfrs::ImprimirTotalGrupo() {
  if (!FImpTotalGrupo) return;
  TnpqPowerParam* p = Report->GetParams();
  LimparLinha();
  LimparParenteses();
  // Despite its name, FClassifConta holds the description of the root account, not its
  // classification.
  const std::string raiz = Trim(FClassifConta);
  if (FGrafico) {
    EstiloLinha(true);
    Par("R1", "   T O T A L  D O  " + Nrwutilapp::PorEspacosEntreLetras(raiz));
  } else {
    EstiloLinha(false);
    Par("R1", "   TOTAL DO " + AnsiUpperCase(raiz));
  }
  Par("R2", FormatarValor(FSaldoAtual, p->Param("pParEsq")));
  Par("R3", FormatarValor(FSaldoAtualBalancoAnt, p->Param("pParDir")));
  Par("R4", FormatarValor(FSaldoAtualIFRS, p->Param("pParIFRS")));
  RepPrintSection(secBranco);
  RepPrintSection(secLinha);
  LimparLinha();
  LimparParenteses();
  FImpTotalGrupo = false;
}

void TnRptBalanceSheetIfrs::ImprimirFechamentoGrupo() {
  if (!FImpGrupo) return;
  // With option 2 the assets get their own closing; with another value they end at their total,
  // and only the liabilities are closed.
  if (FImpAssAtivPass == 2 || FGrupoAnt == FClassifPassivo) {
    // Lowers the flag when the block is left, even by an exception. If it stayed up,
    // DoAntesImprimirSection would ignore the sections that follow.
    struct TFlag {
      bool& F;
      ~TFlag() { F = false; }
    } flag{FEventos->ImprimindoReconhecimento};
    // While this is set, the sections printed here pass through DoAntesImprimirSection untouched;
    // otherwise they could set off another recognition block inside this one.
    FEventos->ImprimindoReconhecimento = true;
    // The list is made of pairs, a section and how many times it must fit: the lines of the
    // recognition text, four blanks and two date lines. If they do not fit together, the text
    // moves to a new page in one piece.
    if (!Report->NativeCanPrintSection({secTermo, FCabecalho->QtdLinhasTermo(), secBranco, 4, secDataTermo, 2}))
      FEventos->QuebrarPagina();
    FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), secBranco, secTermo, secDataTermo, Par("pDataFinal"),
                                      true, FGrafico, secFechamento, "MemoRec", "DataRec");
    if (FImpSocio || FImpContador) {
      // The signatures are checked apart from the text, so they may move to the next page alone.
      // The page-end test avoids a second break when the page is already finished.
      if (!Report->NativeCanPrintSection({secEspacoAssinatura, 1, secAssinaturas, FEventos->LinhasAssinatura}) &&
          !Report->CSLIsPageEnd())
        FEventos->QuebrarPagina();
      ImprimirAssinaturasEmpresa();
    }
  }
  FImpGrupo = false;
}

// ---------------------------------------------------------------- page events

void TnRptBalanceSheetIfrs::DoImprimirCabecalho(TObject* sender, int secao) {
  // The header object's page header, then a blank line in the text layout.
  FEventos->DoImprimirCabecalho(sender, secao);
}

void TnRptBalanceSheetIfrs::VerificarEspacoSection(int secao) {
  if (!FGrafico) return;
  if (secao == secEspacoAssinatura) {
    // The signature gap asks for room for two such sections; other sections use the shared check.
    if (!Report->NativeCanPrintSection({secEspacoAssinatura, 2})) FEventos->QuebrarPagina();
    return;
  }
  FEventos->VerificarEspacoSection(secao);
}

// Runs before each section: it checks space, shades the lines and, when recognition goes on each
// page, prints that block while it still fits.
void TnRptBalanceSheetIfrs::DoAntesImprimirSection(TObject*, int secao) {
  TnEventosBalanco& e = *FEventos;
  // Printing the block below calls this handler again for its own sections; this test stops that
  // recursion.
  if (e.ImprimindoReconhecimento) return;
  if (FGrafico) {
    if (secao != secFechamento) VerificarEspacoSection(secao);
    if (secao == secLinha || secao == secBranco || secao == secDuasColunas) {
      Nrwutilapp::ZebrarSection(Report, secao, e.CorZebra, true);
    } else if (secao >= secEspacoAssinatura && secao <= secAssinaturas) {
      // The signatures set the stripe colour back to white, so the shading starts afresh with the
      // lines that follow them.
      e.CorZebra = clBranco;
      Nrwutilapp::ZebrarSection(Report, secBranco, e.CorZebra, true);
    }
    if (secao == secTituloGrupo) e.PodeOcultarBarraD7 = false;
  }
  if (!FImprimeRecTodasFolhas || secao == secFechamento) return;
  // Asks whether the recognition block would still fit after one more of the coming section. If
  // so, nothing is done yet. If not, this is the last chance on the page: block and signatures are
  // printed now, the page is broken, and the section goes to the next one.
  std::vector<int> pares = e.BlocoReconhecimento();
  pares.insert(pares.end(), {secao, 1});
  if (Report->NativeCanPrintSection(pares)) return;
  struct TFlag {
    bool& F;
    ~TFlag() { F = false; }
  } flag{e.ImprimindoReconhecimento};
  e.ImprimindoReconhecimento = true;
  FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), secBranco, secTermo, secDataTermo, Par("pDataFinal"),
                                    true, FGrafico, secFechamento, "MemoRec", "DataRec");
  if (FImpSocio || FImpContador) ImprimirAssinaturasEmpresa();
  e.QuebrarPagina();
}

// ---------------------------------------------------------------- parameter form

void TnRptBalanceSheetIfrs::DoParamChange(TObject*, TnpqParamItem* Param) {
  TnpqPowerParam* p = Report->GetParams();
  const std::string ativa = nDMDBXDataModel::GetValue("gCodigoEmpresaAtiva");
  // Dates are proposed only when the active company has changed, so a change of another parameter
  // does not overwrite dates already typed. FOldCodEmpAtiva is updated by the call at the end,
  // which is why the comparison has to come before it.
  if (ativa != FOldCodEmpAtiva) {
    Nutilopcaoifrs_u::TnUtilOpcaoIFRS& ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS();
    ifrs.SetCodigoEmpresa(StrToIntDef(Trim(ativa), 0));
    TDateTime dataFinal = 0, dataAnt = 0;
    // When no dates can be proposed for the company, the fields keep their contents. Each control
    // is looked up by name and may be absent from the form, hence the tests.
    if (DatasPropostasIFRS(ifrs.GetDATAOPCAO(), dataFinal, dataAnt)) {
      if (TnFraControle* ed = p->EdFindFieldControl("pDataFinal")) ed->SetAsString(DateToStr(dataFinal));
      if (TnFraControle* ed = p->EdFindFieldControl("pDataBalancoAnt")) ed->SetAsString(DateToStr(dataAnt));
    }
  }
  // Clears branch, book and folio on a company change (and remembers the
  // company); enables the book-and-folio action.
  FConf.DoParamChangeFiliais(p, FOldCodEmpAtiva, Param);
}

NRW_MAIN_BLOCK(TnRptBalanceSheetIfrs)
