// Folios of a run over several companies: every module that takes
// "pImpressaoIndividual" prints the demo's companies with the switch on and
// off, and the test reads, page by page, the company under the header and
// the folio ("Folha: 0001"). With the switch on the second company starts at
// the first company's first folio; with it off the folios run on across the
// companies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/report/definition.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

// How a module numbers the second company.
enum TRegra {
  kPelaChave,  // from its first folio with the switch on, running on with it off
  kSempre,     // from its first folio either way: the switch heads each company on its own (entry checks), puts a
               // blank page before each (the cost-centre tracking) or the pages are the book's own first and last
               // folios (the opening and closing terms)
  kNunca,      // running on either way: the switch starts the print's book at its first folio (the chart without
               // balances), not each company's
};

struct TCaso {
  const char* Modulo;
  const char* Empresas;  // pCodigoEmpresa: two companies (an interval), or 0 where 0 prints every company
  TParams Params;        // what the module needs besides (set where it declares them)
  TRegra Regra = kPelaChave;
  const char* SemDuasEmpresas = nullptr;  // why the demo prints no second company for the module
};

// The period and layout every case gets where its module declares them: a
// month of the open year, folios without a back page.
const TParams kComum = {{"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pDataBase", "31/03/2024"},
                        {"pFrenteVerso", "0"}, {"pImpFolhaInicial", "1"}, {"pImpRelCadaFilial", "0"}};

