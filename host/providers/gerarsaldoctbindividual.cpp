#include "host/providers/gerarsaldoctbindividual.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "host/books/moeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhconsts.h"
#include "host/providers/calculosaldoctb.h"
#include "host/providers/parametrosdp.h"
#include "host/report/report.h"

namespace nrw {

NRW_REGISTER_DM(TnCtbDPGerarSaldoCtbIndividual)

namespace {

using namespace Ncalculosaldoctb_u;
namespace P = Nparametrosdp_u;

const std::vector<std::pair<const char*, const char*>>& Padroes() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},
      {"pCodigoEstab", ""},
      {"pDataInicial", "01/01/0001"},
      {"pDataFinal", ""},
      {"pContaCtb", ""},
      {"pFiltrarContaCtb", "1"},
      {"pClassifConta", ""},
      {"pCodigoHistCtb", ""},
      {"pFiltroOrigemLcto", ""},
      {"pFiltroOrigemLctoExc", ""},
      {"pConsiderarFiltroLctoCtb", "1"},
      {"pMovimentoSemEncerramento", "0"},
      {"pTipoSaldoCtb", "0"},
      {"pCodigoMoeda", "0"},
      {"pGerarMoedaFuncionalEmReais", "0"},
      {"pCodigoIdioma", ""},
      {"pRelacionarEstab", "0"},
      {"pTipoAgruparData", "0"},
      {"pTotalizarSintetica", "1"},
      {"pListarContasMovimentoZero", "1"},
      {"pConsiderarEntraBalanco", "0"},
      {"pValidarPeriodoIFRS", "0"},
      {"pPercentualCotas", ""},
      {"pInicioCotas", ""},
      {"pContasCotasPorLancamento", ""},
      {"pCadeiaCotas", ""},
      {"pReferReport", ""},
      {"pUsarSaldoArmazenado", "1"},
      {"pUsouValorCotacaoInvalida", "0"},
      {"pImplSaldoMoedaInvalida", "0"},
  };
  return p;
}

// Internal key of an account's company node (branch codes are >= 0).
constexpr int kConsolidado = INT_MIN;

// Deb and Cred are the movement shown; Fora the net (debit positive) of the
// entries that change the balance without showing in the movement (the
// closing entries with "pMovimentoSemEncerramento").
struct TSoma {
  int64_t Deb = 0, Cred = 0, Fora = 0;
  TSoma& operator+=(const TSoma& o) {
    Deb += o.Deb, Cred += o.Cred, Fora += o.Fora;
    return *this;
  }
  bool Tem() const { return Deb != 0 || Cred != 0 || Fora != 0; }
  int64_t Liquido() const { return Deb - Cred + Fora; }
};

// One account in one branch (or the company): its balance before the
// period, its movement per bucket (the period, a month or a day) and, per
// bucket of the fixed list, whether it has a balance or movement there.
struct TNo {
  int64_t Anterior = 0;
  std::map<int32_t, TSoma> Mov;
  std::vector<uint8_t> Tem;
};

struct TConta {
  int64_t Codigo = 0;
  std::string Classif, Descr;
  int Tipo = 2;
  int Natureza = 1;
  bool Participa = true;  // its amounts count in the totals of the result
  bool Listada = true;    // it has rows in the result
  int Pai = -1;           // nearest participating synthetic ancestor
  std::map<int, TNo> Nos; // branch -> node; kConsolidado = the company
};

using TSaldosNos = std::map<std::pair<int64_t, int>, int64_t>;

