// Run-time routines: Brazilian number and date formatting, conversions and
// their messages, UTF-8 text helpers.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/core/exception.h"
#include "host/core/rtl.h"

using namespace nrw;

namespace {

// The message of the EConvertError `f` raises ("" when it raises nothing).
template <class F> std::string ConvertMessage(F f) {
  // Only EConvertError is caught, so another exception type escapes into the test framework and
  // fails the test. Comparing the result with a non-empty message therefore proves both that the
  // call raised and that its wording is right.
  try {
    f();
  } catch (const EConvertError& e) {
    return e.Message;
  }
  return "";
}

// One row of a table-driven test: FormatFloat(mask, value) must give expected. The pointers refer
// to string literals, so rows need no ownership.
struct FloatCase {
  const char* mask;
  double value;
  const char* expected;
};

}  // namespace

// A mask writes "," for grouping and "." for the decimal point, while the output swaps them.
// Sections are split by ";": the first serves positive values and zero, the second negatives,
// which then lose their minus because the section brings its own mark, so -1500 gives "1.500,00D".
// With a single section the minus goes before everything, literals included: "-(5,00)".
TEST(FormatFloatTest, ReportMasks) {
  const FloatCase cases[] = {
      {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"#,##0.00", 0, "0,00"},
      {"#,##0.00", 0.5, "0,50"},
      {"#,##0.00", 999.995, "1.000,00"},
      {"#,##0.00", -1234.5, "-1.234,50"},
      {"#,##0.00", 123, "123,00"},
      {"##,###,##0.00", 1234.5, "1.234,50"},
      {"##,###,##0.00", 1e12, "1.000.000.000.000,00"},
      {"##,###,##0.00", 123456789012.34, "123.456.789.012,34"},
      {"##,###,##0.00", -987654321.5, "-987.654.321,50"},
      {"#,##0.00D;#,##0.00C", 10.5, "10,50D"},
      {"#,##0.00D;#,##0.00C", -10.5, "10,50C"},
      {"#,##0.00D;#,##0.00C", 0, "0,00D"},
      {"#,##0.00C;#,##0.00D", 1500, "1.500,00C"},
      {"#,##0.00C;#,##0.00D", -1500, "1.500,00D"},
      {"##,###,##0.00;(##,###,##0.00)", 1234.5, "1.234,50"},
      {"##,###,##0.00;(##,###,##0.00)", -1234.5, "(1.234,50)"},
      {"##,###,##0.00%;(##,###,##0.00)%", 12.345, "12,35%"},
      {"##,###,##0.00%;(##,###,##0.00)%", -12.345, "(12,35)%"},
      {"#,##0.00;(#,##0.00", -5, "(5,00"},
      {"#,##0.00;(#,##0.00", 5, "5,00"},
      {"(#,##0.00)", 5, "(5,00)"},
      {"(#,##0.00)", -5, "-(5,00)"},
      {"##,###,##0", 1234567.5, "1.234.568"},
      {"##,###,##0", 0, "0"},
      {"0000", 12, "0012"},
      {"0000", 12345, "12345"},
      {"0000000000", 123, "0000000123"},
      {"#", 0, ""},
      {"#", 12.5, "13"},
      {"#", -7, "-7"},
      {"0.00", 3, "3,00"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
  };
  // All rows fail on the same source line, so the trace names the mask and value that were
  // running.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " with " + std::to_string(c.value));
    EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected);
  }
}

// The rounding looks at the shortest decimal text, not at the stored binary value: 1.005 has 5 as
// its third decimal and becomes "1,01", while 0.004999 has 4 there and stays "0,00".
TEST(FormatFloatTest, RoundsHalfAwayOnTheDecimalTheUserSees) {
  // Binary doubles slightly below the half (1.005 is 1.00499999...) must still round up.
  const FloatCase cases[] = {
      {"0.00", 1.005, "1,01"},    {"0.00", 2.675, "2,68"},      {"0.00", 1.015, "1,02"},
      {"0.00", -1.005, "-1,01"},  {"#,##0.00", 0.125, "0,13"},  {"#,##0.00", 1234.565, "1.234,57"},
      {"0.00", 0.004999, "0,00"}, {"#,##0.00", 0.005, "0,01"},  {"0", 0.5, "1"},
      {"0", 1.5, "2"},            {"0.0", 0.05, "0,1"},         {"0.00", 99.995, "100,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " with " + std::to_string(c.value));
    EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected);
  }
}

