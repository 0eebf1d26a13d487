// The analysis base as the analyses use it: column dates of every period
// kind around a base date, amounts added by column or by date, the row
// totals and the horizontal and vertical percentages, the captions.
#include <gtest/gtest.h>

#include <memory>

#include "host/core/rtl.h"
#include "host/report/baseanalisedll.h"
#include "host/report/definition.h"
#include "host/report/report.h"

using namespace nrw;

namespace {

// Supplies the row layout and a one-call way to fill a row, so the inherited date, amount and
// percentage methods can be run without a real analysis behind them.
class TAnaliseTeste : public TnrwBaseAnaliseDll {
public:
  using TnrwBaseAnaliseDll::TnrwBaseAnaliseDll;
  // Declares only the two identifying columns. The names have to match those used in Linha and Ir,
  // and CHAVE is also passed by name to TotalizarAnalise.
  void CriarCursorDeDados(TnClientDataSet* cursor) override {
    cursor->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
    cursor->FieldDefs().Add("CHAVE", ftInteger);
  }
  // A row with its three amounts.
  void Linha(const std::string& classif, int chave, double v1, double v2, double v3) {
    CursorDeDados->Append();
    CursorDeDados->FieldByName("CLASSIFCONTA")->SetAsString(classif);
    CursorDeDados->FieldByName("CHAVE")->SetAsInteger(chave);
    // Amounts are added to the row being appended, so these calls sit between Append and Post.
    // Column numbers start at 1.
    SomarValorColuna(1, v1);
    SomarValorColuna(2, v2);
    SomarValorColuna(3, v3);
    CursorDeDados->Post();
  }
  // Moves the cursor, and the percentage getters then read from that row. Tests assert the result
  // so that a missed row cannot leave them checking another one.
  bool Ir(const std::string& classif) { return CursorDeDados->Locate("CLASSIFCONTA", Variant(classif)); }
};

struct Base : ::testing::Test {
  // Declared before A, which takes its raw pointer: members are built in this order and destroyed
  // in reverse, so the report outlives the analysis.
  std::unique_ptr<TnrwReport> R =
      std::make_unique<TnrwReport>(TReportDefinition::LoadFromText(R"({"sections": []})", "/defs/Analise.json"));
  TAnaliseTeste A{R.get()};
  // GerarDatas comes last because it works from the base date parameter and the period kind set
  // just before it.
  void Gerar(int periodo, const std::string& base) {
    R->GetParams()->SetValues("pDataBase", base);
    A.SetPeriodo(periodo);
    A.GerarDatas();
  }
  std::string Coluna(int k) { return DateToStr(A.InicioColuna(k)) + "-" + DateToStr(A.FimColuna(k)); }
};

// C1 and C3 are the oldest and newest columns, written as Coluna returns them.
struct TCasoDatas {
  int Periodo;
  const char* Base;
  const char* C1;
  const char* C3;
  const char* Legenda1;
  const char* Legenda3;
};

TEST_F(Base, ColumnsEndWithThePeriodOfTheBaseDate) {
  // Column 3 is the whole period holding the base date, and the others step back from it. For kind
  // 3 and 15/05/2024, that is April to June 2024, so column 1 is October to December 2023.
  const TCasoDatas casos[] = {
      {1, "15/05/2024", "01/03/2024-31/03/2024", "01/05/2024-31/05/2024", "03/2024", "05/2024"},
      {1, "29/02/2024", "01/12/2023-31/12/2023", "01/02/2024-29/02/2024", "12/2023", "02/2024"},
      {2, "15/05/2024", "01/01/2024-29/02/2024", "01/05/2024-30/06/2024", "1º Bim/2024", "3º Bim/2024"},
      {2, "31/01/2024", "01/09/2023-31/10/2023", "01/01/2024-29/02/2024", "5º Bim/2023", "1º Bim/2024"},
      {3, "15/05/2024", "01/10/2023-31/12/2023", "01/04/2024-30/06/2024", "4º Trim/2023", "2º Trim/2024"},
      {3, "31/12/2024", "01/04/2024-30/06/2024", "01/10/2024-31/12/2024", "2º Trim/2024", "4º Trim/2024"},
      {4, "29/02/2024", "01/01/2023-30/06/2023", "01/01/2024-30/06/2024", "1º Sem/2023", "1º Sem/2024"},
      {5, "31/12/2024", "01/01/2022-31/12/2022", "01/01/2024-31/12/2024", "2022", "2024"},
  };
  for (const TCasoDatas& c : casos) {
    SCOPED_TRACE(std::to_string(c.Periodo) + " " + c.Base);
    Gerar(c.Periodo, c.Base);
    EXPECT_EQ(Coluna(1), c.C1);
    EXPECT_EQ(Coluna(3), c.C3);
    // Skips the ten characters of the start date and the dash, leaving the last day of column 3.
    EXPECT_EQ(DateToStr(A.DataFinal), std::string(c.C3).substr(11));
    EXPECT_EQ(A.PegarDescricaoColuna(1), c.Legenda1);
    EXPECT_EQ(A.PegarDescricaoColuna(3), c.Legenda3);
  }
  // The loop of the analyses: three columns while the column starts before the end.
  Gerar(3, "15/05/2024");
  int colunas = 0;
  // Starts at 01/10/2023, 01/01/2024 and 01/04/2024 fall before 30/06/2024; the next, 01/07/2024,
  // ends the loop.
  for (TDateTime d = A.DataInicial; A.DataFinal > d; d = IncMonth(d, A.MesesPorColuna)) ++colunas;
  EXPECT_EQ(colunas, 3);
  EXPECT_EQ(A.MesesPorColuna, 3);
  EXPECT_EQ(A.GetLabelPeriodo(), "Trimestral");
}

TEST_F(Base, NoBaseDateNoColumnsAndUnknownKindsFallBack) {
  Gerar(3, "");
  EXPECT_EQ(A.DataFinal, 0);
  EXPECT_EQ(A.PegarDescricaoColuna(1), "");
  Gerar(9, "10/07/2024");  // not a period kind: monthly
  EXPECT_EQ(A.MesesPorColuna, 1);
  EXPECT_EQ(A.GetLabelPeriodo(), "Mensal");
  A.SetAnalise(7);
  EXPECT_EQ(A.GetLabelTipoAnalise(), "Horizontal");
  A.SetAnalise(1);
  EXPECT_EQ(A.GetLabelTipoAnalise(), "Vertical");
}

TEST_F(Base, AmountsByDateGoToTheColumnThatHoldsIt) {
  // Tests that fill rows call this first and use CursorDeDados only afterwards.
  A.ImprimirInterno();
  Gerar(3, "15/05/2024");  // Oct-Dec 2023, Jan-Mar 2024, Apr-Jun 2024
  TnClientDataSet* c = A.CursorDeDados;
  c->Append();
  // These dates sit on column edges, so both first and last days must count: 10 + 5 gives 15 in
  // column 1. The two amounts of 1000 would show in the total of 23 if outside dates were moved to
  // the nearest column.
  A.SomarValorColuna(EncodeDate(2023, 10, 1), 10);
  A.SomarValorColuna(EncodeDate(2023, 12, 31), 5);
  A.SomarValorColuna(EncodeDate(2024, 3, 31), 7);
  A.SomarValorColuna(EncodeDate(2024, 6, 30), 1);
  A.SomarValorColuna(EncodeDate(2023, 9, 30), 1000);  // before every column
  A.SomarValorColuna(EncodeDate(2024, 7, 1), 1000);   // after every column
  c->Post();
  A.TotalizarAnalise();
  EXPECT_DOUBLE_EQ(A.PegarValorColuna(1), 15);
  EXPECT_DOUBLE_EQ(A.PegarValorColuna(2), 7);
  EXPECT_DOUBLE_EQ(A.PegarValorColuna(3), 1);
  EXPECT_DOUBLE_EQ(A.PegarValorTotal(), 23);
}

TEST_F(Base, HorizontalPercentagesAreOnTheFirstColumn) {
  A.ImprimirInterno();
  Gerar(1, "31/03/2024");
  A.SetAnalise(0);
  A.Linha("1", 1, 200, 250, 100);
  A.Linha("1.1", 2, 0, 50, 10);
  A.TotalizarAnalise();
  ASSERT_TRUE(A.Ir("1"));
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(1), 100);
  // 250 over the first column's 200 gives 125.
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(2), 125);
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(3), 50);
  ASSERT_TRUE(A.Ir("1.1"));  // a zero base gives 0
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(1), 0);
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(2), 0);
}

