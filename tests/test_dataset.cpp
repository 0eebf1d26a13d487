// The in-memory table: order, search, range, filter language, editing rules,
// cursor rules, field conversions and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <tuple>

#include "host/core/dataset.h"
#include "host/core/exception.h"
#include "host/core/filter.h"
#include "host/core/rtl.h"
#include "tests/sort_rows.h"
#include "tests/test_support.h"

using namespace nrw;

namespace {

// Values of one field over the visible rows, in order; the cursor is restored.
std::vector<std::string> Column(TnClientDataSet& ds, const std::string& field) {
  // Every move in this walk goes through the same cursor the test is using, so the place is taken
  // first and put back at the end. Callers can then read a whole column in the middle of a
  // scenario and go on from the row they were on.
  std::vector<std::string> out;
  auto bm = ds.GetBookmark();
  for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field)->AsString());
  // A bookmark of 0 stands for no row, which is what an empty or fully filtered set has to offer,
  // and there is then nothing to go back to.
  if (bm) ds.GotoBookmark(bm);
  return out;
}

// Cuts a comma-separated list of codes into its parts: "1,2,4" gives three. The filter tests use
// the size of the result as the row count they expect.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Without this early return the loop would push one empty piece for "", and a filter that
  // selects nothing would be expected to show 1 row instead of 0.
  if (s.empty()) return out;
  while (true) {
    std::size_t p = s.find(',', start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

// A chart of accounts with the kinds of fields the reports filter on.
class Chart : public ::testing::Test {
protected:
  // The test framework builds a new fixture object for each test, so each one starts from a closed
  // table that SetUp fills. No test sees the edits of another.
  TnClientDataSet ds;
  void SetUp() override {
    ds.FieldDefs().Add("CODIGO", ftInteger);
    ds.FieldDefs().Add("ClassifConta", ftString, 20);
    ds.FieldDefs().Add("DescrConta", ftString, 40);
    ds.FieldDefs().Add("TipoConta", ftSmallint);
    ds.FieldDefs().Add("SaldoAtual", ftFloat);
    ds.FieldDefs().Add("DataSaldo", ftDate);
    ds.FieldDefs().Add("Ativo", ftBoolean);
    ds.FieldDefs().Add("Nota", ftString, 10);
    ds.CreateDataSet();
    // The gaps in these six rows are deliberate and the expected code lists depend on them. Nota
    // is Null in rows 1 and 3 but an empty text in row 5, row 4 has no date, and row 6 has neither
    // an amount nor a boolean. Changing one value here shifts the results of many filter cases.
    Add(1, "1", "ATIVO", 1, 100.5, "31/01/2024", true, Variant());
    Add(2, "1.1", "Ativo circulante", 1, 0, "29/02/2024", true, "n1");
    Add(3, "1.1.01", "Caixa d'água", 2, 10.5, "01/03/2024", false, Variant());
    Add(4, "2", "PASSIVO", 1, -50, Variant(), true, "n2");
    Add(5, "2.1", "Obrigações", 2, 10, "15/02/2024", false, "");
    Add(6, "1'x", "Conta com aspa", 2, Variant(), "10/01/2024", Variant(), "n3");
    ds.First();
  }
  void Add(int code, const Variant& classif, const Variant& descr, int tipo, const Variant& saldo,
           const Variant& data, const Variant& ativo, const Variant& nota) {
    ds.AppendRecord({code, classif, descr, tipo, saldo, data, ativo, nota});
  }
  // Gives the visible rows as one text, such as "1,2,4", in the current order, so a single
  // comparison checks both which rows show and how they are sorted. The cursor stays put because
  // Column restores it.
  std::string Codes() {
    std::string out;
    for (const std::string& c : Column(ds, "CODIGO")) out += (out.empty() ? "" : ",") + c;
    return out;
  }
  // Applies a filter that is expected to fail and returns the message of the error, or an empty
  // text when nothing was raised. Filtering goes off first because text set while filtering is on
  // is checked at once, and the error would then leave SetFilter, outside the try.
  std::string FilterError(const std::string& text) {
    ds.SetFiltered(false);
    ds.SetFilter(text);
    try {
      ds.SetFiltered(true);
    } catch (const EDatabaseError& e) {
      // A refused filter must not leave the table half filtered. Callers rely on this when they
      // count all six rows right after the failure.
      EXPECT_FALSE(ds.Filtered());
      return e.Message;
    }
    return "";
  }
};

// ---------------------------------------------------------------------------
// filter language
// ---------------------------------------------------------------------------

TEST_F(Chart, FilterLanguage) {
  struct Case {
    const char* Expr;
    const char* Codes;
  };
  // Some cases worth tracing: "SaldoAtual <> 0" drops row 2, whose amount is 0, and row 6, whose
  // amount is Null. "TipoConta = 2 or TipoConta = 1 and CODIGO > 3" takes 3, 5 and 6 from the left
  // side and adds 4 from the right. "CODIGO + 1 between 2 * 2 and 5" leaves codes 3 and 4. A
  // division by zero selects no row and raises nothing.
  const Case cases[] = {
      {"", "1,2,3,4,5,6"},
      {"TipoConta = 1", "1,2,4"},
      {"tipoconta=1", "1,2,4"},
      {"(TIPOCONTA = 1)", "1,2,4"},
      {"TipoConta <> 1", "3,5,6"},
      {"TipoConta != 1", "3,5,6"},
      {"CODIGO >= 5", "5,6"},
      {"CODIGO < 2", "1"},
      {"CODIGO <= 2", "1,2"},
      {"CODIGO > -1", "1,2,3,4,5,6"},
      // like: prefix, "_" one character, case-insensitive also on accented letters
      {"ClassifConta like '1.1%'", "2,3"},
      {"ClassifConta LIKE '1._.%'", "3"},
      {"ClassifConta like '_'", "1,4"},
      {"DescrConta like 'ativo%'", "1,2"},
      {"DescrConta like '%OBRIGAÇÕES%'", "5"},
      {"DescrConta not like '%o%'", "3"},
      {"ClassifConta like '%'", "1,2,3,4,5,6"},
      // quotes inside a literal
      {"DescrConta = 'Caixa d''água'", "3"},
      {"ClassifConta like '1''%'", "6"},
      {"DescrConta = 'caixa d''água'", ""},  // "=" is case-sensitive
      // Null forms
      {"Nota is null", "1,3"},
      {"Nota IS NOT NULL", "2,4,5,6"},
      {"not Nota is null", "2,4,5,6"},
      {"Nota = null", "1,3"},
      {"Nota <> null", "2,4,5,6"},
      {"null = Nota", "1,3"},
      {"Nota = ''", "5"},
      {"Nota < 'z'", "2,4,5,6"},     // Null compares false
      {"not (Nota = 'n1')", "1,3,4,5,6"},
      {"SaldoAtual <> 0", "1,3,4,5"},  // Null SaldoAtual is not "<> 0"
      {"SaldoAtual < null", ""},
      // numbers: integers, "." decimals, quoted numbers against a number field
      {"SaldoAtual = 10.5", "3"},
      {"SaldoAtual > '10.5'", "1"},
      {"SaldoAtual = '100,5'", "1"},
      {"SaldoAtual = 10", "5"},
      {"SaldoAtual = -50", "4"},
      {"SaldoAtual * 2 = 21", "3"},
      {"CODIGO / 0 = 1", ""},
      // dates against date text, both forms
      {"DataSaldo >= '01/02/2024' and DataSaldo <= '2024-02-29'", "2,5"},
      {"DataSaldo = '31/01/2024'", "1"},
      {"DataSaldo < '2024-02-01'", "1,6"},
      {"Year(DataSaldo) = 2024 and Month(DataSaldo) = 3", "3"},
      // and binds tighter than or; parentheses
      {"TipoConta = 2 or TipoConta = 1 and CODIGO > 3", "3,4,5,6"},
      {"(TipoConta = 2 or TipoConta = 1) and CODIGO > 3", "4,5,6"},
      {"TipoConta = 1 AND NOT CODIGO = 1 OR CODIGO = 6", "2,4,6"},
      {"0 = 0", "1,2,3,4,5,6"},
      {"(1=2) and (0 = 0)", ""},
      {"(ClassifConta like '1%' or ClassifConta like '2%') and (0 = 0)", "1,2,3,4,5,6"},
      {"(ClassifConta like '1%') and (TipoConta = 1)", "1,2"},
      // booleans, in, functions, bracketed names
      {"Ativo", "1,2,4"},
      {"Ativo = false", "3,5"},
      {"not Ativo", "3,5,6"},
      {"CODIGO in (1, 3, 99)", "1,3"},
      {"CODIGO not in (1, 3)", "2,4,5,6"},
      {"Upper(DescrConta) = 'PASSIVO'", "4"},
      {"Substring(ClassifConta, 1, 3) = '1.1'", "2,3"},
      {"[ClassifConta] = '2'", "4"},
      {"ClassifConta = 2", "4"},  // text field against a number: compared as numbers
      // between: both bounds included, its "and" before the logical one
      {"CODIGO between 2 and 4", "2,3,4"},
      {"(CODIGO between 2 and 4)", "2,3,4"},
      {"CODIGO BETWEEN 4 AND 2", ""},
      {"CODIGO not between 2 and 4", "1,5,6"},
      {"CODIGO between 1 and 2 or CODIGO between 5 and 6", "1,2,5,6"},
      {"CODIGO between 1 and 5 and TipoConta = 1", "1,2,4"},
      {"TipoConta = 1 and CODIGO between 2 and 6", "2,4"},
      {"CODIGO + 1 between 2 * 2 and 5", "3,4"},
      {"SaldoAtual between -50 and 10.5", "2,3,4,5"},  // a Null amount is outside
      {"DataSaldo between '01/02/2024' and '2024-02-29'", "2,5"},
      {"ClassifConta between '1.1' and '1.1.9'", "2,3"},
      {"(CODIGO between 1 and 1) or (CODIGO = 3) or (CODIGO between 6 and 9)", "1,3,6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expr);
    // Switching off first makes each case take the same route: the text is stored, then parsed and
    // applied by SetFiltered(true). Set while filtering is on, the text would be applied one call
    // earlier.
    ds.SetFiltered(false);
    ds.SetFilter(c.Expr);
    ds.SetFiltered(true);
    EXPECT_EQ(Codes(), c.Codes);
    // The count is checked apart from the walk in Codes, since RecordCount has to follow the
    // filter as well and not give the size of the table.
    EXPECT_EQ(ds.RecordCount(), int(Split(c.Codes).size()));
  }
}

TEST_F(Chart, InvalidFilterRaisesNamingTheExpression) {
  // The list mixes broken syntax with well-formed conditions whose literal cannot become the
  // field's kind, such as a date compared with 'abc'. Both kinds must fail when the filter is
  // applied, before any row is tested, so that a bad literal is never taken for "no rows match".
  const char* bad[] = {
      "ClassifConta like '1'%'",  // a quote typed by the user breaks the literal
      "Inexistente = 1",
      "CODIGO =",
      "(TipoConta = 1",
      "TipoConta = 1)",
      "DataSaldo = 'abc'",
      "CODIGO = 'x'",
      "ClassifConta like 'abc",
      "CODIGO = 1 and",
      "CODIGO",              // not a condition
      "Sum(CODIGO) = 1",
      "CODIGO = 1 xor CODIGO = 2",
      "CODIGO # 1",
      "CODIGO is 1",
      "1.2.3 = 1",
      "CODIGO between 1",
      "CODIGO between 1 or 2",
      "CODIGO between and 2",
      "DataSaldo between 'x' and '31/12/2024'",
  };
  for (const char* expr : bad) {
    SCOPED_TRACE(expr);
    std::string msg = FilterError(expr);
    // The message has to carry the whole expression between double quotes, exactly as it was
    // given, so that a user can see which filter was refused.
    EXPECT_NE(msg.find(std::string("\"") + expr + "\""), std::string::npos) << msg;
    EXPECT_EQ(ds.RecordCount(), 6);
  }
  EXPECT_NE(FilterError("Inexistente = 1").find("'Inexistente' não encontrado"), std::string::npos);
}

TEST_F(Chart, InvalidFilterIsReportedWhenApplied) {
  // Set while unfiltered: accepted as text, raised when filtering is switched on.
  ds.SetFilter("Nada = 1");
  // The getter returns the stored text even though it names an unknown field; nothing has parsed
  // it yet.
  EXPECT_EQ(ds.Filter(), "Nada = 1");
  EXPECT_THROW(ds.SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(ds.Filtered());
  // Set while filtered: raised at once and the previous filter stays in force.
  ds.SetFilter("TipoConta = 1");
  ds.SetFiltered(true);
  // The new text must be parsed before it replaces the old one. If it were stored first, a failure
  // would leave Filter() and the visible rows telling different stories, which the next two checks
  // would catch.
  EXPECT_THROW(ds.SetFilter("TipoConta = "), EDatabaseError);
  EXPECT_EQ(ds.Filter(), "TipoConta = 1");
  EXPECT_EQ(Codes(), "1,2,4");
}

TEST_F(Chart, QuotedUserTextCannotBreakOutOfTheLiteral) {
  // Each single quote is doubled whether or not it already stands beside another, so "a''b" comes
  // out with four. Text that has been quoted once must not be quoted again, or the literal would
  // no longer match what was typed.
  EXPECT_EQ(TnClientDataSet::QuoteFilterText("1'"), "1''");
  EXPECT_EQ(TnClientDataSet::QuoteFilterText("a''b"), "a''''b");
  struct Case {
    const char* Typed;
    const char* Codes;
  };
  // The typed text 1' becomes 1'' inside the literal, which the filter reads back as 1', so the
  // pattern is 1'% and only row 6 (1'x) fits. In the third case the words "or" and "=" stay inside
  // the literal and are matched as characters.
  const Case cases[] = {
      {"1'", "6"},                 // matches the literal prefix only
      {"1'x'", ""},                // nothing starts with 1'x'
      {"x' or '1'='1", ""},        // an injection attempt is a plain literal
      {"1.1", "2,3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    ds.SetFiltered(false);
    ds.SetFilter("ClassifConta like '" + TnClientDataSet::QuoteFilterText(c.Typed) + "%'");
    ASSERT_NO_THROW(ds.SetFiltered(true));
    EXPECT_EQ(Codes(), c.Codes);
  }
}

TEST(FilterLike, PatternsAreCaseInsensitiveAndUtf8Aware) {
  struct Case {
    const char* Text;
    const char* Pattern;
    bool Match;
  };
  // "_" stands for one character and not one byte: "ação" takes 6 bytes in UTF-8 but matches
  // exactly four of them, and five fail. "aaab" like "%ab" needs the matcher to go back: a first
  // try at the leading "a" fails on the next letter, and "%" must then take one more character and
  // try again.
  const Case cases[] = {
      {"abc", "abc", true},      {"abc", "ABC", true},     {"abc", "a%", true},
      {"abc", "%c", true},       {"abc", "%b%", true},     {"abc", "a_c", true},
      {"abc", "a_", false},      {"", "%", true},          {"", "_", false},
      {"ação", "a_ão", true},    {"AÇÃO", "%ção", true},   {"ação", "____", true},
      {"ação", "_____", false},  {"aXbXc", "a%b%c", true}, {"aaab", "%ab", true},
      {"abc", "%%", true},       {"abc", "b%", false},     {"1.1.01", "1._.%", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterLike(c.Text, c.Pattern), c.Match) << c.Text << " like " << c.Pattern;
}

TEST(FilterExpression, FieldsResolvedOnceAndLiteralsConverted) {
  // Fields are known to the expression by their position in this list, so the rows below must hold
  // their values in the same order: A first, then D.
  std::vector<TFilterExpression::FieldInfo> fields = {{"A", ftInteger}, {"D", ftDateTime}};
  // Both literals are texts, yet they are compared as the fields' kinds. Row 1 passes with 6 > 5
  // and midnight of 2 January before noon. Row 2 fails on its date alone, and row 3 fails because
  // 5 is not greater than 5 although its date would pass.
  TFilterExpression e("a > '5' and d < '2024-01-02 12:00:00'", fields);
  Variant row1[] = {Variant(6), Variant::Date(EncodeDate(2024, 1, 2))};
  Variant row2[] = {Variant(6), Variant::Date(EncodeDate(2024, 1, 3))};
  Variant row3[] = {Variant(5), Variant::Date(EncodeDate(2024, 1, 1))};
  EXPECT_TRUE(e.Matches(row1));
  EXPECT_FALSE(e.Matches(row2));
  EXPECT_FALSE(e.Matches(row3));
  EXPECT_TRUE(TFilterExpression("  ", fields).IsBlank());
}

// ---------------------------------------------------------------------------
// cursor rules
// ---------------------------------------------------------------------------

TEST_F(Chart, EofBofRecNoOnFullEmptyAndFilteredSets) {
  ds.First();
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  // Last raises Eof while the cursor still stands on row 6, so Eof does not mean that there is no
  // current row. A loop that starts with Last and tests Eof would stop before handling it.
  ds.Last();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 6);
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 6);  // still on the last row
  ds.SetRecNo(3);
  EXPECT_FALSE(ds.Eof());
  EXPECT_FALSE(ds.Bof());
  EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 3);

  // Filtered: positions count the visible rows only.
  ds.SetFilter("TipoConta = 2");
  ds.SetFiltered(true);
  // Code 3 was the third row of the full table and is now at position 1, being the first of the
  // visible rows 3, 5 and 6.
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 3);
  ds.Next();
  ds.Next();
  EXPECT_EQ(ds.RecNo(), 3);
  // Reaching the last row with Next does not raise Eof; only the further Next that finds nothing
  // does. A "for First; not Eof; Next" loop needs this, or it would end without visiting the last
  // row.
  EXPECT_FALSE(ds.Eof());
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.TotalRecordCount(), 6);

  // A filter that keeps nothing, and an empty table.
  ds.SetFilter("CODIGO > 100");
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 0);
  EXPECT_TRUE(ds.IsEmpty());
  // With no current row a field reads as Null and raises nothing, while Delete on an empty table,
  // checked further down, does raise.
  EXPECT_TRUE(ds.FieldByName("CODIGO")->IsNull());
  ds.Next();
  ds.Prior();
  EXPECT_TRUE(ds.Eof() && ds.Bof());
  ds.SetFiltered(false);
  ds.EmptyDataSet();
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 0);
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST_F(Chart, DeleteKeepsTheCursorOnTheNextRow) {
  ds.SetRecNo(2);
  ds.Delete();
  // The row after the deleted one moves up into its place: position 2 held code 2 and now holds
  // code 3, with RecNo unchanged.
  EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 3);
  EXPECT_EQ(ds.RecNo(), 2);
  ds.Last();
  ds.Delete();  // the last row: the previous becomes current
  EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 5);
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(Codes(), "1,3,4,5");
  // Walking a filtered set and deleting every walked row removes exactly those rows.
  ds.SetFilter("TipoConta = 1");
  ds.SetFiltered(true);
  ds.First();
  int walked = 0;
  // There is no Next in this loop because Delete already brings the following row under the
  // cursor; a Next as well would skip every second row. The visible rows are codes 1 and 4, and
  // deleting the second empties the set, which raises Eof and ends the loop.
  while (!ds.Eof()) {
    ++walked;
    ds.Delete();
  }
  EXPECT_EQ(walked, 2);
  ds.SetFiltered(false);
  EXPECT_EQ(Codes(), "3,5");
}

