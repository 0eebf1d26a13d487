#include "host/providers/calculosaldoctb.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "host/books/moeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/parametrosdp.h"

namespace nrw {
namespace Ncalculosaldoctb_u {

namespace {

// Where a sum of an account was read, as a refusal names it.
std::string OndeConta(const char* origem, int empresa, int64_t conta) {
  return std::string(origem) + " da empresa " + std::to_string(empresa) + ", conta " + std::to_string(conta);
}

// The entries' sum of a debit and credit account pair (either may be absent).
std::string OndePar(int empresa, const TField* deb, const TField* cred) {
  std::string s = "lançamentos contábeis (LCTOCTB, VALORLCTOCTB) da empresa " + std::to_string(empresa);
  if (!deb->IsNull()) s += ", conta " + deb->AsString() + " a débito";
  if (!cred->IsNull()) s += ", conta " + cred->AsString() + " a crédito";
  return s;
}

// Values for the markers of a statement, in the order of their first appearance.
Variant Valores(const std::string& sql, const std::map<std::string, Variant>& valores) {
  ParsedSQL p = ParseMarkers(sql, false);
  VariantArray out;
  for (const std::string& n : p.Names) {
    auto it = valores.find(UpperCase(n));
    if (it == valores.end()) throw Exception("Marcador :" + n + " sem valor.");
    out.push_back(it->second);
  }
  return Variant(std::move(out));
}

// An interval condition; a malformed text names the parameter.
std::string Intervalo(const std::string& coluna, const std::string& texto, const char* parametro) {
  try {
    return Nutilinclusao::FilterInterval({coluna}, texto, {1}, true);
  } catch (const EConvertError& e) {
    throw Exception(Format(Zhconsts::nCtbSDPIntervaloInvalido, {Variant(parametro), Variant(e.GetMessage())}));
  }
}


struct TChave {
  int64_t Conta;
  int Filial;
  int32_t Dia;
  bool operator==(const TChave& o) const { return Conta == o.Conta && Filial == o.Filial && Dia == o.Dia; }
};
struct THashChave {
  std::size_t operator()(const TChave& k) const {
    uint64_t h = uint64_t(k.Conta) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(uint32_t(k.Filial)) << 32 | uint32_t(k.Dia)) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
    return std::size_t(h);
  }
};

struct TSoma {
  int64_t Deb = 0, Cred = 0;
};

class TCalculo {
public:
  explicit TCalculo(const TnConfigSaldo& cfg) : C(cfg) {}
  TnResultadoSaldo Executar();

private:
  const TnConfigSaldo& C;
  TnResultadoSaldo R;
  int MoedaTaxas = 0;
  Nutilmoeda_u::TnTabelaCotacao Taxas;
  Nctbsfuncoes_u::TnFiltroLctoCtb Filtro;
  bool ComZeramento = true;
  std::string CondContasDeb, CondContasCred, CondContasPar, CondContasZPar, CondContasS;
  bool ComConversao() const { return R.Modo != TnModoValor::Reais; }
  bool Funcional() const { return R.Modo == TnModoValor::Funcional || R.Modo == TnModoValor::FuncionalEmReais; }
  bool DiaNoSql() const { return C.PorDia || C.PorMes || ComConversao(); }
  bool DiasOuMeses() const { return C.PorDia || C.PorMes; }
  // Whether the balance before the period is read.
  bool QuerAnterior() const { return C.TemDataInicial && !C.SemSaldoAnterior; }
  int MesFinal = 0;  // the monthly sums are complete up to this month (yyyymm); 0: none
  bool SoEncerramento = false;  // the statement being built reads the closing entries alone
  bool SomasConferem = true;  // the stored sums hold the company's entries (SomasArmazenadasCobrem)

  std::unordered_map<TChave, TSoma, THashChave> Mov;
  std::unordered_map<TChave, int64_t, THashChave> Ant;

