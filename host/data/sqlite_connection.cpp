// The embedded database: a SQLite file reached through the sqlite3 C API.
//
// Statements are prepared once and kept by their text; values are always bound
// to positional placeholders. Result columns take their kind from the declared
// column type, from a CAST in the select list, or, for expressions SQLite
// cannot type, from the values themselves.
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <unordered_map>

#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/connection_internal.h"
#include "host/data/sqlite_steps.h"

namespace nrw {

namespace {
// Blocks of kPassosPorAviso virtual-machine steps run by the SQLite
// statements of this process (the progress handler's calls).
std::atomic<uint64_t> gBlocosDePassos{0};
constexpr int kPassosPorAviso = 4096;
// Statements run (each binding of a statement's values starts a run).
std::atomic<uint64_t> gComandos{0};
// Closes of connections opened for writing, and those that took their turn.
std::atomic<uint64_t> gFechamentos{0}, gFechamentosNaVez{0};
}  // namespace

uint64_t SQLiteSteps() { return gBlocosDePassos.load(std::memory_order_relaxed) * kPassosPorAviso; }
uint64_t SQLiteStatements() { return gComandos.load(std::memory_order_relaxed); }
TFechamentosSQLite SQLiteCloses() {
  return {gFechamentos.load(std::memory_order_relaxed), gFechamentosNaVez.load(std::memory_order_relaxed)};
}

namespace {

using detail::RaiseSQLError;
using detail::ResultColumn;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Kind of a declared type ("VARCHAR(60)", "DECIMAL(18,2)", "DATE"...). False when
// the declaration says nothing we can use.
bool KindFromDeclaredType(const std::string& decl, TFieldType& type, int& size) {
  std::string t = Upper(decl);
  size = 0;
  auto has = [&](const char* w) { return t.find(w) != std::string::npos; };
  if (t.empty()) return false;
  if (has("TIMESTAMP") || has("DATETIME")) { type = ftDateTime; return true; }
  if (has("DATE")) { type = ftDate; return true; }
  if (has("INT")) { type = (has("BIGINT") || has("INT8")) ? ftLargeint : ftInteger; return true; }
  if (has("BOOL")) { type = ftBoolean; return true; }
  if (has("CHAR") || has("TEXT") || has("CLOB") || has("STRING")) {
    type = ftString;
    std::size_t open = t.find('(');
    if (open != std::string::npos) size = std::atoi(t.c_str() + open + 1);
    if (size < 0) size = 0;
    return true;
  }
  if (has("BLOB") || has("BYTEA") || has("BINARY")) { type = ftBlob; return true; }
  if (has("REAL") || has("DOUB") || has("FLOA") || has("NUMERIC") || has("DECIMAL") ||
      has("MONEY") || has("NUMBER")) {
    type = ftFloat;
    return true;
  }
  if (has("TIME")) { type = ftString; return true; }
  return false;
}

// The scale of a declared "NUMERIC(p,s)" or "DECIMAL(p,s)" (0 to 6), else -1.
int EscalaDeclarada(const std::string& decl) {
  const std::string t = Upper(decl);
  std::size_t at = t.find("NUMERIC(");
  if (at == std::string::npos) at = t.find("DECIMAL(");
  int p = 0, s = -1;
  if (at == std::string::npos || std::sscanf(t.c_str() + at + 8, "%d , %d", &p, &s) != 2) return -1;
  return s >= 0 && s <= 6 ? s : -1;
}

// ---- select list: the type named by a top-level CAST, per column -----------

struct Token {
  std::size_t begin, end;  // byte range in the text
  char kind;               // 'w' word, '(' ')' ',', 'o' other
};

std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> out;
  std::size_t i = 0, n = s.size();
  auto word = [](unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) { ++i; continue; }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      std::size_t e = s.find('\n', i);
      i = e == std::string::npos ? n : e;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      std::size_t e = s.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 2;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      char close = c == '[' ? ']' : char(c);
      std::size_t b = i++;
      while (i < n) {
        if (s[i] == close) {
          if (close != ']' && i + 1 < n && s[i + 1] == close) { i += 2; continue; }
          ++i;
          break;
        }
        ++i;
      }
      out.push_back({b, i, 'o'});
      continue;
    }
    if (word(c)) {
      std::size_t b = i;
      while (i < n && word(static_cast<unsigned char>(s[i]))) ++i;
      out.push_back({b, i, 'w'});
      continue;
    }
    char k = (c == '(' || c == ')' || c == ',') ? char(c) : 'o';
    out.push_back({i, i + 1, k});
    ++i;
  }
  return out;
}

// For each item of the outer select list: the type text of "CAST(x AS type)"
// when the item is only that cast (with or without an alias), else "". Empty
// when the list cannot be read.
std::vector<std::string> SelectListCastTypes(const std::string& sql) {
  std::vector<Token> tk = Tokenize(sql);
  auto text = [&](const Token& t) { return Upper(sql.substr(t.begin, t.end - t.begin)); };
  std::size_t i = 0;
  int depth = 0;
  for (; i < tk.size(); ++i) {
    if (tk[i].kind == '(') ++depth;
    else if (tk[i].kind == ')') --depth;
    else if (depth == 0 && tk[i].kind == 'w' && text(tk[i]) == "SELECT") break;
  }
  if (i == tk.size()) return {};
  ++i;
  if (i < tk.size() && tk[i].kind == 'w' && (text(tk[i]) == "DISTINCT" || text(tk[i]) == "ALL")) ++i;

  static const char* const kEnd[] = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT",
                                     "UNION", "INTERSECT", "EXCEPT", "WINDOW"};
  std::vector<std::pair<std::size_t, std::size_t>> items;  // token ranges
  std::size_t start = i;
  depth = 0;
  for (; i < tk.size(); ++i) {
    if (tk[i].kind == '(') ++depth;
    else if (tk[i].kind == ')') --depth;
    else if (depth == 0 && tk[i].kind == ',') { items.push_back({start, i}); start = i + 1; }
    else if (depth == 0 && tk[i].kind == 'w' &&
             std::any_of(std::begin(kEnd), std::end(kEnd), [&](const char* w) { return text(tk[i]) == w; }))
      break;
  }
  items.push_back({start, i});

  std::vector<std::string> types;
  for (auto [b, e] : items) {
    std::string type;
    if (e - b >= 4 && tk[b].kind == 'w' && text(tk[b]) == "CAST" && tk[b + 1].kind == '(') {
      // Find the closing parenthesis and the last top-level AS inside.
      int d = 0;
      std::size_t close = b + 1, as = 0;
      for (std::size_t k = b + 1; k < e; ++k) {
        if (tk[k].kind == '(') ++d;
        else if (tk[k].kind == ')') { if (--d == 0) { close = k; break; } }
        else if (d == 1 && tk[k].kind == 'w' && text(tk[k]) == "AS") as = k;
      }
      // After the cast only an alias may follow: "alias" or "AS alias".
      std::size_t rest = e - close - 1;
      bool aliasOnly = rest == 0 || (rest == 1 && tk[close + 1].kind != '(' && tk[close + 1].kind != ',') ||
                       (rest == 2 && tk[close + 1].kind == 'w' && text(tk[close + 1]) == "AS");
      if (as != 0 && close > as + 1 && aliasOnly)
        type = sql.substr(tk[as + 1].begin, tk[close - 1].end - tk[as + 1].begin);
    }
    types.push_back(type);
  }
  return types;
}

// ---- values ---------------------------------------------------------------

Variant ReadRaw(sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return Variant(static_cast<long long>(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, col));
    case SQLITE_TEXT: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      return Variant(std::string(p ? p : "", std::size_t(sqlite3_column_bytes(st, col))));
    }
    case SQLITE_BLOB: {
      const char* p = static_cast<const char*>(sqlite3_column_blob(st, col));
      int len = sqlite3_column_bytes(st, col);
      return Variant::Blob(p ? std::string(p, std::size_t(len)) : std::string());
    }
    default: return Variant();
  }
}

// The stored value as the field's kind.
Variant Convert(Variant&& v, TFieldType type) {
  VarType vt = v.Type();
  if (vt == VarType::Null) return std::move(v);
  if (vt == VarType::String) return detail::TextToFieldValue(v.BlobBytes(), type);
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint:
      if (vt == VarType::Float) {
        double d = v.AsFloat();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
          return Variant(static_cast<long long>(d));
      }
      return std::move(v);
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
      if (vt == VarType::Int) return Variant(v.AsFloat());
      return std::move(v);
    case ftDate: case ftDateTime:
      if (vt == VarType::Int || vt == VarType::Float) return Variant::Date(v.AsFloat());
      return std::move(v);
    case ftBoolean:
      if (vt == VarType::Int || vt == VarType::Float) return Variant(v.AsFloat() != 0);
      return std::move(v);
    case ftString: case ftWideString: case ftMemo:
      if (vt == VarType::Int) return Variant(std::to_string(v.AsInt64()));
      if (vt == VarType::Float) return Variant(detail::DoubleToSQLText(v.AsFloat()));
      return std::move(v);
    default: return std::move(v);
  }
}