namespace {
// The text "0.00..." (d decimals) gives: the shortest decimal text of the
// value, rounded half away from zero on its digits.
std::string ShortestRounded(double v, int d) {
  // Large enough for every finite double in fixed notation: the largest has 309 integer digits and
  // the smallest need about 326 characters.
  char buf[400];
  // Without a precision, to_chars writes the fewest digits that read back as the same double,
  // which gives the text the rounding is defined on. The sign is left out here and added at the
  // end.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  std::string t(buf, r.ptr);
  const std::size_t ponto = t.find('.');
  std::string inteira = ponto == std::string::npos ? t : t.substr(0, ponto);
  std::string fracao = ponto == std::string::npos ? "" : t.substr(ponto + 1);
  // Must be decided before the resize below drops the digit. The first dropped digit is enough for
  // half away from zero: for 1.005 with d = 2 the fraction is "005" and its digit 2 is '5', so it
  // rounds up. The size check keeps the index inside the text.
  const bool sobe = int(fracao.size()) > d && fracao[std::size_t(d)] >= '5';
  // Cuts a long fraction and pads a short one: with d = 2, "005" becomes "00" and "5" becomes
  // "50".
  fracao.resize(std::size_t(d), '0');
  std::string digitos = inteira + fracao;
  // The carry runs over integer and fraction digits joined together, so it can cross the decimal
  // point. For 99.995 with d = 2, "9999" turns into "0000", no digit is left to raise, and a
  // leading '1' gives "10000", that is "100,00".
  if (sobe) {
    std::size_t i = digitos.size();
    while (i > 0 && digitos[i - 1] == '9') digitos[--i] = '0';
    if (i > 0) ++digitos[i - 1];
    else digitos.insert(digitos.begin(), '1');
  }
  // Split by counting d digits from the right, since the carry may have added a digit on the left.
  std::string texto = digitos.substr(0, digitos.size() - std::size_t(d));
  // When every digit is zero the search returns npos, and the min turns that into the whole
  // length. The text then becomes empty and the next line puts back a single "0".
  texto.erase(0, std::min(texto.find_first_not_of('0'), texto.size()));
  if (texto.empty()) texto = "0";
  if (d > 0) texto += "," + digitos.substr(digitos.size() - std::size_t(d));
  // Tested on the rounded digits, so -0.001 with two decimals gets no minus sign.
  const bool zero = digitos.find_first_not_of('0') == std::string::npos;
  return (v < 0 && !zero ? "-" : "") + texto;
}
}  // namespace

