#include "host/data/connection.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/core/sibling_library.h"
#include "host/data/connection_internal.h"

namespace nrw {

std::unique_ptr<TnConnection> OpenSQLiteConnection(const std::string& path, bool create, bool readOnly);

namespace {

// The PostgreSQL access lives in the library nrwpg beside this one, loaded
// the first time a postgresql:// database is opened, so a print from an
// SQLite file never maps libpq and the libraries it pulls in.
std::unique_ptr<TnConnection> OpenPostgresConnection(const std::string& uri, bool readOnly) {
  using TAbrir = TnConnection* (*)(const std::string*, bool);
  // Looked up once and kept for later calls. If the lookup raises, the static stays uninitialised
  // and the next open tries again. The cast is not checked by the compiler, so TAbrir must agree
  // with the entry point's real signature.
  static TAbrir abrir = reinterpret_cast<TAbrir>(SiblingLibraryEntry(
      "libnrwpg.so", "nrwAbrirConexaoPostgres", "o acesso ao PostgreSQL", "Acesso ao PostgreSQL incompleto"));
  // The entry point hands back a raw pointer, and ownership passes to the caller here.
  return std::unique_ptr<TnConnection>(abrir(&uri, readOnly));
}

bool IsNameChar(unsigned char c) {
  // Letters, digits and underscore; bytes of UTF-8 sequences count as letters
  // so that accented marker names stay whole.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0x80;
}

// Folds ASCII letters whatever the locale. Bytes of accented letters stay as they are, so names
// that differ in the case of an accented letter are different names to SameName.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

}  // namespace

// Replaces each :name outside quotes and comments by a placeholder. Names gets each distinct name
// once, ignoring ASCII case, and Occurrences gets one index per marker in text order. "a = :x or b
// = :y or c = :X" gives Names {x, y} and Occurrences {0, 1, 0}; the text has $1, $2, $1 when
// numbered, or three "?" otherwise, which then need Occurrences to find their values.
ParsedSQL ParseMarkers(const std::string& sql, bool numbered) {
  ParsedSQL out;
  out.Text.reserve(sql.size() + 8);
  const std::size_t n = sql.size();
  std::size_t i = 0;

  // Copies a quoted run starting at i (the opening quote) through its closing
  // quote; a doubled quote inside is an escaped quote. An unterminated run
  // copies to the end.
  auto copyQuoted = [&](char q) {
    std::size_t start = i++;
    while (i < n) {
      if (sql[i] == q) {
        if (i + 1 < n && sql[i + 1] == q) { i += 2; continue; }
        ++i;
        break;
      }
      ++i;
    }
    out.Text.append(sql, start, i - start);
  };

  // Quotes and comments are tested before the colon, so a time such as '10:30' inside a string is
  // copied untouched.
  while (i < n) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      copyQuoted(c);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      std::size_t end = sql.find('\n', i);
      if (end == std::string::npos) end = n;
      out.Text.append(sql, i, end - i);
      i = end;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t end = sql.find("*/", i + 2);
      end = (end == std::string::npos) ? n : end + 2;
      out.Text.append(sql, i, end - i);
      i = end;
    } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
      // Both colons are taken together. Were the first one copied alone, the next round would see
      // ":integer" and take it for a marker.
      out.Text += "::";  // a cast ("x::integer"), not a marker
      i += 2;
    } else if (c == ':' && i + 1 < n && IsNameChar(static_cast<unsigned char>(sql[i + 1]))) {
      std::size_t start = ++i;
      while (i < n && IsNameChar(static_cast<unsigned char>(sql[i]))) ++i;
      std::string name = sql.substr(start, i - start);
      int index = -1;
      // A repeated name reuses the index of its first appearance, so the caller supplies one value
      // for it however often it is written.
      for (std::size_t k = 0; k < out.Names.size(); ++k)
        if (detail::SameName(out.Names[k], name)) { index = int(k); break; }
      if (index < 0) {
        index = int(out.Names.size());
        out.Names.push_back(std::move(name));
      }
      out.Occurrences.push_back(index);
      if (numbered) {
        out.Text += '$';
        out.Text += std::to_string(index + 1);
      } else {
        out.Text += '?';
      }
    } else {
      out.Text += c;
      ++i;
    }
  }
  return out;
}

