// Run-time routines with Brazilian settings. Nothing here depends on the
// process locale: numbers go through std::to_chars / std::from_chars and all
// separators and names are fixed.
#include "host/core/rtl.h"
#include "host/core/utf8.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <ctime>
#include <string_view>

#include "host/core/exception.h"

namespace nrw {

namespace {

// ---------------------------------------------------------------------------
// UTF-8 helpers
// ---------------------------------------------------------------------------

// Length in bytes of the character starting at s[i]. A malformed sequence
// counts as one character of one byte, so any byte string walks safely.
std::size_t CharLen(const std::string& s, std::size_t i) {
  // The lead byte gives the length, then the room left and the continuation bits are checked.
  // Bytes 80 to C1 and F5 to FF cannot start a sequence and count as one. Utf8ValidCharBytes is
  // the stricter test, with limits on the second byte as well.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  else return 1;
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// Code point of the character at s[i] (length `len` from CharLen); a
// malformed byte gives its own value with a marker bit so it never matches a
// real letter.
char32_t DecodeAt(const std::string& s, std::size_t i, std::size_t len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The stray byte E7 becomes 800000E7, far from the real letter "ç" (E7), so comparisons and case
  // mapping leave it alone. AppendUtf8 recognises the top bit and writes the single byte back.
  if (len == 1) return c < 0x80 ? char32_t(c) : char32_t(0x80000000u | c);
  char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp & 0x80000000u) { out.push_back(char(cp & 0xFF)); return; }  // malformed byte kept as is
  AppendCodePoint(out, cp);
}

// Gives one element per character as CharLen counts them, so two texts can be compared by position
// even when their byte lengths differ.
std::vector<char32_t> Decode(const std::string& s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = CharLen(s, i);
    out.push_back(DecodeAt(s, i, n));
    i += n;
  }
  return out;
}

// Case mapping for Latin letters (ASCII, Latin-1 and Latin Extended-A),
// which covers Portuguese and the other languages the ledger meets.
char32_t UpperCp(char32_t c) {
  // Letters without a single-character partner here, such as "ß", come back unchanged, and so do
  // the marked values of malformed bytes, which lie above every range.
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  // F7 is the division sign in the middle of the letters, so it is left out. "ÿ" (FF) has its
  // capital outside Latin-1, at 178, and needs the line below.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // In this block capitals are even and small letters odd, so clearing the last bit gives the
  // capital. 130 and 131, the dotted capital and the dotless small i, are not a pair and stay as
  // they are.
  if (c >= 0x100 && c <= 0x137 && c != 0x130 && c != 0x131) return c & ~char32_t(1);
  // Here the parity is the other way round: capitals are odd, so an even code point steps back by
  // one. For example 13A gives 139.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return c & ~char32_t(1);
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  return c;
}

// The mirror of UpperCp, with the same blocks and exceptions; D7 is the multiplication sign. A
// change to a range in one function has to be made in the other too.
char32_t LowerCp(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137 && c != 0x130 && c != 0x131) return c | 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  return c;
}

std::string MapCase(const std::string& s, bool upper) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = CharLen(s, i);
    char32_t cp = DecodeAt(s, i, n);
    char32_t m = upper ? UpperCp(cp) : LowerCp(cp);
    // An unchanged character is copied as its original bytes, so malformed input comes through as
    // it was.
    if (m == cp) out.append(s, i, n);
    else AppendUtf8(out, m);
    i += n;
  }
  return out;
}

// Byte offset of the character with 0-based index `chars` (or s.size()).
std::size_t ByteOffset(const std::string& s, std::size_t chars) {
  // Stops at the end of the text when there are fewer characters than asked, which lets Copy take
  // an index past the end and return an empty text.
  std::size_t i = 0;
  while (chars > 0 && i < s.size()) {
    i += CharLen(s, i);
    --chars;
  }
  return i;
}

// Every control character counts as blank, #0, tab and line breaks included. The cast keeps the
// bytes of accented letters, negative in a signed char, from counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// ---------------------------------------------------------------------------
// Decimal text of doubles
// ---------------------------------------------------------------------------