  // Which entries a statement reads: the period's, those before it, or
  // both (every entry up to the period's end, read once, its rows told
  // apart by a column K).
  enum class TFaixa { Periodo, Anterior, Ambos };
  bool Pares() const;
  // Whether a range's rows come per entry amount (each amount shared by
  // itself, then times the entries that have it): the period's, with a
  // share taken of each entry.
  bool PorValor(TFaixa faixa) const { return C.CotasPorLancamento && faixa != TFaixa::Anterior; }
  bool DiaNaFaixa(TFaixa faixa) const;
  bool DiaPrimeiro() const;
  std::string SqlLancamentos(TFaixa faixa) const;
  std::string SqlFaixa(TFaixa faixa, const std::string& k, bool colunaDia) const;
  std::map<std::string, Variant> Marcadores() const;
  double Converter(double a, double b, TDateTime dia);
  void ConferirSomas() const;
  void LerLancamentos(TFaixa faixa);
  void LerLancamentosPorValor();
  void LerEncerramentos();
  void LerSaldosDiarios();
  void LerImplantados();
  bool PodeUsarArmazenado() const;
  bool MovimentoDoArmazenado() const;
  void LerMesFinal();
  void LerArmazenados(bool anterior, bool periodo);
};

// Months as year * 100 + month.
int Mes(TDateTime d) {
  int y, m, dd;
  DecodeDate(d, y, m, dd);
  return y * 100 + m;
}
int ProximoMes(int mes) { return mes % 100 == 12 ? (mes / 100 + 1) * 100 + 1 : mes + 1; }
int MesAnterior(int mes) { return mes % 100 == 1 ? (mes / 100 - 1) * 100 + 12 : mes - 1; }
TDateTime PrimeiroDia(int mes) { return EncodeDate(mes / 100, mes % 100, 1); }

std::map<std::string, Variant> TCalculo::Marcadores() const {
  return {{"PCODIGOEMPRESA", Variant(C.CodigoEmpresa)},
          {"PDATAINICIAL", Variant::Date(DateOf(C.DataInicial))},
          {"PDATAFINAL", Variant::Date(DateOf(C.DataFinal))},
          {"PDIASEGUINTE", Variant::Date(DiaSeguinte(C.DataFinal))}};
}

// Every form gives rows ([K], DEB, CRED, [DIA], [FILIAL], VA, VB): the debit
// and the credit account of a group of entries (one of them null in the
// two-sided form), its day and branch when asked, and the summed amounts;
// per entry (PorValor) a row is one entry, both its accounts, ungrouped;
// K (0 before the period, 1 within it) when one statement reads both
// ranges, each range in selects of its own, so that every entry is read
// once and none is tested against the period's start.
//   - Two-sided: one grouped select per side, each answered from the
//     covering (company, date, account, amount) index of its side, when the
//     statement needs no other column of the entries.
//   - Pairs: one grouped select by (debit, credit) account pair when other
//     columns are needed (branch, history, origin, functional amount): the
//     entries are read once instead of once per side. The pairs follow the
//     accounts, not the entries.
bool TCalculo::Pares() const {
  return SoEncerramento || C.PorFilial || !Trim(C.CodigoEstab).empty() || !Trim(C.CodigoHistCtb).empty() ||
         !CondicaoOrigens(C.FiltroOrigemLcto, "X", nullptr).empty() ||
         !CondicaoOrigensExcluidas(C.ExcluirOrigemLcto, "X", nullptr, nullptr).empty() || C.TipoSaldoCtb == 1 ||
         (C.ConsiderarFiltroLctoCtb && Filtro.Configurado) || Funcional();
}

// SQLite groups by sorting the rows unless they already come in group order,
// and a sort of many entries spills to disk; PostgreSQL groups by hashing.
// On SQLite the two-sided form therefore first groups by day and account,
// the order of its covering index, so that the entries are summed as they
// stream from the index with no sort, and then sums those rows (one per
// account and day with entries: they follow the days, not the entries) by
// account; and the balance before the period and the period's movement come
// from one statement. On PostgreSQL the entries are grouped by account at
// once, a statement per range: one statement for both ranges was measured
// slower there (a test of every entry against the period's start, or a
// parallel plan for the joined ranges).
bool TCalculo::DiaPrimeiro() const {
  return !Pares() && !C.CotasPorLancamento && nDMConexao::Connection()->Engine() == "sqlite";
}

// Whether the rows of a range carry their day: the days of the period when
// they are kept apart, and every day when amounts are converted at the
// day's rate.
bool TCalculo::DiaNaFaixa(TFaixa faixa) const {
  if (faixa == TFaixa::Ambos) return DiaNoSql();
  return faixa == TFaixa::Anterior ? ComConversao() : DiaNoSql();
}

std::string TCalculo::SqlLancamentos(TFaixa faixa) const {
  if (faixa == TFaixa::Ambos)
    return SqlFaixa(TFaixa::Anterior, "0", DiaNaFaixa(faixa)) + " union all " + SqlFaixa(TFaixa::Periodo, "1", DiaNaFaixa(faixa));
  return SqlFaixa(faixa, "", DiaNaFaixa(faixa));
}

// The selects of one range: `k` the value of column K ("" = no column K);
// `colunaDia` whether the statement's rows have a DIA column (null where
// this range does not keep the days).
std::string TCalculo::SqlFaixa(TFaixa faixa, const std::string& k, bool colunaDia) const {
  const bool dia = DiaNaFaixa(faixa);
  const bool aninhado = DiaPrimeiro() && !dia;
  // The amount columns: A is summed as is (or converted), B only in the
  // functional modes, for entries booked without a functional amount. Both
  // are typed: a block of rows read with whole sums only must not make the
  // column an integer.
  // Each amount as PostgreSQL would have stored it (Nutildb::ValorSql).
  const std::string a = Nutildb::ValorSql(Funcional() ? "L.VALORLCTOMOEDA" : "L.VALORLCTOCTB");
  const std::string b = Funcional() ? "cast(sum(case when L.VALORLCTOMOEDA is null then " +
                                          Nutildb::ValorSql("L.VALORLCTOCTB") + " else 0 end) as numeric)"
                                    : "cast(0 as numeric)";
  const bool porValor = PorValor(faixa);
  std::string datasL, datasZ;
  if (faixa == TFaixa::Anterior) {
    datasL = " and L.DATALCTOCTB < :pDataInicial";
    datasZ = " and Z.DATAZERAMENTO < :pDataInicial";
  } else {
    if (C.TemDataInicial) datasL += " and L.DATALCTOCTB >= :pDataInicial", datasZ += " and Z.DATAZERAMENTO >= :pDataInicial";
    // The last day read whole (before the next): a day stored with more
    // after it still counts on its day, or is refused where its day is read.
    if (C.TemDataFinal)
      datasL += " and L.DATALCTOCTB < :pDiaSeguinte", datasZ += " and Z.DATAZERAMENTO < :pDiaSeguinte";
  }
  // The closing entries alone, by the origin as the closing writes it: an
  // equality the (company, origin, date) index answers (a list of letter
  // cases made SQLite scan every entry of the company instead).
  auto encerramento = [&](const std::string& t) {
    return SoEncerramento ? " and " + t + ".CODIGOORIGLCTOCTB = 'EN'" : std::string();
  };
  const std::string condL =
      CondicaoLancamentos(C, {"L.DATALCTOCTB", "L.CODIGOESTAB", "L.CODIGOHISTCTB", "L.CODIGOORIGLCTOCTB"}, false) +
      encerramento("L");
  const std::string condZ =
      CondicaoLancamentos(C, {"Z.DATAZERAMENTO", "Z.CODIGOESTAB", "Z.CODIGOHISTCTB", "Z.CODIGOORIGLCTOCTB"}, true) +
      encerramento("Z");
  const std::string colunaK = k.empty() ? std::string() : "cast(" + k + " as integer) as K, ";
  const std::string semDia = colunaDia ? ", cast(null as date) as DIA" : "";
  // With days, the day leads the grouping: the (company, date, account)
  // index then delivers the rows already in group order.
  auto grupo = [&](const std::string& t, const std::string& contas) {
    return (dia ? t + (t == "L" ? ".DATALCTOCTB, " : ".DATAZERAMENTO, ") : std::string()) + contas +
           (C.PorFilial ? ", " + t + ".CODIGOESTAB" : std::string());
  };
  auto selecao = [&](const std::string& t, const std::string& deb, const std::string& cred) {
    std::string s = colunaK + deb + " as DEB, " + cred + " as CRED";
    if (dia) s += ", " + t + (t == "L" ? ".DATALCTOCTB" : ".DATAZERAMENTO") + " as DIA";
    else s += semDia;
    if (C.PorFilial) s += ", " + t + ".CODIGOESTAB as FILIAL";
    return s;
  };
  const std::string nulo = "cast(null as integer)";
  std::string sql;
  if (porValor) {
    // Each entry by itself, read as a row of its own (LerLancamentosPorValor)
    // with its key, the amounts as stored: each amount is shared once, for
    // its debit and its credit alike. Over every account, a row holds both
    // sides of an entry; over a list of accounts, each side is read apart
    // through its accounts' index (a row per listed side), so that only
    // their entries are seen.
    const std::string va = Funcional() ? "L.VALORLCTOMOEDA" : "L.VALORLCTOCTB";
    const std::string vb =
        Funcional() ? "case when L.VALORLCTOMOEDA is null then L.VALORLCTOCTB else 0 end" : "cast(0 as numeric)";
    auto entradas = [&](const std::string& deb, const std::string& cred, const std::string& contas) {
      return "select " + selecao("L", deb, cred) + ", " + va + " as VA, " + vb +
             " as VB, L.CHAVELCTOCTB as CHAVE from LCTOCTB L where L.CODIGOEMPRESA = :pCodigoEmpresa" + datasL + condL +
             contas;
    };
    auto zeramentos = [&](const std::string& deb, const std::string& cred, const std::string& contas) {
      return " union all select " + selecao("Z", deb, cred) +
             ", Z.VALORZERAMENTO as VA, cast(0 as numeric) as VB, Z.CHAVEZERAMENTO as CHAVE from ZERAMENTOCTBMOEDA Z "
             "where Z.CODIGOEMPRESA = :pCodigoEmpresa" + datasZ + condZ + contas;
    };
    const bool zeramento = Funcional() && ComZeramento;
    if (!C.RestringirContas) {
      sql = entradas("L.CONTACTBDEB", "L.CONTACTBCRED", "");
      if (zeramento) sql += zeramentos("Z.CONTACTBDEB", "Z.CONTACTBCRED", "");
      return sql;
    }
    sql = entradas("L.CONTACTBDEB", nulo, CondContasDeb) + " union all " + entradas(nulo, "L.CONTACTBCRED", CondContasCred);
    if (zeramento)
      sql += zeramentos("Z.CONTACTBDEB", nulo, StringReplaceAll(CondContasDeb, "L.", "Z.")) +
             zeramentos(nulo, "Z.CONTACTBCRED", StringReplaceAll(CondContasCred, "L.", "Z."));
    return sql;
  }
  if (Pares()) {
    sql = "select " + selecao("L", "L.CONTACTBDEB", "L.CONTACTBCRED") + ", cast(sum(" + a + ") as numeric) as VA, " + b +
          " as VB from LCTOCTB L where L.CODIGOEMPRESA = :pCodigoEmpresa" + datasL + condL + CondContasPar +
          " group by " + grupo("L", "L.CONTACTBDEB, L.CONTACTBCRED");
    if (Funcional() && ComZeramento)
      sql += " union all select " + selecao("Z", "Z.CONTACTBDEB", "Z.CONTACTBCRED") +
             ", sum(" + Nutildb::ValorSql("Z.VALORZERAMENTO") + ") as VA, cast(0 as numeric) as VB from ZERAMENTOCTBMOEDA Z "
             "where Z.CODIGOEMPRESA = :pCodigoEmpresa" + datasZ + condZ + CondContasZPar +
             " group by " + grupo("Z", "Z.CONTACTBDEB, Z.CONTACTBCRED");
    return sql;
  }
  for (int lado = 1; lado <= 2; ++lado) {
    const std::string conta = lado == 1 ? "L.CONTACTBDEB" : "L.CONTACTBCRED";
    const std::string deb = lado == 1 ? conta : nulo, cred = lado == 1 ? nulo : conta;
    const std::string de = " from LCTOCTB L where L.CODIGOEMPRESA = :pCodigoEmpresa and " + conta + " is not null" + datasL +
                           condL + (lado == 1 ? CondContasDeb : CondContasCred);
    sql += lado == 1 ? "select " : " union all select ";
    if (aninhado)
      // The (day, account) sums in the index order, then summed by account.
      sql += colunaK + "cast(X.DEB as integer) as DEB, cast(X.CRED as integer) as CRED" + semDia +
             ", cast(sum(X.VA) as numeric) as VA, " + b + " as VB from (select L.DATALCTOCTB as DIA, " + deb + " as DEB, " +
             cred + " as CRED, sum(" + a + ") as VA" + de + " group by L.DATALCTOCTB, " + conta + ") X group by X.DEB, X.CRED";
    else
      sql += selecao("L", deb, cred) + ", cast(sum(" + a + ") as numeric) as VA, " + b + " as VB" + de + " group by " +
             grupo("L", conta);
  }
  return sql;
}

double TCalculo::Converter(double a, double b, TDateTime dia) {
  bool desat = false;
  double v = 0;
  switch (R.Modo) {
    case TnModoValor::Reais: v = a + b; break;
    case TnModoValor::Conversao: v = Taxas.Converter(a + b, dia, &desat); break;
    case TnModoValor::Funcional: v = a + (b != 0 ? Taxas.Converter(b, dia, &desat) : 0.0); break;
    case TnModoValor::FuncionalEmReais: v = (a != 0 ? Taxas.ConverterParaReais(a, dia, &desat) : 0.0) + b; break;
  }
  if (desat) R.CotacaoDesatualizada = true;
  return v;
}

// Rows that carry their day (many: one per account and day) or an entry
// each are read forward in blocks and summed as they come, so that the
// result is never held whole; rows per account (few) are read at once,
// without the round trips of a cursor.
void TCalculo::LerLancamentos(TFaixa faixa) {
  if (PorValor(faixa)) return LerLancamentosPorValor();
  const std::string sql = SqlLancamentos(faixa);
  const bool dia = DiaNaFaixa(faixa);
  std::unique_ptr<Nutildb::TnLeituraEmBlocos> blocos;
  std::unique_ptr<TnClientDataSet> inteiro;
  if (dia) blocos = std::make_unique<Nutildb::TnLeituraEmBlocos>(sql, Valores(sql, Marcadores()));
  else inteiro = Nutildb::Query(sql, Valores(sql, Marcadores()));
  ++R.Consultas;
  TnClientDataSet* ds = blocos ? blocos->Tabela() : inteiro.get();
  if (inteiro) inteiro->First();
  auto fim = [&] { return blocos ? blocos->Eof() : inteiro->Eof(); };
  auto proxima = [&] { blocos ? blocos->Next() : inteiro->Next(); };
  int i = 0;
  TField* fK = faixa == TFaixa::Ambos ? ds->Fields(i++) : nullptr;
  TField* fDeb = ds->Fields(i++);
  TField* fCred = ds->Fields(i++);
  TField* fDia = dia ? ds->Fields(i++) : nullptr;
  TField* fFilial = C.PorFilial ? ds->Fields(i++) : nullptr;
  TField* fA = ds->Fields(i++);
  TField* fB = ds->Fields(i++);
  // Each row looks at a stop request (one atomic read), so a long read ends
  // within moments of Ctrl-C.
  for (; !fim(); proxima()) {
    VerificarInterrupcao();
    if (fDeb->IsNull() && fCred->IsNull()) continue;
    const TDateTime d = fDia && !fDia->IsNull() ? DateOf(fDia->AsDateTime()) : 0;
    const bool periodo = fK ? fK->AsInteger() == 1 : faixa == TFaixa::Periodo;
    const int64_t v = ValorEmCentavos(Converter(fA->AsFloat(), fB->AsFloat(), d),
                                      [&] { return OndePar(C.CodigoEmpresa, fDeb, fCred); });
    const int filial = fFilial ? fFilial->AsInteger() : 0;
    if (periodo) R.ExisteMovimento = true;
    for (TField* f : {fDeb, fCred}) {
      if (f->IsNull()) continue;
      const bool debito = f == fDeb;
      TChave k{f->AsLargeInt(), filial, 0};
      auto onde = [&] { return OndeConta("lançamentos contábeis (LCTOCTB, VALORLCTOCTB)", C.CodigoEmpresa, k.Conta); };
      if (periodo) {
        k.Dia = DiasOuMeses() ? int32_t(d) : 0;
        TSoma& s = Mov[k];
        SomarCentavos(debito ? s.Deb : s.Cred, v, onde);
      } else {
        SomarCentavos(Ant[k], debito ? v : -v, onde);
      }
    }
  }
  R.LinhasLidas += blocos ? blocos->Lidas() : inteiro->RecordCount();
}

// The period's entries one by one (PorValor), each row handed over as it
// is read, with no table between: the share of each amount, the same for
// its debit and its credit, summed by account. Each amount is taken as its
// column holds it (ValorNaEscala, as the sums in SQL take it).
void TCalculo::LerLancamentosPorValor() {
  const bool dia = DiaNaFaixa(TFaixa::Periodo);
  const std::string sql = SqlFaixa(TFaixa::Periodo, "", dia);
  ++R.Consultas;
  int i = 2;
  const int cDia = dia ? i++ : -1;
  const int cFilial = C.PorFilial ? i++ : -1;
  const int cA = i++, cB = i++, cChave = i++;
  LerLinhasEmBlocos(*nDMConexao::Connection(), sql, Valores(sql, Marcadores()), [&](const TnLinhaLida& l) {
    VerificarInterrupcao();
    ++R.LinhasLidas;
    if (l.IsNull(0) && l.IsNull(1)) return;
    const TDateTime d = cDia >= 0 && !l.IsNull(cDia) ? DateOf(l.AsDateTime(cDia)) : 0;
    auto onde = [&] {
      std::string s = "lançamentos contábeis (LCTOCTB, VALORLCTOCTB) da empresa " + std::to_string(C.CodigoEmpresa) +
                      ", chave " + std::to_string(l.AsLargeInt(cChave));
      if (!l.IsNull(0)) s += ", conta " + std::to_string(l.AsLargeInt(0)) + " a débito";
      if (!l.IsNull(1)) s += ", conta " + std::to_string(l.AsLargeInt(1)) + " a crédito";
      return s;
    };
    const int64_t v = C.CotasPorLancamento->De(ValorEmCentavos(
        Converter(ValorNaEscala(l.AsFloat(cA), 2), ValorNaEscala(l.AsFloat(cB), 2), d), onde));
    R.ExisteMovimento = true;
    const int filial = cFilial >= 0 ? l.AsInteger(cFilial) : 0;
    for (int lado = 0; lado < 2; ++lado) {
      if (l.IsNull(lado)) continue;
      const TChave k{l.AsLargeInt(lado), filial, DiasOuMeses() ? int32_t(d) : 0};
      TSoma& s = Mov[k];
      SomarCentavos(lado == 0 ? s.Deb : s.Cred, v, [&] {
        return OndeConta("lançamentos contábeis (LCTOCTB, VALORLCTOCTB)", C.CodigoEmpresa, k.Conta);
      });
    }
  });
}

// The period's movement of the year-end closing entries alone (and, in the
// functional modes, of the zeroing entries of their origin), under the
// run's other filters and keyed as the movement: a statement over the
// (company, origin, date) index, a few rows per account and year whatever
// the number of entries. The main reads have counted them already.
void TCalculo::LerEncerramentos() {
  std::unordered_map<TChave, TSoma, THashChave> geral;
  geral.swap(Mov);
  SoEncerramento = true;
  LerLancamentos(TFaixa::Periodo);
  SoEncerramento = false;
  R.Encerramentos.reserve(Mov.size());
  for (const auto& [k, s] : Mov) R.Encerramentos.push_back({k.Conta, k.Filial, k.Dia, s.Deb, s.Cred});
  std::sort(R.Encerramentos.begin(), R.Encerramentos.end(), [](const TnMovimento& a, const TnMovimento& b) {
    return std::tie(a.Conta, a.Filial, a.Dia) < std::tie(b.Conta, b.Filial, b.Dia);
  });
  Mov.swap(geral);
}

// The stored daily sums of the entries (SALDOCTB rows of kind "LN") before
// the period: the previous balance without reading the entries.
void TCalculo::LerSaldosDiarios() {
  const bool porDia = R.Modo == TnModoValor::Conversao;  // each day at its rate
  std::string colunas = "S.CONTACTB";
  if (C.PorFilial) colunas += ", S.CODIGOESTAB";
  if (porDia) colunas = "S.DATASALDO, " + colunas;
  const std::string sql = "select " + colunas + ", sum(" + Nutildb::ValorSql("S.VALORDEB") + ") as VD, sum(" +
                          Nutildb::ValorSql("S.VALORCRED") + ") as VC from SALDOCTB S "
                          "where S.CODIGOEMPRESA = :pCodigoEmpresa and S.DATASALDO < :pDataInicial and S.TIPOLANCAMENTO = 'LN'" +
                          Intervalo("S.CODIGOESTAB", C.CodigoEstab, "pCodigoEstab") + CondContasS + " group by " + colunas;
  auto ds = Nutildb::Query(sql, Valores(sql, Marcadores()));
  ++R.Consultas;
  R.LinhasLidas += ds->RecordCount();
  int i = 0;
  TField* fDia = porDia ? ds->Fields(i++) : nullptr;
  TField* fConta = ds->Fields(i++);
  TField* fFilial = C.PorFilial ? ds->Fields(i++) : nullptr;
  TField* fDeb = ds->Fields(i++);
  TField* fCred = ds->Fields(i++);
  for (ds->First(); !ds->Eof(); ds->Next()) {
    VerificarInterrupcao();
    const TDateTime d = fDia && !fDia->IsNull() ? DateOf(fDia->AsDateTime()) : 0;
    TChave k{fConta->AsLargeInt(), fFilial ? fFilial->AsInteger() : 0, 0};
    auto onde = [&](const char* coluna) {
      return [&, coluna] {
        return OndeConta("saldos diários (SALDOCTB)", C.CodigoEmpresa, k.Conta) + ", soma de " + coluna;
      };
    };
    // Sums of days: an account's figures are checked as a whole (ConferirSomas).
    const int64_t deb = SomaEmCentavos(Converter(fDeb->AsFloat(), 0, d), onde("VALORDEB")),
                  cred = SomaEmCentavos(Converter(fCred->AsFloat(), 0, d), onde("VALORCRED"));
    SomarCentavos(Ant[k], deb - cred, onde("VALORDEB e VALORCRED"));
  }
}

// The opening balances (SALDOIMPLANTADO): the national-currency rows, and
// in a currency the rows of that currency, converting the national amount
// (and flagging it) where the currency has none. Those dated before the
// period make part of the previous balance; those within it count as
// movement of their day. They are not entries: they carry the pseudo-origin
// "SI" for the origin filter and the application's filter, and have no
// history, so a history filter leaves them out.
void TCalculo::LerImplantados() {
  if (!Trim(C.CodigoHistCtb).empty()) return;
  if (!CondicaoOrigens(C.FiltroOrigemLcto, "X", nullptr).empty() && !OrigemNomeada(C.FiltroOrigemLcto, "SI")) return;
  bool semImplantados = false;
  CondicaoOrigensExcluidas(C.ExcluirOrigemLcto, "X", nullptr, &semImplantados);
  if (semImplantados) return;
  const bool moeda = R.Modo == TnModoValor::Conversao || R.Modo == TnModoValor::Funcional;
  std::string sql = "select S.CODIGOESTAB, S.CONTACTB, S.DATASALDO, S.CODIGOMOEDA, S.VALORSALDO, S.NATUREZASALDO "
                    "from SALDOIMPLANTADO S where S.CODIGOEMPRESA = :pCodigoEmpresa and S.CODIGOMOEDA in (0, " +
                    std::to_string(Nutilmoeda_u::kMoedaNacional) + (moeda ? ", " + std::to_string(MoedaTaxas) : "") + ")";
  if (C.SomenteSaldoAnterior) sql += " and S.DATASALDO < :pDataInicial";
  else if (C.TemDataFinal) sql += " and S.DATASALDO <= :pDataFinal";
  if (C.SemSaldoAnterior && C.TemDataInicial) sql += " and S.DATASALDO >= :pDataInicial";
  sql += Intervalo("S.CODIGOESTAB", C.CodigoEstab, "pCodigoEstab") + CondContasS;
  auto ds = Nutildb::Query(sql, Valores(sql, Marcadores()));
  ++R.Consultas;
  R.LinhasLidas += ds->RecordCount();
  // (branch, account, day) -> (national, in the currency, has the currency)
  struct TValor {
    int64_t Nacional = 0, Moeda = 0;
    bool TemNacional = false, TemMoeda = false;
  };
  std::map<std::tuple<int, int64_t, int32_t>, TValor> valores;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    VerificarInterrupcao();
    const int32_t dia = int32_t(DateOf(ds->Fields(2)->AsDateTime()));
    // The application's filter may list the opening balances' pseudo-origin.
    if (C.ConsiderarFiltroLctoCtb && Filtro.Configurado && dia >= Filtro.DataInicial && dia <= Filtro.DataFinal &&
        std::find(Filtro.Origens.begin(), Filtro.Origens.end(), "SI") != Filtro.Origens.end())
      continue;
    auto onde = [&] {
      return OndeConta("saldos implantados (SALDOIMPLANTADO, VALORSALDO)", C.CodigoEmpresa, ds->Fields(1)->AsLargeInt());
    };
    int64_t v = ValorEmCentavos(ds->Fields(4)->AsFloat(), onde);
    if (ds->Fields(5)->AsInteger() < 0) v = -v;
    TValor& t = valores[{ds->Fields(0)->AsInteger(), ds->Fields(1)->AsLargeInt(), dia}];
    if (moeda && ds->Fields(3)->AsInteger() == MoedaTaxas) {
      SomarCentavos(t.Moeda, v, onde);
      t.TemMoeda = true;
    } else {
      SomarCentavos(t.Nacional, v, onde);
      t.TemNacional = true;
    }
  }
  for (const auto& [chave, t] : valores) {
    const auto [filial, conta, dia] = chave;
    int64_t v;
    if (!moeda) {
      if (!t.TemNacional) continue;
      v = t.Nacional;
    } else if (t.TemMoeda) {
      v = t.Moeda;
    } else {
      R.ImplantadoSemMoeda = true;
      // an amount in reais, converted
      v = ValorEmCentavos(Converter(0, double(t.Nacional) / 100.0, dia), [&] {
        return OndeConta("saldos implantados (SALDOIMPLANTADO, VALORSALDO)", C.CodigoEmpresa, conta);
      });
    }
    TChave k{conta, C.PorFilial ? filial : 0, 0};
    auto onde = [&] { return OndeConta("saldos implantados (SALDOIMPLANTADO, VALORSALDO)", C.CodigoEmpresa, conta); };
    if (C.TemDataInicial && dia < int32_t(DateOf(C.DataInicial))) {
      SomarCentavos(Ant[k], v, onde);
    } else {
      R.ExisteMovimento = true;
      k.Dia = DiasOuMeses() ? dia : 0;
      if (C.CotasPorLancamento) v = C.CotasPorLancamento->De(v);
      TSoma& s = Mov[k];
      SomarCentavos(v >= 0 ? s.Deb : s.Cred, v >= 0 ? v : -v, onde);
    }
  }
}

bool TCalculo::PodeUsarArmazenado() const {
  if (!C.UsarSaldoArmazenado || Funcional() || !SomasConferem) return false;
  if (!Trim(C.CodigoHistCtb).empty() || !Trim(C.FiltroOrigemLcto).empty() || !Trim(C.ExcluirOrigemLcto).empty() ||
      C.TipoSaldoCtb == 1)
    return false;
  // The application's filter leaves out entries that the stored sums hold.
  if (C.ConsiderarFiltroLctoCtb && Filtro.Configurado && Filtro.DataInicial < DateOf(C.DataInicial)) return false;
  return true;
}

// The period's movement from the stored sums: amounts in reais without an
// entry filter (the stored sums hold every entry), days not kept apart, and
// monthly sums present (a ledger without them may hold entries whose daily
// sums were never stored).
bool TCalculo::MovimentoDoArmazenado() const {
  return MesFinal > 0 && R.Modo == TnModoValor::Reais && PodeUsarArmazenado() && !C.PorDia &&
         !(C.ConsiderarFiltroLctoCtb && Filtro.Configurado) && !C.CotasPorLancamento;
}

void TCalculo::LerMesFinal() {
  MesFinal = 0;
  if (!C.UsarSaldoArmazenado || R.Modo != TnModoValor::Reais || !PodeUsarArmazenado()) return;
  int mes = C.MesFinalMensal;
  if (mes < 0) mes = TemSaldoMensal() ? kTodosOsMeses : 0;
  MesFinal = mes < 101 || mes % 100 < 1 || mes % 100 > 12 ? 0 : std::min(mes, kTodosOsMeses);
}

// The stored sums, in reais: the balance before the period (`anterior`)
// and the period's movement (`periodo`), in one statement. Whole months up
// to MesFinal come from the monthly sums, the other days from the daily
// sums; each part is tagged K (0 before the period, 1 within it).
void TCalculo::LerArmazenados(bool anterior, bool periodo) {
  std::map<std::string, Variant> marcadores = Marcadores();
  int nDatas = 0;
  auto data = [&](TDateTime d) {
    const std::string nome = "pDataArm" + std::to_string(++nDatas);
    marcadores[UpperCase(nome)] = Variant::Date(DateOf(d));
    return ":" + nome;
  };
  const std::string filialM = C.PorFilial ? ", M.CODIGOESTAB" : "", filialS = C.PorFilial ? ", S.CODIGOESTAB" : "";
  const std::string estabM = Intervalo("M.CODIGOESTAB", C.CodigoEstab, "pCodigoEstab");
  const std::string estabS = Intervalo("S.CODIGOESTAB", C.CodigoEstab, "pCodigoEstab");
  const std::string contasM = StringReplaceAll(CondContasS, "S.CONTACTB", "M.CONTACTB");
  std::string sql;
  auto unir = [&](const std::string& parte) { sql += (sql.empty() ? "select " : " union all select ") + parte; };
  // SQLite groups by sorting, and the monthly rows come in month order: a
  // grouping by account would sort every row read, which costs several
  // times the reading. There the rows are read as they are and summed below
  // (the sums are keyed the same way); PostgreSQL groups by hashing and
  // sends fewer rows.
  const bool agruparMeses = nDMConexao::Connection()->Engine() != "sqlite";
  // Monthly sums of the months [de, ate] (de 0: from the first).
  auto meses = [&](int k, int de, int ate) {
    const bool mes = k == 1 && C.PorMes;
    unir(std::to_string(k) + " as K, M.CONTACTB" + filialM + (mes ? ", M.MESSALDO" : ", 0") +
         " as MES, cast(null as date) as DIA, " +
         (agruparMeses ? "sum(" + Nutildb::ValorSql("M.VALORDEB") + ") as VD, sum(" + Nutildb::ValorSql("M.VALORCRED") + ") as VC"
                       : std::string("M.VALORDEB as VD, M.VALORCRED as VC")) +
         " from SALDOCTBMENSAL M where M.CODIGOEMPRESA = :pCodigoEmpresa" +
         (de > 0 ? " and M.MESSALDO >= " + std::to_string(de) : std::string()) + " and M.MESSALDO <= " + std::to_string(ate) +
         estabM + contasM +
         (agruparMeses ? " group by M.CONTACTB" + filialM + (mes ? ", M.MESSALDO" : "") : std::string()));
    R.UsouSaldoMensal = true;
  };
  // Daily sums of the days [de, ate] (open where not given).
  auto dias = [&](int k, bool temDe, TDateTime de, bool temAte, TDateTime ate) {
    if (temDe && temAte && DateOf(de) > DateOf(ate)) return;
    const bool dia = k == 1 && C.PorMes;
    unir(std::to_string(k) + " as K, S.CONTACTB" + filialS + ", 0 as MES, " + (dia ? "S.DATASALDO" : "cast(null as date)") +
         " as DIA, sum(" + Nutildb::ValorSql("S.VALORDEB") + ") as VD, sum(" + Nutildb::ValorSql("S.VALORCRED") +
         ") as VC from SALDOCTB S "
         "where S.CODIGOEMPRESA = :pCodigoEmpresa and S.TIPOLANCAMENTO = 'LN'" +
         (temDe ? " and S.DATASALDO >= " + data(de) : std::string()) + (temAte ? " and S.DATASALDO <= " + data(ate) : std::string()) +
         estabS + CondContasS + " group by S.CONTACTB" + filialS + (dia ? ", S.DATASALDO" : ""));
  };
  // A range of days [de, ate] split into whole covered months and the rest.
  auto faixa = [&](int k, bool temDe, TDateTime de, bool temAte, TDateTime ate) {
    int primeiro = 0;  // first whole month (0: from the first)
    if (temDe) primeiro = DateOf(de) == StartOfTheMonth(de) ? Mes(de) : ProximoMes(Mes(de));
    int ultimo = MesFinal;
    if (temAte) {
      const int m = DateOf(ate) == DateOf(EndOfTheMonth(ate)) ? Mes(ate) : MesAnterior(Mes(ate));
      ultimo = std::min(ultimo, m);
    }
    if (MesFinal == 0 || ultimo < 101 || (primeiro > 0 && primeiro > ultimo)) {
      dias(k, temDe, de, temAte, ate);
      return;
    }
    meses(k, primeiro, ultimo);
    if (temDe && DateOf(de) < PrimeiroDia(primeiro)) dias(k, true, de, true, PrimeiroDia(primeiro) - 1);
    if (ultimo < kTodosOsMeses) {
      const TDateTime depois = PrimeiroDia(ProximoMes(ultimo));
      if (!temAte || depois <= DateOf(ate)) dias(k, true, depois, temAte, ate);
    }
  };
  if (anterior) faixa(0, false, 0, true, DateOf(C.DataInicial) - 1);
  if (periodo) faixa(1, C.TemDataInicial, C.DataInicial, C.TemDataFinal, C.DataFinal);
  if (sql.empty()) return;

  // The rows are handed over as they are read, with no table between.
  ++R.Consultas;
  const int cFilial = C.PorFilial ? 2 : -1, cMes = C.PorFilial ? 3 : 2, cDia = cMes + 1, cDeb = cMes + 2,
            cCred = cMes + 3;
  LerLinhas(*nDMConexao::Connection(), sql, Valores(sql, marcadores), [&](const TnLinhaLida& l) {
    VerificarInterrupcao();
    ++R.LinhasLidas;
    const int64_t conta = l.AsLargeInt(1);
    TChave k{conta, cFilial >= 0 ? l.AsInteger(cFilial) : 0, 0};
    // A row is a month, a sum of months (grouped by the server) or of days:
    // summed in cents, its account's figures checked as a whole
    // (ConferirSomas) however the server grouped them.
    auto onde = [&](const char* coluna) {
      return [&, coluna] {
        return "saldos armazenados (SALDOCTB, SALDOCTBMENSAL) da empresa " + std::to_string(C.CodigoEmpresa) +
               ", conta " + std::to_string(conta) + ", soma de " + coluna;
      };
    };
    const int64_t deb = SomaEmCentavos(l.AsFloat(cDeb), onde("VALORDEB")),
                  cred = SomaEmCentavos(l.AsFloat(cCred), onde("VALORCRED"));
    if (l.AsInteger(0) == 0) {
      SomarCentavos(Ant[k], deb - cred, onde("VALORDEB e VALORCRED"));
      return;
    }
    R.ExisteMovimento = true;
    if (C.PorMes) {
      if (!l.IsNull(cDia)) k.Dia = int32_t(DateOf(l.AsDateTime(cDia)));
      else if (!l.IsNull(cMes) && l.AsInteger(cMes) >= 101) k.Dia = int32_t(PrimeiroDia(l.AsInteger(cMes)));
    }
    TSoma& s = Mov[k];
    SomarCentavos(s.Deb, deb, onde("VALORDEB"));
    SomarCentavos(s.Cred, cred, onde("VALORCRED"));
  });
}

// Each account's figures as a report prints them: its balance before the
// period, its debits and its credits over the period and its balance at the
// end, each within what an amount column holds (the sums of an account's
// days and branches included), or the run is refused naming the account.
void TCalculo::ConferirSomas() const {
  // By account code: the account refused first is the same whatever order
  // the sums came in (grouped by the server or summed here).
  std::map<int64_t, TFigurasConta> contas;
  auto onde = [&](int64_t conta, const char* figura) {
    return [=, this] {
      return OndeConta("lançamentos contábeis (LCTOCTB, VALORLCTOCTB)", C.CodigoEmpresa, conta) + ", " + figura;
    };
  };
  for (const auto& [k, v] : Ant) SomarCentavos(contas[k.Conta].Ant, v, onde(k.Conta, "saldo anterior"));
  for (const auto& [k, s] : Mov) {
    TFigurasConta& t = contas[k.Conta];
    SomarCentavos(t.Deb, s.Deb, onde(k.Conta, "débitos do período"));
    SomarCentavos(t.Cred, s.Cred, onde(k.Conta, "créditos do período"));
  }
  for (const auto& [conta, t] : contas)
    ConferirFiguras(t, [&](const char* figura) { return onde(conta, figura); });
}

TnResultadoSaldo TCalculo::Executar() {
  R.Modo = DecidirModo(C, &MoedaTaxas);
  if (R.Modo != TnModoValor::Reais) {
    Taxas.Carregar(MoedaTaxas);
    R.MoedaConversao = MoedaTaxas;
  }
  if (C.ConsiderarFiltroLctoCtb) Filtro = Nctbsfuncoes_u::LerFiltroLctoCtb();
  ComZeramento = IncluiZeramento(C);
  if (C.RestringirContas) {
    if (C.Contas.empty()) return R;
    std::string lista;
    for (int64_t c : C.Contas) lista += (lista.empty() ? "" : ", ") + std::to_string(c);
    CondContasDeb = " and L.CONTACTBDEB in (" + lista + ")";
    CondContasCred = " and L.CONTACTBCRED in (" + lista + ")";
    CondContasPar = " and (L.CONTACTBDEB in (" + lista + ") or L.CONTACTBCRED in (" + lista + "))";
    CondContasZPar = " and (Z.CONTACTBDEB in (" + lista + ") or Z.CONTACTBCRED in (" + lista + "))";
    CondContasS = " and S.CONTACTB in (" + lista + ")";
  }

  // Stored sums that do not hold the entries as they stand are not read.
  if (PodeUsarArmazenado()) SomasConferem = SomasArmazenadasCobrem(C.CodigoEmpresa);
  R.SomasNaoConferem = !SomasConferem;
  LerMesFinal();
  const bool armazenado = QuerAnterior() && PodeUsarArmazenado();
  R.UsouSaldoArmazenado = armazenado;
  R.MovimentoArmazenado = !C.SomenteSaldoAnterior && MovimentoDoArmazenado();
  // In reais with monthly sums the stored sums serve in one pair of statements.
  const bool anteriorMensal = armazenado && MesFinal > 0 && R.Modo == TnModoValor::Reais;
  if (anteriorMensal || R.MovimentoArmazenado) LerArmazenados(anteriorMensal, R.MovimentoArmazenado);
  // What the entries themselves must give: the period's movement, the
  // balance before it, or both in one pass over the entries up to the end.
  const bool lancPeriodo = !C.SomenteSaldoAnterior && !R.MovimentoArmazenado;
  const bool lancAnterior = QuerAnterior() && !anteriorMensal && !armazenado;
  if (lancPeriodo && lancAnterior && DiaPrimeiro()) LerLancamentos(TFaixa::Ambos);
  else {
    if (lancPeriodo) LerLancamentos(TFaixa::Periodo);
    if (lancAnterior) LerLancamentos(TFaixa::Anterior);
  }
  if (QuerAnterior() && !anteriorMensal && armazenado) LerSaldosDiarios();
  if (!C.SomenteSaldoAnterior || QuerAnterior()) LerImplantados();
  if (C.MovimentoSemEncerramento && !C.SomenteSaldoAnterior) LerEncerramentos();
  ConferirSomas();

  R.Movimentos.reserve(Mov.size());
  for (const auto& [k, s] : Mov) R.Movimentos.push_back({k.Conta, k.Filial, k.Dia, s.Deb, s.Cred});
  std::sort(R.Movimentos.begin(), R.Movimentos.end(), [](const TnMovimento& a, const TnMovimento& b) {
    return std::tie(a.Conta, a.Filial, a.Dia) < std::tie(b.Conta, b.Filial, b.Dia);
  });
  R.Anteriores.reserve(Ant.size());
  for (const auto& [k, v] : Ant) R.Anteriores.push_back({k.Conta, k.Filial, v});
  std::sort(R.Anteriores.begin(), R.Anteriores.end(), [](const TnSaldoAnterior& a, const TnSaldoAnterior& b) {
    return std::tie(a.Conta, a.Filial) < std::tie(b.Conta, b.Filial);
  });
  return R;
}

}  // namespace

