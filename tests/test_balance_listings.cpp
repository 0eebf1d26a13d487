// The balance listings (accounting and management balances) and the charts
// of accounts with balances, printed through the host on the demo database
// and on small fixtures; figures checked against plain SQL over the entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/filtrointervalo.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/providers/dmpowerparam.h"
#include "reports/common/books/routines.h"
#include "reports/common/trial_balances/balance_routines.h"
#include "tests/test_support.h"
#include "tests/widest_amounts_fixture.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// "1.234,56D" -> 1234.56 (the suffix and parentheses dropped).
double Numero(std::string t) {
  std::string s;
  for (char c : t)
    if ((c >= '0' && c <= '9') || c == ',' || c == '-') s += c == ',' ? '.' : c;
  return s.empty() ? 0 : std::stod(s);
}
// A balance with its suffix, debit-positive: "100,00C" -> -100.
double DebitoPositivo(const std::string& t) { return !t.empty() && t.back() == 'C' ? -Numero(t) : Numero(t); }

bool Perto(double a, double b) { return std::fabs(a - b) < 0.005; }

// One value of a query.
double Valor(TnConnection& c, const std::string& sql, const Variant& v = Variant()) {
  auto ds = c.Query(sql, v);
  ds->First();
  return ds->IsEmpty() || ds->Fields(0)->IsNull() ? 0 : ds->Fields(0)->AsFloat();
}

// The debit-signed balance of an analytic account at a date: opening
// balances plus every entry up to the date.
double SaldoDevedor(TnConnection& c, int empresa, int conta, const std::string& ateIso) {
  const Variant v = VarArrayOf({Variant(empresa), Variant(conta), Variant::Date(StrToDate(ateIso))});
  return Valor(c,
               "select coalesce(sum(case when CONTACTBDEB = :c then VALORLCTOCTB else 0 end), 0) - "
               "coalesce(sum(case when CONTACTBCRED = :c then VALORLCTOCTB else 0 end), 0) from LCTOCTB "
               "where CODIGOEMPRESA = :e and (CONTACTBDEB = :c or CONTACTBCRED = :c) and DATALCTOCTB <= :d",
               VarArrayOf({Variant(conta), Variant(empresa), Variant::Date(StrToDate(ateIso))})) +
         Valor(c,
               "select coalesce(sum(VALORSALDO * NATUREZASALDO), 0) from SALDOIMPLANTADO where CODIGOEMPRESA = :e "
               "and CONTACTB = :c and CODIGOMOEDA in (0, 1) and DATASALDO <= :d",
               v);
}

// Debits (or credits) of an analytic account in a period.
double Movimento(TnConnection& c, int empresa, int conta, bool debito, const std::string& de, const std::string& ate) {
  return Valor(c,
               std::string("select coalesce(sum(VALORLCTOCTB), 0) from LCTOCTB where CODIGOEMPRESA = :e and ") +
                   (debito ? "CONTACTBDEB" : "CONTACTBCRED") + " = :c and DATALCTOCTB between :i and :f",
               VarArrayOf({Variant(empresa), Variant(conta), Variant::Date(StrToDate(de)), Variant::Date(StrToDate(ate))}));
}

// A listing as blocks: each heading (section 8) with the lines under it.
struct TBloco {
  PrintedSection Cabecalho;
  std::vector<PrintedSection> Subtitulos;        // section 10 (management)
  std::vector<std::vector<PrintedSection>> Grupos;  // lines under the heading (0) and under each sub-heading
  std::vector<PrintedSection> Linhas() const {
    std::vector<PrintedSection> out;
    for (const auto& g : Grupos) out.insert(out.end(), g.begin(), g.end());
    return out;
  }
};
std::vector<TBloco> Blocos(const TPrintLog& log) {
  std::vector<TBloco> out;
  auto continua = [](const PrintedSection& s, const char* objeto) {
    return s[objeto].find("(continuação)") != std::string::npos;
  };
  for (const PrintedSection& s : PrintedSections(log)) {
    // A heading repeated at the top of a page goes on with its block.
    if ((s.Number == 8 && continua(s, "EtqGrupoDescricao")) || (s.Number == 10 && continua(s, "EtqSubgrupo"))) continue;
    if (s.Number == 8) {
      out.push_back({s, {}, {{}}});
    } else if (s.Number == 10 && !out.empty()) {
      out.back().Subtitulos.push_back(s);
      out.back().Grupos.push_back({});
    } else if (s.Number == 9 && !out.empty()) {
      out.back().Grupos.back().push_back(s);
    }
  }
  return out;
}
int CodigoDe(const std::string& rotulo) {  // "Conta: 123     ..." -> 123
  const std::size_t p = rotulo.find(": ");
  return p == std::string::npos ? 0 : std::atoi(rotulo.c_str() + p + 2);
}

class BalanceListingsDemo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "demo.sqlite";
    CopyDemoDatabase(Db);
    Conn = OpenConnection(Db).release();
  }
  static void TearDownTestSuite() {
    delete Conn;
    delete Dir;
  }
  static TPrintResult Print(const std::string& modulo, int empresa, TParams extra) {
    TParams p{{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
    p.insert(p.end(), extra.begin(), extra.end());
    return PrintModule(modulo, Db, p);
  }
  static TempDir* Dir;
  static std::string Db;
  static TnConnection* Conn;
};
TempDir* BalanceListingsDemo::Dir = nullptr;
std::string BalanceListingsDemo::Db;
TnConnection* BalanceListingsDemo::Conn = nullptr;

}  // namespace

// ---------------------------------------------------------------- accounting listing