TEST_F(Chart, RowsLeavingTheFilterOnPostDisappear) {
  ds.SetFilter("TipoConta = 1");
  ds.SetFiltered(true);
  ASSERT_TRUE(ds.Locate("CODIGO", 2));
  ds.Edit();
  ds.FieldByName("TipoConta")->SetAsInteger(2);
  // The row stops meeting the filter the moment it is posted, so the cursor cannot follow it and
  // settles on the row that came after it. Code that goes on using the current row after Post has
  // to expect this while a filter is on.
  ds.Post();
  EXPECT_EQ(Codes(), "1,4");
  EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 4);  // the row that followed
  // The new row has TipoConta 2, so it is stored but hidden: the total grows to 7 while the
  // visible count stays at 2. The next record has TipoConta 1 and becomes the current row.
  ds.AppendRecord({7, "7", "fora", 2});
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.TotalRecordCount(), 7);
  ds.AppendRecord({8, "8", "dentro", 1});
  EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 8);
  EXPECT_EQ(Codes(), "1,4,8");
  EXPECT_FALSE(ds.Locate("DescrConta", "ativo"));  // Locate is case-sensitive
  EXPECT_TRUE(ds.Locate("DescrConta", "ATIVO"));
  EXPECT_FALSE(ds.Locate("CODIGO", 2));            // and sees the visible rows only
}

