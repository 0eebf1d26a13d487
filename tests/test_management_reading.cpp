// What a reader of the management books and trial balances meets, on the
// demo ledger: running balances of the ledger by cost centre that start from
// each centre's previous balance and end at its closing balance (figures from
// plain SQL over the entries), the signed balance of its export, pages that
// never end on a heading and that name the account or centre they continue,
// cost centres in classification order, centre lines told apart from account
// lines and all-zero lines left out, negative amounts in one format.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// "1.234,56D" as signed cents, a debit balance positive; "1.234,56C" and
// "(1.234,56)" negative; "" zero.
int64_t Centavos(const std::string& texto) {
  std::string t = Trim(texto);
  int sinal = 1;
  if (!t.empty() && (t.back() == 'D' || t.back() == 'C')) {
    if (t.back() == 'C') sinal = -1;
    t.pop_back();
  }
  if (!t.empty() && t.front() == '(') sinal = -sinal;
  int64_t v = 0;
  bool algum = false;
  for (char c : t)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0'), algum = true;
  return algum ? sinal * v : 0;
}

// The code after a caption ("Conta: 4402 - ..." -> 4402), -1 when the text
// does not start with the caption or continues a heading.
long long Codigo(const std::string& texto, const std::string& legenda) {
  if (texto.rfind(legenda, 0) != 0 || texto.find("(continuação)") != std::string::npos) return -1;
  return std::atoll(texto.c_str() + legenda.size());
}

// Classification order, written here apart from the project's: level by
// level, digits compared as numbers, a level before the levels under it.
bool AntesNaClassificacao(const std::string& a, const std::string& b) {
  auto niveis = [](const std::string& s) {
    std::vector<long long> v;
    std::size_t i = 0;
    while (i <= s.size()) {
      std::size_t j = s.find('.', i);
      if (j == std::string::npos) j = s.size();
      v.push_back(std::atoll(s.substr(i, j - i).c_str()));
      i = j + 1;
    }
    return v;
  };
  return niveis(a) < niveis(b);
}

class ManagementReading : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    CopyDemoDatabase(*Dir / "demo.sqlite");
  }
  static void TearDownTestSuite() { delete Dir; }
  static std::string Db() { return *Dir / "demo.sqlite"; }
  // (account, centre) -> (balance before 2024, balance at the end of 2024),
  // debit-positive cents, summed over the management entries in plain SQL.
  static std::map<std::pair<long long, long long>, std::pair<int64_t, int64_t>> SaldosPorPar() {
    auto conn = OpenConnection(Db());
    auto q = conn->Query(
        "select CONTACTB, CODIGOCENTROCUSTO, "
        "round(sum(case when DATALCTOCTB < '2024-01-01' then s else 0 end) * 100), round(sum(s) * 100) from "
        "(select CONTACTB, CODIGOCENTROCUSTO, DATALCTOCTB, case when NATURLCTOCTB = 1 then VALORLCTOGER "
        "else -VALORLCTOGER end as s from LCTOGER where CODIGOEMPRESA = 1 and DATALCTOCTB <= '2024-12-31') "
        "group by CONTACTB, CODIGOCENTROCUSTO",
        Variant());
    std::map<std::pair<long long, long long>, std::pair<int64_t, int64_t>> out;
    for (q->First(); !q->Eof(); q->Next())
      out[{q->Fields(0)->AsLargeInt(), q->Fields(1)->AsLargeInt()}] = {std::llround(q->Fields(2)->AsFloat()),
                                                                       std::llround(q->Fields(3)->AsFloat())};
    return out;
  }
  static TempDir* Dir;
};
TempDir* ManagementReading::Dir = nullptr;

const TParams kLedgerAno = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};

