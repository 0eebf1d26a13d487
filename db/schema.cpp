// The schema script built into the library, its per-engine form, and the
// data checksum and registration check digits used by the demo generator.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "db/demo_generator.h"
#include "db/stored_sums.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/ledger/lugares.h"

namespace nrw {

extern const char* const kSchemaSQL;  // schema_sql.cpp, generated from db/schema.sql

namespace {

const char* const kIndexMarker = "-- [indexes]";

// Removes "--" comments (the schema has no quoted text containing "--").
std::string StripComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "--") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    out += text[i++];
  }
  return out;
}

std::string TrimBlank(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Statements of a script, comments removed, empty ones dropped.
std::vector<std::string> SplitStatements(const std::string& script) {
  std::vector<std::string> out;
  std::string clean = StripComments(script);
  std::size_t start = 0;
  while (start <= clean.size()) {
    std::size_t end = clean.find(';', start);
    if (end == std::string::npos) end = clean.size();
    std::string stmt = TrimBlank(clean.substr(start, end - start));
    if (!stmt.empty()) out.push_back(stmt);
    start = end + 1;
  }
  return out;
}

// Replaces whole upper-case words.
std::string ReplaceWord(const std::string& text, const std::string& word, const std::string& by) {
  std::string out;
  std::size_t i = 0;
  auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (i < text.size()) {
    if (text.compare(i, word.size(), word) == 0 && (i == 0 || !isIdent(text[i - 1])) &&
        (i + word.size() >= text.size() || !isIdent(text[i + word.size()]))) {
      out += by;
      i += word.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

struct TSchemaInfo {
  std::vector<std::string> Tables;
  std::map<std::string, std::vector<std::string>> Keys;
};

std::vector<std::string> SplitColumnList(const std::string& list) {
  std::vector<std::string> cols;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string c = TrimBlank(list.substr(start, end - start));
    if (!c.empty()) cols.push_back(Upper(c));
    start = end + 1;
  }
  return cols;
}

const TSchemaInfo& SchemaInfo() {
  static TSchemaInfo info;
  static std::once_flag once;
  std::call_once(once, [] {
    for (const std::string& stmt : SplitStatements(kSchemaSQL)) {
      std::string up = Upper(stmt);
      const std::string head = "CREATE TABLE ";
      if (up.compare(0, head.size(), head) != 0) continue;
      std::size_t nameEnd = up.find_first_of(" (\n", head.size());
      std::string name = TrimBlank(up.substr(head.size(), nameEnd - head.size()));
      info.Tables.push_back(name);
      std::vector<std::string> key;
      std::size_t pk = up.find("PRIMARY KEY (");
      if (pk != std::string::npos) {
        std::size_t open = pk + std::string("PRIMARY KEY (").size();
        key = SplitColumnList(up.substr(open, up.find(')', open) - open));
      } else {
        // A column declared "... PRIMARY KEY": the word before its type.
        std::size_t at = up.find("PRIMARY KEY");
        if (at != std::string::npos) {
          std::size_t lineStart = up.rfind(',', at);
          std::size_t paren = up.find('(', head.size());
          if (lineStart == std::string::npos || lineStart < paren) lineStart = paren;
          std::string def = TrimBlank(up.substr(lineStart + 1, at - lineStart - 1));
          key.push_back(def.substr(0, def.find_first_of(" \t\n")));
        }
      }
      info.Keys[name] = key;
    }
  });
  return info;
}

// ---- canonical value text for the checksum ---------------------------------

std::string CanonicalDate(TDateTime value) {
  double whole = std::floor(value);
  int y, m, d;
  DecodeDate(whole, y, m, d);
  int64_t secs = std::llround((value - whole) * 86400.0);
  if (secs >= 86400) secs = 86399;
  char buf[40];
  if (secs == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, int(secs / 3600),
                  int(secs / 60 % 60), int(secs % 60));
  return buf;
}

class TFnv64 {
public:
  void Add(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      FHash ^= static_cast<unsigned char>(p[i]);
      FHash *= 0x100000001b3ull;
    }
  }
  void Add(const std::string& s) { Add(s.data(), s.size()); }
  void Add(char c) { Add(&c, 1); }
  uint64_t Value() const { return FHash; }

private:
  uint64_t FHash = 0xcbf29ce484222325ull;
};

void HashValue(TFnv64& h, const Variant& v) {
  switch (v.Type()) {
    case VarType::Null:
      h.Add('N');
      break;
    case VarType::Bool:
    case VarType::Int:
    case VarType::Float: {
      double x = v.AsFloat();
      char buf[64];
      if (v.Type() != VarType::Float || (std::fabs(x) < 1e15 && x == std::floor(x)))
        std::snprintf(buf, sizeof buf, "#%lld", static_cast<long long>(v.Type() == VarType::Float ? std::llround(x) : v.AsInt64()));
      else
        std::snprintf(buf, sizeof buf, "#%.6f", x);
      h.Add(buf);
      break;
    }
    case VarType::Date:
      h.Add('D');
      h.Add(CanonicalDate(v.AsDateTime()));
      break;
    case VarType::String:
      h.Add('S');
      h.Add(v.AsString());
      break;
    case VarType::Blob:
      h.Add('B');
      h.Add(v.BlobBytes());
      break;
    case VarType::Array:
      h.Add('A');
      break;
  }
  h.Add('\x1f');
}

int WeightedSum(const std::string& digits, const int* weights, std::size_t n) {
  int sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += (digits[i] - '0') * weights[i];
  return sum;
}

bool AllDigits(const std::string& s, std::size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool AllSame(const std::string& s) {
  for (char c : s)
    if (c != s[0]) return false;
  return true;
}

char CnpjDigit(const std::string& digits, std::size_t n) {
  static const int w13[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  const int* w = n == 12 ? w13 + 1 : w13;
  int r = WeightedSum(digits, w, n) % 11;
  return char('0' + (r < 2 ? 0 : 11 - r));
}

char CpfDigit(const std::string& digits, std::size_t n) {
  int sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += (digits[i] - '0') * int(n + 1 - i);
  return char('0' + (sum * 10 % 11) % 10);
}

char CeiDigit(const std::string& digits) {
  static const int w[] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7};
  int sum = WeightedSum(digits, w, 10);
  int units = sum % 10 + (sum / 10) % 10;
  return char('0' + (10 - units % 10) % 10);
}

// ---- what a column's type refuses, on SQLite ---------------------------------
//
// On SQLite a declared type is only an affinity: a DATE column takes 'abc',
// an INTEGER column 1.5 or 'x', a NUMERIC(15,2) column 1e300 or 1.005, and a
// query by period or code then silently misses the row, or a sum differs
// from PostgreSQL's. PostgreSQL's types refuse those values when they are
// written (or, for the decimals, round them), so the SQLite form of each
// table carries CHECKs saying what its types hold there:
//   INTEGER        a whole number: of 32 bits in the entries' tables;
//                  elsewhere one check for all such columns of a table (a
//                  whole number beyond 32 bits there is refused by the
//                  print that reads it, host/data/sqlite_connection.cpp)
//   NUMERIC(p,s)   a number no larger than p-s integer and s decimal digits,
//                  with no more than s decimals (at 15 significant digits,
//                  the rule of ValorNaEscala, host/core/centavos.h)
//   DOUBLE ...     a number
//   DATE           a day as SQLite's date() writes it, 'YYYY-MM-DD'
//   TIMESTAMP      a day as above, with or without a time after it
// A text longer than its VARCHAR(n) is stored (a reader cuts it to n
// characters and says so, host/data).
// Each constraint is named after its column (or columns) and type, which
// SQLite's refusal quotes ("CHECK constraint failed: DATALCTOCTB DATE").
//
// SQLite parses every table's text each time a database is opened, about a
// thousand instructions for each column an expression names, and a
// connection that may write also resolves and keeps each CHECK (a print
// opens the file read-only, which drops them after the parse). So the
// whole numbers of a table, most of its columns, are told apart by one
// function of them all: json_array writes a whole number as its digits, a
// null as null, a real always with a point ("1.0e+20", "0.0") or as Inf,
// a text in quotes, and refuses bytes. A column's own check would name it
// twice and cost as much again: the range of 32 bits is left to the
// reader, which refuses such a value naming the table, the key and the
// column. The entries' tables (LCTOCTB, LCTOGER), written in bulk, are the
// exception: json_array costs some 10,000 instructions a row written,
// against a few hundred for a check of each column that also tells 32 bits
// (WholeNumber32). The other conditions are written with as few terms as
// tell the kind; they are evaluated on every row written, so they compare
// and shift rather than call functions where that tells, and use no IN
// list (which SQLite builds into a table on each run of a one-row insert).
// They rest on the order SQLite sorts values of different kinds in
// (numbers, then texts, then bytes) and on the column's affinity, which
// stores a text that reads as a number as the number: in a numeric column
// any text left is not one. A null passes (the comparison with it is
// neither true nor false).
//
// The stored sums are written by their triggers at every entry written
// (several upserts of each an entry, each of which would evaluate every
// check of its table), from the entry's checked columns: keys and days
// copied, months computed from a checked day, sums rounded to cents. Their
// tables carry no checks (the totals row, SALDOCTBTOTAL, tells a print
// whether they may be read at all; a reader refuses a value of the wrong
// kind by name), except SALDOCTB's rows of other kinds than 'LN', the
// opening balances other programs write, which are checked as any table's.

// The largest magnitude of NUMERIC(p,s): p-s nines, a point and s nines.
std::string NumericMax(int p, int s) {
  std::string out(std::size_t(p > s ? p - s : 1), '9');
  if (s > 0) out += "." + std::string(std::size_t(s), '9');
  return out;
}

// The tables only the stored sums' triggers write (and the rebuild, from
// the entries): no checks.
bool SomasDerivadas(const std::string& tabela) {
  for (const char* t : {"SALDOCTBMENSAL", "SALDOCTBTOTAL", "SALDOGERMENSAL"})
    if (tabela == t) return true;
  return false;
}

// The condition of a column's CHECK, "" for a type that holds any text
// (VARCHAR, TEXT, BLOB) and for INTEGER (checked by table, WholeNumbers).
// `c` is the column's name, `type` its declared type; `escala`: whether an
// amount's decimals are checked too.
std::string TypeCheck(const std::string& c, const std::string& type, bool escala) {
  const std::string t = Upper(type);
  auto starts = [&](const char* w) { return t.compare(0, std::strlen(w), w) == 0; };
  if (starts("NUMERIC(")) {
    int p = 0, s = 0;
    if (std::sscanf(t.c_str(), "NUMERIC(%d,%d)", &p, &s) != 2) throw Exception("Esquema: tipo sem precisão: " + type);
    // Within the magnitude, and no decimal past the scale (SqlAlemDaEscala,
    // the test a reading of such an amount makes first).
    const std::string faixa = c + " BETWEEN -" + NumericMax(p, s) + " AND " + NumericMax(p, s);
    return escala ? faixa + " AND NOT " + SqlAlemDaEscala(c, s) : faixa;
  }
  // Below every text (and so below bytes too): a number.
  if (starts("DOUBLE")) return c + "<''";
  // A text from 0001-01-01 on (PostgreSQL has no year 0) that date() writes
  // back the same: no 2024-02-30, no 2024-6-1, no time after a day.
  // (date() without a modifier writes back 2024-02-30 as it reads it; with
  // one it writes the day it counts, 2024-03-01.)
  if (starts("DATE")) return c + ">='0001-01-01' AND date(" + c + ",'+0 days')IS " + c;
  if (starts("TIMESTAMP")) return c + ">='0001-01-01' AND date(" + c + ",'+0 days')IS substr(" + c + ",1,10)";
  return "";
}

// The tables whose whole-number columns are each checked on its own, for
// 32 bits too (WholeNumber32): those written in bulk.
bool EmVolume(const std::string& tabela) { return tabela == "LCTOCTB" || tabela == "LCTOGER"; }

// Its low 32 bits, sign-extended, give the number back: a whole number of
// 32 bits (a shift reads a fraction, a text or bytes as a whole number,
// which then differs from the value).
std::string WholeNumber32(const std::string& c) { return c + "=" + c + "<<32>>32"; }

// The condition of a table's check of its whole-number columns `cs`: none
// holds a text, a real or bytes (json_array refuses bytes outright).
std::string WholeNumbers(const std::vector<std::string>& cs) {
  std::string lista;
  for (const std::string& c : cs) lista += (lista.empty() ? "" : ",") + c;
  return "json_array(" + lista + ")NOT GLOB'*[.\"I]*'";
}

// Items of a table's body separated by the commas outside parentheses.
std::vector<std::string> SplitBody(const std::string& body) {
  std::vector<std::string> out;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || (body[i] == ',' && depth == 0)) {
      out.push_back(TrimBlank(body.substr(start, i - start)));
      start = i + 1;
    } else if (body[i] == '(') {
      ++depth;
    } else if (body[i] == ')') {
      --depth;
    }
  }
  return out;
}

// The script with a CHECK per column of each CREATE TABLE (TypeCheck),
// added after the table's own items.
std::string WithTypeChecks(const std::string& script) {
  std::string out;
  std::size_t from = 0;
  const std::string head = "CREATE TABLE ";
  for (std::size_t at = script.find(head); at != std::string::npos; at = script.find(head, from)) {
    const std::size_t open = script.find('(', at);
    int depth = 0;
    std::size_t close = open;
    for (; close < script.size(); ++close) {
      if (script[close] == '(') ++depth;
      else if (script[close] == ')' && --depth == 0) break;
    }
    const std::string body = StripComments(script.substr(open + 1, close - open - 1));
    const std::string tabela = Upper(TrimBlank(script.substr(at + head.size(), open - at - head.size())));
    // SALDOCTB's rows of kind 'LN' are the triggers'; the others are checked.
    const std::string salvo = tabela == "SALDOCTB" ? "TIPOLANCAMENTO='LN' OR " : "";
    std::string checks;
    std::vector<std::string> inteiras;
    for (const std::string& item : SomasDerivadas(tabela) ? std::vector<std::string>() : SplitBody(body)) {
      const std::size_t sp = item.find_first_of(" \t\n");
      if (sp == std::string::npos) continue;
      const std::string name = item.substr(0, sp);
      // The declared type: the words before the column's constraints.
      std::string type = TrimBlank(item.substr(sp));
      for (const char* w : {" NOT ", " PRIMARY ", " DEFAULT ", " UNIQUE ", " CHECK ", " REFERENCES ", " COLLATE "}) {
        const std::size_t at = Upper(type + " ").find(w);
        if (at != std::string::npos) type = type.substr(0, at);
      }
      const std::string first = Upper(name);
      if (first == "PRIMARY" || first == "CONSTRAINT" || first == "CHECK" || first == "UNIQUE" || first == "FOREIGN")
        continue;
      const bool inteira = Upper(type).compare(0, 7, "INTEGER") == 0;
      if (inteira && !EmVolume(tabela)) {
        inteiras.push_back(name);
        continue;
      }
      const std::string cond = inteira ? WholeNumber32(name) : TypeCheck(name, type, tabela != "SALDOCTB");
      if (!cond.empty())
        checks += ",\n  CONSTRAINT \"" + name + " " + type + "\" CHECK (" + salvo +
                  (salvo.empty() ? cond : "(" + cond + ")") + ")";
    }
    if (!inteiras.empty()) {
      std::string nomes;
      for (const std::string& c : inteiras) nomes += c + " ";
      checks = ",\n  CONSTRAINT \"" + nomes + "INTEGER\" CHECK (" + salvo + WholeNumbers(inteiras) + ")" + checks;
    }
    // Before the newline that precedes the closing parenthesis, if any.
    std::size_t end = close;
    while (end > open && std::isspace(static_cast<unsigned char>(script[end - 1]))) --end;
    out += script.substr(from, end - from) + checks;
    from = end;
  }
  return out + script.substr(from);
}

}  // namespace