TEST_F(Base, VerticalPercentagesAreOnTheGroupOrOnTheKeyRow) {
  A.ImprimirInterno();
  Gerar(1, "31/03/2024");
  A.SetAnalise(1);
  // Row 1 is the base for 1.1, and row 2 for 2.1.01 although that lies two levels down: 50 of 200
  // and 20 of 80 both give 25.
  A.Linha("1", 1, 200, 400, 0);
  A.Linha("1.1", 2, 50, 100, 30);
  A.Linha("2", 3, 80, 40, 10);
  A.Linha("2.1.01", 4, 20, 40, 5);
  A.TotalizarAnalise();
  ASSERT_TRUE(A.Ir("1.1"));
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(1), 25);
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(2), 25);
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(3), 0);  // the group is 0 there
  ASSERT_TRUE(A.Ir("2.1.01"));
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(1), 25);
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(2), 100);
  ASSERT_TRUE(A.Ir("2"));
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(3), 100);
  // On the row whose key is 3.
  A.TotalizarAnalise(3, "CHAVE");
  // The second totalling replaces the percentages using the same amounts. Row 2 holds 80 and 40,
  // so row 1 becomes 200 / 80 = 250 and 400 / 40 = 1000, even though it belongs to another group.
  ASSERT_TRUE(A.Ir("1"));
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(1), 250);
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(2), 1000);
  ASSERT_TRUE(A.Ir("2"));
  EXPECT_DOUBLE_EQ(A.PegarPercentualColuna(2), 100);
}

}  // namespace