// Kind of a column SQLite could not type, from the values it holds.
void KindFromValues(const detail::TnRowBlocks& rows, std::size_t col, TFieldType& type) {
  bool ints = false, floats = false, texts = false, blobs = false;
  VarType first = VarType::Null;
  for (std::size_t r = 0; r < rows.Rows(); ++r) {
    VarType t = rows.At(r, col).Type();
    if (t == VarType::Null) continue;
    if (first == VarType::Null) first = t;
    ints |= t == VarType::Int;
    floats |= t == VarType::Float;
    texts |= t == VarType::String;
    blobs |= t == VarType::Blob;
  }
  if (first == VarType::Null) { type = ftString; return; }
  if (!texts && !blobs) { type = floats ? ftFloat : ftInteger; return; }
  if (texts && !ints && !floats && !blobs) {
    // Dates are stored as ISO text: MIN(DATAX) and the like come back as such.
    bool anyTime = false;
    for (std::size_t r = 0; r < rows.Rows(); ++r) {
      const Variant& v = rows.At(r, col);
      if (v.IsNull()) continue;
      TDateTime d;
      bool hasTime;
      if (!detail::ParseISODateTime(v.BlobBytes(), d, hasTime)) { type = ftString; return; }
      anyTime |= hasTime;
    }
    type = anyTime ? ftDateTime : ftDate;
    return;
  }
  switch (first) {
    case VarType::Int: type = ftInteger; break;
    case VarType::Float: type = ftFloat; break;
    case VarType::Blob: type = ftBlob; break;
    default: type = ftString; break;
  }
}

bool TipoInteiro(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint; }
bool TipoReal(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd; }
bool TipoData(TFieldType t) { return t == ftDate || t == ftDateTime; }

[[noreturn]] void RecusarValorDoBanco(sqlite3_stmt* st, int col, TFieldType type);

// A whole number beyond 32 bits: what no column of whole numbers holds on
// PostgreSQL (each is an integer of 32 bits there).
bool Alem32Bits(int64_t x) { return x > INT32_MAX || x < INT32_MIN; }

// The text of a number or date column read as its kind: the number or the
// day it writes. A value of a table's column that is not of its declared
// kind is refused (RecusarValorDoBanco), and so is a day with more after it
// (a time, a zone) in a column of days: PostgreSQL holds the day alone, and
// read as written it would fall after its day's other rows in every order
// and outside a period that ends on that day. Any other text is kept as it
// stands, for the field's conversions to judge.
Variant TextoComoTipo(sqlite3_stmt* st, int col, TFieldType type, const char* p, std::size_t n) {
  std::string text(p, n);
  Variant v = detail::TextToFieldValue(static_cast<const std::string&>(text), type);
  const bool daTabela = sqlite3_column_table_name(st, col) != nullptr;
  if (daTabela && (v.Type() == VarType::String || (type == ftDate && n != 10)))
    RecusarValorDoBanco(st, col, type);
  if (v.Type() == VarType::String) return Variant(std::move(text));
  if (daTabela && type == ftInteger &&
      (v.Type() == VarType::Float || (v.Type() == VarType::Int && Alem32Bits(v.AsInt64()))))
    RecusarValorDoBanco(st, col, type);
  return v;
}

// A column value read straight as the field's kind: the same value as
// Convert(ReadRaw(...)), without the intermediate copy of texts. A value
// read from a table's column whose declared kind (a number or a date) it
// does not have, which PostgreSQL would have refused to store, is refused
// naming the table, the row's key and the column (RecusarValorDoBanco):
// read as a text it would drop the row from every period and code it is
// asked by, or fail later with nothing named. A text of a text column is
// handed to the value that returns it, never copied or moved on the way.
Variant ReadAs(sqlite3_stmt* st, int col, TFieldType type) {
  const int kind = sqlite3_column_type(st, col);
  const bool numeroOuData = TipoInteiro(type) || TipoReal(type) || TipoData(type);
  if (kind == SQLITE_TEXT) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    const std::size_t n = std::size_t(sqlite3_column_bytes(st, col));
    if (numeroOuData) return TextoComoTipo(st, col, type, p ? p : "", n);
    return detail::TextToFieldValue(std::string(p ? p : "", n), type);
  }
  if (kind == SQLITE_INTEGER && (type == ftInteger || type == ftLargeint)) {
    const int64_t x = sqlite3_column_int64(st, col);
    if (type == ftInteger && Alem32Bits(x) && sqlite3_column_table_name(st, col)) RecusarValorDoBanco(st, col, type);
    return Variant(static_cast<long long>(x));
  }
  if (kind == SQLITE_FLOAT && TipoReal(type)) return Variant(sqlite3_column_double(st, col));
  if (kind == SQLITE_NULL) return Variant();
  // A whole number in a column of reals is one; anything else here (a
  // fraction or a number beyond 64 bits in a whole-number column, which
  // SQLite would have stored as an integer otherwise, a number in a date
  // column, bytes in either) is not the column's kind.
  if (numeroOuData && !(kind == SQLITE_INTEGER && !TipoData(type)) && sqlite3_column_table_name(st, col))
    RecusarValorDoBanco(st, col, type);
  return Convert(ReadRaw(st, col), type);
}

// ---- SQL functions the report SQL may use that this SQLite lacks ----------

std::size_t Utf8Chars(const unsigned char* s, std::size_t bytes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes; ++i)
    if ((s[i] & 0xC0) != 0x80) ++n;
  return n;
}

// Byte offset of the character `chars` characters in (or the end).
std::size_t Utf8Offset(const unsigned char* s, std::size_t bytes, std::size_t chars) {
  std::size_t i = 0, n = 0;
  while (i < bytes) {
    if ((s[i] & 0xC0) != 0x80) {
      if (n == chars) return i;
      ++n;
    }
    ++i;
  }
  return bytes;
}

std::string ArgText(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(sqlite3_value_bytes(v))) : std::string();
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
  sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void FnCharLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string s = ArgText(argv[0]);
  sqlite3_result_int64(ctx, sqlite3_int64(Utf8Chars(reinterpret_cast<const unsigned char*>(s.data()), s.size())));
}

// lpad/rpad(s, n [, fill]): to n characters, truncating a longer text.
void FnPad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  bool leftPad = sqlite3_user_data(ctx) != nullptr;
  std::string s = ArgText(argv[0]);
  long long width = std::max(0LL, (long long)sqlite3_value_int64(argv[1]));
  if (width > 1000000) width = 1000000;
  std::string fill = argc > 2 ? ArgText(argv[2]) : std::string(" ");
  const auto* u = reinterpret_cast<const unsigned char*>(s.data());
  long long len = (long long)Utf8Chars(u, s.size());
  if (len >= width) return ResultText(ctx, s.substr(0, Utf8Offset(u, s.size(), std::size_t(width))));
  if (fill.empty()) return ResultText(ctx, s);
  const auto* f = reinterpret_cast<const unsigned char*>(fill.data());
  std::size_t fillChars = Utf8Chars(f, fill.size());
  std::string pad;
  long long need = width - len;
  while (need > 0) {
    std::size_t take = std::min<std::size_t>(fillChars, std::size_t(need));
    pad.append(fill, 0, Utf8Offset(f, fill.size(), take));
    need -= (long long)take;
  }
  ResultText(ctx, leftPad ? pad + s : s + pad);
}

// concat(a, b, ...): the texts joined, nulls skipped.
void FnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string out;
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) != SQLITE_NULL) out += ArgText(argv[i]);
  ResultText(ctx, out);
}

void FnMath(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  auto op = reinterpret_cast<intptr_t>(sqlite3_user_data(ctx));
  double x = sqlite3_value_double(argv[0]);
  double r = 0;
  switch (op) {
    case 1: r = std::pow(x, sqlite3_value_double(argv[1])); break;
    case 2: r = std::floor(x); break;
    case 3: r = std::ceil(x); break;
    case 4: {
      double scale = argc > 1 ? std::pow(10.0, double(sqlite3_value_int64(argv[1]))) : 1.0;
      r = std::trunc(x * scale) / scale;
      break;
    }
    default: r = std::sqrt(x); break;
  }
  if (std::isnan(r)) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, r);
}

bool FunctionExists(sqlite3* db, const char* probe) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, probe, -1, &st, nullptr);
  sqlite3_finalize(st);
  return rc == SQLITE_OK;
}

void RegisterFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  struct Fn {
    const char* name; int args; void (*fn)(sqlite3_context*, int, sqlite3_value**); void* data; const char* probe;
  };
  static int yes = 1;
  const Fn fns[] = {
      {"char_length", 1, FnCharLength, nullptr, "select char_length('a')"},
      {"lpad", 2, FnPad, &yes, "select lpad('a', 1)"},
      {"lpad", 3, FnPad, &yes, "select lpad('a', 1, 'x')"},
      {"rpad", 2, FnPad, nullptr, "select rpad('a', 1)"},
      {"rpad", 3, FnPad, nullptr, "select rpad('a', 1, 'x')"},
      {"concat", -1, FnConcat, nullptr, "select concat('a', 'b')"},
      {"power", 2, FnMath, reinterpret_cast<void*>(intptr_t(1)), "select power(2, 3)"},
      {"floor", 1, FnMath, reinterpret_cast<void*>(intptr_t(2)), "select floor(1.5)"},
      {"ceil", 1, FnMath, reinterpret_cast<void*>(intptr_t(3)), "select ceil(1.5)"},
      {"trunc", 1, FnMath, reinterpret_cast<void*>(intptr_t(4)), "select trunc(1.5)"},
      {"trunc", 2, FnMath, reinterpret_cast<void*>(intptr_t(4)), "select trunc(1.5, 1)"},
      {"sqrt", 1, FnMath, reinterpret_cast<void*>(intptr_t(5)), "select sqrt(4)"},
  };
  for (const Fn& f : fns)
    if (!FunctionExists(db, f.probe))
      sqlite3_create_function_v2(db, f.name, f.args, flags, f.data, f.fn, nullptr, nullptr, nullptr);
}