// ---- schema -----------------------------------------------------------------

std::string SchemaScript(const std::string& engine, int part) {
  std::string text = kSchemaSQL;
  std::size_t marker = text.find(kIndexMarker);
  if (marker == std::string::npos) marker = text.size();
  if (part == 0) text = text.substr(0, marker);
  else if (part == 1) text = text.substr(marker);
  // After the schema's own indexes, those the check of what a print reads
  // walks (host/ledger/lugares.h), written there once for both engines.
  if (part != 0) {
    text += "\n-- The indexes of the check of the rows a print reads (host/ledger/lugares.h).\n";
    for (const std::string& indice : Nlugares_u::IndicesDosLugares()) text += indice + ";\n";
  }
  // PostgreSQL spells binary columns BYTEA and stores every table apart from
  // its key (SQLite's WITHOUT ROWID has no counterpart there); every other
  // word of the schema is written the same on both engines.
  if (engine == "postgresql") text = ReplaceWord(ReplaceWord(text, "BLOB", "BYTEA"), ") WITHOUT ROWID", ")");
  // PostgreSQL's types refuse what they cannot hold; SQLite's tables are
  // told what theirs hold (WithTypeChecks).
  else text = WithTypeChecks(text);
  return text;
}

std::vector<std::string> SchemaTables() { return SchemaInfo().Tables; }