// Each centre of each account: its "Saldo Anterior..." is the centre's own
// balance before the period, every entry moves that balance by its amount,
// and its "Saldo Atual..." (dated at the period's end) is where the entries
// leave it and the centre's balance from the entries. The account's own
// closing line is captioned apart.
TEST_F(ManagementReading, LedgerRunningBalancePerCentre) {
  const auto sql = SaldosPorPar();
  TPrintResult r = PrintModule("nRptLedgerCostCenter", Db(), kLedgerAno);
  long long conta = -1, centro = -1;
  int64_t corrente = 0;
  int centros = 0, lancamentos = 0, contas = 0;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 9 && Codigo(s["R8A"], "Conta: ") >= 0) conta = Codigo(s["R8A"], "Conta: "), centro = -1;
    if (s.Number == 22 && Codigo(s["SubGrupo"], "Centro de Custo: ") >= 0) centro = Codigo(s["SubGrupo"], "Centro de Custo: ");
    if (s.Number == 13 && centro >= 0 && s["R12A"] == "Saldo Anterior...") {
      SCOPED_TRACE("conta " + std::to_string(conta) + " centro " + std::to_string(centro));
      corrente = Centavos(s["R14A"]);
      EXPECT_EQ(corrente, sql.at({conta, centro}).first);
    }
    if (s.Number == 8 && centro >= 0 && !s["R1A"].empty()) {
      SCOPED_TRACE("conta " + std::to_string(conta) + " centro " + std::to_string(centro) + " " + s["R1A"]);
      corrente += Centavos(s["R6A"]) - Centavos(s["R13A"]);
      EXPECT_EQ(Centavos(s["R7A"]), corrente) << s["R7A"];
      ++lancamentos;
    }
    if (s.Number == 13 && centro >= 0 && s["R12A"] == "Saldo Atual...") {
      SCOPED_TRACE("conta " + std::to_string(conta) + " centro " + std::to_string(centro));
      EXPECT_EQ(Centavos(s["R14A"]), corrente);
      EXPECT_EQ(Centavos(s["R14A"]), sql.at({conta, centro}).second);
      EXPECT_EQ(s["R11A"], "31/12/2024");
      ++centros;
      centro = -1;
    }
    if (s.Number == 13 && s["R12A"] == "Saldo Atual da Conta...") {
      int64_t total = 0;
      for (const auto& [par, v] : sql)
        if (par.first == conta) total += v.second;
      EXPECT_EQ(Centavos(s["R14A"]), total) << "conta " << conta;
      ++contas;
    }
  }
  EXPECT_GT(centros, 20);
  EXPECT_GT(lancamentos, 100);
  EXPECT_GT(contas, 5);
}

// The export's entry rows carry the balance the line prints, with the side
// of that balance: the last row of each centre of each account, read as a
// signed amount, is the centre's balance from the entries (some of them
// credit balances of debit accounts and the other way round).
TEST_F(ManagementReading, LedgerExportSignedBalance) {
  const auto sql = SaldosPorPar();
  TPrintResult r = PrintModule("nRptLedgerCostCenter", Db(), kLedgerAno);
  ASSERT_TRUE(r.Export);
  std::map<std::pair<long long, long long>, int64_t> ultimo;
  TnClientDataSet& e = *r.Export;
  for (e.First(); !e.Eof(); e.Next()) {
    const std::string hist = e.FieldByName("HISTORICO")->AsString();
    if (hist.rfind("Saldo ", 0) == 0) continue;
    const int64_t saldo = Centavos(e.FieldByName("SALDO")->AsString());
    const std::string tipo = e.FieldByName("TIPO")->AsString();
    ASSERT_TRUE(tipo == "D" || tipo == "C") << tipo;
    ultimo[{e.FieldByName("CONTACTB")->AsLargeInt(), e.FieldByName("CODIOGOCENTROCUSTO")->AsLargeInt()}] =
        tipo == "D" ? saldo : -saldo;
  }
  int credores = 0;
  for (const auto& [par, saldo] : ultimo) {
    EXPECT_EQ(saldo, sql.at(par).second) << par.first << "/" << par.second;
    if (saldo < 0) ++credores;
  }
  EXPECT_GT(ultimo.size(), 20u);
  EXPECT_GT(credores, 0);
}

struct TCasoTitulos {
  const char* Modulo;
  TParams Params;
  std::set<int> Cabecalho;  // sections printed with the page header
  std::set<int> Finais;     // sections that may open a company's last page (signatures)
};

// The demo prints of the management books and trial balances: no page ends
// on a heading, and every page's lines open under a heading (the account
// or centre that goes on, "(continuação)", or a new one).
TEST_F(ManagementReading, PagesNeverEndOnAHeadingAndNameWhatTheyContinue) {
  const TCasoTitulos casos[] = {
      {"nRptLedgerCostCenter", kLedgerAno, {1, 17, 18}, {19, 20, 21}},
      {"nRptLedgerCostCenter", MesclarParams(kLedgerAno, {{"pTipoMesclarPlano", "1"}}), {1, 17, 18}, {19, 20, 21}},
      {"nRptJournalCostCenter", kLedgerAno, {1, 15, 8}, {}},
      {"nRptTrialBalanceCostCenterChartMgmt", {{"pCodigoEmpresa", "1"}}, {1, 16, 17}, {12, 13, 14, 15}},
      {"nRptBalancesMgmt", kLedgerAno, {1, 11, 12}, {}},
  };
  for (const TCasoTitulos& c : casos) {
    SCOPED_TRACE(c.Modulo);
    TPrintResult r = PrintModule(c.Modulo, Db(), c.Params);
    ASSERT_GT(r.Log.Pages.size(), 2u);
    for (const std::string& f : HeadingAtPageEndFaults(r.Log)) ADD_FAILURE() << f;
    for (const TPrintPage& p : r.Log.Pages) {
      auto s = std::find_if(p.Sections.begin(), p.Sections.end(), [&](const TPrintSection& x) {
        const bool texto = std::any_of(x.Objects.begin(), x.Objects.end(), [](const TPrintObject& o) {
          return o.Visible && o.Text.find_first_not_of(" \n") != std::string::npos;
        });
        return texto && !c.Cabecalho.count(x.Number);
      });
      if (s == p.Sections.end() || c.Finais.count(s->Number)) continue;
      std::string texto;
      for (const TPrintObject& o : s->Objects) texto += o.Text;
      EXPECT_TRUE(s->Heading) << "page " << p.Index << " opens with section " << s->Number << " \"" << texto << "\"";
    }
  }
}

