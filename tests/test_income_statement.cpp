// The income statements as a user meets them: printed through the host on
// the hand-checked layouts of tests/dre_fixture.h and on the demo ledger,
// asserted on the print log (lines, totals, marks, notices), with the
// statement frame's tables (amount formatters, form reactions) beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/core/copiarregistro.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/output/fontmetrics.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/statements/frame.h"
#include "reports/common/statements/income_statement.h"
#include "tests/dre_fixture.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;
using namespace nrw::demonstracoes;

namespace {

const char* kAnual = "nRptIncomeStatementFiscalYear";
const char* kTrimestral = "nRptIncomeStatementQuarterly";

// One printed statement line (section 11).
struct Linha {
  int Pagina = 0;
  std::string Empresa;
  std::string R1, R2, P1, R3, P2;
  bool Negrito = false;
  std::string Texto() const { return Trim(R1); }
};

std::vector<Linha> Linhas(const TPrintLog& log, bool trimestral = false) {
  std::vector<Linha> out;
  for (const TPrintPage& p : log.Pages) {
    std::string empresa;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 1) empresa = Text(s, "EtqEmpresa");
      if (s.Number != 11) continue;
      Linha l;
      l.Pagina = p.Index;
      l.Empresa = empresa;
      l.R1 = Text(s, trimestral ? "R19" : "R1");
      l.R2 = Text(s, trimestral ? "R20" : "R2");
      l.P1 = Text(s, "p1");
      l.R3 = Text(s, trimestral ? "R21" : "R3");
      l.P2 = Text(s, "p2");
      for (const TPrintObject& o : s.Objects)
        if (o.Name == (trimestral ? "R19" : "R1")) l.Negrito = o.Font.Bold;
      out.push_back(l);
    }
  }
  return out;
}

// An amount as printed, signed against the line's nature: "(1.234,56" with
// ")" beside it is negative; "" is none.
std::optional<double> Valor(const std::string& texto, const std::string& parenteses) {
  std::string t = Trim(texto);
  if (t.empty()) return std::nullopt;
  bool negativo = false;
  if (t[0] == '(') {
    negativo = true;
    t = t.substr(1);
    EXPECT_EQ(parenteses, ")") << "closing parenthesis of " << texto;
  } else {
    EXPECT_EQ(parenteses, "") << "stray parenthesis beside " << texto;
  }
  const double v = StrToFloat(StringReplaceAll(t, ".", ""));
  return negativo ? -v : v;
}

std::string Resumo(const Linha& l) {
  auto f = [](const std::optional<double>& v) { return v ? StringReplaceAll(FormatFloat("0.00", *v), ",", ".") : std::string("-"); };
  std::string s = l.Texto();
  if (!Trim(l.R2).empty()) s += " | " + f(Valor(l.R2, l.P1));
  if (!Trim(l.R3).empty()) s += " || " + f(Valor(l.R3, l.P2));
  return s;
}

// The lines of a text broken over several lines joined back (the long
// group title of the fixture and its total).
std::vector<std::string> Juntar(const std::vector<std::string>& rs) {
  std::vector<std::string> out;
  std::string acc;
  for (const std::string& s : rs) {
    if (!acc.empty()) {
      acc += " " + s;
      if (s.find("EXERCÍCIO") != std::string::npos) {
        out.push_back(acc);
        acc.clear();
      }
      continue;
    }
    if ((s.rfind("RECEITAS, CUSTOS", 0) == 0 || s.rfind("*** Total RECEITAS, CUSTOS", 0) == 0) &&
        s.find("EXERCÍCIO") == std::string::npos) {
      acc = s;
      continue;
    }
    out.push_back(s);
  }
  if (!acc.empty()) out.push_back(acc);
  return out;
}

std::vector<std::string> Resumos(const std::vector<Linha>& ls) {
  std::vector<std::string> out;
  for (const Linha& l : ls) out.push_back(Resumo(l));
  return out;
}

int ContarSecao(const TPrintLog& log, int secao) {
  int n = 0;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) n += s.Number == secao;
  return n;
}

std::string Mensagens(const TPrintLog& log) {
  std::string m;
  for (const TPrintMessage& x : log.Messages) m += x.Text + "\n";
  return m;
}

const TParams k2024 = {{"pCodigoEmpresa", "7"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};

// Every object of every printed section fits its box, by font measure and by
// the text output's 6 units a character, and no two texts overlap.
void ConferirLayout(const TPrintLog& log) {
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      for (const std::string& o : OverlappingTexts(s)) ADD_FAILURE() << "section " << s.Number << ": " << o;
      for (const TPrintObject& o : s.Objects) {
        if (!o.Visible || o.Text.empty() || o.Kind != "label") continue;
        EXPECT_LE(Utf8Length(o.Text) * 6, o.Width) << s.Number << " " << o.Name << " \"" << o.Text << "\"";
        EXPECT_LE(MeasureTextWidth(o.Text, o.Font), o.Width + 0.01) << s.Number << " " << o.Name << " \"" << o.Text << "\"";
      }
    }
}

class IncomeStatement : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kDre, kDreModulo}); }
  static void TearDownTestSuite() { delete Db; }
  static FixtureDb* Db;
};
FixtureDb* IncomeStatement::Db = nullptr;

// ---- the fiscal year

