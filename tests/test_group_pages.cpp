// Pages that go on inside a group of lines say which: the lines of one
// account, with its total, stay on one page where they fit, and a page that
// opens inside a centre, an account, a day or a group opens with its heading again,
// " (continuação)". Asserted through the test support's census of such pages
// (PaginasDentroDeGrupo) on the prints where pages used to open among an
// account's figures, a centre's accounts or a day's entries without naming
// them, from the demo ledger on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

struct TCasoGrupos {
  const char* Modulo;
  TParams Params;
  bool Continua = true;  // a page goes on inside a group (else the groups only start pages)
};

const TParams kSaldosMensais = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                {"pTipoCons", "2"},      {"pImpSaldoZero", "0"}};

const std::vector<TCasoGrupos> kCasos = {
    // An account's months and its "Total Saldo" under the centre's own lines.
    {"nRptCostCenterTrackingByAccount",
     {{"pCodigoEmpresa", "1"}, {"pTotalizarPeriodos", "1"}, {"pTotalizaCentroCusto", "1"}}},
    // The centre's heading over its accounts.
    {"nRptCostCenterTrackingByAccount", {{"pCodigoEmpresa", "1"}}},
    // An account's months and its total over its branches; without branches
    // an account's twelve months fit on a page and go whole to the next.
    {"nRptBalances", MesclarParams(kSaldosMensais, {{"pRelacionarFiliais", "1"}})},
    {"nRptBalances", kSaldosMensais, false},
    // A centre's days and a day's entries.
    {"nRptJournalCostCenter",
     {{"pCodigoEmpresa", "1"},
      {"pDataInicial", "01/03/2024"},
      {"pDataFinal", "31/03/2024"},
      {"pTipoMesclarPlano", "1"},
      {"pImprimirModoGrafico", "1"}}},
    // The catalogue's listings by group: a standard chart's accounts, an
    // account's history groups, a history group's histories (these fit a
    // page each and go whole to the next).
    {"nRptStandardChartDefinition", {}},
    {"nRptCompanyChartHistoryGroups", {{"pCodigoEmpresa", "1"}}, false},
    {"nRptStandardHistories", {{"pQuebra", "2"}}, false},
    // The free account codes of a company under their group's root account.
    {"nRptCompanyChartAvailableAccounts", {{"pCodigoEmpresa", "1"}, {"pTipoNumeracao", "1"}}},
    // A revenue group's months over seven years: more months than a page holds.
    {"nRptRevenue",
     {{"pCodigoEmpresa", "1"}, {"pModelo", "2"}, {"pDataInicial", "01/01/2019"}, {"pDataFinal", "31/12/2025"}}},
};

// A print log from a short description: a page a list of "N:text" (section
// N showing the text; "NH:text" a heading), the header's "Folha" numbered
// by page.
TPrintLog LogDe(const std::vector<std::vector<std::string>>& paginas) {
  TPrintLog log;
  for (const std::vector<std::string>& linhas : paginas) {
    TPrintPage& p = log.Pages.emplace_back();
    p.Index = p.PageNo = int(log.Pages.size());
    for (const std::string& l : linhas) {
      const std::size_t dois = l.find(':');
      TPrintSection& s = p.Sections.emplace_back();
      s.Number = std::stoi(l.substr(0, dois));
      s.Heading = l[dois - 1] == 'H';
      TPrintObject o;
      o.Kind = "label";
      o.Text = l.substr(dois + 1);
      s.Objects.push_back(o);
      if (s.Number == 1) {
        o.Text = "Folha: " + std::string(p.Index < 10 ? "000" : "00") + std::to_string(p.Index);
        s.Objects.push_back(o);
      }
    }
  }
  return log;
}

