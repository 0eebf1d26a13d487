// What the tests of the books by cost centre (journal and ledger) share: the
// management fixture with company 22's copy, printed for company 20 over a
// period, and the layout check of their pages.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/app/runner.h"
#include "host/core/dataset.h"
#include "host/output/fontmetrics.h"
#include "host/report/printlog.h"
#include "tests/fixture_gerencial.h"
#include "tests/test_support.h"

namespace nrwtest {

// Makes `ds` an empty table of the management ledger's columns as a caller
// hands them to the books ("pClientRefer"); with `comEmpresa` a CODIGOEMPRESA
// column first. Text columns are `largura` characters wide.
inline void CriarTabelaRazaoGer(nrw::TnClientDataSet& ds, bool comEmpresa, int largura = 200) {
  using nrw::TFieldType;
  if (comEmpresa) ds.FieldDefs().Add("CODIGOEMPRESA", nrw::ftInteger);
  for (auto [n, t] : std::vector<std::pair<const char*, TFieldType>>{
           {"Data", nrw::ftDate}, {"Sequencia", nrw::ftString}, {"Historico", nrw::ftString},
           {"ValorLctoCtb", nrw::ftFloat}, {"ValorLctoGer", nrw::ftFloat}, {"Filial", nrw::ftString},
           {"ContaCtb", nrw::ftInteger}, {"ClassifConta", nrw::ftString}, {"DescrConta", nrw::ftString},
           {"CodigoCentroCusto", nrw::ftInteger}, {"ClassifCentroCusto", nrw::ftString},
           {"DescrCentroCusto", nrw::ftString}, {"CodigoEstab", nrw::ftInteger}, {"NaturezaLctoGer", nrw::ftInteger},
           {"Ordem", nrw::ftInteger}, {"Saldo", nrw::ftString}})
    ds.FieldDefs().Add(n, t, t == nrw::ftString ? largura : 0);
  ds.CreateDataSet();
}

class LivroGerFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kFixtureGer, kCopiaEmpresa22}); }
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
  }
  // `modulo` for company 20 from `inicio` to `fim`, `extra` added.
  static nrw::TPrintResult ImprimirLivro(const std::string& modulo, const char* inicio, const char* fim, TParams extra,
                                         int cancelAt = 0) {
    TParams p = {{"pCodigoEmpresa", "20"}, {"pDataInicial", inicio}, {"pDataFinal", fim}};
    for (auto& e : extra) p.push_back(e);
    return Db->Print(modulo, p, cancelAt);
  }
  static inline FixtureDb* Db = nullptr;
};

// No two texts of a section overlap (one text column apart at least), and
// every visible text fits its box in the text output's columns and in the
// font's measure; the page header and the section `fora` the book names are
// left out of the fit.
inline void ConferirLayoutLivroGer(const nrw::TPrintLog& log, int fora) {
  for (const nrw::TPrintPage& p : log.Pages)
    for (const nrw::TPrintSection& s : p.Sections) {
      for (const std::string& o : OverlappingTexts(s, 6)) ADD_FAILURE() << "section " << s.Number << ": " << o;
      if (s.Number == 1 || s.Number == fora) continue;
      for (const nrw::TPrintObject& o : s.Objects) {
        if (!o.Visible || o.Text.empty()) continue;
        EXPECT_LE(nrw::Utf8Length(o.Text) * 6, o.Width) << s.Number << " " << o.Name << " \"" << o.Text << "\"";
        EXPECT_LE(nrw::MeasureTextWidth(o.Text, o.Font), o.Width + 0.01)
            << s.Number << " " << o.Name << " \"" << o.Text << "\"";
      }
    }
}

}  // namespace nrwtest