// Finds the name of the missing table in an error message of SQLite ("no such table: x") or
// PostgreSQL (relation "x" does not exist). The name comes back in upper case, with its schema
// prefix if the message has one; another message gives an empty text.
std::string TabelaAusente(const std::string& m) {
  std::string tabela;
  std::size_t p = m.find("no such table: ");
  if (p != std::string::npos) {
    // Skips the 15 characters of the phrase just found; the other branch skips 10 in the same way.
    p += 15;
    std::size_t f = p;
    while (f < m.size() && (std::isalnum(static_cast<unsigned char>(m[f])) || m[f] == '_' || m[f] == '.')) ++f;
    tabela = m.substr(p, f - p);
  } else if ((p = m.find("relation \"")) != std::string::npos && m.find("\" does not exist", p) != std::string::npos) {
    p += 10;
    tabela = m.substr(p, m.find('"', p) - p);
  }
  return UpperCase(tabela);
}

std::string MaskConnectionTarget(const std::string& target) {
  std::size_t scheme = target.find("://");
  if (scheme == std::string::npos) return target;
  std::string out = target;
  std::size_t authStart = scheme + 3;
  std::size_t authEnd = out.find_first_of("/?#", authStart);
  if (authEnd == std::string::npos) authEnd = out.size();
  // The user part ends at the last "@" of the authority (an "@" in a password
  // is normally escaped, but a raw one must not leave part of it visible).
  std::size_t at = out.rfind('@', authEnd == 0 ? 0 : authEnd - 1);
  if (at != std::string::npos && at >= authStart) {
    std::size_t colon = out.find(':', authStart);
    // A colon after the "@" belongs to the port, as in "ana@srv:5432", and there is no password to
    // replace.
    if (colon != std::string::npos && colon < at) {
      out.replace(colon + 1, at - colon - 1, "***");
      // The replacement may have changed the length of the text, so the end of the authority is
      // searched again before the parameters are read.
      authEnd = out.find_first_of("/?#", authStart);
      if (authEnd == std::string::npos) authEnd = out.size();
    }
  }
  // "?password=..." among the query parameters.
  std::size_t q = out.find('?', authEnd);
  while (q != std::string::npos && q < out.size()) {
    std::size_t keyStart = q + 1;
    std::size_t eq = out.find('=', keyStart);
    std::size_t amp = out.find('&', keyStart);
    if (eq == std::string::npos) break;
    // This parameter has no "=", and the one found belongs to a later parameter; go on from the
    // next "&".
    if (amp != std::string::npos && amp < eq) { q = amp; continue; }
    std::string key = out.substr(keyStart, eq - keyStart);
    std::size_t valEnd = (amp == std::string::npos) ? out.size() : amp;
    if (detail::SameName(key, "password")) {
      out.replace(eq + 1, valEnd - eq - 1, "***");
      // The three asterisks fill eq + 1 to eq + 3, so the value now ends at eq + 4 and the old
      // valEnd no longer holds.
      valEnd = eq + 4;
    }
    q = out.find('&', valEnd);
  }
  return out;
}

// Chooses the database by the start of the target, ignoring case. A PostgreSQL target does not use
// `create`. For a file that is not to be created, the check beforehand gives a plain "not found"
// message; ":memory:" has no file to check.
std::unique_ptr<TnConnection> OpenConnection(const std::string& target, bool create, bool readOnly) {
  if (StartsWithNoCase(target, "postgresql://") || StartsWithNoCase(target, "postgres://"))
    return OpenPostgresConnection(target, readOnly);
  if (target != ":memory:" && !create) {
    struct stat st;
    if (target.empty() || ::stat(target.c_str(), &st) != 0)
      throw Exception("Banco de dados não encontrado: " + target);
  }
  // Read-only wins over create. With both set the existence check above was skipped, so a missing
  // file is left for the SQLite opening to deal with.
  return OpenSQLiteConnection(target, create && !readOnly, readOnly);
}

TnConnection::~TnConnection() = default;

void TnConnection::SnapshotBegun() {
  // One atomic counter for all connections: numbers start at 1, and two snapshots begun at once on
  // different connections still get different ones.
  static std::atomic<uint64_t> serie{0};
  FSnapshotId = ++serie;
}
TnConnection::Statement::~Statement() = default;

// State of one watch. Tabelas and Vistas go together by index, and Pendentes is the number of
// entries of Vistas still false; Vigiar changes both in the same step.
struct TnConnection::TVigia {
  std::vector<std::string> Tabelas;  // upper case
  std::vector<bool> Vistas;          // named by a statement already
  std::size_t Pendentes = 0;         // not named yet
  // Shortest and longest watched name, which let Vigiar discard most words by length alone.
  std::size_t MenorNome = 0, MaiorNome = 0;
  TAntesDaLeitura Antes;
  bool Rodando = false;              // `Antes` is running: its statements are not watched
  std::exception_ptr Falha;
  std::unordered_set<std::string> Lidos;  // texts already looked at: a text names the same tables each time
};

