/*
 * Sets one company's budget against its actual movement by reading the chart and its selection,
 * then one grouped budget statement, then a balance engine, and building the rows last. Both sides
 * meet as whole cents in one table keyed by month rank, budget type, account index and branch. The
 * budget has to be read first: the types and accounts it finds decide which accounts the engine is
 * asked for and under which types the movement is repeated. The account index, a position in
 * planos.Contas, ties the tables together, and parent links carry the sums upwards only while rows
 * are built.
 */
#include "host/providers/calculoorcamento.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "host/books/utilmoeda.h"
#include "host/core/centavos.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/calculosaldoctb.h"
#include "host/providers/calculosaldoger.h"
#include "host/report/nrwutilapp.h"

namespace nrw {
namespace Ncalculoorcamento_u {

namespace {

using Ncalculosaldoger_u::TnItemGer;

// Budget and actual of one account (or branch), in cents.
struct TSoma {
  // Whole cents, so sums over branches, months and subtrees come out the same in whatever order
  // they are added; rows divide by 100 at the end.
  int64_t Orcado = 0, Realizado = 0;
  TSoma& operator+=(const TSoma& o) {
    Orcado += o.Orcado;
    Realizado += o.Realizado;
    return *this;
  }
};
// Branch -> amounts; branch 0 is not stored (the company row is the sum).
using TPorFilial = std::map<int, TSoma>;

int64_t Centavos(double v) {
  return ValorEmCentavos(v, [] { return std::string("orçamento e movimento do período (ORCAMENTO, LCTOCTB)"); });
}

// Result groups of the chart: CFGPLANOESPEC.TIPOGRUPOn 3 (groups 3 to 9
// when the company has no configuration row).
std::array<bool, 10> GruposResultado(int empresa) {
  std::string campos;
  for (int g = 1; g <= 9; ++g) campos += (g > 1 ? ", TIPOGRUPO" : "TIPOGRUPO") + std::to_string(g);
  auto tipos = Nutildb::Query("select " + campos + " from CFGPLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                              Variant(empresa));
  // Index 0 is never set, so a classification in group 0 is no result group. A null type counts as
  // not being 3.
  std::array<bool, 10> r{};
  for (int g = 1; g <= 9; ++g)
    r[std::size_t(g)] =
        tipos->IsEmpty() ? g >= 3 : !tipos->Fields(g - 1)->IsNull() && tipos->Fields(g - 1)->AsInteger() == 3;
  return r;
}

// Each account's own nature (PLANOESPEC.NATURSALDO: 1 debit, -1 credit),
// by chart index; an account without one takes its group's.
std::vector<int> NaturezasProprias(int empresa, const Ncalculosaldoger_u::TnPlanosGer& planos) {
  std::vector<int> r(planos.Contas.size());
  // Start from the nature carried by the chart item, then let the account's own one replace it;
  // own natures of accounts outside this chart are passed over.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = planos.Contas[i].Natureza;
  for (const Nctbsfuncoes_u::TNaturezaPropria& p : Nctbsfuncoes_u::NaturezasProprias(empresa)) {
    auto it = planos.IndiceConta.find(p.Conta);
    if (it != planos.IndiceConta.end()) r[std::size_t(it->second)] = p.Natureza;
  }
  return r;
}

// Months since year 0: the distance between two months.
int IndiceMes(TDateTime d) { return YearOf(d) * 12 + MonthOf(d) - 1; }

}  // namespace

double PercentualRealizado(double orcado, double realizado) {
  // Budget 200 and actual 150 give 75. Budget 0 and actual 50 give 100, and an actual of 0 or
  // below gives 0 whatever the budget, so there is no division by zero.
  if (orcado > 0 && realizado > 0) return Nutil::RoundValor(realizado / orcado * 100.0, 2);
  if (realizado > 0) return 100;
  return 0;
}

TnResultadoOrcamento CalcularOrcamento(const TnConfigOrcamento& cfg) {
  TnResultadoOrcamento res;
  const int empresa = cfg.CodigoEmpresa;

  // ---- chart and selection (accounts; centres for management accounts)
  Ncalculosaldoger_u::TnPlanosGer planos = Ncalculosaldoger_u::CarregarPlanosGer(
      empresa, cfg.Idioma, cfg.ContaCtb, cfg.ClassifConta, cfg.Gerencial ? cfg.CodigoCentroCusto : "",
      cfg.Gerencial ? cfg.ClassifCentro : "");
  // Consultas is kept by hand: a statement added to this function needs its own increment.
  res.Consultas += planos.Consultas;
  std::vector<TnItemGer>& contas = planos.Contas;
  const std::vector<int> natureza = NaturezasProprias(empresa, planos);
  ++res.Consultas;
  if (cfg.Gerencial && !cfg.GruposCentro.empty())
    for (TnItemGer& c : planos.Centros) {
      // The group filter only narrows: an item the interval already left out stays out, and
      // synthetic items keep their flag. It has to run before analiticaSelecionada is first
      // called, which reads these flags.
      if (c.Tipo != 2 || !c.Selecionado) continue;
      c.Selecionado = Nrwutilapp::NosGruposClassif(cfg.GruposCentro, c.Classif);
    }
  if (!cfg.GruposConta.empty())
    for (TnItemGer& c : contas)
      if (c.Tipo == 2 && c.Selecionado) c.Selecionado = Nrwutilapp::NosGruposClassif(cfg.GruposConta, c.Classif);

  // Accounts whose movement counts without a budget.
  std::vector<bool> elegivel(contas.size(), false);
  if (cfg.Gerencial) {
    auto ds = Nutildb::Query("select CONTACTB from PLESPECCENCUS where CODIGOEMPRESA = :pCodigoEmpresa",
                             Variant(empresa));
    ++res.Consultas;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      auto it = planos.IndiceConta.find(ds->Fields(0)->AsLargeInt());
      if (it != planos.IndiceConta.end()) elegivel[std::size_t(it->second)] = true;
    }
  } else {
    const std::array<bool, 10> resultado = GruposResultado(empresa);
    ++res.Consultas;
    for (std::size_t i = 0; i < contas.size(); ++i)
      elegivel[i] = resultado[std::size_t(Nctbsfuncoes_u::GrupoClassificacao(contas[i].Classif))];
  }
  // Writes indice only when it returns true, so callers that leave their index uninitialised must
  // test the result before using it.
  auto analiticaSelecionada = [&](int64_t conta, int& indice) {
    auto it = planos.IndiceConta.find(conta);
    if (it == planos.IndiceConta.end()) return false;
    const TnItemGer& c = contas[std::size_t(it->second)];
    if (c.Tipo != 2 || !c.Selecionado) return false;
    indice = it->second;
    return true;
  };

