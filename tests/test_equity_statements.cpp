// The statement of changes in equity (portrait and landscape) and the
// statement of retained earnings as a user meets them: printed through the
// host on the demo ledger and on a small hand-checked fixture, asserted on
// the print log; the layout manager's table of widths and wrapped histories
// beside them. Figures are checked against plain SQL over the entries.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "reports/common/statements/layout_manager.h"
#include "tests/dre_fixture.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;
using namespace nrw::demonstracoes;

namespace {

// These module names serve two routes: PrintModule prints a whole report with them, and Relatorio
// appends ".json" to load the bare definition for the layout manager tests.
const char* kRetrato = "nRptEquityChangesPortrait";
const char* kPaisagem = "nRptEquityChanges";
const char* kDlpa = "nRptRetainedEarnings";

// "1.234,56" or "(1.234,56)" (or "(1.234,56" with ")" apart) as a number.
double Numero(std::string t, const std::string& parenteses = "") {
  // Trimming comes first, so a label holding only blanks reads as 0 and a leading blank cannot
  // hide the opening parenthesis that marks a negative.
  t = Trim(t);
  bool negativo = false;
  if (!t.empty() && t[0] == '(') {
    negativo = true;
    t = t.substr(1);
    // A missing ")" is accepted only when the caller passes the text of the separate parenthesis
    // label: Numero("(50,00", ")") gives -50, while Numero("(50,00") gives the same number but
    // records a failure.
    if (!t.empty() && t.back() == ')') t.pop_back();
    else EXPECT_EQ(parenteses, ")") << t;
  }
  // The thousands dots go before the conversion, which then sees a decimal comma alone: "1.234,56"
  // becomes "1234,56". An empty amount counts as zero, so blank cells can take part in the column
  // sums.
  const double v = t.empty() ? 0 : StrToFloat(StringReplaceAll(t, ".", ""));
  return negativo ? -v : v;
}

// One printed line of the statement of changes in equity.
struct LinhaDmpl {
  std::string Historico;              // the rows of the history joined by blanks
  // A hidden column has no key here, so count() tells whether it was printed and at() throws for a
  // column that the line lacks.
  std::map<std::string, double> Col;  // data label -> amount
  std::vector<std::string> Ordem;     // data labels left to right
  // Taken from the history label alone; the amounts' own fonts are not looked at.
  bool Negrito = false;
};

// Turns each section 11 of the log, in page order, into one line. With several periods or
// companies the lines follow each other in the same vector, so a caller that sums columns must
// print a single period of a single company.
std::vector<LinhaDmpl> LinhasDmpl(const TPrintLog& log) {
  std::vector<LinhaDmpl> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number != 11) continue;
      LinhaDmpl l;
      std::vector<std::pair<int, std::string>> ordem;
      std::string aux1, aux2;
      for (const TPrintObject& o : s.Objects) {
        // Invisible labels are dropped before their names are looked at, which is what keeps
        // hidden components and unused history rows out of the result.
        if (!o.Visible || o.Kind != "label") continue;
        // The history must be matched before the general "DataCol" prefix below, since its name
        // starts the same way and its text would otherwise be parsed as an amount.
        if (o.Name == "DataColHistorico") {
          l.Historico = StringReplaceAll(o.Text, "\n", " ");
          l.Negrito = o.Font.Bold;
        } else if (o.Name == "Auxiliar1") {
          // The second and third rows of a history are set aside until all objects are read, so
          // the joined text does not depend on the order in which the labels were logged.
          aux1 = o.Text;
        } else if (o.Name == "Auxiliar2") {
          aux2 = o.Text;
        } else if (o.Name.rfind("DataCol", 0) == 0) {
          // "DataColTotal" lands here too, beside the numbered components; the tests that add
          // components up have to leave it out by name.
          l.Col[o.Name] = Numero(o.Text);
          ordem.push_back({o.Left, o.Name});
        }
      }
      // A history of two or three rows is rebuilt from its label and the auxiliaries, with one
      // blank at each break. A longer one already came whole from its label, with the line breaks
      // turned into blanks.
      if (!aux1.empty()) l.Historico += " " + aux1;
      if (!aux2.empty()) l.Historico += " " + aux2;
      std::sort(ordem.begin(), ordem.end());
      for (auto& [x, n] : ordem) l.Ordem.push_back(n);
      out.push_back(l);
    }
  return out;
}

// Captions of the visible labels of a section's instances, left to right.
std::vector<std::string> Captions(const TPrintLog& log, int secao) {
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      // The first section with this number ends the search, so later pages and a second company's
      // headings are not seen. A test that needs them must walk the log itself.
      if (s.Number != secao) continue;
      std::vector<std::pair<int, std::string>> v;
      for (const TPrintObject& o : s.Objects)
        if (o.Visible && o.Kind == "label") v.push_back({o.Left, o.Text});
      // Pairs sort by left edge first, so the captions come out in reading order whatever their
      // order in the log; equal edges fall back to the text.
      std::sort(v.begin(), v.end());
      std::vector<std::string> out;
      for (auto& [x, t] : v) out.push_back(StringReplaceAll(t, "\n", " "));
      return out;
    }
  return {};
}

// Each message ends in a line break, the last one too, so an exact comparison must include the
// final "\n", and a log without messages gives an empty string.
std::string Mensagens(const TPrintLog& log) {
  std::string m;
  for (const TPrintMessage& x : log.Messages) m += x.Text + "\n";
  return m;
}