// Per branch: each account's bold "Total" adds up its branch lines; an
// analytic account's total debits and credits are its entries of the year
// and its current balance (with its suffix) the entries up to the year's end.
TEST_F(BalanceListingsDemo, AccountingPerBranchTotalsMatchTheEntries) {
  TPrintResult r = Print("nRptBalances", 1, {{"pRelacionarFiliais", "1"}});
  const std::vector<TBloco> blocos = Blocos(r.Log);
  ASSERT_GT(blocos.size(), 30u);
  int analiticas = 0;
  for (const TBloco& b : blocos) {
    const int conta = CodigoDe(b.Cabecalho["EtqGrupo"]);
    SCOPED_TRACE(b.Cabecalho["EtqGrupo"]);
    const std::vector<PrintedSection> l = b.Linhas();
    ASSERT_GE(l.size(), 2u);
    const PrintedSection& total = l.back();
    ASSERT_EQ(total["R7"], "Total");
    EXPECT_EQ(total["EtqData"], "");
    double deb = 0, cred = 0, atual = 0;
    for (std::size_t i = 0; i + 1 < l.size(); ++i) {
      EXPECT_NE(l[i]["R7"], "");
      EXPECT_NE(l[i]["R7"], "Total");
      deb += Numero(l[i]["EtqDebito"]);
      cred += Numero(l[i]["EtqCredito"]);
      atual += DebitoPositivo(l[i]["EtqSaldoAtual"]);
      // Previous balance + debits - credits = current balance, per line.
      EXPECT_TRUE(Perto(DebitoPositivo(l[i]["EtqSaldoAnterior"]) + Numero(l[i]["EtqDebito"]) -
                            Numero(l[i]["EtqCredito"]),
                        DebitoPositivo(l[i]["EtqSaldoAtual"])));
    }
    EXPECT_TRUE(Perto(deb, Numero(total["EtqDebito"])));
    EXPECT_TRUE(Perto(cred, Numero(total["EtqCredito"])));
    EXPECT_TRUE(Perto(atual, DebitoPositivo(total["EtqSaldoAtual"])));
    if (b.Cabecalho["EtqSintetica"] == "S") continue;
    ++analiticas;
    EXPECT_TRUE(Perto(Numero(total["EtqDebito"]), Movimento(*Conn, 1, conta, true, "01/01/2024", "31/12/2024")));
    EXPECT_TRUE(Perto(Numero(total["EtqCredito"]), Movimento(*Conn, 1, conta, false, "01/01/2024", "31/12/2024")));
    EXPECT_TRUE(Perto(DebitoPositivo(total["EtqSaldoAtual"]), SaldoDevedor(*Conn, 1, conta, "31/12/2024")));
  }
  EXPECT_GT(analiticas, 20);
  // Page 1 names the branch column.
  bool achou = false;
  for (const TPrintSection& s : r.Log.Pages.at(0).Sections)
    for (const TPrintObject& o : s.Objects)
      if (o.Name == "EtqFilial") {
        achou = true;
        EXPECT_TRUE(o.Visible);
        EXPECT_EQ(o.Text, "Filial");
      }
  EXPECT_TRUE(achou);
}

// By month: lines dated the months' last days; the months' debits and
// credits add up to the year's and the last month ends at the year's
// balance; by day with zero rows left out, only an account's first line may
// be without movement.
TEST_F(BalanceListingsDemo, AccountingByMonthAndByDay) {
  TPrintResult ano = Print("nRptBalances", 1, {});
  TPrintResult mes = Print("nRptBalances", 1, {{"pTipoCons", "2"}});
  std::map<int, PrintedSection> anual;
  for (const TBloco& b : Blocos(ano.Log)) {
    ASSERT_EQ(b.Linhas().size(), 1u);
    anual[CodigoDe(b.Cabecalho["EtqGrupo"])] = b.Linhas()[0];
  }
  const std::vector<TBloco> blocos = Blocos(mes.Log);
  ASSERT_EQ(blocos.size(), anual.size());
  for (const TBloco& b : blocos) {
    SCOPED_TRACE(b.Cabecalho["EtqGrupo"]);
    const PrintedSection& a = anual.at(CodigoDe(b.Cabecalho["EtqGrupo"]));
    double deb = 0, cred = 0;
    for (const PrintedSection& l : b.Linhas()) {
      const TDateTime d = StrToDate(l["EtqData"]);
      EXPECT_EQ(DateToStr(d + 1).substr(0, 2), "01") << l["EtqData"];
      deb += Numero(l["EtqDebito"]);
      cred += Numero(l["EtqCredito"]);
    }
    EXPECT_TRUE(Perto(deb, Numero(a["EtqDebito"])));
    EXPECT_TRUE(Perto(cred, Numero(a["EtqCredito"])));
    EXPECT_EQ(b.Linhas().back()["EtqSaldoAtual"], a["EtqSaldoAtual"]);
  }

  TPrintResult dia = Print("nRptBalances", 1, {{"pTipoCons", "1"}, {"pImpSaldoZero", "0"}, {"pDataInicial", "01/06/2024"},
                                               {"pDataFinal", "30/06/2024"}});
  int linhas = 0;
  for (const TBloco& b : Blocos(dia.Log)) {
    const std::vector<PrintedSection> l = b.Linhas();
    for (std::size_t i = 1; i < l.size(); ++i, ++linhas)
      EXPECT_FALSE(l[i]["EtqDebito"] == "0,00" && l[i]["EtqCredito"] == "0,00") << b.Cabecalho["EtqGrupo"];
  }
  EXPECT_GT(linhas, 50);
}

