#include "host/providers/calculosaldoger.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

#include "host/books/moeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"

namespace nrw {
namespace Ncalculosaldoger_u {

using namespace Ncalculosaldoctb_u;

namespace {

// The debit or credit sum of an account and cost centre, checked where it is read.
int64_t SomaEmCentavos(double v, const char* tabela, int64_t conta, int64_t centro, const char* coluna) {
  return ValorEmCentavos(v, [&] {
    return std::string(tabela) + ", conta " + std::to_string(conta) + ", centro de custo " + std::to_string(centro) +
           ", soma de " + coluna;
  });
}

std::vector<int64_t> Ordenados(std::vector<int64_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::string Lista(const std::vector<int64_t>& v) {
  std::string s;
  for (int64_t c : v) s += (s.empty() ? "" : ", ") + std::to_string(c);
  return s;
}

// The values of a statement whose markers are among the company, the
// period's ends and the dates of `datas` (named in upper case).
Variant Valores(const std::string& sql, const TnConfigSaldo& c, const std::map<std::string, TDateTime>& datas) {
  ParsedSQL p = ParseMarkers(sql, false);
  VariantArray valores;
  for (const std::string& n : p.Names) {
    const std::string u = UpperCase(n);
    auto d = datas.find(u);
    if (u == "PCODIGOEMPRESA") valores.push_back(Variant(c.CodigoEmpresa));
    else if (u == "PDATAINICIAL") valores.push_back(Variant::Date(DateOf(c.DataInicial)));
    else if (u == "PDATAFINAL") valores.push_back(Variant::Date(DateOf(c.DataFinal)));
    else if (d != datas.end()) valores.push_back(Variant::Date(DateOf(d->second)));
    else throw Exception("Marcador :" + n + " sem valor.");
  }
  return Variant(std::move(valores));
}

std::unique_ptr<TnClientDataSet> Consultar(const std::string& sql, const TnConfigSaldo& c,
                                           const std::map<std::string, TDateTime>& datas = {}) {
  return Nutildb::Query(sql, Valores(sql, c, datas));
}

// The same statement's rows handed one by one to `linha`, read in place:
// the grouped amounts are summed as they come, with no table between.
void LerLinhasDe(const std::string& sql, const TnConfigSaldo& c, const std::map<std::string, TDateTime>& datas,
                 const std::function<void(const TnLinhaLida&)>& linha) {
  LerLinhas(*nDMConexao::Connection(), sql, Valores(sql, c, datas), linha);
}

// Sums keyed rows: each key's amounts are added as the rows come (a key
// seen before found by its hash) and, at the end, the keys are put in
// ascending order, each once with its sum (what a map keyed the same way
// gives, without a tree node per key). The rows of the stored monthly sums
// repeat each key once a month and branch: sorting the keys alone costs a
// fraction of sorting every row.
template <class TChave, class TValor> class TSomasOrdenadas {
public:
  void Somar(const TChave& chave, const TValor& valor) {
    auto [it, nova] = FIndice.try_emplace(chave, FLinhas.size());
    if (nova) FLinhas.emplace_back(chave, valor);
    else FLinhas[it->second].second += valor;
  }
  // Each key once, in ascending order, with its summed amount.
  template <class F> void Percorrer(F&& f) {
    std::sort(FLinhas.begin(), FLinhas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [chave, soma] : FLinhas) f(chave, soma);
  }

private:
  // The fields of a key (whole numbers) mixed into one hash.
  struct THash {
    std::size_t operator()(const TChave& k) const noexcept {
      std::size_t h = 0;
      std::apply([&](const auto&... campo) { ((h = (h ^ std::size_t(campo)) * 0x9E3779B97F4A7C15ull), ...); }, k);
      return h ^ (h >> 29);
    }
  };
  std::vector<std::pair<TChave, TValor>> FLinhas;
  std::unordered_map<TChave, std::size_t, THash> FIndice;
};

// Debit and credit added side by side.
struct TDebCred {
  int64_t Deb = 0, Cred = 0;
  TDebCred& operator+=(const TDebCred& o) {
    Deb += o.Deb;
    Cred += o.Cred;
    return *this;
  }
};

// True when the origin text names the opening balances' pseudo-origin "SI"
// (or names no entry origin at all).
// Each account and cost centre's figures as a report prints them: its
// balance before the period, its debits and credits over it and its balance
// at the end, within what an amount column holds, or the run is refused
// naming the account and the centre.
void ConferirSomas(const TnResultadoSaldoGer& r, int empresa) {
  std::map<std::pair<int64_t, int64_t>, TFigurasConta> totais;
  auto onde = [&](const std::pair<int64_t, int64_t>& k, const char* figura) {
    return [=] {
      return "lançamentos gerenciais (LCTOGER, VALORLCTOGER) da empresa " + std::to_string(empresa) + ", conta " +
             std::to_string(k.first) + ", centro de custo " + std::to_string(k.second) + ", " + figura;
    };
  };
  for (const TnSaldoAnteriorGer& a : r.Anteriores) {
    const std::pair<int64_t, int64_t> k{a.Conta, a.Centro};
    SomarCentavos(totais[k].Ant, a.Saldo, onde(k, "saldo anterior"));
  }
  for (const TnMovimentoGer& m : r.Movimentos) {
    const std::pair<int64_t, int64_t> k{m.Conta, m.Centro};
    TFigurasConta& t = totais[k];
    SomarCentavos(t.Deb, m.Debito, onde(k, "débitos do período"));
    SomarCentavos(t.Cred, m.Credito, onde(k, "créditos do período"));
  }
  for (const auto& [k, t] : totais)
    ConferirFiguras(t, [&](const char* figura) { return onde(k, figura); });
}

bool AdmiteImplantados(const std::string& filtro) {
  if (CondicaoOrigens(filtro, "X", nullptr).empty()) return true;
  for (const std::string& o : Nutil::StrToStrArray(filtro, ";"))
    if (SameText(Trim(StringReplaceAll(o, "'", "")), "SI")) return true;
  return false;
}

}  // namespace

namespace {

// The account and centre lists of the selection on a table with the columns
// CONTACTB and CODIGOCENTROCUSTO (alias `t`).
std::string CondicaoListas(const TnConfigSaldoGer& cfg, const std::string& t) {
  std::string s;
  if (cfg.RestringirContas) s += cfg.Contas.empty() ? " and 1 = 0" : " and " + t + ".CONTACTB in (" + Lista(cfg.Contas) + ")";
  if (cfg.RestringirCentros)
    s += cfg.Centros.empty() ? " and 1 = 0" : " and " + t + ".CODIGOCENTROCUSTO in (" + Lista(cfg.Centros) + ")";
  return s;
}

}  // namespace

bool PrecisaLancamentos(const TnConfigSaldoGer& cfg) {
  const TnConfigSaldo& c = cfg.Base;
  bool filtro = false;
  if (c.ConsiderarFiltroLctoCtb) filtro = Nctbsfuncoes_u::LerFiltroLctoCtb().Configurado;
  return cfg.PorFilial || !Trim(c.CodigoEstab).empty() || !CondicaoOrigens(c.FiltroOrigemLcto, "X", nullptr).empty() ||
         c.TipoSaldoCtb == 1 || filtro;
}

std::string CondicaoPartes(const TnConfigSaldoGer& cfg, const std::string& g, const std::string& l) {
  std::string s;
  if (PrecisaLancamentos(cfg)) {
    TnConfigSaldo base = cfg.Base;
    base.CodigoHistCtb.clear();
    s += CondicaoLancamentos(base, {l + ".DATALCTOCTB", l + ".CODIGOESTAB", l + ".CODIGOHISTCTB", l + ".CODIGOORIGLCTOCTB"},
                             false);
  }
  return s + CondicaoListas(cfg, g);
}

namespace {

std::vector<Nctbsfuncoes_u::TnFaixa> Faixas(const std::string& texto, const char* parametro) {
  try {
    return Nctbsfuncoes_u::LerIntervaloNumerico(texto);
  } catch (const EConvertError& e) {
    throw Exception(Format(Zhconsts::nCtbSDPIntervaloInvalido, {Variant(parametro), Variant(e.GetMessage())}));
  }
}

std::string SemPontoFinal(std::string s) {
  s = Trim(s);
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Sorts the items by classification, links each to its nearest synthetic
// item above and marks the selection.
void Organizar(std::vector<TnItemGer>& itens, std::unordered_map<int64_t, int>& indice, const std::string& texto,
               const char* parametro, const std::string& raizTexto) {
  // Classification order ("2" before "10"): the items under one item stay together after it.
  std::vector<std::string> chaves(itens.size());
  for (std::size_t i = 0; i < itens.size(); ++i) chaves[i] = Nctbsfuncoes_u::ChaveOrdemClassif(itens[i].Classif);
  std::vector<std::size_t> ordem(itens.size());
  for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
  std::sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(chaves[a], itens[a].Tipo, itens[a].Codigo) < std::tie(chaves[b], itens[b].Tipo, itens[b].Codigo);
  });
  std::vector<TnItemGer> ordenados;
  ordenados.reserve(itens.size());
  for (std::size_t i : ordem) ordenados.push_back(std::move(itens[i]));
  itens = std::move(ordenados);
  const auto faixas = Faixas(texto, parametro);
  const std::string raiz = SemPontoFinal(raizTexto);
  std::vector<int> pilha;
  // The nearest chosen synthetic item above (by code), as a stack of flags.
  std::vector<bool> escolhidoAcima;
  for (int i = 0; i < int(itens.size()); ++i) {
    TnItemGer& it = itens[std::size_t(i)];
    while (!pilha.empty() && !Nctbsfuncoes_u::ClassifSubordinada(it.Classif, itens[std::size_t(pilha.back())].Classif)) {
      pilha.pop_back();
      escolhidoAcima.pop_back();
    }
    it.Pai = pilha.empty() ? -1 : pilha.back();
    const bool acima = !escolhidoAcima.empty() && escolhidoAcima.back();
    const bool escolhido = faixas.empty() || acima || Nctbsfuncoes_u::FaixaContem(faixas, it.Codigo);
    it.Selecionado = escolhido && (raiz.empty() || Nctbsfuncoes_u::ClassifSubordinada(it.Classif, raiz));
    if (it.Tipo == 1) {
      pilha.push_back(i);
      escolhidoAcima.push_back(escolhido && !faixas.empty());
    }
    indice[it.Codigo] = i;
  }
  // A synthetic item above a selected one is within the selection too.
  for (int i = int(itens.size()) - 1; i >= 0; --i)
    if (itens[std::size_t(i)].Selecionado && itens[std::size_t(i)].Pai >= 0)
      itens[std::size_t(itens[std::size_t(i)].Pai)].Selecionado = true;
}

std::vector<int64_t> Selecionados(const std::vector<TnItemGer>& itens, bool* todos) {
  std::vector<int64_t> v;
  std::size_t analiticos = 0;
  for (const TnItemGer& it : itens) {
    if (it.Tipo == 1) continue;
    ++analiticos;
    if (it.Selecionado) v.push_back(it.Codigo);
  }
  if (todos) *todos = v.size() == analiticos;
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

std::vector<int64_t> TnPlanosGer::ContasSelecionadas(bool* todas) const { return Selecionados(Contas, todas); }
std::vector<int64_t> TnPlanosGer::CentrosSelecionados(bool* todos) const { return Selecionados(Centros, todos); }

TnPlanosGer CarregarPlanosGer(int empresa, int idioma, const std::string& contas, const std::string& classifConta,
                              const std::string& centros, const std::string& classifCentro) {
  TnPlanosGer p;
  auto plano = Ncalculosaldoctb_u::ConsultarPlano(empresa, idioma);
  const std::array<int, 10> naturezas = Nctbsfuncoes_u::NaturezasGrupos(empresa);
  for (plano->First(); !plano->Eof(); plano->Next()) {
    TnItemGer it;
    it.Codigo = plano->Fields(0)->AsLargeInt();
    it.Classif = Trim(plano->Fields(1)->AsString());
    it.Descr = plano->Fields(2)->AsString();
    it.Tipo = plano->Fields(3)->AsInteger() == 1 ? 1 : 2;
    it.Natureza = naturezas[Nctbsfuncoes_u::GrupoClassificacao(it.Classif)];
    p.Contas.push_back(std::move(it));
  }
  auto centro = Nutildb::Query(
      "select C.CODIGOCENTROCUSTO, C.CLASSIFCENTROCUSTO, C.DESCRCENTROCUSTO, C.TIPOCENTROCUSTO, C.NATUREZA, G.NATURGRUPO1, "
      "G.NATURGRUPO2, G.NATURGRUPO3, G.NATURGRUPO4, G.NATURGRUPO5, G.NATURGRUPO6, G.NATURGRUPO7, G.NATURGRUPO8, "
      "G.NATURGRUPO9 from CENTROCUSTO C left join CFGCENTROCUSTO G on G.CODIGOEMPRESA = C.CODIGOEMPRESA "
      "where C.CODIGOEMPRESA = :pCodigoEmpresa",
      Variant(empresa));
  p.Consultas = 3;
  for (centro->First(); !centro->Eof(); centro->Next()) {
    TnItemGer it;
    it.Codigo = centro->Fields(0)->AsLargeInt();
    it.Classif = Trim(centro->Fields(1)->AsString());
    it.Descr = centro->Fields(2)->AsString();
    it.Tipo = centro->Fields(3)->AsInteger() == 1 ? 1 : 2;
    const int grupo = Nctbsfuncoes_u::GrupoClassificacao(it.Classif);
    TField* fGrupo = centro->Fields(4 + grupo);
    const int propria = centro->Fields(4)->IsNull() ? 0 : centro->Fields(4)->AsInteger();
    if (!fGrupo->IsNull() && fGrupo->AsInteger() != 0) it.Natureza = fGrupo->AsInteger() < 0 ? -1 : 1;
    else it.Natureza = propria < 0 ? -1 : 1;
    p.Centros.push_back(std::move(it));
  }
  Organizar(p.Contas, p.IndiceConta, contas, "pContaCtb", classifConta);
  Organizar(p.Centros, p.IndiceCentro, centros, "pCodigoCentroCusto", classifCentro);
  return p;
}

namespace {

// Whether the monthly sums can give the parts' amounts: in reais, with a
// period (a part without a date counts only in a run without one), and no
// condition on the parts' entries beyond their branch.
bool SomasServem(const TnConfigSaldoGer& cfg, TnModoValor modo, bool lctos) {
  const TnConfigSaldo& c = cfg.Base;
  if (!cfg.UsarSomasMensais || modo != TnModoValor::Reais || (!c.TemDataInicial && !c.TemDataFinal)) return false;
  if (!CondicaoOrigens(c.FiltroOrigemLcto, "X", nullptr).empty() || c.TipoSaldoCtb == 1) return false;
  if (c.ConsiderarFiltroLctoCtb && Nctbsfuncoes_u::LerFiltroLctoCtb().Configurado) return false;
  if (lctos && !CondicaoOrigensExcluidas(c.ExcluirOrigemLcto, "X", nullptr, nullptr).empty()) return false;
  return nDMConexao::Connection()->TableExists("SALDOGERMENSAL");
}

constexpr int kTodosOsMesesGer = 999912;
int AnoMes(TDateTime d) {
  int y, m, dd;
  DecodeDate(d, y, m, dd);
  return y * 100 + m;
}

// The parts' amounts in reais, with whole months from the monthly sums (one
// statement) and the other days from the parts (another): the balance
// before the period (PER 0, K 0) and the period's movement (PER 1, K 1).
// `cond` and `juncao` are the parts' conditions and the join to their
// entries.
void LerComSomas(const TnConfigSaldoGer& cfg, bool lctos, const std::string& cond, const std::string& juncao,
                 TnResultadoSaldoGer& r) {
  const TnConfigSaldo& c = cfg.Base;
  struct TMeses {
    int De, Ate, K;  // yyyymm; De 0: from the first; Ate kTodosOsMesesGer: to the last
  };
  struct TDias {
    bool TemDe;
    TDateTime De;
    bool TemAte;
    TDateTime Ate;
    int K;
  };
  std::vector<TMeses> meses;
  std::vector<TDias> dias;
  // A range of days split into its whole months and the days around them.
  auto faixa = [&](int k, bool temDe, TDateTime de, bool temAte, TDateTime ate) {
    de = DateOf(de);
    ate = DateOf(ate);
    // The first day of the first whole month and the day after the last one.
    const TDateTime inicio = !temDe ? 0 : (de == DateOf(StartOfTheMonth(de)) ? de : DateOf(IncMonth(StartOfTheMonth(de), 1)));
    const TDateTime limite = !temAte ? 0 : (ate == DateOf(EndOfTheMonth(ate)) ? ate + 1 : DateOf(StartOfTheMonth(ate)));
    if (temDe && temAte && inicio >= limite) {
      dias.push_back({true, de, true, ate, k});
      return;
    }
    meses.push_back({temDe ? AnoMes(inicio) : 0, temAte ? AnoMes(limite - 1) : kTodosOsMesesGer, k});
    if (temDe && de < inicio) dias.push_back({true, de, true, inicio - 1, k});
    if (temAte && limite <= ate) dias.push_back({true, limite, true, ate, k});
  };
  if (c.TemDataInicial) faixa(0, false, 0, true, c.DataInicial - 1);
  if (!cfg.SomenteSaldoAnterior) {
    if (cfg.PorDia) dias.push_back({c.TemDataInicial, c.DataInicial, c.TemDataFinal, c.DataFinal, 1});
    else faixa(1, c.TemDataInicial, c.DataInicial, c.TemDataFinal, c.DataFinal);
  }

  std::map<std::string, TDateTime> datas;
  auto data = [&](TDateTime d) {
    const std::string nome = "pDataGer" + std::to_string(datas.size() + 1);
    datas[UpperCase(nome)] = d;
    return ":" + nome;
  };
  std::string sql;
  auto unir = [&](const std::string& parte) { sql += (sql.empty() ? "select " : " union all select ") + parte; };
  const std::string filialG = cfg.PorFilial ? "L.CODIGOESTAB" : "0";
  const std::string valor = Nutildb::ValorSql("G.VALORLCTOGER");
  for (const TDias& d : dias) {
    const bool comDia = d.K == 1 && (cfg.PorDia || cfg.PorMes);
    unir("G.CONTACTB, G.CODIGOCENTROCUSTO, " + filialG + " as FILIAL, " + (comDia ? "G.DATALCTOCTB" : "cast(null as date)") +
         " as DIA, 0 as MES, " + std::to_string(d.K) +
         " as PER, sum(case when G.NATURLCTOCTB = 1 then " + valor + " else 0 end) as DEB, "
         "sum(case when G.NATURLCTOCTB = 1 then 0 else " + valor + " end) as CRED from LCTOGER G" + juncao +
         " where G.CODIGOEMPRESA = :pCodigoEmpresa and G.CONTACTB is not null and G.CODIGOCENTROCUSTO is not null" +
         (d.TemDe ? " and G.DATALCTOCTB >= " + data(d.De) : std::string()) +
         (d.TemAte ? " and G.DATALCTOCTB <= " + data(d.Ate) : std::string()) + cond + " group by 1, 2, 3, 4, 5, 6");
  }
  // The parts whose entry does not exist (branch -1) count only when the
  // entries are not joined.
  std::string estabM;
  if (lctos) {
    try {
      estabM = " and M.CODIGOESTAB >= 0" + Nutilinclusao::FilterInterval({"M.CODIGOESTAB"}, c.CodigoEstab, {1}, true);
    } catch (const EConvertError& e) {
      throw Exception(e.GetMessage());
    }
  }
  // SQLite cannot seek on the account or centre behind the range of months,
  // so a list there only tests every row, at more cost than testing it here;
  // PostgreSQL tests it in its index scan and sends fewer rows.
  const bool listasNaLeitura = nDMConexao::Connection()->Engine() == "sqlite";
  // Every range of months in one statement over the months from the first
  // to the last of them, each row then given to its range (the rows of a
  // month between two ranges, a month cut by the period, are left out). The
  // rows are read as they are and summed below: a grouping in the statement
  // would sort them, which costs SQLite several times the reading itself.
  std::string sqlMeses;
  if (!meses.empty()) {
    int de = meses.front().De, ate = meses.front().Ate;
    for (const TMeses& m : meses) {
      de = std::min(de, m.De);
      ate = std::max(ate, m.Ate);
    }
    sqlMeses = std::string("select M.CONTACTB, M.CODIGOCENTROCUSTO, M.MESSALDO, M.VALORDEB, M.VALORCRED") +
               (cfg.PorFilial ? ", M.CODIGOESTAB" : "") +
               " from SALDOGERMENSAL M where M.CODIGOEMPRESA = :pCodigoEmpresa" +
               (de > 0 ? " and M.MESSALDO >= " + std::to_string(de) : std::string()) +
               (ate < kTodosOsMesesGer ? " and M.MESSALDO <= " + std::to_string(ate) : std::string()) + estabM +
               (listasNaLeitura ? std::string() : CondicaoListas(cfg, "M"));
    r.UsouSomasMensais = true;
  }
  if (sql.empty() && sqlMeses.empty()) return;

  // The lists tested on each monthly row read.
  std::vector<int64_t> contas, centros;
  if (listasNaLeitura && cfg.RestringirContas) contas = Ordenados(cfg.Contas);
  if (listasNaLeitura && cfg.RestringirCentros) centros = Ordenados(cfg.Centros);
  auto admitida = [&](int64_t conta, int64_t centro) {
    if (listasNaLeitura && cfg.RestringirContas && !std::binary_search(contas.begin(), contas.end(), conta)) return false;
    if (listasNaLeitura && cfg.RestringirCentros && !std::binary_search(centros.begin(), centros.end(), centro))
      return false;
    return true;
  };
  // A movement keeps its day, or with months the first day of its month.
  using TChaveMov = std::tuple<int64_t, int64_t, int, int32_t>;
  using TChaveAnt = std::tuple<int64_t, int64_t, int>;
  TSomasOrdenadas<TChaveMov, TDebCred> mov;
  TSomasOrdenadas<TChaveAnt, int64_t> ant;
  if (!sql.empty()) {
    ++r.Consultas;
    LerLinhasDe(sql, c, datas, [&](const TnLinhaLida& l) {
      const int64_t conta = l.AsLargeInt(0), centro = l.AsLargeInt(1);
      const int filial = l.IsNull(2) ? 0 : l.AsInteger(2);
      const int64_t deb = SomaEmCentavos(l.AsFloat(6), "LCTOGER", conta, centro, "VALORLCTOGER"),
                    cred = SomaEmCentavos(l.AsFloat(7), "LCTOGER", conta, centro, "VALORLCTOGER");
      if (l.AsInteger(5) == 0) {
        ant.Somar({conta, centro, filial}, deb - cred);
        return;
      }
      int32_t dia = 0;
      if (!l.IsNull(3)) {
        const TDateTime d = DateOf(l.AsDateTime(3));
        dia = int32_t(cfg.PorDia ? d : DateOf(StartOfTheMonth(d)));
      }
      mov.Somar({conta, centro, filial, dia}, TDebCred{deb, cred});
    });
  }
  if (!sqlMeses.empty()) {
    ++r.Consultas;
    // The range and the first day of the month yyyymm, for the rows of the
    // same month (they come month after month).
    int ultimoMes = -1;
    const TMeses* faixaDoMes = nullptr;
    int32_t diaDoMes = 0;
    LerLinhasDe(sqlMeses, c, {}, [&](const TnLinhaLida& l) {
      const int mes = l.AsInteger(2);
      if (mes != ultimoMes) {
        ultimoMes = mes;
        faixaDoMes = nullptr;
        for (const TMeses& m : meses)
          if ((m.De == 0 || mes >= m.De) && (m.Ate == kTodosOsMesesGer || mes <= m.Ate)) faixaDoMes = &m;
        diaDoMes = faixaDoMes && faixaDoMes->K == 1 && cfg.PorMes && mes >= 101
                       ? int32_t(EncodeDate(mes / 100, mes % 100, 1))
                       : 0;
      }
      if (!faixaDoMes) return;
      const int64_t conta = l.AsLargeInt(0), centro = l.AsLargeInt(1);
      if (!admitida(conta, centro)) return;
      const int filial = cfg.PorFilial && !l.IsNull(5) ? l.AsInteger(5) : 0;
      const int64_t deb = SomaEmCentavos(l.AsFloat(3), "SALDOGERMENSAL", conta, centro, "VALORDEB"),
                    cred = SomaEmCentavos(l.AsFloat(4), "SALDOGERMENSAL", conta, centro, "VALORCRED");
      if (faixaDoMes->K == 0) ant.Somar({conta, centro, filial}, deb - cred);
      else mov.Somar({conta, centro, filial, diaDoMes}, TDebCred{deb, cred});
    });
  }
  mov.Percorrer([&](const TChaveMov& k, const TDebCred& s) {
    if (s.Deb == 0 && s.Cred == 0) return;
    r.ExisteMovimento = true;
    r.Movimentos.push_back({std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k), s.Deb, s.Cred});
  });
  ant.Percorrer([&](const TChaveAnt& k, int64_t v) {
    r.Anteriores.push_back({std::get<0>(k), std::get<1>(k), std::get<2>(k), v});
  });
}

}  // namespace

void AplicarSelecao(const TnPlanosGer& planos, TnConfigSaldoGer& cfg) {
  bool todas = true, todos = true;
  std::vector<int64_t> contas = planos.ContasSelecionadas(&todas);
  std::vector<int64_t> centros = planos.CentrosSelecionados(&todos);
  cfg.RestringirContas = !todas;
  cfg.Contas = todas ? std::vector<int64_t>{} : std::move(contas);
  cfg.RestringirCentros = !todos;
  cfg.Centros = todos ? std::vector<int64_t>{} : std::move(centros);
}

TnModoValor ModoDasPartes(const TnConfigSaldo& c, int* moedaTaxas) {
  const TnModoValor modo = DecidirModo(c, moedaTaxas);
  if (modo != TnModoValor::FuncionalEmReais) return modo;
  if (moedaTaxas) *moedaTaxas = 0;
  return TnModoValor::Reais;  // the parts are in reais already
}

TnResultadoSaldoGer CalcularSaldosGer(const TnConfigSaldoGer& cfg) {
  const TnConfigSaldo& c = cfg.Base;
  TnResultadoSaldoGer r;
  int moedaTaxas = 0;
  r.Modo = ModoDasPartes(c, &moedaTaxas);
  Nutilmoeda_u::TnTabelaCotacao taxas;
  if (r.Modo != TnModoValor::Reais) {
    taxas.Carregar(moedaTaxas);
    r.MoedaConversao = moedaTaxas;
  }
  const bool funcional = r.Modo == TnModoValor::Funcional;
  const bool converter = r.Modo != TnModoValor::Reais;
  const bool lctos = PrecisaLancamentos(cfg);
  // "ZZ" alone asks only for zeroing entries, which the parts do not have.
  bool soZeramento = false;
  {
    bool zz = false;
    const std::string cond = CondicaoOrigens(c.FiltroOrigemLcto, "X", &zz);
    soZeramento = cond == " and 1 = 0";
  }
  const std::string cond = CondicaoPartes(cfg, "G", "L");
  const std::string juncao =
      lctos ? " join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA and L.CHAVELCTOCTB = G.CHAVELCTOCTB" : "";

  // One grouped statement, one pass over the parts up to the period's end:
  // (account, centre, branch, day, before or within the period) with the
  // debit and credit sums, in reais and, in the functional currency, in that
  // currency where the part has it.
  auto ler = [&](bool periodo, bool anterior) {
    const bool ambos = periodo && anterior;
    const std::string antes = "G.DATALCTOCTB < :pDataInicial";
    const std::string per = ambos ? "case when " + antes + " then 0 else 1 end" : (periodo ? "1" : "0");
    std::string colDia = "cast(null as date)";
    if (converter) colDia = "G.DATALCTOCTB";
    else if (periodo && (cfg.PorDia || cfg.PorMes))
      colDia = ambos ? "case when " + antes + " then null else G.DATALCTOCTB end" : "G.DATALCTOCTB";
    const std::string filial = cfg.PorFilial ? "L.CODIGOESTAB" : "0";
    const std::string reais = funcional ? "case when G.VALORLCTOGERMOEDA is null then " + Nutildb::ValorSql("G.VALORLCTOGER") +
                                              " else 0 end"
                                        : Nutildb::ValorSql("G.VALORLCTOGER");
    const std::string moeda = funcional ? "coalesce(" + Nutildb::ValorSql("G.VALORLCTOGERMOEDA") + ", 0)" : "0";
    std::string sql = "select G.CONTACTB, G.CODIGOCENTROCUSTO, " + filial + " as FILIAL, " + colDia + " as DIA, " + per +
                      " as PER, sum(case when G.NATURLCTOCTB = 1 then " + reais + " else 0 end) as DEB, " +
                      "sum(case when G.NATURLCTOCTB = 1 then 0 else " + reais + " end) as CRED, " +
                      "sum(case when G.NATURLCTOCTB = 1 then " + moeda + " else 0 end) as DEBM, " +
                      "sum(case when G.NATURLCTOCTB = 1 then 0 else " + moeda + " end) as CREDM from LCTOGER G" + juncao +
                      " where G.CODIGOEMPRESA = :pCodigoEmpresa and G.CONTACTB is not null and G.CODIGOCENTROCUSTO is not null";
    if (!periodo) sql += " and " + antes;
    else if (!anterior && c.TemDataInicial) sql += " and G.DATALCTOCTB >= :pDataInicial";
    if (periodo && c.TemDataFinal) sql += " and G.DATALCTOCTB <= :pDataFinal";
    sql += cond + " group by 1, 2, 3, 4, 5";
    ++r.Consultas;
    // Amounts of one side of a row (columns in reais and in the currency),
    // in cents of the chosen currency.
    auto valor = [&](const TnLinhaLida& l, int emReais, int naMoeda, TDateTime d) -> int64_t {
      const int64_t conta = l.AsLargeInt(0), centro = l.AsLargeInt(1);
      int64_t v = SomaEmCentavos(l.AsFloat(naMoeda), "LCTOGER", conta, centro, "VALORLCTOGERMOEDA");
      const double rs = l.AsFloat(emReais);
      if (!converter) return SomaEmCentavos(rs, "LCTOGER", conta, centro, "VALORLCTOGER");
      if (rs != 0)
        v += SomaEmCentavos(taxas.Converter(rs, d, &r.CotacaoDesatualizada), "LCTOGER", conta, centro, "VALORLCTOGER");
      return v;
    };
    LerLinhasDe(sql, c, {}, [&](const TnLinhaLida& l) {
      const TDateTime d = l.IsNull(3) ? 0 : DateOf(l.AsDateTime(3));
      const int64_t deb = valor(l, 5, 7, d), cred = valor(l, 6, 8, d);
      const int filialRow = l.IsNull(2) ? 0 : l.AsInteger(2);
      if (l.AsInteger(4) == 1) {
        if (deb == 0 && cred == 0) return;
        r.ExisteMovimento = true;
        r.Movimentos.push_back(
            {l.AsLargeInt(0), l.AsLargeInt(1), filialRow, cfg.PorDia || cfg.PorMes ? int32_t(d) : 0, deb, cred});
      } else {
        r.Anteriores.push_back({l.AsLargeInt(0), l.AsLargeInt(1), filialRow, deb - cred});
      }
    });
  };
  if (!soZeramento && (!cfg.SomenteSaldoAnterior || c.TemDataInicial)) {
    if (SomasServem(cfg, r.Modo, lctos)) LerComSomas(cfg, lctos, cond, juncao, r);
    else ler(!cfg.SomenteSaldoAnterior, c.TemDataInicial && !cfg.SomenteMovimento);
  }

  // The management opening balances: in reais, or in the currency (its own
  // rows, else the reais converted and flagged).
  if (AdmiteImplantados(c.FiltroOrigemLcto) && (!cfg.SomenteSaldoAnterior || c.TemDataInicial)) {
    const bool naMoeda = converter;
    std::string sql =
        "select S.CODIGOESTAB, S.CONTACTB, S.CODIGOCENTROCUSTO, S.DATASALDO, S.CODIGOMOEDA, S.VALORSALDOGER, S.NATURSALDOGER "
        "from SALDOIMPLANTADOGER S where S.CODIGOEMPRESA = :pCodigoEmpresa and S.CODIGOMOEDA in (0, " +
        std::to_string(Nutilmoeda_u::kMoedaNacional) + (naMoeda ? ", " + std::to_string(moedaTaxas) : "") + ")";
    if (cfg.SomenteSaldoAnterior) sql += " and S.DATASALDO < :pDataInicial";
    else if (c.TemDataFinal) sql += " and S.DATASALDO <= :pDataFinal";
    try {
      sql += Nutilinclusao::FilterInterval({"S.CODIGOESTAB"}, c.CodigoEstab, {1}, true);
    } catch (const EConvertError& e) {
      throw Exception(e.GetMessage());
    }
    sql += CondicaoListas(cfg, "S");
    auto ds = Consultar(sql, c);
    ++r.Consultas;
    Nctbsfuncoes_u::TnFiltroLctoCtb filtro;
    if (c.ConsiderarFiltroLctoCtb) filtro = Nctbsfuncoes_u::LerFiltroLctoCtb();
    struct TValor {
      int64_t Nacional = 0, Moeda = 0;
      bool TemNacional = false, TemMoeda = false;
    };
    std::map<std::tuple<int, int64_t, int64_t, int32_t>, TValor> valores;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      const int32_t dia = int32_t(DateOf(ds->Fields(3)->AsDateTime()));
      if (filtro.Configurado && dia >= filtro.DataInicial && dia <= filtro.DataFinal &&
          std::find(filtro.Origens.begin(), filtro.Origens.end(), "SI") != filtro.Origens.end())
        continue;
      auto implantado = [&] {
        return "saldos implantados gerenciais (SALDOIMPLANTADOGER, VALORSALDOGER) da empresa " +
               std::to_string(c.CodigoEmpresa) + ", conta " + ds->Fields(1)->AsString() + ", centro de custo " +
               ds->Fields(2)->AsString();
      };
      int64_t v = ValorEmCentavos(ds->Fields(5)->AsFloat(), implantado);
      if (ds->Fields(6)->AsInteger() < 0) v = -v;
      TValor& t = valores[{cfg.PorFilial ? ds->Fields(0)->AsInteger() : 0, ds->Fields(1)->AsLargeInt(),
                           ds->Fields(2)->AsLargeInt(), dia}];
      if (naMoeda && ds->Fields(4)->AsInteger() == moedaTaxas) {
        SomarCentavos(t.Moeda, v, implantado);
        t.TemMoeda = true;
      } else {
        SomarCentavos(t.Nacional, v, implantado);
        t.TemNacional = true;
      }
    }
    for (const auto& [chave, t] : valores) {
      const auto [filial, conta, centro, dia] = chave;
      int64_t v;
      if (!naMoeda) {
        v = t.Nacional;
      } else if (t.TemMoeda) {
        v = t.Moeda;
      } else {
        r.ImplantadoSemMoeda = true;
        v = SomaEmCentavos(taxas.Converter(double(t.Nacional) / 100.0, dia, &r.CotacaoDesatualizada),
                           "SALDOIMPLANTADOGER", conta, centro, "VALORSALDOGER");
      }
      if (c.TemDataInicial && dia < int32_t(DateOf(c.DataInicial))) {
        r.Anteriores.push_back({conta, centro, filial, v});
      } else if (v != 0) {
        r.ExisteMovimento = true;
        r.Movimentos.push_back({conta, centro, filial, cfg.PorDia || cfg.PorMes ? dia : 0, v > 0 ? v : 0, v < 0 ? -v : 0});
      }
    }
  }
  ConferirSomas(r, c.CodigoEmpresa);
  return r;
}

}  // namespace Ncalculosaldoger_u
}  // namespace nrw