TEST_F(IncomeStatement, LinesTotalsRulesAndMarksOfTheLongLayout) {
  TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, {{"pIndiceNotaExplica", "1"}}));
  std::vector<Linha> ls = Linhas(r.Log);
  const std::string longa =
      "RECEITAS, CUSTOS E DESPESAS DAS OPERAÇÕES CONTINUADAS DA COMPANHIA E SUAS CONTROLADAS NO EXERCÍCIO";
  // The long group title goes on over two lines; its total too.
  std::vector<std::string> esperado = {
      "DEMONSTRAÇÃO DO RESULTADO",
      longa,
      "RECEITA OPERACIONAL BRUTA",
      "Receita de Vendas",
      "Vendas à Vista (3)(7) | 2000.00",
      "*** Total Receita de Vendas || 2000.00",
      "*** Total RECEITA OPERACIONAL BRUTA || 2500.00",
      "CUSTOS E DESPESAS",
      "Custo das Vendas | -800.00",
      "Despesas Administrativas | -150.00",
      "Impostos sobre Vendas - Lucro Real | -250.00",
      "*** Total CUSTOS E DESPESAS || -1200.00",
      "*** Total " + longa + " || 1300.00",
      "RESULTADO LÍQUIDO DO EXERCÍCIO | 1300.00",
  };
  std::vector<std::string> final = Juntar(Resumos(ls));
  EXPECT_EQ(final, esperado);
  // Expenses (debit lines with a positive amount) in parentheses, the ")" apart.
  for (const Linha& l : ls)
    if (l.Texto() == "Custo das Vendas") {
      EXPECT_EQ(Trim(l.R2), "(800,00");
      EXPECT_EQ(l.P1, ")");
    }
  // A blank line before every synthetic line, and between the totals of a series.
  EXPECT_EQ(ContarSecao(r.Log, 16), 4 + 1 + 0);
  ConferirLayout(r.Log);
}

TEST_F(IncomeStatement, SyntheticOnlySkipLineBookAndFolioAndGraphicStyle) {
  struct Caso {
    TParams Params;
    std::vector<std::string> Contem;
    std::vector<std::string> Ausentes;
    int Brancos;  // section 16
  } casos[] = {
      {{{"pImpSintetica", "1"}},
       {"RECEITA OPERACIONAL BRUTA", "*** Total RECEITA OPERACIONAL BRUTA || 2500.00", "*** Total CUSTOS E DESPESAS || -1200.00"},
       {"Vendas à Vista | 2000.00", "RESULTADO LÍQUIDO DO EXERCÍCIO | 1300.00"},
       -1},
      {{{"pPularLinha", "0"}}, {"Vendas à Vista | 2000.00"}, {}, 1},
  };
  for (const Caso& c : casos) {
    TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, c.Params));
    std::vector<std::string> rs = Juntar(Resumos(Linhas(r.Log)));
    std::string todas;
    for (const std::string& s : rs) todas += s + "\n";
    for (const std::string& s : c.Contem) EXPECT_NE(std::find(rs.begin(), rs.end(), s), rs.end()) << s << "\n" << todas;
    for (const std::string& s : c.Ausentes) EXPECT_EQ(std::find(rs.begin(), rs.end(), s), rs.end()) << s;
    if (c.Brancos >= 0) {
      EXPECT_EQ(ContarSecao(r.Log, 16), c.Brancos);
    }
    ConferirLayout(r.Log);
  }
  // Book and folio: "*** Total  " with two blanks and the description letter-spaced; totals bold.
  TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, {{"pInclLivroFol", "1"}}));
  // The long letter-spaced title breaks between words, never inside one.
  const std::string longa =
      "RECEITAS, CUSTOS E DESPESAS DAS OPERAÇÕES CONTINUADAS DA COMPANHIA E SUAS CONTROLADAS NO EXERCÍCIO";
  std::string juntas;
  for (const Linha& l : Linhas(r.Log)) {
    if (l.Texto().rfind("R E C E I T A S ,", 0) == 0) juntas = l.Texto();
    else if (!juntas.empty() && juntas.find("E X E R C Í C I O") == std::string::npos) juntas += "   " + l.Texto();
  }
  EXPECT_EQ(juntas, Nrwutilapp::PorEspacosEntreLetras(longa));
  bool achou = false;
  for (const Linha& l : Linhas(r.Log))
    if (l.Texto().rfind("*** Total  C U S T O S", 0) == 0) {
      achou = true;
      EXPECT_TRUE(l.Negrito);
    }
  EXPECT_TRUE(achou);
}

TEST_F(IncomeStatement, RegimeAndPrintRulesFollowTheCompany) {
  // Company 10 has no regime: only the lines for every regime print; its
  // rule-2 services line is also a Simples Nacional line.
  TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, {{"pCodigoEmpresa", "10"}}));
  std::vector<std::string> rs = Resumos(Linhas(r.Log));
  EXPECT_NE(std::find(rs.begin(), rs.end(), "Vendas | 2000.00"), rs.end());
  EXPECT_EQ(std::find(rs.begin(), rs.end(), "Serviços | 500.00"), rs.end());
  // Company 7 under Lucro Real: its line prints, the Simples Nacional one does not.
  std::vector<std::string> r7 = Resumos(Linhas(Db->Print(kAnual, k2024).Log));
  EXPECT_NE(std::find(r7.begin(), r7.end(), "Impostos sobre Vendas - Lucro Real | -250.00"), r7.end());
  for (const std::string& s : r7) EXPECT_EQ(s.find("Simples Nacional"), std::string::npos) << s;
  EXPECT_EQ(std::find(r7.begin(), r7.end(), "Linha sem Movimento | 0.00"), r7.end());
}