// Starts a watch, replacing the one in force with all it had seen, or ends it when there are no
// tables or no callback. The names must come in upper case: Vigiar raises the letters of the
// statement, not those of the names.
void TnConnection::Watch(std::vector<std::string> tabelas, TAntesDaLeitura antes) {
  if (tabelas.empty() || !antes) {
    FVigia.reset();
    return;
  }
  auto v = std::make_shared<TVigia>();
  v->Vistas.assign(tabelas.size(), false);
  v->Pendentes = tabelas.size();
  v->MenorNome = v->MaiorNome = tabelas.front().size();
  for (const std::string& t : tabelas) {
    v->MenorNome = std::min(v->MenorNome, t.size());
    v->MaiorNome = std::max(v->MaiorNome, t.size());
  }
  // Moved last, because the counts and lengths above are read from the list.
  v->Tabelas = std::move(tabelas);
  v->Antes = std::move(antes);
  FVigia = std::move(v);
}

std::exception_ptr TnConnection::WatchFailure() const { return FVigia ? FVigia->Falha : nullptr; }

// Looks for watched tables not yet seen in the statement and passes them to `Antes` in one call.
// It needs a watch in force, since FVigia is used without a test for null. What `Antes` raises
// goes on to the caller.
void TnConnection::Vigiar(const std::string& sql) {
  // Held for the call: `Antes` may end the watch.
  const std::shared_ptr<TVigia> v = FVigia;
  if (v->Rodando) return;
  // After `Antes` has failed, later statements under this watch raise the same exception again,
  // instead of running without the work it was to do.
  if (v->Falha) std::rethrow_exception(v->Falha);
  // The test of Pendentes comes first, so once all tables have been seen no more texts are stored
  // in Lidos.
  if (v->Pendentes == 0 || !v->Lidos.insert(sql).second) return;
  // The words of the text outside strings and comments (a quoted
  // identifier is a word too), each of a watched name's length compared
  // with the names not yet seen.
  static const auto kLetra = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
      t[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    return t;
  }();
  // Finds are gathered here before anything is marked, so a statement joining two watched tables
  // causes one call with both names.
  std::vector<bool> agora(v->Tabelas.size(), false);
  bool alguma = false;
  auto palavra = [&](const char* p, std::size_t n) {
    if (n < v->MenorNome || n > v->MaiorNome) return;
    for (std::size_t k = 0; k < v->Tabelas.size(); ++k) {
      const std::string& t = v->Tabelas[k];
      if (v->Vistas[k] || t.size() != n) continue;
      std::size_t i = 0;
      while (i < n && (p[i] >= 'a' && p[i] <= 'z' ? char(p[i] - 'a' + 'A') : p[i]) == t[i]) ++i;
      if (i == n) agora[k] = alguma = true;
    }
  };
  const char* p = sql.data();
  const char* fim = p + sql.size();
  while (p < fim) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (kLetra[c]) {
      const char* ini = p;
      while (p < fim && kLetra[static_cast<unsigned char>(*p)]) ++p;
      // A word that starts with a digit is a number, not a name.
      if (!(c >= '0' && c <= '9')) palavra(ini, std::size_t(p - ini));
    } else if (c == '\'') {
      for (++p; p < fim; ++p)
        if (*p == '\'') {
          // A doubled quote is an escaped one and the string goes on; a single one ends it.
          if (p + 1 < fim && p[1] == '\'') ++p;
          else break;
        }
      ++p;
    } else if (c == '"') {
      const char* ini = ++p;
      while (p < fim && *p != '"') ++p;
      palavra(ini, std::size_t(p - ini));
      ++p;
    } else if (c == '-' && p + 1 < fim && p[1] == '-') {
      while (p < fim && *p != '\n') ++p;
    } else if (c == '/' && p + 1 < fim && p[1] == '*') {
      p += 2;
      while (p + 1 < fim && !(p[0] == '*' && p[1] == '/')) ++p;
      p += 2;
    } else {
      ++p;
    }
  }
  if (!alguma) return;
  std::vector<std::string> novas;
  for (std::size_t k = 0; k < agora.size(); ++k)
    if (agora[k]) {
      // Marked before `Antes` runs, so a table is passed to it at most once per watch, even when
      // the call fails.
      v->Vistas[k] = true;
      --v->Pendentes;
      novas.push_back(v->Tabelas[k]);
    }
  // `Antes` may run statements on this same connection; with the flag up they return at once from
  // Vigiar instead of calling it again.
  v->Rodando = true;
  try {
    v->Antes(novas);
  } catch (...) {
    v->Rodando = false;
    // Kept for WatchFailure and for the statements that follow. Rodando is lowered before the
    // rethrow, or the later calls would return early and hide the failure.
    v->Falha = std::current_exception();
    throw;
  }
  v->Rodando = false;
}

