// Run-time routines with Brazilian settings, independent of the process
// locale: number and date formatting and conversion, text helpers.
// Thousands separator ".", decimal separator ",", short date "dd/mm/yyyy".
// Text is UTF-8; lengths, padding and positions count characters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/variant.h"

namespace nrw {

// ---- numbers -------------------------------------------------------------
// FormatFloat with masks of up to three ";"-separated sections (positive;
// negative;zero): "#,##0.00", "##,###,##0.00", "0000", "#", "0.00",
// "#,##0.00D;#,##0.00C", "##,###,##0.00;(##,###,##0.00)", literal text and
// quoted literals kept. A negative value printed by the first section gets a
// "-"; rounding is half away from zero on the decimal digits the mask shows.
std::string FormatFloat(const std::string& mask, double value);
std::string FloatToStr(double value);           // shortest form, "," decimal: 1234,5
std::string FormatCurr(const std::string& mask, double value);
// Format with %s %d %n %f %.2f %x %5d %-10s, as the class library does;
// arguments as Variants. "%n" gives thousands and 2 decimals.
std::string Format(const std::string& fmt, const std::vector<Variant>& args);

int StrToInt(const std::string& s);               // raises EConvertError "'x' não é um valor inteiro válido."
int64_t StrToInt64(const std::string& s);
int StrToIntDef(const std::string& s, int def);
bool TryStrToInt(const std::string& s, int& out);
double StrToFloat(const std::string& s);          // accepts "1.234,56", "1234,56" and "1234.56"
double StrToFloatDef(const std::string& s, double def);
bool TryStrToFloat(const std::string& s, double& out);
bool StrToBool(const std::string& s);             // "1"/"True"/"Sim"/"S" ... ; raises otherwise
std::string IntToStr(int64_t v);
std::string IntToHex(int64_t value, int digits);  // 32-bit two's complement for negatives: IntToHex(-1, 8) = "FFFFFFFF"

// Rounding: Round is banker's (half to even), as the class library's Round;
// RoundHalfAway is what FormatFloat uses.
int64_t Round(double v);
double RoundHalfAway(double v, int decimals);
int64_t Trunc(double v);

// ---- dates ---------------------------------------------------------------
TDateTime EncodeDate(int year, int month, int day);       // raises on an invalid date
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(TDateTime d, int& year, int& month, int& day);
void DecodeTime(TDateTime d, int& hour, int& min, int& sec, int& msec);
bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);
TDateTime IncMonth(TDateTime d, int months);               // clamps the day to the month's end
TDateTime StartOfTheMonth(TDateTime d);
TDateTime EndOfTheMonth(TDateTime d);                     // last day, 23:59:59.999
TDateTime DateOf(TDateTime d);
// The bound that a period ending on the day of `d` reads up to, not
// including it (`coluna < :limite`): the next day, so that a day stored
// with a time after it counts within its day; for the last day a date can
// be (31/12/9999), its last second.
TDateTime DiaSeguinte(TDateTime d);
int YearOf(TDateTime d);
int MonthOf(TDateTime d);
int DayOf(TDateTime d);
int DayOfWeek(TDateTime d);                               // 1 = Sunday .. 7 = Saturday

// FormatDateTime: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss, "/" ":"
// and quoted literals ('...' or "..."); case-insensitive letters ("DD/mm/yyyy");
// Portuguese month and day names ("janeiro", "jan", "domingo").
std::string FormatDateTime(const std::string& mask, TDateTime d);
std::string DateToStr(TDateTime d);                       // dd/mm/yyyy
std::string DateTimeToStr(TDateTime d);                   // dd/mm/yyyy, or dd/mm/yyyy hh:nn:ss with a time
TDateTime StrToDate(const std::string& s);                // dd/mm/yyyy or d/m/yy; raises "'x' não é uma data válida."
TDateTime StrToDateDef(const std::string& s, TDateTime def);
TDateTime StrToDateTime(const std::string& s);            // also accepts ISO yyyy-mm-dd[ hh:nn:ss]
bool TryStrToDateTime(const std::string& s, TDateTime& out);
// ISO text used by the database layer: "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss".
std::string DateToISO(TDateTime d);
std::string DateTimeToISO(TDateTime d);
bool TryISOToDateTime(const std::string& s, TDateTime& out);
TDateTime Now();
TDateTime Date();

// ---- text (UTF-8, counted in characters) ---------------------------------
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s);              // ASCII only
std::string LowerCase(const std::string& s);
std::string AnsiUpperCase(const std::string& s);          // Portuguese letters too: "ção" -> "ÇÃO"
std::string AnsiLowerCase(const std::string& s);
int CompareText(const std::string& a, const std::string& b);  // case-insensitive (ASCII), <0 / 0 / >0
bool SameText(const std::string& a, const std::string& b);
bool AnsiSameText(const std::string& a, const std::string& b); // case-insensitive with accents folded by case
// Order of text as a Portuguese reader expects it (the order of every dataset
// index and of text comparisons in filters): letters first by their base letter
// regardless of accent and case ("Aços" before "Auto", "abc" before "ABD"), then
// unaccented before accented, then lower case before upper case, then by bytes,
// so that only identical texts compare equal.
int AnsiCompareStr(const std::string& a, const std::string& b);
// A byte string whose byte order is AnsiCompareStr's order, for sorting many texts.
std::string CollationKey(const std::string& s);
// What in a text can make its reading order differ from its bytes' order:
// bit 1 a non-ASCII byte, 2 a lower-case letter, 4 an upper-case letter,
// 8 one of "[\]^_`" (between the two cases in bytes).
unsigned CollationTraits(const std::string& s);
// True when texts whose traits, or-ed together, are `traits` order exactly as
// their bytes do (ASCII in one case, or without letters): no keys needed.
inline bool TraitsCollateAsBytes(unsigned traits) {
  return !(traits & 1u) && (!(traits & 2u) || !(traits & 12u));
}
int Utf8Length(const std::string& s);                      // characters
// Bytes of the well-formed UTF-8 character starting at i (no overlong forms,
// surrogates or code points past U+10FFFF); 0 when the bytes there are not one.
std::size_t Utf8ValidCharBytes(const std::string& s, std::size_t i);
bool IsValidUtf8(const std::string& s);
// A value as a message shows it: at most `maxChars` characters (then "…"),
// control characters, terminal escapes, direction overrides and bytes that
// are not UTF-8 written as \n, \t, \xNN or \u{NNNN}, so a message is one line
// of plain text whatever the user typed.
std::string TextoParaMensagem(const std::string& s, int maxChars = 60);
std::string Copy(const std::string& s, int index1, int count); // 1-based, in characters
int Pos(const std::string& sub, const std::string& s);     // 1-based character position, 0 = absent
std::string StringOfChar(const std::string& ch, int count);
std::string PadRight(const std::string& s, int width);     // pad with blanks to width characters
std::string PadLeft(const std::string& s, int width);
std::string StringReplaceAll(const std::string& s, const std::string& from, const std::string& to);
std::string QuotedStr(const std::string& s);               // 'it''s'
bool StartsText(const std::string& prefix, const std::string& s);
// Mask matching with * and ?, case-insensitive.
bool MatchesMask(const std::string& s, const std::string& mask);

}  // namespace nrw