// The census on hand-made logs: what opens inside a group, what names it,
// and what opens none.
TEST(CensoDeGrupos, PaginasQueAbremDentroDeUmGrupo) {
  // Two accounts on the first page: what an account holds is learnt from
  // the first, closed by the second.
  const std::vector<std::string> contas = {"1:Alfa", "7:Data | Valor", "8H:Conta 1", "9:100,00", "10:Total 1",
                                           "8H:Conta 2", "9:200,00"};
  struct TCaso {
    const char* Nome;
    std::vector<std::string> Pagina2;
    std::vector<std::string> SemNome;  // the groups each unnamed page goes on inside
  };
  const std::vector<TCaso> casos = {
      {"a line of the account", {"1:Alfa", "7:Data | Valor", "9:300,00", "10:Total 2"}, {"Conta 2"}},
      {"its total alone", {"1:Alfa", "7:Data | Valor", "10:Total 2"}, {"Conta 2"}},
      {"named again", {"1:Alfa", "7:Data | Valor", "8H:Conta 2 (continuação)", "9:300,00"}, {}},
      {"a new account", {"1:Alfa", "7:Data | Valor", "8H:Conta 3", "9:300,00"}, {}},
      {"another company", {"1:Beta", "7:Data | Valor", "9:300,00"}, {}},
      {"a grand total after the last account", {"1:Alfa", "7:Data | Valor", "11:Total geral"}, {}},
      {"titles that are not the page's head", {"1:Alfa", "7:Data | Valor | Saldo", "9:300,00"}, {"Conta 2"}},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Nome);
    const TCensoDeGrupos censo = PaginasDentroDeGrupo(LogDe({contas, c.Pagina2}));
    std::vector<std::string> grupos;
    for (const TPaginaDentroDeGrupo& p : censo.SemNome) {
      EXPECT_EQ(p.Pagina, 2);
      for (const std::string& g : p.Grupos) grupos.push_back(g);
    }
    EXPECT_EQ(grupos, c.SemNome);
    EXPECT_EQ(censo.Continuadas, std::string(c.Nome) == "another company" ? 0 : 1);
  }
  // Accounts within centres: a page that goes on inside a centre names it,
  // though it opens with an account of its own.
  const std::vector<std::string> centros = {"1:Alfa", "5H:Centro A", "8H:Conta 1", "9:1,00", "8H:Conta 2", "9:2,00",
                                            "5H:Centro B", "8H:Conta 1", "9:3,00"};
  const TCensoDeGrupos semCentro = PaginasDentroDeGrupo(LogDe({centros, {"1:Alfa", "8H:Conta 3", "9:4,00"}}));
  ASSERT_EQ(semCentro.SemNome.size(), 1u);
  EXPECT_EQ(semCentro.SemNome[0].Grupos, std::vector<std::string>{"Centro B"});
  const TCensoDeGrupos comCentro =
      PaginasDentroDeGrupo(LogDe({centros, {"1:Alfa", "5H:Centro B (continuação)", "8H:Conta 3", "9:4,00"}}));
  EXPECT_TRUE(comCentro.SemNome.empty());
  const TCensoDeGrupos dentroDaConta = PaginasDentroDeGrupo(LogDe({centros, {"1:Alfa", "5H:Centro B (continuação)", "9:4,00"}}));
  ASSERT_EQ(dentroDaConta.SemNome.size(), 1u);
  EXPECT_EQ(dentroDaConta.SemNome[0].Grupos, std::vector<std::string>{"Conta 1"});
}

// The pages after the first that show a heading, and those that open with a
// heading marked "(continuação)": groups the census sees, and groups gone on
// over a page.
std::pair<int, int> PaginasComTitulos(const TPrintLog& log) {
  int titulos = 0, continuam = 0;
  for (std::size_t i = 1; i < log.Pages.size(); ++i) {
    bool titulo = false, continua = false;
    for (const TPrintSection& s : log.Pages[i].Sections)
      if (s.Heading) {
        titulo = true;
        continua |= VisibleTextsHolding(TPrintPage{0, 0, {s}, {}}, "(continuação)") > 0;
      }
    titulos += titulo;
    continuam += continua;
  }
  return {titulos, continuam};
}

// The demo ledger on one engine, made once a process.
class GruposNasPaginas : public ::testing::TestWithParam<std::string> {
protected:
  static void TearDownTestSuite() {
    FPg.reset();
    FDir.reset();
  }
  static std::string Banco(const std::string& motor) {
    if (!FDir) FDir = std::make_unique<TempDir>();
    if (motor == "sqlite") {
      const std::string db = *FDir / "demo.sqlite";
      if (!std::filesystem::exists(db)) CopyDemoDatabase(db);
      return db;
    }
    if (!FPg) {
      FPg = std::make_unique<PgSchema>("nrwgrupos");
      GenerateDemoDatabase(FPg->Uri(), TDemoOptions());
    }
    return FPg->Uri();
  }

private:
  static inline std::unique_ptr<TempDir> FDir;
  static inline std::unique_ptr<PgSchema> FPg;
};

TEST_P(GruposNasPaginas, PaginaQueContinuaUmGrupoONomeia) {
  if (GetParam() == "postgresql" && !PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  const std::string db = Banco(GetParam());
  for (const TCasoGrupos& c : kCasos) {
    std::string caso = c.Modulo;
    for (const auto& [n, v] : c.Params) caso += " " + n + "=" + v;
    SCOPED_TRACE(caso);
    const TPrintResult r = PrintModule(c.Modulo, db, c.Params);
    const TCensoDeGrupos censo = PaginasDentroDeGrupo(r.Log);
    EXPECT_GE(censo.Continuadas, 1);
    EXPECT_EQ(PaginasDentroDeGrupoSemNome(r.Log), std::vector<std::string>{});
    // The groups are seen (their headings marked), and pages go on inside
    // them under their headings again.
    const auto [titulos, continuam] = PaginasComTitulos(r.Log);
    EXPECT_GT(titulos, 0);
    if (c.Continua) {
      EXPECT_GT(continuam, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Motores, GruposNasPaginas, ::testing::Values("sqlite", "postgresql"));

}  // namespace