namespace {

// An account's figures for a period by plain SQL over the entries and the
// opening balances, debit-positive: its previous balance (everything dated
// before the period), its debits and credits in the period (an opening
// balance dated in it counts on its side, per branch and day); a synthetic
// account carries the analytic accounts under its classification.
struct TFigurasConta {
  double Anterior = 0, Debito = 0, Credito = 0;
  double Atual() const { return Anterior + Debito - Credito; }
};
std::map<int, TFigurasConta> FigurasPorSql(TnConnection& c, int empresa, const std::string& de, const std::string& ate) {
  const std::string sql =
      "select S.CONTACTB, "
      "coalesce(sum(case when X.D < :i then X.V else 0 end), 0), "
      "coalesce(sum(case when X.D >= :i and X.D <= :f then X.DEB else 0 end), 0), "
      "coalesce(sum(case when X.D >= :i and X.D <= :f then X.CRED else 0 end), 0) "
      "from PLANOESPEC S "
      "join PLANOESPEC A on A.CODIGOEMPRESA = S.CODIGOEMPRESA and A.TIPOCONTA = 2 and "
      "  (A.CLASSIFCONTA = S.CLASSIFCONTA or A.CLASSIFCONTA like S.CLASSIFCONTA || '.%') "
      "join (select CONTACTBDEB as CONTA, DATALCTOCTB as D, VALORLCTOCTB as V, VALORLCTOCTB as DEB, 0 as CRED "
      "        from LCTOCTB where CODIGOEMPRESA = :e and CONTACTBDEB is not null "
      "      union all "
      "      select CONTACTBCRED, DATALCTOCTB, -VALORLCTOCTB, 0, VALORLCTOCTB "
      "        from LCTOCTB where CODIGOEMPRESA = :e and CONTACTBCRED is not null "
      "      union all "
      "      select CONTACTB, DATASALDO, sum(VALORSALDO * NATUREZASALDO), "
      "             case when sum(VALORSALDO * NATUREZASALDO) > 0 then sum(VALORSALDO * NATUREZASALDO) else 0 end, "
      "             case when sum(VALORSALDO * NATUREZASALDO) < 0 then -sum(VALORSALDO * NATUREZASALDO) else 0 end "
      "        from SALDOIMPLANTADO where CODIGOEMPRESA = :e and CODIGOMOEDA in (0, 1) "
      "        group by CODIGOESTAB, CONTACTB, DATASALDO) X on X.CONTA = A.CONTACTB "
      "where S.CODIGOEMPRESA = :e group by S.CONTACTB";
  auto ds = c.Query(sql, VarArrayOf({Variant::Date(StrToDate(de)), Variant::Date(StrToDate(ate)), Variant(empresa)}));
  std::map<int, TFigurasConta> out;
  for (ds->First(); !ds->Eof(); ds->Next())
    out[ds->Fields(0)->AsInteger()] = {ds->Fields(1)->AsFloat(), ds->Fields(2)->AsFloat(), ds->Fields(3)->AsFloat()};
  return out;
}

// The faults of the pages of a balance listing: a page that opens inside an
// account (on a line) without repeating its heading " (continuação)", or
// repeating another account's; a "Total" that is the first line of its page;
// an account split over pages that started below the top of its first page's
// body though all of it (heading, lines, total) would have fitted there.
std::vector<std::string> FaltasDePagina(const TPrintLog& log) {
  std::vector<std::string> faltas;
  const int util = log.Page.Height - log.Page.MarginTop - log.Page.MarginBottom;
  std::string aberta;          // the account whose lines are printing
  int altura = 0;              // its height (heading and lines, on any page)
  bool abriuNoTopo = false;    // its heading was the first section of its page's body
  bool dividida = false;
  int topoDoCorpo = 0;         // where a page's body begins under its header
  auto fecharConta = [&] {
    if (!aberta.empty() && dividida && !abriuNoTopo && altura <= util - topoDoCorpo)
      faltas.push_back(aberta + ": dividida entre folhas com " + std::to_string(altura) + " de altura, numa folha de " +
                       std::to_string(util - topoDoCorpo));
    aberta.clear();
  };
  for (const TPrintPage& p : log.Pages) {
    bool primeira = true;
    int linhasNaFolha = 0;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number != 8 && s.Number != 9) continue;
      const std::string titulo = Text(s, "EtqGrupo") + " " + Text(s, "EtqGrupoDescricao");
      const std::string marca = " (continuação)";
      const bool continuacao = s.Number == 8 && titulo.size() > marca.size() &&
                               titulo.compare(titulo.size() - marca.size(), marca.size(), marca) == 0;
      const std::string folha = "folha " + std::to_string(p.Index);
      if (primeira) {
        topoDoCorpo = s.Top;
        if (s.Number == 9) faltas.push_back(folha + " abre dentro de " + aberta + " sem nomeá-la");
        if (continuacao) {
          if (titulo != aberta + marca) faltas.push_back(folha + " abre com " + titulo + " dentro de " + aberta);
          dividida = true;
        }
      } else if (continuacao) {
        faltas.push_back(folha + " repete " + titulo + " fora do topo");
      }
      if (s.Number == 8 && !continuacao) {
        fecharConta();
        aberta = titulo;
        altura = s.Height;
        abriuNoTopo = primeira;
        dividida = false;
        linhasNaFolha = 0;
      } else if (s.Number == 9) {
        altura += s.Height;
        if (Text(s, "R7") == "Total" && linhasNaFolha == 0)
          faltas.push_back(folha + " abre com o total de " + aberta);
        ++linhasNaFolha;
      }
      primeira = false;
    }
  }
  fecharConta();
  return faltas;
}

}  // namespace