// Compares FormatFloat with ShortestRounded, an independent and simpler computation of the same
// rule, over many generated values. A change to the rounding rule has to be made in both.
TEST(FormatFloatTest, AmountsRoundAsTheirShortestTextAtEveryMagnitude) {
  // Decimal amounts, the halves between them and their binary neighbours,
  // from cents to past ten billion, with 0 to 5 decimals.
  const char* const masks[] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000"};
  // Hand-picked edges: both zeros, halves that binary cannot store exactly, carries that lengthen
  // the number (9999999999.995 becomes 10000000000,00), and 5e-324, the smallest positive double.
  std::vector<double> values = {0.0, -0.0, 1.005, 2.675, 0.125, 99.995, 9999999999.995, 9999999999.994,
                                1e10, -1e10, 1e10 + 0.005, 12345678.905, 0.0005, 4.35, 1e-7, 5e-324};
  // The fixed seed makes each run produce the same values, so a failure can be reproduced. The
  // generator relies on unsigned 64-bit arithmetic wrapping around, which the language defines.
  uint64_t semente = 12345;
  auto sorteio = [&] { return semente = semente * 6364136223846793005ull + 1442695040888963407ull; };
  const double escalas[] = {1, 1e2, 1e4, 1e6, 1e8, 1e9, 1e10, 1e11};
  for (int i = 0; i < 20000; ++i) {
    const double escala = escalas[sorteio() % 8];
    // The shift keeps the top 53 bits, as many as a double holds exactly, and dividing by 2^53
    // gives a fraction from 0 up to but not including 1.
    const double centesimos = double(sorteio() >> 11) / double(1ull << 53) * escala * 1000;
    const double meio = std::floor(centesimos) / 1000 + double(sorteio() % 2) * 0.0005;
    // The neighbours are the closest doubles toward zero and away from it. They check that a value
    // just under a half is not mistaken for it: its shortest text has a 4 followed by nines where
    // the half has a 5, so it must round down.
    for (double v : {meio, std::nextafter(meio, 0.0), std::nextafter(meio, 1e300),
                     double(sorteio() >> 11) / double(1ull << 53) * escala}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  // Stops the comparisons after ten failures, so that one broken rule does not flood the output
  // with a message for each value.
  int falhas = 0;
  // d is both the number of decimals and the index into masks, so masks[d] has to keep exactly d
  // decimal places.
  for (double v : values)
    for (int d = 0; d <= 5 && falhas < 10; ++d) {
      const std::string esperado = ShortestRounded(v, d), obtido = FormatFloat(masks[d], v);
      if (obtido != esperado) {
        ++falhas;
        ADD_FAILURE() << masks[d] << " with " << testing::PrintToString(v) << ": " << obtido
                      << " instead of " << esperado;
      }
    }
}

// Sign and section are chosen after rounding: -0.001 becomes zero first, so it takes the "D"
// section for positives rather than the "C" one.
TEST(FormatFloatTest, NegativeThatRoundsToZeroHasNoSign) {
  EXPECT_EQ(FormatFloat("0.00", -0.001), "0,00");
  EXPECT_EQ(FormatFloat("#,##0.00", -0.004), "0,00");
  EXPECT_EQ(FormatFloat("#,##0.00D;#,##0.00C", -0.001), "0,00D");
  EXPECT_EQ(FormatFloat("##,###,##0.00;(##,###,##0.00)", -0.001), "0,00");
  EXPECT_EQ(FormatFloat("0.00", -0.0), "0,00");
}

// The third section serves values that are zero after rounding, so 0.001 with two decimals prints
// "nada". A "#" decimal disappears when it has nothing to show, and the comma goes with it ("0.##"
// turns 1 into "1"). Literals between placeholders keep their place while digits fill in from the
// right: 1234 in "00-00" is "12-34". Integer digits are printed even if the mask has no place for
// them, as ".00" shows.
TEST(FormatFloatTest, SectionsAndLiterals) {
  const FloatCase cases[] = {
      {"#,##0.00;-#,##0.00;zero", 0, "zero"},
      {"#,##0.00;-#,##0.00;'nada'", 0.001, "nada"},
      {"#,##0.00;;", 0, "0,00"},                   // empty third section: the first
      {"#,##0.00;", -2, "-2,00"},                  // empty second section: the first with "-"
      {"'R$ '#,##0.00", 1234.5, "R$ 1.234,50"},
      {"\"Total: \"0", 7, "Total: 7"},
      {"'0.0;#'0", 5, "0.0;#5"},                   // quoted placeholders are literal
      {".00", 12.5, "12,50"},
      {"0.##", 1, "1"},
      {"0.##", 1.5, "1,5"},
      {"0.0#", 1.456, "1,46"},
      {"00-00", 1234, "12-34"},
      {"abc", 5, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " with " + std::to_string(c.value));
    EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected);
  }
}

// The mask is ignored for NaN and infinities. The length 301 checked for 1e300 is a 1 followed by
// 300 zeros.
TEST(FormatFloatTest, NonFiniteValuesNeverCrash) {
  EXPECT_EQ(FormatFloat("#,##0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("#,##0.00", std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatFloat("#,##0.00", -std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
  // Extremes format without overflow.
  EXPECT_EQ(FormatFloat("0", 1e300).size(), 301u);
  EXPECT_EQ(FormatFloat("0.00", 5e-324), "0,00");
}

TEST(FloatToStrTest, ShortestWithCommaDecimal) {
  const std::pair<double, const char*> cases[] = {
      {1234.5, "1234,5"}, {0.1, "0,1"},       {3, "3"},           {-2.5, "-2,5"},
      {0, "0"},           {0.1 + 0.2, "0,3"}, {1e14, "100000000000000"}, {1e15, "1E15"},
      {0.00001, "0,00001"}, {1.5e-7, "1,5E-7"}, {123456789.125, "123456789,125"},
      {1.0 / 3, "0,333333333333333"},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(FloatToStr(v), expected) << v;
}

TEST(FormatTest, Directives) {
  EXPECT_EQ(Format("%s-%d", {"abc", 42}), "abc-42");
  EXPECT_EQ(Format("%n", {1234567.891}), "1.234.567,89");
  EXPECT_EQ(Format("%n", {-0.001}), "0,00");
  EXPECT_EQ(Format("%f|%.3f|%.0f", {3.14159, 2.5, 2.5}), "3,14|2,500|3");
  // A negative that fits 32 bits prints as eight hexadecimal digits, not sixteen.
  EXPECT_EQ(Format("%x|%x", {255, -1}), "FF|FFFFFFFF");
  // Width counts characters, not bytes: "çã" takes four bytes in UTF-8 but still gets four blanks
  // to fill six places.
  EXPECT_EQ(Format("[%5d][%-5d][%-6s][%6s]", {7, 7, "ab", "çã"}), "[    7][7    ][ab    ][    çã]");
  EXPECT_EQ(Format("100%%", {}), "100%");
  // For an integer the precision is a minimum digit count, filled with zeros.
  EXPECT_EQ(Format("%.4d", {12}), "0012");
  // "0:" picks the argument by its position, so one argument can be used more than once.
  EXPECT_EQ(Format("a%0:sb%0:s", {"x"}), "axbx");
  EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
  EXPECT_EQ(Format("%d", {"15"}), "15");
}

TEST(FormatTest, BadFormatsRaise) {
  EXPECT_THROW(Format("%d %d", {1}), EConvertError);      // missing argument
  EXPECT_THROW(Format("%d", {"abc"}), EConvertError);      // text for a number
  EXPECT_THROW(Format("%d", {1.5}), EConvertError);        // fraction for an integer
  EXPECT_THROW(Format("%q", {1}), EConvertError);          // unknown directive
  EXPECT_THROW(Format("abc%", {}), EConvertError);         // dangling "%"
}

// Blanks around the number are accepted, blanks inside it are not, and "$" introduces hexadecimal.
TEST(ConversionTest, StrToInt) {
  EXPECT_EQ(StrToInt(" 42 "), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt("+7"), 7);
  EXPECT_EQ(StrToInt("$FF"), 255);
  // Both ends of the 64-bit range must parse exactly. One more than the maximum raises, as checked
  // below, rather than wrapping.
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  const char* bad[] = {"", "  ", "abc", "1.5", "12a", "1 2", "--1", "2147483648", "-"};
  for (const char* s : bad) {
    SCOPED_TRACE(s);
    // The message quotes the input untouched, so the two-blank case must show both blanks although
    // parsing ignores them. 2147483648 is in the list because it is one past the 32-bit maximum.
    EXPECT_EQ(ConvertMessage([&] { StrToInt(s); }), "'" + std::string(s) + "' não é um valor inteiro válido.");
  }
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", 5), 5);
  EXPECT_EQ(StrToIntDef(" 9", 5), 9);
  int out = 0;
  EXPECT_FALSE(TryStrToInt("1e3", out));
  EXPECT_TRUE(TryStrToInt("-2147483648", out));
  EXPECT_EQ(out, INT32_MIN);
}

// When both separators appear, the last one is the decimal mark: "1.234,56" and "1,234.56" are the
// same number. A repeated dot means grouping, so "1.234.567" is a whole number, and groups must
// have three digits, which rules out "12.34.5" and "1.23,4.5".
TEST(ConversionTest, StrToFloat) {
  const std::pair<const char*, double> good[] = {
      {"1.234,56", 1234.56}, {"1234,56", 1234.56}, {"1234.56", 1234.56}, {"-3", -3},
      {" 0,5 ", 0.5},        {"1.234.567", 1234567}, {"1,234.56", 1234.56}, {",5", 0.5},
      {"1,5E3", 1500},       {"+2", 2},
  };
  for (const auto& [s, v] : good) EXPECT_DOUBLE_EQ(StrToFloat(s), v) << s;
  const char* bad[] = {"", "x", "1,2,3", "1.23,4.5", "12.34.5", "1..2", "nan", "inf", "1e", "1 000", "1.2345,6", "-"};
  for (const char* s : bad) {
    SCOPED_TRACE(s);
    EXPECT_EQ(ConvertMessage([&] { StrToFloat(s); }),
              "'" + std::string(s) + "' não é um valor de ponto flutuante válido.");
  }
  EXPECT_EQ(StrToFloatDef("?", 1.5), 1.5);
  EXPECT_THROW(StrToFloat("1e999"), EConvertError);  // overflow is no number either
}

// Case is ignored for accented letters too ("NÃO"), and surrounding blanks are dropped. Empty text
// raises instead of counting as false.
TEST(ConversionTest, StrToBool) {
  for (const char* s : {"1", "True", "TRUE", "true", "S", "s", "Sim", "SIM", " sim "}) EXPECT_TRUE(StrToBool(s)) << s;
  for (const char* s : {"0", "False", "false", "N", "n", "Não", "NÃO", "não"}) EXPECT_FALSE(StrToBool(s)) << s;
  EXPECT_EQ(ConvertMessage([] { StrToBool("talvez"); }), "'talvez' não é um valor booleano válido.");
  EXPECT_THROW(StrToBool(""), EConvertError);
}

// The second argument is a minimum width: shorter results get leading zeros, longer ones are never
// cut.
TEST(ConversionTest, IntToHexAndIntToStr) {
  EXPECT_EQ(IntToHex(0, 8), "00000000");
  EXPECT_EQ(IntToHex(-1, 8), "FFFFFFFF");
  EXPECT_EQ(IntToHex(-2, 8), "FFFFFFFE");
  EXPECT_EQ(IntToHex(255, 2), "FF");
  EXPECT_EQ(IntToHex(255, 1), "FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 4), "ABCDEF");
  // Nine digits show that values beyond 32 bits keep their upper part, even though -1 is printed
  // as a 32-bit pattern.
  EXPECT_EQ(IntToHex(0x100000000LL, 8), "100000000");
  EXPECT_EQ(IntToStr(-9), "-9");
}

// Round sends exact halves to the even neighbour, so 2.5 gives 2, unlike FormatFloat and
// RoundHalfAway, which give 3. The two rules must not be swapped in calculations.
TEST(RoundingTest, BankersRound) {
  const std::pair<double, int64_t> cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {0.5, 0},
                                              {1.5, 2},   {2.4, 2},   {2.6, 3},   {-2.6, -3}, {0, 0}};
  for (const auto& [v, r] : cases) EXPECT_EQ(Round(v), r) << v;
  // NaN and values outside the 64-bit range have no integer result, so they raise instead of
  // returning an arbitrary number.
  EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  EXPECT_THROW(Round(1e30), EConvertError);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_THROW(Trunc(1e30), EConvertError);
}

// Rounds on decimal digits as FormatFloat does, but returns a double. 2.675 is stored slightly
// below its half and must still become 2.68.
TEST(RoundingTest, RoundHalfAway) {
  EXPECT_DOUBLE_EQ(RoundHalfAway(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(RoundHalfAway(1.005, 2), 1.01);
  EXPECT_DOUBLE_EQ(RoundHalfAway(-1.005, 2), -1.01);
  EXPECT_DOUBLE_EQ(RoundHalfAway(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(RoundHalfAway(-2.5, 0), -3);
  EXPECT_DOUBLE_EQ(RoundHalfAway(1.23456, 4), 1.2346);
  // Negative places round to the left of the decimal point: -2 means hundreds, and 1250 is exactly
  // halfway between 1200 and 1300.
  EXPECT_DOUBLE_EQ(RoundHalfAway(1250, -2), 1300);
  EXPECT_DOUBLE_EQ(RoundHalfAway(0.1 + 0.2, 2), 0.3);
  // NaN passes through here, whereas Round raises on it.
  EXPECT_TRUE(std::isnan(RoundHalfAway(std::nan(""), 2)));
  // A value already whole in its decimals comes back as the very same
  // double; a text rounds half away from zero on its decimal digits; a
  // negative zero comes back as zero.
  for (double v : {1234.56, -98765.43, 0.07, 4503599627370.49, 1e20})
    EXPECT_EQ(RoundHalfAway(v, 2), v) << v;
  EXPECT_EQ(RoundHalfAway(0.285, 2), 0.29);
  EXPECT_EQ(RoundHalfAway(-0.285, 2), -0.29);
  EXPECT_EQ(RoundHalfAway(12.3449, 3), 12.345);
  // The sign bit is read directly because -0.0 == 0.0 is true, so an equality check would miss a
  // negative zero.
  EXPECT_FALSE(std::signbit(RoundHalfAway(-0.0, 2)));
}

// ---- dates -----------------------------------------------------------------

TEST(DateTest, EncodeDecode) {
  // A date is a count of days from 30/12/1899, which is day 0; the fraction holds the time of day.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2024, 1, 1), 45292);
  int y, m, d;
  // The .75 is 18:00 and must not affect the date.
  DecodeDate(45292.75, y, m, d);
  // Packs the three parts into one number, so a failure shows the whole date: 2024, 1, 1 becomes
  // 20240101.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240101);
  int h, n, s, ms;
  // Most times have no exact binary fraction of a day, so decoding has to land on the nearest
  // millisecond; plain truncation could return 249 instead of 250.
  DecodeTime(EncodeTime(13, 45, 30, 250), h, n, s, ms);
  EXPECT_EQ(std::vector<int>({h, n, s, ms}), std::vector<int>({13, 45, 30, 250}));
  EXPECT_TRUE(IsValidDate(2024, 2, 29));
  EXPECT_FALSE(IsValidDate(2023, 2, 29));
  // Century years are leap years only when divisible by 400, so 1900 is not and 2000 is.
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), EConvertError);
  EXPECT_THROW(DecodeDate(1e12, y, m, d), EConvertError);
}

// The value is about a microsecond short of midnight, under half a millisecond, so it rounds to
// 0:00 of the next day. DateTimeToStr leaves out a midnight time, hence the bare date.
TEST(DateTest, TimeRoundsToTheMillisecond) {
  // Almost midnight carries into the next day instead of showing 24:00:00.
  TDateTime almost = EncodeDate(2024, 3, 31) + 0.99999999999;
  EXPECT_EQ(DateTimeToStr(almost), "01/04/2024");
}

// A day missing from the target month becomes that month's last day, and the move can cross years
// both ways: 13 months before January 2024 is December 2022.
TEST(DateTest, IncMonthClampsTheDay) {
  EXPECT_EQ(DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1)), "29/02/2024");
  EXPECT_EQ(DateToStr(IncMonth(EncodeDate(2023, 1, 31), 1)), "28/02/2023");
  EXPECT_EQ(DateToStr(IncMonth(EncodeDate(2024, 3, 31), -1)), "29/02/2024");
  EXPECT_EQ(DateToStr(IncMonth(EncodeDate(2024, 1, 15), -13)), "15/12/2022");
  EXPECT_EQ(DateToStr(IncMonth(EncodeDate(2024, 12, 31), 2)), "28/02/2025");
  // The time of day is kept.
  EXPECT_EQ(DateTimeToStr(IncMonth(EncodeDate(2024, 5, 31) + EncodeTime(10, 0, 0, 0), 1)), "30/06/2024 10:00:00");
}

TEST(DateTest, MonthBoundsAndParts) {
  TDateTime d = EncodeDate(2024, 2, 10) + EncodeTime(8, 0, 0, 0);
  EXPECT_EQ(StartOfTheMonth(d), EncodeDate(2024, 2, 1));
  // The end of the month is its last millisecond, still below the first instant of the next month.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", EndOfTheMonth(d)), "29/02/2024 23:59:59.999");
  EXPECT_LT(EndOfTheMonth(d), EncodeDate(2024, 3, 1));
  EXPECT_EQ(DateOf(d), EncodeDate(2024, 2, 10));
  EXPECT_EQ(YearOf(d), 2024);
  EXPECT_EQ(MonthOf(d), 2);
  EXPECT_EQ(DayOf(d), 10);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  // Days run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);   // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 9)), 7);   // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
}

// Tokens ignore case; a single letter prints without a leading zero, and names come out in
// Portuguese. An "am/pm" token switches "hh" to the 12-hour clock, so 14 prints as 02.
TEST(DateTest, FormatDateTimeTokens) {
  const TDateTime d = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  const std::pair<const char*, const char*> cases[] = {
      {"dd/mm/yyyy", "05/03/2024"},
      {"DD/MM/YYYY", "05/03/2024"},
      {"d/m/yy", "5/3/24"},
      {"ddd dddd", "ter terça-feira"},
      {"mmm mmmm", "mar março"},
      {"hh:nn:ss", "14:07:09"},
      {"h:n:s", "14:7:9"},
      {"hh:mm", "14:07"},                 // "mm" after an hour means minutes
      {"hh:mm dd/mm", "14:07 05/03"},     // ...but only right after it
      {"mm/yyyy", "03/2024"},
      {"'dia' dd 'de' mmmm", "dia 05 de março"},
      {"\"ano\" yyyy", "ano 2024"},
      {"dd-mm-yyyy", "05-03-2024"},
      {"yyyymmdd", "20240305"},
      {"zzz", "045"},
      {"hh:nn am/pm", "02:07 pm"},
      {"", ""},
  };
  for (const auto& [mask, expected] : cases) EXPECT_EQ(FormatDateTime(mask, d), expected) << mask;
  EXPECT_EQ(FormatDateTime("dddd ddd", EncodeDate(2024, 3, 9)), "sábado sáb");
  EXPECT_EQ(FormatDateTime("dddd", EncodeDate(2024, 3, 3)), "domingo");
  EXPECT_EQ(FormatDateTime("mmmm mmm", EncodeDate(2024, 12, 1)), "dezembro dez");
  EXPECT_EQ(FormatDateTime("mmmm", EncodeDate(2024, 1, 1)), "janeiro");
}

TEST(DateTest, ToStrAndIso) {
  const TDateTime day = EncodeDate(2024, 7, 4);
  EXPECT_EQ(DateToStr(day), "04/07/2024");
  EXPECT_EQ(DateTimeToStr(day), "04/07/2024");
  EXPECT_EQ(DateTimeToStr(day + EncodeTime(9, 5, 0, 0)), "04/07/2024 09:05:00");
  // Half a day is added to show that the ISO date drops the time.
  EXPECT_EQ(DateToISO(day + 0.5), "2024-07-04");
  EXPECT_EQ(DateTimeToISO(day + EncodeTime(23, 0, 1, 0)), "2024-07-04 23:00:01");
  TDateTime out = 0;
  // The time is optional, may follow a "T" or a blank, and may carry milliseconds. Brazilian order
  // and impossible dates return false instead of raising.
  EXPECT_TRUE(TryISOToDateTime("2024-07-04", out));
  EXPECT_EQ(out, day);
  EXPECT_TRUE(TryISOToDateTime("2024-07-04T09:05:00", out));
  EXPECT_EQ(DateTimeToStr(out), "04/07/2024 09:05:00");
  EXPECT_TRUE(TryISOToDateTime("2024-07-04 09:05:00.500", out));
  EXPECT_EQ(FormatDateTime("zzz", out), "500");
  EXPECT_FALSE(TryISOToDateTime("04/07/2024", out));
  EXPECT_FALSE(TryISOToDateTime("2024-02-30", out));
}

// Two-digit years up to 49 belong to the 2000s and from 50 on to the 1900s. ISO dates and texts
// with a time are refused here, although StrToDateTime accepts both.
TEST(DateTest, StrToDate) {
  const std::pair<const char*, const char*> good[] = {
      {"05/03/2024", "05/03/2024"}, {"5/3/2024", "05/03/2024"}, {"05/03/24", "05/03/2024"},
      {"05/03/49", "05/03/2049"},   {"05/03/50", "05/03/1950"}, {"05/03/99", "05/03/1999"},
      {" 29/02/2024 ", "29/02/2024"},
  };
  for (const auto& [s, expected] : good) EXPECT_EQ(DateToStr(StrToDate(s)), expected) << s;
  const char* bad[] = {"", "31/02/2024", "32/01/2024", "01/13/2024", "2024-01-01", "01/01", "aa/bb/cccc",
                       "01/01/2024 10:00", "1/1/-24", "01//2024"};
  for (const char* s : bad) {
    SCOPED_TRACE(s);
    EXPECT_EQ(ConvertMessage([&] { StrToDate(s); }), "'" + std::string(s) + "' não é uma data válida.");
  }
  EXPECT_EQ(StrToDateDef("31/02/2024", 7), 7);
  EXPECT_EQ(StrToDateDef("01/01/2024", 7), EncodeDate(2024, 1, 1));
}

// Accepts Brazilian and ISO order. Missing seconds count as zero and a missing time as midnight.
TEST(DateTest, StrToDateTime) {
  const std::pair<const char*, const char*> good[] = {
      {"05/03/2024", "05/03/2024"},
      {"05/03/2024 14:07:09", "05/03/2024 14:07:09"},
      {"05/03/2024 14:07", "05/03/2024 14:07:00"},
      {"2024-03-05", "05/03/2024"},
      {"2024-03-05 14:07:09", "05/03/2024 14:07:09"},
      {"2024-03-05T14:07:09", "05/03/2024 14:07:09"},
  };
  for (const auto& [s, expected] : good) EXPECT_EQ(DateTimeToStr(StrToDateTime(s)), expected) << s;
  TDateTime out;
  // An hour out of range or leftover characters reject the whole text; the valid date part is not
  // returned alone.
  EXPECT_FALSE(TryStrToDateTime("05/03/2024 25:00", out));
  EXPECT_FALSE(TryStrToDateTime("05/03/2024x", out));
  EXPECT_FALSE(TryStrToDateTime("", out));
  EXPECT_THROW(StrToDateTime("ontem"), EConvertError);
}

// ---- text --------------------------------------------------------------------

TEST(TextTest, TrimAndCase) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(UpperCase("ação"), "AçãO");  // ASCII only
  EXPECT_EQ(AnsiUpperCase("ação à é ê í ó ô õ ú ü ç"), "AÇÃO À É Ê Í Ó Ô Õ Ú Ü Ç");
  EXPECT_EQ(AnsiLowerCase("AÇÃO À É Ê Í Ó Ô Õ Ú Ü Ç"), "ação à é ê í ó ô õ ú ü ç");
  EXPECT_EQ(AnsiUpperCase("á â"), "Á Â");
  EXPECT_EQ(AnsiUpperCase("x\xff"), "X\xff");  // a malformed byte passes through
  EXPECT_TRUE(AnsiSameText("Ação", "AÇÃO"));
  // Case is ignored but accents are not: "c" and "ç" stay different letters.
  EXPECT_FALSE(AnsiSameText("Acao", "AÇÃO"));
  EXPECT_TRUE(SameText("abc", "ABC"));
  // Case must be folded before comparing: by raw bytes 'a' (97) comes after 'A' (65) and the
  // result would be positive.
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_EQ(CompareText("Ab", "aB"), 0);
  // The prefix comes first and the full text second.
  EXPECT_TRUE(StartsText("sÃo", "São Paulo"));
  EXPECT_FALSE(StartsText("Paulo", "São"));
}

TEST(TextTest, CharacterCounting) {
  // Lengths and positions count characters: "ação" has four characters in six bytes. Positions
  // start at 1, so Pos can use 0 for not found.
  EXPECT_EQ(Utf8Length("ação"), 4);
  EXPECT_EQ(Utf8Length(""), 0);
  EXPECT_EQ(Copy("ação", 2, 2), "çã");
  EXPECT_EQ(Copy("ação", 3, 10), "ão");
  // A start below 1 is treated as 1; a start past the end or a negative count gives an empty text.
  EXPECT_EQ(Copy("ação", 0, 1), "a");
  EXPECT_EQ(Copy("ação", 9, 1), "");
  EXPECT_EQ(Copy("ação", 2, -1), "");
  EXPECT_EQ(Pos("ão", "ação"), 3);
  EXPECT_EQ(Pos("x", "ação"), 0);
  EXPECT_EQ(Pos("", "ação"), 0);
  EXPECT_EQ(PadRight("ação", 6), "ação  ");
  EXPECT_EQ(PadLeft("ação", 6), "  ação");
  EXPECT_EQ(PadLeft("ação", 2), "ação");  // never cut
  EXPECT_EQ(StringOfChar("-", 3), "---");
  EXPECT_EQ(StringOfChar("é", 2), "éé");
  EXPECT_EQ(StringOfChar("-", -1), "");
}

TEST(TextTest, ReplaceQuoteMask) {
  EXPECT_EQ(StringReplaceAll("a.b.c", ".", ""), "abc");
  // Replaced text is not searched again; otherwise growing "a" into "aa" would never end.
  EXPECT_EQ(StringReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  const std::tuple<const char*, const char*, bool> masks[] = {
      {"relatorio.pdf", "*.PDF", true}, {"rel1.txt", "rel?.txt", true}, {"rel12.txt", "rel?.txt", false},
      {"AÇÃO", "aç*", true},            {"abc", "*", true},             {"", "*", true},
      {"", "?", false},                 {"abcabd", "*abd", true},      {"abc", "a*c*", true},
      {"abc", "abd", false},            {"ç", "?", true},
  };
  // "*" matches any run, even an empty one, and "?" exactly one character, so the two-byte "ç"
  // fits a single "?". In "abcabd" against "*abd" the first "ab" is a false start, and the match
  // must go back and let "*" take more.
  for (const auto& [s, mask, expected] : masks) EXPECT_EQ(MatchesMask(s, mask), expected) << s << " ~ " << mask;
}