// Credit-positive balance at `data` (ISO) of a company's equity accounts
// (those under its role-7 account) and, with `resultado`, of its result
// accounts (groups 3 to 5 of the demo charts, CFGPLANOESPEC TIPOGRUPO 3):
// entries up to the date plus the opening balances, by plain SQL.
double SaldoPL(TnConnection* c, int empresa, const std::string& data, bool resultado) {
  const std::string e = IntToStr(empresa);
  // The dot before the wildcard keeps a root of "2.3" from also matching "2.30". The alternatives
  // sit inside their own parentheses so that the OR does not escape the company and TIPOCONTA = 2
  // filters. Without a role 7 row the join is empty, and then the result accounts are not found
  // either.
  const std::string contas =
      "(select P.CONTACTB from PLANOESPEC P, DEFPLANOESPEC D, PLANOESPEC R where P.CODIGOEMPRESA = " + e +
      " and P.TIPOCONTA = 2 and D.CODIGOEMPRESA = " + e + " and D.TIPOCONTA = 7 and R.CODIGOEMPRESA = " + e +
      " and R.CONTACTB = D.CONTACTB and (P.CLASSIFCONTA like R.CLASSIFCONTA || '.%'" +
      (resultado ? " or substr(P.CLASSIFCONTA, 1, 1) in ('3', '4', '5')" : "") + "))";
  // The balance is credits minus debits plus opening balances. Each sum has its own coalesce
  // because a sum over no rows is null, and one null would make the whole expression null. Opening
  // balances are taken whatever the date, counted positive when NATUREZASALDO is -1 and negative
  // otherwise.
  const std::string sql =
      "select coalesce((select sum(VALORLCTOCTB) from LCTOCTB where CODIGOEMPRESA = " + e + " and DATALCTOCTB <= '" +
      data + "' and CONTACTBCRED in " + contas + "), 0) - coalesce((select sum(VALORLCTOCTB) from LCTOCTB where " +
      "CODIGOEMPRESA = " + e + " and DATALCTOCTB <= '" + data + "' and CONTACTBDEB in " + contas +
      "), 0) + coalesce((select sum(case when NATUREZASALDO = -1 then VALORSALDO else -VALORSALDO end) from " +
      "SALDOIMPLANTADO where CODIGOEMPRESA = " + e + " and CODIGOMOEDA = 1 and CONTACTB in " + contas + "), 0)";
  // The query hands back a raw dataset pointer, and the unique_ptr releases it when the function
  // returns.
  std::unique_ptr<TnClientDataSet> q(Nutildb::ExecutarSQL(sql, Variant(), false, false, -1, "", c));
  return q->Fields(0)->AsFloat();
}

// Base period for nearly all prints. Tests lay their own parameters over it with MesclarParams,
// where the second argument wins; the date checks below rely on that to replace these dates.
const TParams k2024 = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};

class EquityChangesDemo : public DemoLedgerSuite {};

// Per company: every column adds up (opening + movements = closing), the
// total column is the sum of the components, and the closing total is the
// equity with the period's result by plain SQL; company 1's own components
// (one hidden, two under one type) and the 2024 movements of the demo.
TEST_F(EquityChangesDemo, ColumnsAddUpAndTheTotalIsTheEquityWithTheResult) {
  // The SQL figures are read over a separate connection to the same database that is printed, so
  // the check does not go through the report's own calculation.
  auto conn = OpenConnection(Path);
  for (int e = 1; e <= 4; ++e) {
    SCOPED_TRACE(e);
    TPrintResult r = PrintModule(kRetrato, Path, MesclarParams(k2024, {{"pCodigoEmpresa", IntToStr(e)}}));
    std::vector<LinhaDmpl> ls = LinhasDmpl(r.Log);
    // Opening, closing and at least one movement must be there before front() and back() are used.
    // An ASSERT leaves the whole test, so the remaining companies are then not run.
    ASSERT_GE(ls.size(), 3u);
    EXPECT_EQ(ls.front().Historico, "Saldo em 01/01/2024");
    EXPECT_EQ(ls.back().Historico, "Saldo em 31/12/2024");
    EXPECT_TRUE(ls.front().Negrito);
    for (const LinhaDmpl& l : ls) {
      double soma = 0;
      // Across the line: the components must add up to the total. The tolerance of half a cent
      // absorbs binary rounding without letting a difference of one cent pass.
      for (const auto& [n, v] : l.Col)
        if (n != "DataColTotal") soma += v;
      EXPECT_NEAR(soma, l.Col.at("DataColTotal"), 0.005) << l.Historico;
    }
    // Down the column: the loop stops before the last line, so the opening balance and all
    // movements are added and compared with the closing balance. The total column is checked the
    // same way, since it is in the map as well.
    for (const auto& [n, fechamento] : ls.back().Col) {
      double v = 0;
      for (std::size_t i = 0; i + 1 < ls.size(); ++i) v += ls[i].Col.at(n);
      EXPECT_NEAR(v, fechamento, 0.005) << n;
    }
    EXPECT_NEAR(ls.back().Col.at("DataColTotal"), SaldoPL(conn.get(), e, "2024-12-31", true), 0.005);
    // The opening balance at 01/01/2024 is the balance at the end of the day before, so the SQL
    // stops at 2023-12-31; using the first day itself would pull in that day's entries.
    EXPECT_NEAR(ls.front().Col.at("DataColTotal"), SaldoPL(conn.get(), e, "2023-12-31", true), 0.005);
    if (e == 1) {
      // Five group captions stand over six columns because both capital columns share "Capital
      // Social". The blank ones at the ends cover the history and the total.
      EXPECT_EQ(Captions(r.Log, 12), (std::vector<std::string>{"", "Capital Social", "Reservas", "Resultados", ""}));
      EXPECT_EQ(Captions(r.Log, 13),
                (std::vector<std::string>{"Histórico", "Capital Subscrito", "Capital a Integralizar",
                                          "Reservas de Lucros", "Lucros ou Prejuízos", "Total"}));
      std::map<std::string, const LinhaDmpl*> por;
      // The map points into ls, which must stay unchanged while it is used. If two lines had the
      // same history, the later one would win.
      for (const LinhaDmpl& l : ls) por[l.Historico] = &l;
      // The capital increase of 15/03/2024 (R$ 50.000,00), the legal reserve
      // (5.000,00) moved from retained earnings, the proposed dividends (10.000,00).
      ASSERT_TRUE(por.count("Integralização de capital"));
      EXPECT_NEAR(por["Integralização de capital"]->Col.at("DataCol1"), 50000.00, 0.005);
      ASSERT_TRUE(por.count("Transferências entre componentes"));
      EXPECT_NEAR(por["Transferências entre componentes"]->Col.at("DataCol3"), 5000.00, 0.005);
      // A transfer moves value inside the equity: the 5.000,00 that enters the reserves leaves
      // another component, so the total of the line is zero.
      EXPECT_NEAR(por["Transferências entre componentes"]->Col.at("DataColTotal"), 0, 0.005);
      ASSERT_TRUE(por.count("Destinações e distribuições"));
      // Labels keep the number of their component even when one is hidden. Component 4 is not
      // printed, so "Lucros ou Prejuízos", the fourth amount from the left, is DataCol5.
      EXPECT_NEAR(por["Destinações e distribuições"]->Col.at("DataCol5"), -10000.00, 0.005);
      ASSERT_TRUE(por.count("Resultado do período"));
      EXPECT_FALSE(por["Resultado do período"]->Negrito);
      EXPECT_EQ(ls.front().Col.count("DataCol4"), 0u) << "the hidden component";
    }
  }
}