const TCaso kCasos[] = {
    {"nRptAbbreviations", "1-2", {}},
    {"nRptAccountingStatement", "1-2", {}},
    {"nRptAnnualTracking", "0", {{"pAnoInicial", "01/01/2023"}, {"pAnoFinal", "31/12/2024"}}},
    {"nRptBalanceSheet", "1-2", {}},
    {"nRptBalanceSheetAnalysis", "1-2", {}},
    {"nRptBalanceSheetIfrs", "1-4", {}, kPelaChave, "the demo configures the adoption date for one company"},
    {"nRptBalances", "0", {}},
    {"nRptBalancesMgmt", "0", {}},
    {"nRptBookOpeningClosingTerms", "1-2", {{"pNumeroUltFolha", "10"}}, kSempre},
    {"nRptBudgetActualCompare", "1-2", {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}}},
    {"nRptBudgetActualCompareMgmt", "1-2", {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}}},
    {"nRptBudgetActualPeriod",
     "1-2",
     {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}, {"pDataRealizadoInicial", "01/01/2024"},
      {"pDataRealizadoFinal", "31/03/2024"}}},
    {"nRptBudgetActualPeriodMgmt", "1-2", {{"pDataInicial", "01/03/2024"}}},
    {"nRptCashBook", "1-2", {}},
    {"nRptCashMovement", "1-2", {}},
    {"nRptChartBalance", "0", {}},
    {"nRptChartBalanceMovement", "0", {}},
    {"nRptCompanyChartWithoutBalance", "0", {}, kNunca},
    {"nRptCostCenterTrackingByAccount", "0", {}, kSempre},
    {"nRptDeclarationNbcTg1002", "1-2", {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptEntryCheck", "1-2", {}, kSempre},
    {"nRptEntryCheckMgmt", "1-2", {}, kSempre},
    {"nRptEquityChanges", "1-2", {}},
    {"nRptEquityChangesPortrait", "1-2", {}},
    {"nRptExpenses", "1-2", {}},
    {"nRptExplanatoryNotes", "1-2", {}},
    {"nRptFundsStatement", "1-2", {}},
    {"nRptIncomeStatementFiscalYear", "1-2", {}},
    {"nRptIncomeStatementHorizontalAnalysis", "1-2", {}},
    {"nRptIncomeStatementQuarterly", "1-2", {}},
    // Company 2's entries differ, which blocks its journals.
    {"nRptJournal", "1;3", {}},
    {"nRptJournalCostCenter", "1;3", {}},
    {"nRptLedger", "1-2", {}},
    {"nRptLedgerCostCenter", "1-2", {}},
    {"nRptMonthlyTracking", "0", {}},
    {"nRptMonthlyTrackingHorizontalAnalysis", "0", {}},
    {"nRptRatios", "1-2", {}},
    {"nRptRetainedEarnings", "1-2", {}},
    {"nRptRevenue", "1-2", {}},
    {"nRptSimulatedClosingTrialBalanceAccum", "0", {}},
    {"nRptSimulatedClosingTrialBalancePeriod", "0", {}},
    {"nRptStandardHistories", "0", {}, kPelaChave, "the standard histories are one list for every company"},
    {"nRptStatementByActivity", "1-2", {}},
    {"nRptTrialBalanceAccountCostCenterMgmt", "0", {}},
    {"nRptTrialBalanceCashFlow", "0", {}},
    {"nRptTrialBalanceCostCenterAccountMgmt", "0", {}},
    {"nRptTrialBalanceCostCenterChartMgmt", "0", {}},
    {"nRptTrialBalanceHorizontalAnalysis", "0", {}},
    {"nRptTrialBalances", "0", {}},
};

// The parameters a module declares, read from its definition.
std::set<std::string> ParametrosDeclarados(const std::string& modulo) {
  std::ifstream in(ModulesDir() + "/" + modulo + ".json");
  const nlohmann::json def = nlohmann::json::parse(in);
  std::set<std::string> out;
  for (const auto& p : def.at("params")) out.insert(p.at("name").get<std::string>());
  return out;
}

// One page: the company whose name shows on it first, and its folio (0 when
// the page shows none).
struct TPagina {
  std::string Empresa;
  int Folha = 0;
};

class FolhasPorEmpresa : public TSuiteComDemo<FolhasPorEmpresa, 4, 2000, ::testing::TestWithParam<TCaso>> {
protected:
  static std::vector<std::string> Nomes() {
    std::vector<std::string> out;
    auto ds = OpenConnection(Db)->Query("select NOMEEMPRESA from EMPRESA order by CODIGOEMPRESA", Variant());
    for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(Trim(ds->Fields(0)->AsString()));
    return out;
  }

  static std::vector<TPagina> Paginas(const TPrintLog& log, const std::vector<std::string>& nomes) {
    static const std::regex folha("Folha: ([0-9]+)");
    std::vector<TPagina> out;
    for (const TPrintPage& p : log.Pages) {
      TPagina pg;
      for (const TPrintSection& s : p.Sections)
        for (const TPrintObject& o : s.Objects) {
          if (!o.Visible) continue;
          std::smatch m;
          if (pg.Folha == 0 && std::regex_search(o.Text, m, folha)) pg.Folha = std::stoi(m[1]);
          if (pg.Empresa.empty())
            for (const std::string& n : nomes)
              if (o.Text.find(n) != std::string::npos) pg.Empresa = n;
        }
      if (!pg.Empresa.empty() && pg.Folha > 0) out.push_back(pg);
    }
    return out;
  }
};

TEST_P(FolhasPorEmpresa, SecondCompanyStartsWhereTheSwitchSays) {
  const TCaso& c = GetParam();
  if (c.SemDuasEmpresas) GTEST_SKIP() << c.SemDuasEmpresas;
  const std::set<std::string> declarados = ParametrosDeclarados(c.Modulo);
  ASSERT_TRUE(declarados.count("pImpressaoIndividual"));
  const std::vector<std::string> nomes = Nomes();
  for (const char* chave : {"1", "0"}) {
    SCOPED_TRACE(std::string("pImpressaoIndividual=") + chave);
    std::map<std::string, std::string> valores;
    for (const auto& [n, v] : kComum) valores[n] = v;
    for (const auto& [n, v] : c.Params) valores[n] = v;
    valores["pCodigoEmpresa"] = c.Empresas;
    valores["pImpressaoIndividual"] = chave;
    TParams params;
    for (const auto& [n, v] : valores)
      if (declarados.count(n)) params.push_back({n, v});
    const TPrintResult r = PrintModule(c.Modulo, Db, params);
    const std::vector<TPagina> paginas = Paginas(r.Log, nomes);
    ASSERT_FALSE(paginas.empty());
    const std::string primeira = paginas.front().Empresa;
    const int inicio = paginas.front().Folha;
    const bool reinicia = c.Regra == kSempre || (c.Regra == kPelaChave && std::string(chave) == "1");
    if (!reinicia) {
      // The folios run on over the whole run, whether the second company
      // begins a page or follows the first on its last one.
      std::vector<int> folhas, seguidas;
      for (std::size_t i = 0; i < paginas.size(); ++i) {
        folhas.push_back(paginas[i].Folha);
        seguidas.push_back(inicio + int(i));
      }
      EXPECT_EQ(folhas, seguidas);
      continue;
    }
    // The second company of the run begins at the first one's first folio.
    auto segunda = std::find_if(paginas.begin(), paginas.end(), [&](const TPagina& p) { return p.Empresa != primeira; });
    ASSERT_NE(segunda, paginas.end()) << "only " << primeira << " printed";
    EXPECT_EQ(segunda->Folha, inicio) << segunda->Empresa << " after " << primeira;
  }
}

INSTANTIATE_TEST_SUITE_P(Modulos, FolhasPorEmpresa, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<TCaso>& i) { return std::string(i.param.Modulo); });