TEST_F(IncomeStatement, ClosedYearShowsItsResult) {
  std::vector<std::string> rs =
      Resumos(Linhas(Db->Print(kAnual, {{"pCodigoEmpresa", "7"}, {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2023"}}).Log));
  EXPECT_NE(std::find(rs.begin(), rs.end(), "RESULTADO LÍQUIDO DO EXERCÍCIO | 600.00"), rs.end());
}

TEST_F(IncomeStatement, GraphicLayoutStripesFillsPagesAndCloses) {
  TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, {{"pImprimirModoGrafico", "1"}, {"pTamanhoBanda", "40"}}));
  ASSERT_FALSE(r.Log.Pages.empty());
  for (const TPrintPage& p : r.Log.Pages) {
    ASSERT_FALSE(p.Sections.empty());
    EXPECT_EQ(p.Sections.back().Number, 17) << "page " << p.Index;
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 11) {
        EXPECT_EQ(s.Height, 40);
      }
  }
  EXPECT_GT(ContarSecao(r.Log, 18), 0);
  // First-level lines are bold in the graphic layout.
  for (const Linha& l : Linhas(r.Log))
    if (l.Texto().rfind("RESULTADO LÍQUIDO", 0) == 0) {
      EXPECT_TRUE(l.Negrito);
    }
  // Stripes alternate from DDDDDD on every page.
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 11) {
        EXPECT_EQ(s.BackColor, 0xDDDDDDu) << "page " << p.Index;
        break;
      }
  // The band height is back to 16 after the run: a second plain print has 16.
  TPrintResult r2 = Db->Print(kAnual, k2024);
  for (const TPrintPage& p : r2.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 11) {
        EXPECT_EQ(s.Height, 16);
      }
  ConferirLayout(r.Log);
}

TEST(IncomeStatementPairs, KeepTogetherPairsOfBothStatements) {
  struct {
    bool Trimestral;
    int Secao, Banda;
    std::vector<int> Pares;
  } casos[] = {
      {false, 11, 40, {11, 3}}, {false, 16, 16, {11, 2}}, {false, 14, 16, {14, 1, 17, 3}}, {false, 12, 16, {11, 2}},
      {false, 17, 16, {}},      {false, 18, 40, {}},      {true, 11, 16, {11, 3}},          {true, 11, 40, {11, 3, 16, 3}},
      {true, 16, 24, {11, 2, 16, 2}}, {true, 12, 16, {11, 3}}, {true, 14, 16, {14, 1, 17, 3}}, {true, 17, 16, {}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ParesQuebraGrafico(c.Trimestral, c.Secao, c.Banda), c.Pares) << c.Trimestral << " " << c.Secao << " " << c.Banda;
  EXPECT_EQ(ParesReconhecimentoTodasFolhas(false, true, 3), (std::vector<int>{12, 3, 16, 4, 13, 2, 14, 1, 15, 1}));
  EXPECT_EQ(ParesReconhecimentoTodasFolhas(false, false, 3), (std::vector<int>{12, 3, 16, 4, 13, 2}));
  EXPECT_EQ(ParesReconhecimentoTodasFolhas(true, true, 2), (std::vector<int>{12, 2, 16, 4, 13, 1, 14, 1, 17, 1}));
  EXPECT_EQ(ParesReconhecimentoTodasFolhas(true, false, 2), (std::vector<int>{12, 2, 16, 4, 13, 1, 17, 1}));
}

TEST_F(IncomeStatement, RecognitionOnEveryPageAndSignatureNotice) {
  const std::string termo = "Reconhecemos a exatidão da presente demonstração.";
  TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, {{"pImpReconhecimento", termo},
                                                           {"pImpReconhecimentoTodasFolhas", "1"},
                                                           {"pTamanhoBanda", "60"},
                                                           {"pAssinSocio", "1"}}));
  ASSERT_GT(r.Log.Pages.size(), 1u);
  for (const TPrintPage& p : r.Log.Pages) {
    bool termoNaPagina = false;
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 12 && Text(s, "MemoRec").find("Reconhecemos") != std::string::npos) termoNaPagina = true;
    EXPECT_TRUE(termoNaPagina) << "page " << p.Index;
  }
  // No partner in office: one notice per signature block, the code in four digits.
  const std::string m = Mensagens(r.Log);
  EXPECT_NE(m.find("Empresa: 0007 Companhia Brasileira de Distribuição"), std::string::npos) << m;
  ConferirLayout(r.Log);
}

TEST_F(IncomeStatement, BandHeightNoticeOnlyBelowSixteenWithTheBandParameter) {
  struct {
    const char* ReportFor;
    const char* Banda;
    bool Aviso;
    int Altura;
  } casos[] = {{"1", "12", true, 12}, {"2", "12", false, 16}, {"1", "16", false, 16}, {"1", "24", false, 24}};
  for (const auto& c : casos) {
    TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, {{"pReportFor", c.ReportFor}, {"pTamanhoBanda", c.Banda}}));
    EXPECT_EQ(Mensagens(r.Log).find(kMsgBanda) != std::string::npos, c.Aviso) << c.ReportFor << " " << c.Banda;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 11) {
          EXPECT_EQ(s.Height, c.Altura) << c.ReportFor << " " << c.Banda;
        }
  }
}

TEST_F(IncomeStatement, StrictParametersFailBeforeAnythingPrints) {
  for (const TParams& p : {TParams{{"pCodigoEmpresa", "7;x"}}, TParams{{"pCodigoEstab", "1-"}},
                           TParams{{"pIndiceNotaExplica", "a"}}}) {
    EXPECT_THROW(Db->Print(kAnual, MesclarParams(k2024, p)), Exception) << p[0].first;
  }
  try {
    Db->Print(kTrimestral, MesclarParams(k2024, {{"pAssinSocio", "x"}}));
    ADD_FAILURE() << "pAssinSocio inválido aceito";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("pAssinSocio"), std::string::npos) << e.what();
  }
  // No company: nothing printed, no message.
  TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, {{"pCodigoEmpresa", "99"}}));
  EXPECT_EQ(ContarSecao(r.Log, 11), 0);
}