// ---- result columns -------------------------------------------------------

// The texts a connection cut to their column's declared size: one notice
// per column, naming the first text cut (its table, key and column) and
// saying when another text of the column was cut too (a text read again,
// by another statement or on another page, is the same text). A column is
// known by the table and column the statement's own column names, so that a
// cut after the first costs no look-up of where it was read.
struct TCortes {
  // "TABELA.COLUNA" -> its notice's place in Avisos (kEntregue once the
  // notice was handed over), the first text's hash, and whether the notice
  // says that others were cut.
  struct TColuna {
    std::size_t Aviso = 0;
    std::size_t Texto = 0;
    bool Outros = false;
  };
  static constexpr std::size_t kEntregue = std::size_t(-1);
  std::map<std::string, TColuna> Colunas;
  std::vector<std::string> Avisos;
  // The notices so far, handed over once: a later cut of a column already
  // noticed adds nothing.
  std::vector<std::string> Tomar() {
    for (auto& [nome, c] : Colunas) c.Aviso = kEntregue;
    return std::exchange(Avisos, {});
  }
};

// An identifier quoted for a statement.
std::string Identificador(const char* nome) {
  std::string q = "\"";
  for (const char* p = nome; *p; ++p) q += *p == '"' ? std::string("\"\"") : std::string(1, *p);
  return q + "\"";
}

// A table's column a value was read from.
struct TOrigem {
  std::string Banco, Tabela, Coluna;
};

// The selects of a compound statement ("select … union all select …"),
// each a statement of its own (with the statement's WITH clause, without
// its final ORDER BY and LIMIT); empty for a statement of one select.
std::vector<std::string> SelectsDoComposto(const std::string& sql) {
  const std::vector<Token> tk = Tokenize(sql);
  auto palavra = [&](std::size_t i, const char* w) {
    return tk[i].kind == 'w' && SameText(sql.substr(tk[i].begin, tk[i].end - tk[i].begin), w);
  };
  std::size_t inicio = 0, prefixo = 0;
  int depth = 0;
  if (!tk.empty() && palavra(0, "WITH"))
    for (std::size_t i = 0; i < tk.size(); ++i) {
      if (tk[i].kind == '(') ++depth;
      else if (tk[i].kind == ')') --depth;
      else if (depth == 0 && palavra(i, "SELECT")) { inicio = prefixo = tk[i].begin; break; }
    }
  std::vector<std::string> selects;
  std::size_t fim = sql.size();
  depth = 0;
  for (std::size_t i = 0; i < tk.size(); ++i) {
    if (tk[i].kind == '(') ++depth;
    else if (tk[i].kind == ')') --depth;
    else if (depth == 0 && tk[i].begin >= inicio && (palavra(i, "UNION") || palavra(i, "INTERSECT") || palavra(i, "EXCEPT"))) {
      selects.push_back(sql.substr(0, prefixo) + sql.substr(inicio, tk[i].begin - inicio));
      if (i + 1 < tk.size() && palavra(i + 1, "ALL")) ++i;
      inicio = i + 1 < tk.size() ? tk[i + 1].begin : sql.size();
      fim = sql.size();
    } else if (depth == 0 && !selects.empty() && fim == sql.size() && (palavra(i, "ORDER") || palavra(i, "LIMIT"))) {
      fim = tk[i].begin;
    }
  }
  if (selects.empty()) return {};
  selects.push_back(sql.substr(0, prefixo) + sql.substr(inicio, fim - inicio));
  return selects;
}

// The key columns of a table, in the key's order.
std::vector<std::string> ColunasDaChave(sqlite3* db, const TOrigem& o) {
  std::vector<std::string> chaves;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "select name from pragma_table_info(?1, ?2) where pk > 0 order by pk", -1, &q, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(q, 1, o.Tabela.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, o.Banco.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(q) == SQLITE_ROW) chaves.push_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  }
  sqlite3_finalize(q);
  return chaves;
}

// Where column `col` of the statement may come from: its own table and
// column first; then, since a statement's columns name those of its first
// select, the table's column at the same place of each other select of a
// compound statement ("select … union all select …"), and the other columns
// of the same declared type of those tables (a select of a subquery or of a
// WITH clause may read any of them).
std::vector<TOrigem> OrigensDaColuna(sqlite3_stmt* st, int col) {
  std::vector<TOrigem> origens;
  auto juntar = [&](TOrigem o) {
    for (const TOrigem& x : origens)
      if (SameText(x.Tabela, o.Tabela) && SameText(x.Coluna, o.Coluna) && x.Banco == o.Banco) return;
    origens.push_back(std::move(o));
  };
  auto daColuna = [&](sqlite3_stmt* s) {
    const char* t = sqlite3_column_table_name(s, col);
    const char* c = sqlite3_column_origin_name(s, col);
    const char* b = sqlite3_column_database_name(s, col);
    if (t && c) juntar({b ? b : "main", t, c});
  };
  daColuna(st);
  if (origens.empty()) return origens;
  sqlite3* db = sqlite3_db_handle(st);
  const char* sql = sqlite3_sql(st);
  for (const std::string& select : SelectsDoComposto(sql ? sql : "")) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, select.c_str(), -1, &s, nullptr) == SQLITE_OK && s && col < sqlite3_column_count(s))
      daColuna(s);
    sqlite3_finalize(s);
  }
  const std::size_t lidas = origens.size();
  for (std::size_t i = 0; i < lidas; ++i) {
    const TOrigem o = origens[i];
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db,
                           "select name from pragma_table_info(?1, ?2) where type = (select type from "
                           "pragma_table_info(?1, ?2) where name = ?3 collate nocase) order by cid",
                           -1, &q, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(q, 1, o.Tabela.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(q, 2, o.Banco.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(q, 3, o.Coluna.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(q) == SQLITE_ROW) juntar({o.Banco, o.Tabela, reinterpret_cast<const char*>(sqlite3_column_text(q, 0))});
    }
    sqlite3_finalize(q);
  }
  return origens;
}

// The key of the row of `o` whose column holds the value of column `col`
// of the statement, "" when none is found: with `tentativa` 1 a row that
// also holds the part of the key the statement reads from that table (the
// whole key, mostly), with 2 any row that holds the value (the rowid where
// the table has no key). The row is always looked for: the statement's
// columns name those of its first select, which a subquery or a compound
// statement may have read from another column. Read only for a value cut or
// refused: an ordinary read never comes here.
std::string ChaveDaLinha(sqlite3_stmt* st, int col, const TOrigem& o, int tentativa) {
  sqlite3* db = sqlite3_db_handle(st);
  const std::vector<std::string> chaves = ColunasDaChave(db, o);
  auto juntar = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& x : v) out += (out.empty() ? "" : ", ") + x;
    return v.size() > 1 ? "(" + out + ")" : out;
  };
  // The key columns the statement reads from the table (-1 where it does not).
  std::vector<int> lidas(chaves.size(), -1);
  std::size_t quantas = 0;
  for (std::size_t k = 0; k < chaves.size(); ++k)
    for (int j = 0; j < sqlite3_column_count(st); ++j) {
      const char* t = sqlite3_column_table_name(st, j);
      const char* c = sqlite3_column_origin_name(st, j);
      if (t && c && SameText(t, o.Tabela) && SameText(c, chaves[k]) && sqlite3_column_type(st, j) != SQLITE_NULL) {
        lidas[k] = j;
        ++quantas;
        break;
      }
    }
  if (tentativa == 1 && quantas == 0) return "";
  std::string lista;
  for (const std::string& k : chaves) lista += (lista.empty() ? "" : ", ") + Identificador(k.c_str());
  if (lista.empty()) lista = "rowid";
  std::string sql = "select " + lista + " from " + Identificador(o.Banco.c_str()) + "." + Identificador(o.Tabela.c_str()) +
                    " where " + Identificador(o.Coluna.c_str()) + " = ?1";
  if (tentativa == 1)
    for (std::size_t k = 0; k < chaves.size(); ++k)
      if (lidas[k] >= 0) sql += " and " + Identificador(chaves[k].c_str()) + " = ?" + std::to_string(k + 2);
  std::vector<std::string> valores;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, (sql + " limit 1").c_str(), -1, &q, nullptr) == SQLITE_OK) {
    sqlite3_bind_value(q, 1, sqlite3_column_value(st, col));
    if (tentativa == 1)
      for (std::size_t k = 0; k < chaves.size(); ++k)
        if (lidas[k] >= 0) sqlite3_bind_value(q, int(k + 2), sqlite3_column_value(st, lidas[k]));
    if (sqlite3_step(q) == SQLITE_ROW)
      for (int j = 0; j < sqlite3_column_count(q); ++j) {
        const unsigned char* v = sqlite3_column_text(q, j);
        valores.push_back(v ? reinterpret_cast<const char*>(v) : "");
      }
  }
  sqlite3_finalize(q);
  return valores.empty() ? "" : juntar(valores);
}