// A share's balance before the period carried from an earlier day `inicio`,
// as a partner's book prints it: the share of the balance before that day
// (or `partida`, the balances a run before left for that day), then what
// each run of a month from it to the day before the period added, so that
// a run of months opens each month at the close the month before printed:
// for the accounts whose entries are shared one by one (`cfg` asks for
// that, CotasPorLancamento; all of them when it names none) the share of
// each entry, for the others the month's share of their debits, of their
// credits and of the closing entries kept apart (the month's own run shares
// them so). Keyed by account and node (a branch, or kConsolidado).
TSaldosNos AnterioresEmCadeia(const TnConfigSaldo& cfg, TDateTime inicio, const TParteCotas& cotas, int& consultas,
                              const TSaldosNos* partida) {
  const std::set<int64_t>* listadas = cfg.ContasPorLancamento;
  TnConfigSaldo c = cfg;
  c.TemDataInicial = true;
  c.DataInicial = DateOf(inicio);
  c.TemDataFinal = true;
  c.DataFinal = DateOf(cfg.DataInicial) - 1;
  c.PorDia = false;
  c.PorMes = listadas != nullptr;
  c.SomenteSaldoAnterior = false;
  // Carried from a run before, the whole balances before `inicio` are not wanted.
  c.SemSaldoAnterior = partida != nullptr;
  // Entry by entry, the closing entries count in a balance like any other.
  if (!listadas) c.MovimentoSemEncerramento = false;
  const TnResultadoSaldo r = CalcularSaldos(c);
  consultas += r.Consultas;
  auto no = [&](int64_t conta, int filial) { return std::make_pair(conta, cfg.PorFilial ? filial : kConsolidado); };
  TSaldosNos saldo;
  if (partida) {
    saldo = *partida;
  } else {
    for (const TnSaldoAnterior& a : r.Anteriores) saldo[no(a.Conta, a.Filial)] += a.Saldo;
    for (auto& [k, v] : saldo) v = cotas.De(v);
  }
  auto umaAUma = [&](int64_t conta) { return !listadas || listadas->count(conta) > 0; };
  std::map<std::pair<int64_t, int>, std::map<int32_t, TSoma>> meses;
  for (const TnMovimento& m : r.Movimentos) {
    if (umaAUma(m.Conta)) {
      saldo[no(m.Conta, m.Filial)] += m.Debito - m.Credito;
      continue;
    }
    TSoma& s = meses[no(m.Conta, m.Filial)][int32_t(StartOfTheMonth(double(m.Dia)))];
    s.Deb += m.Debito;
    s.Cred += m.Credito;
  }
  // The closing entries of the accounts shared entry by entry are in their
  // movement already.
  for (const TnMovimento& m : r.Encerramentos) {
    if (umaAUma(m.Conta)) continue;
    TSoma& s = meses[no(m.Conta, m.Filial)][int32_t(StartOfTheMonth(double(m.Dia)))];
    s.Deb -= m.Debito;
    s.Cred -= m.Credito;
    s.Fora += m.Debito - m.Credito;
  }
  for (const auto& [k, porMes] : meses)
    for (const auto& [mes, s] : porMes) saldo[k] += cotas.De(s.Deb) - cotas.De(s.Cred) + cotas.De(s.Fora);
  return saldo;
}

// What a carried share depends on besides the period: the company, the
// share, the first day, the branches and every filter of the entries.
std::string ChaveDaCadeia(const TnConfigSaldo& c, const TParteCotas& cotas, TDateTime inicio) {
  std::string k = std::to_string(c.CodigoEmpresa) + "|" + cotas.TextoExato() + "|" + std::to_string(int32_t(inicio)) + "|" +
                  c.CodigoEstab + "|" + c.CodigoHistCtb + "|" + c.FiltroOrigemLcto + "|" + c.ExcluirOrigemLcto + "|" +
                  std::to_string(c.ConsiderarFiltroLctoCtb) + std::to_string(c.TipoSaldoCtb) + "|" +
                  std::to_string(c.CodigoMoeda) + std::to_string(c.GerarMoedaFuncionalEmReais) +
                  std::to_string(c.PorFilial) + std::to_string(c.RestringirContas) + "|";
  for (int64_t conta : c.Contas) k += std::to_string(conta) + ",";
  k += "|";
  if (c.ContasPorLancamento)
    for (int64_t conta : *c.ContasPorLancamento) k += std::to_string(conta) + ",";
  return k;
}

}  // namespace

TnCtbDPGerarSaldoCtbIndividual::TnCtbDPGerarSaldoCtbIndividual() {
  DeclararParametros(Padroes());
  DefinirCampos();
}