std::string CondicaoOrigens(const std::string& filtro, const std::string& coluna, bool* incluiZeramento) {
  std::vector<std::string> codigos;
  bool zz = false;
  std::string cur;
  auto flush = [&] {
    std::string c = AnsiUpperCase(Trim(cur));
    cur.clear();
    if (c.size() >= 2 && c.front() == '\'' && c.back() == '\'') c = Trim(c.substr(1, c.size() - 2));
    if (c.empty()) return;
    if (c == "ZZ") zz = true;
    else if (std::find(codigos.begin(), codigos.end(), c) == codigos.end()) codigos.push_back(c);
  };
  for (char ch : filtro) {
    if (ch == ';' || ch == ',') flush();
    else cur.push_back(ch);
  }
  flush();
  const bool vazio = codigos.empty() && !zz;
  if (incluiZeramento) *incluiZeramento = vazio || zz;
  if (vazio) return "";
  if (codigos.empty()) return " and 1 = 0";  // only the zeroing entries
  std::string lista;
  for (const std::string& c : codigos) lista += (lista.empty() ? "" : ", ") + Nutil::ValorParaSQL(Variant(c), ftString);
  return " and upper(" + coluna + ") in (" + lista + ")";
}

namespace {
// The codes of an origin text (";" or "," separated), upper-cased, quotes
// and blanks taken off, empty ones dropped.
std::vector<std::string> CodigosOrigem(const std::string& filtro) {
  std::vector<std::string> out;
  for (std::string c : Nutil::StrToStrArray(StringReplaceAll(filtro, ",", ";"), ";")) {
    c = AnsiUpperCase(Trim(c));
    if (c.size() >= 2 && c.front() == '\'' && c.back() == '\'') c = Trim(c.substr(1, c.size() - 2));
    if (!c.empty()) out.push_back(c);
  }
  return out;
}
}  // namespace