TEST_F(Chart, MovingWhileEditingPostsAndSettersNeedEditState) {
  try {
    ds.FieldByName("DescrConta")->SetAsString("x");
    FAIL() << "set outside edit";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Dataset não está em modo de edição ou inserção.");
  }
  // The refused setter has not opened an edit by itself, so there is still nothing to post.
  EXPECT_THROW(ds.Post(), EDatabaseError);
  ds.First();
  ds.Edit();
  ds.FieldByName("DescrConta")->SetAsString("mudado");
  EXPECT_EQ(ds.FieldByName("DescrConta")->AsString(), "mudado");
  ds.Next();  // posts
  // The move itself closes the edit. A loop that edits and then calls Next keeps its changes even
  // without a Post of its own; to drop them it has to call Cancel before moving.
  EXPECT_EQ(ds.State(), TDataSetState::Browse);
  ds.First();
  EXPECT_EQ(ds.FieldByName("DescrConta")->AsString(), "mudado");
  ds.Edit();
  ds.FieldByName("DescrConta")->SetAsString("descartado");
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("DescrConta")->AsString(), "mudado");
  // Append then Cancel leaves nothing behind and the cursor where it was.
  ds.SetRecNo(4);
  // The pending row must not count or take the cursor for good. After Cancel the table has its six
  // rows again and the cursor is back on row 4, not on the last row, where an append would have
  // landed.
  ds.Append();
  ds.FieldByName("CODIGO")->SetAsInteger(99);
  ds.Cancel();
  EXPECT_EQ(ds.RecordCount(), 6);
  EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 4);
}

TEST_F(Chart, EventsFireOnInsertAndPost) {
  int inserts = 0, posts = 0;
  // The event comes after the new row is open for input and before the values given by the caller
  // are set. That is why the handler can use a setter, and why what it sets stays in fields the
  // caller does not fill.
  ds.AfterInsert = [&](TnClientDataSet* d) {
    ++inserts;
    d->FieldByName("TipoConta")->SetAsInteger(9);  // defaults set by the handler
  };
  ds.BeforePost = [&](TnClientDataSet*) { ++posts; };
  ds.Append();
  ds.FieldByName("CODIGO")->SetAsInteger(7);
  ds.Post();
  ds.AppendRecord({8});
  ds.First();
  ds.Edit();
  ds.Post();
  // The two inserts are the Append and the AppendRecord. The three posts are those same rows plus
  // the Edit on the first row, which fires BeforePost even though no field was changed.
  EXPECT_EQ(inserts, 2);
  EXPECT_EQ(posts, 3);
  ds.Last();
  // AppendRecord was given only the code, so the 9 from the handler must survive in the row with
  // code 8.
  EXPECT_EQ(ds.FieldByName("TipoConta")->AsInteger(), 9);
  // A handler that raises stops the post; the row stays in edit.
  ds.BeforePost = [](TnClientDataSet*) { throw EDatabaseError("recusado"); };
  ds.Edit();
  // BeforePost runs before anything is stored, so an exception in it leaves the edit open with the
  // typed values. The caller may then correct them and post again, or cancel as done here.
  EXPECT_THROW(ds.Post(), EDatabaseError);
  EXPECT_EQ(ds.State(), TDataSetState::Edit);
  ds.Cancel();
}

TEST(DataSet, RequiredFieldMustHaveAValue) {
  TnClientDataSet ds;
  // The last argument makes the field required. It is checked at Post and not while the row is
  // being filled, so fields can be set in any order.
  ds.FieldDefs().Add("A", ftInteger, 0, true);
  ds.FieldDefs().Add("B", ftString, 10);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("B")->SetAsString("x");
  EXPECT_THROW(ds.Post(), EDatabaseError);
  // The failed Post left the row open, so the missing value can be supplied and the same row
  // posted without typing B again.
  ds.FieldByName("A")->SetAsInteger(1);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(DataSet, InsertInNaturalOrderGoesBeforeTheCurrentRow) {
  TnClientDataSet ds;
  ds.FieldDefs().Add("A", ftInteger);
  ds.CreateDataSet();
  for (int i : {1, 2, 3}) ds.AppendRecord({i});
  ds.SetRecNo(2);
  // Each new row goes before the current one and becomes current itself, so the next one goes
  // before it and the values end up reversed. The table reads 1, 139, 138, down to 100, then 2 and
  // 3: 139 is at position 2, 100 at position 41, and there are 43 rows in all.
  for (int i = 0; i < 40; ++i) {  // many inserts at one spot
    ds.Insert();
    ds.FieldByName("A")->SetAsInteger(100 + i);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("A")->AsInteger(), 100 + i);
  }
  ds.First();
  EXPECT_EQ(ds.FieldByName("A")->AsInteger(), 1);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("A")->AsInteger(), 139);
  ds.SetRecNo(41);
  EXPECT_EQ(ds.FieldByName("A")->AsInteger(), 100);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("A")->AsInteger(), 2);
  EXPECT_EQ(ds.RecordCount(), 43);
}