TEST_F(IncomeStatement, EachBranchWithTheBookAndFolioDialogRows) {
  // Per branch from the database: one statement per branch of company 7.
  TPrintResult r = Db->Print(kAnual, MesclarParams(k2024, {{"pImpRelCadaFilial", "1"}}));
  int resultados = 0;
  for (const Linha& l : Linhas(r.Log)) resultados += l.Texto() == "RESULTADO LÍQUIDO DO EXERCÍCIO";
  EXPECT_EQ(resultados, 2);
  // Branch 2 alone holds only the services: revenue 500, result 500.
  std::vector<std::string> rs = Resumos(Linhas(Db->Print(kAnual, MesclarParams(k2024, {{"pCodigoEstab", "2"}})).Log));
  EXPECT_NE(std::find(rs.begin(), rs.end(), "RESULTADO LÍQUIDO DO EXERCÍCIO | 500.00"), rs.end());
}

// ---- the frame's tables

TEST(StatementFrame, ParenthesesOfTheFourFormatters) {
  TnpqPowerParam vars;
  for (const char* n : {"p1", "p2", "pP1", "pP2"}) vars.AddParam(n, "x");
  struct {
    double Valor;
    int Natureza;
    const char* Texto;
    bool Parenteses;
  } casos[] = {{1234.5, 1, "(1.234,50", true},  {1234.5, -1, "1.234,50", false}, {-10, -1, "(10,00", true},
               {-10, 1, "10,00", false},        {0, 1, "0,00", false},           {0, -1, "0,00", false},
               {-0.001, -1, "0,00", false},     {0.004, 1, "0,00", false}};
  for (const auto& c : casos) {
    vars.SetValues("p1", "");
    EXPECT_EQ(FormatarValorParentesesDRE(&vars, c.Valor, c.Natureza, 1), c.Texto) << c.Valor << " " << c.Natureza;
    EXPECT_EQ(vars.GetValues("p1"), c.Parenteses ? ")" : "");
    vars.SetValues("pP2", "x");
    EXPECT_EQ(FormatarValorParentesesContabil(&vars, c.Natureza, 2, c.Valor), c.Texto);
    EXPECT_EQ(vars.GetValues("pP2"), c.Parenteses ? ")" : "");
  }
  // The income statement leaves the variable alone when no parenthesis is due.
  vars.SetValues("p2", "x");
  FormatarValorParentesesDRE(&vars, 5, -1, 2);
  EXPECT_EQ(vars.GetValues("p2"), "x");
  struct {
    double Valor;
    const char* Texto;
    const char* Fecha;
    const char* Lucros;
  } origens[] = {{-1234.5, "(1.234,50", ")", "(1.234,50"}, {1234.5, "1.234,50", " ", "1.234,50"}, {0, "0,00", " ", "0,00"},
                 {-0.001, "0,00", " ", "0,00"}};
  for (const auto& c : origens) {
    EXPECT_EQ(FormatarValorParentesesOrigens(&vars, c.Valor, 1), c.Texto);
    EXPECT_EQ(vars.Param("pP1")->GetValue(), c.Fecha);
    EXPECT_EQ(FormatarValorParentesesLucros(c.Valor), c.Lucros);
  }
}

TEST(StatementFrame, TextsOfLinesAndTotals) {
  EXPECT_EQ(TituloSemEspacamento("Demonstração do Resultado"), "Demonstração do Resultado");
  EXPECT_EQ(TituloSemEspacamento("D R E"), "DRE");
  EXPECT_EQ(TextoLinhaDre("3.1", "Receita", false), std::string(8, ' ') + "Receita");
  EXPECT_EQ(TextoLinhaDre("3", "LUCRO", true), std::string(6, ' ') + "L U C R O");
  EXPECT_EQ(TextoTotalDre("3.1", "Receita", false), std::string(8, ' ') + "*** Total Receita");
  EXPECT_EQ(TextoTotalDre("3.1", "Receita", true), std::string(8, ' ') + "*** Total  R e c e i t a");
}

TEST(StatementFrame, CopyOfTheCurrentRowAndTheMergeOfThePeriod) {
  auto tabela = [](bool comValores) {
    auto t = std::make_unique<TnClientDataSet>();
    for (const char* c : {"CLASSIFCONTADRE", "DESCRCONTADRE", "CLASSIFCONTA"}) t->FieldDefs().Add(c, ftString, 30);
    for (const char* c : {"TIPOCLASSIFDRE", "CONTADRE", "NATUREZACONTADRE"}) t->FieldDefs().Add(c, ftInteger);
    t->FieldDefs().Add("SALDOATUAL", ftFloat);
    t->CreateDataSet();
    if (comValores) {
      t->AppendRecord({Variant("01"), Variant("Receita"), Variant("3.1"), Variant(2), Variant(1), Variant(-1), Variant(100.0)});
      t->AppendRecord({Variant("02"), Variant("Custo"), Variant("4.1"), Variant(2), Variant(2), Variant(1), Variant(40.0)});
    }
    return t;
  };
  auto origem = tabela(true), destino = tabela(false);
  origem->First();
  origem->Next();
  CopiarRegistroAtual(origem.get(), destino.get());
  EXPECT_EQ(origem->RecNo(), 2);  // the source did not move
  ASSERT_EQ(destino->RecordCount(), 1);
  destino->First();
  EXPECT_EQ(destino->FieldByName("DESCRCONTADRE")->AsString(), "Custo");
  EXPECT_DOUBLE_EQ(destino->FieldByName("SALDOATUAL")->AsFloat(), 40.0);
  auto vazia = tabela(false);
  EXPECT_THROW(CopiarRegistroAtual(vazia.get(), destino.get()), EDatabaseError);
  EXPECT_EQ(destino->RecordCount(), 1);

  // The period has a line the accumulated result lacks: it joins with an
  // empty accumulated amount, which prints 0,00 without parentheses.
  auto acumulado = tabela(true), periodo = tabela(true);
  periodo->AppendRecord({Variant("03"), Variant("Só no período"), Variant("4.2"), Variant(2), Variant(3), Variant(1), Variant(7.0)});
  std::unique_ptr<TnClientDataSet> m;
  MesclarResultadoPeriodo(acumulado.get(), periodo.get(), m);
  ASSERT_EQ(m->RecordCount(), 3);
  ASSERT_TRUE(m->Locate("CONTADRE", Variant(3)));
  EXPECT_TRUE(m->FieldByName("SALDOATUAL")->IsNull());
  EXPECT_DOUBLE_EQ(m->FieldByName("SALDOATUALPER")->AsFloat(), 7.0);
  TnpqPowerParam vars;
  vars.AddParam("p2", "");
  EXPECT_EQ(FormatarValorParentesesDRE(&vars, m->FieldByName("SALDOATUAL")->AsFloat(), 1, 2), "0,00");
  EXPECT_EQ(vars.GetValues("p2"), "");
  ASSERT_TRUE(m->Locate("CONTADRE", Variant(1)));
  EXPECT_DOUBLE_EQ(m->FieldByName("SALDOATUALPER")->AsFloat(), 100.0);
  // A second merge starts from an empty table.
  MesclarResultadoPeriodo(acumulado.get(), tabela(false).get(), m);
  EXPECT_EQ(m->RecordCount(), 2);
}