namespace {

// A printed figure in whole cents, debit-positive ("1.234,56C" -> -123456):
// the figure as the page shows it, read exactly.
int64_t CentavosImpressos(const std::string& t) {
  int64_t v = 0;
  for (char c : t)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return !t.empty() && (t.back() == 'C' || t.front() == '-') ? -v : v;
}

// What a "Total" line does not add up of the lines printed above it under
// its account (on whatever pages they fell): its debits, credits and
// movement are the sums of the lines' own; its previous balance the sum of
// each branch's first line's, its current balance the sum of each branch's
// last line's (a branch's lines are consecutive, named by its nickname);
// each line goes from its previous balance by its debits and credits to its
// current one, and a branch's next line starts where its last one ended.
std::vector<std::string> TotalForaDasLinhas(const TBloco& b) {
  std::vector<std::string> faltas;
  const std::vector<PrintedSection> l = b.Linhas();
  if (l.size() < 2 || l.back()["R7"] != "Total") return {b.Cabecalho["EtqGrupo"] + " sem total"};
  int64_t ant = 0, deb = 0, cred = 0, mov = 0, atual = 0;
  for (std::size_t i = 0; i + 1 < l.size(); ++i) {
    const int64_t a = CentavosImpressos(l[i]["EtqSaldoAnterior"]), d = CentavosImpressos(l[i]["EtqDebito"]),
                  c = CentavosImpressos(l[i]["EtqCredito"]), m = CentavosImpressos(l[i]["EtqMovimento"]),
                  s = CentavosImpressos(l[i]["EtqSaldoAtual"]);
    const bool primeiraDoEstab = i == 0 || l[i]["R7"] != l[i - 1]["R7"];
    const bool ultimaDoEstab = i + 2 == l.size() || l[i]["R7"] != l[i + 1]["R7"];
    if (primeiraDoEstab) ant += a;
    else if (a != CentavosImpressos(l[i - 1]["EtqSaldoAtual"]))
      faltas.push_back(l[i]["EtqData"] + " " + l[i]["R7"] + ": saldo anterior diferente do saldo da linha de cima");
    if (ultimaDoEstab) atual += s;
    deb += d;
    cred += c;
    mov += m;
    if (a + d - c != s || m != d - c) faltas.push_back(l[i]["EtqData"] + " " + l[i]["R7"] + ": a linha não fecha");
  }
  const PrintedSection& t = l.back();
  const std::pair<const char*, int64_t> somas[] = {{"EtqSaldoAnterior", ant}, {"EtqDebito", deb}, {"EtqCredito", cred},
                                                   {"EtqMovimento", mov},     {"EtqSaldoAtual", atual}};
  for (const auto& [coluna, soma] : somas)
    if (CentavosImpressos(t[coluna]) != soma)
      faltas.push_back(std::string(coluna) + " do total " + t[coluna] + ", soma das linhas " + std::to_string(soma) +
                       " centavos");
  for (std::string& f : faltas) f = b.Cabecalho["EtqGrupo"] + ": " + f;
  return faltas;
}

// With branches, each account's bold "Total" holds the account's figures
// whatever its lines are (one per branch, per branch and month, per branch
// and day), with and without zero balances, in every company of the demo on
// `db`: the previous balance, debits, credits, movement and current balance
// of plain SQL over the entries. No page opens inside an account without
// naming it, nor with a total alone, and an account that fits on a page is
// not split; and each total is the sum of the lines printed above it.
// Returns the totals checked and the continuation headings seen.
std::pair<int, int> ConferirTotaisPorData(const std::string& db, TnConnection& conn) {
  int totais = 0, continuacoes = 0;
  for (int empresa = 1; empresa <= 4; ++empresa) {
    const std::map<int, TFigurasConta> sql = FigurasPorSql(conn, empresa, "01/01/2024", "31/12/2024");
    for (const char* tipoCons : {"0", "1", "2"})
      for (const char* zero : {"0", "1"}) {
        SCOPED_TRACE("empresa " + std::to_string(empresa) + " pTipoCons " + tipoCons + " pImpSaldoZero " + zero);
        const TPrintResult r = PrintModule(
            "nRptBalances", db,
            {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
             {"pRelacionarFiliais", "1"}, {"pTipoCons", tipoCons}, {"pImpSaldoZero", zero}});
        for (const TBloco& b : Blocos(r.Log)) {
          const std::string conta = b.Cabecalho["EtqGrupo"];
          const std::vector<PrintedSection> l = b.Linhas();
          EXPECT_GE(l.size(), 2u) << conta;
          if (l.empty() || l.back()["R7"] != "Total") {
            ADD_FAILURE() << conta << " sem total";
            continue;
          }
          const PrintedSection& total = l.back();
          for (const std::string& falta : TotalForaDasLinhas(b)) ADD_FAILURE() << falta;
          auto it = sql.find(CodigoDe(conta));
          const TFigurasConta f = it == sql.end() ? TFigurasConta{} : it->second;
          EXPECT_TRUE(Perto(DebitoPositivo(total["EtqSaldoAnterior"]), f.Anterior))
              << conta << ": " << total["EtqSaldoAnterior"] << " x " << f.Anterior;
          EXPECT_TRUE(Perto(Numero(total["EtqDebito"]), f.Debito)) << conta << ": " << total["EtqDebito"];
          EXPECT_TRUE(Perto(Numero(total["EtqCredito"]), f.Credito)) << conta << ": " << total["EtqCredito"];
          EXPECT_TRUE(Perto(DebitoPositivo(total["EtqMovimento"]), f.Debito - f.Credito))
              << conta << ": " << total["EtqMovimento"];
          EXPECT_TRUE(Perto(DebitoPositivo(total["EtqSaldoAtual"]), f.Atual()))
              << conta << ": " << total["EtqSaldoAtual"] << " x " << f.Atual();
          ++totais;
        }
        for (const std::string& falta : FaltasDePagina(r.Log)) ADD_FAILURE() << falta;
        for (const std::string& falta : PaginasDentroDeGrupoSemNome(r.Log)) ADD_FAILURE() << falta;
        for (const PrintedSection& s : PrintedSections(r.Log))
          if (s.Number == 8 && s["EtqGrupoDescricao"].find("(continuação)") != std::string::npos) ++continuacoes;
      }
    // Without branches (no totals) the pages keep the same rule.
    for (const char* tipoCons : {"1", "2"}) {
      SCOPED_TRACE("empresa " + std::to_string(empresa) + " pTipoCons " + tipoCons + " sem filiais");
      const TPrintResult r =
          PrintModule("nRptBalances", db,
                      {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", "01/01/2024"},
                       {"pDataFinal", "31/12/2024"}, {"pTipoCons", tipoCons}, {"pImpSaldoZero", "0"}});
      for (const std::string& falta : FaltasDePagina(r.Log)) ADD_FAILURE() << falta;
      for (const std::string& falta : PaginasDentroDeGrupoSemNome(r.Log)) ADD_FAILURE() << falta;
    }
  }
  return {totais, continuacoes};
}

}  // namespace

TEST_F(BalanceListingsDemo, AccountingTotalsOverDatesMatchTheEntries) {
  const auto [totais, continuacoes] = ConferirTotaisPorData(Db, *Conn);
  EXPECT_GT(totais, 1000);
  // Accounts longer than a page go on under their heading repeated.
  EXPECT_GT(continuacoes, 100);
}

// The same where the figures are as wide as the columns hold: every amount
// of a smaller demo a thousand times over, and one whose only amounts are
// the largest a column holds (an account's lines and total at the limit).
TEST(BalanceListingsWidest, AccountingTotalsOverDatesMatchTheEntries) {
  TempDir dir;
  TDemoOptions o;
  o.Entries = 3000;
  CopyPreparedDemoDatabase(dir / "amplos.sqlite", "amplos", o, [](const std::string& p) { AmpliarValores(p); });
  CopyPreparedDemoDatabase(dir / "maximos.sqlite", "maximos", o, [](const std::string& p) { MaximizarValores(p); });
  for (const char* copia : {"amplos.sqlite", "maximos.sqlite"}) {
    SCOPED_TRACE(copia);
    auto conn = OpenConnection(dir / copia);
    EXPECT_GT(ConferirTotaisPorData(dir / copia, *conn).first, 500);
  }
}

// A caller's rows whose total no amount column holds (three branches of the
// largest amount): the run is refused naming the account's total and the
// figure, with the sum's exact cents, and writes nothing.
TEST(BalanceListingsWidest, CallerRowsPastTheLimitAreRefusedByTheTotal) {
  TempDir dir;
  const std::string db = dir / "demo.sqlite";
  CopyDemoDatabase(db);
  const std::string linhas = dir / "linhas.csv";
  {
    std::ofstream f(linhas);
    f << "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;CODIGOESTAB;DATASALDO;SaldoAnterior;Debito;Credito;Movimento;"
         "SaldoAtual;SemSaldoMov\n";
    for (int estab = 1; estab <= 3; ++estab)
      f << "1.1.01.003.01;2;Banco;1105;" << estab << ";31/01/2024;0,00;9999999999999,99;0,00;9999999999999,99;"
        << "9999999999999,99;0\n";
  }
  const std::string saida = dir / "saida.txt";
  const std::string comando = Nrw() + " print nRptBalances --db " + Quote(db) +
                              " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024 "
                              "--table pClientRefer=" + Quote(linhas) + " -o " + Quote(saida);
  // Without branches the rows print as they stand (no total).
  EXPECT_EQ(RunCmd(comando).Status, 0);
  std::filesystem::remove(saida);
  const CmdResult r = RunCmd(comando + " -p pRelacionarFiliais=1");
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Err.find("Valor 29999999999999,97 em Total da conta 1105 da empresa 0001, débitos fora do limite"),
            std::string::npos)
      << r.Err;
  EXPECT_FALSE(std::filesystem::exists(saida));
}

