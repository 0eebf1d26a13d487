// The census of a print's pages over every item of `nrw list`: each module,
// and each definition beside it, printed on a small demo with its defaults
// (and the values a required parameter without a default needs), and again
// with each of its grouping switches (read from its definition: the
// parameters that break pages or group lines by group, plan, branch, day,
// counterpart or totals) set alone to each value but its default, keeps the
// five properties of CensoDasPaginas (tests/test_support.h): no group that
// fits a page cut over two, no entry cut, no blank numbered page, no page
// that opens inside a group without naming it, no repeated heading with
// nothing under it. The table below names the faults a module still has and
// how many; the test fails when a module not named has one, and when a
// module named has fewer than its line says (so the line goes).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/report/definition.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// The faults left, per item ("MODULE" or "MODULE@DEFINITION", then
// " NAME=VALUE" for a grouping switch's print): groups cut
// that fit a page, entries cut, blank pages, unnamed continued pages, empty
// repeated headings.
struct TFaltasConhecidas {
  int Cortados = 0, Lancamentos = 0, EmBranco = 0, SemNome = 0, Vazios = 0;
};
const std::map<std::string, TFaltasConhecidas>& Conhecidas() {
  static const std::map<std::string, TFaltasConhecidas> k = {
      // a side (assets, liabilities) a few units short of a page, named on
      // the page it goes on to but not kept whole: the module's own fit test
      // before each line (room for the closing rule) ends its pages
      {"nRptBalanceSheetAnalysis pImpRelCadaFilial=1", {3, 0, 0, 0, 0}},
      // centres a few units short of the room a new page leaves under its titles
      {"nRptCostCenterTrackingByAccount", {3, 0, 0, 0, 0}},
      {"nRptCostCenterTrackingByAccount pTotalizaCentroCusto=1", {2, 0, 0, 0, 0}},
      {"nRptCostCenterTrackingByAccount pTotalizarPeriodos=1", {2, 0, 0, 0, 0}},
      // a day 806 units high against a body of 795: the fullest page the
      // census measures is a book's first, whose branch line and column
      // titles it counts as body
      {"nRptJournalCostCenter pImpRelCadaFilial=1", {1, 0, 0, 0, 0}},
      // with a page per account group the module ends the page at each group
      // inside a centre and prints the centre's heading again unmarked (read
      // as a cut centre)
      {"nRptTrialBalanceCostCenterChartMgmt pQuebraPlano=1", {15, 0, 0, 0, 0}},
      // an account without centres, printed as a plain line, opening a page
      // is read as going on inside the account with centres before it
      {"nRptTrialBalanceAccountCostCenterMgmt", {2, 0, 0, 2, 0}},
      {"nRptTrialBalanceAccountCostCenterMgmt pQuebraGrupo=1", {2, 0, 0, 2, 0}},
  };
  return k;
}

// The values a required parameter without a default takes (the demo covers
// 2023 and 2024), and the book's last folio the terms need.
TParams ValoresDaImpressao(const TReportDefinition& def) {
  TParams v;
  for (const TDefParam& p : def.Params)
    if ((p.Required && Trim(p.Default).empty()) || p.Name == "pNumeroUltFolha") {
      if (p.Name == "pNumeroUltFolha") v.emplace_back(p.Name, "100");
      else if (p.Kind == "date") v.emplace_back(p.Name, StartsText("pDataFinal", p.Name) ? "31/03/2024" : "01/01/2024");
      else v.emplace_back(p.Name, "1");
    }
  return v;
}

// A definition's grouping switches, each with the values other than its
// default: a flag's other value, a list's other options.
std::vector<std::pair<std::string, std::string>> ChavesDeAgrupamento(const TReportDefinition& def) {
  static const std::regex chave("p(Quebra[A-Za-z]*|RelacionarFiliais|ImpRelCadaFilial|EmiteContraPart|Totaliz[A-Za-z]*)");
  std::vector<std::pair<std::string, std::string>> out;
  for (const TDefParam& p : def.Params) {
    if (!std::regex_match(p.Name, chave)) continue;
    const std::string padrao = Trim(p.Default);
    const std::vector<std::string> valores = p.Kind == "flag" ? std::vector<std::string>{"0", "1"} : p.Options;
    for (const std::string& v : valores)
      if (v != padrao && !(padrao.empty() && v == "0")) out.emplace_back(p.Name, v);
  }
  return out;
}

class CensoDeCadaModulo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    FDir = std::make_unique<TempDir>();
    FDb = *FDir / "pequeno.sqlite";
    TDemoOptions o;
    o.Companies = 2;
    o.Entries = 3000;
    CopyDemoDatabase(FDb, o);
  }
  static void TearDownTestSuite() { FDir.reset(); }
  static inline std::unique_ptr<TempDir> FDir;
  static inline std::string FDb;
};

TEST_F(CensoDeCadaModulo, NoPrintCutsAGroupThatFitsLeavesABlankPageOrAContinuedPageUnnamed) {
  int impressos = 0;
  for (const TModuleInfo& m : FindModules(ModulesDir())) {
    std::vector<std::string> definicoes{""};
    for (const std::string& d : DefinicoesDoModulo(m)) definicoes.push_back(d);
    for (const std::string& d : definicoes) {
      const std::string item = d.empty() ? m.Name : m.Name + "@" + d;
      SCOPED_TRACE(item);
      const TReportDefinition def = TReportDefinition::LoadFromFile(ArquivoDefinicao(m, d));
      std::vector<std::pair<std::string, std::string>> variantes{{"", ""}};
      for (const auto& c : ChavesDeAgrupamento(def)) variantes.push_back(c);
      for (const auto& [chave, valor] : variantes) {
        const std::string nome = chave.empty() ? item : item + " " + chave + "=" + valor;
        SCOPED_TRACE(nome);
        TParams valores = ValoresDaImpressao(def);
        if (!chave.empty()) valores.emplace_back(chave, valor);
        TPrintRequest req = PrintRequest(m.Name, FDb, valores);
        req.Definition = d;
        const TPrintResult r = PrintReport(req);
        if (r.Log.Pages.empty()) continue;  // a print refused before its pages, or a table it needs
        ++impressos;
        const TCensoDePaginas c = CensoDasPaginas(r.Log);
        const auto it = Conhecidas().find(nome);
        const TFaltasConhecidas k = it == Conhecidas().end() ? TFaltasConhecidas() : it->second;
        std::string faltas;
        for (const std::string& f : c.Faltas) faltas += "\n  " + f;
        EXPECT_EQ(c.GruposCortados, k.Cortados) << faltas;
        EXPECT_EQ(c.LancamentosCortados, k.Lancamentos) << faltas;
        EXPECT_EQ(c.PaginasEmBranco, k.EmBranco) << faltas;
        EXPECT_EQ(c.SemNome, k.SemNome) << faltas;
        EXPECT_EQ(c.TitulosVazios, k.Vazios) << faltas;
      }
    }
  }
  EXPECT_GT(impressos, 80);
}

}  // namespace