// The landscape statement prints the same lines; the balance kind's caption.
TEST_F(EquityChangesDemo, LandscapeAgreesAndTheBalanceKindCaptions) {
  const TParams p = MesclarParams(k2024, {{"pCodigoEmpresa", "2"}});
  std::vector<LinhaDmpl> a = LinhasDmpl(PrintModule(kRetrato, Path, p).Log);
  TPrintResult rp = PrintModule(kPaisagem, Path, p);
  std::vector<LinhaDmpl> b = LinhasDmpl(rp.Log);
  // The sizes must match before the loop, which indexes both vectors with the same counter.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Historico, b[i].Historico);
    // Labels and amounts are compared exactly, without a tolerance, because both sides are parsed
    // from text already rounded to cents. A column shown in only one layout would fail here as
    // well.
    EXPECT_EQ(a[i].Col, b[i].Col);
  }
  // The first two kinds have captions of their own; "2" has none and is expected to print as the
  // value itself.
  struct Caso {
    const char* Tipo;
    const char* Caption;
  } casos[] = {{"0", "DMPL - Societária"}, {"1", "DMPL - Fiscal"}, {"2", "2"}};
  for (const Caso& c : casos) {
    TPrintResult r = PrintModule(kRetrato, Path, MesclarParams(p, {{"pTipoSaldoCtb", c.Tipo}}));
    // One matching title section on any page is enough. Starting from false also makes a report
    // without section 10 fail.
    bool achou = false;
    for (const TPrintPage& pg : r.Log.Pages)
      for (const TPrintSection& s : pg.Sections)
        if (s.Number == 10) achou = achou || Text(s, "EtqTipoSaldo") == c.Caption;
    EXPECT_TRUE(achou) << c.Tipo;
  }
}

// With the previous period its block comes first and the title names both
// periods; the three date checks.
TEST_F(EquityChangesDemo, PreviousPeriodBlockAndDateChecks) {
  const TParams ant = MesclarParams(k2024, {{"pCodigoEmpresa", "1"},
                                            {"pInclPeriodoAnt", "1"},
                                            {"pDataInicialPerAnt", "01/01/2023"},
                                            {"pDataFinalPerAnt", "31/12/2023"}});
  TPrintResult r = PrintModule(kRetrato, Path, ant);
  std::vector<LinhaDmpl> ls = LinhasDmpl(r.Log);
  std::vector<std::string> saldos;
  // The prefix test picks the balance lines out of the movements. Four are expected, an opening
  // and a closing for each period, with the previous period first.
  for (const LinhaDmpl& l : ls)
    if (l.Historico.rfind("Saldo em", 0) == 0) saldos.push_back(l.Historico);
  EXPECT_EQ(saldos, (std::vector<std::string>{"Saldo em 01/01/2023", "Saldo em 31/12/2023", "Saldo em 01/01/2024",
                                              "Saldo em 31/12/2024"}));
  // Stays false if no title section was printed, so the check after the loop also covers a missing
  // title.
  bool titulo = false;
  for (const TPrintPage& pg : r.Log.Pages)
    for (const TPrintSection& s : pg.Sections)
      if (s.Number == 10) {
        titulo = Text(s, "Etiqueta5") == "DEMONSTRAÇÃO DAS MUTAÇÕES DO PATRIMÔNIO LÍQUIDO - 01/01/2023 a 31/12/2024";
        for (const TPrintObject& o : s.Objects)
          if (o.Name == "pPeriodo") {
            // The title already carries the whole span, from the start of the previous period to
            // the end of the current one, so the separate period label has to be hidden.
            EXPECT_FALSE(o.Visible);
          }
      }
  EXPECT_TRUE(titulo);

  // The cases mark the limits. Start and end may be the same day in either period, in spite of the
  // "menor" in the messages, but the previous period must end before the current one starts:
  // 31/12/2023 passes and 01/01/2024 does not. A date of one blank is reported as an empty value.
  struct Caso {
    TParams P;
    const char* Erro;  // "" = accepted
  } casos[] = {
      {{{"pDataInicial", "02/01/2024"}, {"pDataFinal", "01/01/2024"}},
       "Valor inválido para \"Data final\" (pDataFinal): '01/01/2024'. Anterior a \"Data inicial\" (pDataInicial) "
       "'02/01/2024'. A data inicial deve ser menor que a data final!"},
      {{{"pDataInicial", "01/01/2024"}, {"pDataFinal", "01/01/2024"}}, ""},
      // A blank date is refused naming it, not read as 30/12/1899.
      {{{"pDataFinal", ""}},
       "Valor inválido para \"Data final\" (pDataFinal): ''. Informe uma data válida no formato dd/mm/aaaa."},
      {{{"pDataInicial", " "}},
       "Valor inválido para \"Data inicial\" (pDataInicial): ''. Informe uma data válida no formato dd/mm/aaaa."},
      {{{"pInclPeriodoAnt", "1"}, {"pDataInicialPerAnt", "31/12/2023"}, {"pDataFinalPerAnt", "01/12/2023"}},
       "Valor inválido para \"Data final do período anterior\" (pDataFinalPerAnt): '01/12/2023'. Anterior a \"Data "
       "inicial do período anterior\" (pDataInicialPerAnt) '31/12/2023'. A data Inicial Período Anterior deve ser "
       "menor que a Data Final Período Anterior!"},
      {{{"pInclPeriodoAnt", "1"}, {"pDataInicialPerAnt", "01/12/2023"}, {"pDataFinalPerAnt", "01/01/2024"}},
       "Valor inválido para \"Data final do período anterior\" (pDataFinalPerAnt): '01/01/2024'. Não anterior a "
       "\"Data inicial\" (pDataInicial) '01/01/2024'. O período Anterior deve ser inferior ao período Inicial e Final!"},
      {{{"pInclPeriodoAnt", "1"}, {"pDataInicialPerAnt", "31/12/2023"}, {"pDataFinalPerAnt", "31/12/2023"}}, ""},
  };
  for (const Caso& c : casos) {
    // The case is merged last so that its dates replace those of k2024; a case that sets only one
    // date keeps the other from the base.
    const TParams p = MesclarParams(MesclarParams(k2024, {{"pCodigoEmpresa", "1"}}), c.P);
    if (std::string(c.Erro).empty()) {
      EXPECT_NO_THROW(PrintModule(kRetrato, Path, p));
    } else {
      // A plain try block is used because the message has to match word for word, values and
      // parameter names included. If the print returns, the next statement records the failure.
      try {
        PrintModule(kRetrato, Path, p);
        ADD_FAILURE() << "accepted: " << c.Erro;
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message, c.Erro);
      }
    }
  }
}