namespace detail {

TnResultLoader::~TnResultLoader() = default;
TnCursorOpener::~TnCursorOpener() = default;
TnLeitorLinhas::~TnLeitorLinhas() = default;

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Puts a statement on one line for an error message: each run of blanks becomes one space, blanks
// at both ends go, and the text stops at 60 characters plus "...".
std::string StatementExcerpt(const std::string& sql) {
  constexpr std::size_t kMax = 60;
  std::string flat;
  flat.reserve(std::min<std::size_t>(sql.size(), kMax + 8));
  bool blank = false;
  bool truncated = false;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // Only remembers that a space is due. It is written when another character follows, so
      // trailing blanks leave nothing, and leading ones are dropped because flat is still empty.
      blank = !flat.empty();
      continue;
    }
    bool lead = (c & 0xC0) != 0x80;  // first byte of a UTF-8 character
    if (lead) {
      // Tested at first bytes alone, so a UTF-8 character is not cut in half. The space due counts
      // too: with 59 characters and a space waiting the text stops there, rather than ending in a
      // space.
      if (chars + (blank ? 1 : 0) >= kMax) { truncated = true; break; }
      if (blank) { flat += ' '; ++chars; blank = false; }
      ++chars;
    }
    flat += char(c);
  }
  if (truncated) flat += "...";
  return flat;
}

// Does not return: it raises ESQLError with the database, the message and the excerpt in brackets.
// Line ends are trimmed first because libpq ends its messages with one, which would split the text
// before the bracket.
void RaiseSQLError(const std::string& database, const std::string& message, const std::string& sql) {
  std::string msg = message;
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ' || msg.back() == '\r')) msg.pop_back();
  std::string text = "Erro no banco de dados " + database + ": " + msg;
  std::string excerpt = StatementExcerpt(sql);
  if (!excerpt.empty()) text += " [" + excerpt + "]";
  throw ESQLError(text);
}

// Answers one value per distinct marker name, in the order of Names. A list is taken as it is and
// a single value counts as a list of one. Null means "no values", except with exactly one marker,
// where it is that marker's value. Two markers :a and :b with the list {1} raise an error that
// names :b.
std::vector<Variant> MarkerValues(const ParsedSQL& parsed, const Variant& values,
                                  const std::string& database, const std::string& sql) {
  std::vector<Variant> out;
  const std::size_t want = parsed.Names.size();
  if (values.IsArray()) {
    out = values.Array();
  } else if (!values.IsNull() || want == 1) {
    out.push_back(values);
  }
  if (out.size() != want) {
    std::string msg = "o comando tem " + std::to_string(want) + " marcador(es) e recebeu " +
                      std::to_string(out.size()) + " valor(es)";
    if (out.size() < want) msg += "; sem valor para :" + parsed.Names[out.size()];
    RaiseSQLError(database, msg, sql);
  }
  // A marker stands for one value, so a list inside the list is refused here, by marker name.
  for (std::size_t k = 0; k < out.size(); ++k)
    if (out[k].IsArray())
      RaiseSQLError(database, "o valor do marcador :" + parsed.Names[k] + " é uma lista", sql);
  return out;
}