// Digits of |v| as the shortest text that reads back as v, split into the
// integer digits (no leading zeros; empty for 0) and the fraction digits.
// Working on this text makes rounding follow the decimal the user sees:
// 1.005 is "1.005" here, so it rounds to 1.01 and not to 1.00.
void ShortestDigits(double v, std::string& intDigits, std::string& fracDigits) {
  // Fixed notation writes all the zeros of very large and very small doubles, a few hundred
  // characters at the extremes, which is why the buffer is this big.
  char buf[1100];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  std::string text(buf, r.ptr);
  std::size_t dot = text.find('.');
  intDigits = text.substr(0, dot);
  fracDigits = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  std::size_t nz = intDigits.find_first_not_of('0');
  // 0.5 gives no integer digits and the fraction "5"; the callers add the leading "0" where they
  // want one.
  intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

// Rounds the decimal digits half away from zero to `decimals` fraction
// digits (the fraction is padded with zeros to exactly that length).
// A negative `decimals` rounds to tens, hundreds...
void RoundDigits(std::string& intDigits, std::string& fracDigits, int decimals) {
  // Integer and fraction digits are rounded as one row of digits, so a carry passes the decimal
  // point by itself. For 1.005 to 2 decimals: "1005", keep 3, the next digit is "5", "100" becomes
  // "101", which is split into "1" and "01".
  std::string all = intDigits + fracDigits;
  long keep = long(intDigits.size()) + decimals;  // digits of `all` to keep
  // The rounding place lies left of the first digit, as for 12 rounded to thousands, so the result
  // is zero. With keep equal to 0 the first digit still decides: 62 rounded to hundreds gives 100.
  if (keep < 0) {
    intDigits.clear();
    fracDigits.assign(decimals > 0 ? std::size_t(decimals) : 0, '0');
    return;
  }
  bool up = std::size_t(keep) < all.size() && all[std::size_t(keep)] >= '5';
  std::string kept = all.substr(0, std::min<std::size_t>(std::size_t(keep), all.size()));
  kept.append(std::size_t(keep) - kept.size(), '0');
  std::size_t intLen = intDigits.size();
  // The carry turns trailing nines into zeros. If every digit was a nine, a "1" goes in front and
  // the integer part grows by one: 9.99 to 1 decimal keeps "99", which becomes "100" and then "10"
  // and "0".
  if (up) {
    long i = long(kept.size()) - 1;
    while (i >= 0 && kept[std::size_t(i)] == '9') kept[std::size_t(i--)] = '0';
    if (i >= 0) ++kept[std::size_t(i)];
    else { kept.insert(kept.begin(), '1'); ++intLen; }
  }
  if (decimals >= 0) {
    intDigits = kept.substr(0, intLen);
    fracDigits = kept.substr(intLen);
  } else {
    // The digits dropped from the integer part are put back as zeros: 1250 with -2 keeps "12",
    // rounds to "13" and ends as "1300".
    intDigits = kept;
    intDigits.append(std::size_t(-decimals), '0');
    fracDigits.clear();
  }
  std::size_t nz = intDigits.find_first_not_of('0');
  intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

// Reads the digits back as decimal text instead of dividing by a power of ten, so the result is
// the double nearest to the rounded decimal.
double DigitsToDouble(bool negative, const std::string& intDigits, const std::string& fracDigits) {
  std::string t = (intDigits.empty() ? std::string("0") : intDigits);
  if (!fracDigits.empty()) t += "." + fracDigits;
  double d = 0;
  std::from_chars(t.data(), t.data() + t.size(), d);
  return negative ? -d : d;
}

// Expects digits only, without a sign. A point goes in wherever the number of digits still to come
// is a multiple of three: "1234567" gives "1.234.567".
std::string GroupThousands(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

std::string NonFiniteText(double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// The decimal digits of |v| rounded half away from zero to `decimals` (>= 0)
// fraction digits, as ShortestDigits and RoundDigits give them, in a buffer
// of its own: no string is built for an amount. Int() has no leading zeros
// (empty for 0); Frac() has exactly `decimals` digits.
class TDigitos {
public:
  // False when the digits do not fit the buffer (the caller takes the
  // string routines then).
  bool Ler(double v, int decimals) {
    // The short way serves ordinary amounts; the rest of this method handles large values and more
    // decimals. Both must give the same digits for the same value.
    if (LerCurto(v, decimals)) return true;
    char texto[1100];
    const auto r = std::to_chars(texto, texto + sizeof texto, std::fabs(v), std::chars_format::fixed);
    if (r.ec != std::errc()) return false;
    const char* fim = r.ptr;
    const char* ponto = std::find(static_cast<const char*>(texto), fim, '.');
    const char* inicio = texto;
    while (inicio < ponto && *inicio == '0') ++inicio;
    FInt = std::size_t(ponto - inicio);
    const std::size_t manter = FInt + std::size_t(decimals);  // digits kept
    // Refuses a negative count and a result too long for the buffer with its spare place in front;
    // FormatFloat then uses ShortestDigits and RoundDigits.
    if (decimals < 0 || manter + 2 > sizeof FBuf) return false;
    // The integer digits, then the fraction's, cut or padded with zeros to
    // the digits kept; one place in front stays free for a carry.
    char* d = FBuf + 1;
    std::memcpy(d, inicio, FInt);
    const char* fracao = ponto < fim ? ponto + 1 : fim;
    const std::size_t nFracao = std::size_t(fim - fracao);
    const std::size_t copiar = std::min(nFracao, std::size_t(decimals));
    std::memcpy(d + FInt, fracao, copiar);
    std::memset(d + FInt + copiar, '0', manter - FInt - copiar);
    FInicio = 1;
    // The first digit cut off decides the rounding. For 0.97 to 1 decimal the kept "9" becomes "0"
    // and the carry runs off the front: the spare place takes the "1", giving "1" and "0".
    if (copiar < nFracao && fracao[copiar] >= '5') {
      std::size_t i = manter;
      while (i > 0 && d[i - 1] == '9') d[--i] = '0';
      if (i > 0) {
        ++d[i - 1];
      } else {
        FBuf[0] = '1';
        FInicio = 0;
        ++FInt;
      }
    }
    FFrac = std::size_t(decimals);
    // No leading zeros in the integer digits (there are none but after a
    // carry-free rounding of an empty integer part).
    while (FInt > 0 && FBuf[FInicio] == '0') ++FInicio, --FInt;
    return true;
  }
  // Both views point into this object's buffer, so they last only as long as the object and only
  // until the next Ler.
  std::string_view Int() const { return {FBuf + FInicio, FInt}; }
  std::string_view Frac() const { return {FBuf + FInicio + FInt, FFrac}; }

private:
  // The same digits without printing the shortest text, for the amounts
  // reports format (below 1e10, up to 4 decimals): the shortest text of such
  // a value has at most one more decimal than kept exactly when the value
  // read back from that many decimals is the value itself (an amount, as
  // 123.45 or 0.125); it is then that decimal, rounded here from its
  // integer. Otherwise no boundary of the rounding (a decimal one digit
  // longer) lies between the value and its shortest text, which rounds as
  // the value itself does: compared exactly (fma) with the boundary.
  bool LerCurto(double v, int decimals) {
    static constexpr double kPotencia[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5};
    static constexpr uint64_t kInteira[] = {1, 10, 100, 1000, 10000};
    const double a = std::fabs(v);
    if (decimals < 0 || decimals > 4 || !(a < 1e10)) return false;
    // Below 1e10 a double's spacing is under 2e-6: at most one decimal of
    // decimals + 1 places reads back as `a`, and a * 10^(decimals + 1) is
    // within 0.2 of it.
    const double escala = kPotencia[decimals + 1];
    const double k = std::floor(a * escala + 0.5);
    uint64_t q;
    // For 1.005 to 2 decimals: escala is 1000, k is 1005 and 1005 / 1000 is the value itself. So
    // ki = 1005, its last digit 5 rounds up, and q = 101, shown as "1" and "01".
    if (k / escala == a) {
      const uint64_t ki = uint64_t(k);
      q = ki / 10 + (ki % 10 >= 5 ? 1 : 0);
    } else {
      const double p = kPotencia[decimals];
      double f = std::floor(a * p);
      // The product a * p is itself rounded and may land on a whole number the exact product does
      // not reach. fma gives the exact sign of the difference, and f steps back when it is one too
      // high.
      if (std::fma(a, p, -f) < 0) f -= 1;
      // For 2.34567 to 2 decimals f is 234, and the exact product, 234.567, is past 234.5, so q is
      // 235. Comparing with a rounded product could misjudge a value very close to the half.
      q = uint64_t(f) + (std::fma(a, p, -(f + 0.5)) >= 0 ? 1 : 0);
    }
    const uint64_t inteira = q / kInteira[decimals];
    uint64_t fracao = q % kInteira[decimals];
    char* d = FBuf + 1;
    FInicio = 1;
    FInt = 0;
    // A value below 1 leaves FInt at 0, so Int() is empty, as the long way leaves it.
    if (inteira > 0) FInt = std::size_t(std::to_chars(d, d + 24, inteira).ptr - d);
    // Filled from the right so that leading zeros of the fraction are written: q = 105 with 2
    // decimals gives "1" and "05".
    for (int i = decimals - 1; i >= 0; --i) {
      d[FInt + std::size_t(i)] = char('0' + fracao % 10);
      fracao /= 10;
    }
    FFrac = std::size_t(decimals);
    return true;
  }

  // FBuf[0] is kept free for the "1" of a carry, so the digits normally start at index 1. FInicio
  // says where they start, and the fraction follows the integer digits directly.
  char FBuf[1200];
  std::size_t FInicio = 1, FInt = 0, FFrac = 0;
};

// ---------------------------------------------------------------------------
// FormatFloat masks
// ---------------------------------------------------------------------------

struct MaskItem {
  // The text is used by Literal alone; the other kinds stand for a position in the mask.
  enum Kind { Literal, Zero, Hash, Point } kind;
  std::string text;  // Literal
};

// The counts let ApplySection work without reading the mask again. "#,##0.00" gives thousands, 4
// integer placeholders, minInt 1, maxDec 2 and minDec 2; "0.0#" gives maxDec 2 and minDec 1.
struct MaskSection {
  std::vector<MaskItem> items;
  bool thousands = false;
  int intPlaceholders = 0;
  int minInt = 0;   // integer digits always shown (from the first '0')
  int maxDec = 0;   // fraction placeholders
  int minDec = 0;   // fraction digits always shown (up to the last '0')
  bool hasPlaceholder = false;
  bool hasLiteral = false;  // a text among the placeholders
};

// Splits the mask at ";" outside quotes.
std::vector<std::string> SplitSections(const std::string& mask) {
  // Starts with one section, so even an empty mask has one. The quotes stay in the text because
  // ParseSection needs them to tell literals from placeholders.
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
      out.back().push_back(c);
    } else if (c == '\'' || c == '"') {
      quote = c;
      out.back().push_back(c);
    } else if (c == ';') {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

// Reads the mask from left to right. Placeholders before the first point count as integer digits
// and those after it as decimals; whatever is neither a placeholder, a point, a comma nor quoted
// is a literal of one byte.
MaskSection ParseSection(const std::string& text) {
  MaskSection sec;
  bool afterPoint = false;
  // Neighbouring literals are joined, so the bytes of a UTF-8 character end up together in one
  // item.
  auto literal = [&](const std::string& t) {
    if (!sec.items.empty() && sec.items.back().kind == MaskItem::Literal) sec.items.back().text += t;
    else sec.items.push_back({MaskItem::Literal, t});
  };
  int intIndex = 0, firstZero = -1, fracIndex = 0, lastZero = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'' || c == '"') {
      std::size_t end = text.find(c, i + 1);
      // A quote without its partner runs to the end of the section.
      if (end == std::string::npos) end = text.size();
      literal(text.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '0' || c == '#') {
      sec.hasPlaceholder = true;
      sec.items.push_back({c == '0' ? MaskItem::Zero : MaskItem::Hash, {}});
      if (afterPoint) {
        if (c == '0') lastZero = fracIndex;
        ++fracIndex;
      } else {
        if (c == '0' && firstZero < 0) firstZero = intIndex;
        ++intIndex;
      }
    } else if (c == '.') {
      if (!afterPoint) {
        afterPoint = true;
        sec.items.push_back({MaskItem::Point, {}});
      }
      // A second point has no meaning and is dropped.
    } else if (c == ',') {
      // The comma's place does not matter: one anywhere in the section turns the grouping on, and
      // it is not an item of its own.
      sec.thousands = true;
    } else {
      literal(std::string(1, c));
    }
  }
  sec.intPlaceholders = intIndex;
  // Counts from the first "0" to the last integer placeholder: in "#,##0" the zero has index 3 of
  // 4, so one digit is always shown. With "0##" all three are.
  sec.minInt = firstZero < 0 ? 0 : intIndex - firstZero;
  sec.maxDec = fracIndex;
  // lastZero starts at -1, so a fraction of "#" only, or no fraction, gives 0.
  sec.minDec = lastZero + 1;
  for (const MaskItem& it : sec.items)
    if (it.kind == MaskItem::Literal) sec.hasLiteral = true;
  return sec;
}

// Appends the text of |value| (already rounded to sec.maxDec) through one
// section.
void ApplySection(const MaskSection& sec, std::string_view intDigits, std::string_view fracDigits,
                  std::string& out) {
  // A section of text alone shows that text and not the number, which lets a zero section print a
  // word or a dash.
  if (!sec.hasPlaceholder) {
    for (const auto& it : sec.items)
      if (it.kind == MaskItem::Literal) out += it.text;
    return;
  }
  while (int(fracDigits.size()) > sec.minDec && fracDigits.back() == '0') fracDigits.remove_suffix(1);
  // Integer digits always shown come as leading zeros.
  const int pad = std::max(0, sec.minInt - int(intDigits.size()));
  const int n = int(intDigits.size()) + pad;
  const int k = sec.intPlaceholders;
  if (!sec.hasLiteral) {
    // Placeholders only (an amount's mask, "#,##0.00"): every integer digit,
    // grouped, then the fraction's digits after a comma when there are any;
    // an amount's text is put together in place and appended at once.
    char texto[96];
    // Upper bound of the text: the digits, a point for each three, the comma and the fraction. A
    // longer text goes straight to out, character by character, with the same result.
    const bool cabe = std::size_t(n) + std::size_t(n) / 3 + fracDigits.size() + 1 <= sizeof texto;
    std::size_t t = 0;
    auto poe = [&](char c) {
      if (cabe) texto[t++] = c;
      else out.push_back(c);
    };
    for (int i = 0; i < n; ++i) {
      // The separator depends on the digits still to come, leading zeros included, so a padded
      // number is grouped as well.
      if (sec.thousands && i > 0 && (n - i) % 3 == 0) poe('.');
      poe(i < pad ? '0' : intDigits[std::size_t(i - pad)]);
    }
    if (!fracDigits.empty()) {
      poe(',');
      for (char c : fracDigits) poe(c);
    }
    if (cabe) out.append(texto, t);
    return;
  }
  // Position of each integer digit among the placeholders: the digits fill
  // from the right; extra digits go at the first placeholder.
  int digitPos = 0;  // next digit to write
  // Writes the next integer digit, with the grouping point before it where one is due. The first
  // pad digits are zeros that are not in intDigits.
  auto writeDigit = [&]() {
    if (sec.thousands && digitPos > 0 && (n - digitPos) % 3 == 0) out.push_back('.');
    out.push_back(digitPos < pad ? '0' : intDigits[std::size_t(digitPos - pad)]);
    ++digitPos;
  };
  int intSeen = 0, fracSeen = 0;
  bool afterPoint = false, intWritten = false;
  auto flushIntegerWithoutPlaceholders = [&]() {
    // A mask like ".00": integer digits (if any) go before the point.
    if (k == 0 && !intWritten) {
      while (digitPos < n) writeDigit();
      intWritten = true;
    }
  };
  for (const auto& it : sec.items) {
    switch (it.kind) {
      case MaskItem::Literal: out += it.text; break;
      case MaskItem::Point:
        flushIntegerWithoutPlaceholders();
        afterPoint = true;
        // The comma is written only when a fraction digit is left after the trailing zeros were
        // dropped, so "0.##" shows 5 as "5".
        if (!fracDigits.empty()) out.push_back(',');
        break;
      case MaskItem::Zero:
      case MaskItem::Hash:
        // With "##-###", 123 has fewer digits than placeholders: the first two write nothing and
        // the result is "-123". 1234567 has two digits too many, which the first placeholder
        // writes before its own, giving "1234-567".
        if (!afterPoint) {
          if (intSeen == 0)
            while (n - digitPos > k) writeDigit();
          // Placeholder intSeen shows digit index intSeen - (k - n).
          if (intSeen - (k - n) >= 0 && digitPos < n) writeDigit();
          ++intSeen;
        } else {
          flushIntegerWithoutPlaceholders();
          // Placeholders beyond the remaining fraction digits write nothing, while literals around
          // them still appear.
          if (fracSeen < int(fracDigits.size())) out.push_back(fracDigits[std::size_t(fracSeen)]);
          ++fracSeen;
        }
        break;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// numbers
// ---------------------------------------------------------------------------

namespace {

// A mask read into its sections. Reports format every amount of a page with
// the same few masks: the last ones read are kept (per thread).
struct TMascaraLida {
  // Texts and Sections have the same indexes. The texts are kept because FormatFloat must know
  // whether a section was left empty.
  std::string Mask;
  std::vector<std::string> Texts;
  std::vector<MaskSection> Sections;
};

// Each thread's masks. The thread holds only a plain pointer (a thread-local
// object with a destructor makes the leak checker's tracer fault at exit);
// the lists belong to one process-wide list that is never destroyed, so a
// thread still formatting while the process ends finds its list in place.
std::vector<TMascaraLida>& MascarasDaThread() {
  thread_local std::vector<TMascaraLida>* lidas = nullptr;
  if (!lidas) {
    static std::mutex mu;
    static auto* todas = new std::vector<std::unique_ptr<std::vector<TMascaraLida>>>();
    // Needed only at a thread's first call, when its list joins the shared one. Later calls use
    // the thread's own pointer without locking.
    std::lock_guard<std::mutex> l(mu);
    // Each list is allocated apart, so its address stays the same when the outer vector grows; the
    // thread pointers depend on that.
    todas->push_back(std::make_unique<std::vector<TMascaraLida>>());
    lidas = todas->back().get();
  }
  return *lidas;
}

// The returned reference is good only until the next call in the same thread, which may erase or
// move the stored masks. Past 16 masks the one read longest ago is dropped, even if it was used
// since.
const TMascaraLida& LerMascara(const std::string& mask) {
  std::vector<TMascaraLida>& lidas = MascarasDaThread();
  for (const TMascaraLida& m : lidas)
    if (m.Mask == mask) return m;
  if (lidas.size() >= 16) lidas.erase(lidas.begin());
  TMascaraLida m;
  m.Mask = mask;
  m.Texts = SplitSections(mask);
  for (const std::string& t : m.Texts) m.Sections.push_back(ParseSection(t));
  lidas.push_back(std::move(m));
  return lidas.back();
}

}  // namespace

// Chooses the section, rounds to that section's decimals, then looks again whether the result
// shows as zero. With "#,##0.00;(#,##0.00)", -1234.5 takes the second section and gives
// "(1.234,50)"; with the first section alone it gives "-1.234,50".
std::string FormatFloat(const std::string& mask, double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (mask.empty()) return FloatToStr(value);
  const TMascaraLida& lida = LerMascara(mask);
  const std::vector<std::string>& texts = lida.Texts;
  const bool negative = value < 0;
  std::size_t index = 0;
  // An empty second section counts as absent: the first is used and a minus is put in front.
  if (negative && texts.size() >= 2 && !texts[1].empty()) index = 1;
  const MaskSection* sec = &lida.Sections[index];

  std::string intText, fracText;
  std::string_view intDigits, fracDigits;
  // The views used below point into this object or into the two strings above, so all three are
  // declared outside the branches.
  TDigitos digitos;
  if (digitos.Ler(value, sec->maxDec)) {
    intDigits = digitos.Int();
    fracDigits = digitos.Frac();
  } else {
    ShortestDigits(value, intText, fracText);
    RoundDigits(intText, fracText, sec->maxDec);
    intDigits = intText;
    fracDigits = fracText;
  }
  std::string out;
  // Judged on the rounded digits, not on the value: -0.001 with "0.00" counts as zero and shows
  // "0,00" without a minus.
  const bool zero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string_view::npos;
  if (zero) {
    // A value that shows as zero takes the zero section, else the first, unsigned.
    std::size_t zi = texts.size() >= 3 && !texts[2].empty() ? 2 : 0;
    if (zi != index) {
      sec = &lida.Sections[zi];
      // The section changed after rounding and may have another number of decimals, so the zeros
      // are made anew to its own maxDec.
      fracText.assign(std::size_t(sec->maxDec), '0');
      ApplySection(*sec, std::string_view(), fracText, out);
      return out;
    }
    ApplySection(*sec, intDigits, fracDigits, out);
    return out;
  }
  // A negative section carries its own sign or brackets, so the minus is added only when the first
  // section serves.
  if (negative && index == 0) out += '-';
  ApplySection(*sec, intDigits, fracDigits, out);
  return out;
}

std::string FloatToStr(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return "0";
  // 15 significant digits, as the class library shows doubles.
  char buf[64];
  // One digit before the point and 14 after it. This hides the noise of binary arithmetic: 0.1 +
  // 0.2 reads 3.00000000000000e-01 here, loses its zeros and is shown as "0,3".
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string sci(buf, r.ptr);  // [-]d.ddddddddddddddde[+-]xx
  bool neg = sci[0] == '-';
  if (neg) sci.erase(0, 1);
  std::size_t e = sci.find('e');
  int exp = std::atoi(sci.c_str() + e + 1);
  std::string digits;
  for (std::size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = neg ? "-" : "";
  // 1e15 is shown as "1E15", while 0.00001, with exponent -5, is still written out.
  if (exp >= 15 || exp < -5) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "," + digits.substr(1);
    out += "E" + std::to_string(exp);
    return out;
  }
  if (exp < 0) {
    out += "0," + std::string(std::size_t(-exp - 1), '0') + digits;
  } else if (std::size_t(exp) + 1 >= digits.size()) {
    // All digits are in the integer part, and the zeros cut above are put back: "12" with exponent
    // 3 gives "1200".
    out += digits + std::string(std::size_t(exp) + 1 - digits.size(), '0');
  } else {
    // The integer part has exp + 1 digits: "12345" with exponent 3 gives "1234,5".
    out += digits.substr(0, std::size_t(exp) + 1) + "," + digits.substr(std::size_t(exp) + 1);
  }
  return out;
}

std::string FormatCurr(const std::string& mask, double value) { return FormatFloat(mask, value); }

namespace {

std::string FormatError(const std::string& fmt) {
  return "Formato '" + fmt + "' inválido ou incompatível com o argumento.";
}

// Gives a whole number or raises: a text must be a number from end to end, and a float may have no
// fraction, so nothing is rounded without notice.
int64_t FormatIntArg(const Variant& v, const std::string& fmt) {
  switch (v.Type()) {
    case VarType::Int:
    case VarType::Bool:
    case VarType::Null: return v.AsInt64();
    case VarType::String: {
      int64_t out;
      std::string t = Trim(v.AsString());
      auto r = std::from_chars(t.data(), t.data() + t.size(), out);
      if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) throw EConvertError(FormatError(fmt));
      return out;
    }
    case VarType::Float: {
      double d = v.AsFloat();
      // The limit lies a little inside the 64-bit range, so the cast below cannot overflow.
      if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18) throw EConvertError(FormatError(fmt));
      return int64_t(d);
    }
    default: throw EConvertError(FormatError(fmt));
  }
}

// Numbers, booleans, dates and Null are taken through AsFloat, while a text is read with the
// Brazilian rules of TryStrToFloat, so "1.234,56" is accepted.
double FormatFloatArg(const Variant& v, const std::string& fmt) {
  switch (v.Type()) {
    case VarType::Int:
    case VarType::Bool:
    case VarType::Float:
    case VarType::Date:
    case VarType::Null: return v.AsFloat();
    case VarType::String: {
      double d;
      if (!TryStrToFloat(v.AsString(), d)) throw EConvertError(FormatError(fmt));
      return d;
    }
    default: throw EConvertError(FormatError(fmt));
  }
}

// The loop runs at least once, so 0 gives "0" and not an empty text.
std::string HexOf(uint64_t u) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), hex[u & 15]);
    u >>= 4;
  } while (u);
  return out;
}

// A negative number that fits 32 bits is cut to 32, so -1 becomes FFFFFFFF and not sixteen "F";
// smaller numbers keep their 64 bits.
uint64_t HexBits(int64_t v) {
  if (v < 0 && v >= INT32_MIN) return uint64_t(uint32_t(int32_t(v)));
  return uint64_t(v);
}

// "%.Nf" / "%n" text: fixed decimals, optional thousands.
std::string FixedText(double d, int decimals, bool thousands) {
  if (!std::isfinite(d)) return NonFiniteText(d);
  std::string i, f;
  ShortestDigits(d, i, f);
  RoundDigits(i, f, decimals);
  // Tested after rounding, so -0.001 with 2 decimals gives "0,00" and not "-0,00".
  bool zero = i.empty() && f.find_first_not_of('0') == std::string::npos;
  if (i.empty()) i = "0";
  std::string out = (d < 0 && !zero) ? "-" : "";
  out += thousands ? GroupThousands(i) : i;
  if (!f.empty()) out += "," + f;
  return out;
}

std::string ScientificText(double d, int precision) {
  if (!std::isfinite(d)) return NonFiniteText(d);
  // precision counts all significant digits, one of them before the comma. Values under 1 mean 15,
  // and 17 is the most, enough to tell any two doubles apart.
  if (precision < 1) precision = 15;
  if (precision > 17) precision = 17;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, precision - 1);
  std::string s(buf, r.ptr);
  std::size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  for (char& c : mant)
    if (c == '.') c = ',';
  int exp = std::atoi(s.c_str() + e + 1);
  std::string es = std::to_string(std::abs(exp));
  // The exponent has at least three digits: 1234.5 with precision 15 gives
  // "1,23450000000000E+003".
  es.insert(0, 3 - std::min<std::size_t>(3, es.size()), '0');
  return mant + "E" + (exp < 0 ? "-" : "+") + es;
}

}  // namespace