  // ---- converting currency
  const bool converter = cfg.CodigoMoeda != 0 && Nutilmoeda_u::PrecisaConverter(cfg.CodigoMoeda);

  // ---- budget: one statement, summed per type, branch, account (and centre) and month
  const TDateTime orcIni = StartOfTheMonth(cfg.OrcadoInicial);
  // A last month before the first is taken as the first, so the range holds at least one month.
  // From 10 March to 5 May the bounds are 1 March and 31 May, and month by month that makes 3
  // ranks.
  const TDateTime orcFim = std::floor(EndOfTheMonth(std::max(cfg.OrcadoFinal, cfg.OrcadoInicial)));
  // Month by month: every amount goes to the rank of its month.
  const int meses = cfg.PorMes ? IndiceMes(orcFim) - IndiceMes(orcIni) + 1 : 1;
  res.Meses = meses;
  const std::string tabela = cfg.Gerencial ? "ORCAMENTOGER" : "ORCAMENTOCTB";
  const std::string centro = cfg.Gerencial ? ", CODIGOCENTROCUSTO" : "";
  // The centre column, when present, sits before the sum: the sum is field 4 without it and field
  // 5 with it. The reading loop relies on this order.
  std::string sql = "select CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA" + centro +
                    ", sum(" + Nutildb::ValorSql("VALORORCADO") + ") from " + tabela +
                    " where CODIGOEMPRESA = :pCodigoEmpresa and COMPETENCIA >= :pInicio and COMPETENCIA <= :pFim";
  sql += Nutilinclusao::FilterInterval({"CODIGOTIPOORCAM"}, cfg.Tipos, {1}, true);
  sql += Nutilinclusao::FilterInterval({"CODIGOESTAB"}, cfg.CodigoEstab, {1}, true);
  sql += " group by CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA" + centro;
  auto orc = Nutildb::Query(sql, VarArrayOf({Variant(empresa), Variant::Date(orcIni), Variant::Date(orcFim)}));
  ++res.Consultas;