std::vector<std::string> SchemaPrimaryKey(const std::string& table) {
  const auto& keys = SchemaInfo().Keys;
  auto it = keys.find(Upper(table));
  return it == keys.end() ? std::vector<std::string>() : it->second;
}

void RunSchemaPart(TnConnection& conn, int part) {
  for (const std::string& stmt : SplitStatements(SchemaScript(conn.Engine(), part)))
    conn.Execute(stmt, Variant());
}

void CreateSchema(TnConnection& conn) {
  RunSchemaPart(conn, 0);
  RunSchemaPart(conn, 1);
  CreateStoredSumTriggers(conn);
}

// ---- checksum ---------------------------------------------------------------

std::string DemoChecksum(TnConnection& conn) {
  TFnv64 h;
  for (const std::string& table : SchemaTables()) {
    std::string sql = "select * from " + table;
    const auto key = SchemaPrimaryKey(table);
    for (std::size_t i = 0; i < key.size(); ++i) sql += (i ? ", " : " order by ") + key[i];
    auto ds = conn.Query(sql, Variant());
    h.Add(table);
    h.Add('\x1d');
    int64_t rows = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
      for (int f = 0; f < ds->FieldCount(); ++f) HashValue(h, ds->CurrentValue(f));
      h.Add('\x1e');
      ++rows;
    }
    h.Add(std::to_string(rows));
  }
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h.Value()));
  return buf;
}

// ---- registrations ------------------------------------------------------------

std::string CompleteCNPJ(const std::string& base12) {
  std::string s = base12;
  s += CnpjDigit(s, 12);
  s += CnpjDigit(s, 13);
  return s;
}

std::string CompleteCPF(const std::string& base9) {
  std::string s = base9;
  s += CpfDigit(s, 9);
  s += CpfDigit(s, 10);
  return s;
}

std::string CompleteCEI(const std::string& base10) { return base10 + CeiDigit(base10); }

bool ValidCNPJ(const std::string& d) {
  return AllDigits(d, 14) && !AllSame(d) && CompleteCNPJ(d.substr(0, 12)) == d;
}

bool ValidCPF(const std::string& d) {
  return AllDigits(d, 11) && !AllSame(d) && CompleteCPF(d.substr(0, 9)) == d;
}

bool ValidCEI(const std::string& d) {
  return AllDigits(d, 11) && !AllSame(d) && CompleteCEI(d.substr(0, 10)) == d;
}

}  // namespace nrw