// Copies the text and replaces each "%" specifier by the next argument. argIndex moves on with
// every argument used, and an explicit index moves it as well. Missing arguments and malformed
// specifiers raise EConvertError; arguments left over are ignored.
std::string Format(const std::string& fmt, const std::vector<Variant>& args) {
  std::string out;
  std::size_t argIndex = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%') { out.push_back(c); continue; }
    std::size_t start = i;
    if (++i >= fmt.size()) throw EConvertError(FormatError(fmt));
    if (fmt[i] == '%') { out.push_back('%'); continue; }
    auto readNumber = [&](int& value) -> bool {
      if (i < fmt.size() && fmt[i] == '*') {
        if (argIndex >= args.size()) throw EConvertError(FormatError(fmt));
        value = int(FormatIntArg(args[argIndex++], fmt));
        ++i;
        return true;
      }
      if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
      long v = 0;
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        v = v * 10 + (fmt[i++] - '0');
        // Stops absurd widths, and keeps the sum from overflowing on a long row of digits.
        if (v > 100000) throw EConvertError(FormatError(fmt));
      }
      value = int(v);
      return true;
    };
    // [index:] [-] [width] [.prec] type
    int number = 0;
    bool left = false;
    int width = -1, prec = -1;
    // The same digits may be an index or a width, and only a ":" after them tells. Without one the
    // scan goes back here and they are read again as the width.
    std::size_t save = i;
    if (readNumber(number) && i < fmt.size() && fmt[i] == ':') {
      // Later specifiers go on from this index: "%1:s %s" shows args[1] and then args[2].
      argIndex = std::size_t(number);
      ++i;
    } else {
      i = save;
    }
    if (i < fmt.size() && fmt[i] == '-') { left = true; ++i; }
    if (!readNumber(width)) width = -1;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      // A point without digits, as in "%.f", means precision 0, whereas no point at all leaves -1
      // and the default of the type.
      if (!readNumber(prec)) prec = 0;
    }
    if (i >= fmt.size()) throw EConvertError(FormatError(fmt));
    char type = fmt[i] >= 'A' && fmt[i] <= 'Z' ? char(fmt[i] + 32) : fmt[i];
    if (argIndex >= args.size()) throw EConvertError(FormatError(fmt));
    const Variant& arg = args[argIndex++];
    std::string piece;
    switch (type) {
      case 'd':
      case 'u': {
        int64_t v = FormatIntArg(arg, fmt);
        // A negative 32-bit number is shown as its unsigned counterpart: -1 gives 4294967295.
        if (type == 'u' && v < 0) v = int64_t(HexBits(v));
        bool neg = v < 0;
        // The sign is cut from the text instead of negating v, because the smallest 64-bit number
        // has no positive counterpart.
        std::string digits = neg ? std::to_string(v).substr(1) : std::to_string(v);
        // For whole numbers the precision is the least number of digits, sign not counted: "%.5d"
        // gives "00042" for 42 and "-00042" for -42.
        if (prec > 0 && int(digits.size()) < prec) digits.insert(0, std::size_t(prec) - digits.size(), '0');
        piece = (neg ? "-" : "") + digits;
        break;
      }
      case 'x': {
        std::string digits = HexOf(HexBits(FormatIntArg(arg, fmt)));
        if (prec > 0 && int(digits.size()) < prec) digits.insert(0, std::size_t(prec) - digits.size(), '0');
        piece = digits;
        break;
      }
      // Two decimals when no precision is given, and at most 18.
      case 'f': piece = FixedText(FormatFloatArg(arg, fmt), prec < 0 ? 2 : std::min(prec, 18), false); break;
      case 'n': piece = FixedText(FormatFloatArg(arg, fmt), prec < 0 ? 2 : std::min(prec, 18), true); break;
      case 'm': {
        double d = FormatFloatArg(arg, fmt);
        std::string t = FixedText(std::fabs(d), prec < 0 ? 2 : std::min(prec, 18), true);
        // The minus goes before the currency sign, and only when the rounded text has a digit
        // other than zero: -1234.5 gives "-R$ 1.234,50" and -0.001 gives "R$ 0,00".
        piece = (d < 0 && t.find_first_not_of("0,.") != std::string::npos ? "-R$ " : "R$ ") + t;
        break;
      }
      case 'e': piece = ScientificText(FormatFloatArg(arg, fmt), prec < 0 ? 15 : prec); break;
      case 'g': {
        double d = FormatFloatArg(arg, fmt);
        piece = FloatToStr(d);
        break;
      }
      case 's': {
        if (arg.IsArray()) throw EConvertError(FormatError(fmt));
        piece = arg.AsString();
        // Cuts by characters, not bytes, so an accented letter is never split.
        if (prec >= 0 && Utf8Length(piece) > prec) piece = Copy(piece, 1, prec);
        break;
      }
      case 'p': piece = HexOf(uint64_t(FormatIntArg(arg, fmt))); break;
      default: throw EConvertError(FormatError(fmt.substr(start)));
    }
    // PadLeft and PadRight count characters and never cut, so a longer text keeps its full length.
    if (width > 0) piece = left ? PadRight(piece, width) : PadLeft(piece, width);
    out += piece;
  }
  return out;
}