// ---- the demo ledger

class IncomeStatementDemo : public DemoLedgerSuite {};

// Debits minus credits of the accounts under a classification over a year,
// the closing entries left out, summed straight from the entries.
double DebitoMenosCredito(TnConnection& c, int empresa, int ano, const std::string& classif) {
  const std::string e = std::to_string(empresa), a = std::to_string(ano);
  auto lado = [&](const char* conta) {
    return std::string("select coalesce(sum(L.VALORLCTOCTB), 0) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = "
                       "L.CODIGOEMPRESA and P.CONTACTB = L.") +
           conta + " where L.CODIGOEMPRESA = " + e + " and L.DATALCTOCTB between '" + a + "-01-01' and '" + a +
           "-12-31' and P.CLASSIFCONTA like '" + classif + "%' and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN'";
  };
  auto ds = c.Query("select (" + lado("CONTACTBDEB") + ") - (" + lado("CONTACTBCRED") + ")", Variant());
  return ds->IsEmpty() || ds->Fields(0)->IsNull() ? 0.0 : ds->Fields(0)->AsFloat();
}

std::map<std::string, int> CodigosEmpresas(TnConnection& c) {
  std::map<std::string, int> out;
  auto ds = c.Query("select CODIGOEMPRESA, NOMEEMPRESA from EMPRESA", Variant());
  for (ds->First(); !ds->Eof(); ds->Next()) out[ds->Fields(1)->AsString()] = ds->Fields(0)->AsInteger();
  return out;
}

TEST_F(IncomeStatementDemo, ResultAndTotalsEqualTheEntriesOfEveryCompanyAndYear) {
  auto conn = OpenConnection(Path);
  const std::map<std::string, int> codigos = CodigosEmpresas(*conn);
  for (int ano : {2023, 2024}) {
    const std::string a = std::to_string(ano);
    TPrintResult r = PrintModule(kAnual, Path, {{"pCodigoEmpresa", "1-4"}, {"pDataInicial", "01/01/" + a},
                                                {"pDataFinal", "31/12/" + a}, {"pIndiceNotaExplica", "1"}});
    std::map<int, std::map<std::string, double>> vistos;  // company -> text -> amount
    std::map<int, std::set<std::string>> textos;
    for (const Linha& l : Linhas(r.Log)) {
      ASSERT_TRUE(codigos.count(l.Empresa)) << l.Empresa;
      const int e = codigos.at(l.Empresa);
      textos[e].insert(l.Texto());
      if (auto v = Valor(l.R2, l.P1)) vistos[e][l.Texto()] = *v;
      if (auto v = Valor(l.R3, l.P2)) vistos[e][l.Texto()] = *v;
    }
    ASSERT_EQ(vistos.size(), 4u);
    for (int e = 1; e <= 4; ++e) {
      SCOPED_TRACE("empresa " + std::to_string(e) + " " + a);
      const double resultado = -(DebitoMenosCredito(*conn, e, ano, "3") + DebitoMenosCredito(*conn, e, ano, "4"));
      EXPECT_NEAR(vistos[e]["RESULTADO LÍQUIDO DO EXERCÍCIO"], resultado, 0.005);
      EXPECT_GT(resultado, 0);
      // Every total equals its group, in the group's own sign.
      EXPECT_NEAR(vistos[e]["*** Total RECEITA OPERACIONAL BRUTA"], -DebitoMenosCredito(*conn, e, ano, "3.1"), 0.005);
      EXPECT_NEAR(vistos[e]["*** Total DESPESAS OPERACIONAIS"], -DebitoMenosCredito(*conn, e, ano, "4.2"), 0.005);
      EXPECT_NEAR(vistos[e]["*** Total TRIBUTOS SOBRE O LUCRO"], -DebitoMenosCredito(*conn, e, ano, "4.4"), 0.005);
      // Regime lines: Lucro Real for company 1, Simples Nacional for company 4.
      EXPECT_EQ(textos[e].count("IRPJ e CSLL - Lucro Real"), e == 1 ? 1u : 0u);
      EXPECT_EQ(textos[e].count("Tributos do Simples Nacional"), e == 4 ? 1u : 0u);
      // The rule-2 line prints only where its account moved.
      const bool rural = std::fabs(DebitoMenosCredito(*conn, e, ano, "3.1.01.004")) > 0.001;
      EXPECT_EQ(textos[e].count("Venda da Produção Rural"), rural ? 1u : 0u);
      // The title line, without amounts; note marks on two lines.
      EXPECT_EQ(textos[e].count("OPERAÇÕES CONTINUADAS"), 1u);
      EXPECT_EQ(vistos[e].count("OPERAÇÕES CONTINUADAS"), 0u);
      EXPECT_EQ(textos[e].count("Venda de Mercadorias e Produtos (1)(3)") + textos[e].count("Venda de Mercadorias e Produtos"), 1u);
      EXPECT_EQ(textos[e].count("Despesas Administrativas (4)"), 1u);
    }
    // The rural line is zero for at least one company and prints for another.
    int comRural = 0;
    for (int e = 1; e <= 4; ++e) comRural += int(textos[e].count("Venda da Produção Rural"));
    EXPECT_GT(comRural, 0);
    EXPECT_LT(comRural, 4);
    ConferirLayout(r.Log);
  }
}