  // month rank -> type -> account index -> branch -> amounts
  std::vector<std::map<int, std::map<int, TPorFilial>>> valores(static_cast<std::size_t>(meses));
  std::set<int> tipos;
  std::set<int> orcadas;  // accounts with a budget
  {
    bool todosCentros = true;
    const std::vector<int64_t> centros = planos.CentrosSelecionados(&todosCentros);
    const std::unordered_set<int64_t> centrosSel(centros.begin(), centros.end());
    for (orc->First(); !orc->Eof(); orc->Next()) {
      int ix;
      if (!analiticaSelecionada(orc->Fields(2)->AsLargeInt(), ix)) continue;
      if (cfg.Gerencial && !todosCentros && !centrosSel.count(orc->Fields(4)->AsLargeInt())) continue;
      double v = orc->Fields(cfg.Gerencial ? 5 : 4)->AsFloat();
      // Converting before Centavos means rounding to cents happens on the converted amount.
      // Keeping COMPETENCIA in the grouping is what lets each row take its own month's rate, even
      // when months are not listed apart.
      if (converter) {
        const Nutilmoeda_u::TnUtilCotacao& cot = Nutilcotacao_u::ControleCotacao().DadosCotacao(
            cfg.CodigoMoeda, std::floor(EndOfTheMonth(orc->Fields(3)->AsDateTime())));
        if (cot.Desatualizada()) res.CotacaoDesatualizada = true;
        v = cot.ConverterValorEmMoeda(v);
      }
      const int tipo = orc->Fields(0)->AsInteger();
      // Type and account are noted even when the sum is zero: a zero budget row still brings its
      // type into the result and lets the account's movement show.
      tipos.insert(tipo);
      orcadas.insert(ix);
      // With a first budget month of March, a May row gets rank 2. The range test below keeps the
      // rank valid as an index into valores.
      const int mes = cfg.PorMes ? IndiceMes(orc->Fields(3)->AsDateTime()) - IndiceMes(orcIni) : 0;
      if (mes < 0 || mes >= meses) continue;
      // Management rows of several centres fall on the same branch here and add up.
      valores[std::size_t(mes)][tipo][ix][orc->Fields(1)->AsInteger()].Orcado += Centavos(v);
    }
  }
  orc.reset();
  {
    // One type named is listed even when nothing of it is budgeted.
    const std::string t = Trim(cfg.Tipos);
    // Digits only, and at most 9 of them, so std::stoi cannot overflow an int. Texts such as "1;3"
    // or "1-2" fail the test and leave just the types found in the budget.
    bool numero = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos && t.size() < 10;
    if (numero) tipos.insert(std::stoi(t));
  }
  // Without a type there is nothing to file the movement under, so the engine is not run; Meses
  // and Consultas are already filled in.
  if (tipos.empty()) return res;