namespace {

// TextoParaMensagem escapes control characters and shortens the text before it goes into the
// message, as in the other conversion errors here.
std::string IntError(const std::string& s) { return "'" + TextoParaMensagem(s) + "' não é um valor inteiro válido."; }
std::string FloatError(const std::string& s) {
  return "'" + TextoParaMensagem(s) + "' não é um valor de ponto flutuante válido.";
}

// Integer text: blanks around, an optional sign, decimal digits or "$"/"0x"
// hexadecimal.
bool ParseInt64(const std::string& s, int64_t& out) {
  // Sign and base prefix are taken off by hand and the rest is read as unsigned, so a second sign
  // makes the text invalid. The whole text must be used up: "12a" fails.
  std::string t = Trim(s);
  if (t.empty()) return false;
  bool neg = false;
  std::size_t i = 0;
  if (t[0] == '+' || t[0] == '-') { neg = t[0] == '-'; i = 1; }
  int base = 10;
  if (i < t.size() && t[i] == '$') { base = 16; ++i; }
  else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) { base = 16; i += 2; }
  if (i >= t.size()) return false;
  uint64_t u = 0;
  auto r = std::from_chars(t.data() + i, t.data() + t.size(), u, base);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  if (neg) {
    if (u > uint64_t(INT64_MAX) + 1) return false;
    // The smallest number is named directly, since 9223372036854775808 does not fit the signed
    // type and could not be negated there.
    out = u == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(u);
  } else {
    if (u > uint64_t(INT64_MAX)) return false;
    out = int64_t(u);
  }
  return true;
}