bool OrigemNomeada(const std::string& filtro, const std::string& origem) {
  const std::vector<std::string> codigos = CodigosOrigem(filtro);
  return std::find(codigos.begin(), codigos.end(), AnsiUpperCase(Trim(origem))) != codigos.end();
}

std::string CondicaoOrigensExcluidas(const std::string& filtro, const std::string& coluna, bool* excluiZeramento,
                                     bool* excluiImplantados) {
  std::vector<std::string> codigos;
  bool zz = false, si = false;
  for (const std::string& c : CodigosOrigem(filtro)) {
    if (c == "ZZ") zz = true;
    else if (c == "SI") si = true;
    else if (std::find(codigos.begin(), codigos.end(), c) == codigos.end()) codigos.push_back(c);
  }
  if (excluiZeramento) *excluiZeramento = zz;
  if (excluiImplantados) *excluiImplantados = si;
  if (codigos.empty()) return "";
  std::string lista;
  for (const std::string& c : codigos) lista += (lista.empty() ? "" : ", ") + Nutil::ValorParaSQL(Variant(c), ftString);
  return " and upper(coalesce(" + coluna + ", '')) not in (" + lista + ")";
}

std::string CondicaoLancamentos(const TnConfigSaldo& cfg, const TnColunasLcto& col, bool zeramento) {
  std::string s;
  s += Intervalo(col.Estab, cfg.CodigoEstab, "pCodigoEstab");
  s += Intervalo(col.Hist, cfg.CodigoHistCtb, "pCodigoHistCtb");
  if (cfg.TipoSaldoCtb == 1) s += " and upper(coalesce(" + col.Origem + ", '')) <> 'AI'";
  if (cfg.ConsiderarFiltroLctoCtb)
    s += Nctbsfuncoes_u::CondicaoFiltroLctoCtb(Nctbsfuncoes_u::LerFiltroLctoCtb(), col.Data, col.Origem);
  // The zeroing entries carry origins of their own: "ZZ" takes them whole.
  if (!zeramento) {
    s += CondicaoOrigens(cfg.FiltroOrigemLcto, col.Origem, nullptr);
    s += CondicaoOrigensExcluidas(cfg.ExcluirOrigemLcto, col.Origem, nullptr, nullptr);
  }
  return s;
}