// ---------------------------------------------------------------------------
// order, search and range
// ---------------------------------------------------------------------------

class Ledger : public ::testing::Test {
protected:
  TnClientDataSet ds;
  void SetUp() override {
    ds.FieldDefs().Add("CODIGOEMPRESA", ftInteger);
    ds.FieldDefs().Add("CODIGOPADRAO", ftFloat);
    ds.FieldDefs().Add("CLASSIFCONTA", ftString, 20);
    ds.FieldDefs().Add("SEQ", ftInteger);
    ds.CreateDataSet();
    // Companies and CODIGOPADRAO repeat on purpose: rows 3 and 5 share (1, 1), rows 2 and 7 share
    // (1, 2), and rows 1 and 4 share (2, 1). An index on these two fields alone leaves ties, which
    // lets the tests see that tied rows keep the order in which they were added.
    const struct { int e; double p; const char* c; } rows[] = {
        {2, 1, "2.1"}, {1, 2, "1.2"}, {1, 1, "1.1.02"}, {2, 1, "1"}, {1, 1, "1.1.01"}, {3, 5, "3"}, {1, 2, "1.1"},
    };
    int seq = 0;
    // SEQ numbers the rows from 1 in natural order and is the identity the tests go by. An order
    // such as "5,3,7" therefore tells at once how far each row has moved.
    for (auto& r : rows) ds.AppendRecord({r.e, r.p, r.c, ++seq});
    ds.First();
  }
  std::string Seqs() {
    std::string out;
    for (const std::string& c : Column(ds, "SEQ")) out += (out.empty() ? "" : ",") + c;
    return out;
  }
  int Seq() { return ds.FieldByName("SEQ")->AsInteger(); }
};

TEST_F(Ledger, IndexNamesToleratesBlanksAndTrailingSemicolon) {
  ds.SetIndexFieldNames("CODIGOEMPRESA; CODIGOPADRAO;CLASSIFCONTA;");
  // The text comes back exactly as given, blanks and last semicolon included. Code that saves the
  // order, changes it and sets it back can then compare and reuse the same text.
  EXPECT_EQ(ds.GetIndexFieldNames(), "CODIGOEMPRESA; CODIGOPADRAO;CLASSIFCONTA;");
  EXPECT_EQ(Seqs(), "5,3,7,2,4,1,6");
  ds.SetIndexFieldNames("codigoempresa;;classifconta");
  EXPECT_EQ(Seqs(), "7,5,3,2,4,1,6");
  try {
    // The first name is valid and the second is not. The whole list has to be resolved before the
    // order is touched, otherwise the table would be left sorted by half a key.
    ds.SetIndexFieldNames("CODIGOEMPRESA;NAOEXISTE");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Campo 'NAOEXISTE' não encontrado.");
  }
  EXPECT_EQ(ds.GetIndexFieldNames(), "codigoempresa;;classifconta");  // unchanged
  ds.SetIndexFieldNames("");
  EXPECT_EQ(Seqs(), "1,2,3,4,5,6,7");
}

TEST_F(Ledger, IndexSwitchAndBackKeepsRowsAndCursor) {
  ds.SetIndexFieldNames("CLASSIFCONTA");
  ASSERT_TRUE(ds.Locate("SEQ", 3));
  // By CLASSIFCONTA the order is 4, 7, 5, 3, 2, 1, 6, so row 3 stands fourth. By company and
  // CODIGOPADRAO it ties with row 5 at the top and comes first, which gives the RecNo of 1 below.
  int recBefore = ds.RecNo();
  std::string before = Seqs();
  std::string old = ds.GetIndexFieldNames();
  ds.SetIndexFieldNames("CODIGOEMPRESA;CODIGOPADRAO");
  EXPECT_EQ(Seq(), 3);  // same row, another position
  EXPECT_EQ(ds.RecNo(), 1);
  ds.SetIndexFieldNames(old);
  EXPECT_EQ(Seq(), 3);
  EXPECT_EQ(ds.RecNo(), recBefore);
  EXPECT_EQ(Seqs(), before);
  EXPECT_EQ(ds.RecordCount(), 7);
}

TEST_F(Ledger, FindKeyOnCompoundKeys) {
  ds.SetIndexFieldNames("CODIGOEMPRESA;CODIGOPADRAO;CLASSIFCONTA");
  struct Case {
    std::vector<Variant> Keys;
    int Seq;  // 0 = not found
  };
  // A key shorter than the index matches on its leading fields and stops at the first such row:
  // {2} finds row 4, since "1" sorts before "2.1". A 1.5 must not be rounded on its way to the
  // integer field, or it would find a company that was not asked for. Text is compared whole, so
  // "1.1" does not find "1.1.01".
  const std::vector<Case> cases = {
      {{1, 1.0, "1.1.01"}, 5},
      {{1.0, 1, "1.1.02"}, 3},        // float key on the integer field, integer on the float one
      {{"1", "2", "1.1"}, 7},         // text keys are read as the fields' numbers
      {{2}, 4},                       // a leading part of the key: the first such row
      {{2, 1}, 4},
      {{1, 2}, 7},
      {{1.5}, 0},                     // 1.5 does not match 1 or 2
      {{1, 1, "1.1"}, 0},
      {{4}, 0},
      {{0}, 0},
  };
  for (const Case& c : cases) {
    // Last puts the cursor on row 6, which none of these keys finds. A miss can then be told from
    // a hit by the cursor alone.
    ds.Last();
    bool found = ds.FindKey(c.Keys);
    EXPECT_EQ(found, c.Seq != 0) << "case expecting " << c.Seq;
    EXPECT_EQ(Seq(), c.Seq ? c.Seq : 6);  // a miss leaves the cursor alone
  }
  // A key with more values than the index has fields raises, and so does text that is no number
  // for an integer field. Neither is reported as "not found".
  EXPECT_THROW(ds.FindKey({1, 1, "x", 1}), EDatabaseError);
  EXPECT_THROW(ds.FindKey({"abc"}), EConvertError);
}

TEST_F(Ledger, FindNearestAndLocate) {
  ds.SetIndexFieldNames("CLASSIFCONTA");
  // FindNearest stops at the first row whose key is equal to or after the one given. "1.1.0" is no
  // row's code, so it lands on 1.1.01.
  ds.FindNearest({"1.1.0"});
  EXPECT_EQ(Seq(), 5);  // 1.1.01
  ds.FindNearest({"1.15"});
  EXPECT_EQ(Seq(), 2);  // 1.2
  ds.FindNearest({""});
  EXPECT_EQ(Seq(), 4);  // first
  ds.FindNearest({"9"});
  EXPECT_EQ(Seq(), 6);  // nothing after: the last row
  // The cursor is put on the last row without raising Eof, unlike after Last, so a loop that
  // starts here still handles that row.
  EXPECT_FALSE(ds.Eof());

  // Locate needs no index on the fields it compares; the table is sorted by CLASSIFCONTA here. The
  // values pair with the names by position, and of the two rows with (2, 1) the one with code "1"
  // comes first in that order.
  EXPECT_TRUE(ds.Locate("codigoempresa;CodigoPadrao", VarArrayOf({2, 1})));
  EXPECT_EQ(Seq(), 4);  // the first in the current order
  EXPECT_TRUE(ds.Locate("CLASSIFCONTA", "1.2"));
  EXPECT_EQ(Seq(), 2);
  EXPECT_FALSE(ds.Locate("CLASSIFCONTA", "1.2 "));
  EXPECT_EQ(Seq(), 2);
  // Two fields with a single value is an error in the call and must be raised, not answered with
  // false.
  EXPECT_THROW(ds.Locate("CLASSIFCONTA;SEQ", "x"), EDatabaseError);
  EXPECT_THROW(ds.Locate("NADA", 1), EDatabaseError);
}