// Number text in the Brazilian form ("1.234,56", "1234,56") or with a point
// decimal ("1234.56"). When both separators appear the last one is the
// decimal separator and the other must group thousands properly; a lone ","
// is decimal; a single "." is decimal, several "." group thousands.
bool ParseFloat(const std::string& s, double& out) {
  // Rewrites the text to a plain form with a point decimal and has from_chars read that.
  // "1.234,56" has its comma last, so the comma is decimal and the point groups: "1.234" is joined
  // to "1234" and "1234.56" is read.
  std::string t = Trim(s);
  if (t.empty()) return false;
  std::string mant = t, expo;
  std::size_t epos = t.find_first_of("eE");
  if (epos != std::string::npos) {
    mant = t.substr(0, epos);
    expo = t.substr(epos + 1);
    if (expo.empty()) return false;
    std::size_t k = (expo[0] == '+' || expo[0] == '-') ? 1 : 0;
    // The exponent must be an optional sign and at least one digit; separators are not allowed in
    // it.
    if (k >= expo.size() || expo.find_first_not_of("0123456789", k) != std::string::npos) return false;
  }
  std::string sign;
  if (!mant.empty() && (mant[0] == '+' || mant[0] == '-')) {
    if (mant[0] == '-') sign = "-";
    mant.erase(0, 1);
  }
  if (mant.empty() || mant.find_first_not_of("0123456789.,") != std::string::npos) return false;
  std::size_t commas = std::count(mant.begin(), mant.end(), ',');
  std::size_t points = std::count(mant.begin(), mant.end(), '.');
  char decimal = 0, group = 0;
  if (commas && points) {
    std::size_t lc = mant.rfind(','), lp = mant.rfind('.');
    decimal = lc > lp ? ',' : '.';
    group = lc > lp ? '.' : ',';
    // The separator that comes last may appear only once, so "1,234.567.890" is refused.
    if (std::count(mant.begin(), mant.end(), decimal) != 1) return false;
  } else if (commas) {
    if (commas == 1) decimal = ',';
    else group = ',';
  } else if (points) {
    // Note the difference: "1.234" is one and a fraction, while "1.234.567" is over a million.
    if (points == 1) decimal = '.';
    else group = '.';
  }
  std::string intPart = mant, fracPart;
  if (decimal) {
    std::size_t d = mant.find(decimal);
    intPart = mant.substr(0, d);
    fracPart = mant.substr(d + 1);
    if (fracPart.find_first_not_of("0123456789") != std::string::npos) return false;
  }
  if (group) {
    // Groups of three digits after the first group of one to three.
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (true) {
      std::size_t q = intPart.find(group, p);
      parts.push_back(intPart.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (q == std::string::npos) break;
      p = q + 1;
    }
    // The first group has one to three digits and the others exactly three, so "1.23,4" is refused
    // instead of being read as 123,4.
    if (parts[0].empty() || parts[0].size() > 3) return false;
    for (std::size_t k = 1; k < parts.size(); ++k)
      if (parts[k].size() != 3) return false;
    std::string joined;
    for (auto& x : parts) joined += x;
    intPart = joined;
  }
  if (intPart.find_first_not_of("0123456789") != std::string::npos) return false;
  // Either side of the decimal separator may be empty, but not both: ",5" is 0.5 and "5," is 5,
  // while "," alone is no number.
  if (intPart.empty() && fracPart.empty()) return false;
  std::string norm = sign + (intPart.empty() ? "0" : intPart);
  if (!fracPart.empty()) norm += "." + fracPart;
  if (!expo.empty()) norm += "e" + expo;
  double d = 0;
  auto r = std::from_chars(norm.data(), norm.data() + norm.size(), d);
  // A number too large for a double fails like a malformed one, and out keeps its value.
  if (r.ec != std::errc() || r.ptr != norm.data() + norm.size() || !std::isfinite(d)) return false;
  out = d;
  return true;
}

}  // namespace

int StrToInt(const std::string& s) {
  int out;
  if (!TryStrToInt(s, out)) throw EConvertError(IntError(s));
  return out;
}

int64_t StrToInt64(const std::string& s) {
  int64_t v;
  if (!ParseInt64(s, v)) throw EConvertError(IntError(s));
  return v;
}

int StrToIntDef(const std::string& s, int def) {
  int out;
  return TryStrToInt(s, out) ? out : def;
}

// Reads 64 bits first and then checks the 32-bit range, so "$FFFFFFFF" (4294967295) is refused and
// does not wrap to -1. On failure out is left as it was.
bool TryStrToInt(const std::string& s, int& out) {
  int64_t v;
  if (!ParseInt64(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = int(v);
  return true;
}

double StrToFloat(const std::string& s) {
  double d;
  if (!ParseFloat(s, d)) throw EConvertError(FloatError(s));
  return d;
}

double StrToFloatDef(const std::string& s, double def) {
  double d;
  return ParseFloat(s, d) ? d : def;
}

bool TryStrToFloat(const std::string& s, double& out) { return ParseFloat(s, out); }

// Words are compared after trimming and without regard to case, accents included, so "não" is
// recognised. Any other text must be a whole number, where 0 is false and the rest true, or the
// call raises.
bool StrToBool(const std::string& s) {
  std::string t = AnsiUpperCase(Trim(s));
  if (t == "TRUE" || t == "S" || t == "SIM" || t == "T" || t == "Y" || t == "YES") return true;
  if (t == "FALSE" || t == "N" || t == "NÃO" || t == "NAO" || t == "F" || t == "NO") return false;
  int64_t v;
  if (ParseInt64(t, v)) return v != 0;
  throw EConvertError("'" + TextoParaMensagem(s) + "' não é um valor booleano válido.");
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

// digits is a least length: zeros fill up to it, and a longer number is never cut.
std::string IntToHex(int64_t value, int digits) {
  std::string h = HexOf(HexBits(value));
  if (digits > int(h.size())) h.insert(0, std::size_t(digits) - h.size(), '0');
  return h;
}

// Rounds halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3,
// which is odd, so one is added and the result is -2. RoundHalfAway is the other rule, for
// amounts.
int64_t Round(double v) {
  // The upper constant becomes 2^63 as a double, one above the largest result, hence the ">="; the
  // lower limit, -2^63, is itself allowed.
  if (!std::isfinite(v) || v >= 9223372036854775807.0 || v < -9223372036854775808.0)
    throw EConvertError("Valor fora da faixa para arredondamento: " + FloatToStr(v) + ".");
  double f = std::floor(v);
  double diff = v - f;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  if (f >= 9223372036854775807.0) throw EConvertError("Valor fora da faixa para arredondamento: " + FloatToStr(v) + ".");
  return int64_t(f);
}

double RoundHalfAway(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  // Doubles have no digits to round so far right that matter here, and beyond 300 places to the
  // left the result is taken as zero. The limits also keep the padding in RoundDigits short.
  if (decimals > 300) return v;
  if (decimals < -300) return 0;
  if (v == 0) return 0;
  // A value whose shortest decimal text has no more than `decimals` fraction
  // digits rounds to itself: that is so when some k / 10^decimals, k whole,
  // is this very double (the division rounds as the reading of the text
  // "k / 10^decimals" does). Amounts in cents pass here without texts.
  static constexpr double kPot10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (decimals >= 0 && decimals <= 8) {
    const double p = kPot10[decimals];
    const double k = std::nearbyint(v * p);
    // Below 9e15 every whole number is an exact double. For 12.34 with 2 decimals k is 1234, and
    // 1234 / 100 gives the same double, so it is returned unchanged.
    if (std::fabs(k) < 9e15 && k / p == v) return v;
  }
  std::string i, f;
  // Values with more decimals are rounded on their decimal text: 1.005 gives 1.01, although the
  // binary value lies slightly below it.
  ShortestDigits(v, i, f);
  RoundDigits(i, f, decimals);
  return DigitsToDouble(v < 0, i, f);
}

int64_t Trunc(double v) {
  if (!std::isfinite(v) || v >= 9223372036854775807.0 || v <= -9223372036854775808.0)
    throw EConvertError("Valor fora da faixa para truncamento: " + FloatToStr(v) + ".");
  return int64_t(v);
}

// ---------------------------------------------------------------------------
// dates
// ---------------------------------------------------------------------------

namespace {

// Dates are day counts from 30/12/1899, with the time of day as the fraction. These limits apply
// to every routine that goes through SplitDateTime.
constexpr double kMinDate = -693593.0;   // 01/01/0001
constexpr double kMaxDate = 2958466.0;   // 01/01/10000 (exclusive)
constexpr int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts years from March, so that the leap day is the last day of a year and the month formula
  // needs no exception. For 01/01/1970: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 584388
  // + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // The inverse of DaysFromCivil: first the 400-year era, then the year in it, then the month
  // counted from March. January and February belong to the March year before, so the last line
  // adds one for them.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

// Turns day counts from 1970 into day counts from 30/12/1899. Its value is -25569, so 01/01/1970
// is day 25569.
const int64_t kEpocaDataHora = DaysFromCivil(1899, 12, 30);

void CheckDateRange(TDateTime d) {
  // Not-a-number fails both comparisons, so it needs the isfinite test of its own.
  if (!std::isfinite(d) || d < kMinDate || d >= kMaxDate)
    throw EConvertError("Valor de data e hora inválido: " + FloatToStr(d) + ".");
}

// Whole days and the milliseconds of the day, rounded to the millisecond
// (23:59:59.9996 becomes the next day's 00:00:00.000).
void SplitDateTime(TDateTime d, int64_t& days, int64_t& ms) {
  CheckDateRange(d);
  if (d >= 0) {
    // The whole moment is rounded before it is split, so a rounding up at midnight reaches the day
    // as well and date and time agree.
    int64_t total = std::llround(d * double(kMsPerDay));
    days = total / kMsPerDay;
    ms = total % kMsPerDay;
  } else {
    // Before 30/12/1899 the whole part is the day and the fraction, taken
    // positively, the time of that day.
    double whole = std::trunc(d);
    days = int64_t(whole);
    ms = std::llround(std::fabs(d - whole) * double(kMsPerDay));
    // On this side a rounding up is not carried to the next day: the time stops at 23:59:59.999.
    if (ms >= kMsPerDay) ms = kMsPerDay - 1;
  }
}

// The inverse of SplitDateTime. On negative days the time is subtracted, since its fraction is
// read positively: day -1 at 06:00 is -1.25.
TDateTime DaysToDateTime(int64_t days, int64_t ms) {
  double t = double(ms) / double(kMsPerDay);
  return days >= 0 ? double(days) + t : double(days) - t;
}

const char* const kMonthLong[12] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                    "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char* const kMonthShort[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                     "jul", "ago", "set", "out", "nov", "dez"};
// Sunday comes first, so the index is DayOfWeek less one; the month names are indexed by the month
// less one.
const char* const kDayLong[7] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira",   "sábado"};
const char* const kDayShort[7] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};

std::string Two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string Pad(int v, std::size_t n) {
  std::string s = std::to_string(v);
  if (s.size() < n) s.insert(0, n - s.size(), '0');
  return s;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  // The month is checked before DaysInMonth is asked, and the years are those whose dates lie
  // between kMinDate and kMaxDate.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // With 0 days no day of an invalid month can pass a range check, and the table is not read
  // outside its bounds.
  if (month < 1 || month > 12) return 0;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return days[month - 1];
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day))
    throw EConvertError("Data inválida: dia " + std::to_string(day) + ", mês " + std::to_string(month) + ", ano " +
                        std::to_string(year) + ".");
  // A whole number, the day's midnight. 01/01/1900 is day 2.
  return double(DaysFromCivil(year, month, day) - kEpocaDataHora);
}

// Gives a fraction of a day, so 12:00 is 0.5. Second 60 is refused, which is why Now limits the
// seconds of the clock.
TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    throw EConvertError("Hora inválida: " + std::to_string(hour) + ":" + std::to_string(min) + ":" +
                        std::to_string(sec) + "." + std::to_string(msec) + ".");
  return double(((int64_t(hour) * 60 + min) * 60 + sec) * 1000 + msec) / double(kMsPerDay);
}

