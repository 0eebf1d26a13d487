/*
 * Fills the result table with the balances of accounts crossed with cost centres, accounts first
 * or centres first as pTipoMesclarPlano asks. Executar reads the parameters, loads both trees and
 * applies the selection, has CalcularSaldosGer compute the amounts, and then works in memory.
 * Movements and previous balances go into one node per pair of items and branch, are rolled up the
 * second dimension and then the first, and are written last, in item order. Both roll-ups must end
 * before the first row, since parents are written from their children's sums. A cancel before the
 * writing phase leaves the table empty.
 */
#include "host/providers/gerarsaldogerindividual.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <unordered_map>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhconsts.h"
#include "host/providers/calculosaldoger.h"
#include "host/providers/parametrosdp.h"
#include "host/report/report.h"

namespace nrw {

NRW_REGISTER_DM(TnCtbDPGerarSaldoGerIndividual)

namespace {

using namespace Ncalculosaldoger_u;
namespace P = Nparametrosdp_u;

const std::vector<std::pair<const char*, const char*>>& Padroes() {
  static const std::vector<std::pair<const char*, const char*>> p = {
      {"pCodigoEmpresa", ""},
      {"pCodigoEstab", ""},
      {"pCodigoCentroCusto", ""},
      {"pClassifCentroCusto", ""},
      {"pContaCtb", ""},
      {"pClassifContaCtb", ""},
      {"pDataInicial", "01/01/0001"},
      {"pDataFinal", ""},
      {"pCodigoMoeda", "0"},
      {"pCodigoIdioma", ""},
      {"pRelacionarEstab", "0"},
      {"pTipoAgruparData", "0"},
      {"pTipoMesclarPlano", "2"},
      {"pConsiderarFiltroLctoCtb", "1"},
      {"pFiltroOrigemLcto", ""},
      {"pTipoSaldoCtb", "0"},
      {"pListarContasMovimentoZero", "1"},
      {"pListarCentroSint", "0"},
      {"pListaCentroTitulo", "0"},
      {"pListarSinteticasSemAnaliticas", "0"},
      {"pListaContaSemRateio", "0"},
      {"pConsiderarZeramentoGer", "1"},
      {"pReferReport", ""},
      {"pUsouValorCotacaoInvalida", "0"},
      {"pImplSaldoMoedaInvalida", "0"},
  };
  return p;
}

// INT_MIN sorts before every other key and cannot be mistaken for branch 0; the result rows show
// this node as CODIGOESTAB 0.
constexpr int kConsolidado = INT_MIN;  // the company node among the branch nodes

// Amounts stay in whole cents until a row is written, so adding many entries brings no rounding
// error.
struct TSoma {
  int64_t Deb = 0, Cred = 0;
};
// The map is ordered by bucket, and the running balance by day depends on that order being
// chronological.
struct TNo {
  int64_t Anterior = 0;
  std::map<int32_t, TSoma> Mov;  // bucket (0, day or first of month) -> sums
};
// The amounts of one item: the company node and, per branch, its own.
using TAgregado = std::map<int, TNo>;

// Nodes and buckets missing in the target are created at zero by operator[], so the two sides need
// not have the same branches or dates.
void Somar(TAgregado& alvo, const TAgregado& fonte) {
  for (const auto& [f, no] : fonte) {
    TNo& a = alvo[f];
    a.Anterior += no.Anterior;
    for (const auto& [k, s] : no.Mov) {
      TSoma& t = a.Mov[k];
      t.Deb += s.Deb;
      t.Cred += s.Cred;
    }
  }
}

}  // namespace

TnCtbDPGerarSaldoGerIndividual::TnCtbDPGerarSaldoGerIndividual() {
  DeclararParametros(Padroes());
  DefinirCampos();
}

TnCtbDPGerarSaldoGerIndividual::~TnCtbDPGerarSaldoGerIndividual() = default;

void TnCtbDPGerarSaldoGerIndividual::Inicializar() {
  RestaurarPadroes(Padroes());
}

// The order of the fields is a contract with Executar, which appends values by position and not by
// name: a field added or moved here needs the same change in the lambda linha, and the count of 14
// tested in Executar must follow.
void TnCtbDPGerarSaldoGerIndividual::DefinirCampos() {
  TnClientDataSet* r = Result();
  r->FieldDefs().Clear();
  r->FieldDefs().Add("LINHAEMBRANCO", ftInteger);
  r->FieldDefs().Add("CODIGOCENTROCUSTO", ftInteger);
  r->FieldDefs().Add("CONTACTB", ftInteger);
  r->FieldDefs().Add("ID", ftInteger);
  r->FieldDefs().Add("TIPOCONTA", ftInteger);
  r->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  r->FieldDefs().Add("DESCRCONTA", ftString, 100);
  r->FieldDefs().Add("CODIGOESTAB", ftInteger);
  r->FieldDefs().Add("DATASALDO", ftDate);
  r->FieldDefs().Add("SALDOANTERIOR", ftFloat);
  r->FieldDefs().Add("DEBITO", ftFloat);
  r->FieldDefs().Add("CREDITO", ftFloat);
  r->FieldDefs().Add("MOVIMENTO", ftFloat);
  r->FieldDefs().Add("SALDOATUAL", ftFloat);
  r->CreateDataSet();
  r->SetLogChanges(false);
}

void TnCtbDPGerarSaldoGerIndividual::Executar() {
  Interrompido = false;
  FConsultas = 0;
  // These two parameters carry results back to the caller, so a warning from an earlier run must
  // be cleared before anything can fail or be cancelled.
  Param("pUsouValorCotacaoInvalida")->SetValue("0");
  Param("pImplSaldoMoedaInvalida")->SetValue("0");
  TnClientDataSet* res = Result();
  if (!res->Active() || res->FieldCount() != 14) DefinirCampos();
  res->EmptyDataSet();

  // ---- parameters
  const TnpqPowerParam& p = FParams;
  TnConfigSaldoGer cfg;
  cfg.Base = Ncalculosaldoctb_u::LerConfigSaldo(p);
  const std::string contaTexto = P::Intervalo(p, "pContaCtb");
  const std::string centroTexto = P::Intervalo(p, "pCodigoCentroCusto");
  const int idioma = P::Inteiro(p, "pCodigoIdioma", 0);
  const bool relacionar = P::Flag(p, "pRelacionarEstab", false);
  const int agrupar = P::Inteiro(p, "pTipoAgruparData", 0);
  if (agrupar < 0 || agrupar > 2)
    throw Exception(Format(Zhconsts::nCtbSDPParametroInvalido, {Variant("pTipoAgruparData"), Variant(TextoParaMensagem(P::Texto(p, "pTipoAgruparData")))}));
  // 2 puts accounts first with centres below them; any other value puts centres first.
  const bool contasPrimeiro = P::Inteiro(p, "pTipoMesclarPlano", 2) == 2;
  const bool listarZero = P::Flag(p, "pListarContasMovimentoZero", true);
  const bool centroSint = P::Flag(p, "pListarCentroSint", false);
  const bool centroTitulo = P::Flag(p, "pListaCentroTitulo", false);
  const bool sintSemAnal = P::Flag(p, "pListarSinteticasSemAnaliticas", false);
  const bool contaSemRateio = P::Flag(p, "pListaContaSemRateio", false);
  P::Flag(p, "pConsiderarZeramentoGer", true);
  TnrwReport* relatorio = P::Relatorio(p);
  cfg.PorFilial = relacionar;
  cfg.PorDia = agrupar == 1;
  cfg.PorMes = agrupar == 2;
  auto cancelou = [&](int passo) { return Cancelou(relatorio, passo, 4); };

  // ---- chart, centres, selection
  TnPlanosGer planos = CarregarPlanosGer(cfg.Base.CodigoEmpresa, idioma, contaTexto, P::Texto(p, "pClassifContaCtb"),
                                         centroTexto, P::Texto(p, "pClassifCentroCusto"));
  FConsultas += planos.Consultas;
  // The selection has to be applied before CalcularSaldosGer runs, because that call receives only
  // cfg.
  AplicarSelecao(planos, cfg);
  // Filled only when accounts come first and pListaContaSemRateio is on; otherwise it stays empty
  // and the lookup further down forces no account into the list.
  std::set<int64_t> controladas;  // accounts under cost-centre control
  if (contaSemRateio && contasPrimeiro) {
    auto ds = Nutildb::Query("select CONTACTB from PLESPECCENCUS where CODIGOEMPRESA = :pCodigoEmpresa",
                             Variant(cfg.Base.CodigoEmpresa));
    ++FConsultas;
    for (ds->First(); !ds->Eof(); ds->Next()) controladas.insert(ds->Fields(0)->AsLargeInt());
  }
  if (cancelou(1)) return;

  // ---- amounts
  TnResultadoSaldoGer r = CalcularSaldosGer(cfg);
  FConsultas += r.Consultas;
  Param("pUsouValorCotacaoInvalida")->SetValue(r.CotacaoDesatualizada ? "1" : "0");
  Param("pImplSaldoMoedaInvalida")->SetValue(r.ImplantadoSemMoeda ? "1" : "0");
  if (cancelou(2)) return;

  // The first dimension (P) and the second (S) of the presentation.
  std::vector<TnItemGer>& itP = contasPrimeiro ? planos.Contas : planos.Centros;
  std::vector<TnItemGer>& itS = contasPrimeiro ? planos.Centros : planos.Contas;
  auto indice = [&](int64_t conta, int64_t centro, int& ip, int& is) {
    return planos.Indices(conta, centro, contasPrimeiro, ip, is);
  };
  // The first day of each day's month, worked out once per day: the
  // movements of a period have few distinct days per account, and the same
  // days recur from one account to the next.
  std::unordered_map<int32_t, int32_t> mesDoDia;
  // Without grouping everything falls in bucket 0; by month, 17 March goes to the bucket of 1
  // March; by day, the day is its own bucket.
  auto balde = [&](int32_t dia) -> int32_t {
    if (agrupar == 0) return 0;
    if (agrupar == 2) {
      auto [it, novo] = mesDoDia.try_emplace(dia, 0);
      if (novo) it->second = int32_t(StartOfTheMonth(double(dia)));
      return it->second;
    }
    return dia;
  };
  // sub[p][s]: the amounts of item p of the first dimension in item s of the second.
  std::vector<std::map<int, TAgregado>> sub(itP.size());
  // Creates the node on first use, so an item with an empty map received no amount, which the
  // listing below relies on. Without pRelacionarEstab all branches add up directly in the company
  // node.
  auto no = [&](int ip, int is, int filial) -> TNo& { return sub[std::size_t(ip)][is][relacionar ? filial : kConsolidado]; };
  for (const TnMovimentoGer& m : r.Movimentos) {
    int ip, is;
    if (!indice(m.Conta, m.Centro, ip, is)) continue;
    TSoma& s = no(ip, is, m.Filial).Mov[balde(m.Dia)];
    s.Deb += m.Debito;
    s.Cred += m.Credito;
  }
  for (const TnSaldoAnteriorGer& a : r.Anteriores) {
    int ip, is;
    if (!indice(a.Conta, a.Centro, ip, is)) continue;
    no(ip, is, a.Filial).Anterior += a.Saldo;
  }
  // Company nodes from the branch nodes.
  if (relacionar)
    for (auto& porS : sub)
      for (auto& [is, ag] : porS) {
        // The sum is built apart and stored after the loop, so the company node is neither
        // inserted during the iteration nor counted in its own total.
        TAgregado total;
        for (const auto& [f, n] : ag) Somar(total, TAgregado{{kConsolidado, n}});
        ag[kConsolidado] = std::move(total[kConsolidado]);
      }
  // Roll up along the second dimension (synthetic items of S), then along the first.
  for (auto& porS : sub) {
    // The keys are copied first because the roll-up inserts parents into the same map; walking it
    // directly could reach a new parent and add its sums upwards again.
    std::vector<int> analiticos;
    for (const auto& [is, ag] : porS) analiticos.push_back(is);
    // Adding to the items above inserts into the map, which leaves the
    // item's own amounts where they are: they are read in place.
    for (int is : analiticos) {
      const TAgregado& base = porS.at(is);
      for (int a = itS[std::size_t(is)].Pai; a >= 0; a = itS[std::size_t(a)].Pai) Somar(porS[a], base);
    }
  }
  // Going from the last index to the first works because a parent stands before its children: each
  // item is complete when it is passed on, and only to its direct parent. With 0 > 3 > 7, item 7
  // goes into 3, then 3, now holding 7, goes into 0.
  for (int ip = int(itP.size()) - 1; ip >= 0; --ip) {
    const int pai = itP[std::size_t(ip)].Pai;
    if (pai < 0 || sub[std::size_t(ip)].empty()) continue;
    for (const auto& [is, ag] : sub[std::size_t(ip)]) Somar(sub[std::size_t(pai)][is], ag);
  }
  if (cancelou(3)) return;

  // ---- the months of the period (grouping 2)
  std::vector<int32_t> meses;
  if (agrupar == 2) {
    int32_t primeiro = cfg.Base.TemDataInicial ? int32_t(StartOfTheMonth(cfg.Base.DataInicial)) : 0;
    int32_t ultimo = cfg.Base.TemDataFinal ? int32_t(StartOfTheMonth(cfg.Base.DataFinal)) : 0;
    int32_t menor = INT32_MAX, maior = INT32_MIN;
    for (const TnMovimentoGer& m : r.Movimentos) {
      menor = std::min(menor, balde(m.Dia));
      maior = std::max(maior, balde(m.Dia));
    }
    // An open start takes the first month with movement, else the final month, else the current
    // one. An open end takes the last month with movement, but never one before the start, so at
    // least one month is listed.
    if (!primeiro) primeiro = menor != INT32_MAX ? menor : (ultimo ? ultimo : int32_t(StartOfTheMonth(Date())));
    if (!ultimo) ultimo = maior != INT32_MIN ? std::max(maior, primeiro) : primeiro;
    for (int32_t m = primeiro; m <= ultimo; m = int32_t(IncMonth(double(m), 1))) meses.push_back(m);
  }

  // ---- rows
  res->BeginBulkLoad();
  // The rows' values, field after field, handed to the table a block of rows
  // at a time (taken over whole, no row copied).
  const std::size_t porBloco = std::size_t(res->FieldCount()) * TnClientDataSet::kBulkBlockRows;
  std::vector<Variant> valores;
  valores.reserve(std::min<std::size_t>(porBloco, std::size_t(res->FieldCount()) * 1024));
  auto entregar = [&] {
    if (valores.empty()) return;
    res->BulkAppendRows(std::move(valores));
    // A moved-from vector has no guaranteed content; clearing it makes it safe to fill again.
    valores.clear();
  };
  const Variant dataPeriodo = cfg.Base.TemDataFinal ? Variant::Date(cfg.Base.DataFinal) : Variant();
  int id = 0;
  bool aposCentros = false;
  // The rows of one item: per bucket (and branch) that shows.
  auto emitir = [&](const TAgregado& ag, int linhaEmBranco, const Variant& centro, const Variant& conta, int tipo,
                    const std::string& classif, const std::string& descr, int natureza, bool sempre) {
    // The number advances per item even when no row of it is shown, so ID may have gaps; all rows
    // of one item share it.
    ++id;
    bool primeira = true;
    auto linha = [&](int filial, const Variant& data, int64_t ant, int64_t deb, int64_t cred) {
      valores.emplace_back(primeira ? linhaEmBranco : 0);
      valores.push_back(centro);
      valores.push_back(conta);
      valores.emplace_back(id);
      valores.emplace_back(tipo);
      valores.emplace_back(classif);
      valores.emplace_back(descr);
      valores.emplace_back(filial);
      valores.push_back(data);
      // Worked case with natureza -1, ant -10000, deb 2500 and cred 4000: previous balance 100.00,
      // debit 25.00, credit 40.00, movement 15.00, current balance 115.00. Debit and credit are
      // never turned.
      valores.emplace_back(double(ant * natureza) / 100.0);
      valores.emplace_back(double(deb) / 100.0);
      valores.emplace_back(double(cred) / 100.0);
      valores.emplace_back(double((deb - cred) * natureza) / 100.0);
      valores.emplace_back(double((ant + deb - cred) * natureza) / 100.0);
      if (valores.size() >= porBloco) entregar();
      primeira = false;
    };
    auto porNo = [&](const TNo& n, int filial, bool empresa) {
      // Zero rows can appear only for the company node; a branch needs a balance or movement to be
      // shown.
      auto mostra = [&](bool tem) { return tem || (empresa && (listarZero || sempre)); };
      if (agrupar == 0) {
        TSoma s = n.Mov.empty() ? TSoma{} : n.Mov.begin()->second;
        if (mostra(n.Anterior != 0 || s.Deb != 0 || s.Cred != 0)) linha(filial, dataPeriodo, n.Anterior, s.Deb, s.Cred);
      } else if (agrupar == 2) {
        // Months without movement still carry the balance forward, so each month opens with the
        // closing balance of the one before.
        int64_t saldo = n.Anterior;
        for (int32_t m : meses) {
          auto it = n.Mov.find(m);
          TSoma s = it != n.Mov.end() ? it->second : TSoma{};
          if (mostra(saldo != 0 || s.Deb != 0 || s.Cred != 0)) linha(filial, Variant::Date(m), saldo, s.Deb, s.Cred);
          saldo += s.Deb - s.Cred;
        }
      } else {
        int64_t saldo = n.Anterior;
        // With no day to hang it on, the previous balance gets a single row at the period's final
        // date, or a null date when the period has no end.
        if (n.Mov.empty() && mostra(saldo != 0)) linha(filial, dataPeriodo, saldo, 0, 0);
        for (const auto& [dia, s] : n.Mov) {
          linha(filial, Variant::Date(dia), saldo, s.Deb, s.Cred);
          saldo += s.Deb - s.Cred;
        }
      }
    };
    // An item listed without amounts has no company node; this empty one lets it still produce its
    // zero row.
    static const TNo vazio;
    auto it = ag.find(kConsolidado);
    porNo(it != ag.end() ? it->second : vazio, 0, true);
    if (relacionar)
      for (const auto& [f, n] : ag)
        if (f != kConsolidado) porNo(n, f, false);
  };

  for (int ip = 0; ip < int(itP.size()); ++ip) {
    const TnItemGer& ep = itP[std::size_t(ip)];
    if (!ep.Selecionado) continue;
    const auto& porS = sub[std::size_t(ip)];
    const bool analitico = ep.Tipo == 2;
    // Which first-dimension items are listed.
    bool listar = !porS.empty();
    // With centres first, synthetic centres are left out unless pListarCentroSint asks for them,
    // and the exceptions below apply to accounts only.
    if (!contasPrimeiro && !analitico && !centroSint) listar = false;
    bool sempre = false;
    if (!listar && contasPrimeiro) {
      if (!analitico && sintSemAnal) listar = sempre = true;
      if (analitico && controladas.count(ep.Codigo)) listar = sempre = true;
    }
    if (!listar) continue;
    // Only analytic items are added, because synthetic ones already contain them: a centre with
    // 50.00 under one parent stands in the map twice and would give 100.00.
    TAgregado total;
    for (const auto& [is, ag] : porS)
      if (itS[std::size_t(is)].Tipo == 2) Somar(total, ag);
    const bool comSub = analitico || (!contasPrimeiro && centroTitulo);
    bool segue = false;  // second-dimension rows follow
    if (comSub)
      for (const auto& [is, ag] : porS)
        if (itS[std::size_t(is)].Tipo == 2 || !contasPrimeiro || centroSint) segue = true;
    // 2 follows an account whose centres were just listed, 1 marks an analytic account with
    // centres of its own to come, 0 is everything else. It reaches only the item's first row.
    const int linhaEmBranco = !contasPrimeiro ? 0 : (aposCentros ? 2 : (analitico && segue ? 1 : 0));
    if (contasPrimeiro)
      emitir(total, linhaEmBranco, Variant(), Variant(static_cast<long long>(ep.Codigo)), ep.Tipo, ep.Classif, ep.Descr,
             ep.Natureza, sempre);
    else
      emitir(total, 0, Variant(static_cast<long long>(ep.Codigo)), Variant(), ep.Tipo, ep.Classif, ep.Descr, ep.Natureza,
             sempre);
    aposCentros = false;
    if (!comSub) continue;
    // The second dimension in classification order (the map is keyed by index).
    for (const auto& [is, ag] : porS) {
      const TnItemGer& es = itS[std::size_t(is)];
      if (es.Tipo == 1 && contasPrimeiro && !centroSint) continue;
      if (contasPrimeiro) {
        // The row takes classification and description from the centre, but type and sign from the
        // account, so the centre amounts read with the same sign as the account line above them.
        emitir(ag, 0, Variant(static_cast<long long>(es.Codigo)), Variant(static_cast<long long>(ep.Codigo)), ep.Tipo,
               es.Classif, es.Descr, ep.Natureza, false);
        aposCentros = true;
      } else {
        emitir(ag, 0, Variant(static_cast<long long>(ep.Codigo)), Variant(static_cast<long long>(es.Codigo)), es.Tipo,
               es.Classif, es.Descr, es.Natureza, false);
      }
    }
  }
  // Hands over the last, partly filled block; it must come before EndBulkLoad or those rows would
  // be missing.
  entregar();
  res->EndBulkLoad();
  // The answer is ignored here: the rows are complete, and the call only reports the last step.
  cancelou(4);
}

}  // namespace nrw
