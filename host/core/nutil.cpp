// General routines shared by the modules: splitting, SQL and filter
// literals, rounding, history text, and the interval filters users type.
#include "host/core/nutil.h"

#include "host/core/filtrointervalo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace nrw {

namespace {

bool IsIntegerKind(int kind) {
  return kind == ftSmallint || kind == ftInteger || kind == ftWord || kind == ftLargeint;
}

bool IsFloatKind(int kind) {
  return kind == ftFloat || kind == ftCurrency || kind == ftBCD || kind == ftFMTBcd;
}

bool IsDateKind(int kind) { return kind == ftDate || kind == ftTime || kind == ftDateTime; }

std::string NotIntegerMessage(const std::string& text) {
  return "'" + TextoParaMensagem(text) + "' não é um valor inteiro válido.";
}

// The value as an integer, strictly: integral numbers and integer text only.
int64_t StrictInteger(const Variant& value) {
  switch (value.Type()) {
    case VarType::Int:
    case VarType::Bool: return value.AsInt64();
    case VarType::Float: {
      double d = value.AsFloat();
      if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2e18)
        throw EConvertError(NotIntegerMessage(FloatToStr(d)));
      return int64_t(d);
    }
    case VarType::String: return StrToInt64(value.AsString());
    default: throw EConvertError(NotIntegerMessage(value.Type() == VarType::Date ? value.AsString() : "?"));
  }
}

// The value as a finite number, strictly (pt-BR or point-decimal text).
double StrictNumber(const Variant& value) {
  double d;
  switch (value.Type()) {
    case VarType::Int:
    case VarType::Bool:
    case VarType::Float: d = value.AsFloat(); break;
    case VarType::String: d = StrToFloat(value.AsString()); break;
    default:
      throw EConvertError("'" + (value.Type() == VarType::Date ? value.AsString() : std::string("?")) +
                          "' não é um valor de ponto flutuante válido.");
  }
  if (!std::isfinite(d)) throw EConvertError("'" + FloatToStr(d) + "' não é um valor de ponto flutuante válido.");
  return d;
}

// A number in SQL syntax: point decimal, no grouping, the shortest text that
// reads back as the same double; an exponent only for very large or very
// small magnitudes.
std::string SqlNumber(double d) {
  if (d == 0) return "0";
  char buf[64];
  double a = std::fabs(d);
  std::to_chars_result r;
  if (a >= 1e-6 && a < 1e18) r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  else r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  return std::string(buf, r.ptr);
}

// The value as a date: a Date variant, a date text ("dd/mm/yyyy" or ISO) or
// a TDateTime number.
TDateTime StrictDate(const Variant& value) {
  switch (value.Type()) {
    case VarType::Date:
    case VarType::Int:
    case VarType::Float: {
      TDateTime d = value.AsDateTime();
      DateOf(d);  // raises when out of range
      return d;
    }
    case VarType::String: {
      TDateTime d;
      if (!TryStrToDateTime(value.AsString(), d)) throw EConvertError("'" + TextoParaMensagem(value.AsString()) + "' não é uma data válida.");
      return d;
    }
    default: throw EConvertError("Valor não pode ser convertido para data.");
  }
}