TnCtbDPGerarSaldoCtbIndividual::~TnCtbDPGerarSaldoCtbIndividual() = default;

void TnCtbDPGerarSaldoCtbIndividual::Inicializar() {
  RestaurarPadroes(Padroes());
}

void TnCtbDPGerarSaldoCtbIndividual::DefinirCampos() {
  TnClientDataSet* r = Result();
  r->FieldDefs().Clear();
  r->FieldDefs().Add("CONTACTB", ftInteger);
  r->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  r->FieldDefs().Add("TIPOCONTA", ftInteger);
  r->FieldDefs().Add("DESCRCONTA", ftString, 100);
  r->FieldDefs().Add("DATASALDO", ftDate);
  r->FieldDefs().Add("CODIGOESTAB", ftInteger);
  r->FieldDefs().Add("SALDOANTERIOR", ftFloat);
  r->FieldDefs().Add("DEBITO", ftFloat);
  r->FieldDefs().Add("CREDITO", ftFloat);
  r->FieldDefs().Add("MOVIMENTO", ftFloat);
  r->FieldDefs().Add("SALDOATUAL", ftFloat);
  r->FieldDefs().Add("SEMSALDOMOV", ftInteger);
  r->FieldDefs().Add("SINTFILIAL", ftInteger);
  r->CreateDataSet();
  r->SetLogChanges(false);
}

Variant TnCtbDPGerarSaldoCtbIndividual::GetPropertyValue(const std::string& name) {
  if (SameText(name, "ExisteMovimento")) return Variant(FExisteMovimento);
  return TnDMPowerParam::GetPropertyValue(name);
}