TEST_F(Ledger, RangeOnLeadingIndexFields) {
  ds.SetIndexFieldNames("CODIGOEMPRESA;CODIGOPADRAO");
  ds.SetRange({1}, {1});
  EXPECT_EQ(Seqs(), "3,5,2,7");
  EXPECT_EQ(ds.RecNo(), 1);
  // Both bounds are included and compared field by field from the left, as in the sort. From (1,
  // 2) to (2, 1) this takes both rows of each pair, although CODIGOPADRAO alone would run
  // backwards from 2 to 1.
  ds.SetRange({1, 2}, {2, 1});
  EXPECT_EQ(Seqs(), "2,7,1,4");
  ds.SetRange({2}, {3});
  EXPECT_EQ(Seqs(), "1,4,6");
  // FindKey searches inside the range.
  EXPECT_FALSE(ds.FindKey({1}));
  EXPECT_TRUE(ds.FindKey({3}));
  // Range and filter together.
  ds.SetFilter("CLASSIFCONTA like '2%' or SEQ = 6");
  ds.SetFiltered(true);
  EXPECT_EQ(Seqs(), "1,6");
  ds.SetFiltered(false);
  ds.CancelRange();
  EXPECT_EQ(ds.RecordCount(), 7);
  // RecNo 1 is row 3, which was outside the range, so cancelling has moved the cursor to the first
  // row of the whole table. A caller that wants to stay on its row has to remember it first.
  EXPECT_EQ(ds.RecNo(), 1);
  // Changing the index drops the range.
  ds.SetRange({5}, {9});
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.SetIndexFieldNames("SEQ");
  EXPECT_EQ(ds.RecordCount(), 7);
  ds.SetIndexFieldNames("");
  // A range is cut from the sorted order, so without an index there is nothing to apply it to.
  EXPECT_THROW(ds.SetRange({1}, {2}), EDatabaseError);
}

TEST_F(Ledger, AppendAndEditInASortedTableLandInOrder) {
  ds.SetIndexFieldNames("CLASSIFCONTA");
  // The new code sorts between 1.1.01 and 1.1.02, which makes it the fourth row after "1", "1.1"
  // and "1.1.01".
  ds.AppendRecord({9, 9.0, "1.1.015", 8});
  EXPECT_EQ(Seq(), 8);  // the cursor follows the posted row
  EXPECT_EQ(ds.RecNo(), 4);
  ds.Append();
  ds.FieldByName("CLASSIFCONTA")->SetAsString("0");
  ds.FieldByName("SEQ")->SetAsInteger(9);
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(Seqs(), "9,4,7,5,8,3,2,1,6");
  // Editing the key moves the row and the cursor with it.
  ASSERT_TRUE(ds.Locate("SEQ", 9));
  ds.Edit();
  ds.FieldByName("CLASSIFCONTA")->SetAsString("2.0");
  ds.Post();
  EXPECT_EQ(Seq(), 9);
  // Six codes sort before "2.0", from "1" to "1.2", so the edited row goes from first to seventh,
  // just ahead of "2.1".
  EXPECT_EQ(ds.RecNo(), 7);
  // Equal keys keep insertion order; an edit that keeps the key keeps the place.
  ds.AppendRecord({0, 0.0, "1.1", 10});
  EXPECT_EQ(Seqs(), "4,7,10,5,8,3,2,9,1,6");
  ASSERT_TRUE(ds.Locate("SEQ", 7));
  ds.Edit();
  // Rows 7 and 10 share the code "1.1". If Post took the row out and put it back in as a new one,
  // row 7 would come after row 10; the order checked below shows that it must keep its place.
  ds.FieldByName("CODIGOEMPRESA")->SetAsInteger(77);
  ds.Post();
  EXPECT_EQ(Seqs(), "4,7,10,5,8,3,2,9,1,6");
}

TEST_F(Ledger, EditingEveryRowInALoopVisitsEachOnce) {
  // The loop edits CODIGOPADRAO, which is not part of this index, so posting moves no row. With
  // the edited field in the index a row could jump ahead and be met twice, or jump back and make
  // the loop skip others.
  ds.SetIndexFieldNames("CODIGOEMPRESA");
  int visited = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    ds.Edit();
    ds.FieldByName("CODIGOPADRAO")->SetAsFloat(0);
    ds.Post();
    ++visited;
  }
  EXPECT_EQ(visited, 7);
}

TEST_F(Ledger, NamedIndexes) {
  ds.AddIndex("Classif", "CLASSIFCONTA");
  ds.AddIndex("Empresa", "CODIGOEMPRESA;SEQ");
  // Index names are matched without regard to case, like field names. Choosing one also sets the
  // field list, which is why GetIndexFieldNames returns the fields of "Empresa" below.
  ds.SetIndexName("classif");
  EXPECT_EQ(Seqs(), "4,7,5,3,2,1,6");
  ds.SetIndexName("Empresa");
  EXPECT_EQ(Seqs(), "2,3,5,7,1,4,6");
  EXPECT_EQ(ds.GetIndexFieldNames(), "CODIGOEMPRESA;SEQ");
  EXPECT_THROW(ds.SetIndexName("Nenhum"), EDatabaseError);
  // The fields are checked when the index is added, so a wrong name shows up there and not at its
  // first use.
  EXPECT_THROW(ds.AddIndex("X", "NADA"), EDatabaseError);
  ds.SetIndexName("");
  EXPECT_EQ(Seqs(), "1,2,3,4,5,6,7");
}

TEST_F(Ledger, SavePointsNestAndSurviveDeletes) {
  ds.SetIndexFieldNames("CLASSIFCONTA");
  ds.FindKey({"1.1"});
  // Save points form a stack: the last one set is the first one restored, and restoring uses it
  // up. Calls must come in pairs, since a restore on an empty stack raises.
  ds.SetSavePoint();  // on 1.1 (seq 7)
  ds.Next();
  ds.SetSavePoint();  // on 1.1.01 (seq 5)
  ds.Last();
  ds.RestoreSavePoint();
  EXPECT_EQ(Seq(), 5);
  ds.RestoreSavePoint();
  EXPECT_EQ(Seq(), 7);
  EXPECT_THROW(ds.RestoreSavePoint(), EDatabaseError);

  // A remembered row that was deleted: back to where it stood.
  ds.FindKey({"1.1.01"});
  ds.SetSavePoint();
  ds.Delete();
  ds.Last();
  ds.RestoreSavePoint();
  // The deleted row stood third, after "1" and "1.1", and that place now belongs to 1.1.02. The
  // save point has to keep a position as well as a row to be able to land there.
  EXPECT_EQ(ds.FieldByName("CLASSIFCONTA")->AsString(), "1.1.02");
  // Save points survive a change of order.
  ds.FindKey({"2.1"});
  ds.SetSavePoint();
  ds.SetIndexFieldNames("SEQ");
  ds.First();
  ds.RestoreSavePoint();
  EXPECT_EQ(ds.FieldByName("CLASSIFCONTA")->AsString(), "2.1");
}

TEST_F(Ledger, BookmarksIdentifyRowsAcrossSorts) {
  ds.SetRecNo(4);
  auto bm = ds.GetBookmark();
  ds.SetIndexFieldNames("CLASSIFCONTA");
  ds.First();
  ASSERT_TRUE(ds.GotoBookmark(bm));
  EXPECT_EQ(Seq(), 4);
  ds.Delete();
  // The bookmark names the row and not its position, so once the row is gone the answer is false,
  // and no neighbouring row is taken in its place.
  EXPECT_FALSE(ds.GotoBookmark(bm));
  EXPECT_FALSE(ds.GotoBookmark(0));
  ds.EmptyDataSet();
  ds.AppendRecord({1, 1.0, "x", 1});
  EXPECT_NE(ds.GetBookmark(), bm);  // never reused after emptying
}

// ---------------------------------------------------------------------------
// fields
// ---------------------------------------------------------------------------