// Bytes of the UTF-8 character at text[i] (1 for a malformed byte).
std::size_t Utf8CharBytes(const std::string& text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
  if (i + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

bool HasTime(TDateTime d) {
  int h, m, s, ms;
  DecodeTime(d, h, m, s, ms);
  return h || m || s || ms;
}

// Text for a quoted literal. A NUL byte would cut the statement short in the
// client libraries, so it is refused rather than passed on.
std::string QuoteText(const std::string& text) {
  if (text.find('\0') != std::string::npos) throw EConvertError("Texto com caractere nulo não pode ser usado em um comando.");
  return QuotedStr(text);
}

}  // namespace

namespace Nutil {

std::string LimparNull(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\0') out += c;
  return out;
}

std::string LimparAcentuacao(const std::string& text) {
  // Pairs of an accented letter (UTF-8) and its plain form.
  static const char* const kPares[][2] = {
      {"á", "a"}, {"à", "a"}, {"â", "a"}, {"ã", "a"}, {"ä", "a"}, {"é", "e"}, {"è", "e"}, {"ê", "e"},
      {"ë", "e"}, {"í", "i"}, {"ì", "i"}, {"î", "i"}, {"ï", "i"}, {"ó", "o"}, {"ò", "o"}, {"ô", "o"},
      {"õ", "o"}, {"ö", "o"}, {"ú", "u"}, {"ù", "u"}, {"û", "u"}, {"ü", "u"}, {"ç", "c"}, {"ñ", "n"},
      {"Á", "A"}, {"À", "A"}, {"Â", "A"}, {"Ã", "A"}, {"Ä", "A"}, {"É", "E"}, {"È", "E"}, {"Ê", "E"},
      {"Ë", "E"}, {"Í", "I"}, {"Ì", "I"}, {"Î", "I"}, {"Ï", "I"}, {"Ó", "O"}, {"Ò", "O"}, {"Ô", "O"},
      {"Õ", "O"}, {"Ö", "O"}, {"Ú", "U"}, {"Ù", "U"}, {"Û", "U"}, {"Ü", "U"}, {"Ç", "C"}, {"Ñ", "N"},
      {"ª", "a"}, {"º", "o"}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool trocou = false;
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      for (const auto& par : kPares) {
        const std::size_t n = std::char_traits<char>::length(par[0]);
        if (text.compare(i, n, par[0]) == 0) {
          out += par[1];
          i += n;
          trocou = true;
          break;
        }
      }
    }
    if (!trocou) out += text[i++];
  }
  return out;
}

std::vector<std::string> StrToStrArray(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  if (sep.empty()) { out.push_back(text); return out; }
  std::size_t p = 0;
  while (true) {
    std::size_t q = text.find(sep, p);
    if (q == std::string::npos) {
      out.push_back(text.substr(p));
      return out;
    }
    out.push_back(text.substr(p, q - p));
    p = q + sep.size();
  }
}

std::string ValorParaSQL(const Variant& value, TFieldType kind) {
  if (value.IsNull()) return "NULL";
  if (value.IsArray()) throw EConvertError("Uma lista de valores não pode ser usada como valor SQL.");
  if (IsIntegerKind(kind)) return std::to_string(StrictInteger(value));
  if (IsFloatKind(kind)) return SqlNumber(StrictNumber(value));
  if (kind == ftBoolean) return value.AsBoolean() ? "1" : "0";
  if (kind == ftDate) return "'" + DateToISO(StrictDate(value)) + "'";
  if (kind == ftDateTime) {
    TDateTime d = StrictDate(value);
    return "'" + (HasTime(d) ? DateTimeToISO(d) : DateToISO(d)) + "'";
  }
  if (kind == ftTime) return "'" + FormatDateTime("hh:nn:ss", StrictDate(value)) + "'";
  const std::string text = value.Type() == VarType::Blob ? value.BlobBytes() : value.AsString();
  return QuoteText(text);
}

std::string ValorParaFiltro(const Variant& value, int kind) {
  if (value.IsNull()) return "null";
  if (value.IsArray()) throw EConvertError("Uma lista de valores não pode ser usada em um filtro.");
  if (IsIntegerKind(kind)) return std::to_string(StrictInteger(value));
  if (IsFloatKind(kind)) return SqlNumber(StrictNumber(value));
  if (kind == ftBoolean) return value.AsBoolean() ? "1" : "0";
  if (IsDateKind(kind)) {
    TDateTime d = StrictDate(value);
    if (kind == ftTime) return QuotedStr(FormatDateTime("hh:nn:ss", d));
    if (kind == ftDateTime && HasTime(d)) return QuotedStr(DateTimeToStr(d));
    return QuotedStr(DateToStr(d));
  }
  return QuoteText(value.Type() == VarType::Blob ? value.BlobBytes() : value.AsString());
}

double RoundValor(double value, int decimals) { return RoundHalfAway(value, decimals); }

// Occurrences of `ch` (any text, not overlapping) in `text`; with
// `ignoreCase` letters are compared without case.
int ContarQtdeChar(const std::string& ch, const std::string& text, bool ignoreCase) {
  if (ch.empty()) return 0;
  const std::string needle = ignoreCase ? AnsiUpperCase(ch) : ch;
  const std::string hay = ignoreCase ? AnsiUpperCase(text) : text;
  int n = 0;
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + needle.size())) ++n;
  return n;
}