TEST_F(IncomeStatementDemo, BranchesAddUpToTheCompanyAndGraphicLayoutHolds) {
  TPrintResult todas = PrintModule(kAnual, Path, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  TPrintResult filiais = PrintModule(kAnual, Path, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                                    {"pDataFinal", "31/12/2024"}, {"pImpRelCadaFilial", "1"},
                                                    {"pImprimirModoGrafico", "1"}});
  double empresa = 0, soma = 0;
  int n = 0;
  for (const Linha& l : Linhas(todas.Log))
    if (l.Texto() == "RESULTADO LÍQUIDO DO EXERCÍCIO") empresa = *Valor(l.R2, l.P1);
  for (const Linha& l : Linhas(filiais.Log))
    if (l.Texto().find("R E S U L T A D O") == 0 || l.Texto() == "RESULTADO LÍQUIDO DO EXERCÍCIO") soma += *Valor(l.R2, l.P1), ++n;
  EXPECT_GT(n, 1);
  EXPECT_NEAR(soma, empresa, 0.005);
  for (const TPrintPage& p : filiais.Log.Pages) EXPECT_EQ(p.Sections.back().Number, 17) << p.Index;
  ConferirLayout(filiais.Log);
}

TEST_F(IncomeStatementDemo, FourQuartersAddUpToTheYear) {
  std::map<std::string, double> soma, ano;
  const char* trimestres[][2] = {{"01/01/2024", "31/03/2024"}, {"01/04/2024", "30/06/2024"},
                                 {"01/07/2024", "30/09/2024"}, {"01/10/2024", "31/12/2024"}};
  for (const auto& t : trimestres) {
    TPrintResult r = PrintModule(kTrimestral, Path, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                                     {"pDataFinal", "31/12/2024"}, {"pDataInicialPer", t[0]},
                                                     {"pDataFinalPer", t[1]}});
    std::map<std::string, int> vezes;
    for (const Linha& l : Linhas(r.Log, true)) {
      const std::string k = l.Texto() + "#" + std::to_string(vezes[l.Texto()]++);
      if (auto v = Valor(l.R2, l.P1)) soma[k] += *v;
      if (auto v = Valor(l.R3, l.P2)) ano[k] = *v;
    }
    ConferirLayout(r.Log);
  }
  ASSERT_GT(ano.size(), 10u);
  // Amounts add up; a ratio (the margin formula) does not.
  for (const auto& [k, v] : ano)
    if (k.find("(%)") == std::string::npos) {
      EXPECT_NEAR(soma[k], v, 0.005) << k;
    }
  EXPECT_TRUE(ano.count("RESULTADO LÍQUIDO DO EXERCÍCIO#0"));
}