TEST(DataSetFields, ConversionsToTheFieldType) {
  TnClientDataSet ds;
  ds.FieldDefs().Add("I", ftInteger);
  ds.FieldDefs().Add("S", ftSmallint);
  ds.FieldDefs().Add("F", ftFloat);
  ds.FieldDefs().Add("B", ftBCD, 2);
  ds.FieldDefs().Add("D", ftDate);
  ds.FieldDefs().Add("T", ftDateTime);
  ds.FieldDefs().Add("TXT", ftString, 5);
  ds.FieldDefs().Add("L", ftBoolean);
  ds.FieldDefs().Add("M", ftMemo);
  ds.FieldDefs().Add("LG", ftLargeint);
  ds.CreateDataSet();
  // All the cases write to this one appended row, which stays open until the Post at the end.
  // Setters need the table in edit or insert state.
  ds.Append();
  struct Case {
    const char* Field;
    Variant In;
    VarType Type;
    const char* Text;
  };
  // Halves round to the even number, so 2.5 gives 2 and 3.5 gives 4. The double nearest to 1.005
  // lies slightly below it, yet two decimals must give 1,01. With a comma present the dot
  // separates thousands, so "1.234,56" is 1234,56, while a dot alone, as in "2.5", is the decimal
  // point.
  const std::vector<Case> cases = {
      {"I", Variant("42"), VarType::Int, "42"},
      {"I", Variant(" 7 "), VarType::Int, "7"},
      {"I", Variant(2.5), VarType::Int, "2"},  // rounded as the library rounds
      {"I", Variant(3.5), VarType::Int, "4"},
      {"I", Variant(""), VarType::Null, ""},
      {"I", Variant(true), VarType::Int, "1"},
      {"LG", Variant("9000000000"), VarType::Int, "9000000000"},
      {"F", Variant("1.234,56"), VarType::Float, "1234,56"},
      {"F", Variant("2.5"), VarType::Float, "2,5"},
      {"F", Variant(3), VarType::Float, "3"},
      {"F", Variant("  "), VarType::Null, ""},
      {"B", Variant(1.005), VarType::Float, "1,01"},
      {"B", Variant("2,344"), VarType::Float, "2,34"},
      {"D", Variant("05/03/2024"), VarType::Date, "05/03/2024"},
      {"D", Variant("2024-03-05 13:30:00"), VarType::Date, "05/03/2024"},  // the time is dropped
      {"D", Variant(""), VarType::Null, ""},
      {"T", Variant("2024-03-05 13:30:00"), VarType::Date, "05/03/2024 13:30:00"},
      {"TXT", Variant("abcdefgh"), VarType::String, "abcde"},
      {"TXT", Variant("açúcar!"), VarType::String, "açúca"},  // characters, not bytes
      {"TXT", Variant(12), VarType::String, "12"},
      {"TXT", Variant::Date(EncodeDate(2024, 1, 2)), VarType::String, "02/01"},
      {"L", Variant("S"), VarType::Bool, "True"},
      {"L", Variant(0), VarType::Bool, "False"},
      {"M", Variant("texto longo"), VarType::Blob, "texto longo"},
      // Values already of the field's kind: stored as they are only within
      // the field's size and range.
      {"TXT", Variant("abcde"), VarType::String, "abcde"},
      {"TXT", Variant("açúc"), VarType::String, "açúc"},  // 6 bytes, 4 characters
      {"TXT", Variant("açúcar"), VarType::String, "açúca"},
      {"I", Variant(2147483647), VarType::Int, "2147483647"},
      {"S", Variant(-32768), VarType::Int, "-32768"},
      {"B", Variant(2.344), VarType::Float, "2,34"},
      {"F", Variant(-0.5), VarType::Float, "-0,5"},
      {"I", Variant(), VarType::Null, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " <- " + c.In.AsString());
    TField* f = ds.FieldByName(c.Field);
    f->SetValue(c.In);
    EXPECT_EQ(f->Value().Type(), c.Type);
    EXPECT_EQ(f->AsString(), c.Text);
    // A value handed over (the setters' way) is stored the same.
    f->Clear();
    // Making a temporary here calls the overload that may take the value over instead of copying
    // it. That route must not skip the conversion, the cutting to size or the rounding.
    f->SetValue(Variant(c.In));
    EXPECT_EQ(f->Value().Type(), c.Type);
    EXPECT_EQ(f->AsString(), c.Text);
  }

  // Refused values are those that would lose their meaning: text that is no whole number, numbers
  // beyond 32 bits or beyond the small integer range, a day that does not exist. The text "1,5" is
  // refused for an integer field even though the number 2.5 is rounded.
  const struct { const char* Field; Variant In; } bad[] = {
      {"I", Variant("abc")}, {"I", Variant("1,5")}, {"I", Variant("3000000000")},
      {"S", Variant(40000)}, {"F", Variant("1x")},  {"D", Variant("31/02/2024")},
      {"D", Variant(true)},  {"L", Variant("talvez")},
  };
  for (auto& b : bad) {
    SCOPED_TRACE(b.Field);
    EXPECT_THROW(ds.FieldByName(b.Field)->SetValue(b.In), EConvertError);
    EXPECT_THROW(ds.FieldByName(b.Field)->SetValue(Variant(b.In)), EConvertError);
  }
  // The setter takes a 64-bit value, so 3000000000 arrives whole and can be refused. Narrowed to
  // 32 bits first, it would be stored as a negative number without notice.
  EXPECT_THROW(ds.FieldByName("I")->SetAsInteger(int64_t(3000000000)), EConvertError);
  EXPECT_THROW(ds.FieldByName("S")->SetAsInteger(-32769), EConvertError);
  EXPECT_THROW(ds.FieldByName("F")->SetAsFloat(std::nan("")), EConvertError);
  ds.Post();
}

TEST(DataSetFields, LookupByNameIsCaseInsensitive) {
  TnClientDataSet ds;
  ds.FieldDefs().Add("CodigoEmpresa", ftInteger);
  ds.CreateDataSet();
  // Pointers are compared here: both lookups must return the very field object that the table
  // holds, not another one with the same name.
  EXPECT_EQ(ds.FieldByName("CODIGOEMPRESA"), ds.Fields(0));
  EXPECT_EQ(ds.FindField("codigoempresa"), ds.Fields(0));
  // FindField answers nullptr for an unknown name, while FieldByName raises. Code that takes the
  // first way has to test the pointer before using it.
  EXPECT_EQ(ds.FindField("Outro"), nullptr);
  try {
    ds.FieldByName("Outro");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Campo 'Outro' não encontrado.");
  }
  EXPECT_THROW(ds.Fields(1), EDatabaseError);
  // A duplicated name is refused.
  TnClientDataSet dup;
  dup.FieldDefs().Add("A", ftInteger);
  dup.FieldDefs().Add("a", ftString);
  // Adding the second definition passes, and the clash is found when the table is created. "A" and
  // "a" clash because lookup ignores case and could never reach the second one.
  EXPECT_THROW(dup.CreateDataSet(), EDatabaseError);
}

TEST(DataSet, CloseKeepsFieldDefsAndReopens) {
  TnClientDataSet ds;
  ds.FieldDefs().Add("A", ftInteger);
  // No field exists yet, so the list can only be kept as text here and resolved when the table is
  // created. It also outlives Close, as the last part of the test shows.
  ds.SetIndexFieldNames("A");
  ds.CreateDataSet();
  ds.AppendRecord({2});
  ds.AppendRecord({1});
  // Close drops rows and fields but not the definitions, which is why Open can build the same
  // empty table again. Field pointers fetched before Close must be fetched anew afterwards.
  ds.Close();
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.FieldCount(), 0);
  EXPECT_EQ(ds.FieldDefs().Count(), 1);
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_THROW(ds.First(), EDatabaseError);
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.AppendRecord({5});
  ds.AppendRecord({3});
  ds.First();
  EXPECT_EQ(ds.FieldByName("A")->AsInteger(), 3);  // the index set before opening applies
  EXPECT_THROW(ds.AppendRecord({1, 2}), EDatabaseError);
}

// ---------------------------------------------------------------------------
// copies and bulk load
// ---------------------------------------------------------------------------