// Where the value of column `col` was read: "TABELA, chave K, coluna C"
// for a table's column, the key left out where it cannot be told: the first
// of the columns it may come from (OrigensDaColuna, the statement's own
// first) where a row with the part of the key the statement read holds the
// value, else where any row holds it.
std::string OndeNoBanco(sqlite3_stmt* st, int col) {
  const std::vector<TOrigem> origens = OrigensDaColuna(st, col);
  if (origens.empty()) {
    const char* nome = sqlite3_column_name(st, col);
    return std::string("coluna ") + (nome ? nome : "?");
  }
  auto nomear = [](const TOrigem& o, const std::string& chave) {
    return o.Tabela + (chave.empty() ? "" : ", chave " + chave) + ", coluna " + o.Coluna;
  };
  for (int tentativa = 1; tentativa <= 2; ++tentativa)
    for (const TOrigem& o : origens) {
      const std::string chave = ChaveDaLinha(st, col, o, tentativa);
      if (!chave.empty()) return nomear(o, chave);
    }
  return nomear(origens.front(), "");
}

void RecusarValorDoBanco(sqlite3_stmt* st, int col, TFieldType type) {
  std::string valor;
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: valor = std::to_string(sqlite3_column_int64(st, col)); break;
    case SQLITE_FLOAT: valor = detail::DoubleToSQLText(sqlite3_column_double(st, col)); break;
    case SQLITE_BLOB: valor = "binário de " + std::to_string(sqlite3_column_bytes(st, col)) + " bytes"; break;
    default: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
      valor = "'" + TextoParaMensagem(std::string(p ? p : "", std::size_t(sqlite3_column_bytes(st, col)))) + "'";
    }
  }
  // A whole number read where the column holds 32 bits is refused for its
  // size, not its kind.
  const bool alem32 = type == ftInteger && sqlite3_column_type(st, col) == SQLITE_INTEGER;
  const char* tipo = type == ftDate       ? "uma data (aaaa-mm-dd)"
                     : type == ftDateTime ? "uma data e hora (aaaa-mm-dd hh:mm:ss)"
                     : alem32             ? "um número inteiro de 32 bits (de -2147483648 a 2147483647)"
                     : TipoInteiro(type)  ? "um número inteiro"
                                          : "um número";
  throw Exception("Valor " + valor + " em " + TextoParaMensagem(OndeNoBanco(st, col), 200) + " não é " + tipo +
                  ": corrija o valor antes de imprimir.");
}

// The text of column `col` beyond its declared size `limite` (in
// characters): cut to it, the cut noticed once per column (TCortes); only
// the first cut of a column looks up where it was read (OndeNoBanco).
Variant TextoCortado(sqlite3_stmt* st, int col, int limite, TCortes* cortes) {
  const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  std::string texto(p ? p : "", std::size_t(sqlite3_column_bytes(st, col)));
  const auto* u = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t caracteres = Utf8Chars(u, texto.size());
  if (caracteres <= std::size_t(limite)) return Variant(std::move(texto));
  const char* tabela = sqlite3_column_table_name(st, col);
  const char* coluna = sqlite3_column_origin_name(st, col);
  if (cortes && tabela && coluna) {
    const auto [it, nova] = cortes->Colunas.try_emplace(UpperCase(std::string(tabela) + "." + coluna));
    TCortes::TColuna& c = it->second;
    if (nova) {
      c.Aviso = cortes->Avisos.size();
      c.Texto = std::hash<std::string>()(texto);
      cortes->Avisos.push_back("O texto de " + TextoParaMensagem(OndeNoBanco(st, col), 200) + " tem " +
                               std::to_string(caracteres) + " caracteres, mais que os " + std::to_string(limite) +
                               " da coluna: foi lido com os " + std::to_string(limite) + " primeiros.");
    } else if (!c.Outros && c.Aviso != TCortes::kEntregue && std::hash<std::string>()(texto) != c.Texto) {
      c.Outros = true;
      cortes->Avisos[c.Aviso] += " Outros textos dessa coluna mais longos que ela foram lidos cortados da mesma forma.";
    }
  }
  texto.resize(Utf8Offset(u, texto.size(), std::size_t(limite)));
  return Variant(std::move(texto));
}

// The columns of a stepped statement: their names and kinds; `Typed` tells
// which kinds come from a declaration or a CAST (the others are read as
// stored and typed from their values); `Wide` marks a declared integer
// column that held a value beyond 32 bits.
struct TnColunas {
  std::vector<ResultColumn> Cols;
  std::vector<char> Typed, Wide;
  // The declared size of a text column read straight from a table (0 for
  // any other column): a longer text is cut to it, as PostgreSQL would have
  // refused to store it, and noticed once in `Cortes`.
  std::vector<int> Limite;
  // The scale of a column declared or cast NUMERIC(p,s) (-1 for any
  // other): a real with more decimals (stored past the schema's checks) is
  // read as PostgreSQL would have stored it (ValorNaEscala).
  std::vector<signed char> Escala;
  TCortes* Cortes = nullptr;
};

TnColunas Descrever(sqlite3_stmt* st, const std::vector<std::string>& castTypes) {
  const int ncol = sqlite3_column_count(st);
  const std::size_t nc = std::size_t(ncol);
  TnColunas out;
  out.Cols.resize(nc);
  out.Typed.assign(nc, 0);
  out.Wide.assign(nc, 0);
  out.Limite.assign(nc, 0);
  out.Escala.assign(nc, -1);
  for (int i = 0; i < ncol; ++i) {
    ResultColumn& col = out.Cols[std::size_t(i)];
    const char* name = sqlite3_column_name(st, i);
    col.Name = name ? name : "";
    const char* decl = sqlite3_column_decltype(st, i);
    bool known = decl && KindFromDeclaredType(decl, col.Type, col.Size);
    if (known && col.Type == ftString) out.Limite[std::size_t(i)] = col.Size;
    if (known) out.Escala[std::size_t(i)] = static_cast<signed char>(EscalaDeclarada(decl));
    if (!known && castTypes.size() == nc && !castTypes[std::size_t(i)].empty()) {
      known = KindFromDeclaredType(castTypes[std::size_t(i)], col.Type, col.Size);
      if (known) out.Escala[std::size_t(i)] = static_cast<signed char>(EscalaDeclarada(castTypes[std::size_t(i)]));
    }
    out.Typed[std::size_t(i)] = known ? 1 : 0;
  }
  return out;
}

// Appends the statement's current row to `rows`.
void LerLinha(sqlite3_stmt* st, TnColunas& c, detail::TnRowBlocks& rows) {
  rows.BeginRow();
  const std::size_t nc = c.Cols.size();
  for (std::size_t k = 0; k < nc; ++k) {
    const int i = int(k);
    if (!c.Typed[k]) {
      rows.Push(ReadRaw(st, i));
      continue;
    }
    if (c.Cols[k].Type == ftInteger && sqlite3_column_type(st, i) == SQLITE_INTEGER) {
      int64_t x = sqlite3_column_int64(st, i);
      if (Alem32Bits(x)) {
        // A table's column holds 32 bits; a wide value elsewhere (a sum, a
        // cast) makes the column a large integer.
        if (sqlite3_column_table_name(st, i)) RecusarValorDoBanco(st, i, ftInteger);
        c.Wide[k] = 1;
      }
      rows.Push(Variant(static_cast<long long>(x)));
      continue;
    }
    // A text of more bytes than its column's size may have more characters.
    if (c.Limite[k] > 0 && sqlite3_column_type(st, i) == SQLITE_TEXT && sqlite3_column_bytes(st, i) > c.Limite[k]) {
      rows.Push(TextoCortado(st, i, c.Limite[k], c.Cortes));
      continue;
    }
    if (c.Escala[k] >= 0 && sqlite3_column_type(st, i) == SQLITE_FLOAT) {
      rows.Push(Variant(ValorNaEscala(sqlite3_column_double(st, i), c.Escala[k])));
      continue;
    }
    rows.Push(ReadAs(st, i, c.Cols[k].Type));
  }
}

// After the rows are read: the declared integer columns that held wide
// values become large integers, the columns without a kind take one from
// their values, and those values are converted to it.
void TiparPelosValores(TnColunas& c, detail::TnRowBlocks& rows) {
  for (std::size_t k = 0; k < c.Cols.size(); ++k) {
    ResultColumn& col = c.Cols[k];
    if (c.Typed[k]) {
      if (c.Wide[k]) col.Type = ftLargeint;
      continue;
    }
    KindFromValues(rows, k, col.Type);
    if (col.Type == ftInteger) {
      for (std::size_t r = 0; r < rows.Rows(); ++r) {
        const Variant& v = rows.At(r, k);
        if (v.Type() == VarType::Int && (v.AsInt64() > INT32_MAX || v.AsInt64() < INT32_MIN)) {
          col.Type = ftLargeint;
          break;
        }
      }
    }
    for (std::size_t r = 0; r < rows.Rows(); ++r) rows.At(r, k) = Convert(std::move(rows.At(r, k)), col.Type);
  }
}