// The same on PostgreSQL, over a smaller demo generated there.
TEST(BalanceListingsPg, AccountingTotalsOverDatesMatchTheEntries) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwsaldos");
  TDemoOptions o;
  o.Entries = 6000;
  GenerateDemoDatabase(schema.Uri(), o);
  auto conn = OpenConnection(schema.Uri());
  const auto [totais, continuacoes] = ConferirTotaisPorData(schema.Uri(), *conn);
  EXPECT_GT(totais, 1000);
  EXPECT_GT(continuacoes, 10);
}

// "pImpCtaAnalitica" 0 narrows the listing to the accounts of "pContaCtb";
// a malformed interval ends the run naming it; the title follows the currency.
TEST_F(BalanceListingsDemo, AccountingFilterAndTitles) {
  const int conta = int(Valor(*Conn,
                              "select min(CONTACTB) from PLANOESPEC where CODIGOEMPRESA = 1 and TIPOCONTA = 2 and "
                              "CONTACTB in (select CONTACTBDEB from LCTOCTB where CODIGOEMPRESA = 1)"));
  TPrintResult r = Print("nRptBalances", 1,
                         {{"pImpCtaAnalitica", "0"}, {"pContaCtb", std::to_string(conta) + ";999999"}});
  const std::vector<TBloco> b = Blocos(r.Log);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(CodigoDe(b[0].Cabecalho["EtqGrupo"]), conta);
  try {
    Print("nRptBalances", 1, {{"pImpCtaAnalitica", "0"}, {"pContaCtb", "1-x"}});
    ADD_FAILURE() << "sem erro";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("pContaCtb"), std::string::npos) << e.what();
  }
  const std::pair<const char*, const char*> titulos[] = {{"0", "Saldos Contábeis"}, {"3", "Saldos Contábeis em Euro"}};
  for (const auto& [moeda, titulo] : titulos) {
    TPrintResult t = Print("nRptBalances", 1, {{"pCodigoMoeda", moeda}, {"pDataInicial", "01/01/2024"},
                                               {"pDataFinal", "31/01/2024"}});
    ASSERT_FALSE(t.Log.Pages.empty());
    EXPECT_EQ(Text(t.Log.Pages[0].Sections.at(0), "EtqTitulo"), titulo);
  }
  // A currency without a MOEDA row: the run ends naming the parameter (the
  // provider cannot convert to it); the title routine leaves the name empty.
  try {
    Print("nRptBalancesMgmt", 1, {{"pCodigoMoeda", "77"}});
    ADD_FAILURE() << "sem erro";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("pCodigoMoeda"), std::string::npos) << e.what();
  }
  nDMConexao::SetConnection(Conn);
  EXPECT_EQ(balancetes::TituloMoeda("Saldos Contábeis", "77"), "Saldos Contábeis em ");
  EXPECT_EQ(balancetes::TituloMoeda("Saldos Contábeis", " "), "Saldos Contábeis");
  nDMConexao::SetConnection(nullptr);
}

// The "D"/"C" of a balance by its group's nature; a classification whose
// first character is not 1..9 takes the debit side.
TEST(BalanceListings, DebitCreditSuffixByNature) {
  std::array<int, 10> n{};
  n.fill(1);
  n[2] = -1;
  EXPECT_EQ(livros::FormatarSaldoNatureza(0, balancetes::NaturezaClassif(n, "1.1")), "0,00D");
  EXPECT_EQ(livros::FormatarSaldoNatureza(100, balancetes::NaturezaClassif(n, "2.1")), "100,00C");
  EXPECT_EQ(livros::FormatarSaldoNatureza(-100, balancetes::NaturezaClassif(n, "1.1")), "100,00C");
  EXPECT_EQ(livros::FormatarSaldoNatureza(-1234.5, balancetes::NaturezaClassif(n, "2")), "1.234,50D");
  for (const char* c : {"0.1", "A.1", "", " "}) EXPECT_EQ(balancetes::NaturezaClassif(n, c), 1) << c;
  // The account filter in the dataset filter language.
  EXPECT_EQ(Nutilinclusao::FilterIntervalFiltro({"CONTACTB"}, "5-3;7", {1}, false),
            "((CONTACTB >= 3 and CONTACTB <= 5) or CONTACTB = 7)");
  EXPECT_EQ(Nutilinclusao::FilterIntervalFiltro({"CONTACTB"}, "", {1}, false), "");
  EXPECT_THROW(Nutilinclusao::FilterIntervalFiltro({"CONTACTB"}, "1-x", {1}, false), EConvertError);
}

// ---------------------------------------------------------------- management listing