TEST_F(Ledger, CloneIsIndependent) {
  ds.SetIndexFieldNames("CLASSIFCONTA");
  ds.SetFilter("CODIGOEMPRESA = 1");
  ds.SetFiltered(true);
  ds.SetRecNo(2);
  // The clone takes every row and the index but not the filter, and starts at its own first row,
  // whatever the source was showing.
  std::unique_ptr<TnClientDataSet> c = ds.Clone();
  EXPECT_EQ(c->RecordCount(), 7);  // filter ignored
  EXPECT_FALSE(c->Filtered());
  EXPECT_EQ(c->GetIndexFieldNames(), "CLASSIFCONTA");
  EXPECT_EQ(c->RecNo(), 1);
  std::vector<std::string> order = Column(*c, "SEQ");
  EXPECT_EQ(order, (std::vector<std::string>{"4", "7", "5", "3", "2", "1", "6"}));
  // Changes on either side stay there.
  c->First();
  c->Edit();
  c->FieldByName("CLASSIFCONTA")->SetAsString("9");
  c->Post();
  c->AppendRecord({1, 1.0, "0", 99});
  ds.First();
  // The filter is still on, so the first visible row is 7, the lowest code of company 1, and that
  // is the row deleted. Row 4 belongs to company 2 and must still have its code "1", although the
  // clone changed its own copy to "9".
  ds.Delete();
  EXPECT_EQ(c->RecordCount(), 8);
  EXPECT_EQ(ds.TotalRecordCount(), 6);
  ds.SetFiltered(false);
  EXPECT_TRUE(ds.Locate("SEQ", 4));
  EXPECT_EQ(ds.FieldByName("CLASSIFCONTA")->AsString(), "1");
  // Natural order is kept too.
  c->SetIndexFieldNames("");
  EXPECT_EQ(Column(*c, "SEQ"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "99"}));

  TnClientDataSet copy;
  copy.FieldDefs().Add("OUTRO", ftString);
  copy.CreateDataSet();
  // CopyFrom replaces the structure as well as the rows: the field OUTRO is gone and the four
  // fields of the source take its place.
  copy.CopyFrom(*c);
  EXPECT_EQ(copy.FieldCount(), 4);
  EXPECT_EQ(copy.RecordCount(), 8);
  c->EmptyDataSet();
  EXPECT_EQ(copy.RecordCount(), 8);
}

TEST(DataSet, BulkLoadSortsOnceAndKeepsFilter) {
  TnClientDataSet ds;
  ds.FieldDefs().Add("K", ftInteger);
  ds.FieldDefs().Add("S", ftString, 10);
  ds.CreateDataSet();
  ds.SetIndexFieldNames("S;K");
  ds.SetFilter("K > 1");
  ds.SetFiltered(true);
  int posts = 0;
  ds.BeforePost = [&](TnClientDataSet*) { ++posts; };
  ds.BeginBulkLoad();
  // None of these rows goes through Post, so BeforePost stays silent. Rules that live in that
  // event are not applied to rows loaded in bulk.
  ds.BulkAppend({Variant(3), Variant("b")});
  ds.BulkAppend({Variant(1), Variant("a")});
  ds.BulkAppend({Variant(2), Variant("a")});
  ds.BulkAppend({Variant(4)});  // missing values are Null
  ds.BulkAppend({Variant("5"), Variant(7)});  // values of another kind are converted
  ds.EndBulkLoad();
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(ds.TotalRecordCount(), 5);
  EXPECT_EQ(ds.RecNo(), 1);
  // By S and then K the rows run 4 (Null comes first), 5 (text "7"), 1 and 2 (both "a"), then 3
  // ("b"). The filter hides 1.
  EXPECT_EQ(Column(ds, "K"), (std::vector<std::string>{"4", "5", "2", "3"}));
  EXPECT_TRUE(ds.Locate("K", 5));
  EXPECT_EQ(ds.FieldByName("K")->Value().Type(), VarType::Int);
  EXPECT_EQ(ds.FieldByName("S")->Value().Type(), VarType::String);
  EXPECT_THROW(ds.BulkAppend({Variant("x")}), EConvertError);
  // The conversion fails before the row is added, so a refused row leaves nothing behind, not even
  // a partly filled one.
  EXPECT_EQ(ds.TotalRecordCount(), 5);
}

// Descriptions sort as a reader expects: by base letter whatever the accent or
// case, then unaccented first, then lower case first; only identical texts are
// equal, and searching finds what sorting placed.
TEST(DataSet, TextsSortInReadingOrder) {
  // The position in this list is the whole expectation: "Aço" comes before "ACOS" as the shorter
  // word once accent and case are set aside, "Çarte" is placed as if it began with C, and the
  // underscore comes after the letters.
  const std::vector<std::string> expected = {"1.01", "1.01.01", "Aço", "ACOS", "Aços Brasil", "Auto Peças",
                                             "Autopeças", "banco", "Banco", "Bancó", "Çarte", "Caxias",
                                             "Éden", "Editora", "Zé", "zona", "_fim"};
  TnClientDataSet ds;
  ds.FieldDefs().Add("K", ftInteger);
  ds.FieldDefs().Add("S", ftString, 20);
  ds.CreateDataSet();
  std::vector<std::string> shuffled = expected;
  std::mt19937 rng(7);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  int k = 0;
  for (const auto& t : shuffled) ds.AppendRecord({Variant(++k), Variant(t)});
  ds.SetIndexFieldNames("S");
  std::vector<std::string> got = Column(ds, "S");
  EXPECT_EQ(got, expected);
  // The comparison must be strictly less, so no two different texts may count as equal. Otherwise
  // FindKey could stop at "Banco" when asked for "banco".
  for (std::size_t i = 1; i < got.size(); ++i)
    EXPECT_LT(AnsiCompareStr(got[i - 1], got[i]), 0) << got[i - 1] << " / " << got[i];
  for (const auto& t : expected) EXPECT_TRUE(ds.FindKey({Variant(t)})) << t;
  EXPECT_FALSE(ds.FindKey({Variant("aco")}));
  // Inserting into the sorted table lands in the same place a full sort gives.
  ds.AppendRecord({Variant(99), Variant("Avião")});
  got = Column(ds, "S");
  auto pos = std::find(got.begin(), got.end(), "Avião") - got.begin();
  // When the text is missing, the position equals the size and this check fails, which stops the
  // test before the neighbours are read past the end.
  ASSERT_LT(std::size_t(pos) + 1, got.size());
  EXPECT_EQ(got[std::size_t(pos) - 1], "Autopeças");
  EXPECT_EQ(got[std::size_t(pos) + 1], "banco");
  // One-case columns sort on their bytes; a column where that would differ
  // (lower case beside "_", which lies between the cases in bytes) does not.
  for (const std::vector<std::string>& caso :
       {std::vector<std::string>{"k10", "k2", "k_"}, std::vector<std::string>{"aa", "a_", "b"},
        std::vector<std::string>{"A_", "AA", "B"}}) {
    TnClientDataSet t;
    t.FieldDefs().Add("S", ftString, 10);
    t.CreateDataSet();
    // Rows go in from last to first so that the result cannot be right merely because nothing was
    // sorted.
    for (auto it = caso.rbegin(); it != caso.rend(); ++it) t.AppendRecord({Variant(*it)});
    t.SetIndexFieldNames("S");
    std::vector<std::string> ordem = Column(t, "S");
    std::vector<std::string> esperado = caso;
    std::sort(esperado.begin(), esperado.end(), [](const std::string& a, const std::string& b) { return AnsiCompareStr(a, b) < 0; });
    EXPECT_EQ(ordem, esperado);
  }
  // Filters compare texts in the same order.
  ds.SetFilter("S < 'B'");
  ds.SetFiltered(true);
  // "Avião", added above, is the sixth of the A-words. "banco" stays out because "B" is the
  // shorter text and sorts before it.
  EXPECT_EQ(Column(ds, "S").size(), 8u);  // the two codes and the six A-words
}