// Two companies in one run: each table shows only its own columns.
TEST_F(EquityChangesDemo, TwoCompaniesInOneRunShowTheirOwnColumns) {
  for (const char* m : {kRetrato, kPaisagem}) {
    SCOPED_TRACE(m);
    TPrintResult r = PrintModule(m, Path, MesclarParams(k2024, {{"pCodigoEmpresa", "1,3"}}));
    // One list of captions per printed heading. All headings are collected here because Captions
    // stops at the first and would show only the first company.
    std::vector<std::vector<std::string>> cabecalhos;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 13) {
          std::vector<std::pair<int, std::string>> v;
          for (const TPrintObject& o : s.Objects)
            if (o.Visible && o.Kind == "label") v.push_back({o.Left, o.Text});
          std::sort(v.begin(), v.end());
          std::vector<std::string> t;
          for (auto& [x, s2] : v) t.push_back(s2);
          cabecalhos.push_back(t);
        }
    // With fewer than two headings, front() and back() would be the same table and the comparison
    // below would say nothing about the companies.
    ASSERT_GE(cabecalhos.size(), 2u);
    // Company 1 has four visible components, plus the history and the total. A column of company 3
    // left visible in this table would raise the count.
    EXPECT_EQ(cabecalhos.front().size(), 6u);
    EXPECT_NE(cabecalhos.front(), cabecalhos.back());
    EXPECT_EQ(cabecalhos.back().front(), "Histórico");
    EXPECT_EQ(cabecalhos.back().back(), "Total");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(LayoutFaults(r.Log).empty()) << LayoutFaults(r.Log).front();
  }
}

// ---- the layout manager

std::unique_ptr<TnClientDataSet> Plano(const std::vector<std::pair<std::string, int>>& tipos) {
  // Builds in memory the list of components that Preparar reads, one record per pair of type and
  // visibility, numbered from 1 in the order given.
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("visivel", ftInteger);
  ds->FieldDefs().Add("DESCRICAOTIPOCONTA", ftString, 60);
  ds->FieldDefs().Add("DESCRICAOITEM", ftString, 60);
  ds->FieldDefs().Add("ORDEM", ftString, 10);
  ds->CreateDataSet();
  int i = 0;
  for (const auto& [tipo, visivel] : tipos) {
    ++i;
    // Values go by position, in the order in which the fields were defined above: visibility,
    // type, item, order. Moving a field definition means moving its value here.
    ds->AppendRecord({Variant(visivel), Variant(tipo), Variant("Item " + IntToStr(i)), Variant(IntToStr(i))});
  }
  return ds;
}

// Loads the definition without running the report, so the tests can drive the layout manager by
// hand. The caller owns the report and hands its raw pointer to the manager, so it is declared
// first and destroyed last.
std::unique_ptr<TnrwReport> Relatorio(const char* modulo) {
  return std::make_unique<TnrwReport>(
      TReportDefinition::LoadFromFile(ModulesDir() + "/" + std::string(modulo) + ".json"));
}

TEST(EquityLayoutManager, WidthsNoticeAndGroups) {
  // W is the table width over the number of columns, rounded, and the last column takes what is
  // left. Portrait with 10 components has 12 columns: 717 / 12 = 59.75 gives 60, eleven of them
  // take 660, and 57 remain. With no components 717 / 2 = 358.5 gives 358 and leaves 359. The
  // notice is expected at a width of 55 but not at 57 or more.
  struct Caso {
    bool Paisagem;
    int Componentes;
    int W, Ultima;
    bool Aviso;
  } casos[] = {{false, 0, 358, 359, false}, {true, 0, 523, 523, false}, {false, 10, 60, 57, false},
               {false, 11, 55, 57, true},   {true, 16, 58, 60, false},  {true, 17, 55, 56, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.Componentes) + (c.Paisagem ? " landscape" : " portrait"));
    auto r = Relatorio(c.Paisagem ? kPaisagem : kRetrato);
    std::vector<std::pair<std::string, int>> tipos;
    // Integer division puts the components in threes under one type: 0 to 2 are "Tipo 0", 3 to 5
    // "Tipo 1", and so on.
    for (int i = 0; i < c.Componentes; ++i) tipos.push_back({"Tipo " + IntToStr(i / 3), 1});
    auto plano = Plano(tipos);
    TGerenteDemonstrativo g(r.get(), c.Paisagem ? kGerentePaisagem : kGerenteRetrato, "7", "Empresa Sete");
    g.Preparar(plano.get());
    EXPECT_EQ(g.LarguraColuna, c.W);
    // The two extra columns are the history, first, and the total, last.
    EXPECT_EQ(int(g.Colunas.size()), c.Componentes + 2);
    EXPECT_EQ(g.Colunas.front()->GetWidth(), c.W);
    EXPECT_EQ(g.Colunas.back()->GetWidth(), c.Ultima);
    // The table spans exactly the width.
    EXPECT_EQ(g.Colunas.back()->GetLeft() + g.Colunas.back()->GetWidth(), (c.Paisagem ? 1046 : 717));
    const std::string aviso =
        "Empresa: 0007 Empresa Sete - Atenção, talvez não haja espaço o suficiente para gerar todos as colunas do "
        "demonstrativo de forma adequada.";
    EXPECT_EQ(Mensagens(r->Log()), c.Aviso ? aviso + "\n" : "");
  }
  // A type that comes back after another forms a second group of the same caption.
  auto r = Relatorio(kRetrato);
  // The hidden component must leave no group behind, and the two "Capital" are kept apart because
  // only neighbours of the same type are joined.
  auto plano = Plano({{"Capital", 1}, {"Reservas", 1}, {"Capital", 1}, {"Oculto", 0}});
  TGerenteDemonstrativo g(r.get(), kGerenteRetrato, "1", "X");
  g.Preparar(plano.get());
  std::vector<std::string> grupos;
  for (auto& gr : g.Grupos) grupos.push_back(gr->Caption);
  EXPECT_EQ(grupos, (std::vector<std::string>{"", "Capital", "Reservas", "Capital", ""}));
}

