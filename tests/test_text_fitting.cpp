// Amounts, dates and column texts as the books print them: masks over many
// amounts checked against the C library's own decimal text, a column of
// several lines broken as each line would be alone, texts split into lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/rtl.h"
#include "host/report/report.h"
#include "reports/common/books/pages.h"

using namespace nrw;

namespace {

// "1.234.567,89" from a whole number of cents, through printf: the
// reference the masks must agree with for amounts in cents.
std::string CentavosPorPrintf(long long centavos, bool milhar) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld", (centavos < 0 ? -centavos : centavos) / 100);
  std::string inteiro = buf, com;
  for (std::size_t i = 0; i < inteiro.size(); ++i) {
    if (milhar && i > 0 && (inteiro.size() - i) % 3 == 0) com += '.';
    com += inteiro[i];
  }
  std::snprintf(buf, sizeof buf, ",%02lld", (centavos < 0 ? -centavos : centavos) % 100);
  return com + buf;
}

}  // namespace

// Amounts of every size, both signs, in the masks the books use: the text is
// the amount's decimal digits, grouped, with the sign or the side's letter.
TEST(TextFitting, AmountsInCentsThroughTheBooksMasks) {
  uint64_t semente = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    semente = semente * 6364136223846793005ull + 1442695040888963407ull;
    // From cents to hundreds of billions, a tenth of them negative.
    const int digitos = 1 + int((semente >> 33) % 14);
    long long centavos = (long long)((semente >> 8) % 100000000000000ull);
    for (int d = digitos; d < 14; ++d) centavos /= 10;
    if ((semente & 0xFF) < 26) centavos = -centavos;
    const double valor = double(centavos) / 100;
    SCOPED_TRACE(centavos);
    const std::string agrupado = CentavosPorPrintf(centavos, true);
    EXPECT_EQ(FormatFloat("#,##0.00", valor), (centavos < 0 ? "-" : "") + agrupado);
    EXPECT_EQ(FormatFloat("0.00", valor), (centavos < 0 ? "-" : "") + CentavosPorPrintf(centavos, false));
    EXPECT_EQ(FormatFloat("#,##0.00D;#,##0.00C", valor), agrupado + (centavos < 0 ? "C" : "D"));
    EXPECT_EQ(FormatFloat("##,###,##0.00;(##,###,##0.00)", valor),
              centavos < 0 ? "(" + agrupado + ")" : agrupado);
  }
}

// A mask with more fraction places than any double has digits still gives
// every place.
TEST(TextFitting, MaskWithThousandsOfPlaces) {
  const std::string mascara = "0." + std::string(3000, '0');
  EXPECT_EQ(FormatFloat(mascara, 1.5), "1,5" + std::string(2999, '0'));
  EXPECT_EQ(FormatFloat(mascara, -0.25), "-0,25" + std::string(2998, '0'));
  EXPECT_EQ(FormatFloat("#,##0." + std::string(3000, '#'), 1234.5), "1.234,5");
}

TEST(TextFitting, DatesOfEveryMonthAndCentury) {
  for (int ano : {1, 999, 1899, 1900, 2000, 2024, 9999})
    for (int mes = 1; mes <= 12; ++mes)
      for (int dia : {1, 9, 10, 28}) {
        char esperado[48];
        std::snprintf(esperado, sizeof esperado, "%02d/%02d/%04d", dia, mes, ano);
        // A time of day (after 1899, where it is added to the day) does not show.
        const TDateTime hora = ano > 1899 ? 0.75 : 0;
        EXPECT_EQ(DateToStr(EncodeDate(ano, mes, dia) + hora), esperado);
      }
}

// A column of several lines (a history with line breaks) breaks as each of
// its lines breaks alone: lines that fit stay as they are, in order, around
// those that are broken.
TEST(TextFitting, ColumnOfSeveralLinesBreaksLineByLine) {
  TReportDefinition def = TReportDefinition::LoadFromText(R"({"sections": [
    {"number": 8, "height": 14, "objects": [
      {"kind": "label", "name": "A", "caption": "", "left": 0, "top": 0, "width": 60, "height": 14},
      {"kind": "label", "name": "B", "caption": "", "left": 0, "top": 0, "width": 200, "height": 14,
       "font": {"bold": true}}]}]})",
                                                          "teste");
  TnrwReport rep(def);
  const std::vector<std::vector<std::string>> colunas = {
      {"curto", "Recebimento de duplicata 702295 - Cooperativa Agroindustrial", "fim"},
      {"", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "", "São Paulo"},
      {"cabe", "também cabe", "Ação"},
      {"com\rretorno", "quebra\nno meio de uma linha comprida demais para a coluna"},
      {"ÇÃÕÉÍÚ ÇÃÕÉÍÚ ÇÃÕÉÍÚ ÇÃÕÉÍÚ ÇÃÕÉÍÚ", "ok", std::string("byte \xFF solto e mais texto comprido")},
  };
  for (const char* nome : {"A", "B"}) {
    TnpqLabel* l = rep.LabelByName(nome);
    ASSERT_NE(l, nullptr);
    for (const std::vector<std::string>& coluna : colunas) {
      std::vector<std::string> esperado;
      for (const std::string& linha : coluna) {
        std::vector<std::string> so{linha};
        livros::QuebrarNaLargura(so, l);
        esperado.insert(esperado.end(), so.begin(), so.end());
      }
      std::vector<std::string> linhas = coluna;
      livros::QuebrarNaLargura(linhas, l);
      EXPECT_EQ(linhas, esperado) << nome << ": " << coluna[1];
    }
  }
}

// The lines of a text, into a list that held other lines before.
TEST(TextFitting, TextSplitIntoLinesReusingTheList) {
  struct Caso {
    const char* texto;
    bool ultimaVazia;
    std::vector<std::string> linhas;
  };
  const Caso casos[] = {
      {"uma linha só", false, {"uma linha só"}},
      {"", false, {""}},
      {"", true, {""}},
      {"a\nb", false, {"a", "b"}},
      {"a\r\nb\r\n", false, {"a", "b"}},
      {"a\r\nb\r\n", true, {"a", "b", ""}},
      {"a\n\nb", false, {"a", "", "b"}},
      {"\n", false, {""}},
      {"\n", true, {"", ""}},
      {"a\rb\r", false, {"ab"}},
      {"\r", false, {""}},
      {"fim\n\r", false, {"fim"}},
      {"fim\n\r", true, {"fim", ""}},
  };
  std::vector<std::string> linhas = {"restos", "de uma chamada anterior com um texto comprido", "x", "y", "z"};
  for (const Caso& c : casos) {
    livros::DividirLinhas(c.texto, linhas, c.ultimaVazia);
    EXPECT_EQ(linhas, c.linhas) << c.texto << " " << c.ultimaVazia;
  }
}