// Uses the same split as DecodeTime, so both see the same rounded moment. Truncating the value
// here would give the old day beside the time 00:00 just before midnight.
void DecodeDate(TDateTime d, int& year, int& month, int& day) {
  int64_t days, ms;
  SplitDateTime(d, days, ms);
  CivilFromDays(days + kEpocaDataHora, year, month, day);
}

void DecodeTime(TDateTime d, int& hour, int& min, int& sec, int& msec) {
  int64_t days, ms;
  SplitDateTime(d, days, ms);
  msec = int(ms % 1000);
  ms /= 1000;
  sec = int(ms % 60);
  ms /= 60;
  min = int(ms % 60);
  hour = int(ms / 60);
}

// Works on a running month number and keeps the time of day. For 31/01/2024 plus one month: 2024 *
// 12 + 0 + 1 = 24289, which is year 2024, month 2, and the day is cut from 31 to 29.
TDateTime IncMonth(TDateTime d, int months) {
  int64_t days, ms;
  SplitDateTime(d, days, ms);
  int y, m, dd;
  CivilFromDays(days + kEpocaDataHora, y, m, dd);
  int64_t total = int64_t(y) * 12 + (m - 1) + months;
  // Division rounds toward zero, so negative totals are shifted first; otherwise the month below
  // would come out negative.
  int64_t ny = total >= 0 ? total / 12 : (total - 11) / 12;
  int nm = int(total - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw EConvertError("Data fora da faixa ao somar meses.");
  dd = std::min(dd, DaysInMonth(int(ny), nm));
  return DaysToDateTime(DaysFromCivil(ny, nm, dd) - kEpocaDataHora, ms);
}

TDateTime StartOfTheMonth(TDateTime d) {
  int y, m, dd;
  DecodeDate(d, y, m, dd);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime d) {
  int y, m, dd;
  DecodeDate(d, y, m, dd);
  return EncodeDate(y, m, DaysInMonth(y, m)) + EncodeTime(23, 59, 59, 999);
}

// Takes the day after rounding to the millisecond, so a value a fraction of a millisecond before
// midnight already belongs to the next day.
TDateTime DateOf(TDateTime d) {
  int64_t days, ms;
  SplitDateTime(d, days, ms);
  return double(days);
}

TDateTime DiaSeguinte(TDateTime d) {
  const TDateTime dia = DateOf(d);
  // After 31/12/9999 there is no valid date, so the last day gives its own 23:59:59 instead of a
  // value the other routines would refuse.
  return dia + 1 < kMaxDate ? dia + 1 : dia + 86399.0 / 86400.0;
}

int YearOf(TDateTime d) { int y, m, dd; DecodeDate(d, y, m, dd); return y; }
int MonthOf(TDateTime d) { int y, m, dd; DecodeDate(d, y, m, dd); return m; }
int DayOf(TDateTime d) { int y, m, dd; DecodeDate(d, y, m, dd); return dd; }

// Gives 1 for Sunday to 7 for Saturday. Day 0 gives 6 + 1 = 7. The second "+ 7" and "% 7" bring
// the negative remainders of earlier dates back into range.
int DayOfWeek(TDateTime d) {
  int64_t days, ms;
  SplitDateTime(d, days, ms);
  // 30/12/1899 (day 0) was a Saturday.
  return int(((days + 6) % 7 + 7) % 7) + 1;
}

// Goes through the mask in runs of one letter, upper and lower case alike, and the length of the
// run chooses the form. Quoted text and characters without a meaning are copied.
std::string FormatDateTime(const std::string& mask, TDateTime d) {
  int y, mo, dd, h, mi, se, ms;
  DecodeDate(d, y, mo, dd);
  DecodeTime(d, h, mi, se, ms);
  const int dow = DayOfWeek(d) - 1;
  // An "am/pm" or "a/p" anywhere switches the hours to the 12-hour clock.
  const std::string upperMask = UpperCase(mask);
  const bool twelve = upperMask.find("AM/PM") != std::string::npos || upperMask.find("A/P") != std::string::npos;

  std::string out;
  char last = 0;  // the last letter token, for "m" after "h" meaning minutes
  const std::size_t n = mask.size();
  for (std::size_t i = 0; i < n;) {
    char c = mask[i];
    if (c == '\'' || c == '"') {
      // Quoted text is copied without its quotes and does not change last, so in "hh'h'mm" the
      // "mm" still means minutes. An open quote runs to the end.
      std::size_t end = mask.find(c, i + 1);
      if (end == std::string::npos) end = n;
      out.append(mask, i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    char t = AsciiUpper(c);
    std::size_t count = 1;
    while (i + count < n && AsciiUpper(mask[i + count]) == t) ++count;
    if (t >= 'A' && t <= 'Z') {
      // In "dd/mm/yyyy hh:mm" the first "mm" follows a day and is the month, the second follows
      // the hour and is the minutes. Separators do not touch last, so the ":" between them does no
      // harm.
      if (t == 'M' && (last == 'H')) t = 'N';
    }
    switch (t) {
      case 'D':
        if (count == 1) out += std::to_string(dd);
        else if (count == 2) out += Two(dd);
        else if (count == 3) out += kDayShort[dow];
        else if (count == 4) out += kDayLong[dow];
        else if (count == 5) out += Two(dd) + "/" + Two(mo) + "/" + Pad(y, 4);
        else out += std::string(kDayLong[dow]) + ", " + std::to_string(dd) + " de " + kMonthLong[mo - 1] + " de " +
                    Pad(y, 4);
        break;
      case 'M':
        if (count == 1) out += std::to_string(mo);
        else if (count == 2) out += Two(mo);
        else if (count == 3) out += kMonthShort[mo - 1];
        else out += kMonthLong[mo - 1];
        break;
      case 'Y':
        // One or two "y" give the last two digits of the year, longer runs four digits.
        out += count <= 2 ? Two(y % 100) : Pad(y, 4);
        break;
      case 'H': {
        int hh = h;
        // Hours 0 and 12 both show as 12 on this clock.
        if (twelve) { hh = h % 12; if (hh == 0) hh = 12; }
        out += count == 1 ? std::to_string(hh) : Two(hh);
        break;
      }
      case 'N':
        // "m"/"mm" right after an hour token, or "n"/"nn": minutes.
        if (count == 1) out += std::to_string(mi);
        else out += Two(mi);
        break;
      case 'S': out += count == 1 ? std::to_string(se) : Two(se); break;
      // A run of more than three is used three at a time, with the rest read as a new token.
      case 'Z': out += count < 3 ? std::to_string(ms) : Pad(ms, 3); count = count < 3 ? count : 3; break;
      case 'T':
        out += count == 1 ? Two(h) + ":" + Two(mi) : Two(h) + ":" + Two(mi) + ":" + Two(se);
        break;
      case 'C':
        out += Two(dd) + "/" + Two(mo) + "/" + Pad(y, 4);
        // The time is left out at exactly midnight, so a plain date shows no zeros after it.
        if (h || mi || se) out += " " + Two(h) + ":" + Two(mi) + ":" + Two(se);
        break;
      case 'A':
        // upperMask can be read at the same index because UpperCase changes ASCII letters only and
        // keeps the length. The case of the first letter in the mask decides the case of the
        // result.
        if (upperMask.compare(i, 5, "AM/PM") == 0) {
          std::string ap = h < 12 ? "am" : "pm";
          // count was the length of the run of "A"; it is set to the full marker below, so the
          // rest of it is not read as further tokens.
          if (mask[i] == 'A') ap = UpperCase(ap);
          out += ap;
          count = 5;
        } else if (upperMask.compare(i, 3, "A/P") == 0) {
          std::string ap = h < 12 ? "a" : "p";
          if (mask[i] == 'A') ap = UpperCase(ap);
          out += ap;
          count = 3;
        } else {
          out.append(mask, i, count);
        }
        break;
      default: out.append(mask, i, count); break;
    }
    if (t >= 'A' && t <= 'Z') last = t;
    i += count;
  }
  return out;
}

std::string DateToStr(TDateTime d) {
  // "dd/mm/yyyy" written directly: reports show a date on every line.
  int y, mo, dd;
  DecodeDate(d, y, mo, dd);
  if (y < 0 || y > 9999 || mo < 0 || mo > 99 || dd < 0 || dd > 99) return FormatDateTime("dd/mm/yyyy", d);
  const char texto[10] = {char('0' + dd / 10), char('0' + dd % 10), '/', char('0' + mo / 10), char('0' + mo % 10), '/',
                          char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10)};
  return std::string(texto, sizeof texto);
}

std::string DateTimeToStr(TDateTime d) {
  int h, mi, se, ms;
  DecodeTime(d, h, mi, se, ms);
  // Milliseconds are not shown but still count as a time, so 00:00:00.500 is written with its
  // zeros.
  if (h || mi || se || ms) return FormatDateTime("dd/mm/yyyy hh:nn:ss", d);
  return DateToStr(d);
}

namespace {

// The limit of nine digits is what lets the callers use std::stoi without a range error; an empty
// part fails too.
bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Empty parts are kept, so "1//2024" has three parts and then fails on the empty one instead of
// being taken for a shorter date.
std::vector<std::string> SplitChar(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (true) {
    std::size_t q = s.find(sep, p);
    out.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) return out;
    p = q + 1;
  }
}

// dd/mm/yyyy, d/m/yyyy, dd/mm/yy (00-49 -> 20xx, 50-99 -> 19xx).
bool ParseBrDate(const std::string& s, TDateTime& out) {
  auto parts = SplitChar(s, '/');
  if (parts.size() != 3) return false;
  for (auto& p : parts)
    if (!AllDigits(p)) return false;
  if (parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() > 4) return false;
  int d = std::stoi(parts[0]), m = std::stoi(parts[1]), y = std::stoi(parts[2]);
  // The number of digits decides, not the value: "50" is 1950, while "0050" is the year 50.
  if (parts[2].size() <= 2) y += y < 50 ? 2000 : 1900;
  if (!IsValidDate(y, m, d)) return false;
  out = EncodeDate(y, m, d);
  return true;
}

// yyyy-mm-dd
bool ParseIsoDate(const std::string& s, TDateTime& out) {
  auto parts = SplitChar(s, '-');
  if (parts.size() != 3) return false;
  for (auto& p : parts)
    if (!AllDigits(p)) return false;
  // The year needs exactly four digits, so a date in day-first order with hyphens is refused.
  if (parts[0].size() != 4 || parts[1].size() > 2 || parts[2].size() > 2) return false;
  int y = std::stoi(parts[0]), m = std::stoi(parts[1]), d = std::stoi(parts[2]);
  if (!IsValidDate(y, m, d)) return false;
  out = EncodeDate(y, m, d);
  return true;
}

// hh:nn, hh:nn:ss or hh:nn:ss.zzz (fraction of any length, rounded to ms).
bool ParseTime(const std::string& s, TDateTime& out) {
  auto parts = SplitChar(s, ':');
  if (parts.size() < 2 || parts.size() > 3) return false;
  std::string frac;
  if (parts.size() == 3) {
    std::size_t dot = parts[2].find_first_of(".,");
    if (dot != std::string::npos) {
      frac = parts[2].substr(dot + 1);
      parts[2] = parts[2].substr(0, dot);
      // AllDigits also limits the fraction to nine digits.
      if (!AllDigits(frac)) return false;
    }
  }
  for (auto& p : parts)
    if (!AllDigits(p) || p.size() > 2) return false;
  int h = std::stoi(parts[0]), mi = std::stoi(parts[1]), se = parts.size() == 3 ? std::stoi(parts[2]) : 0;
  int ms = 0;
  if (!frac.empty()) {
    // The zeros make the digits count as decimals: "5" becomes "500", half a second. A fourth
    // digit of 5 or more rounds up, but 999 stays, since a carry would have to pass into the
    // seconds.
    std::string f3 = (frac + "000").substr(0, 3);
    ms = std::stoi(f3);
    if (frac.size() > 3 && frac[3] >= '5' && ms < 999) ++ms;
  }
  if (h > 23 || mi > 59 || se > 59) return false;
  out = EncodeTime(h, mi, se, ms);
  return true;
}

// A date (either form) optionally followed by a time after a blank or "T".
bool ParseDateTimeText(const std::string& text, bool brazilian, bool iso, TDateTime& out) {
  // Shared by the tolerant and the strict reader: the two flags say which date forms are allowed.
  // The text is cut at the first blank, or at a "T" when ISO is allowed, and out is set only when
  // every part is valid.
  std::string s = Trim(text);
  if (s.empty()) return false;
  std::string datePart = s, timePart;
  std::size_t sp = s.find(' ');
  if (sp != std::string::npos) {
    datePart = s.substr(0, sp);
    timePart = Trim(s.substr(sp + 1));
  } else if (iso) {
    std::size_t t = s.find_first_of("Tt");
    if (t != std::string::npos) {
      datePart = s.substr(0, t);
      timePart = s.substr(t + 1);
      // A "T" promises a time, so "2024-01-31T" is refused.
      if (timePart.empty()) return false;
    }
  }
  TDateTime date;
  bool ok = (brazilian && ParseBrDate(datePart, date)) || (iso && ParseIsoDate(datePart, date));
  if (!ok) {
    // A time alone is a time on day 0 (as the class library reads it).
    if (brazilian && timePart.empty() && ParseTime(datePart, date)) {
      out = date;
      return true;
    }
    return false;
  }
  TDateTime time = 0;
  if (!timePart.empty() && !ParseTime(timePart, time)) return false;
  out = date + time;
  return true;
}

std::string DateError(const std::string& s) { return "'" + TextoParaMensagem(s) + "' não é uma data válida."; }

}  // namespace

// Takes the Brazilian form alone, without a time; StrToDateTime accepts the ISO form and a time as
// well.
TDateTime StrToDate(const std::string& s) {
  TDateTime d;
  if (!ParseBrDate(Trim(s), d)) throw EConvertError(DateError(s));
  return d;
}

TDateTime StrToDateDef(const std::string& s, TDateTime def) {
  TDateTime d;
  return ParseBrDate(Trim(s), d) ? d : def;
}

TDateTime StrToDateTime(const std::string& s) {
  TDateTime d;
  if (!TryStrToDateTime(s, d)) throw EConvertError("'" + TextoParaMensagem(s) + "' não é uma data e hora válida.");
  return d;
}

// Both forms are allowed. They cannot be confused, as one needs "/" and the other "-".
bool TryStrToDateTime(const std::string& s, TDateTime& out) { return ParseDateTimeText(s, true, true, out); }

std::string DateToISO(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

std::string DateTimeToISO(TDateTime d) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", d); }

bool TryISOToDateTime(const std::string& s, TDateTime& out) { return ParseDateTimeText(s, false, true, out); }

TDateTime Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t tt = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&tt, &local);
  int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), ms < 0 ? 0 : ms);
}