// Histories: 13 characters stay on one row in portrait, 14 go to the
// wrapping; two and three rows fill the auxiliary variables, four and more
// show whole in the history's label; "saldo" in lower case is not bold.
TEST(EquityLayoutManager, WrappedHistories) {
  auto r = Relatorio(kRetrato);
  std::vector<std::pair<std::string, int>> tipos(11, {"T", 1});  // 13 columns: w = 60
  auto plano = Plano(tipos);
  TGerenteDemonstrativo g(r.get(), kGerenteRetrato, "1", "X");
  g.Preparar(plano.get());
  // QuebrarHistorico returns the rows and sets this to the height needed beyond the first row. The
  // second call must bring it back to 0 and not leave or add to the earlier value.
  int extra = 0;
  EXPECT_EQ(g.QuebrarHistorico("Abcdefghij klm", extra).size(), 2u);  // 14 characters
  EXPECT_EQ(extra, kAlturaLinhaHistorico);
  EXPECT_EQ(g.QuebrarHistorico("Abcdefghij kl", extra).size(), 1u);  // 13: not handed to the wrapping
  EXPECT_EQ(extra, 0);

  // A table of four columns (w = 194) for the rows of a history.
  auto plano2 = Plano({{"T", 1}, {"T", 1}});
  // The second manager works on the same report, so its lines go to the log that the first one
  // already used.
  TGerenteDemonstrativo g2(r.get(), kGerenteRetrato, "1", "X");
  g2.Preparar(plano2.get());
  auto dados = std::make_unique<TnClientDataSet>();
  dados->FieldDefs().Add("Historico", ftString, 200);
  // The amount fields are named "1" and "2", the same values that Plano puts in ORDEM for the two
  // components.
  for (int i = 1; i <= 2; ++i) dados->FieldDefs().Add(IntToStr(i), ftString, 30);
  dados->FieldDefs().Add("Total", ftString, 30);
  dados->CreateDataSet();
  struct Caso {
    const char* Historico;
    int Linhas;  // 4: four or more
    bool Negrito;
  } casos[] = {{"Saldo em 01/01/2024 após a reclassificação", 2, true},
               {"Aumento de capital social com reservas de lucros e de capital do exercício", 3, false},
               {"Ajustes de avaliação patrimonial reconhecidos diretamente no patrimônio líquido conforme o "
                "pronunciamento técnico aplicável",
                4, false},
               {"saldo", 1, false},
               {"Aumento de capital social com reservas", 2, false}};
  for (const Caso& c : casos)
    dados->AppendRecord({Variant(std::string(c.Historico)), Variant(std::string("-1234,5")),
                         Variant(std::string("10")), Variant(std::string("0"))});
  // The heading is printed once before the lines, in the order of a real table.
  g2.ImprimirCabecalho();
  // Counts along with the cursor. The records were appended in the order of casos, so k finds the
  // expectations of the current record.
  int k = 0;
  for (dados->First(); !dados->Eof(); dados->Next(), ++k) {
    const Caso& c = casos[k];
    SCOPED_TRACE(c.Historico);
    int alturaExtra = 0;
    // The wrapping is asked for directly first, and the printed line is then held to the same
    // number of rows, in its height and in the way its text is spread.
    const int n = int(g2.QuebrarHistorico(c.Historico, alturaExtra).size());
    if (c.Linhas == 4) EXPECT_GE(n, 4);
    else EXPECT_EQ(n, c.Linhas);
    g2.ImprimirItem(dados.get());
    // The line just printed is the last section of the last page. The reference is taken again on
    // each turn because printing adds to the log.
    const TPrintSection& s = r->Log().Pages.back().Sections.back();
    ASSERT_EQ(s.Number, 11);
    // A line of one row is 16 high and each further row adds kAlturaLinhaHistorico, so three rows
    // give 16 plus twice that constant.
    EXPECT_EQ(s.Height, 16 + (n - 1) * kAlturaLinhaHistorico);
    const std::string h = Text(s, "DataColHistorico"), a1 = Text(s, "Auxiliar1"), a2 = Text(s, "Auxiliar2");
    if (n == 2 || n == 3) {
      EXPECT_EQ(h.find('\n'), std::string::npos);
      EXPECT_FALSE(a1.empty());
      // Two rows fill only the first auxiliary. The last case has two rows and comes after one of
      // three, so text left over in the second auxiliary would show here.
      EXPECT_EQ(a2.empty(), n == 2);  // also after a line of three rows
    } else {
      // Outside two and three rows the label holds everything, with one break fewer than rows: a
      // single row has no break, four rows have three.
      EXPECT_EQ(int(std::count(h.begin(), h.end(), '\n')) + 1, n);
      EXPECT_TRUE(a1.empty() && a2.empty());
    }
    for (const TPrintObject& o : s.Objects)
      if (o.Name == "DataColHistorico") {
        EXPECT_EQ(o.Font.Bold, c.Negrito);
      }
    // The raw text "-1234,5" must come out with a thousands dot, two decimals and parentheses in
    // place of the sign.
    EXPECT_EQ(Text(s, "DataCol1"), "(1.234,50)");
    EXPECT_TRUE(SectionLayoutFaults(s).empty()) << SectionLayoutFaults(s).front();
  }
}

// ---- the statement of retained earnings

