// General routines: splitting, SQL and filter literals, rounding, history
// text, captions and the interval filters users type.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"

using namespace nrw;

// Splitting n separators gives n+1 pieces, empty ones included, so ";" yields two empty strings
// and "a;b;" ends with one. Empty text is the exception: it yields no elements at all, not a
// single empty one.
TEST(NutilTest, StrToStrArray) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Nutil::StrToStrArray("", ";"), V());
  EXPECT_EQ(Nutil::StrToStrArray("a;b;", ";"), V({"a", "b", ""}));
  EXPECT_EQ(Nutil::StrToStrArray("abc", ";"), V({"abc"}));
  EXPECT_EQ(Nutil::StrToStrArray(";", ";"), V({"", ""}));
  EXPECT_EQ(Nutil::StrToStrArray("000.00.0", "."), V({"000", "00", "0"}));
  // The separator is matched as a whole string, not as a set of characters; otherwise the "/" and
  // "-" inside it would cut extra empty pieces.
  EXPECT_EQ(Nutil::StrToStrArray("a/-#%*&-/b", "/-#%*&-/"), V({"a", "b"}));
}

TEST(NutilTest, ValorParaSQLIntegers) {
  for (TFieldType kind : {ftSmallint, ftInteger, ftWord, ftLargeint}) {
    EXPECT_EQ(Nutil::ValorParaSQL(42, kind), "42");
    EXPECT_EQ(Nutil::ValorParaSQL(" 7 ", kind), "7");
    // A double passes when it has no fraction; 2.5 in the bad list below is refused, not rounded.
    EXPECT_EQ(Nutil::ValorParaSQL(-3.0, kind), "-3");
    EXPECT_EQ(Nutil::ValorParaSQL(Variant(), kind), "NULL");
  }
  // Anything that is not an integer never reaches the statement.
  const Variant bad[] = {"1; drop table EMPRESA", "1 or 1=1", "", "abc", "1,5", 2.5, Variant::Date(45000)};
  // Empty text raises too, so only a null Variant becomes NULL. The date is refused although its
  // serial, 45000, is a whole number.
  for (const Variant& v : bad) EXPECT_THROW(Nutil::ValorParaSQL(v, ftInteger), EConvertError);
  try {
    Nutil::ValorParaSQL("1; drop table", ftInteger);
    // FAIL catches the case where no exception comes; without it the test would pass without
    // having compared the message.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'1; drop table' não é um valor inteiro válido.");
  }
}

TEST(NutilTest, ValorParaSQLFloatsUsePointDecimal) {
  EXPECT_EQ(Nutil::ValorParaSQL(1234.5, ftFloat), "1234.5");
  // Text is read with dots grouping thousands and a comma for decimals, while the statement needs
  // a decimal point: "1.234,56" becomes 1234.56.
  EXPECT_EQ(Nutil::ValorParaSQL("1.234,56", ftCurrency), "1234.56");
  EXPECT_EQ(Nutil::ValorParaSQL(-0.1, ftBCD), "-0.1");
  EXPECT_EQ(Nutil::ValorParaSQL(3, ftFMTBcd), "3");
  // Large values are written out in full, without an exponent.
  EXPECT_EQ(Nutil::ValorParaSQL(1e12, ftFloat), "1000000000000");
  EXPECT_THROW(Nutil::ValorParaSQL("1; drop table x", ftFloat), EConvertError);
  // NaN has no numeric literal in SQL, so it raises instead of being written as text.
  EXPECT_THROW(Nutil::ValorParaSQL(std::nan(""), ftFloat), EConvertError);
}

TEST(NutilTest, ValorParaSQLDates) {
  const TDateTime day = EncodeDate(2024, 1, 31);
  EXPECT_EQ(Nutil::ValorParaSQL(Variant::Date(day), ftDate), "'2024-01-31'");
  // For ftDate the half day (noon) is dropped; ftDateTime below keeps a time, but writes the date
  // alone at midnight.
  EXPECT_EQ(Nutil::ValorParaSQL(Variant::Date(day + 0.5), ftDate), "'2024-01-31'");
  EXPECT_EQ(Nutil::ValorParaSQL("31/01/2024", ftDate), "'2024-01-31'");
  EXPECT_EQ(Nutil::ValorParaSQL("2024-01-31", ftDate), "'2024-01-31'");
  EXPECT_EQ(Nutil::ValorParaSQL(day, ftDate), "'2024-01-31'");
  EXPECT_EQ(Nutil::ValorParaSQL(Variant::Date(day), ftDateTime), "'2024-01-31'");
  EXPECT_EQ(Nutil::ValorParaSQL(Variant::Date(day + EncodeTime(10, 30, 0, 0)), ftDateTime),
            "'2024-01-31 10:30:00'");
  // A day that does not exist raises; it is not rolled over into March.
  EXPECT_THROW(Nutil::ValorParaSQL("31/02/2024", ftDate), EConvertError);
  EXPECT_THROW(Nutil::ValorParaSQL("2024-01-31' or '1'='1", ftDate), EConvertError);
}

