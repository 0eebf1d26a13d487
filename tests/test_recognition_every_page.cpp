// The recognition term at the foot of every page of the balance sheet and
// the accounting statements, printed through the host on the demo database:
// a term taller than a page cannot stand at the foot of each page: it is
// printed whole where the book or statement closes, and the print ends
// normally instead of printing sections without end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/runner.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

struct TCasoTermo {
  const char* Modulo;
  const char* Grafico;          // the graphic layout's flag
  std::vector<int> SecoesLinha;  // the body's lines
  int SecaoTermo;                // a line of the recognition term
  TParams Params;
};

std::string Palavras(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += (i ? " " : "") + std::string("reconhecemos");
  return t;
}

}  // namespace

TEST(RecognitionEveryPage, ATermTallerThanAPagePrintsWholeAndTheRunEnds) {
  TempDir t;
  const std::string db = t / "demo.sqlite";
  CopyDemoDatabase(db);
  const TParams mes = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/12/2024"}, {"pDataFinal", "31/12/2024"}};
  const std::vector<TCasoTermo> casos = {
      {"nRptAccountingStatement", "pGrafico", {8}, 13, {{"pCodigoEmpresa", "1"}}},
      {"nRptBalanceSheet", "pGrafico", {8}, 18, {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2023"}}},
      {"nRptIncomeStatementFiscalYear", "pImprimirModoGrafico", {11}, 12, {{"pCodigoEmpresa", "1"}}},
      {"nRptJournal", "pGrafico", {9, 14, 22}, 26, mes},
      {"nRptLedger", "pImprimirGrafico", {8}, 20, mes},
  };
  for (const TCasoTermo& c : casos) {
    for (const char* grafico : {"0", "1"}) {
      SCOPED_TRACE(std::string(c.Modulo) + " pGrafico=" + grafico);
      TParams params = MesclarParams(c.Params, {{c.Grafico, grafico},
                                                {"pImpReconhecimentoTodasFolhas", "1"},
                                                {"pImpReconhecimento", Palavras(1500)}});
      TPrintResult r;
      ASSERT_NO_THROW(r = PrintModule(c.Modulo, db, params));
      const std::vector<PrintedSection> secoes = PrintedSections(r.Log);
      int linhas = 0, termos = 0;
      for (const PrintedSection& s : secoes) {
        for (int l : c.SecoesLinha) linhas += s.Number == l;
        termos += s.Number == c.SecaoTermo;
      }
      ASSERT_GT(linhas, 0);
      ASSERT_GT(termos, 0);
      // The whole text is there, in whole blocks of 1500 words.
      int palavras = 0;
      for (const PrintedSection& s : secoes)
        if (s.Number == c.SecaoTermo)
          for (const auto& [nome, texto] : s.Texts)
            for (std::size_t p = texto.find("reconhecemos"); p != std::string::npos; p = texto.find("reconhecemos", p + 1))
              ++palavras;
      EXPECT_GT(palavras, 0);
      EXPECT_EQ(palavras % 1500, 0);
    }
  }
}