// A row of a stepped statement read in place: each value as the table of
// the same result gives it through its field (LerLinha, TiparPelosValores,
// then the Variant's conversions). Whole numbers and reals in a numeric or
// untyped column are read straight from the row's values (taken once per
// row); anything else through the value the table would hold.
class TLinhaSQLite final : public TnLinhaLida {
public:
  TLinhaSQLite(sqlite3_stmt* st, const TnColunas& c) : FSt(st), FCol(c), FValores(c.Cols.size()) {}
  // The statement stands on a new row.
  void NovaLinha() {
    for (std::size_t k = 0; k < FValores.size(); ++k) FValores[k] = sqlite3_column_value(FSt, int(k));
  }
  bool IsNull(int col) const override { return sqlite3_value_type(V(col)) == SQLITE_NULL; }
  int64_t AsLargeInt(int col) const override {
    sqlite3_value* v = V(col);
    const int kind = sqlite3_value_type(v);
    if (kind == SQLITE_INTEGER && Numerica(col) && !Largo(col, v)) return sqlite3_value_int64(v);
    if (kind == SQLITE_FLOAT && Numerica(col) && !InteiroDeclarado(col))
      return int64_t(std::llround(sqlite3_value_double(v)));
    if (kind == SQLITE_NULL) return 0;
    return Valor(col).AsInt64();
  }
  double AsFloat(int col) const override { return Real(col, [](const Variant& v) { return v.AsFloat(); }); }
  TDateTime AsDateTime(int col) const override { return Real(col, [](const Variant& v) { return v.AsDateTime(); }); }

private:
  // A number of a numeric or untyped column as a real, null as 0; any other
  // value converted from the table's value by `conversao`.
  template <class F> double Real(int col, F conversao) const {
    sqlite3_value* v = V(col);
    const int kind = sqlite3_value_type(v);
    if (kind == SQLITE_INTEGER && Numerica(col) && !Largo(col, v)) return double(sqlite3_value_int64(v));
    if (kind == SQLITE_FLOAT && Numerica(col) && !InteiroDeclarado(col)) {
      const int escala = FCol.Escala[std::size_t(col)];
      return escala >= 0 ? ValorNaEscala(sqlite3_value_double(v), escala) : sqlite3_value_double(v);
    }
    if (kind == SQLITE_NULL) return 0;
    return conversao(Valor(col));
  }
  sqlite3_value* V(int col) const { return FValores.at(std::size_t(col)); }
  // A column without a kind, or of a whole-number or real kind: a number
  // stored there reads as itself in every conversion.
  bool Numerica(int col) const {
    const std::size_t k = std::size_t(col);
    if (!FCol.Typed[k]) return true;
    switch (FCol.Cols[k].Type) {
      case ftSmallint: case ftInteger: case ftWord: case ftLargeint:
      case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return true;
      default: return false;
    }
  }
  // A column of a whole-number kind: a real stored there is not its kind
  // (ReadAs refuses it when the column is a table's).
  bool InteiroDeclarado(int col) const {
    const std::size_t k = std::size_t(col);
    return FCol.Typed[k] && TipoInteiro(FCol.Cols[k].Type);
  }
  // A whole number beyond 32 bits in a column declared of whole numbers:
  // read through the table's value, which refuses it in a table's column.
  bool Largo(int col, sqlite3_value* v) const {
    const std::size_t k = std::size_t(col);
    return FCol.Typed[k] && FCol.Cols[k].Type == ftInteger && Alem32Bits(sqlite3_value_int64(v));
  }
  Variant Valor(int col) const {
    const std::size_t k = std::size_t(col);
    if (FCol.Typed[k]) return ReadAs(FSt, col, FCol.Cols[k].Type);
    Variant v = ReadRaw(FSt, col);
    // Text in a column without a kind: an ISO date reads as a date, as the
    // table types such a column.
    TDateTime d;
    bool hora;
    if (v.Type() == VarType::String && detail::ParseISODateTime(v.BlobBytes(), d, hora)) return Variant::Date(d);
    return v;
  }
  sqlite3_stmt* FSt;
  const TnColunas& FCol;
  std::vector<sqlite3_value*> FValores;
};

// ---- the connection -------------------------------------------------------

class TnSQLiteConnection;

// Resets a statement when a run ends, normally or by an exception.
struct ResetOnExit {
  sqlite3_stmt* st;
  ~ResetOnExit() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

// Before SQLite initialises (the first connection opened): no memory
// statistics, which cost a global mutex on every allocation and free of the
// library; nothing here reads them. Too late once SQLite is initialised (an
// embedding program did it first): the call is then refused and changes
// nothing.
void ConfigurarSQLite() {
  static const bool feito = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)feito;
}

// How a print opens a file it only reads, so that it works on a file the
// user may only read (a read-only folder or medium) and leaves no file
// beside it. A print's connection is always read-only: SQLite then parses
// each table's CHECKs and drops them, where a connection that may write
// resolves and keeps every one (on the demo, 1.5 of the 39 million
// instructions of a short print). A database in the rollback-journal mode
// needs nothing more. A database in WAL mode makes SQLite create the -wal
// and -shm files, which a read-only connection cannot remove: when the file
// and its folder are writable, the connection's close (FecharNaVez) opens
// the file once more for writing, reads its header alone (no schema) and
// closes it, so that the last connection to close, whichever it is, removes
// them; whether or not a -wal file is there already (another print or a
// writer has it open, or one left it behind). Otherwise, with no -wal file
// no writer can hold it open, and it opens as immutable (no lock, no file
// created); with a -wal file and its -shm it opens read-only (the -shm
// shared with a writer that may hold the file).
//
// A -wal without its -shm (a copy of a database taken with its log, on a
// read-only medium or folder) has no index SQLite could share, and none it
// may create: the log is read with its index in the connection's own memory
// (exclusive locking mode, set before the first read). That mode takes a
// write lock on the database file, which a file opened for reading cannot
// hold, so the connection goes through SQLite's VFS without file locks
// ("unix-none"): with no -shm no writer has the file open, and where the
// folder is not ours to write no writer of ours can make one.
struct TAberturaLeitura {
  std::string Nome;  // the file name or URI handed to SQLite
  int Flags = SQLITE_OPEN_READONLY;
  bool Limpar = false;           // its close removes the -wal and -shm (FecharNaVez)
  bool IndiceEmMemoria = false;  // a -wal without its -shm: index in memory
};

bool ModoWal(const std::string& path) {
  unsigned char cab[20] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool lido = std::fread(cab, 1, sizeof cab, f) == sizeof cab;
  std::fclose(f);
  return lido && std::memcmp(cab, "SQLite format 3", 16) == 0 && cab[18] == 2 && cab[19] == 2;
}

std::string UriImutavel(const std::string& path) {
  char* abs = ::realpath(path.c_str(), nullptr);
  const std::string caminho = abs ? abs : path;
  std::free(abs);
  std::string uri = "file:";
  for (unsigned char c : caminho) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') uri += char(c);
    else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?immutable=1";
}

// The file a path names: the path itself, or, for a symbolic link, the file
// it points to (SQLite opens that one and keeps its -wal and -shm beside it;
// looked for beside the link, they would be missed and left behind).
std::string ArquivoDaLigacao(const std::string& path) {
  std::error_code ec;
  if (path == ":memory:" || !std::filesystem::is_symlink(path, ec)) return path;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  return ec ? path : real.string();
}

TAberturaLeitura AberturaLeitura(const std::string& path) {
  TAberturaLeitura a;
  a.Nome = path;
  struct stat st;
  if (path == ":memory:" || !ModoWal(path)) return a;
  const bool temWal = ::stat((path + "-wal").c_str(), &st) == 0;
  std::string pasta = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (pasta.empty()) pasta = ".";
  const bool gravavel = ::access(path.c_str(), W_OK) == 0 && ::access(pasta.c_str(), W_OK) == 0 &&
                        (!temWal || ::access((path + "-wal").c_str(), W_OK) == 0) && CabeNoLimiteDeArquivo(path);
  if (gravavel) {
    a.Limpar = true;
  } else if (!temWal) {
    a.Nome = UriImutavel(path);
    a.Flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  } else {
    a.IndiceEmMemoria = ::stat((path + "-shm").c_str(), &st) != 0;
  }
  return a;
}

// Whether the folder of the file `path` has almost no room left for the
// user (less than a mebibyte: a page or the log's index no longer fits).
bool DiscoQuaseCheio(const char* path) {
  if (!path || !*path) return false;
  std::string pasta = path;
  const std::size_t barra = pasta.find_last_of('/');
  pasta = barra == std::string::npos ? "." : barra == 0 ? "/" : pasta.substr(0, barra);
  struct statvfs vfs {};
  return ::statvfs(pasta.c_str(), &vfs) == 0 && uint64_t(vfs.f_bavail) * vfs.f_frsize < (uint64_t(1) << 20);
}

// What a call of SQLite's that failed on `db` means, in the user's words
// where nrw knows the cause; `comComando` tells whether the statement's
// text helps the reader: not where the cause is known (a damaged file, a
// full disk, another program's lock: whatever statement met it, the file,
// the disk or the other program is what to see to).
std::string MotivoDoSQLite(sqlite3* db, bool& comComando) {
  comComando = false;
  switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_BUSY:
      return "outro programa mantém o banco de dados bloqueado (a espera foi de 10 s): tente de novo quando ele o "
             "liberar";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "o arquivo está danificado: restaure-o de uma cópia de segurança";
    case SQLITE_FULL: return "disco cheio";
    case SQLITE_IOERR:
      switch (sqlite3_system_errno(db)) {
        case ENOSPC:
        case EDQUOT: return "disco cheio";
        case EFBIG: return "um arquivo do banco de dados chegou ao limite de tamanho de arquivo deste processo (ulimit -f)";
        default: break;
      }
      // SQLite may keep no reason (the system's was overwritten by the
      // calls that tidied up after it): a folder with almost no room left
      // tells it.
      if (DiscoQuaseCheio(sqlite3_db_filename(db, "main"))) return "disco cheio";
      break;
    default: break;
  }
  comComando = true;
  return sqlite3_errmsg(db);
}