std::string MontarHist(const std::string& history, const std::string& complement) {
  // Both parts trimmed as Trim does (blanks and control characters), then
  // joined by one blank into a single string built once.
  auto aparado = [](const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string_view(s).substr(b, e - b);
  };
  const std::string_view h = aparado(history), c = aparado(complement);
  std::string out;
  out.reserve(h.size() + c.size() + 1);
  out.append(h);
  if (!h.empty() && !c.empty()) out += ' ';
  out.append(c);
  return out;
}

int VarToIntDef(const Variant& value, int def) {
  if (value.IsNull() || value.IsArray()) return def;
  if (value.IsNumeric()) return static_cast<int>(value.AsFloat());
  return StrToIntDef(Trim(value.AsString()), def);
}

std::string CapitalizeCaption(const std::string& text) {
  // A word starts after anything that is not a letter, a digit or an
  // apostrophe ("d'água" stays one word). Letters are the characters that
  // have an upper and a lower case.
  std::string out;
  out.reserve(text.size());
  bool wordStart = true;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8CharBytes(text, i);
    const std::string ch = text.substr(i, n);
    const std::string lo = AnsiLowerCase(ch), up = AnsiUpperCase(ch);
    const bool letter = lo != up;
    const bool digit = n == 1 && ch[0] >= '0' && ch[0] <= '9';
    out += letter ? (wordStart ? up : lo) : ch;
    wordStart = !(letter || digit || ch == "'");
    i += n;
  }
  return out;
}

}  // namespace Nutil

namespace Npqutil {
std::string RepeatChar(const std::string& ch, int count) { return StringOfChar(ch, count); }
}  // namespace Npqutil