namespace {
// Reads exactly `count` digits at pos. A text that ends too soon gives false, so callers need not
// check the length first.
bool Digits(const std::string& s, std::size_t pos, std::size_t count, int& value) {
  if (pos + count > s.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}
}  // namespace

// Reads yyyy-mm-dd, optionally followed by a space or "T" and hh:nn, then seconds and a fraction.
// `out` is written on success alone. hasTime tells that a time was written, even 00:00.
bool ParseISODateTime(const std::string& s, TDateTime& out, bool& hasTime) {
  int y, m, d;
  hasTime = false;
  if (s.size() < 10 || !Digits(s, 0, 4, y) || s[4] != '-' || !Digits(s, 5, 2, m) || s[7] != '-' ||
      !Digits(s, 8, 2, d))
    return false;
  if (!IsValidDate(y, m, d)) return false;
  int hh = 0, nn = 0, ss = 0, ms = 0;
  std::size_t p = 10;
  if (p < s.size() && (s[p] == ' ' || s[p] == 'T')) {
    if (!Digits(s, p + 1, 2, hh) || p + 3 >= s.size() || s[p + 3] != ':' || !Digits(s, p + 4, 2, nn))
      return false;
    p += 6;
    if (p < s.size() && s[p] == ':') {
      if (!Digits(s, p + 1, 2, ss)) return false;
      p += 3;
      if (p < s.size() && s[p] == '.') {
        ++p;
        // Weight of the next decimal in milliseconds: 100, 10, 1, then 0, so further digits are
        // read but add nothing. ".5" gives 500 and ".123456" gives 123.
        int scale = 100;
        std::size_t digits = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
          ms += (s[p] - '0') * scale;
          scale /= 10;
          ++p;
          ++digits;
        }
        if (digits == 0) return false;
      }
    }
    if (hh > 23 || nn > 59 || ss > 59) return false;
    hasTime = true;
  }
  // A time zone suffix ("+00", "-03:00", "Z") is accepted and ignored.
  if (p < s.size()) {
    if (s[p] == 'Z' && p + 1 == s.size()) {
      // ok
    } else if (s[p] == '+' || s[p] == '-') {
      for (std::size_t k = p + 1; k < s.size(); ++k)
        if (!((s[k] >= '0' && s[k] <= '9') || s[k] == ':')) return false;
    } else {
      return false;
    }
  }
  TDateTime date = EncodeDate(y, m, d);
  // For 1899-12-29 06:00 the date is -1 and the time 0.25, and the result is -1.25, not -0.75.
  TDateTime time = hasTime ? EncodeTime(hh, nn, ss, ms) : 0.0;
  // Before 30/12/1899 the day is negative and the time fraction still counts forward.
  out = date >= 0 ? date + time : date - time;
  return true;
}

// Midnight counts as "no time": a date and time at exactly 00:00:00.000 is written as the date
// alone.
std::string DateVariantToISO(TDateTime d) {
  int hh, nn, ss, ms;
  DecodeTime(d, hh, nn, ss, ms);
  if (hh == 0 && nn == 0 && ss == 0 && ms == 0) return DateToISO(d);
  return DateTimeToISO(d);
}

// Writes the shortest text that reads back as the same double, with a point whatever the locale.
// The three special values use the spellings ParseDoubleText accepts. to_chars adds no final zero,
// so the length comes from res.ptr.
std::string DoubleToSQLText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

namespace {
std::string StripBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}
}  // namespace

bool ParseInt64Text(const std::string& s, int64_t& out) {
  std::string t = StripBlanks(s);
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars does not accept a leading "+", so it is skipped here.
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto res = std::from_chars(b, e, out);
  // The whole text must be used and fit: "12a", "12.0" and a number beyond 64 bits give false.
  // `out` may have been written even then ("12a" leaves 12), so it counts only when the answer is
  // true.
  return res.ec == std::errc() && res.ptr == e;
}

bool ParseDoubleText(const std::string& s, double& out) {
  std::string t = StripBlanks(s);
  if (t == "NaN") { out = std::nan(""); return true; }
  if (t == "Infinity") { out = HUGE_VAL; return true; }
  if (t == "-Infinity") { out = -HUGE_VAL; return true; }
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto res = std::from_chars(b, e, out);
  return res.ec == std::errc() && res.ptr == e;
}

Variant TextToFieldValue(std::string&& text, TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint:
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
    case ftDate: case ftDateTime: case ftBoolean: {
      Variant v = TextToFieldValue(static_cast<const std::string&>(text), type);
      // A String here means the text did not parse. The other overload left `text` intact, so its
      // buffer can be moved into the result.
      if (v.Type() == VarType::String) return Variant(std::move(text));
      return v;
    }
    case ftBlob: return Variant::Blob(std::move(text));
    default: return Variant(std::move(text));
  }
}