// Raises the failure of the last call on `db` over the statement `sql`.
[[noreturn]] void FalhaDoSQLite(const std::string& path, sqlite3* db, const std::string& sql) {
  bool comComando = true;
  const std::string motivo = MotivoDoSQLite(db, comComando);
  RaiseSQLError(path, motivo, comComando ? sql : std::string());
}

class TnSQLiteConnection final : public TnConnection,
                                 public detail::TnResultLoader,
                                 public detail::TnCursorOpener,
                                 public detail::TnLeitorLinhas {
public:
  TnSQLiteConnection(std::string path, bool create, bool readOnly)
      : FPath(std::move(path)), FArquivo(ArquivoDaLigacao(FPath)) {
    struct stat st;
    bool existed = FPath != ":memory:" && ::stat(FPath.c_str(), &st) == 0;
    ConfigurarSQLite();
    // A connection, its statements and its cursors are used by one thread
    // at a time (a thread that prints or writes opens its own connection):
    // SQLite's per-connection mutexes are left out.
    TAberturaLeitura abertura;
    if (readOnly) abertura = AberturaLeitura(FArquivo);
    else abertura.Flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const std::string nome = readOnly ? abertura.Nome : FArquivo;
    int rc = sqlite3_open_v2(nome.c_str(), &FDb, abertura.Flags | SQLITE_OPEN_NOMUTEX,
                             abertura.IndiceEmMemoria ? "unix-none" : nullptr);
    if (rc != SQLITE_OK) {
      bool comComando = true;
      const std::string msg = FDb ? MotivoDoSQLite(FDb, comComando) : std::string(sqlite3_errstr(rc));
      sqlite3_close_v2(FDb);
      FDb = nullptr;
      RaiseSQLError(FPath, msg, "");
    }
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_timeout(FDb, 10000);
    FLimpar = abertura.Limpar;
    FVezAoFechar = FLimpar || (!readOnly && FPath != ":memory:");
    try {
      if (abertura.IndiceEmMemoria) ExecuteScript("PRAGMA locking_mode = EXCLUSIVE");
      // Reading the schema first tells at once when the file is not a database.
      ExecuteScript("SELECT count(*) FROM sqlite_master");
      // SQLite's own cache, sorter and temporary-store settings: measured on
      // a ledger of a million entries, a larger page cache, an in-memory
      // temporary store and sorter threads made the sorts of a book's entries
      // take twice the CPU time and twenty times the memory.
      ExecuteScript("PRAGMA foreign_keys = ON");
      if (create && !existed && FPath != ":memory:")
        ExecuteScript("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    } catch (...) {
      // Closed as any connection of this file is, so that the -wal and
      // -shm the open made (a damaged file, a full disk) go with it.
      if (FVezAoFechar) FecharNaVez();
      else sqlite3_close_v2(FDb);
      FDb = nullptr;
      throw;
    }
    RegisterFunctions(FDb);
    // A long statement stops within a few thousand steps of a request to
    // stop the print.
    sqlite3_progress_handler(
        FDb, kPassosPorAviso,
        [](void*) {
          gBlocosDePassos.fetch_add(1, std::memory_order_relaxed);
          return InterrupcaoPedida() ? 1 : 0;
        },
        nullptr);
  }

  ~TnSQLiteConnection() override {
    for (auto& [sql, c] : FCache) sqlite3_finalize(c.Stmt);
    FCache.clear();
    FGuardados.reset();
    if (FVezAoFechar) FecharNaVez();
    else sqlite3_close_v2(FDb);
  }

  // The last connection to close a database in WAL mode removes its -wal and
  // -shm: SQLite's close finds it the last when no other connection holds the
  // file. Two that closed at the same moment would each find the other still
  // open and neither remove them, so the close of every connection that may
  // remove them (a print's, a report's that writes) takes its turn. It holds,
  // while it closes, a lock of its own on the -wal file: an
  // open-file-description lock, which waits without polling for the close that
  // holds it. SQLite locks the database file and the -shm, never the -wal, and
  // a flock of any of them (or of the folder), by whatever program, is apart
  // from these locks: only another close can make one wait, for the few
  // hundred microseconds it takes. Of two closing at once the second finds the
  // first gone. With no -wal there is nothing to remove and no turn to take. A
  // print's connection is read-only and cannot remove them: in its turn, once
  // it has closed, the file is opened for writing, its header read (which
  // opens the log, and reads no schema) and closed, which removes them if no
  // one else holds the file. Where the -wal cannot be locked (a file system
  // without byte-range locks, a -wal the user may not write), the close goes
  // without its turn, and a -wal left after it is tried the same way; a file
  // still in use then is left to its other holder.
  void FecharNaVez() {
    const int fd = ::open((FArquivo + "-wal").c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    const bool naVez = fd >= 0 && TomarAVez(fd);
    gFechamentos.fetch_add(1, std::memory_order_relaxed);
    if (naVez) gFechamentosNaVez.fetch_add(1, std::memory_order_relaxed);
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    struct stat st;
    if ((FLimpar || !naVez) && ::stat((FArquivo + "-wal").c_str(), &st) == 0) {
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(FArquivo.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // As patient as the print's own connection with a writer that holds
        // the file for a moment (a log being recovered).
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(db, "PRAGMA query_only = 1; PRAGMA schema_version", nullptr, nullptr, nullptr);
      }
      sqlite3_close_v2(db);
    }
    if (FLimpar) RemoverLogVazio(FArquivo);
    // Closing the descriptor releases the turn (the -wal holds no lock of
    // SQLite's that the close could release with it).
    if (fd >= 0) ::close(fd);
  }

  // A -wal left empty beside its -shm by connections that could not open
  // the log's index (a full disk: the close's opening for writing fails as
  // the print's did) is no one's once no connection holds the database. A
  // connection in the exclusive locking mode reads a database in WAL mode
  // without the index, holding the database file's exclusive lock, which it
  // gets (without waiting) only when no other connection, of any process,
  // has the database open; while it holds it no one can open it. Then the
  // -shm is removed, and its close removes the -wal. (The lock is SQLite's
  // own: a descriptor of the database file opened and closed here would drop
  // the locks of this process's other connections.) A -wal with content
  // holds changes not yet in the database: it is left.
  static void RemoverLogVazio(const std::string& path) {
    const std::string wal = path + "-wal", shm = path + "-shm";
    struct stat st;
    const bool temWal = ::stat(wal.c_str(), &st) == 0;
    if ((temWal && st.st_size > 0) || (!temWal && ::stat(shm.c_str(), &st) != 0)) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA query_only = 1; PRAGMA locking_mode = EXCLUSIVE; PRAGMA schema_version", nullptr,
                     nullptr, nullptr) == SQLITE_OK &&
        (::stat(wal.c_str(), &st) != 0 || st.st_size == 0))
      ::unlink(shm.c_str());
    sqlite3_close_v2(db);
  }

  // Waits for the turn on the -wal open as `fd`: the whole file locked for
  // writing. A kernel without open-file-description locks takes the
  // process's lock instead, which serves as well between processes.
  static bool TomarAVez(int fd) {
    struct flock vez {};
    vez.l_type = F_WRLCK;
    vez.l_whence = SEEK_SET;
    int operacao = F_OFD_SETLKW;
    for (;;) {
      if (::fcntl(fd, operacao, &vez) == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EINVAL || operacao == F_SETLKW) return false;
      operacao = F_SETLKW;
    }
  }

  std::unique_ptr<TnClientDataSet> Query(const std::string& sql, const Variant& values) override {
    auto ds = std::make_unique<TnClientDataSet>();
    QueryInto(*ds, sql, values);
    return ds;
  }

  void QueryInto(TnClientDataSet& ds, const std::string& sql, const Variant& values) override {
    std::optional<detail::TnRowBlocks> rows;
    TnColunas colunas = Percorrer(
        sql, values, [&](sqlite3_stmt*, const TnColunas& c) { rows.emplace(c.Cols.size()); },
        [&](sqlite3_stmt* st, TnColunas& c) { LerLinha(st, c, *rows); });
    TiparPelosValores(colunas, *rows);
    detail::LoadResultBlocks(ds, colunas.Cols, std::move(*rows));
  }

  // The rows straight from the statement, no table. `linha` runs no
  // statement of the same text (the cached statement is being stepped).
  void LerLinhas(const std::string& sql, const Variant& values,
                 const std::function<void(const TnLinhaLida&)>& linha) override {
    std::optional<TLinhaSQLite> vista;
    Percorrer(
        sql, values, [&](sqlite3_stmt* st, const TnColunas& c) { vista.emplace(st, c); },
        [&](sqlite3_stmt*, TnColunas&) {
          vista->NovaLinha();
          linha(*vista);
        });
  }

  // The compiled statements of the cursors that ended, by their text, kept
  // for the next cursor of the same text: a book that reads its entries a
  // month at a time opens one cursor of one text per month, and compiling
  // it each month cost the demo's cash book of a year about a seventh of its
  // instructions. One statement a text (two cursors of one text open at once
  // have one each), a bounded few texts; a cursor that outlives the
  // connection finalizes its statement itself.
  struct TCursorGuardado {
    sqlite3_stmt* Stmt = nullptr;
    ParsedSQL Parsed;
    std::vector<std::string> CastTypes;
  };
  struct TGuardados {
    std::unordered_map<std::string, TCursorGuardado> PorTexto;
    ~TGuardados() {
      for (auto& [sql, g] : PorTexto) sqlite3_finalize(g.Stmt);
    }
  };
  static constexpr std::size_t kCursoresGuardados = 16;

  // A cursor has a statement of its own: the cached one of the same text
  // may run meanwhile.
  class SQLiteCursor final : public TnCursor {
  public:
    SQLiteCursor(TnSQLiteConnection* owner, const std::string& sql, const Variant& values)
        : FOwner(owner), FSQL(sql), FGuardados(owner->FGuardados) {
      owner->BeforeStatement(sql);
      if (auto it = owner->FGuardados->PorTexto.find(sql); it != owner->FGuardados->PorTexto.end()) {
        TCursorGuardado& g = it->second;
        FStmt = g.Stmt;
        FParsed = std::move(g.Parsed);
        FCastTypes = std::move(g.CastTypes);
        FCastTypesLidos = true;
        owner->FGuardados->PorTexto.erase(it);
      } else {
        FParsed = ParseMarkers(sql, false);
        FStmt = owner->Compile(FParsed.Text, sql);
      }
      try {
        owner->BindValues(FStmt, FParsed, detail::MarkerValues(FParsed, values, owner->FPath, sql), sql);
      } catch (...) {
        sqlite3_finalize(FStmt);
        throw;
      }
    }
    ~SQLiteCursor() override {
      // Kept, reset and with its values unbound, while the connection is
      // open and has room and its last step did not fail; finalized
      // otherwise.
      const std::shared_ptr<TGuardados> guardados = FGuardados.lock();
      if (guardados && FCastTypesLidos && guardados->PorTexto.size() < kCursoresGuardados &&
          sqlite3_reset(FStmt) == SQLITE_OK && sqlite3_clear_bindings(FStmt) == SQLITE_OK &&
          guardados->PorTexto.find(FSQL) == guardados->PorTexto.end()) {
        guardados->PorTexto.emplace(FSQL, TCursorGuardado{FStmt, std::move(FParsed), std::move(FCastTypes)});
        return;
      }
      sqlite3_finalize(FStmt);
    }

    bool Fetch(TnClientDataSet& ds, int rows) override {
      VerificarInterrupcao();
      const int limite = std::max(1, rows);
      int rc = SQLITE_DONE;
      if (!FFim) {
        rc = sqlite3_step(FStmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) Falhar();
      }
      if (!FDescrito) {
        if (!FCastTypesLidos) {
          FCastTypes = SelectListCastTypes(FParsed.Text);
          FCastTypesLidos = true;
        }
        FColunas = Descrever(FStmt, FCastTypes);
        FColunas.Cortes = &FOwner->FCortes;
        FDescrito = true;
      }
      detail::TnRowBlocks bloco(FColunas.Cols.size());
      if (rc == SQLITE_ROW) bloco.Reserve(std::size_t(limite));
      int lidas = 0;
      while (rc == SQLITE_ROW) {
        LerLinha(FStmt, FColunas, bloco);
        if (++lidas == limite) break;
        rc = sqlite3_step(FStmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) Falhar();
      }
      if (rc == SQLITE_DONE) FFim = true;
      if (!FTipado) {
        // The kinds of the columns typed by their values come from the first
        // block; later blocks take the same kinds.
        TiparPelosValores(FColunas, bloco);
        for (std::size_t k = 0; k < FColunas.Cols.size(); ++k) FColunas.Typed[k] = 1;
        FTipado = true;
      }
      if (lidas == 0 && FCarregado) return false;
      detail::LoadResultBlocks(ds, FColunas.Cols, std::move(bloco));
      FCarregado = true;
      return lidas > 0;
    }

  private:
    [[noreturn]] void Falhar() {
      FFim = true;
      FOwner->Fail(FSQL);
    }
    TnSQLiteConnection* FOwner;
    std::string FSQL;
    std::weak_ptr<TGuardados> FGuardados;
    ParsedSQL FParsed;
    std::vector<std::string> FCastTypes;
    bool FCastTypesLidos = false;
    sqlite3_stmt* FStmt = nullptr;
    TnColunas FColunas;
    bool FDescrito = false, FTipado = false, FFim = false, FCarregado = false;
  };

  std::unique_ptr<TnCursor> OpenCursor(const std::string& sql, const Variant& values) override {
    return std::make_unique<SQLiteCursor>(this, sql, values);
  }

  int64_t Execute(const std::string& sql, const Variant& values) override {
    BeforeStatement(sql);
    Cached& c = Prepared(sql);
    ResetOnExit reset{c.Stmt};
    Bind(c, sql, values);
    for (;;) {
      int rc = sqlite3_step(c.Stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(sql);
    }
    return int64_t(sqlite3_changes64(FDb));
  }

  void ExecuteScript(const std::string& script) override {
    const char* p = script.c_str();
    while (*p) {
      sqlite3_stmt* st = nullptr;
      const char* tail = nullptr;
      if (sqlite3_prepare_v2(FDb, p, -1, &st, &tail) != SQLITE_OK) Fail(p);
      if (!st) { p = tail; continue; }  // blanks or a comment
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
      if (rc != SQLITE_DONE) {
        std::string stmt(p, std::size_t(tail - p));
        // A statement the progress handler stopped: the user asked to stop.
        VerificarInterrupcao();
        bool comComando = true;
        const std::string motivo = MotivoDoSQLite(FDb, comComando);
        sqlite3_finalize(st);
        RaiseSQLError(FPath, motivo, comComando ? stmt : std::string());
      }
      sqlite3_finalize(st);
      p = tail;
    }
  }

  void BeginTransaction() override { ExecuteScript("BEGIN"); }
  void Commit() override { ExecuteScript("COMMIT"); }
  void Rollback() override {
    // Safe to call from clean-up code when no transaction is open.
    if (!sqlite3_get_autocommit(FDb)) ExecuteScript("ROLLBACK");
  }

  // Outside a transaction the savepoint is the transaction (its release
  // commits); inside the snapshot the change waits for the snapshot's end,
  // which then commits instead of rolling back.
  int64_t ExecuteIsolated(const std::string& sql, const Variant& values) override {
    ExecuteScript("SAVEPOINT nrw_gravacao");
    int64_t n = 0;
    try {
      n = Execute(sql, values);
    } catch (...) {
      sqlite3_exec(FDb, "ROLLBACK TO nrw_gravacao; RELEASE nrw_gravacao", nullptr, nullptr, nullptr);
      throw;
    }
    ExecuteScript("RELEASE nrw_gravacao");
    if (FSnapshot) FGravou = true;
    return n;
  }

  // A deferred transaction takes its snapshot at its first read: reading
  // the schema at once fixes it at the start of the run.
  void BeginSnapshot() override {
    ExecuteScript("BEGIN; SELECT count(*) FROM sqlite_master");
    FSnapshot = true;
    SnapshotBegun();
  }
  void EndSnapshot() noexcept override {
    if (!FSnapshot) return;
    FSnapshot = false;
    SnapshotEnded();
    const bool gravou = FGravou;
    FGravou = false;
    if (!sqlite3_get_autocommit(FDb))
      if (!gravou || sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  class SQLiteStatement final : public Statement {
  public:
    SQLiteStatement(TnSQLiteConnection* owner, const std::string& sql) : FOwner(owner), FSQL(sql) {
      FParsed = ParseMarkers(sql, false);
      FStmt = owner->Compile(FParsed.Text, sql);
    }
    ~SQLiteStatement() override { sqlite3_finalize(FStmt); }
    void Run(const std::vector<Variant>& values) override {
      ResetOnExit reset{FStmt};
      if (values.size() != FParsed.Names.size())
        detail::MarkerValues(FParsed, VarArrayOf(values), FOwner->FPath, FSQL);  // raises
      FOwner->BindValues(FStmt, FParsed, values, FSQL);
      for (;;) {
        int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) FOwner->Fail(FSQL);
      }
    }
    bool FirstValue(const std::vector<Variant>& values, Variant& value) override {
      VerificarInterrupcao();
      ResetOnExit reset{FStmt};
      if (values.size() != FParsed.Names.size())
        detail::MarkerValues(FParsed, VarArrayOf(values), FOwner->FPath, FSQL);  // raises
      FOwner->BindValues(FStmt, FParsed, values, FSQL);
      const int rc = sqlite3_step(FStmt);
      if (rc == SQLITE_DONE) return false;
      if (rc != SQLITE_ROW) FOwner->Fail(FSQL);
      TFieldType tipo = ftUnknown;
      int tamanho = 0;
      const char* decl = sqlite3_column_decltype(FStmt, 0);
      value = decl && KindFromDeclaredType(decl, tipo, tamanho) ? ReadAs(FStmt, 0, tipo) : ReadRaw(FStmt, 0);
      return true;
    }

  private:
    TnSQLiteConnection* FOwner;
    std::string FSQL;
    ParsedSQL FParsed;
    sqlite3_stmt* FStmt = nullptr;
  };

  std::unique_ptr<Statement> Prepare(const std::string& sql) override {
    return std::make_unique<SQLiteStatement>(this, sql);
  }

  std::vector<std::string> TomarAvisos() override { return FCortes.Tomar(); }

  std::string Engine() const override { return "sqlite"; }
  std::string DisplayName() const override { return FPath; }

  // The tables' texts read once per connection (a raw statement, not one
  // of the run's), upper case; a column is kept to its scale when every
  // table whose text names it (as a whole word) checks its decimals there
  // (the text of the schema's CHECK, SqlAlemDaEscala): an older database,
  // whose checks bound the magnitude only, or another program's table that
  // has the column without that check, keeps the rounding. Answered once
  // per column.
  bool ColunaSemCasasAlemDaEscala(const std::string& coluna, int escala) override {
    const std::string nome = Upper(coluna) + "|" + std::to_string(escala);
    if (auto it = FEscalas.find(nome); it != FEscalas.end()) return it->second;
    if (!FTabelasLidas) {
      FTabelasLidas = true;
      sqlite3_stmt* q = nullptr;
      if (sqlite3_prepare_v2(FDb, "select sql from sqlite_master where type = 'table' and sql is not null", -1, &q,
                             nullptr) == SQLITE_OK)
        while (sqlite3_step(q) == SQLITE_ROW) {
          const unsigned char* t = sqlite3_column_text(q, 0);
          FTabelas.push_back(Upper(t ? reinterpret_cast<const char*>(t) : ""));
        }
      sqlite3_finalize(q);
    }
    const std::string c = Upper(coluna), conferencia = Upper("NOT " + SqlAlemDaEscala(c, escala));
    auto letra = [](char x) { return std::isalnum(static_cast<unsigned char>(x)) || x == '_'; };
    bool nomeada = false, conferida = true;
    for (const std::string& t : FTabelas) {
      bool nomeiaAqui = false;
      for (std::size_t at = t.find(c); at != std::string::npos && !nomeiaAqui; at = t.find(c, at + 1))
        nomeiaAqui = (at == 0 || !letra(t[at - 1])) && (at + c.size() == t.size() || !letra(t[at + c.size()]));
      if (!nomeiaAqui) continue;
      nomeada = true;
      if (t.find(conferencia) == std::string::npos) conferida = false;
    }
    return FEscalas[nome] = nomeada && conferida;
  }

  bool TableExists(const std::string& table) override {
    auto ds = Query(
        "select 1 from sqlite_master where type in ('table', 'view') and name = :t collate nocase "
        "union all select 1 from sqlite_temp_master where type in ('table', 'view') and name = :t collate nocase",
        Variant(table));
    return !ds->IsEmpty();
  }

private:
  struct Cached {
    sqlite3_stmt* Stmt = nullptr;
    ParsedSQL Parsed;
    bool CastTypesRead = false;
    std::vector<std::string> CastTypes;
  };

  // Runs the cached statement of `sql` with `values`: `inicio` takes its
  // columns, described after the first step (which runs the statement and
  // re-prepares it if the schema changed), then `linha` each row in turn.
  // Gives the columns.
  template <class FInicio, class FLinha>
  TnColunas Percorrer(const std::string& sql, const Variant& values, FInicio&& inicio, FLinha&& linha) {
    VerificarInterrupcao();
    BeforeStatement(sql);
    Cached& c = Prepared(sql);
    sqlite3_stmt* st = c.Stmt;
    ResetOnExit reset{st};
    Bind(c, sql, values);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(sql);
    TnColunas colunas = Descrever(st, CastTypes(c));
    colunas.Cortes = &FCortes;
    inicio(st, colunas);
    while (rc == SQLITE_ROW) {
      linha(st, colunas);
      rc = sqlite3_step(st);
      if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(sql);
    }
    return colunas;
  }

  // The kinds the statement's select list casts its columns to.
  const std::vector<std::string>& CastTypes(Cached& c) {
    if (!c.CastTypesRead) {
      c.CastTypes = SelectListCastTypes(c.Parsed.Text);
      c.CastTypesRead = true;
    }
    return c.CastTypes;
  }

  [[noreturn]] void Fail(const std::string& sql) {
    // A statement the progress handler stopped: the user asked to stop.
    VerificarInterrupcao();
    FalhaDoSQLite(FPath, FDb, sql);
  }

  // Compiles exactly one statement; more than one in the text is an error
  // (ExecuteScript runs scripts).
  sqlite3_stmt* Compile(const std::string& text, const std::string& original) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(FDb, text.c_str(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail) != SQLITE_OK)
      Fail(original);
    if (!st) RaiseSQLError(FPath, "comando vazio", original);
    if (tail && *tail) {
      sqlite3_stmt* more = nullptr;
      int rc = sqlite3_prepare_v2(FDb, tail, -1, &more, nullptr);
      bool extra = rc != SQLITE_OK || more != nullptr;
      sqlite3_finalize(more);
      if (extra) {
        sqlite3_finalize(st);
        RaiseSQLError(FPath, "o texto tem mais de um comando", original);
      }
    }
    return st;
  }

  Cached& Prepared(const std::string& sql) {
    auto it = FCache.find(sql);
    if (it != FCache.end()) return it->second;
    // The cache holds what the reports use over and over; a run of one-off
    // texts (filters typed by the user) must not grow it without bound.
    if (FCache.size() >= 256) {
      for (auto& [text, c] : FCache) sqlite3_finalize(c.Stmt);
      FCache.clear();
    }
    Cached c;
    c.Parsed = ParseMarkers(sql, false);
    c.Stmt = Compile(c.Parsed.Text, sql);
    return FCache.emplace(sql, std::move(c)).first->second;
  }

  void Bind(const Cached& c, const std::string& sql, const Variant& values) {
    std::vector<Variant> vals = detail::MarkerValues(c.Parsed, values, FPath, sql);
    BindValues(c.Stmt, c.Parsed, vals, sql);
  }

  void BindValues(sqlite3_stmt* st, const ParsedSQL& parsed, const std::vector<Variant>& vals,
                  const std::string& sql) {
    gComandos.fetch_add(1, std::memory_order_relaxed);
    if (sqlite3_bind_parameter_count(st) != int(parsed.Occurrences.size()))
      RaiseSQLError(FPath, "o texto tem marcadores que não são da forma :Nome", sql);
    for (std::size_t p = 0; p < parsed.Occurrences.size(); ++p) {
      const Variant& v = vals[std::size_t(parsed.Occurrences[p])];
      int pos = int(p) + 1;
      int rc = SQLITE_OK;
      switch (v.Type()) {
        case VarType::Null: rc = sqlite3_bind_null(st, pos); break;
        case VarType::Bool: rc = sqlite3_bind_int(st, pos, v.AsBoolean() ? 1 : 0); break;
        case VarType::Int: rc = sqlite3_bind_int64(st, pos, v.AsInt64()); break;
        case VarType::Float: rc = sqlite3_bind_double(st, pos, v.AsFloat()); break;
        case VarType::Date: {
          std::string iso = detail::DateVariantToISO(v.AsDateTime());
          rc = sqlite3_bind_text(st, pos, iso.data(), int(iso.size()), SQLITE_TRANSIENT);
          break;
        }
        case VarType::String: {
          const std::string& s = v.BlobBytes();
          rc = sqlite3_bind_text(st, pos, s.data(), int(s.size()), SQLITE_TRANSIENT);
          break;
        }
        case VarType::Blob: {
          const std::string& b = v.BlobBytes();
          rc = b.empty() ? sqlite3_bind_zeroblob(st, pos, 0)
                         : sqlite3_bind_blob(st, pos, b.data(), int(b.size()), SQLITE_TRANSIENT);
          break;
        }
        case VarType::Array:
          RaiseSQLError(FPath, "o valor do marcador :" + parsed.Names[std::size_t(parsed.Occurrences[p])] + " é uma lista", sql);
      }
      if (rc != SQLITE_OK) Fail(sql);
    }
  }

  std::string FPath;
  // The file SQLite opens: FPath, or the file a symbolic link of that name
  // points to, beside which SQLite keeps the -wal and -shm.
  std::string FArquivo;
  sqlite3* FDb = nullptr;
  TCortes FCortes;  // texts cut to their column's size, not yet handed to the run
  // ColunaSemCasasAlemDaEscala: the tables' texts, and its answers by
  // "COLUNA|escala".
  bool FTabelasLidas = false;
  std::vector<std::string> FTabelas;
  std::map<std::string, bool> FEscalas;
  bool FLimpar = false;       // read-only, its close removes the -wal and -shm (AberturaLeitura)
  bool FVezAoFechar = false;  // its close takes its turn (FecharNaVez)
  std::unordered_map<std::string, Cached> FCache;
  std::shared_ptr<TGuardados> FGuardados = std::make_shared<TGuardados>();
  bool FSnapshot = false;
  bool FGravou = false;   // a change was kept inside the snapshot
};

}  // namespace

// Under a smaller limit those writes fail ("disk I/O error") and leave the
// -wal and -shm behind.
bool CabeNoLimiteDeArquivo(const std::string& path, bool escreve) {
  rlimit limite{};
  if (::getrlimit(RLIMIT_FSIZE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) return true;
  struct stat banco{}, log{};
  const bool comLog = ::stat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0;
  uint64_t precisa = 32768;
  if ((comLog || escreve) && ::stat(path.c_str(), &banco) == 0)
    precisa = std::max<uint64_t>(precisa, uint64_t(banco.st_size) + (comLog ? uint64_t(log.st_size) : 0));
  return uint64_t(limite.rlim_cur) >= precisa;
}

std::unique_ptr<TnConnection> OpenSQLiteConnection(const std::string& path, bool create, bool readOnly) {
  return std::make_unique<TnSQLiteConnection>(path, create, readOnly);
}

}  // namespace nrw