// Cost centres in classification order: "10.1" after "3.02.002", not
// between "1.02.003" and "2.01.001", in the trial balance by centre (ordered
// by classification) and in the ledger with the centres first.
TEST_F(ManagementReading, CentresInClassificationOrder) {
  struct Caso {
    const char* Modulo;
    TParams Params;
    int Secao;
    const char* Objeto;
  } casos[] = {
      {"nRptTrialBalanceCostCenterChartMgmt", {{"pCodigoEmpresa", "1"}, {"pOrdem", "1"}}, 10, "EtqCentro"},
      {"nRptLedgerCostCenter", MesclarParams(kLedgerAno, {{"pTipoMesclarPlano", "1"}}), 9, "R8A"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Modulo);
    std::vector<std::string> classif;
    for (const PrintedSection& s : PrintedSections(PrintModule(c.Modulo, Db(), c.Params).Log)) {
      const std::string t = s[c.Objeto];
      if (s.Number != c.Secao || t.rfind("Centro de Custo: ", 0) != 0 || t.find("(continuação)") != std::string::npos)
        continue;
      const std::size_t a = t.find(" - ") + 3, b = t.find("   ", a);
      classif.push_back(t.substr(a, b - a));
    }
    ASSERT_GT(classif.size(), 3u);
    EXPECT_TRUE(std::is_sorted(classif.begin(), classif.end(), AntesNaClassificacao))
        << [&] {
             std::string l;
             for (const std::string& x : classif) l += x + " ";
             return l;
           }();
    EXPECT_EQ(std::count(classif.begin(), classif.end(), "10.1"), 1);
  }
}

// The crossed trial balances without zero balances: no line whose amounts
// are all zero; a centre's line says "Centro: " and never reads as an
// account ("1 ADMINISTRATIVO" where "1 ATIVO" stands).
TEST_F(ManagementReading, CrossedTrialBalancesTellLinesApartAndHideZeroLines) {
  auto conn = OpenConnection(Db());
  auto q = conn->Query("select CLASSIFCENTROCUSTO || '   ' || DESCRCENTROCUSTO from CENTROCUSTO where CODIGOEMPRESA = 1",
                       Variant());
  std::vector<std::string> centros;
  for (q->First(); !q->Eof(); q->Next()) centros.push_back(q->Fields(0)->AsString());
  struct Caso {
    const char* Modulo;
    const char* Descricao;
  } casos[] = {{"nRptTrialBalanceAccountCostCenterMgmt", "Descricao"},
               {"nRptTrialBalanceCostCenterAccountMgmt", "Dados1"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Modulo);
    int linhasCentro = 0;
    for (const TPrintPage& p : PrintModule(c.Modulo, Db(), {{"pCodigoEmpresa", "1"}, {"pImpSaldoZero", "0"}}).Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number != 8) continue;
        bool algumValor = false, algumZero = false;
        std::string descricao;
        for (const TPrintObject& o : s.Objects) {
          if (!o.Visible) continue;
          if (o.Name == c.Descricao) descricao = o.Text;
          const std::string t = Trim(o.Text);
          // The amount columns: texts with decimals (percentages aside).
          if (o.Name.rfind("Dados", 0) == 0 && o.Name != c.Descricao && t.find(',') != std::string::npos &&
              t.find('%') == std::string::npos) {
            if (Centavos(t) != 0) algumValor = true;
            else algumZero = true;
          }
        }
        if (algumZero) {
          EXPECT_TRUE(algumValor) << "page " << p.Index << " \"" << descricao << "\" with amounts all zero";
        }
        for (const std::string& centro : centros)
          EXPECT_NE(descricao.rfind(centro, 0), 0u) << "page " << p.Index << " \"" << descricao << "\"";
        if (descricao.rfind("Centro: ", 0) == 0) ++linhasCentro;
      }
    EXPECT_GT(linhasCentro, 3);
  }
}

// Negative amounts of the simulated closing trial balance print as the trial
// balance's, "(22.846,27)": the bracket against the amount, in the text output.
TEST_F(ManagementReading, NegativeAmountsInOneFormat) {
  for (const char* modulo : {"nRptSimulatedClosingTrialBalancePeriod", "nRptSimulatedClosingTrialBalanceAccum"}) {
    SCOPED_TRACE(modulo);
    CmdResult r = RunCmd(Nrw() + " print " + modulo + " --db " + Quote(Db()) +
                         " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 --format text");
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_FALSE(std::regex_search(r.Out, std::regex("[0-9] +\\)"))) << "a blank before a closing bracket";
    EXPECT_TRUE(std::regex_search(r.Out, std::regex("\\([0-9.]+,[0-9][0-9]\\)")));
  }
}

}  // namespace