  // ---- actual: the period's movement of the accounts that may show
  std::vector<int64_t> contasReal;
  // The same choice as contasReal, by chart index, so somarReal can test an account without
  // searching the list.
  std::vector<bool> comReal(contas.size(), false);
  for (std::size_t i = 0; i < contas.size(); ++i)
    if (contas[i].Tipo == 2 && contas[i].Selecionado && (elegivel[i] || orcadas.count(int(i)))) {
      contasReal.push_back(contas[i].Codigo);
      comReal[i] = true;
    }
  Ncalculosaldoctb_u::TnConfigSaldo base;
  base.CodigoEmpresa = empresa;
  base.TemDataInicial = true;
  base.DataInicial = std::floor(cfg.RealizadoInicial);
  base.TemDataFinal = true;
  // Month by month with 3 budget months and an actual period from 15 January, the end is cut to 31
  // March at the latest.
  base.DataFinal = std::floor(cfg.RealizadoFinal);
  // Month by month the actual months match the budget months: none past
  // the last of them.
  if (cfg.PorMes)
    base.DataFinal = std::min(base.DataFinal, std::floor(EndOfTheMonth(IncMonth(StartOfTheMonth(cfg.RealizadoInicial), meses - 1))));
  base.PorMes = cfg.PorMes;
  base.CodigoEstab = cfg.CodigoEstab;
  base.ConsiderarFiltroLctoCtb = cfg.ConsiderarFiltroLctoCtb;
  base.CodigoMoeda = cfg.CodigoMoeda;
  // Asked for whatever cfg.PorFilial says: amounts are stored per branch and the company row is
  // their sum.
  base.PorFilial = true;
  base.RestringirContas = true;
  base.Contas = contasReal;
  // account index -> (month rank, branch) -> actual (cents, debit positive)
  std::unordered_map<int, std::map<std::pair<int, int>, int64_t>> real;
  // Actual months are ranked from their own first month, not the budget's. A budget of January to
  // March can thus be set against the same months of another year: February is rank 1 on both
  // sides.
  const int primeiroMesReal = IndiceMes(cfg.RealizadoInicial);
  // The engines may hand back the other side of an entry too: only the
  // accounts asked count.
  auto somarReal = [&](int64_t conta, int filial, int32_t dia, int64_t deb, int64_t cred) {
    int ix;
    if (!analiticaSelecionada(conta, ix) || !comReal[std::size_t(ix)]) return;
    const int mes = cfg.PorMes ? IndiceMes(TDateTime(dia)) - primeiroMesReal : 0;
    if (mes < 0 || mes >= meses) return;
    real[ix][{mes, filial}] += deb - cred;
  };
  if (cfg.Gerencial) {
    Ncalculosaldoger_u::TnConfigSaldoGer g;
    // Takes a copy of base, so the common settings must be complete before this point.
    g.Base = base;
    g.PorFilial = true;
    g.PorMes = cfg.PorMes;
    // The actual is the period's movement: the parts before it are not read.
    g.SomenteMovimento = true;
    // The account restriction is set after the selection is applied, so contasReal has the last
    // word on which accounts are asked.
    Ncalculosaldoger_u::AplicarSelecao(planos, g);
    g.Base.ExcluirOrigemLcto = Ncalculosaldoctb_u::kOrigemEncerramento;
    g.RestringirContas = true;
    g.Contas = contasReal;
    const Ncalculosaldoger_u::TnResultadoSaldoGer r = Ncalculosaldoger_u::CalcularSaldosGer(g);
    res.Consultas += r.Consultas;
    res.CotacaoDesatualizada = res.CotacaoDesatualizada || r.CotacaoDesatualizada;
    res.ImplantadoSemMoeda = r.ImplantadoSemMoeda;
    for (const auto& m : r.Movimentos) somarReal(m.Conta, m.Filial, m.Dia, m.Debito, m.Credito);
  } else {
    base.MovimentoSemEncerramento = true;
    const Ncalculosaldoctb_u::TnResultadoSaldo r = Ncalculosaldoctb_u::CalcularSaldos(base);
    res.Consultas += r.Consultas;
    res.CotacaoDesatualizada = res.CotacaoDesatualizada || r.CotacaoDesatualizada;
    res.ImplantadoSemMoeda = r.ImplantadoSemMoeda;
    for (const auto& m : r.Movimentos) somarReal(m.Conta, m.Filial, m.Dia, m.Debito, m.Credito);
    // Closing entries are taken back out by adding them with both signs turned. Revenue credited
    // 1000 and closed by a debit of 1000 nets to 0 in the movement; removing the closing gives
    // -1000, which a credit nature of -1 turns into 1000.
    for (const auto& m : r.Encerramentos) somarReal(m.Conta, m.Filial, m.Dia, -m.Debito, -m.Credito);
  }
  for (auto& [ix, porFilial] : real) {
    const int nat = natureza[std::size_t(ix)];
    for (auto& [mesFilial, v] : porFilial) {
      // Movement that nets to zero creates no entry. The rest carries no budget type of its own,
      // so it is repeated under each type and must not be summed across types.
      if (v == 0) continue;
      for (int tipo : tipos) valores[std::size_t(mesFilial.first)][tipo][ix][mesFilial.second].Realizado += v * nat;
    }
  }
  // Accumulated: each month carries the months before it.
  if (cfg.Acumulado)
    for (std::size_t m = 1; m < valores.size(); ++m)
      for (const auto& [tipo, porConta] : valores[m - 1])
        for (const auto& [ix, porFilial] : porConta)
          for (const auto& [f, s] : porFilial) valores[m][tipo][ix][f] += s;