// Cuts the fraction off and leaves today's midnight.
TDateTime Date() { return std::trunc(Now()); }

// ---------------------------------------------------------------------------
// text
// ---------------------------------------------------------------------------

std::string Trim(const std::string& s) {
  // The second loop stops at b, so a text of blanks only gives an empty one.
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string TrimLeft(const std::string& s) {
  std::size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return s.substr(b);
}

std::string TrimRight(const std::string& s) {
  std::size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return s.substr(0, e);
}

// Changes ASCII letters only, so the length and the position of every byte stay the same.
// AnsiUpperCase also maps accented letters.
std::string UpperCase(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LowerCase(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

std::string AnsiUpperCase(const std::string& s) { return MapCase(s, true); }
std::string AnsiLowerCase(const std::string& s) { return MapCase(s, false); }

// Compares bytes with ASCII letters taken as upper case, and a text that begins the other comes
// first. Accented letters keep their case here; AnsiSameText ignores it for them too.
int CompareText(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
    unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }

bool AnsiSameText(const std::string& a, const std::string& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

// ---- collation ---------------------------------------------------------------
namespace {

// One character's weights: its primary letters (base letter in upper case; two
// for ligatures), its accent and its case.
struct TCollChar {
  // Two places for ligatures; NPrimary says how many are used. Accent and Upper then apply to both
  // letters.
  char Primary[2];
  uint8_t NPrimary;
  uint8_t Accent;  // 0 none, then acute, grave, circumflex, tilde, diaeresis, cedilla, ring, stroke
  uint8_t Upper;   // 1 upper-case letter
};

// Latin-1 letters U+00C0..U+00FF: base letter and accent.
constexpr const char* kLatin1Base = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO/OUUUUYTY";
// Must stay in step with kLatin1Base: both are indexed by the code point less C0.
constexpr uint8_t kLatin1Accent[64] = {2, 1, 3, 4, 5, 7, 0, 6, 2, 1, 3, 5, 2, 1, 3, 5, 8, 4, 2, 1, 3, 4, 5, 0,
                                       8, 2, 1, 3, 5, 1, 0, 0, 2, 1, 3, 4, 5, 7, 0, 6, 2, 1, 3, 5, 2, 1, 3, 5,
                                       8, 4, 2, 1, 3, 4, 5, 0, 8, 2, 1, 3, 5, 1, 0, 5};

// Reads the character at s[i] and advances i.
TCollChar NextCollChar(const std::string& s, std::size_t& i) {
  // Knows ASCII and the letters of the lead byte C3, which covers C0 to FF. Anything else gives
  // one byte at a time, so i always moves on, even in malformed text.
  unsigned char c = static_cast<unsigned char>(s[i]);
  TCollChar r{{0, 0}, 1, 0, 0};
  if (c < 0x80) {
    ++i;
    if (c >= 'a' && c <= 'z') {
      r.Primary[0] = char(c - 'a' + 'A');
    } else {
      r.Primary[0] = char(c);
      r.Upper = (c >= 'A' && c <= 'Z') ? 1 : 0;
    }
    return r;
  }
  if (c == 0xC3 && i + 1 < s.size()) {
    unsigned char d = static_cast<unsigned char>(s[i + 1]);
    if (d >= 0x80 && d <= 0xBF) {
      unsigned cp = 0xC0u + (d - 0x80u);
      unsigned k = cp - 0xC0u;
      char base = kLatin1Base[k];
      // The two marks stand for the multiplication and division signs, which are not letters; they
      // leave this block and order by their bytes.
      if (base != '*' && base != '/') {
        i += 2;
        r.Upper = cp < 0xDF ? 1 : 0;
        r.Accent = kLatin1Accent[k];
        if (cp == 0xC6 || cp == 0xE6) {  // Æ æ
          r.Primary[0] = 'A';
          r.Primary[1] = 'E';
          r.NPrimary = 2;
        } else if (cp == 0xDF) {  // ß
          r.Primary[0] = 'S';
          r.Primary[1] = 'S';
          r.NPrimary = 2;
          r.Upper = 0;
        } else if (cp == 0xDE || cp == 0xFE) {  // Þ þ
          r.Primary[0] = 'T';
          r.Primary[1] = 'H';
          r.NPrimary = 2;
        } else {
          r.Primary[0] = base;
        }
        return r;
      }
    }
  }
  // Any other byte orders by itself, after every ASCII character.
  ++i;
  r.Primary[0] = char(c);
  return r;
}

}  // namespace

// A set of flags for what occurs in the text: 1 non-ASCII bytes, 2 small letters, 4 capitals, 8
// the signs between "Z" and "a". Those signs come before small letters in byte order, but after
// every letter once these are folded to capitals.
unsigned CollationTraits(const std::string& s) {
  unsigned t = 0;
  for (unsigned char c : s) {
    if (c >= 0x80)
      t |= 1u;
    else if (c >= 'a' && c <= 'z')
      t |= 2u;
    else if (c >= 'A' && c <= 'Z')
      t |= 4u;
    else if (c >= 0x5B && c <= 0x60)
      t |= 8u;
  }
  return t;
}

// The key is letters, accents, case and the text itself, parted by #0, so plain byte comparison
// looks at the accents only when the letters tie, and so on. Weights start at 1, above the
// separator, which puts a shorter text first.
std::string CollationKey(const std::string& s) {
  // ASCII texts (the common case): one buffer, no intermediate strings.
  bool ascii = true;
  for (unsigned char c : s)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    const std::size_t n = s.size();
    // Three parts of n weights, three separators and the text. The layout must be the one built
    // below for other texts, since keys from both ways are compared with each other.
    std::string key(n * 4 + 3, '\0');
    char* k = key.data();
    for (std::size_t i = 0; i < n; ++i) {
      char c = s[i];
      bool lower = c >= 'a' && c <= 'z';
      bool upper = c >= 'A' && c <= 'Z';
      k[i] = lower ? char(c - 'a' + 'A') : c;
      k[n + 1 + i] = 1;
      // Small letters weigh 1 and capitals 2, so "a" comes before "A" when all else is equal.
      k[2 * n + 2 + i] = char(1 + (upper ? 1 : 0));
    }
    // The text at the end makes the keys of two different texts differ, so equal keys mean equal
    // texts.
    std::memcpy(k + 3 * n + 3, s.data(), n);
    return key;
  }
  std::string primary, accents, cases;
  primary.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    TCollChar c = NextCollChar(s, i);
    // Each letter of a ligature gets its own accent and case weight, so the three parts have the
    // same length: "æ" orders as "AE" first.
    for (uint8_t k = 0; k < c.NPrimary; ++k) {
      primary.push_back(c.Primary[k]);
      accents.push_back(char(1 + c.Accent));
      cases.push_back(char(1 + c.Upper));
    }
  }
  std::string key;
  key.reserve(primary.size() * 3 + s.size() + 3);
  key += primary;
  key.push_back('\0');
  key += accents;
  key.push_back('\0');
  key += cases;
  key.push_back('\0');
  key += s;
  return key;
}

// Gives the order of the collation keys but avoids building them where it can: "1.01" and "1.02"
// are settled at their last character. Letters need the keys, since a difference in case or accent
// counts only after all the base letters.
int AnsiCompareStr(const std::string& a, const std::string& b) {
  // Most comparisons are settled by the first differing byte when neither
  // side is a letter there (codes, classifications, dates in text).
  std::size_t n = std::min(a.size(), b.size()), i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return 0;
  auto plain = [](unsigned char c) { return c < 0x80 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')); };
  bool aEnd = i == a.size(), bEnd = i == b.size();
  // An ASCII byte at i means i starts a character on both sides.
  if ((aEnd || plain(static_cast<unsigned char>(a[i]))) &&
      (bEnd || plain(static_cast<unsigned char>(b[i])))) {
    // The text that ends first is a prefix of the other and comes before it.
    if (aEnd) return -1;
    if (bEnd) return 1;
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  }
  int c = CollationKey(a).compare(CollationKey(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Counts characters as CharLen does, so each malformed byte is one.
int Utf8Length(const std::string& s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i)) ++n;
  return n;
}

// Indexes count characters from 1: Copy("ação", 2, 2) gives "çã". An index below 1 is taken as 1
// without shortening count, and a start past the end gives an empty text.
std::string Copy(const std::string& s, int index1, int count) {
  if (count <= 0) return "";
  if (index1 < 1) index1 = 1;
  std::size_t b = ByteOffset(s, std::size_t(index1 - 1));
  std::size_t e = b;
  for (int k = 0; k < count && e < s.size(); ++k) e += CharLen(s, e);
  return s.substr(b, e - b);
}

int Pos(const std::string& sub, const std::string& s) {
  // An empty text is never found. For the rest the result is a character position that fits Copy:
  // Pos("ã", "ação") is 3, although the letter starts at byte 4.
  if (sub.empty()) return 0;
  // Search on character boundaries only, so a match never starts inside a character.
  int index = 1;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i), ++index)
    if (s.compare(i, sub.size(), sub) == 0) return index;
  return 0;
}

// ch may be a character of several bytes or a longer text; count is the number of repeats, not of
// bytes.
std::string StringOfChar(const std::string& ch, int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(ch.size() * std::size_t(count));
  for (int i = 0; i < count; ++i) out += ch;
  return out;
}

std::string PadRight(const std::string& s, int width) {
  // Measures in characters, so columns with accented letters line up; a text already wide enough
  // comes back whole.
  int n = Utf8Length(s);
  return n >= width ? s : s + std::string(std::size_t(width - n), ' ');
}

std::string PadLeft(const std::string& s, int width) {
  int n = Utf8Length(s);
  return n >= width ? s : std::string(std::size_t(width - n), ' ') + s;
}

std::string StringReplaceAll(const std::string& s, const std::string& from, const std::string& to) {
  // An empty search text would be found at every position without moving on, and the loop would
  // never end.
  if (from.empty()) return s;
  std::string out;
  std::size_t p = 0;
  while (true) {
    std::size_t q = s.find(from, p);
    if (q == std::string::npos) break;
    out.append(s, p, q - p);
    out += to;
    // Goes on after the match in the source, so the replacement is not searched again. QuotedStr
    // depends on this: each quote becomes two, and those two are left alone.
    p = q + from.size();
  }
  out.append(s, p, std::string::npos);
  return out;
}

// For example d'água becomes 'd''água', with the quotes around it included in the result.
std::string QuotedStr(const std::string& s) { return "'" + StringReplaceAll(s, "'", "''") + "'"; }

bool StartsText(const std::string& prefix, const std::string& s) {
  // Decoded first, because a letter and its capital may differ in byte length. An empty prefix
  // matches every text.
  std::vector<char32_t> p = Decode(prefix), t = Decode(s);
  if (p.size() > t.size()) return false;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (UpperCp(p[i]) != UpperCp(t[i])) return false;
  return true;
}

// "?" stands for one character and "*" for any number, none included; case is ignored. The whole
// text must match, not just a part of it.
bool MatchesMask(const std::string& s, const std::string& mask) {
  std::vector<char32_t> t = Decode(s), m = Decode(mask);
  for (auto& c : t) c = UpperCp(c);
  for (auto& c : m) c = UpperCp(c);
  // Greedy match with a single backtrack point for the last "*": linear in
  // practice, O(n*m) at worst.
  std::size_t ti = 0, mi = 0, starM = std::string::npos, starT = 0;
  while (ti < t.size()) {
    if (mi < m.size() && (m[mi] == U'?' || m[mi] == t[ti])) {
      ++ti;
      ++mi;
    } else if (mi < m.size() && m[mi] == U'*') {
      starM = mi++;
      starT = ti;
    } else if (starM != std::string::npos) {
      // The last "*" takes one more character and the match is tried again after it. For "abab"
      // with "*ab" the first "ab" ends the mask too early, so the star grows until the second "ab"
      // ends the text.
      mi = starM + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == U'*') ++mi;
  // Only stars may be left over in the mask once the text is used up.
  return mi == m.size();
}

// Returns 0 for anything that is not well-formed UTF-8, and also past the end of the text.
// CharLen, in contrast, never returns 0, so that its loops move on.
std::size_t Utf8ValidCharBytes(const std::string& s, std::size_t i) {
  if (i >= s.size()) return 0;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c == 0xE0) n = 3, lo = 0xA0;
  else if (c == 0xED) n = 3, hi = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF) n = 3;
  else if (c == 0xF0) n = 4, lo = 0x90;
  else if (c == 0xF4) n = 4, hi = 0x8F;
  else if (c >= 0xF1 && c <= 0xF3) n = 4;
  else return 0;
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

// An empty text is valid.
bool IsValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = Utf8ValidCharBytes(s, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

// Makes a text fit for one line of a message: bytes that are not UTF-8 and control characters
// become escapes, and the rest stays readable. The limit counts characters of the source, so an
// escape of several signs counts once.
std::string TextoParaMensagem(const std::string& s, int maxChars) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  int shown = 0;
  for (std::size_t i = 0; i < s.size();) {
    // Tested while source is left, so the ellipsis appears only when something was really cut.
    if (shown >= maxChars) {
      out += "…";
      break;
    }
    ++shown;
    const std::size_t n = Utf8ValidCharBytes(s, i);
    const auto byte = static_cast<unsigned char>(s[i]);
    if (!n) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
      ++i;
      continue;
    }
    uint32_t cp = n == 1 ? byte : n == 2 ? byte & 0x1F : n == 3 ? byte & 0x0F : byte & 0x07;
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (cp == '\n') out += "\\n";
    else if (cp == '\r') out += "\\r";
    else if (cp == '\t') out += "\\t";
    else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
      out += "\\x";
      out += kHex[cp >> 4];
      out += kHex[cp & 15];
    } else if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029 ||
               cp == 0x200E || cp == 0x200F || cp == 0xFEFF) {
      // Direction overrides and line separators would reorder or break the line.
      out += "\\u{";
      for (int sh = 12; sh >= 0; sh -= 4) out += kHex[(cp >> sh) & 15];
      out += "}";
    } else {
      out.append(s, i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace nrw