bool IncluiZeramento(const TnConfigSaldo& cfg) {
  bool inclui = true, exclui = false;
  CondicaoOrigens(cfg.FiltroOrigemLcto, "X", &inclui);
  CondicaoOrigensExcluidas(cfg.ExcluirOrigemLcto, "X", &exclui, nullptr);
  return inclui && !exclui;
}

TnModoValor DecidirModo(const TnConfigSaldo& cfg, int* moedaTaxas) {
  if (moedaTaxas) *moedaTaxas = 0;
  if (Nutilmoeda_u::PrecisaConverter(cfg.CodigoMoeda)) {
    Nutilmoeda_u::TnOpcaoMoedaFuncional o = Nutilmoeda_u::LerOpcaoMoedaFuncional(cfg.CodigoEmpresa);
    if (moedaTaxas) *moedaTaxas = cfg.CodigoMoeda;
    return o.UsaMoedaFuncional && o.CodigoMoeda == cfg.CodigoMoeda ? TnModoValor::Funcional : TnModoValor::Conversao;
  }
  if (cfg.GerarMoedaFuncionalEmReais) {
    Nutilmoeda_u::TnOpcaoMoedaFuncional o = Nutilmoeda_u::LerOpcaoMoedaFuncional(cfg.CodigoEmpresa);
    if (o.UsaMoedaFuncional) {
      if (moedaTaxas) *moedaTaxas = o.CodigoMoeda;
      return TnModoValor::FuncionalEmReais;
    }
  }
  return TnModoValor::Reais;
}