// Each inner quote is doubled and the whole text is wrapped in quotes, so x' or '1'='1 stays one
// string value. Empty text becomes '' and not NULL.
TEST(NutilTest, ValorParaSQLTextStaysLiteral) {
  const std::pair<const char*, const char*> cases[] = {
      {"x' or '1'='1", "'x'' or ''1''=''1'"},
      {"abc", "'abc'"},
      {"", "''"},
      {"'; drop table EMPRESA; --", "'''; drop table EMPRESA; --'"},
      {"ação", "'ação'"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(Nutil::ValorParaSQL(in, ftString), out);
    EXPECT_EQ(Nutil::ValorParaSQL(in, ftWideString), out);
  }
  EXPECT_EQ(Nutil::ValorParaSQL(12, ftString), "'12'");
  // The explicit length 3 keeps the NUL and the "b" after it in the string; built from the bare
  // literal, it would end at "a" and test nothing.
  EXPECT_THROW(Nutil::ValorParaSQL(std::string("a\0b", 3), ftString), EConvertError);
  EXPECT_EQ(Nutil::ValorParaSQL(true, ftBoolean), "1");
}

// Filter literals share the quoting and the integer check of ValorParaSQL, but dates come out as
// dd/mm/yyyy whatever form they arrive in, and null is in lower case.
TEST(NutilTest, ValorParaFiltro) {
  EXPECT_EQ(Nutil::ValorParaFiltro(5, ftSmallint), "5");
  EXPECT_EQ(Nutil::ValorParaFiltro("12", ftInteger), "12");
  EXPECT_EQ(Nutil::ValorParaFiltro(2.5, ftFloat), "2.5");
  EXPECT_EQ(Nutil::ValorParaFiltro("O'Brien", ftString), "'O''Brien'");
  EXPECT_EQ(Nutil::ValorParaFiltro(Variant::Date(EncodeDate(2024, 1, 31)), ftDate), "'31/01/2024'");
  EXPECT_EQ(Nutil::ValorParaFiltro("2024-01-31", ftDate), "'31/01/2024'");
  EXPECT_EQ(Nutil::ValorParaFiltro(Variant(), ftInteger), "null");
  EXPECT_THROW(Nutil::ValorParaFiltro("1 or 1=1", ftSmallint), EConvertError);
}

// Halves go away from zero, so -0.5 gives -1. The decimal value counts, not its binary
// approximation: 1.005 * 100 is 100.49999999999999 as a double, and rounding that directly would
// give 1.00 instead of 1.01.
TEST(NutilTest, RoundValor) {
  const std::tuple<double, int, double> cases[] = {
      {2.675, 2, 2.68}, {1.005, 2, 1.01}, {-2.675, 2, -2.68}, {2.5, 0, 3},         {-0.5, 0, -1},
      {1.23445, 4, 1.2345}, {0.1 + 0.2, 2, 0.3}, {1234567.891, 2, 1234567.89}, {1e15 + 0.5, 0, 1e15 + 1},
  };
  for (const auto& [v, d, r] : cases) EXPECT_DOUBLE_EQ(Nutil::RoundValor(v, d), r) << v << " @" << d;
}

TEST(NutilTest, ContarQtdeCharAndRepeat) {
  EXPECT_EQ(Nutil::ContarQtdeChar(".", "1.01.001", false), 2);
  EXPECT_EQ(Nutil::ContarQtdeChar(".", "", false), 0);
  EXPECT_EQ(Nutil::ContarQtdeChar("", "abc", false), 0);
  EXPECT_EQ(Nutil::ContarQtdeChar("a", "AaA", false), 1);
  // The last argument set to true ignores case, so "A" counts as "a".
  EXPECT_EQ(Nutil::ContarQtdeChar("a", "AaA", true), 3);
  EXPECT_EQ(Npqutil::RepeatChar("=", 4), "====");
  EXPECT_EQ(Npqutil::RepeatChar("=", 0), "");
}

TEST(NutilTest, MontarHist) {
  EXPECT_EQ(Nutil::MontarHist("Pagto fornecedor", "NF 123"), "Pagto fornecedor NF 123");
  EXPECT_EQ(Nutil::MontarHist("Pagto fornecedor", ""), "Pagto fornecedor");
  EXPECT_EQ(Nutil::MontarHist("", "NF 123"), "NF 123");
  // Both parts are trimmed before joining, and the single space between them appears only when
  // neither is empty.
  EXPECT_EQ(Nutil::MontarHist("  Pagto  ", "  NF  "), "Pagto NF");
  EXPECT_EQ(Nutil::MontarHist("", ""), "");
}

TEST(NutilTest, CapitalizeCaption) {
  EXPECT_EQ(Nutil::CapitalizeCaption("MARÇO / 2024"), "Março / 2024");
  EXPECT_EQ(Nutil::CapitalizeCaption("janeiro / 2024"), "Janeiro / 2024");
  EXPECT_EQ(Nutil::CapitalizeCaption("balanço patrimonial"), "Balanço Patrimonial");
  // Accented letters must change case as well, both at the start of a word and inside it.
  EXPECT_EQ(Nutil::CapitalizeCaption("ÉPOCA ÚNICA"), "Época Única");
  EXPECT_EQ(Nutil::CapitalizeCaption("  dois  espaços"), "  Dois  Espaços");
  EXPECT_EQ(Nutil::CapitalizeCaption("1º TRIMESTRE"), "1º Trimestre");
  EXPECT_EQ(Nutil::CapitalizeCaption(""), "");
}

// Commas and semicolons separate entries; "-" or ".." makes a range. In "-5--3" the first "-" is a
// sign, the second marks the range and the third is the sign of 3.
TEST(FilterIntervalTest, NumericCodesAndRanges) {
  const std::pair<const char*, const char*> cases[] = {
      {"1,3-5,8", "(F = 1 or F between 3 and 5 or F = 8)"},
      {"1;3..5", "(F = 1 or F between 3 and 5)"},
      {" 1 , 3 - 5 ", "(F = 1 or F between 3 and 5)"},
      {"7", "(F = 7)"},
      {"5-3", "(F between 3 and 5)"},        // reversed range put in order
      {"1,,2;", "(F = 1 or F = 2)"},         // empty entries ignored
      {"-5", "(F = -5)"},                    // a leading "-" is a sign
      {"-5--3", "(F between -5 and -3)"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Nutilinclusao::FilterInterval({"F"}, in, {1}, false, 0), out) << in;
}

TEST(FilterIntervalTest, AppendFlagSeveralFieldsAndEmpty) {
  // With the flag set, the condition starts with " and " so it can follow an existing where
  // clause. The outer parentheses keep its "or" terms from escaping that "and".
  EXPECT_EQ(Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, "1-3", {1}, true, 1),
            " and (E.CODIGOEMPRESA between 1 and 3)");
  // Every field is tested against the whole list, and a match in either one is enough.
  EXPECT_EQ(Nutilinclusao::FilterInterval({"A", "B"}, "1,2", {1, 1}, false, 0),
            "((A = 1 or A = 2) or (B = 1 or B = 2))");
  // A list without entries gives no text even with the flag set, so no dangling "and" is left in
  // the statement.
  EXPECT_EQ(Nutilinclusao::FilterInterval({"A"}, "", {1}, true, 0), "");
  EXPECT_EQ(Nutilinclusao::FilterInterval({"A"}, "  ", {1}, true, 0), "");
  EXPECT_EQ(Nutilinclusao::FilterInterval({"A"}, " ; , ", {1}, true, 0), "");
}

TEST(FilterIntervalTest, TextIsQuoted) {
  // A text range takes in everything that starts with its upper bound: "Carlos" sorts after "C",
  // so T <= 'C' alone would lose it, and the substr comparison brings it back.
  EXPECT_EQ(Nutilinclusao::FilterInterval({"T"}, "A-C,X", {2}, false, 0),
            "((T >= 'A' and (T <= 'C' or substr(T, 1, 1) = 'C')) or T = 'X')");
  EXPECT_EQ(Nutilinclusao::FilterInterval({"T"}, "O'Brien", {2}, false, 0), "(T = 'O''Brien')");
  EXPECT_EQ(Nutilinclusao::FilterInterval({"T"}, "x' or '1'='1", {2}, false, 0), "(T = 'x'' or ''1''=''1')");
}

TEST(FilterIntervalTest, BadNumericEntriesRaiseNamingTheEntry) {
  const char* bad[] = {"1,abc", "1; drop table EMPRESA", "1 or 1=1", "3-", "-", "1-x", "1.5", "1..", "2--"};
  // One bad entry rejects the whole list, as in "1,abc". Ranges need both ends, and "2--" fails
  // because its upper end is only a sign.
  for (const char* s : bad) EXPECT_THROW(Nutilinclusao::FilterInterval({"F"}, s, {1}, true, 0), EConvertError) << s;
  try {
    Nutilinclusao::FilterInterval({"F"}, "1, 2x ,3", {1}, false, 0);
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the faulty entry trimmed, so users can find it in a long list.
    EXPECT_NE(e.Message.find("'2x'"), std::string::npos) << e.Message;
  }
}