void TnCtbDPGerarSaldoCtbIndividual::Executar() {
  Interrompido = false;
  FExisteMovimento = false;
  FConsultas = 0;
  FUsouArmazenado = false;
  FUsouMensal = false;
  FMovimentoArmazenado = false;
  FLinhasLidas = 0;
  Param("pUsouValorCotacaoInvalida")->SetValue("0");
  Param("pImplSaldoMoedaInvalida")->SetValue("0");
  TnClientDataSet* res = Result();
  // The same table for every run: a caller's index and filter stay on it.
  if (!res->Active() || res->FieldCount() != 13) DefinirCampos();
  res->EmptyDataSet();

  // ---- parameters
  const TnpqPowerParam& p = FParams;
  TnConfigSaldo cfg = LerConfigSaldo(p);
  cfg.CodigoHistCtb = P::Intervalo(p, "pCodigoHistCtb");
  const std::string contaTexto = P::Intervalo(p, "pContaCtb");
  cfg.UsarSaldoArmazenado = P::Flag(p, "pUsarSaldoArmazenado", true);
  // A filter that asks for the closing entries by name keeps them in the movement.
  cfg.MovimentoSemEncerramento =
      P::Flag(p, "pMovimentoSemEncerramento", false) && !OrigemNomeada(cfg.FiltroOrigemLcto, kOrigemEncerramento);
  const int idioma = P::Inteiro(p, "pCodigoIdioma", 0);
  const bool relacionar = P::Flag(p, "pRelacionarEstab", false);
  const int agrupar = P::Inteiro(p, "pTipoAgruparData", 0);
  if (agrupar < 0 || agrupar > 2)
    throw Exception(Format(Zhconsts::nCtbSDPParametroInvalido, {Variant("pTipoAgruparData"), Variant(TextoParaMensagem(P::Texto(p, "pTipoAgruparData")))}));
  const bool totalizar = P::Flag(p, "pTotalizarSintetica", true);
  const bool listarZero = P::Flag(p, "pListarContasMovimentoZero", true);
  const bool entraBalanco = P::Flag(p, "pConsiderarEntraBalanco", false);
  const bool validarIFRS = P::Flag(p, "pValidarPeriodoIFRS", false);
  // A share of the quotas is a percentage: outside 0 to 100 it is refused,
  // naming the parameter and quoting the value as given (100.0001 is not
  // 100). A share of 0 is a share (every amount nothing); blank is no share.
  const std::string textoCotas = P::Texto(p, "pPercentualCotas");
  const bool comCotas = !textoCotas.empty();
  const double percentual = P::Numero(p, "pPercentualCotas", 100);
  if (!(percentual >= 0 && percentual <= 100))
    throw Exception(Format(Zhconsts::nCtbSDPParametroInvalido,
                           {Variant("pPercentualCotas"), Variant(TextoParaMensagem(textoCotas))}) +
                    " O percentual das cotas vai de 0 a 100.");
  const TParteCotas cotas(percentual);
  const bool parte = comCotas && !cotas.Inteira();
  const P::TnData inicioCotas = P::Data(p, "pInicioCotas", true);
  // A share carried from a day on or before the period's (a partner's
  // book): each entry is shared by itself, as the book prints it.
  const bool porLancamento =
      parte && inicioCotas.Informada && cfg.TemDataInicial && DateOf(inicioCotas.Valor) <= DateOf(cfg.DataInicial);
  if (porLancamento) cfg.CotasPorLancamento = &cotas;
  // The accounts so shared, when only some are (a book's cash accounts).
  const std::vector<Nctbsfuncoes_u::TnFaixa> faixasPorLancamento =
      Nctbsfuncoes_u::LerIntervaloNumerico(P::Intervalo(p, "pContasCotasPorLancamento"));
  std::set<int64_t> contasPorLancamento;
  std::string raiz = P::Texto(p, "pClassifConta");
  while (!raiz.empty() && raiz.back() == '.') raiz.pop_back();
  TnrwReport* relatorio = P::Relatorio(p);
  cfg.PorFilial = relacionar;
  cfg.PorDia = agrupar == 1;
  cfg.PorMes = agrupar == 2;

  auto cancelou = [&](int passo) { return Cancelou(relatorio, passo, 4); };

  if (validarIFRS && cfg.TemDataInicial) {
    Nutilmoeda_u::TnOpcaoMoedaFuncional o = Nutilmoeda_u::LerOpcaoMoedaFuncional(cfg.CodigoEmpresa);
    if (o.AdotaIFRS && o.DataAdocaoIFRS > 0 && cfg.DataInicial < o.DataAdocaoIFRS)
      throw Exception(Format(Zhconsts::nCtbSDPPeriodoAnteriorIFRS, {Variant(FormatFloat("0000", cfg.CodigoEmpresa)),
                                                                     Variant(DateToStr(cfg.DataInicial)),
                                                                     Variant(DateToStr(o.DataAdocaoIFRS))}));
  }

  // ---- the chart, in classification order
  auto plano = ConsultarPlano(cfg.CodigoEmpresa, idioma, ", P.SITUACAOCONTA, P.EMITIRBALANCO");
  ++FConsultas;
  cfg.MesFinalMensal = TemSaldoMensal() ? kTodosOsMeses : 0;
  const std::array<int, 10> naturezas = Nctbsfuncoes_u::NaturezasGrupos(cfg.CodigoEmpresa);
  ++FConsultas;
  int tipoGrupo[10] = {0};
  if (entraBalanco) {
    std::string campos;
    for (int g = 1; g <= 9; ++g) campos += (g > 1 ? ", " : "") + std::string("TIPOGRUPO") + std::to_string(g);
    auto cfgPlano = Nutildb::Query("select " + campos + " from CFGPLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                                   Variant(cfg.CodigoEmpresa));
    ++FConsultas;
    if (!cfgPlano->IsEmpty())
      for (int g = 1; g <= 9; ++g) tipoGrupo[g] = cfgPlano->Fields(g - 1)->AsInteger();
  }
  const std::vector<Nctbsfuncoes_u::TnFaixa> faixas = Nctbsfuncoes_u::LerIntervaloNumerico(contaTexto);

  std::vector<TConta> contas;
  contas.reserve(std::size_t(plano->RecordCount()));
  for (plano->First(); !plano->Eof(); plano->Next()) {
    TConta c;
    c.Codigo = plano->Fields(0)->AsLargeInt();
    c.Classif = Trim(plano->Fields(1)->AsString());
    c.Descr = plano->Fields(2)->AsString();
    c.Tipo = plano->Fields(3)->AsInteger() == 1 ? 1 : 2;
    const int grupo = Nctbsfuncoes_u::GrupoClassificacao(c.Classif);
    c.Natureza = naturezas[grupo];
    c.Participa = Nctbsfuncoes_u::ClassifSubordinada(c.Classif, raiz);
    if (entraBalanco) {
      int situacao = plano->Fields(4)->IsNull() ? 1 : plano->Fields(4)->AsInteger();
      int codigo = Nutilctb_u::TipoBalancoConta(situacao, plano->Fields(5)->AsInteger(), tipoGrupo[grupo]);
      if (!Nutilctb_u::ContaEntraBalanco(codigo, true)) c.Participa = false;
    }
    contas.push_back(std::move(c));
  }
  std::sort(contas.begin(), contas.end(), [](const TConta& a, const TConta& b) {
    return std::tie(a.Classif, a.Tipo, a.Codigo) < std::tie(b.Classif, b.Tipo, b.Codigo);
  });

  // Account selection: the listed accounts, and what counts in their totals
  // (a listed synthetic account brings its subtree).
  if (!faixas.empty()) {
    std::vector<std::string> raizes;
    for (TConta& c : contas) {
      c.Listada = Nctbsfuncoes_u::FaixaContem(faixas, c.Codigo);
      if (c.Listada && c.Tipo == 1) raizes.push_back(c.Classif);
    }
    std::sort(raizes.begin(), raizes.end());
    for (TConta& c : contas) {
      if (c.Listada) continue;
      // The nearest candidate root is the last one not after the classification.
      auto it = std::upper_bound(raizes.begin(), raizes.end(), c.Classif);
      bool sob = false;
      while (it != raizes.begin() && !sob) {
        --it;
        if (Nctbsfuncoes_u::ClassifSubordinada(c.Classif, *it)) sob = true;
        else if (c.Classif.compare(0, 1, *it, 0, 1) != 0) break;
      }
      if (!sob) c.Participa = false;
    }
  }
  for (TConta& c : contas) {
    c.Listada = c.Listada && c.Participa && (totalizar || c.Tipo == 2);
  }
  // Parents: the nearest participating synthetic account above, in one pass.
  {
    std::vector<int> pilha;
    for (int i = 0; i < int(contas.size()); ++i) {
      TConta& c = contas[std::size_t(i)];
      if (!c.Participa) continue;
      while (!pilha.empty() && !Nctbsfuncoes_u::ClassifSubordinada(c.Classif, contas[std::size_t(pilha.back())].Classif))
        pilha.pop_back();
      c.Pai = pilha.empty() ? -1 : pilha.back();
      if (c.Tipo == 1) pilha.push_back(i);
    }
  }
  if (porLancamento && !faixasPorLancamento.empty()) {
    for (const TConta& c : contas)
      if (c.Tipo == 2 && Nctbsfuncoes_u::FaixaContem(faixasPorLancamento, c.Codigo)) contasPorLancamento.insert(c.Codigo);
    cfg.ContasPorLancamento = &contasPorLancamento;
  }
  std::unordered_map<int64_t, int> porCodigo;
  int participantes = 0;
  for (int i = 0; i < int(contas.size()); ++i)
    if (contas[std::size_t(i)].Participa) {
      porCodigo[contas[std::size_t(i)].Codigo] = i;
      ++participantes;
    }
  if (participantes < int(contas.size())) {
    cfg.RestringirContas = true;
    for (const TConta& c : contas)
      if (c.Participa) cfg.Contas.push_back(c.Codigo);
  }
  if (cancelou(1)) return;

  // A share carried from an earlier day: every account's balance before the
  // period is the share of its balance before that day plus what each run
  // of a month since added (an account whose chain left a cent where its
  // whole balance is nothing gets its node).
  const bool emCadeia = porLancamento && DateOf(inicioCotas.Valor) < DateOf(cfg.DataInicial);
  // A run before for the same book and company left its closing balances:
  // this one goes on from there, and when they are those of the day before
  // the period the whole balances before it are not read at all.
  TnCadeiaCotas* guardada =
      porLancamento ? HandleRegistry::ResolveAs<TnCadeiaCotas>(P::Inteiro(p, "pCadeiaCotas", 0)) : nullptr;
  const std::string chaveCadeia = guardada ? ChaveDaCadeia(cfg, cotas, inicioCotas.Valor) : std::string();
  const bool continuaCadeia = guardada && guardada->Chave == chaveCadeia && guardada->Dia > 0 &&
                              DateOf(guardada->Dia) <= DateOf(cfg.DataInicial);
  const bool cadeiaGuardada = emCadeia && continuaCadeia && DateOf(guardada->Dia) == DateOf(cfg.DataInicial);
  cfg.SemSaldoAnterior = cadeiaGuardada;

  // ---- the balances: a constant number of aggregate queries
  TnResultadoSaldo r = CalcularSaldos(cfg);
  FConsultas += r.Consultas;
  FLinhasLidas = r.LinhasLidas;
  FUsouArmazenado = r.UsouSaldoArmazenado;
  FUsouMensal = r.UsouSaldoMensal;
  FMovimentoArmazenado = r.MovimentoArmazenado;
  FExisteMovimento = r.ExisteMovimento;
  Param("pUsouValorCotacaoInvalida")->SetValue(r.CotacaoDesatualizada ? "1" : "0");
  Param("pImplSaldoMoedaInvalida")->SetValue(r.ImplantadoSemMoeda ? "1" : "0");
  // Every account takes part: an account of the sums not in the chart would
  // fall out of every line and total.
  if (!cfg.RestringirContas)
    ConferirContasDoPlano(r, cfg.CodigoEmpresa, [&](int64_t conta) { return porCodigo.count(conta) > 0; });
  if (cancelou(2)) return;

  // ---- buckets
  auto balde = [&](int32_t dia) -> int32_t {
    if (agrupar == 0) return 0;
    if (agrupar == 2) return int32_t(StartOfTheMonth(double(dia)));
    return dia;
  };
  // Every loop over accounts or movements looks at a stop request (one
  // atomic read): a long period's run ends within moments of Ctrl-C.
  for (const TnMovimento& m : r.Movimentos) {
    VerificarInterrupcao();
    auto it = porCodigo.find(m.Conta);
    if (it == porCodigo.end()) continue;
    TNo& no = contas[std::size_t(it->second)].Nos[relacionar ? m.Filial : kConsolidado];
    TSoma& s = no.Mov[balde(m.Dia)];
    s.Deb += m.Debito;
    s.Cred += m.Credito;
  }
  // The closing entries leave the movement and stay in the balance.
  for (const TnMovimento& m : r.Encerramentos) {
    VerificarInterrupcao();
    auto it = porCodigo.find(m.Conta);
    if (it == porCodigo.end()) continue;
    TSoma& s = contas[std::size_t(it->second)].Nos[relacionar ? m.Filial : kConsolidado].Mov[balde(m.Dia)];
    s.Deb -= m.Debito;
    s.Cred -= m.Credito;
    s.Fora += m.Debito - m.Credito;
  }
  for (const TnSaldoAnterior& a : r.Anteriores) {
    VerificarInterrupcao();
    auto it = porCodigo.find(a.Conta);
    if (it == porCodigo.end()) continue;
    contas[std::size_t(it->second)].Nos[relacionar ? a.Filial : kConsolidado].Anterior += a.Saldo;
  }
  // The months of the period (grouping 2); an open side ends at the movement.
  std::vector<int32_t> meses;
  if (agrupar == 2) {
    int32_t primeiro = 0, ultimo = 0;
    if (cfg.TemDataInicial) primeiro = int32_t(StartOfTheMonth(cfg.DataInicial));
    if (cfg.TemDataFinal) ultimo = int32_t(StartOfTheMonth(cfg.DataFinal));
    int32_t menor = INT32_MAX, maior = INT32_MIN;
    for (const TnMovimento& m : r.Movimentos) {
      menor = std::min(menor, balde(m.Dia));
      maior = std::max(maior, balde(m.Dia));
    }
    if (!primeiro) primeiro = menor != INT32_MAX ? menor : (ultimo ? ultimo : int32_t(StartOfTheMonth(Date())));
    if (!ultimo) ultimo = maior != INT32_MIN ? std::max(maior, primeiro) : primeiro;
    for (int32_t m = primeiro; m <= ultimo; m = int32_t(IncMonth(double(m), 1))) meses.push_back(m);
  }
  const std::size_t nb = agrupar == 2 ? meses.size() : 1;

  TSaldosNos cadeia;
  if (cadeiaGuardada) {
    cadeia = guardada->Saldos;
  } else if (emCadeia) {
    cadeia = AnterioresEmCadeia(cfg, continuaCadeia ? guardada->Dia : inicioCotas.Valor, cotas, FConsultas,
                                continuaCadeia ? &guardada->Saldos : nullptr);
  }
  if (emCadeia) {
    for (const auto& [k, v] : cadeia) {
      auto it = porCodigo.find(k.first);
      if (it != porCodigo.end() && v != 0) contas[std::size_t(it->second)].Nos[k.second];
    }
  }

  // Share, company nodes, presence flags, then the roll-up.
  for (TConta& c : contas) {
    VerificarInterrupcao();
    if (c.Nos.empty()) continue;
    if (parte)
      for (auto& [b, no] : c.Nos) {
        if (emCadeia) {
          auto it = cadeia.find({c.Codigo, b});
          no.Anterior = it != cadeia.end() ? it->second : 0;
        } else {
          no.Anterior = cotas.De(no.Anterior);
        }
        // Shared entry by entry already, or here as whole sums.
        if (!porLancamento || (cfg.ContasPorLancamento && !contasPorLancamento.count(c.Codigo)))
          for (auto& [k, s] : no.Mov) s = {cotas.De(s.Deb), cotas.De(s.Cred), cotas.De(s.Fora)};
      }
    if (relacionar) {
      TNo total;
      for (const auto& [b, no] : c.Nos) {
        total.Anterior += no.Anterior;
        for (const auto& [k, s] : no.Mov) total.Mov[k] += s;
      }
      c.Nos[kConsolidado] = std::move(total);
    }
    for (auto& [b, no] : c.Nos) {
      no.Tem.assign(nb, 0);
      if (agrupar == 2) {
        int64_t saldo = no.Anterior;
        for (std::size_t i = 0; i < nb; ++i) {
          auto it = no.Mov.find(meses[i]);
          TSoma s = it != no.Mov.end() ? it->second : TSoma{};
          no.Tem[i] = saldo != 0 || s.Tem();
          saldo += s.Liquido();
        }
      } else {
        bool tem = no.Anterior != 0;
        for (const auto& [k, s] : no.Mov) tem = tem || s.Tem();
        no.Tem[0] = tem;
      }
    }
    if (relacionar) {
      TNo& total = c.Nos[kConsolidado];
      for (const auto& [b, no] : c.Nos)
        if (b != kConsolidado)
          for (std::size_t i = 0; i < nb; ++i) total.Tem[i] |= no.Tem[i];
    }
  }
  // Each account's closing share, for the run of the next month.
  if (guardada && porLancamento && cfg.TemDataFinal) {
    TSaldosNos fecho;
    for (const TConta& c : contas)
      for (const auto& [b, no] : c.Nos) {
        if (relacionar && b == kConsolidado) continue;
        int64_t saldo = no.Anterior;
        for (const auto& [k, s] : no.Mov) saldo += s.Liquido();
        if (saldo != 0) fecho[{c.Codigo, b}] = saldo;
      }
    guardada->Chave = chaveCadeia;
    guardada->Dia = DateOf(cfg.DataFinal) + 1;
    guardada->Saldos = std::move(fecho);
  }
  for (int i = int(contas.size()) - 1; i >= 0; --i) {
    VerificarInterrupcao();
    TConta& c = contas[std::size_t(i)];
    if (c.Pai < 0 || c.Nos.empty()) continue;
    TConta& pai = contas[std::size_t(c.Pai)];
    for (const auto& [b, no] : c.Nos) {
      TNo& alvo = pai.Nos[b];
      if (alvo.Tem.empty()) alvo.Tem.assign(nb, 0);
      alvo.Anterior += no.Anterior;
      for (const auto& [k, s] : no.Mov) alvo.Mov[k] += s;
      for (std::size_t t = 0; t < nb; ++t) alvo.Tem[t] |= no.Tem[t];
    }
  }
  if (cancelou(3)) return;

  // ---- rows
  res->BeginBulkLoad();
  const Variant dataPeriodo = cfg.TemDataFinal ? Variant::Date(cfg.DataFinal) : Variant();
  const TNo vazio{0, {}, std::vector<uint8_t>(nb, 0)};
  for (const TConta& c : contas) {
    VerificarInterrupcao();
    if (!c.Listada) continue;
    int sintFilial = 0;
    if (relacionar) {
      int filiais = 0;
      for (const auto& [b, no] : c.Nos)
        if (b != kConsolidado && std::any_of(no.Tem.begin(), no.Tem.end(), [](uint8_t t) { return t != 0; })) ++filiais;
      sintFilial = filiais > 1 ? 1 : 0;
    }
    auto linha = [&](int filial, const Variant& data, int64_t anterior, const TSoma& s, bool tem, int sint) {
      const int n = c.Natureza;
      res->BulkAppend({Variant(static_cast<long long>(c.Codigo)), Variant(c.Classif), Variant(c.Tipo), Variant(c.Descr), data,
                       Variant(filial), Variant(double(anterior * n) / 100.0), Variant(double(s.Deb) / 100.0),
                       Variant(double(s.Cred) / 100.0), Variant(double((s.Deb - s.Cred) * n) / 100.0),
                       Variant(double((anterior + s.Liquido()) * n) / 100.0), Variant(tem ? 0 : 1), Variant(sint)});
    };
    auto emitir = [&](const TNo& no, int filial, bool consolidado) {
      // A branch row shows only where the branch has balance or movement.
      auto mostra = [&](bool tem) { return consolidado ? (tem || listarZero) : tem; };
      const int sint = consolidado ? sintFilial : 0;
      if (agrupar == 0) {
        TSoma s = no.Mov.empty() ? TSoma{} : no.Mov.begin()->second;
        if (mostra(no.Tem[0])) linha(filial, dataPeriodo, no.Anterior, s, no.Tem[0], sint);
      } else if (agrupar == 2) {
        int64_t saldo = no.Anterior;
        for (std::size_t i = 0; i < nb; ++i) {
          auto it = no.Mov.find(meses[i]);
          TSoma s = it != no.Mov.end() ? it->second : TSoma{};
          if (mostra(no.Tem[i])) linha(filial, Variant::Date(meses[i]), saldo, s, no.Tem[i], sint);
          saldo += s.Liquido();
        }
      } else {
        int64_t saldo = no.Anterior;
        if (no.Mov.empty()) {
          if (mostra(no.Tem[0])) linha(filial, dataPeriodo, saldo, TSoma{}, no.Tem[0], sint);
        }
        for (const auto& [dia, s] : no.Mov) {
          linha(filial, Variant::Date(dia), saldo, s, true, sint);
          saldo += s.Liquido();
        }
      }
    };
    auto it = c.Nos.find(kConsolidado);
    emitir(it != c.Nos.end() ? it->second : vazio, 0, true);
    if (relacionar)
      for (const auto& [b, no] : c.Nos)
        if (b != kConsolidado) emitir(no, b, false);
  }
  res->EndBulkLoad();
  cancelou(4);
}

}  // namespace nrw