namespace {

// A share taken entry by entry of some accounts only: every account's
// figures whole first (from the stored sums where they serve), then those
// accounts' movement again from their own entries alone, each shared by
// itself, in place of their whole movement.
TnResultadoSaldo CalcularComCotasDeAlgumas(const TnConfigSaldo& cfg) {
  TnConfigSaldo inteira = cfg;
  inteira.CotasPorLancamento = nullptr;
  inteira.ContasPorLancamento = nullptr;
  TnResultadoSaldo r = TCalculo(inteira).Executar();
  if (cfg.SomenteSaldoAnterior) return r;
  std::set<int64_t> listadas;
  for (int64_t conta : *cfg.ContasPorLancamento)
    if (!cfg.RestringirContas || std::find(cfg.Contas.begin(), cfg.Contas.end(), conta) != cfg.Contas.end())
      listadas.insert(conta);
  if (listadas.empty()) return r;
  TnConfigSaldo porLancamento = cfg;
  porLancamento.ContasPorLancamento = nullptr;
  porLancamento.RestringirContas = true;
  porLancamento.Contas.assign(listadas.begin(), listadas.end());
  porLancamento.SemSaldoAnterior = true;
  const TnResultadoSaldo p = TCalculo(porLancamento).Executar();
  auto substituir = [&](std::vector<TnMovimento>& alvo, const std::vector<TnMovimento>& partes) {
    std::erase_if(alvo, [&](const TnMovimento& m) { return listadas.count(m.Conta) > 0; });
    for (const TnMovimento& m : partes)
      if (listadas.count(m.Conta)) alvo.push_back(m);
    std::sort(alvo.begin(), alvo.end(), [](const TnMovimento& a, const TnMovimento& b) {
      return std::tie(a.Conta, a.Filial, a.Dia) < std::tie(b.Conta, b.Filial, b.Dia);
    });
  };
  substituir(r.Movimentos, p.Movimentos);
  substituir(r.Encerramentos, p.Encerramentos);
  r.ExisteMovimento = r.ExisteMovimento || p.ExisteMovimento;
  r.CotacaoDesatualizada = r.CotacaoDesatualizada || p.CotacaoDesatualizada;
  r.ImplantadoSemMoeda = r.ImplantadoSemMoeda || p.ImplantadoSemMoeda;
  r.Consultas += p.Consultas;
  r.LinhasLidas += p.LinhasLidas;
  return r;
}

}  // namespace

