// The recognition term at the foot of every page of the balance sheet and
// the accounting statements, printed through the host on the demo database:
// a term taller than a page cannot stand at the foot of each page, so it is
// printed once, after the last line, and the print ends normally; a term
// that fits still closes the pages.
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

TEST(RecognitionEveryPage, ATermTallerThanAPageIsPrintedOnceAfterTheLastLine) {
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
      int ultimaLinha = -1, primeiroTermo = -1, termos = 0;
      for (int i = 0; i < int(secoes.size()); ++i) {
        for (int l : c.SecoesLinha)
          if (secoes[std::size_t(i)].Number == l) ultimaLinha = i;
        if (secoes[std::size_t(i)].Number == c.SecaoTermo) {
          if (primeiroTermo < 0) primeiroTermo = i;
          ++termos;
        }
      }
      ASSERT_GE(ultimaLinha, 0);
      ASSERT_GT(termos, 0);
      EXPECT_GT(primeiroTermo, ultimaLinha) << "the term was printed between the lines";
      // The whole text is there: 1500 words over lines of the term.
      int palavras = 0;
      for (const PrintedSection& s : secoes)
        if (s.Number == c.SecaoTermo)
          for (const auto& [nome, texto] : s.Texts)
            for (std::size_t p = texto.find("reconhecemos"); p != std::string::npos; p = texto.find("reconhecemos", p + 1))
              ++palavras;
      EXPECT_EQ(palavras, 1500);
    }
  }
}
