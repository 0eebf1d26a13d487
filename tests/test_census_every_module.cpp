// The census of a print's pages over every item of `nrw list`: each module,
// and each definition beside it, printed on a small demo with its defaults
// (and the values a required parameter without a default needs) keeps the
// five properties of CensoDasPaginas (tests/test_support.h): no group that
// fits a page cut over two, no entry cut, no blank numbered page, no page
// that opens inside a group without naming it, no repeated heading with
// nothing under it. The table below names the faults a module still has and
// how many; the test fails when a module not named has one, and when a
// module named has fewer than its line says (so the line goes).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

// The faults left, per item ("MODULE" or "MODULE@DEFINITION"): groups cut
// that fit a page, entries cut, blank pages, unnamed continued pages, empty
// repeated headings.
struct TFaltasConhecidas {
  int Cortados = 0, Lancamentos = 0, EmBranco = 0, SemNome = 0, Vazios = 0;
};
const std::map<std::string, TFaltasConhecidas>& Conhecidas() {
  static const std::map<std::string, TFaltasConhecidas> k = {
      // centres a few units short of the room a new page leaves under its titles
      {"nRptCostCenterTrackingByAccount", {3, 0, 0, 0, 0}},
      // a branch's total alone under its repeated heading (the total's label prints in the heading's section)
      {"nRptEntryCheckMgmt", {0, 0, 0, 0, 1}},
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
      TPrintRequest req = PrintRequest(m.Name, FDb, ValoresDaImpressao(def));
      req.Definition = d;
      const TPrintResult r = PrintReport(req);
      if (r.Log.Pages.empty()) continue;  // a print refused before its pages, or a table it needs
      ++impressos;
      const TCensoDePaginas c = CensoDasPaginas(r.Log);
      const auto it = Conhecidas().find(item);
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
  EXPECT_GT(impressos, 80);
}

}  // namespace