// Rows loaded in the index's order, or nearly so, come out in the order a
// full sort gives: ties in the order they came, an out-of-place row (first,
// last, by one field or by case and accents only) moved to its place.
TEST(DataSet, RowsNearlyInIndexOrderSortLikeAnyOther) {
  struct TCaso {
    const char* Nome;
    std::vector<std::tuple<Variant, std::string, int>> Linhas;  // C (Null allowed), S, ID
    std::vector<std::string> Ordem;                              // the IDs in index order
  };
  // In the case about case and accents, all three rows have the same base letters. "banco" and
  // "Banco" come before "Bancó" because a missing accent weighs more than case, which gives 1, 3,
  // 2. Rows 1 and 2 of the first case are fully equal and must stay in the order they were loaded.
  const std::vector<TCaso> casos = {
      {"in order, with ties",
       {{1, "a", 1}, {1, "a", 2}, {1, "b", 3}, {2, "aco", 4}, {2, "Aço", 5}, {3, "", 6}},
       {"1", "2", "3", "4", "5", "6"}},
      {"last row out of place", {{1, "a", 1}, {1, "b", 2}, {2, "a", 3}, {1, "c", 4}}, {"1", "2", "4", "3"}},
      {"first row out of place", {{9, "a", 1}, {1, "b", 2}, {2, "a", 3}, {3, "c", 4}}, {"2", "3", "4", "1"}},
      {"second field only", {{1, "b", 1}, {1, "a", 2}, {2, "a", 3}}, {"2", "1", "3"}},
      {"case and accents only", {{1, "banco", 1}, {1, "Bancó", 2}, {1, "Banco", 3}}, {"1", "3", "2"}},
      {"nulls first", {{Variant(), "z", 1}, {Variant(), "a", 2}, {0, "a", 3}}, {"2", "1", "3"}},
      {"a null after values", {{0, "a", 1}, {Variant(), "a", 2}}, {"2", "1"}},
  };
  for (const TCaso& caso : casos) {
    TnClientDataSet ds;
    ds.FieldDefs().Add("C", ftInteger);
    ds.FieldDefs().Add("S", ftString, 10);
    ds.FieldDefs().Add("ID", ftInteger);
    ds.CreateDataSet();
    ds.BeginBulkLoad();
    for (const auto& [c, t, id] : caso.Linhas) ds.BulkAppend({c, Variant(t), Variant(id)});
    ds.EndBulkLoad();
    // The index is set only after loading, so the sort meets the rows exactly in the order listed,
    // which is the situation each case describes.
    ds.SetIndexFieldNames("C;S");
    EXPECT_EQ(Column(ds, "ID"), caso.Ordem) << caso.Nome;
    // Searching finds what the order placed.
    for (const auto& [c, t, id] : caso.Linhas) EXPECT_TRUE(ds.FindKey({c, Variant(t)})) << caso.Nome << " " << id;
  }
}

// A random mix of operations checked against a plain model of the table.
TEST(DataSet, RandomOperationsMatchAModel) {
  // The fixed seed makes a failing step fail again at the same place, so the step number in the
  // message is enough to find it.
  std::mt19937 rng(12345);
  TnClientDataSet ds;
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("A", ftInteger);
  ds.FieldDefs().Add("B", ftString, 4);
  ds.CreateDataSet();
  struct Row { int Id, A; std::string B; };
  std::vector<Row> model;  // natural order
  const char* indexes[] = {"", "A", "B;A", "A;B"};
  int index = 0, nextId = 0;
  bool filtered = false;
  // Computes from the model what the table should show: rows passing the filter, in index order.
  // It is rebuilt from scratch on each call and shares no state with the table's own bookkeeping.
  auto visible = [&]() {
    std::vector<Row> v;
    for (auto& r : model)
      if (!filtered || r.A % 3 != 0) v.push_back(r);
    // All branches must return the same tuple type, so unused places are filled with constants.
    // Being equal in all rows, they never decide a comparison. With no index all keys are equal.
    auto key = [&](const Row& r) {
      switch (index) {
        case 1: return std::make_tuple(r.A, std::string(), 0);
        case 2: return std::make_tuple(0, r.B, r.A);
        case 3: return std::make_tuple(r.A, r.B, 0);
        default: return std::make_tuple(0, std::string(), 0);
      }
    };
    // The sort has to be stable because tied rows are expected in natural order. An edited row
    // that joins a group of equal keys is therefore expected at its natural place among them, not
    // at the end.
    std::stable_sort(v.begin(), v.end(), [&](const Row& x, const Row& y) { return key(x) < key(y); });
    return v;
  };
  for (int step = 0; step < 3000; ++step) {
    // Of ten draws, four append, two edit, two delete, one changes the index and one switches the
    // filter. Appending is also forced while the model has no rows.
    int op = int(rng() % 10);
    if (op < 4 || model.empty()) {
      Row r{nextId++, int(rng() % 20), std::string(1, char('a' + rng() % 5))};
      ds.AppendRecord({r.Id, r.A, r.B});
      model.push_back(r);
      // A new row hidden by the filter cannot be current, so the cursor is checked only when the
      // row is visible.
      if (!filtered || r.A % 3 != 0) {
        ASSERT_EQ(ds.FieldByName("ID")->AsInteger(), r.Id);
      }
    } else if (op < 6 && !ds.IsEmpty()) {
      ds.SetRecNo(int(rng() % ds.RecordCount()) + 1);
      int id = ds.FieldByName("ID")->AsInteger();
      ds.Edit();
      int a = int(rng() % 20);
      ds.FieldByName("A")->SetAsInteger(a);
      ds.Post();
      for (auto& r : model)
        if (r.Id == id) r.A = a;
      if (!filtered || a % 3 != 0) {
        ASSERT_EQ(ds.FieldByName("ID")->AsInteger(), id);
      }
    } else if (op < 8 && !ds.IsEmpty()) {
      int rec = int(rng() % ds.RecordCount()) + 1;
      ds.SetRecNo(rec);
      int id = ds.FieldByName("ID")->AsInteger();
      ds.Delete();
      model.erase(std::find_if(model.begin(), model.end(), [&](const Row& r) { return r.Id == id; }));
      auto v = visible();
      if (!v.empty()) {
        // After a delete the cursor keeps its position unless the last row went. Deleting row 5 of
        // 5 leaves it at 4, deleting row 2 of 5 leaves it at 2.
        int expect = std::min(rec, int(v.size()));
        ASSERT_EQ(ds.RecNo(), expect);
        ASSERT_EQ(ds.FieldByName("ID")->AsInteger(), v[std::size_t(expect - 1)].Id);
      }
    } else if (op == 8) {
      index = int(rng() % 4);
      ds.SetIndexFieldNames(indexes[index]);
    } else {
      // Draws meant to edit or delete also end up here when the filter hides every row, so the run
      // cannot stay stuck on an empty view.
      filtered = !filtered;
      // Rows whose A is not a multiple of 3.
      ds.SetFilter("not (A in (0, 3, 6, 9, 12, 15, 18))");
      ds.SetFiltered(filtered);
    }
    if (step % 50 == 0) {
      // The whole order is compared every 50 steps, and Column puts the cursor back, so the check
      // does not change what the next operation starts from.
      auto v = visible();
      ASSERT_EQ(ds.RecordCount(), int(v.size()));
      std::vector<std::string> ids = Column(ds, "ID");
      ASSERT_EQ(ids.size(), v.size());
      for (std::size_t i = 0; i < v.size(); ++i) ASSERT_EQ(ids[i], std::to_string(v[i].Id)) << "step " << step;
    }
  }
}

TEST(DataSet, LargeTableSortsAndSearches) {
  // An optimised build without the sanitizers sorts a million rows;
  // unoptimised or sanitized builds the same paths over fewer.
#if defined(NDEBUG)
  const bool rapido = !nrwtest::SanitizedBuild();
#else
  const bool rapido = false;
#endif
  const int n = rapido ? 1000000 : 200000;
  TnClientDataSet ds;
  std::mt19937 rng(7);
  nrwtest::EncherTabelaDeOrdenar(ds, n, rng);
  // The order and the searches; how long the sort takes is bench_sort's
  // (bench/README.md), not the suite's.
  ds.SetIndexFieldNames("A;B");
  ds.First();
  // Order check on a sample and searches.
  int prevA = -1;
  std::string prevB;
  for (int i = 0; i < 2000 && !ds.Eof(); ++i, ds.Next()) {
    int a = ds.FieldByName("A")->AsInteger();
    std::string b = ds.FieldByName("B")->AsString();
    // This compares B by its bytes, while the table sorts text in reading order. It holds only as
    // long as the texts that fill B come out the same under both.
    ASSERT_TRUE(a > prevA || (a == prevA && b >= prevB));
    prevA = a;
    prevB = b;
  }
  for (int k = 0; k < 1000; ++k) {
    int a = int(rng() % 1000);
    // The key gives only the first index field, so the search must stop at the first row of its
    // group. The step back proves it: the row before must have a smaller A, unless there is none
    // and Bof is raised.
    ASSERT_TRUE(ds.FindKey({a}));
    ASSERT_EQ(ds.FieldByName("A")->AsInteger(), a);
    ds.Prior();
    if (!ds.Bof()) {
      ASSERT_LT(ds.FieldByName("A")->AsInteger(), a);
    }
  }
  EXPECT_EQ(ds.RecordCount(), n);
}

}  // namespace