// In book form the first-level lines are letter-spaced, and a line wider
// than its column but not than the page's line prints whole on a line of its
// own with its amounts on the line under it ("R E S U L T A D O   A N T E S
// ... L U C R O" in the two-column statement): every company's book form
// holds the lines of its plain print, text for text (blanks aside) and
// amount for amount, none broken over two lines.
TEST_F(IncomeStatementDemo, BookFormHoldsThePlainLinesEachOnOneLine) {
  for (const char* m : {kAnual, kTrimestral}) {
    const bool trimestral = std::string(m) == kTrimestral;
    for (const char* empresa : {"1", "2", "3", "4"}) {
      SCOPED_TRACE(std::string(m) + " empresa " + empresa);
      const TParams p = {{"pCodigoEmpresa", empresa}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
      // Each line as "text | period | amount", an amounts-only line joined
      // to the text above it, the blanks of the text left out.
      auto linhas = [&](const TPrintLog& log) {
        std::vector<std::string> out;
        for (const Linha& l : Linhas(log, trimestral)) {
          std::string texto = StringReplaceAll(l.Texto(), " ", "");
          const std::string valores = " | " + l.R2 + l.P1 + " | " + l.R3 + l.P2;
          if (texto.empty() && !out.empty() && out.back().size() >= 6 &&
              out.back().compare(out.back().size() - 6, 6, " |  | ") == 0)
            out.back() = out.back().substr(0, out.back().size() - 6) + valores;
          else
            out.push_back(texto + valores);
        }
        return out;
      };
      const TPrintResult plano = PrintModule(m, Path, p);
      const TPrintResult livro = PrintModule(m, Path, MesclarParams(p, {{"pInclLivroFol", "1"}}));
      EXPECT_EQ(linhas(livro.Log), linhas(plano.Log));
      bool espacado = false;
      for (const Linha& l : Linhas(livro.Log, trimestral))
        espacado = espacado || l.Texto() == Nrwutilapp::PorEspacosEntreLetras("RESULTADO ANTES DOS TRIBUTOS SOBRE O LUCRO");
      EXPECT_TRUE(espacado);
      ConferirLayout(livro.Log);
    }
  }
}

TEST_F(IncomeStatementDemo, CommandLinePrintsEveryFormat) {
  TempDir t;
  for (const char* m : {kAnual, kTrimestral}) {
    CmdResult pdf = RunCmd(Nrw() + " print " + m + " --db " + Quote(Path) +
                           " -p pCodigoEmpresa=1 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024 -o " + Quote(t / "dre.pdf"));
    ASSERT_EQ(pdf.Status, 0) << pdf.Err;
    EXPECT_EQ(ReadFile(t / "dre.pdf").substr(0, 5), "%PDF-");
    CmdResult txt = RunCmd(Nrw() + " print " + m + " --db " + Quote(Path) +
                           " -p pCodigoEmpresa=2 -p pDataInicial=01/01/2024 -p pDataFinal=31/12/2024");
    ASSERT_EQ(txt.Status, 0) << txt.Err;
    EXPECT_NE(txt.Out.find("RESULTADO LÍQUIDO DO EXERCÍCIO"), std::string::npos);
  }
}

// ---- the parameter form

TFormOptions Formulario(const std::string& modulo, const std::string& db) {
  TFormOptions opt;
  opt.Module = modulo;
  opt.ModulesDir = ModulesDir();
  opt.Database = db;
  opt.DataEmissao = "13/12/2026";
  return opt;
}

TEST_F(IncomeStatementDemo, FormClearsCompanyFieldsAndEnablesTheBookAndFolioAction) {
  for (const char* m : {kAnual, kTrimestral}) {
    TFormOptions opt = Formulario(m, Path);
    opt.EmpresaAtiva = "1";
    TFormSession f(opt);
    f.Alterar("pCodigoEstab", "2");
    f.Alterar("pNumeroFolha", "9");
    f.SetEmpresaAtiva("2");
    f.Alterar("pNumeroLivro", "4");
    for (const char* campo : {"pCodigoEstab", "pNumeroLivro", "pNumeroFolha"}) EXPECT_EQ(f.Editor(campo)->GetAsString(), "") << campo;
    // The F6 action: enabled by the form's set-up, then by book and folio per branch only.
    struct {
      const char* Livro;
      const char* Filial;
      bool Habilitada;
    } casos[] = {{"1", "0", false}, {"1", "1", true}, {"0", "1", false}, {"1", "1", true}};
    for (const auto& c : casos) {
      f.Alterar("pInclLivroFol", c.Livro);
      f.Alterar("pImpRelCadaFilial", c.Filial);
      bool executou = false;
      f.DefinirUsuarioDialogo("", true);
      TAction* a = f.Pressionar(TextToShortCut("F6"), executou);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->Enabled, c.Habilitada) << m << " " << c.Livro << c.Filial;
      EXPECT_EQ(executou, c.Habilitada);
    }
  }
}