TnResultadoSaldo CalcularSaldos(const TnConfigSaldo& cfg) {
  VerificarInterrupcao();
  if (cfg.CotasPorLancamento && cfg.ContasPorLancamento) return CalcularComCotasDeAlgumas(cfg);
  return TCalculo(cfg).Executar();
}

void ConferirContasDoPlano(const TnResultadoSaldo& r, int empresa, const std::function<bool(int64_t)>& noPlano) {
  // The rows come ordered by account: each account is asked once.
  int64_t ultima = 0;
  bool primeira = true;
  auto conferir = [&](int64_t conta) {
    if (!primeira && conta == ultima) return;
    primeira = false;
    ultima = conta;
    if (!noPlano(conta)) Zhsfuncoes_u::RecusarContaForaDoPlano(empresa, conta);
  };
  for (const TnMovimento& m : r.Movimentos) conferir(m.Conta);
  for (const TnSaldoAnterior& a : r.Anteriores) conferir(a.Conta);
  for (const TnMovimento& m : r.Encerramentos) conferir(m.Conta);
}

bool TemSaldoMensal() {
  // The triggers on the entries keep every month complete; a database made
  // before the monthly sums existed lacks the table and reads the daily rows.
  return nDMConexao::Connection()->TableExists("SALDOCTBMENSAL");
}