// Both structures with their headings; accounts first, an analytic
// account's centre lines add up to its own line, which holds the parts of
// the year; gross revenue (credit nature) shows "C" on the account and on
// its centres alike, whatever the centre's own classification.
TEST_F(BalanceListingsDemo, ManagementStructures) {
  TPrintResult centros = Print("nRptBalancesMgmt", 1, {{"pEstrutura", "1"}});
  const std::vector<TBloco> bc = Blocos(centros.Log);
  ASSERT_GT(bc.size(), 3u);
  EXPECT_EQ(bc[0].Cabecalho["EtqGrupo"].rfind("Centro: ", 0), 0u);
  ASSERT_FALSE(bc[0].Subtitulos.empty());
  EXPECT_EQ(bc[0].Subtitulos[0]["EtqSubgrupo"].rfind("Conta: ", 0), 0u);

  TPrintResult contas = Print("nRptBalancesMgmt", 1, {{"pEstrutura", "2"}});
  int conferidas = 0;
  for (const TBloco& b : Blocos(contas.Log)) {
    EXPECT_EQ(b.Cabecalho["EtqGrupo"].rfind("Conta: ", 0), 0u);
    if (b.Subtitulos.empty()) continue;
    SCOPED_TRACE(b.Cabecalho["EtqGrupo"]);
    ASSERT_EQ(b.Grupos[0].size(), 1u);
    const PrintedSection& conta = b.Grupos[0][0];
    double deb = 0, cred = 0;
    for (std::size_t g = 1; g < b.Grupos.size(); ++g) {
      EXPECT_EQ(b.Subtitulos[g - 1]["EtqSubgrupo"].rfind("Centro: ", 0), 0u);
      for (const PrintedSection& l : b.Grupos[g]) {
        deb += Numero(l["EtqDebito"]);
        cred += Numero(l["EtqCredito"]);
        if (b.Cabecalho["EtqGrupoDescricao"].rfind("3.1.", 0) == 0 && l["EtqSaldoAtual"] != "0,00D") {
          EXPECT_EQ(l["EtqSaldoAtual"].back(), 'C');
        }
      }
    }
    EXPECT_TRUE(Perto(deb, Numero(conta["EtqDebito"])));
    EXPECT_TRUE(Perto(cred, Numero(conta["EtqCredito"])));
    const int codigo = CodigoDe(b.Cabecalho["EtqGrupo"]);
    const Variant v = VarArrayOf({Variant(codigo)});
    EXPECT_TRUE(Perto(Numero(conta["EtqDebito"]),
                      Valor(*Conn,
                            "select coalesce(sum(VALORLCTOGER), 0) from LCTOGER where CODIGOEMPRESA = 1 and CONTACTB = :c "
                            "and NATURLCTOCTB = 1 and DATALCTOCTB between '2024-01-01' and '2024-12-31'",
                            v)));
    EXPECT_TRUE(Perto(Numero(conta["EtqCredito"]),
                      Valor(*Conn,
                            "select coalesce(sum(VALORLCTOGER), 0) from LCTOGER where CODIGOEMPRESA = 1 and CONTACTB = :c "
                            "and NATURLCTOCTB = -1 and DATALCTOCTB between '2024-01-01' and '2024-12-31'",
                            v)));
    if (b.Cabecalho["EtqGrupoDescricao"].rfind("3.1.", 0) == 0 && conta["EtqSaldoAtual"] != "0,00D") {
      EXPECT_EQ(conta["EtqSaldoAtual"].back(), 'C');
    }
    ++conferidas;
  }
  EXPECT_GT(conferidas, 5);
}

// Branch lines carry the nickname (no consolidated branch-0 line); without
// zero balances no analytic line is all zero.
TEST_F(BalanceListingsDemo, ManagementBranchesAndZeroBalances) {
  TPrintResult r = Print("nRptBalancesMgmt", 1,
                         {{"pEstrutura", "2"}, {"pRelacionarFiliais", "1"}, {"pTipoCons", "2"}, {"pImpSaldoZero", "0"}});
  std::set<std::string> apelidos;
  int linhas = 0;
  for (const TBloco& b : Blocos(r.Log))
    for (const PrintedSection& l : b.Linhas()) {
      ++linhas;
      EXPECT_NE(l["R7"], "");
      apelidos.insert(l["R7"]);
      if (b.Cabecalho["EtqSintetica"] != "S") {
        EXPECT_FALSE(l["EtqSaldoAnterior"].rfind("0,00", 0) == 0 && l["EtqDebito"] == "0,00" &&
                     l["EtqCredito"] == "0,00");
      }
    }
  EXPECT_GT(linhas, 100);
  EXPECT_GE(apelidos.size(), 2u);
}

// ---------------------------------------------------------------- fixtures

namespace {

// Companies 1 and 2 (credit nature for group 2); company 1 pays a supplier
// 1.234,50 from a bank that never received anything.
const char* const kPlanos = R"SQL(
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2) values (1, 1, -1), (2, 1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (1, 1, '1', 'ATIVO', 1, 1, 1), (1, 11, '1.1', 'CIRCULANTE', 1, 1, 1), (1, 111, '1.1.01', 'Caixa', 2, 1, 1),
  (1, 112, '1.1.02', 'Banco', 2, 1, 1), (1, 2, '2', 'PASSIVO', 1, -1, 1), (1, 211, '2.1.01', 'Fornecedores', 2, -1, 1),
  (2, 1, '1', 'ATIVO', 1, 1, 1), (2, 111, '1.1.01', 'Caixa Beta', 2, 1, 1), (2, 2, '2', 'PASSIVO', 1, -1, 1),
  (2, 211, '2.1.01', 'Capital', 2, -1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (1, 1, 1, '2024-01-10', 111, 211, 2000), (1, 2, 1, '2024-02-15', 211, 112, 1234.5),
  (2, 1, 1, '2024-03-01', 111, 211, 500);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, TIPOSOCIO, RESPLEGAL) values
  (1, 1, 'Ana Sócia', 1, '12345678909', '2', '1');
)SQL";

TParams ParamsPlano(TParams extra = {}) {
  TParams p{{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pAssinSocio", "1"}, {"pAssinCont", "0"}, {"pInclLivroFol", "0"}, {"pFrenteVerso", "0"},
            {"pUltMovim", "1"}, {"pImpSintetica", "0"}, {"pQuebraGrupo", "0"}, {"pPularLinha", "0"}};
  p.insert(p.end(), extra.begin(), extra.end());
  return p;
}

// The chart lines (section 8) of a run with the company of their page.
std::vector<std::pair<std::string, PrintedSection>> LinhasPlano(const TPrintLog& log) {
  std::vector<std::pair<std::string, PrintedSection>> out;
  for (const TPrintPage& p : log.Pages) {
    std::string empresa;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 1) empresa = Text(s, "EtqEmpresa");
      if (s.Number != 8) continue;
      PrintedSection l;
      l.Page = p.Index;
      l.Number = 8;
      for (const TPrintObject& o : s.Objects) l.Texts[o.Name] = o.Text;
      out.push_back({empresa, l});
    }
  }
  return out;
}

}  // namespace