  // ---- branch nicknames
  TnApelidoEstab apelidos;
  if (cfg.PorFilial) {
    apelidos.Refresh(empresa);
    ++res.Consultas;
  }

  // ---- rows, month by month, type by type, in chart order
  for (int mes = 0; mes < meses; ++mes) {
    for (int tipo : tipos) {
      // A type with no amounts in this month gets an empty map here and so gives no rows.
      std::map<int, TPorFilial>& porConta = valores[std::size_t(mes)][tipo];
      // Sums up the tree: a synthetic account carries its subtree, each
      // account's amounts turned to the synthetic account's nature (a
      // debit-nature deduction lowers its credit-nature revenue group).
      std::map<int, TPorFilial> somas;
      for (const auto& [ix, porFilial] : porConta) {
        // An account whose branches are all zero is dropped before it reaches its parents, so it
        // cannot bring up an empty synthetic row. Amounts that merely cancel out, between branches
        // or under a parent, still give a row showing zero.
        bool algum = false;
        for (const auto& [f, s] : porFilial) algum = algum || s.Orcado != 0 || s.Realizado != 0;
        if (!algum) continue;
        // The walk starts at the account itself, where the sign is 1, and ends when the parent
        // index is negative.
        for (int a = ix; a >= 0; a = contas[std::size_t(a)].Pai) {
          // Under a credit group (-1), sales of nature -1 give sign 1 and a deduction of nature 1
          // gives sign -1: sales of 1000 and a deduction of 300 make 700.
          const int64_t sinal = natureza[std::size_t(ix)] * natureza[std::size_t(a)];
          for (const auto& [f, s] : porFilial) {
            TSoma& t = somas[a][f];
            t.Orcado += s.Orcado * sinal;
            t.Realizado += s.Realizado * sinal;
          }
        }
      }
      // Ordered by account index, which puts the rows in the order of planos.Contas.
      for (const auto& [ix, porFilial] : somas) {
        const TnItemGer& c = contas[std::size_t(ix)];
        TnLinhaOrcamento l;
        l.TipoOrcamento = tipo;
        l.Mes = mes;
        l.Id = ix + 1;
        l.Conta = c.Codigo;
        l.TipoConta = c.Tipo;
        l.Classif = c.Classif;
        l.Descr = c.Descr;
        // The balance is subtracted in cents before the division. Budget 100000 and actual 75000
        // cents give 1000.00, 750.00, a balance of -250.00 and 75 percent.
        auto valoresLinha = [](TnLinhaOrcamento& x, const TSoma& s) {
          x.Orcado = double(s.Orcado) / 100.0;
          x.Realizado = double(s.Realizado) / 100.0;
          x.Saldo = double(s.Realizado - s.Orcado) / 100.0;
          x.Percentual = PercentualRealizado(x.Orcado, x.Realizado);
        };
        TSoma total;
        int filiais = 0;
        for (const auto& [f, s] : porFilial) {
          total += s;
          // The same test decides which branch rows are written below; the two must stay alike for
          // QtdFiliais to match the rows that follow.
          if (s.Orcado != 0 || s.Realizado != 0) ++filiais;
        }
        valoresLinha(l, total);
        l.QtdFiliais = cfg.PorFilial ? filiais : 0;
        res.Linhas.push_back(l);
        if (!cfg.PorFilial) continue;
        for (const auto& [f, s] : porFilial) {
          if (s.Orcado == 0 && s.Realizado == 0) continue;
          // Copied from the company row so that Id, type, month and account agree; only the branch
          // fields and the amounts are replaced.
          TnLinhaOrcamento b = l;
          b.Filial = f;
          b.Apelido = apelidos.PegarApelidoEstab(f);
          b.QtdFiliais = 0;
          valoresLinha(b, s);
          res.Linhas.push_back(b);
        }
      }
    }
  }
  return res;
}

}  // namespace Ncalculoorcamento_u
}  // namespace nrw