// The table holds every module whose definition takes the switch.
TEST(FolhasPorEmpresaTabela, HoldsEveryModuleThatTakesTheSwitch) {
  std::set<std::string> naTabela, comChave;
  for (const TCaso& c : kCasos) naTabela.insert(c.Modulo);
  for (const auto& e : std::filesystem::directory_iterator(ModulesDir())) {
    if (e.path().extension() != ".json") continue;
    const std::string modulo = e.path().stem().string();
    if (!std::filesystem::exists(ModulesDir() + "/" + modulo + ".so")) continue;
    if (ParametrosDeclarados(modulo).count("pImpressaoIndividual")) comChave.insert(modulo);
  }
  EXPECT_EQ(naTabela, comChave);
}


// Statements of several companies: each company's statement (or, printed per
// branch, each branch's) begins on a page of its own, headed by its name and
// registration (read from the register), and the run holds, page for page,
// each one's statement as it prints alone; the folios follow
// "pImpressaoIndividual" with and without book and folio.
namespace demonstracoes_por_empresa {

const char* const kModulos[] = {"nRptEquityChangesPortrait", "nRptEquityChanges", "nRptFundsStatement"};

// One statement of the run: what prints it alone, and the texts each of its
// pages shows in the header.
struct TParte {
  TParams Params;
  std::vector<std::string> Textos;
};

// The registration as the header shows it: "CNPJ: 12.345.678/0001-95" or
// "CPF: 123.456.789-09".
std::string Inscricao(int tipo, const std::string& n) {
  if (tipo == 2 && n.size() == 14)
    return "CNPJ: " + n.substr(0, 2) + "." + n.substr(2, 3) + "." + n.substr(5, 3) + "/" + n.substr(8, 4) + "-" +
           n.substr(12, 2);
  if (tipo == 1 && n.size() == 11)
    return "CPF: " + n.substr(0, 3) + "." + n.substr(3, 3) + "." + n.substr(6, 3) + "-" + n.substr(9, 2);
  ADD_FAILURE() << "registration " << tipo << " " << n;
  return n;
}

// The sections of a page in their order, each as "<section> <left> <top>
// <object> <text>" of its visible objects with a text in the order of their
// places (objects added at run time are kept in no fixed order), the folio's
// digits left out (the folios are checked on their own).
std::vector<std::string> Conteudo(const TPrintPage& p) {
  static const std::regex folha("Folha: [0-9]+");
  std::vector<std::string> out;
  for (const TPrintSection& s : p.Sections) {
    std::vector<std::tuple<int, int, std::string>> objetos;
    for (const TPrintObject& o : s.Objects)
      if (o.Visible && !o.Text.empty())
        objetos.emplace_back(o.Left, o.Top, o.Name + " " + std::regex_replace(o.Text, folha, "Folha: #"));
    std::sort(objetos.begin(), objetos.end());
    for (const auto& [x, y, t] : objetos)
      out.push_back(std::to_string(s.Number) + " " + std::to_string(x) + " " + std::to_string(y) + " " + t);
  }
  return out;
}

int Folha(const TPrintPage& p) {
  static const std::regex folha("Folha: ([0-9]+)");
  for (const TPrintSection& s : p.Sections)
    for (const TPrintObject& o : s.Objects) {
      std::smatch m;
      if (o.Visible && std::regex_search(o.Text, m, folha)) return std::stoi(m[1]);
    }
  return 0;
}

class DemonstracoesPorEmpresa
    : public TSuiteComDemo<DemonstracoesPorEmpresa, 4, 2000, ::testing::TestWithParam<const char*>> {
protected:
  // The rows of a plain query as texts.
  static std::vector<std::vector<std::string>> Linhas(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    auto ds = OpenConnection(Db)->Query(sql, Variant());
    for (ds->First(); !ds->Eof(); ds->Next()) {
      std::vector<std::string> l;
      for (int i = 0; i < ds->FieldCount(); ++i) l.push_back(Trim(ds->Fields(i)->AsString()));
      out.push_back(l);
    }
    return out;
  }

  // The run `todas` prints the parts one after the other, each from a new
  // page, every page of a part showing its texts and none of another part's;
  // the folios start at `primeiraFolha` and, when `reinicia`, again at each
  // part.
  static void ConferirPartes(const std::string& modulo, const TParams& comuns, const TParams& todas,
                             const std::vector<TParte>& partes, int primeiraFolha, bool reinicia) {
    const TPrintResult run = PrintModule(modulo, Db, MesclarParams(comuns, todas));
    std::size_t pagina = 0;
    for (const TParte& parte : partes) {
      SCOPED_TRACE(parte.Textos.front());
      const TPrintResult so = PrintModule(modulo, Db, MesclarParams(comuns, parte.Params));
      ASSERT_FALSE(so.Log.Pages.empty());
      ASSERT_LE(pagina + so.Log.Pages.size(), run.Log.Pages.size()) << "the run holds fewer pages";
      for (std::size_t i = 0; i < so.Log.Pages.size(); ++i, ++pagina) {
        const TPrintPage& p = run.Log.Pages[pagina];
        SCOPED_TRACE("page " + std::to_string(pagina + 1));
        EXPECT_EQ(Conteudo(p), Conteudo(so.Log.Pages[i]));
        for (const std::string& t : parte.Textos) EXPECT_GT(VisibleTextsHolding(p, t), 0) << t;
        for (const TParte& outra : partes)
          for (const std::string& t : outra.Textos) {
            if (std::find(parte.Textos.begin(), parte.Textos.end(), t) != parte.Textos.end()) continue;
            EXPECT_EQ(VisibleTextsHolding(p, t), 0) << t;
          }
        EXPECT_EQ(Folha(p), primeiraFolha + int(reinicia ? i : pagina));
      }
    }
    EXPECT_EQ(pagina, run.Log.Pages.size()) << "pages left after the last part";
  }

  static TParams Comuns(const char* livroFolha, const char* individual) {
    return {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pInclLivroFol", livroFolha},
            {"pImpressaoIndividual", individual}, {"pNumeroFolha", "5"}, {"pNumeroLivro", "1"},
            {"pFrenteVerso", "0"}, {"pImpFolhaInicial", "1"}};
  }
};

TEST_P(DemonstracoesPorEmpresa, EachCompanyOnPagesOfItsOwnUnderItsOwnHeader) {
  std::vector<TParte> partes;
  // Each company's header shows its head office's registration.
  for (const auto& l : Linhas("select E.CODIGOEMPRESA, E.NOMEEMPRESA, A.TIPOINSCR, A.INSCRFEDERAL "
                              "from EMPRESA E join ESTAB A on A.CODIGOEMPRESA = E.CODIGOEMPRESA and A.CODIGOESTAB = 1 "
                              "where E.CODIGOEMPRESA between 1 and 4 order by E.CODIGOEMPRESA"))
    partes.push_back({{{"pCodigoEmpresa", l[0]}}, {l[1], Inscricao(std::stoi(l[2]), l[3])}});
  ASSERT_EQ(partes.size(), 4u);
  for (const char* livroFolha : {"0", "1"})
    for (const char* individual : {"1", "0"}) {
      SCOPED_TRACE(std::string("pInclLivroFol=") + livroFolha + " pImpressaoIndividual=" + individual);
      ConferirPartes(GetParam(), Comuns(livroFolha, individual), {{"pCodigoEmpresa", "1-4"}}, partes,
                     std::string(livroFolha) == "1" ? 5 : 1, std::string(individual) == "1");
    }
}

// Per branch, each branch of a company is a statement of its own: a page
// never shows one branch's table under another branch's header.
class DemonstracoesPorFilial : public DemonstracoesPorEmpresa {};

TEST_P(DemonstracoesPorFilial, EachBranchOnPagesOfItsOwnUnderItsOwnHeader) {
  ASSERT_TRUE(ParametrosDeclarados(GetParam()).count("pImpRelCadaFilial"));
  std::vector<TParte> partes;
  for (const auto& l : Linhas("select CODIGOESTAB, TIPOINSCR, INSCRFEDERAL from ESTAB where CODIGOEMPRESA = 2 "
                              "order by CODIGOESTAB"))
    partes.push_back({{{"pCodigoEmpresa", "2"}, {"pImpRelCadaFilial", "1"}, {"pCodigoEstab", l[0]}},
                      {"Estabelecimento: " + FormatFloat("0000", std::stoi(l[0])), Inscricao(std::stoi(l[1]), l[2])}});
  ASSERT_EQ(partes.size(), 2u);
  for (const char* individual : {"1", "0"}) {
    SCOPED_TRACE(std::string("pImpressaoIndividual=") + individual);
    ConferirPartes(GetParam(), Comuns("0", individual), {{"pCodigoEmpresa", "2"}, {"pImpRelCadaFilial", "1"}}, partes,
                   1, std::string(individual) == "1");
  }
}

INSTANTIATE_TEST_SUITE_P(Modulos, DemonstracoesPorEmpresa, ::testing::ValuesIn(kModulos),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The statements that print per branch.
INSTANTIATE_TEST_SUITE_P(Modulos, DemonstracoesPorFilial,
                         ::testing::Values("nRptEquityChangesPortrait", "nRptEquityChanges"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace demonstracoes_por_empresa

}  // namespace

// A legal book's folios, over every item of `nrw list` (each module and each
// other definition beside it) that takes "pInclLivroFol": printed in book form
// from folio 5, every page carries its folio once, page 1 folio 5 and every
// next page the next folio (front and back: the back of the folio its front
// began, then the next front); printed without book and folio, page 1 is
// numbered 1 whatever the first folio says, as the first folio's help tells.
namespace folhas_do_livro {

using TItem = TDefinicaoDoModulo;

bool Declara(const TReportDefinition& def, const std::string& nome) {
  return std::any_of(def.Params.begin(), def.Params.end(), [&](const TDefParam& p) { return p.Name == nome; });
}

std::vector<TItem> ItensComLivroEFolha() {
  std::vector<TItem> out;
  for (const TItem& d : TodasAsDefinicoes())
    if (Declara(d.Def, "pInclLivroFol")) out.push_back(d);
  return out;
}

// A page's folio texts: the folio and whether it is the folio's back.
struct TFolha {
  int Numero = 0;
  bool Verso = false;
};
std::vector<TFolha> FolhasDaPagina(const TPrintPage& p) {
  static const std::regex folha("(Folha|Página): 0*([0-9]+)( - Verso)?");
  std::vector<TFolha> out;
  for (const TPrintSection& s : p.Sections)
    for (const TPrintObject& o : s.Objects) {
      if (!o.Visible) continue;
      for (auto it = std::sregex_iterator(o.Text.begin(), o.Text.end(), folha); it != std::sregex_iterator(); ++it)
        out.push_back({std::stoi((*it)[2]), (*it)[3].matched});
    }
  return out;
}

// The book a page belongs to: its page header's texts, its folio left out
// (a new company or branch with a book of its own shows another).
std::string Livro(const TPrintPage& p) {
  static const std::regex folha("(Folha|Página): [0-9]+( - Verso)?");
  std::string out;
  if (p.Sections.empty()) return out;
  for (const TPrintObject& o : p.Sections.front().Objects)
    if (o.Visible) out += std::regex_replace(o.Text, folha, "") + "|";
  return out;
}

class FolhasDoLivro : public TSuiteComDemo<FolhasDoLivro, 4, 2000, ::testing::TestWithParam<TItem>> {
protected:
  // A print of the item with `extra` over a year of the demo and what its
  // definition needs, for the first company (1 to 4) it prints pages for.
  static TPrintResult Imprimir(const TItem& item, const TReportDefinition& def, const TParams& extra) {
    TParams params;
    for (const TDefParam& p : def.Params) {
      if (p.Name == "pDataInicial" && p.Kind == "date") params.push_back({p.Name, "01/01/2024"});
      else if ((p.Name == "pDataFinal" || p.Name == "pDataBase") && p.Kind == "date")
        params.push_back({p.Name, "31/12/2024"});
      else if (p.Required && Trim(p.Default).empty())
        params.push_back({p.Name, p.Kind == "date" ? "31/12/2024" : "1"});
    }
    params = MesclarParams(params, extra);
    std::string erros;
    for (const char* empresa : {"1", "2", "3", "4"}) {
      TPrintRequest req =
          PrintRequest(item.Modulo, Db, Declara(def, "pCodigoEmpresa") ? MesclarParams(params, {{"pCodigoEmpresa", empresa}})
                                                                          : params);
      req.Definition = item.Definicao;
      req.VerificarValores = true;
      try {
        TPrintResult r = PrintReport(req);
        if (!r.Log.Pages.empty()) return r;
      } catch (const std::exception& e) {
        erros += std::string("\n  empresa ") + empresa + ": " + e.what();
      }
      if (!Declara(def, "pCodigoEmpresa")) break;
    }
    ADD_FAILURE() << item.Nome << " printed no page" << erros;
    return {};
  }
};

TEST_P(FolhasDoLivro, EveryPageCarriesItsFolioOnceFromTheFirstFolio) {
  const TItem& item = GetParam();
  const TReportDefinition& def = item.Def;
  ASSERT_TRUE(Declara(def, "pNumeroFolha")) << item.Nome;

  const TPrintResult livro = Imprimir(item, def, {{"pInclLivroFol", "1"}, {"pNumeroFolha", "5"}});
  const std::vector<TPrintPage>& paginas = livro.Log.Pages;
  // Front and back when the second page is the first folio's back.
  const bool frenteVerso = paginas.size() > 1 && FolhasDaPagina(paginas[1]).size() == 1 && FolhasDaPagina(paginas[1])[0].Verso;
  int inicioDoLivro = 0;  // the book's first page (another company or branch begins another book)
  for (std::size_t i = 0; i < paginas.size(); ++i) {
    const std::vector<TFolha> f = FolhasDaPagina(paginas[i]);
    ASSERT_EQ(f.size(), 1u) << item.Nome << ": page " << i + 1 << " carries its folio " << f.size() << " times";
    if (i > 0 && f[0].Numero == 5 && !f[0].Verso && Livro(paginas[i]) != Livro(paginas[i - 1])) inicioDoLivro = int(i);
    const int n = int(i) - inicioDoLivro;
    ASSERT_EQ(f[0].Numero, 5 + (frenteVerso ? n / 2 : n)) << item.Nome << ": page " << i + 1;
    ASSERT_EQ(f[0].Verso, frenteVerso && n % 2 == 1) << item.Nome << ": page " << i + 1;
  }

  // Without book and folio the pages are numbered from 1, and the help says so.
  const TPrintResult semLivro = Imprimir(item, def, {{"pInclLivroFol", "0"}, {"pNumeroFolha", "5"}});
  if (!semLivro.Log.Pages.empty()) {
    const std::vector<TFolha> f = FolhasDaPagina(semLivro.Log.Pages[0]);
    ASSERT_EQ(f.size(), 1u) << item.Nome << " without book and folio";
    EXPECT_EQ(f[0].Numero, 1) << item.Nome << " without book and folio";
  }
  for (const TDefParam& p : def.Params)
    if (p.Name == "pNumeroFolha") {
      EXPECT_NE(p.Help.find("com livro e folha (pInclLivroFol = 1)"), std::string::npos) << item.Nome << ": " << p.Help;
      EXPECT_NE(p.Help.find("sem livro e folha, as folhas são numeradas a partir de 1"), std::string::npos)
          << item.Nome << ": " << p.Help;
    }
}

INSTANTIATE_TEST_SUITE_P(TodosOsItens, FolhasDoLivro, ::testing::ValuesIn(ItensComLivroEFolha()),
                         [](const ::testing::TestParamInfo<TItem>& i) { return i.param.Nome; });

// The walk over `nrw list` finds the legal books and the trial balance (a
// list found empty would test nothing).
TEST(FolhasDoLivroItens, TheWalkFindsTheBooks) {
  std::set<std::string> nomes;
  for (const TItem& i : ItensComLivroEFolha()) nomes.insert(i.Nome);
  for (const char* m : {"nRptJournal", "nRptLedger", "nRptCashBook", "nRptTrialBalances", "nRptAccountingStatementDVA"})
    EXPECT_TRUE(nomes.count(m)) << m;
}

}  // namespace folhas_do_livro