namespace Nutilinclusao {

namespace {

std::string IntervalError(const std::string& entry) {
  return "'" + TextoParaMensagem(entry) + "' não é um valor válido no intervalo informado.";
}

// One typed entry: a single value or a range "a-b" / "a..b".
struct Entry {
  std::string text;  // as typed (trimmed), for messages
  std::string from, to;
  bool range = false;
};

// Splits an entry at its range mark. ".." is looked for first; a "-" counts
// only after the first character, so "-5" is the single value -5 and
// "-5--3" the range from -5 to -3.
Entry SplitEntry(const std::string& item) {
  Entry e;
  e.text = item;
  std::size_t dots = item.find("..");
  if (dots != std::string::npos) {
    e.range = true;
    e.from = Trim(item.substr(0, dots));
    e.to = Trim(item.substr(dots + 2));
    return e;
  }
  std::size_t dash = item.size() > 1 ? item.find('-', 1) : std::string::npos;
  if (dash != std::string::npos) {
    e.range = true;
    e.from = Trim(item.substr(0, dash));
    e.to = Trim(item.substr(dash + 1));
    return e;
  }
  e.from = item;
  return e;
}

// A numeric entry part: an integer (sign allowed); anything else raises
// naming the whole entry.
int64_t IntervalNumber(const std::string& part, const std::string& entry) {
  int64_t v = 0;
  const char* b = part.data();
  const char* e = part.data() + part.size();
  if (b != e && *b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  if (part.empty() || r.ec != std::errc() || r.ptr != e) throw EConvertError(IntervalError(entry));
  return v;
}

std::string IntervalDate(const std::string& part, const std::string& entry) {
  TDateTime d;
  if (!TryStrToDateTime(part, d)) throw EConvertError(IntervalError(entry));
  return "'" + DateToISO(d) + "'";
}

}  // namespace

// Kinds: 1 numeric (integers), 2 text, 3 dates ("dd/mm/yyyy" or ISO);
// any other kind is taken as numeric. A text range runs from its lower bound
// to every text that begins with its upper bound. A reversed range ("5-3") is put in
// order. The last integer argument has no effect on the condition.
namespace {

std::string MontarFiltroIntervalo(const std::vector<std::string>& fields, const std::string& interval,
                                  const std::vector<int>& kinds, bool appendFlag, bool formaFiltro) {
  // The dataset filter language has no "between" nor "substr": a range is
  // written as two comparisons and a text's beginning with Substring.
  auto entre = [&](const std::string& field, const std::string& a, const std::string& b) {
    return formaFiltro ? "(" + field + " >= " + a + " and " + field + " <= " + b + ")"
                       : field + " between " + a + " and " + b;
  };
  const char* const substr = formaFiltro ? "Substring(" : "substr(";
  std::vector<Entry> entries;
  std::string current;
  auto flush = [&]() {
    std::string item = Trim(current);
    current.clear();
    if (!item.empty()) entries.push_back(SplitEntry(item));
  };
  for (char c : interval) {
    if (c == ',' || c == ';') flush();
    else current.push_back(c);
  }
  flush();
  if (entries.empty() || fields.empty()) return "";

  std::vector<std::string> conditions;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const int kind = kinds.empty() ? 1 : kinds[std::min(f, kinds.size() - 1)];
    const std::string& field = fields[f];
    std::string cond;
    for (const Entry& e : entries) {
      std::string term;
      if (e.range && (e.from.empty() || e.to.empty())) throw EConvertError(IntervalError(e.text));
      if (kind == 2) {
        std::string a = e.from, b = e.to;
        if (e.range && b < a) std::swap(a, b);
        // The upper bound of a text range takes every text that begins with
        // it: "A-N" holds "NF" and "N/" (which sort after "N").
        term = e.range ? "(" + field + " >= " + QuotedStr(a) + " and (" + field + " <= " + QuotedStr(b) + " or " + substr +
                             field + ", 1, " + std::to_string(Utf8Length(b)) + ") = " + QuotedStr(b) + "))"
                       : field + " = " + QuotedStr(a);
        if (e.text.find('\0') != std::string::npos) throw EConvertError(IntervalError(e.text));
      } else if (kind == 3) {
        // An ISO date has "-" in it: a whole entry that reads as a date is one value.
        TDateTime whole;
        if (e.text.find("..") == std::string::npos && TryStrToDateTime(e.text, whole)) {
          term = field + " = '" + DateToISO(whole) + "'";
        } else {
          std::string a = IntervalDate(e.from, e.text);
          term = e.range ? entre(field, a, IntervalDate(e.to, e.text)) : field + " = " + a;
        }
      } else {
        int64_t a = IntervalNumber(e.from, e.text);
        if (e.range) {
          int64_t b = IntervalNumber(e.to, e.text);
          if (b < a) std::swap(a, b);
          term = entre(field, std::to_string(a), std::to_string(b));
        } else {
          term = field + " = " + std::to_string(a);
        }
      }
      cond += cond.empty() ? term : " or " + term;
    }
    conditions.push_back("(" + cond + ")");
  }
  std::string result;
  if (conditions.size() == 1) {
    result = conditions[0];
  } else {
    result = "(";
    for (std::size_t i = 0; i < conditions.size(); ++i) result += (i ? " or " : "") + conditions[i];
    result += ")";
  }
  return appendFlag ? " and " + result : result;
}

}  // namespace

std::string FilterInterval(const std::vector<std::string>& fields, const std::string& interval,
                           const std::vector<int>& kinds, bool appendFlag, int) {
  return MontarFiltroIntervalo(fields, interval, kinds, appendFlag, false);
}

std::string FilterIntervalFiltro(const std::vector<std::string>& fields, const std::string& interval,
                                 const std::vector<int>& kinds, bool appendFlag) {
  return MontarFiltroIntervalo(fields, interval, kinds, appendFlag, true);
}

}  // namespace Nutilinclusao

}  // namespace nrw