bool SomasArmazenadasCobrem(int empresa) {
  TnConnection* conn = nDMConexao::Connection();
  // One answer per snapshot and company: within a snapshot nothing changes.
  static std::mutex mu;
  static uint64_t snapshotLembrado = 0;
  static std::map<int, bool> lembradas;
  const uint64_t snapshot = conn->SnapshotId();
  if (snapshot != 0) {
    std::lock_guard<std::mutex> l(mu);
    if (snapshot != snapshotLembrado) {
      snapshotLembrado = snapshot;
      lembradas.clear();
    }
    if (auto it = lembradas.find(empresa); it != lembradas.end()) return it->second;
  }
  bool cobre = false;
  if (conn->TableExists("SALDOCTBTOTAL")) {
    // A database made before the monthly sums existed is covered by its
    // daily sums alone.
    const bool mensal = TemSaldoMensal();
    // One row of the totals and a look at the catalogue, whatever the
    // number of entries: the triggers on the entries keep what the sums
    // should hold, those on the daily and monthly tables what they do hold
    // (a row emptied, filled or changed by hand moves these alone). They
    // agree only while every trigger is there and enabled: entries written
    // without them are in no total.
    const bool pg = conn->Engine() == "postgresql";
    const std::string gatilhos =
        pg ? "(select count(*) from pg_trigger G join pg_class C on C.oid = G.tgrelid where G.tgenabled <> 'D' and "
             "pg_table_is_visible(C.oid) and ((C.relname = 'lctoctb' and lower(G.tgname) = 'tr_lctoctb_somas') or "
             "(C.relname = 'saldoctb' and lower(G.tgname) = 'tr_saldoctb_total')" +
                 std::string(mensal ? " or (C.relname = 'saldoctbmensal' and lower(G.tgname) = 'tr_saldoctbmensal_total')"
                                    : "") +
                 "))"
           : "(select count(*) from sqlite_master where type = 'trigger' and name in ('TR_LCTOCTB_SOMAS_I', "
             "'TR_LCTOCTB_SOMAS_D', 'TR_LCTOCTB_SOMAS_U', 'TR_SALDOCTB_TOTAL_I', 'TR_SALDOCTB_TOTAL_D', "
             "'TR_SALDOCTB_TOTAL_U'" +
                 std::string(mensal ? ", 'TR_SALDOCTBMENSAL_TOTAL_I', 'TR_SALDOCTBMENSAL_TOTAL_D', 'TR_SALDOCTBMENSAL_TOTAL_U'"
                                    : "") +
                 "))";
    const int esperados = (pg ? 1 : 3) * (mensal ? 3 : 2);
    const bool colunas =
        !conn->Query(pg ? "select 1 from information_schema.columns where table_schema = current_schema() and "
                          "table_name = 'saldoctbtotal' and column_name = 'valordebdia'"
                        : "select 1 from pragma_table_info('SALDOCTBTOTAL') where upper(name) = 'VALORDEBDIA'",
                     Variant())
             ->IsEmpty();
    if (colunas) {
      // The aggregate gives its one row even when the company has none.
      auto ds = Nutildb::Query(
          "select " + gatilhos +
              ", count(T.CODIGOEMPRESA), max(T.VALORDEB), max(T.VALORCRED), max(T.VALORDEBDIA), max(T.VALORCREDDIA), "
              "max(T.VALORDEBMES), max(T.VALORCREDMES) from SALDOCTBTOTAL T where T.CODIGOEMPRESA = :pCodigoEmpresa",
          Variant(empresa));
      // Company totals (NUMERIC(18,2)) may pass one amount's limit; compared
      // in cents, a total beyond any sum of entries means the sums are not
      // trusted.
      auto centavos = [&](int i) -> int64_t {
        if (ds->Fields(i)->IsNull()) return 0;
        const double v = ds->Fields(i)->AsFloat();
        return std::fabs(v) < 9e16 ? std::llround(v * 100.0) : INT64_MIN + i;
      };
      cobre = !ds->IsEmpty() && ds->Fields(0)->AsLargeInt() == esperados && centavos(2) == centavos(4) &&
              centavos(3) == centavos(5) && (!mensal || (centavos(2) == centavos(6) && centavos(3) == centavos(7)));
    }
  }
  if (snapshot != 0) {
    std::lock_guard<std::mutex> l(mu);
    if (snapshot == snapshotLembrado) lembradas[empresa] = cobre;
  }
  return cobre;
}

// The cents written straight as "#,##0.00" (points between thousands, a
// comma before the cents): the text FormatFloat gives for the amount, made
// from the integer without a round trip through a double.
void TextoSaldo(int64_t saldoDevedor, int natureza, std::string& textoDeb, std::string& textoCred) {
  textoDeb.clear();
  textoCred.clear();
  uint64_t v = saldoDevedor < 0 ? uint64_t(0) - uint64_t(saldoDevedor) : uint64_t(saldoDevedor);
  char buf[32];
  char* fim = buf + sizeof buf;
  char* p = fim;
  *--p = char('0' + v % 10), v /= 10;
  *--p = char('0' + v % 10), v /= 10;
  *--p = ',';
  for (int n = 0; n == 0 || v != 0; ++n, v /= 10) {
    if (n != 0 && n % 3 == 0) *--p = '.';
    *--p = char('0' + v % 10);
  }
  const bool devedor = saldoDevedor > 0 || (saldoDevedor == 0 && natureza >= 0);
  std::string& texto = devedor ? textoDeb : textoCred;
  texto.reserve(std::size_t(fim - p) + 1);
  texto.assign(p, fim);
  texto += devedor ? 'D' : 'C';
}

TnConfigSaldo LerConfigSaldo(const TnpqPowerParam& p) {
  namespace P = Nparametrosdp_u;
  if (P::Texto(p, "pCodigoEmpresa").empty()) throw Exception(Zhconsts::nCtbSDPEmpresaNaoInformada);
  TnConfigSaldo cfg;
  cfg.CodigoEmpresa = P::Inteiro(p, "pCodigoEmpresa", 0);
  P::TnData ini = P::Data(p, "pDataInicial", true), fim = P::Data(p, "pDataFinal", false);
  cfg.TemDataInicial = ini.Informada;
  cfg.DataInicial = ini.Valor;
  cfg.TemDataFinal = fim.Informada;
  cfg.DataFinal = fim.Valor;
  if (ini.Informada && fim.Informada && ini.Valor > fim.Valor)
    throw Exception(Format(Zhconsts::nCtbSDPPeriodoInvalido, {Variant(DateToStr(ini.Valor)), Variant(DateToStr(fim.Valor))}));
  cfg.CodigoEstab = P::Intervalo(p, "pCodigoEstab");
  cfg.FiltroOrigemLcto = P::Texto(p, "pFiltroOrigemLcto");
  cfg.ExcluirOrigemLcto = P::Texto(p, "pFiltroOrigemLctoExc");
  cfg.ConsiderarFiltroLctoCtb = P::Flag(p, "pConsiderarFiltroLctoCtb", true);
  cfg.TipoSaldoCtb = P::Inteiro(p, "pTipoSaldoCtb", 0);
  cfg.CodigoMoeda = P::Inteiro(p, "pCodigoMoeda", 0);
  cfg.GerarMoedaFuncionalEmReais = P::Flag(p, "pGerarMoedaFuncionalEmReais", false);
  return cfg;
}

std::unique_ptr<TnClientDataSet> ConsultarPlano(int empresa, int idioma, const std::string& colunas) {
  const std::string descr = idioma != 0 ? "coalesce(I.DESCRCONTA, P.DESCRCONTA)" : "P.DESCRCONTA";
  const std::string juncao = idioma != 0 ? " left join PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA "
                                           "and I.CONTACTB = P.CONTACTB and I.CODIGOIDIOMA = :pCodigoIdioma"
                                         : "";
  return Nutildb::Query("select P.CONTACTB, P.CLASSIFCONTA, " + descr + " as DESCRCONTA, P.TIPOCONTA" + colunas +
                            " from PLANOESPEC P" + juncao + " where P.CODIGOEMPRESA = :pCodigoEmpresa",
                        idioma != 0 ? VarArrayOf({idioma, empresa}) : Variant(empresa));
}

}  // namespace Ncalculosaldoctb_u

}  // namespace nrw