// The reactions of every statement's table, on the income statement's form
// (fields the form lacks are passed over).
TEST_F(IncomeStatementDemo, ParameterChangeTableOfTheTenStatements) {
  TFormSession f(Formulario(kAnual, Path));
  TnpqPowerParam* p = f.Params();
  TAction acao;
  std::string antiga;
  auto mudar = [&](TDemonstracao d, const char* nome, const char* valor) {
    f.Editor(nome)->SetAsString(valor);
    TnpqParamItem* item = p->Param(nome);
    DoParamChange(d, p, antiga, &acao, item);
  };
  struct {
    TDemonstracao D;
    const char* Campo;
    bool ReageLivro;    // a change of pInclLivroFol refreshes the action
    bool ReageFilial;   // a change of pImpRelCadaFilial refreshes it
    bool Digital;       // the digital-signature switches
  } casos[] = {
      {TDemonstracao::IncomeStatementFiscalYear, "", true, true, false},
      {TDemonstracao::IncomeStatementQuarterly, "", true, true, false},
      {TDemonstracao::AccountingStatement, "", true, true, true},
      {TDemonstracao::DeclarationNbcTg1002, "", true, true, true},
      {TDemonstracao::ExplanatoryNotes, "", true, true, true},
      {TDemonstracao::StatementByActivity, "", false, true, false},
      {TDemonstracao::EquityChangesPortrait, "", false, true, true},
      {TDemonstracao::EquityChanges, "", false, true, true},
      {TDemonstracao::RetainedEarnings, "", false, false, true},
      {TDemonstracao::FundsStatement, "", false, false, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(int(c.D));
    f.Editor("pImpRelCadaFilial")->SetAsString("1");
    acao.Enabled = false;
    mudar(c.D, "pInclLivroFol", "1");
    EXPECT_EQ(acao.Enabled, c.ReageLivro);
    acao.Enabled = true;
    mudar(c.D, "pImpRelCadaFilial", "0");
    EXPECT_EQ(acao.Enabled, !c.ReageFilial);
    EXPECT_EQ(TemAssinaturaDigital(c.D), c.Digital);
  }
}

TEST_F(IncomeStatementDemo, EachBranchWithTheBookAndFolioDialogRows) {
  struct {
    const char* Linhas;
    std::vector<std::string> Folhas;
  } casos[] = {
      // Branch 2 left out (INDICE 0), branch 3 with a book and folio of its own.
      {"CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA;INDICE\n1;2;7;30;0\n1;3;8;40;3\n",
       {"Livro: 0001 - Folha: 0002", "Livro: 0008 - Folha: 0040"}},
      // Branch 1 left out (INDICE -1); the others with the typed book and folio.
      {"CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA;INDICE\n1;1;5;5;-1\n", {"Livro: 0001 - Folha: 0002", "Livro: 0001 - Folha: 0002"}},
  };
  for (const auto& c : casos) {
    TFormSession f(Formulario(kAnual, Path));
    f.Alterar("pCodigoEmpresa", "1");
    f.Alterar("pDataInicial", "01/01/2024");
    f.Alterar("pDataFinal", "31/12/2024");
    f.Alterar("pInclLivroFol", "1");
    f.Alterar("pImpRelCadaFilial", "1");
    f.DefinirUsuarioDialogo(c.Linhas, false);
    bool executou = false;
    ASSERT_NE(f.Pressionar(TextToShortCut("F6"), executou), nullptr);
    ASSERT_TRUE(executou);
    TPrintRequest req;
    req.Form = &f;
    TPrintResult r = PrintReport(req);
    std::vector<std::string> primeiras;  // the folio of the first page of each branch
    std::string estab = "-";
    for (const TPrintPage& p : r.Log.Pages) {
      std::string e, folha;
      for (const TPrintSection& s : p.Sections) {
        if (s.Number == 1) e = Text(s, "EtqEstab");
        if (s.Number == 9) folha = Text(s, "EtqLivroFolha");
      }
      if (e != estab) primeiras.push_back(folha), estab = e;
    }
    EXPECT_EQ(primeiras, c.Folhas) << c.Linhas;
  }
}

TEST_F(IncomeStatementDemo, FailedRunLeavesNoHandlerAndRestoresTheBands) {
  TFormSession f(Formulario(kTrimestral, Path));
  f.Alterar("pCodigoEmpresa", "1");
  f.Alterar("pTamanhoBanda", "30");
  f.Alterar("pAssinSocio", "x");
  TnrwBaseDll* objeto = f.ReportObject();
  // The handlers are installed and the bands changed before the partner
  // option is read.
  try {
    objeto->ImprimirInterno();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("(pAssinSocio): 'x'. Informe um número inteiro."), std::string::npos) << e.what();
  }
  EXPECT_FALSE(objeto->Report->OnAfterSection);
  EXPECT_FALSE(objeto->Report->OnBeforeSection);
  for (int s : {11, 16}) EXPECT_EQ(objeto->Report->GetSections(s)->Height, 16) << s;
  // The title is left readable for the next run: its word gaps kept.
  EXPECT_EQ(objeto->Report->GetParams()->GetValues("pTituloRelDRE"), "Demonstração Do Resultado Do Exercício");
}

// The branch of a company row, as every statement, the balance sheet and the
// analyses read it: the rows that stand for the company itself (index 0 and
// -1) print nothing; a branch code is trimmed; a book or folio of 0, or a
// cursor without those fields, takes the run's; a cursor without an index
// field has no company rows.
TEST(EstabDaLinha, BranchOfACompanyRow) {
  TnClientDataSet linhas;
  linhas.FieldDefs().Add("CODIGOESTAB", ftString, 10);
  linhas.FieldDefs().Add("LIVRO", ftInteger);
  linhas.FieldDefs().Add("FOLHA", ftInteger);
  linhas.FieldDefs().Add("INDICE", ftInteger);
  linhas.CreateDataSet();
  linhas.BeginBulkLoad();
  linhas.BulkAppend({Variant(" 3 "), Variant(7), Variant(0), Variant(1)});
  linhas.BulkAppend({Variant("4"), Variant(5), Variant(6), Variant(0)});
  linhas.BulkAppend({Variant("5"), Variant(5), Variant(6), Variant(-1)});
  linhas.BulkAppend({Variant("6"), Variant(2), Variant(11), Variant(-2)});
  linhas.EndBulkLoad();
  TnClientDataSet semIndice;
  semIndice.FieldDefs().Add("CODIGOESTAB", ftString, 10);
  semIndice.CreateDataSet();
  semIndice.BeginBulkLoad();
  semIndice.BulkAppend({Variant("08 ")});
  semIndice.EndBulkLoad();

  struct Case {
    TnClientDataSet* Cursor;
    int Linha;
    bool CadaFilial;
    bool Imprime;
    std::string Estab;
    int Livro, Folha, CodigoEstab;  // the header after the call
  } cases[] = {
      {&linhas, 0, true, true, "3", 7, 20, 3},
      {&linhas, 1, true, false, "", 99, 98, 97},
      {&linhas, 2, true, false, "", 99, 98, 97},
      {&linhas, 3, true, true, "6", 2, 11, 6},
      {&linhas, 1, false, true, " 12 ", 99, 98, 12},
      {&semIndice, 0, true, true, "08", 10, 20, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Linha) + (c.CadaFilial ? " per branch" : " per company"));
    c.Cursor->First();
    for (int i = 0; i < c.Linha; ++i) c.Cursor->Next();
    TnCabecalhoRelatorio cabecalho(nullptr, false, true, false, false, true, Variant(), -1, 98, 99, "97", "", true);
    std::string estab = "x";
    const bool imprime = EstabDaLinha(CamposFilial(c.Cursor), c.CadaFilial, true, 10, 20, " 12 ", &cabecalho, estab);
    EXPECT_EQ(imprime, c.Imprime);
    if (imprime) {
      EXPECT_EQ(estab, c.Estab);
    }
    EXPECT_EQ(cabecalho.NumeroLivro, c.Livro);
    EXPECT_EQ(cabecalho.NumeroFolha, c.Folha);
    EXPECT_EQ(cabecalho.CodigoEstab, c.CodigoEstab);
  }
}

}  // namespace