// Company 1: profit 2301 (role 4), loss 2302 (role 5), cash 1101, rent
// payable 2101, revenue 3101. Before 2024: 1.000,00 credited to profit.
// 2024: cash 300,00 to profit; profit to cash 50,00 (a long history); profit
// to rent payable 40,00; 20,00 debited to profit without counterpart;
// profit to loss 70,00. Profit and loss by SQL at 31/12/2024: 1.120,00 +
// 70,00 = 1.190,00; the statement: 1.000,00 + 250,00 - 40,00 = 1.210,00
// (the 70,00 counts both ways), 20,00 more: the entry without counterpart,
// left out and warned.
const char* const kLucros = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Gama Lucros Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, APELIDOESTAB) values (1, 1, 'MATRIZ');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3)
  values (1, 1, 2, 3, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (1, 1000, '1', 'ATIVO', 1, 1, 1), (1, 1100, '1.1', 'DISPONÍVEL', 1, 1, 1), (1, 1101, '1.1.01', 'Caixa', 2, 1, 1),
  (1, 2000, '2', 'PASSIVO', 1, -1, 1), (1, 2100, '2.1', 'OBRIGAÇÕES', 1, -1, 1),
  (1, 2101, '2.1.01', 'Aluguéis a Pagar', 2, -1, 1), (1, 2300, '2.3', 'PATRIMÔNIO LÍQUIDO', 1, -1, 1),
  (1, 2301, '2.3.01', 'Lucros Acumulados', 2, -1, 1), (1, 2302, '2.3.02', 'Prejuízos Acumulados', 2, -1, 1),
  (1, 3000, '3', 'RECEITAS', 1, -1, 1), (1, 3101, '3.1.01', 'Vendas', 2, -1, 1);
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB) values (1, 4, 2301), (1, 5, 2302), (1, 7, 2300);
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Movimento');
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (1, 1, 1, '2023-06-30', 1101, 2301, 1000, 1, 'Abertura', 'LM'),
  (1, 2, 1, '2024-03-10', 1101, 2301, 300, 1, 'Reversão', 'LM'),
  (1, 3, 1, '2024-04-10', 2301, 1101, 50, 1,
   'Distribuição antecipada de lucros aos sócios conforme a ata da reunião de quotistas realizada em abril, com pagamento em espécie na sede da empresa e recibo assinado pelos sócios presentes à reunião', 'LM'),
  (1, 4, 1, '2024-04-20', 2301, 2101, 40, 1, 'Provisão', 'LM'),
  (1, 5, 1, '2024-05-10', 2301, null, 20, 1, 'Sem contrapartida', 'LM'),
  (1, 6, 1, '2024-06-10', 2301, 2302, 70, 1, 'Transferência', 'LM');
)SQL";

// One printed line of the statement of retained earnings. A negative amount is split over two
// labels, "(40,00" and ")", so Mov and P1 must be joined, or passed together to Numero, to give
// the whole figure.
struct LinhaDlpa {
  std::string Descr;
  std::string Mov, P1, MovAnt, P2;
  // Kept apart from the text because P1 is stored even when its label is hidden, unlike the other
  // amounts, which become empty. The test of wrapped histories needs to know on which line the
  // parenthesis shows.
  bool P1Visivel = true;
};

std::vector<LinhaDlpa> LinhasDlpa(const TPrintLog& log) {
  std::vector<LinhaDlpa> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      // Balances, counterparts, synthetic parents and single entries are all printed through
      // section 8, so only the description and the position tell them apart.
      if (s.Number != 8) continue;
      LinhaDlpa l;
      l.Descr = Text(s, "pDescrConta");
      for (const TPrintObject& o : s.Objects) {
        if (o.Name == "pMovimento") l.Mov = o.Visible ? o.Text : "";
        // The comma operator keeps both assignments under the one condition.
        if (o.Name == "pP1") l.P1 = o.Text, l.P1Visivel = o.Visible;
        if (o.Name == "pMovimentoAnt") l.MovAnt = o.Visible ? o.Text : "";
        if (o.Name == "pP2") l.P2 = o.Visible ? o.Text : "";
      }
      out.push_back(l);
    }
  return out;
}

// The database is built once from kLucros and shared by all tests of the suite, so they must only
// read it; an entry added by one would change the balances expected by the others.
class RetainedEarnings : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kLucros}); }
  static void TearDownTestSuite() { delete Db; }
  static inline FixtureDb* Db = nullptr;
};

TEST_F(RetainedEarnings, ModelTwoLinesClosingAndTheWarning) {
  TPrintResult r = Db->Print(kDlpa, MesclarParams(k2024, {{"pCodigoEmpresa", "1"}, {"pInclPeriodoAnt", "0"}}));
  std::vector<std::string> resumo;
  // Joining the two labels gives "(40,00)" for a negative. For a positive amount P1 has to be
  // empty, otherwise "250,00" would not match.
  for (const LinhaDlpa& l : LinhasDlpa(r.Log)) resumo.push_back(Trim(l.Descr) + " | " + l.Mov + l.P1);
  // Cash is one line with its net movement, 300,00 - 50,00 = 250,00. The closing follows from the
  // printed lines: 1.000,00 + 250,00 - 40,00 = 1.210,00.
  EXPECT_EQ(resumo, (std::vector<std::string>{"SALDO INICIAL EM 01/01/2024 | 1.000,00", "Caixa | 250,00",
                                              "Aluguéis a Pagar | (40,00)", "SALDO FINAL EM 31/12/2024 | 1.210,00"}));
  // SQL: profit and loss at the end, less the entry without counterpart.
  EXPECT_NE(Mensagens(r.Log).find("Empresa: 0001 Gama Lucros Ltda - O período apresenta R$ 20,00 correspondentes a "
                                  "lançamentos para a conta 2301 sem contrapartida!"),
            std::string::npos)
      << Mensagens(r.Log);
  auto conn = OpenConnection(Db->Path);
  std::unique_ptr<TnClientDataSet> q(Nutildb::ExecutarSQL(
      "select coalesce(sum(case when CONTACTBCRED in (2301, 2302) then VALORLCTOCTB else 0 end), 0) - "
      "coalesce(sum(case when CONTACTBDEB in (2301, 2302) then VALORLCTOCTB else 0 end), 0) from LCTOCTB "
      "where CODIGOEMPRESA = 1 and DATALCTOCTB <= '2024-12-31'",
      Variant(), false, false, -1, "", conn.get()));
  // The query includes the debit of 20,00 that has no counterpart and gives 1.190,00. The
  // statement leaves that debit out, so it is added back before comparing.
  EXPECT_NEAR(q->Fields(0)->AsFloat() + 20.00, 1210.00, 0.005);

  // The movements between the profit and the loss accounts show on request.
  TPrintResult r2 = Db->Print(
      kDlpa, MesclarParams(k2024, {{"pCodigoEmpresa", "1"}, {"pInclPeriodoAnt", "0"}, {"pImpLctoLucPrej", "1"}}));
  std::vector<std::string> d2;
  for (const LinhaDlpa& l : LinhasDlpa(r2.Log)) d2.push_back(Trim(l.Descr) + " | " + l.Mov + l.P1);
  // The entry of 70,00 between the two accounts now shows once from each side. The lines cancel,
  // so the closing balance stays at 1.210,00.
  EXPECT_EQ(d2, (std::vector<std::string>{"SALDO INICIAL EM 01/01/2024 | 1.000,00", "Caixa | 250,00",
                                          "Aluguéis a Pagar | (40,00)", "Lucros Acumulados | 70,00",
                                          "Prejuízos Acumulados | (70,00)", "SALDO FINAL EM 31/12/2024 | 1.210,00"}));
}

