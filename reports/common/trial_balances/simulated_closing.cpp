/*
 * Simulates the closing of each company's result groups into its profit or loss account and prints
 * the resulting balances. Executar reads the parameters, sets up the report and the balance
 * provider once, then takes the companies of DataSet row by row. For each, ImprimirEmpresa fetches
 * the balances into nClientDataSet, Fechar rewrites the receiving account there and re-totals, and
 * the lines are printed afterwards. These steps share that dataset and the field pointers into it,
 * so their order matters. FAcumulado decides whether the earlier result enters the previous
 * balance or the debit and credit amounts.
 */
#include "reports/common/trial_balances/simulated_closing.h"

#include <cmath>

#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/debit_credit_setup.h"
#include "reports/common/trial_balances/totals_below.h"

namespace nrw::balancetes {

namespace {

// Each column yields its own group's digit when that group has type 3 and null otherwise: with
// only groups 3 and 4 of that type the row holds '3', '4' and seven nulls. CarregarGruposResultado
// goes by the digits, not by the column names.
const char* const kSqlGruposResultado =
    "select case when (TipoGrupo1 = 3) then '1' end as G1,\n\r"
    " case when (TipoGrupo2 = 3) then '2' end as G2,\n\r"
    " case when (TipoGrupo3 = 3) then '3' end as G3,\n\r"
    " case when (TipoGrupo4 = 3) then '4' end as G4,\n\r"
    " case when (TipoGrupo5 = 3) then '5' end as G5,\n\r"
    " case when (TipoGrupo6 = 3) then '6' end as G6,\n\r"
    " case when (TipoGrupo7 = 3) then '7' end as G7,\n\r"
    " case when (TipoGrupo8 = 3) then '8' end as G8,\n\r"
    " case when (TipoGrupo9 = 3) then '9' end as G9\n\r"
    " from CfgPlanoEspec\n\r"
    " where CodigoEmpresa = :pCodigoEmpresa";

// The profit (1) or loss (2) account of the company's chart roles; 0 when
// it has none.
double ContaDefinida(int empresa, int tipo) {
  const Variant v = nDMSQLDataSet::PegarValorCampo(
      "DEFPLANOESPEC", "CONTACTB", "TIPOCONTA = :pTipo and CODIGOEMPRESA = :pCodigoEmpresa",
      VarArrayOf({Variant(static_cast<long long>(tipo)), Variant(static_cast<long long>(empresa))}));
  return v.IsNull() ? 0.0 : v.AsFloat();
}

std::string Prefixo(int empresa, const std::string& nome) {
  return "Empresa: " + FormatFloat("0000", empresa) + " " + nome + " - ";
}

}  // namespace

// ---- the closing ------------------------------------------------------------

void FecharAnterior(TValoresConta& v, int natureza, const TSomasResultado& s) {
  // Balances are kept positive on the account's own side, so the sums of the opposite nature are
  // subtracted. A credit account with 100 before, taking 500 of credit and 300 of debit results,
  // goes to 300. The current balance is then rebuilt from the unchanged movement.
  if (!NaturezaCredora(natureza))
    v.SaldoAnterior = (v.SaldoAnterior + s.AnteriorDevedora) - s.AnteriorCredora;
  else
    v.SaldoAnterior = (v.SaldoAnterior + s.AnteriorCredora) - s.AnteriorDevedora;
  v.SaldoAtual = v.SaldoAnterior + v.Movimento;
}

// Adds the result of the period to the account's debit and credit and derives the current balance
// from them. When `acumulado` is set the earlier result is added here as well, because Fechar then
// skips FecharAnterior. A credit account without entries of its own, taking 300 of debit and 500
// of credit movement, shows debit 300 and credit 500, and its balance rises by 200.
void FecharMovimento(TValoresConta& v, int natureza, const TSomasResultado& s, bool acumulado) {
  const double td = v.Debito + (acumulado ? s.AnteriorDevedora + s.MovimentoDevedora : s.MovimentoDevedora);
  const double tc = v.Credito + (acumulado ? s.AnteriorCredora + s.MovimentoCredora : s.MovimentoCredora);
  if (!NaturezaCredora(natureza)) {
    if (td == 0 && tc < 0) {
      v.Credito = std::fabs(tc);
    } else if (tc == 0 && td < 0) {
      // A lone negative debit is shown as a credit of the same size: td -80 with tc 0 becomes
      // debit 0 and credit 80. The balance still falls by 80, and no negative amount reaches the
      // column.
      v.Debito = 0;
      v.Credito = std::fabs(td);
    } else {
      v.Debito = td;
      v.Credito = tc;
    }
    v.SaldoAtual = v.SaldoAnterior + (v.Debito - v.Credito);
  } else {
    if (tc == 0 && td < 0) {
      v.Debito = std::fabs(td);
    } else if (td == 0 && tc < 0) {
      // The mirror case of a credit account: tc -80 with td 0 becomes debit 80 and credit 0, again
      // lowering the balance by 80.
      v.Debito = std::fabs(tc);
      v.Credito = 0;
    } else {
      v.Debito = td;
      v.Credito = tc;
    }
    v.SaldoAtual = v.SaldoAnterior + (v.Credito - v.Debito);
  }
}

// Gives a line's amounts after its movement has been cancelled by an entry on the opposite side. A
// debit account with debit 500, credit 200 and movement 300 gets credit 500, so both sides match;
// with debit 200, credit 300 and movement -100 the debit grows to 300 instead. The line's previous
// balance is not copied into the result, and `l` itself stays as it was.
TValoresConta ValoresFechados(const TValoresConta& l, int natureza) {
  TValoresConta f;
  const double m = l.Movimento;
  f.Movimento = m;
  if (!NaturezaCredora(natureza)) {
    f.Debito = m > 0 ? l.Debito : std::fabs(m) + l.Debito;
    f.Credito = m > 0 ? l.Credito + m : l.Credito;
    f.SaldoAtual = (f.SaldoAnterior + f.Debito) - f.Credito;
  } else {
    f.Debito = m > 0 ? m + l.Debito : l.Debito;
    f.Credito = m > 0 ? l.Credito : std::fabs(m) + l.Credito;
    f.SaldoAtual = (f.SaldoAnterior + f.Credito) - f.Debito;
  }
  return f;
}

// ---- the run ------------------------------------------------------------------

TnBalanceteSimulado::TnBalanceteSimulado(TnrwReport* report, TnClientDataSet* mainQuery, bool acumulado)
    : Report(report), DataSet(mainQuery), FAcumulado(acumulado), FPagina(report, ConfigQuebraSimulado(14)) {}

// Liberar also runs from the final block of Executar, so whatever is added to it must bear being
// called twice.
TnBalanceteSimulado::~TnBalanceteSimulado() { Liberar(); }

void TnBalanceteSimulado::Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
std::string TnBalanceteSimulado::Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }

void TnBalanceteSimulado::LerParametros() {
  LerParametrosBalancete(Report->GetParams());
  VerificarGruposClassif(Report->GetParams(), "pClassifConta");
}

void TnBalanceteSimulado::DoBeforeSection(int secao) {
  if (!FGrafico) return;
  if (FAcumulado) {
    FPagina.DoBeforeSection(secao);  // the fit test, then the stripes
    return;
  }
  // Per period: the stripes first, then the fit test.
  if (secao == 10 || secao == 11) {
    Nrwutilapp::ZebrarSection(Report, secao, FPagina.CorZebra, true);
  } else if (secao >= 12 && secao <= 15) {
    // Sections 12 to 15 set the stripe colour back to white and apply it to section 11, so the
    // striping starts afresh for the lines that follow.
    FPagina.CorZebra = clBranco;
    Nrwutilapp::ZebrarSection(Report, 11, FPagina.CorZebra, true);
  }
  // Section 16 is left out of the fit test; ImprimirEmpresa prints it last, to finish a company's
  // page.
  if (secao != 16) FPagina.VerificarQuebraPagina(secao);
}

void TnBalanceteSimulado::Configurar() {
  Report->MsgConfigurar({"Mensagem"});
  FPagina.Grafico = FGrafico;
  FPagina.TamanhoBanda = FTamanhoBanda;
  // The event is installed before FCabecalho is created further down, hence the test for it.
  Report->OnAfterSection = [this](TObject*, int s) {
    if (s == 1 && FCabecalho) FCabecalho->ImpressaoCabecalho();
  };
  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };

  // An unknown currency is refused naming the parameter.
  Par("pValoresExpressos", Nutilmoeda_u::TextoValoresExpressosParametro(Report->GetParams(), FCodigoMoeda));
  ConfigurarColunas(Report, FIncluiClassif, FIncluiCodReduz, FUltMovim, FGrafico, kColunasSimulado);
  // The sections listed here must be the same as those given to the final block in Executar, which
  // puts their heights back; a section added to one list only would keep its changed height or be
  // reset needlessly.
  ConfigurarBanda(Report, FReportFor, FTamanhoBanda, FGrafico, FAcumulado ? std::vector<int>{10} : std::vector<int>{10, 11},
                  FPagina);
  ConfigurarUsuario(Report);

  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, FImpLogotipo, FInclLivroFol, FImpIndividual,
                                                      FFrenteVerso, FImpFolhaInicial, VarArrayOf({8, 8}), 9,
                                                      FNumeroFolha, FNumeroLivro, FCodigoEstab, "", false);
  // The provider is created once and keeps these parameters for the whole run; ImprimirEmpresa
  // sets only the company before each execution.
  dmSaldo.reset(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
  auto item = [&](const char* n, const std::string& v) { dmSaldo->Param(n)->SetValue(v); };
  item("pCodigoEstab", FCodigoEstab);
  item("pContaCtb", "");
  item("pClassifConta", "");
  item("pDataInicial", DateToStr(FDataInicial));
  item("pDataFinal", DateToStr(FDataFinal));
  item("pCodigoMoeda", "0");
  item("pCodigoHistCtb", "");
  item("pFiltroOrigemLcto", FFiltroOrigemLcto);
  item("pRelacionarEstab", "0");
  item("pTipoAgruparData", "0");
  item("pTotalizarSintetica", "1");
  item("pConsiderarFiltroLctoCtb", "1");
  // Every account is asked for, also without balance and movement: the
  // profit or loss account must be there to take the result; the zero
  // marker and the line filter leave the empty ones out of the print.
  item("pListarContasMovimentoZero", "1");
  item("pReferReport", Report->HandleText());
  item("pCodigoIdioma", Par("pCodigoIdioma"));
  item("pCodigoMoeda", Par("pCodigoMoeda"));

  if (!FFiltroOrigemLcto.empty() || Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  if (!FAcumulado) CriarCdsDados();
}

// The result groups of the company (CFGPLANOESPEC.TIPOGRUPOn = 3), read by
// one statement opened on the first company and run again for the others.
bool TnBalanceteSimulado::CarregarGruposResultado(int empresa) {
  const Variant valores = VarArrayOf({Variant(static_cast<long long>(empresa))});
  if (!curGruposDemonst)
    curGruposDemonst = Nutildb::ExecutarSQL(kSqlGruposResultado, valores, false, false, 10, "", nullptr, true);
  else
    Nutildb::RefreshSQL(curGruposDemonst, valores, true);
  // The flags still hold the previous company's groups, so they are cleared before anything can
  // return; a company without a configuration row ends with none set.
  FGrupos.fill(false);
  bool algum = false;
  curGruposDemonst->First();
  if (curGruposDemonst->Eof()) return false;
  for (int i = 0; i < curGruposDemonst->FieldCount(); ++i) {
    // A null column is expected to read as an empty text, which the length test below passes over.
    // The digit itself is the index, so FGrupos needs places up to 9 and its place 0 stays unused.
    const std::string g = Trim(curGruposDemonst->Fields(i)->AsString());
    if (g.size() == 1 && g[0] >= '1' && g[0] <= '9') {
      FGrupos[std::size_t(g[0] - '0')] = true;
      algum = true;
    }
  }
  return algum;
}

// Only the first character counts, so 3 and 3.1.02 both belong to group 3. An empty
// classification, or one that begins with anything but 1 to 9, belongs to no result group.
bool TnBalanceteSimulado::GrupoResultado(const std::string& classif) const {
  return !classif.empty() && classif[0] >= '1' && classif[0] <= '9' && FGrupos[std::size_t(classif[0] - '0')];
}

TValoresConta TnBalanceteSimulado::ValoresLinha() const {
  return {fSaldoAnt->AsFloat(), fDeb->AsFloat(), fCred->AsFloat(), fMov->AsFloat(), fSaldoAtual->AsFloat()};
}

// Writes to the row the dataset stands on, so the caller must have found the account first. The
// movement field is not written: it keeps the value the provider gave it, even when debit and
// credit change.
void TnBalanceteSimulado::GravarValores(const TValoresConta& v) {
  nClientDataSet->Edit();
  fSaldoAnt->SetAsFloat(v.SaldoAnterior);
  fDeb->SetAsFloat(v.Debito);
  fCred->SetAsFloat(v.Credito);
  fSaldoAtual->SetAsFloat(v.SaldoAtual);
  // The zero marker follows the new amounts unless every account prints.
  if (!FImpSaldoMovZero)
    fSemSaldoMov->SetAsInteger(v.SaldoAnterior == 0 && v.Debito == 0 && v.Credito == 0 ? 1 : 0);
  nClientDataSet->Post();
}

// Sums the first-level rows of the result groups by nature, closes them into
// the profit or loss account and re-totals the synthetic rows.
void TnBalanceteSimulado::Fechar(int empresa, double contaLucro, double contaPrejuizo) {
  TSomasResultado s;
  std::string ultimoGrupo;
  int natureza = 0;
  for (nClientDataSet->First(); !nClientDataSet->Eof(); nClientDataSet->Next()) {
    const std::string classif = fClassif->AsString();
    // A first-level row already carries the totals of the accounts below it (pTotalizarSintetica
    // is 1), so adding deeper rows would count the same amounts again.
    if (classif.size() != 1 || !GrupoResultado(classif)) continue;
    // The nature is looked up when the group digit changes and reused for further rows of that
    // group; the '\0' makes the first row count as a change.
    if (classif[0] != (ultimoGrupo.empty() ? '\0' : ultimoGrupo[0])) {
      ultimoGrupo = classif;
      natureza = Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(cdsNaturezas, empresa, fConta->AsFloat(), classif, false);
    }
    const bool credora = NaturezaCredora(natureza);
    (credora ? s.AnteriorCredora : s.AnteriorDevedora) += fSaldoAnt->AsFloat();
    (credora ? s.MovimentoCredora : s.MovimentoDevedora) += fMov->AsFloat();
    (credora ? s.AtualCredora : s.AtualDevedora) += fSaldoAtual->AsFloat();
  }
  // FindKey below searches by account number and needs this index. The change comes after the
  // summing loop, which walks the rows in the order they arrived.
  nClientDataSet->SetIndexFieldNames("CONTACTB");
  // Does two things: it leaves the dataset on the account's row, which ValoresLinha and
  // GravarValores then use, and returns the account's nature. An account missing from the balances
  // gives 0, and the closing step that asked for it is skipped.
  auto alvo = [&](double conta) {
    if (!nClientDataSet->FindKey({Variant(static_cast<long long>(conta))})) return 0;
    return Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(cdsNaturezas, empresa, conta, "", true);
  };
  // Per period, the earlier result goes into the previous balance first, since FecharMovimento
  // builds the current balance on it. If both steps hit the same account, the second reads the row
  // again and so starts from the amounts just posted.
  if (!FAcumulado) {
    const double conta = ContaLucroEscolhida(s.AnteriorCredora, s.AnteriorDevedora) ? contaLucro : contaPrejuizo;
    if (const int n = alvo(conta)) {
      TValoresConta v = ValoresLinha();
      FecharAnterior(v, n, s);
      GravarValores(v);
    }
  }
  // The account is chosen anew from the current totals, not from the earlier ones, so the previous
  // result and the period's result may go to different accounts.
  const double conta = ContaLucroEscolhida(s.AtualCredora, s.AtualDevedora) ? contaLucro : contaPrejuizo;
  if (const int n = alvo(conta)) {
    TValoresConta v = ValoresLinha();
    FecharMovimento(v, n, s, FAcumulado);
    GravarValores(v);
  }
  // The synthetic rows still hold totals from before the closing; without this step they would
  // disagree with the account just changed.
  Nctbsfuncoes_u::TotalizacaoContasTitulo(nClientDataSet, true, "", 0, 1, true);
}

void TnBalanceteSimulado::ImprimirEmpresa() {
  const int empresa = DataSet->Fields(ixCodigoEmpresa)->AsInteger();
  const std::string nome = DataSet->Fields(ixNomeEmpresa)->AsString();
  FEmpresa = empresa;
  Impresso = false;
  const double contaLucro = ContaDefinida(empresa, 1);
  const double contaPrejuizo = ContaDefinida(empresa, 2);
  // Both accounts are required, even though one may end up unused, because the choice between them
  // is known only after the result groups have been summed.
  if (contaLucro == 0 || contaPrejuizo == 0) {
    Report->MsgMensagem(0, Prefixo(empresa, nome) + "Falta definição das contas Balancete Simulado Lucro e Prejuízo!");
    return;
  }
  // Without result groups there is nothing to close: the company is left
  // out rather than printed with every balance summed into one account.
  if (!CarregarGruposResultado(empresa)) {
    Report->MsgMensagem(0, Prefixo(empresa, nome) +
                               "Não há grupos de resultado configurados no plano de contas: encerramento não simulado.");
    return;
  }
  dmSaldo->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  dmSaldo->Executar();
  nClientDataSet = dmSaldo->ClientDataSet();
  // Balances cut short by a cancel would be wrong: the company is passed over.
  if (dmSaldo->Interrompido) return;
  if (!nClientDataSet || nClientDataSet->IsEmpty()) return;
  // The field pointers must refer to this company's dataset before Fechar reads or writes through
  // them, so they are taken again after each execution.
  LerCampos(nClientDataSet);
  if (FTotalEmBaixo) PrepararTotalBaixo(cdsTotalBaixo, nClientDataSet);
  if (!FDetalharCliFornec) lstClienteFornec = Nrwutilapp::OmitirContasClienteFornec(empresa);
  if (!FClassifIncluir.empty()) Nrwutilapp::OmitirGruposClassif(cdsGruposIncluir, empresa, FClassifIncluir);
  if (!FClassifExcluir.empty()) Nrwutilapp::OmitirGruposClassif(cdsGruposOmitir, empresa, FClassifExcluir);
  // Every company begins a page of its own.
  if (Report->PageCount() > 0 && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FCabecalho->Executar(empresa);
  // Must precede ImprimirLinhas, which would otherwise print the balances as they stood before the
  // closing.
  Fechar(empresa, contaLucro, contaPrejuizo);
  ImprimirLinhas(empresa);
  // A company with no printed line gets no acknowledgement text, signatures or closing section
  // either.
  if (!Impresso) return;
  FCabecalho->ImprimeReconhecimento(FImpReconhecimento, 11, 12, 13, DateToStr(FDataFinal), true, FGrafico, 16,
                                    "MemoRec", "DataRec");
  if (FAssinCont || FAssinSocio != 3) {
    // The page is finished first when sections 14 and 2 no longer fit together, so that the
    // signatures do not start at a foot too short for them.
    if (FGrafico && !Report->NativeCanPrintSection(std::vector<int>{14, 2})) FPagina.FinalizarPagina();
    const std::string msg = Nrwutilapp::ImprimeAssinaturas(Report, 14, 15, FAssinSocio, empresa, FAssinCont,
                                                           DateToStr(FDataFinal), FImprimirCont, FCodigoCont, true, false);
    if (!msg.empty()) Report->MsgMensagem(1, Prefixo(empresa, nome) + msg);
  }
  if (FGrafico && !Report->CSLIsPageEnd()) Report->RepPrintSection(16);
}

void TnBalanceteSimulado::Liberar() {
  Nutildb::DestruirSQL(curGruposDemonst);
  Nutildb::DestruirSQL(cdsNaturezas);
  cdsDataUltMov.reset();
  cdsGruposOmitir.reset();
  cdsGruposIncluir.reset();
  dmSaldo.reset();
  // The dataset was obtained from dmSaldo, so the pointer is cleared once the provider has been
  // released.
  nClientDataSet = nullptr;
  FCabecalho.reset();
  cdsTotalBaixo.reset();
  lstClienteFornec.clear();
}

void TnBalanceteSimulado::Executar() {
  // A missing or empty company list ends here, before parameters are read or anything is set up.
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  // The positions are looked up once, so that ImprimirEmpresa can read the company's code and name
  // by index on each row.
  ixCodigoEmpresa = DataSet->FieldByName("CODIGOEMPRESA")->Index();
  ixNomeEmpresa = DataSet->FieldByName("NOMEEMPRESA")->Index();
  LerParametros();
  // One final block for the whole run, set-up included: band heights back
  // to 16, objects freed, events removed, printed lines handed over last.
  TFinalBalancete final(Report, FAcumulado ? std::vector<int>{10} : std::vector<int>{10, 11}, FGrafico,
                        [this] { Liberar(); }, FAcumulado ? nullptr : &cdsDados);
  Configurar();
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) ImprimirEmpresa();
  final.Encerrar();
}

}  // namespace nrw::balancetes