// A negative balance in parentheses, the last-movement date, the signature
// block once after the last of two main-query rows of one company.
TEST(ChartBalances, ParenthesesDatesAndSignaturesAfterRepeatedRows) {
  FixtureDb db({kDuasEmpresas, kPlanos});
  TPrintResult r = db.Print("nRptChartBalanceMovement", ParamsPlano());
  std::map<std::string, PrintedSection> porConta;
  for (const auto& [e, l] : LinhasPlano(r.Log))
    if (e.rfind("Alfa", 0) == 0) porConta[l["EtqConta"]] = l;
  ASSERT_EQ(porConta.count("112"), 1u);
  EXPECT_EQ(porConta["112"]["EtqSaldo"], "(1.234,50");
  EXPECT_EQ(porConta["112"]["EtqParentD"], ")");
  EXPECT_EQ(porConta["112"]["EtqR6"], "1.234,50");
  EXPECT_EQ(porConta["112"]["EtqUltMov"], "15/02/2024");
  EXPECT_EQ(porConta["111"]["EtqSaldo"], "2.000,00");
  EXPECT_EQ(porConta["111"]["EtqParentD"], "");
  EXPECT_EQ(porConta["211"]["EtqSaldo"], "765,50");
  EXPECT_EQ(porConta["1"]["EtqSintetica"], "S");
  EXPECT_EQ(porConta["1"]["EtqSaldo"], "765,50");

  // Company 1 twice in the main query: its chart twice, one signature block
  // after the second.
  TempDir mods;
  for (const char* ext : {".so", ".json"})
    std::filesystem::copy_file(ModulesDir() + "/nRptChartBalance" + ext, mods / (std::string("nRptChartBalance") + ext));
  std::string def = ReadFile(mods / "nRptChartBalance.json");
  const std::size_t q = def.find("\"query\"");
  const std::size_t fim = def.find("\n", q);
  def = def.substr(0, q) +
        "\"query\": \"select E.CODIGOEMPRESA, E.NOMEEMPRESA from EMPRESA E where E.CODIGOEMPRESA = 1 union all "
        "select E.CODIGOEMPRESA, E.NOMEEMPRESA from EMPRESA E where E.CODIGOEMPRESA = 1\"," +
        def.substr(fim);
  std::ofstream(mods / "nRptChartBalance.json") << def;
  TPrintResult dup = PrintModule("nRptChartBalance", db.Path, ParamsPlano(), 0, mods.Path.string());
  int contas = 0, assinaturas = 0, contasDepois = 0;
  for (const PrintedSection& s : PrintedSections(dup.Log)) {
    if (s.Number == 8) ++(assinaturas ? contasDepois : contas);
    if (s.Number == 13) ++assinaturas;
    if (s.Number == 8) {
      EXPECT_EQ(s["EtqR5"], "<absent>");
    }
  }
  EXPECT_EQ(contas, 12);
  EXPECT_EQ(assinaturas, 1);
  EXPECT_EQ(contasDepois, 0);
}

// A cancel ends only the current company: its signatures and the next
// company still print. A bad flag fails before the first page; a blank band
// height gives the notice.
TEST(ChartBalances, CancelStrictParametersAndBand) {
  FixtureDb db({kDuasEmpresas, kPlanos});
  TPrintRequest req = PrintRequest("nRptChartBalance", db.Path, ParamsPlano());
  // Cancelled once, after the second of company 1's six accounts.
  int chamadas = 0;
  req.Progress = [&](int atual, int total) { return atual == 2 && total == 6 && ++chamadas == 1; };
  TPrintResult r = PrintReport(req);
  int alfa = 0, beta = 0, assinaturas = 0;
  for (const auto& [e, l] : LinhasPlano(r.Log)) ++(e.rfind("Alfa", 0) == 0 ? alfa : beta);
  for (const PrintedSection& s : PrintedSections(r.Log)) assinaturas += s.Number == 13;
  EXPECT_EQ(alfa, 2);
  EXPECT_EQ(beta, 4);
  EXPECT_EQ(assinaturas, 1);
  EXPECT_TRUE(r.Log.Cancelled);

  for (const char* p : {"pQuebraGrupo", "pAssinSocio", "pUltMovim"}) {
    try {
      db.Print("nRptChartBalance", ParamsPlano({{p, "x"}}));
      ADD_FAILURE() << p;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    }
  }
  TPrintResult banda = db.Print("nRptChartBalance", ParamsPlano({{"pTamanhoBanda", ""}}));
  bool aviso = false;
  for (const auto& m : banda.Log.Messages) aviso = aviso || m.Text.find("abaixo de 16") != std::string::npos;
  EXPECT_TRUE(aviso);
  for (const TPrintPage& p : banda.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8) {
        EXPECT_EQ(s.Height, 16);
      }
}