// Model 1: the entries under their counterpart add up to it; a long history
// goes over three lines with the amount on each and ")" on the last.
TEST_F(RetainedEarnings, ModelOneEntriesWrapAndAddUp) {
  TPrintResult r = Db->Print(kDlpa, MesclarParams(k2024, {{"pCodigoEmpresa", "1"}, {"pModeloDLPA", "1"}}));
  std::vector<LinhaDlpa> ls = LinhasDlpa(r.Log);
  // Zero doubles as "not found": the opening balance is the first line, so a real cash line has a
  // higher index.
  std::size_t caixa = 0;
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (Trim(ls[i].Descr) == "Caixa") caixa = i;
  ASSERT_GT(caixa, 0u);
  EXPECT_EQ(ls[caixa].Mov, "250,00");
  // The checks below read up to four lines after cash: one for the entry of March and three for
  // the wrapped entry of April.
  ASSERT_GE(ls.size(), caixa + 5);
  // The line shows the date, then the text of the standard history and the entry's own complement,
  // indented by three blanks.
  EXPECT_EQ(ls[caixa + 1].Descr, "   10/03/2024   Movimento Reversão");
  EXPECT_EQ(ls[caixa + 1].Mov, "300,00");
  double soma = Numero(ls[caixa + 1].Mov);
  // All three rows of the wrapped entry repeat "(50,00" without its closing parenthesis, which is
  // visible only beside the last row, k = 4.
  for (int k = 2; k <= 4; ++k) {
    EXPECT_EQ(ls[caixa + k].Mov, "(50,00") << k;
    EXPECT_EQ(ls[caixa + k].P1Visivel, k == 4) << k;
  }
  EXPECT_NE(ls[caixa + 2].Descr.find("10/04/2024"), std::string::npos);
  // The entry is added once, from its last row, although its amount is printed three times: 300,00
  // - 50,00 = 250,00, the amount on the cash line.
  soma += Numero(ls[caixa + 4].Mov, ls[caixa + 4].P1);
  EXPECT_NEAR(soma, Numero(ls[caixa].Mov), 0.005);
  EXPECT_TRUE(LayoutFaults(r.Log).empty()) << LayoutFaults(r.Log).front();
}

// Synthetic parents head their counterparts; the previous-period column and
// its check; the missing profit account.
TEST_F(RetainedEarnings, SyntheticParentsPreviousPeriodAndChecks) {
  TPrintResult r = Db->Print(
      kDlpa, MesclarParams(k2024, {{"pCodigoEmpresa", "1"}, {"pInclPeriodoAnt", "0"}, {"pImpContaSint", "1"}}));
  std::vector<std::string> d;
  // The descriptions are not trimmed here because the indent is part of the check: a parent stands
  // at the margin and its counterpart three blanks in.
  for (const LinhaDlpa& l : LinhasDlpa(r.Log)) d.push_back(l.Descr);
  EXPECT_EQ(d, (std::vector<std::string>{"SALDO INICIAL EM 01/01/2024", "DISPONÍVEL", "   Caixa", "OBRIGAÇÕES",
                                         "   Aluguéis a Pagar", "SALDO FINAL EM 31/12/2024"}));

  TPrintResult a = Db->Print(kDlpa, MesclarParams(k2024, {{"pCodigoEmpresa", "1"},
                                                          {"pDataInicialPerAnt", "01/01/2023"},
                                                          {"pDataFinalPerAnt", "31/12/2023"}}));
  std::vector<LinhaDlpa> la = LinhasDlpa(a.Log);
  // Opening and closing must be separate lines before front() and back() are compared.
  ASSERT_GE(la.size(), 2u);
  // With two periods side by side no single date fits the line, so the captions carry none.
  EXPECT_EQ(la.front().Descr, "SALDO INICIAL");
  EXPECT_EQ(la.back().Descr, "SALDO FINAL");
  EXPECT_EQ(la.back().Mov, "1.210,00");
  // The previous column closes with the only entry up to 31/12/2023, the 1.000,00 credited to
  // profit, which is also what the current period opens with.
  EXPECT_EQ(la.back().MovAnt, "1.000,00");
  // The previous period may not end on the day the current one starts; 01/01/2024 is the first
  // date refused.
  try {
    Db->Print(kDlpa, MesclarParams(k2024, {{"pCodigoEmpresa", "1"},
                                           {"pDataInicialPerAnt", "01/01/2023"},
                                           {"pDataFinalPerAnt", "01/01/2024"}}));
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message,
              "Valor inválido para \"Data final do período anterior\" (pDataFinalPerAnt): '01/01/2024'. Não anterior "
              "a \"Data inicial\" (pDataInicial) '01/01/2024'. O período Anterior deve ser inferior à Data Inicial!");
  }
}

// Strict options, read before anything prints, each message naming its parameter.
TEST_F(RetainedEarnings, StrictParameters) {
  // Each case spoils one parameter and leaves the rest valid, so the refusal can be put down to
  // that one.
  struct Caso {
    const char* Param;
    const char* Valor;
  } casos[] = {{"pAssinSocio", "x"}, {"pAssinCont", "1a"}, {"pIncluirLogo", "sim"}, {"pCodigoEstab", "1-"}};
  for (const Caso& c : casos) {
    // The request is built separately from the print so that VerificarValores can be set on it in
    // between.
    TPrintRequest req =
        PrintRequest(kDlpa, Db->Path, MesclarParams(k2024, {{"pCodigoEmpresa", "1"}, {c.Param, c.Valor}}));
    req.VerificarValores = false;
    try {
      PrintReport(req);
      ADD_FAILURE() << c.Param;
    } catch (const Exception& e) {
      // For pCodigoEstab it is enough that the print is refused; the message is not compared.
      if (std::string(c.Param) != "pCodigoEstab") {
        EXPECT_NE(e.Message.find(c.Param), std::string::npos) << e.Message;
      }
    }
  }
}