// Turns the database's text for a value into a Variant of the field's type. A text that does not
// parse is kept as a String, so the reader still sees what the database held.
Variant TextToFieldValue(const std::string& text, TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: {
      int64_t i;
      if (ParseInt64Text(text, i)) return Variant(static_cast<long long>(i));
      // An integer column may bring "12.0" or a number too big for 64 bits; both become a Float,
      // the second rounded to what a double holds.
      double d;
      if (ParseDoubleText(text, d)) return Variant(d);
      return Variant(text);
    }
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
      double d;
      if (ParseDoubleText(text, d)) return Variant(d);
      return Variant(text);
    }
    case ftDate: case ftDateTime: {
      TDateTime d;
      bool hasTime;
      if (ParseISODateTime(text, d, hasTime)) return Variant::Date(d);
      return Variant(text);
    }
    case ftBoolean: {
      if (text == "t" || text == "true" || text == "1" || text == "TRUE" || text == "T") return Variant(true);
      if (text == "f" || text == "false" || text == "0" || text == "FALSE" || text == "F") return Variant(false);
      return Variant(text);
    }
    case ftBlob: return Variant::Blob(text);
    default: return Variant(text);
  }
}

namespace {
// Makes `ds` an open table with the result's columns: kept as it is (rows
// emptied) when it already has the same fields, else rebuilt.
void PrepareResultTable(TnClientDataSet& ds, const std::vector<ResultColumn>& columns) {
  // Unique field names: a second "CODIGO" becomes "CODIGO_1".
  std::vector<std::string> names;
  names.reserve(columns.size());
  for (const ResultColumn& col : columns) {
    std::string name = col.Name.empty() ? "COLUNA" + std::to_string(names.size() + 1) : col.Name;
    // Names are compared ignoring ASCII case, and suffixes are tried until one is free. Columns
    // "A", "" and "a" become "A", "COLUNA2" and "a_1".
    auto taken = [&](const std::string& candidate) {
      for (const std::string& other : names)
        if (SameName(other, candidate)) return true;
      return false;
    };
    if (taken(name)) {
      int suffix = 1;
      while (taken(name + "_" + std::to_string(suffix))) ++suffix;
      name += "_" + std::to_string(suffix);
    }
    names.push_back(std::move(name));
  }

  // The table is reused only when it is open and name, type and size agree for every column in the
  // same order.
  bool same = ds.Active() && ds.FieldCount() == int(columns.size());
  for (std::size_t i = 0; same && i < columns.size(); ++i) {
    TField* f = ds.Fields(int(i));
    same = f->FieldName() == names[i] && f->DataType() == columns[i].Type &&
           f->Size() == columns[i].Size;
  }

  if (same) {
    ds.EmptyDataSet();
  } else {
    // Read before Close and the new definitions, so that the order can be put back afterwards.
    std::string index = ds.Active() ? ds.GetIndexFieldNames() : std::string();
    ds.Close();
    ds.FieldDefs().Clear();
    for (std::size_t i = 0; i < columns.size(); ++i)
      ds.FieldDefs().Add(names[i], columns[i].Type, columns[i].Size, false);
    ds.CreateDataSet();
    if (!index.empty()) {
      // Keep the order the caller chose when its fields are still there.
      bool present = true;
      std::size_t start = 0;
      while (present && start <= index.size()) {
        std::size_t end = index.find(';', start);
        if (end == std::string::npos) end = index.size();
        std::string part = Trim(index.substr(start, end - start));
        // One field missing is enough to drop the whole order; it is not restored in part.
        if (!part.empty() && !ds.FindField(part)) present = false;
        start = end + 1;
      }
      if (present) ds.SetIndexFieldNames(index);
    }
  }
}
}  // namespace

// Replaces the rows of `ds` with the given ones and stops at the first. The values are moved out,
// and `rows` comes back empty. The table must be prepared before the bulk load, as the rows follow
// its columns.
void LoadResult(TnClientDataSet& ds, const std::vector<ResultColumn>& columns,
                std::vector<std::vector<Variant>>&& rows) {
  PrepareResultTable(ds, columns);
  ds.BeginBulkLoad();
  for (auto& row : rows) ds.BulkAppend(std::move(row));
  ds.EndBulkLoad();
  rows.clear();
  ds.First();
}

void LoadResultBlocks(TnClientDataSet& ds, const std::vector<ResultColumn>& columns, TnRowBlocks&& rows) {
  PrepareResultTable(ds, columns);
  ds.BeginBulkLoad();
  // A result without columns has no values to place, so its blocks are just discarded.
  if (!columns.empty())
    for (auto& block : rows.Blocks()) {
      ds.BulkAppendRows(std::move(block));
      // Released as soon as it is handed over (a block not taken over whole was copied).
      std::vector<Variant>().swap(block);
    }
  ds.EndBulkLoad();
  rows.Blocks().clear();
  ds.First();
}

}  // namespace detail
}  // namespace nrw