// The caller's rows ("pClientRefer"): each company prints its own; a
// classification beginning with "0" takes the debit side; the structure
// must be 1 or 2; blank dates are refused.
TEST(BalanceListings, ManagementCallerRowsPerCompany) {
  FixtureDb db({kDuasEmpresas, kPlanos});
  TnClientDataSet ds;
  for (const auto& [n, t] : std::vector<std::pair<const char*, TFieldType>>{
           {"CODIGOEMPRESA", ftInteger}, {"ID", ftInteger}, {"CLASSIFCONTA", ftString}, {"TIPOCONTA", ftInteger},
           {"DESCRCONTA", ftString}, {"CONTACTB", ftInteger}, {"CODIGOCENTROCUSTO", ftInteger},
           {"CODIGOESTAB", ftInteger}, {"DATASALDO", ftDate}, {"SALDOANTERIOR", ftFloat}, {"DEBITO", ftFloat},
           {"CREDITO", ftFloat}, {"MOVIMENTO", ftFloat}, {"SALDOATUAL", ftFloat}})
    ds.FieldDefs().Add(n, t, t == ftString ? 60 : 0);
  ds.CreateDataSet();
  const Variant data = Variant::Date(StrToDate("31/12/2024")), nulo;
  auto linha = [&](int e, int id, const char* classif, int conta, double atual) {
    ds.AppendRecord({Variant(e), Variant(id), Variant(classif), Variant(2), Variant(std::string("Conta ") + classif),
                     Variant(conta), nulo, Variant(0), data, Variant(0.0), Variant(atual > 0 ? atual : 0.0),
                     Variant(atual < 0 ? -atual : 0.0), Variant(atual), Variant(atual)});
  };
  linha(1, 1, "1.1.01", 111, 0);
  linha(1, 2, "1.1.02", 112, -100);
  linha(1, 3, "2.1.01", 211, 100);
  linha(2, 1, "0.1", 900, 100);
  TPrintResult r = db.Print("nRptBalancesMgmt", {{"pCodigoEmpresa", "0"}, {"pDataInicial", "01/01/2024"},
                                                 {"pDataFinal", "31/12/2024"}, {"pEstrutura", "2"},
                                                 {"pClientRefer", ds.HandleText()}});
  std::map<std::string, std::string> saldos;  // "empresa:conta" -> current balance
  for (const TPrintPage& p : r.Log.Pages) {
    std::string empresa, conta;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 1) empresa = Text(s, "EtqEmpresa").substr(0, 4);
      if (s.Number == 8) conta = Text(s, "EtqGrupo");
      if (s.Number == 9) saldos[empresa + ":" + conta] = Text(s, "EtqSaldoAtual");
    }
  }
  const std::map<std::string, std::string> esperado{{"Alfa:Conta: 111", "0,00D"},
                                                    {"Alfa:Conta: 112", "100,00C"},
                                                    {"Alfa:Conta: 211", "100,00C"},
                                                    {"Beta:Conta: 900", "100,00D"}};
  EXPECT_EQ(saldos, esperado);
  EXPECT_EQ(ds.Filter(), "");
  EXPECT_FALSE(ds.Filtered());

  auto erro = [&](TParams p) {
    try {
      db.Print("nRptBalancesMgmt", p);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("<sem erro>");
  };
  EXPECT_NE(erro({{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pEstrutura", "3"}}).find("pEstrutura"),
            std::string::npos);
  // Dates that are not dates (the form refuses blank ones before the run).
  EXPECT_EQ(erro({{"pDataInicial", "x"}, {"pDataFinal", "31/12/2024"}}), "Data inicial incorreta!");
  EXPECT_EQ(erro({{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/02/2024"}}), "Data final incorreta!");
  // An empty main query checks nothing.
  EXPECT_EQ(erro({{"pCodigoEmpresa", "99"}, {"pDataInicial", "x"}, {"pDataFinal", "x"}}), "<sem erro>");
}

// ---------------------------------------------------------------- charts on the demo

// Companies 1, 3 and 4: every line is the provider's row; the first-level
// balances, each signed by its group's nature, add up to zero (assets =
// liabilities and equity plus the result groups).
TEST_F(BalanceListingsDemo, ChartLinesAndTheBalanceIdentity) {
  for (int empresa : {1, 3, 4}) {
    SCOPED_TRACE("empresa " + std::to_string(empresa));
    TPrintResult r = Print("nRptChartBalanceMovement", empresa, ParamsPlano({{"pAssinSocio", "3"}, {"pUltMovim", "0"}}));
    std::map<int, std::array<double, 3>> prov;
    {
      nDMConexao::SetConnection(Conn);
      std::unique_ptr<TnDMPowerParam> s(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
      s->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
      s->Param("pDataInicial")->SetValue("01/01/2024");
      s->Param("pDataFinal")->SetValue("31/12/2024");
      s->Executar();
      TnClientDataSet* d = s->ClientDataSet();
      for (d->First(); !d->Eof(); d->Next())
        prov[d->FieldByName("CONTACTB")->AsInteger()] = {d->FieldByName("DEBITO")->AsFloat(),
                                                          d->FieldByName("CREDITO")->AsFloat(),
                                                          d->FieldByName("SALDOATUAL")->AsFloat()};
      s.reset();
      nDMConexao::SetConnection(nullptr);
    }
    double identidade = 0;
    int grupos = 0, linhas = 0;
    for (const auto& [e, l] : LinhasPlano(r.Log)) {
      ++linhas;
      const auto& p = prov.at(std::atoi(l["EtqConta"].c_str()));
      EXPECT_TRUE(Perto(Numero(l["EtqR5"]), p[0]));
      EXPECT_TRUE(Perto(Numero(l["EtqR6"]), p[1]));
      const double saldo = l["EtqParentD"] == ")" ? -Numero(l["EtqSaldo"]) : Numero(l["EtqSaldo"]);
      EXPECT_TRUE(Perto(saldo, p[2])) << l["EtqDescricao"];
      const std::string classif = l["EtqDescricao"].substr(0, l["EtqDescricao"].find(' '));
      if (classif.find('.') != std::string::npos) continue;
      const double natureza = Valor(*Conn,
                                    "select NATURGRUPO" + classif + " from CFGPLANOESPEC where CODIGOEMPRESA = :e",
                                    VarArrayOf({Variant(empresa)}));
      identidade += (natureza < 0 ? -1 : 1) * saldo;
      ++grupos;
    }
    EXPECT_GT(linhas, 30);
    EXPECT_GE(grupos, 3);
    EXPECT_TRUE(Perto(identidade, 0)) << identidade;
  }
}

// Last-movement dates are the entries' last dates; a page per first-level
// group (the first group on the company's first page); synthetic accounts only.
TEST_F(BalanceListingsDemo, ChartDatesGroupsAndSynthetics) {
  TPrintResult r = Print("nRptChartBalance", 1, ParamsPlano({{"pAssinSocio", "3"}, {"pQuebraGrupo", "1"}}));
  std::map<int, std::set<std::string>> gruposPorPagina;
  int datas = 0;
  for (const auto& [e, l] : LinhasPlano(r.Log)) {
    const std::string classif = l["EtqDescricao"].substr(0, l["EtqDescricao"].find(' '));
    gruposPorPagina[l.Page].insert(classif.substr(0, classif.find('.')));
    EXPECT_EQ(l["EtqR5"], "<absent>");
    if (l["EtqSintetica"] == "S" || l["EtqUltMov"].empty()) continue;
    const Variant v = VarArrayOf({Variant(std::atoi(l["EtqConta"].c_str()))});
    auto ds = Conn->Query("select max(DATALCTOCTB) from LCTOCTB where CODIGOEMPRESA = 1 and (CONTACTBDEB = :c or "
                          "CONTACTBCRED = :c) and DATALCTOCTB <= '2024-12-31'",
                          v);
    ds->First();
    EXPECT_EQ(l["EtqUltMov"], DateToStr(ds->Fields(0)->AsDateTime())) << l["EtqConta"];
    ++datas;
  }
  EXPECT_GT(datas, 20);
  for (const auto& [pagina, grupos] : gruposPorPagina) EXPECT_EQ(grupos.size(), 1u) << "página " << pagina;
  EXPECT_EQ(gruposPorPagina.begin()->first, r.Log.Pages.front().Index);
  EXPECT_GE(gruposPorPagina.size(), 4u);
  for (const TPrintSection& s : r.Log.Pages.at(0).Sections)
    if (s.Number == 11) {
      EXPECT_EQ(Text(s, "TitUltMov"), "Últ.Mov.");
    }

  TPrintResult sint = Print("nRptChartBalance", 1, ParamsPlano({{"pAssinSocio", "3"}, {"pImpSintetica", "1"}}));
  int n = 0;
  for (const auto& [e, l] : LinhasPlano(sint.Log)) {
    EXPECT_EQ(l["EtqSintetica"], "S");
    ++n;
  }
  EXPECT_GT(n, 5);
}