class RetainedEarningsDemo : public DemoLedgerSuite {};

// On the demo: the closing balance is the profit and loss accounts' balance
// with the result not yet closed (the result accounts' balance: 2024 is
// open), company 1 in reais, company 2 in its functional currency; company 4
// lacks both accounts; graphic pages are filled and closed.
TEST_F(RetainedEarningsDemo, ClosingBalancesFunctionalCurrencyAndMissingAccounts) {
  auto conn = OpenConnection(Path);
  // Credits minus debits up to the end of 2024 for any set of accounts, given as a subquery. The
  // field name chooses the currency of the amounts. With zeramento the VALORZERAMENTO rows are
  // added with the same signs, without a limit of date.
  auto saldoContas = [&](int e, const char* campo, bool zeramento, const std::string& contas) {
    const std::string E = IntToStr(e);
    std::string sql =
        "select coalesce((select sum(" + std::string(campo) + ") from LCTOCTB where CODIGOEMPRESA = " + E +
        " and DATALCTOCTB <= '2024-12-31' and CONTACTBCRED in " + contas + "), 0) - coalesce((select sum(" + campo +
        ") from LCTOCTB where CODIGOEMPRESA = " + E +
        " and DATALCTOCTB <= '2024-12-31' and CONTACTBDEB in " + contas + "), 0)";
    if (zeramento)
      sql += " + coalesce((select sum(VALORZERAMENTO) from ZERAMENTOCTBMOEDA where CODIGOEMPRESA = " + E +
             " and CONTACTBCRED in " + contas + "), 0) - coalesce((select sum(VALORZERAMENTO) from ZERAMENTOCTBMOEDA where "
             "CODIGOEMPRESA = " + E + " and CONTACTBDEB in " + contas + "), 0)";
    std::unique_ptr<TnClientDataSet> q(Nutildb::ExecutarSQL(sql, Variant(), false, false, -1, "", conn.get()));
    return q->Fields(0)->AsFloat();
  };
  // Adds two sets of accounts: profit and loss by their roles 4 and 5, and the result accounts by
  // the first digit of the classification. While the year is open the result still stands in the
  // second set.
  auto saldo = [&](int e, const char* campo, bool zeramento) {
    const std::string E = IntToStr(e);
    return saldoContas(e, campo, zeramento,
                       "(select CONTACTB from DEFPLANOESPEC where CODIGOEMPRESA = " + E + " and TIPOCONTA in (4, 5))") +
           saldoContas(e, campo, zeramento,
                       "(select CONTACTB from PLANOESPEC where CODIGOEMPRESA = " + E +
                           " and substr(CLASSIFCONTA, 1, 1) in ('3', '4', '5'))");
  };
  struct Caso {
    int Empresa;
    const char* Moeda;
    const char* Campo;
    bool Zeramento;
  } casos[] = {{1, "0", "VALORLCTOCTB", false}, {2, "2", "VALORLCTOMOEDA", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Empresa);
    TPrintResult r = PrintModule(kDlpa, Path,
                                 MesclarParams(k2024, {{"pCodigoEmpresa", IntToStr(c.Empresa)},
                                                       {"pInclPeriodoAnt", "0"},
                                                       {"pCodigoMoeda", c.Moeda},
                                                       {"pImprimirModoGrafico", "1"}}));
    std::vector<LinhaDlpa> ls = LinhasDlpa(r.Log);
    ASSERT_FALSE(ls.empty());
    EXPECT_EQ(ls.back().Descr, "SALDO FINAL EM 31/12/2024");
    // P1 goes along because a negative balance prints as "(…" with ")" in the other label; Numero
    // would record a failure if the parenthesis were missing.
    EXPECT_NEAR(Numero(ls.back().Mov, ls.back().P1), saldo(c.Empresa, c.Campo, c.Zeramento), 0.005);
    // Graphic: the last page is filled with empty lines and closed.
    const TPrintPage& ultima = r.Log.Pages.back();
    // Two sections are needed before the index size() - 2 is used; being unsigned, it would wrap
    // around on a shorter page.
    ASSERT_GE(ultima.Sections.size(), 2u);
    EXPECT_EQ(ultima.Sections.back().Number, 19);
    EXPECT_EQ(ultima.Sections[ultima.Sections.size() - 2].Number, 20);
    EXPECT_TRUE(LayoutFaults(r.Log).empty()) << LayoutFaults(r.Log).front();
  }
  // Both messages are expected in this order, profit first, so the lack of the first account does
  // not end the check of the second. No line of the statement may be printed.
  TPrintResult r4 = PrintModule(kDlpa, Path, MesclarParams(k2024, {{"pCodigoEmpresa", "4"}}));
  EXPECT_EQ(Mensagens(r4.Log),
            "Empresa: 0004 Construtora Horizonte Ltda - Falta configurar Conta Contábil Lucro!\n"
            "Empresa: 0004 Construtora Horizonte Ltda - Falta configurar Conta Contábil Prejuízo!\n");
  EXPECT_TRUE(LinhasDlpa(r4.Log).empty());
}

// The recognition text on every page of a long statement.
TEST_F(RetainedEarningsDemo, RecognitionOnEveryPage) {
  TPrintResult r =
      PrintModule(kDlpa, Path,
                  MesclarParams(k2024, {{"pCodigoEmpresa", "1"},
                                        {"pModeloDLPA", "1"},
                                        {"ReportFor", "1"},
                                        {"pTamanhoBanda", "120"},
                                        {"pImpReconhecimento", "Reconhecemos a exatidão desta demonstração."},
                                        {"pImpReconhecimentoTodasFolhas", "1"}}));
  // On a single page the loop would not tell "every page" from "the last page", so at least two
  // are required.
  ASSERT_GE(r.Log.Pages.size(), 2u);
  for (const TPrintPage& p : r.Log.Pages) {
    // Reset for each page, so one page with section 14 cannot make up for another without it.
    bool termo = false;
    for (const TPrintSection& s : p.Sections) termo = termo || s.Number == 14;
    EXPECT_TRUE(termo) << "page " << p.Index;
  }
}

}  // namespace
