// The accounting database on a PostgreSQL server, reached through libpq.
//
// ":Name" markers become $1..$n (a repeated marker reuses its number) and every
// value travels as a separate text parameter, so no value is ever part of the
// statement text. Result columns take their kind from the column type OIDs.
#include <libpq-fe.h>
#include <poll.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/connection_internal.h"

namespace nrw {

namespace {

// Walks an SQL text: `palavra(b, e)` for each word outside quoted strings,
// quoted identifiers and comments, `resto(b, e)` for everything else, in
// order.
template <class FPalavra, class FResto>
void PercorrerSQL(const std::string& sql, FPalavra palavra, FResto resto) {
  const std::size_t n = sql.size();
  std::size_t i = 0;
  auto isWord = [](unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; };
  while (i < n) {
    char c = sql[i];
    std::size_t b = i;
    if (c == '\'' || c == '"') {
      ++i;
      while (i < n) {
        if (sql[i] == c) {
          if (i + 1 < n && sql[i + 1] == c) { i += 2; continue; }
          ++i;
          break;
        }
        ++i;
      }
      resto(b, i);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      i = sql.find('\n', i);
      if (i == std::string::npos) i = n;
      resto(b, i);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      i = sql.find("*/", i + 2);
      i = i == std::string::npos ? n : i + 2;
      resto(b, i);
    } else if (isWord(static_cast<unsigned char>(c))) {
      while (i < n && isWord(static_cast<unsigned char>(sql[i]))) ++i;
      palavra(b, i);
    } else {
      resto(b, ++i);
    }
  }
}

}  // namespace

// The SQL our modules write runs on both engines; where PostgreSQL spells a
// thing differently the text is rewritten here, outside quoted strings,
// quoted identifiers and comments. Now: IFNULL(a, b) -> COALESCE(a, b).
std::string TranslateForPostgres(const std::string& sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  const std::size_t n = sql.size();
  PercorrerSQL(
      sql,
      [&](std::size_t b, std::size_t e) {
        std::size_t k = e;
        while (k < n && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
        const bool call = k < n && sql[k] == '(';
        const bool qualified = b > 0 && sql[b - 1] == '.';
        if (call && !qualified && detail::SameName(sql.substr(b, e - b), "ifnull"))
          out += "coalesce";
        else
          out.append(sql, b, e - b);
      },
      [&](std::size_t b, std::size_t e) { out.append(sql, b, e - b); });
  return out;
}

namespace {

// PostgreSQL folds a name not given in quotes to lower case, where SQLite
// names a column by its alias as the query wrote it ("as Valor", "N.CODIGO
// Codigo") and a table's column as the schema declares it (upper case, in
// db/schema.sql), however the query wrote it. A folded column name takes back
// the case of its alias in the query, else upper case, so that a table's
// field names (the export's header, a table read back with --table) are the
// same on both engines.
void NomesComoEscritos(std::vector<detail::ResultColumn>& cols, const std::string& sql) {
  auto dobrado = [](const std::string& nome) {
    if (nome.empty() || std::isdigit(static_cast<unsigned char>(nome[0]))) return false;
    for (unsigned char c : nome)
      if (!(std::islower(c) || std::isdigit(c) || c == '_')) return false;
    return true;
  };
  std::vector<std::size_t> pendentes;
  for (std::size_t c = 0; c < cols.size(); ++c)
    if (dobrado(cols[c].Name)) pendentes.push_back(c);
  if (pendentes.empty()) return;
  // The words after which a name is a column, not an alias.
  static const char* const kPalavrasChave[] = {"select", "distinct", "all", "by", "and", "or", "not",
                                               "on", "where", "when", "then", "else", "from", "join",
                                               "in", "is", "like", "between", "having", "union", "case",
                                               "exists", "using", "set", "with"};
  // What came before the current word: an alias follows "as", or an
  // expression's end (a word other than those above, ")" or a literal).
  enum { kNada, kAs, kFimDeExpressao } antes = kNada;
  std::vector<std::string> alias(cols.size());
  PercorrerSQL(
      sql,
      [&](std::size_t b, std::size_t e) {
        const std::string palavra = sql.substr(b, e - b);
        const bool marcador = b > 0 && sql[b - 1] == ':';
        if (!marcador)
          for (std::size_t c : pendentes)
            if (antes != kNada && alias[c].empty() && detail::SameName(palavra, cols[c].Name)) alias[c] = palavra;
        if (detail::SameName(palavra, "as")) {
          antes = kAs;
          return;
        }
        antes = kFimDeExpressao;
        for (const char* chave : kPalavrasChave)
          if (detail::SameName(palavra, chave)) antes = kNada;
        if (marcador) antes = kFimDeExpressao;
      },
      [&](std::size_t b, std::size_t e) {
        if (sql[b] == '\'' || sql[b] == ')') {
          antes = kFimDeExpressao;
          return;
        }
        for (std::size_t i = b; i < e; ++i)
          if (!std::isspace(static_cast<unsigned char>(sql[i]))) antes = kNada;
      });
  for (std::size_t c : pendentes) {
    if (!alias[c].empty()) cols[c].Name = alias[c];
    else
      for (char& ch : cols[c].Name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
}

}  // namespace

namespace {

using detail::RaiseSQLError;
using detail::ResultColumn;

// Type OIDs of the built-in types (pg_type).
enum : Oid {
  kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
  kOid = 26, kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
  kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700
};

void ColumnKind(Oid type, int fmod, TFieldType& kind, int& size) {
  size = 0;
  switch (type) {
    case kInt2: case kInt4: case kOid: kind = ftInteger; break;
    case kInt8: kind = ftLargeint; break;
    case kFloat4: case kFloat8: case kNumeric: kind = ftFloat; break;
    case kDate: kind = ftDate; break;
    case kTimestamp: case kTimestamptz: kind = ftDateTime; break;
    case kBool: kind = ftBoolean; break;
    case kBytea: kind = ftBlob; break;
    case kVarchar: case kBpchar:
      kind = ftString;
      size = fmod >= 4 ? fmod - 4 : 0;
      break;
    default: kind = ftString; break;  // text, name, char, and anything else as its text form
  }
}

// One line, without the "ERROR:" decoration.
std::string FlatMessage(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    char c = *p;
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string ResultMessage(const PGresult* res, PGconn* conn) {
  const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (primary && *primary) return FlatMessage(primary);
  const char* msg = res ? PQresultErrorMessage(res) : nullptr;
  if (msg && *msg) return FlatMessage(msg);
  return FlatMessage(PQerrorMessage(conn));
}

struct ResultHolder {
  PGresult* res;
  ~ResultHolder() { PQclear(res); }
};

void IgnoreNotice(void*, const char*) {}

// Text form of each value as the server reads it (dates ISO, "." decimal,
// bytea in hex), and a null pointer for Null.
struct ParamTexts {
  std::vector<std::string> Texts;
  std::vector<const char*> Pointers;
  std::vector<Oid> Types;
};

ParamTexts ToParams(const std::vector<Variant>& vals, const ParsedSQL& parsed, const std::string& db,
                    const std::string& sql) {
  ParamTexts p;
  p.Texts.resize(vals.size());
  p.Pointers.resize(vals.size());
  p.Types.assign(vals.size(), 0);  // the server infers the type from where the marker stands
  for (std::size_t i = 0; i < vals.size(); ++i) {
    const Variant& v = vals[i];
    std::string& t = p.Texts[i];
    switch (v.Type()) {
      case VarType::Null: break;
      case VarType::Bool: t = v.AsBoolean() ? "1" : "0"; break;  // reads as boolean and as integer
      case VarType::Int: t = std::to_string(v.AsInt64()); break;
      case VarType::Float: t = detail::DoubleToSQLText(v.AsFloat()); break;
      case VarType::Date: t = detail::DateVariantToISO(v.AsDateTime()); break;
      case VarType::String: t = v.BlobBytes(); break;
      case VarType::Blob: {
        static const char* hex = "0123456789abcdef";
        const std::string& b = v.BlobBytes();
        t.reserve(2 + b.size() * 2);
        t = "\\x";
        for (unsigned char c : b) { t += hex[c >> 4]; t += hex[c & 15]; }
        p.Types[i] = kBytea;
        break;
      }
      case VarType::Array:
        RaiseSQLError(db, "o valor do marcador :" + parsed.Names[i] + " é uma lista", sql);
    }
    if (t.find('\0') != std::string::npos && v.Type() == VarType::String)
      RaiseSQLError(db, "o valor do marcador :" + parsed.Names[i] + " contém o caractere nulo", sql);
  }
  for (std::size_t i = 0; i < vals.size(); ++i)
    p.Pointers[i] = vals[i].IsNull() ? nullptr : p.Texts[i].c_str();
  return p;
}

// The type a value has on its own, for a marker the statement does not type.
Oid ValueType(const Variant& v) {
  switch (v.Type()) {
    case VarType::Bool: return kBool;
    case VarType::Int: return kInt8;
    case VarType::Float: return kFloat8;
    case VarType::Date: {
      TDateTime d = v.AsDateTime();
      return detail::DateVariantToISO(d).size() > 10 ? kTimestamp : kDate;
    }
    case VarType::Blob: return kBytea;
    default: return kText;
  }
}

class TnPostgresConnection final : public TnConnection, public detail::TnResultLoader, public detail::TnCursorOpener {
public:
  TnPostgresConnection(const std::string& uri, bool readOnly) : FDisplay(MaskConnectionTarget(uri)) {
    FConn = PQconnectdb(uri.c_str());
    if (!FConn || PQstatus(FConn) != CONNECTION_OK) {
      std::string msg = FConn ? FlatMessage(PQerrorMessage(FConn)) : "sem memória";
      PQfinish(FConn);
      FConn = nullptr;
      RaiseSQLError(FDisplay, msg, "");
    }
    PQsetNoticeProcessor(FConn, IgnoreNotice, nullptr);
    try {
      if (PQsetClientEncoding(FConn, "UTF8") != 0) RaiseSQLError(FDisplay, FlatMessage(PQerrorMessage(FConn)), "");
      ExecuteScript("SET DateStyle TO ISO, YMD; SET extra_float_digits TO 3");
      if (readOnly) ExecuteScript("SET default_transaction_read_only TO on");
      FReadOnly = readOnly;
      // A stop asked for while the server runs a long statement cancels it
      // there (PQcancel may be called from a signal handler); the statement
      // then fails and Check raises the stop.
      FCancel = PQgetCancel(FConn);
      if (FCancel)
        FSlotParada = RegistrarParadaExterna(
            [](void* c) noexcept {
              char erro[256];
              PQcancel(static_cast<PGcancel*>(c), erro, int(sizeof erro));
            },
            FCancel);
    } catch (...) {
      PQfinish(FConn);
      FConn = nullptr;
      throw;
    }
  }

  ~TnPostgresConnection() override {
    RemoverParadaExterna(FSlotParada);
    if (FCancel) PQfreeCancel(FCancel);
    PQfinish(FConn);
  }

  std::unique_ptr<TnClientDataSet> Query(const std::string& sql, const Variant& values) override {
    auto ds = std::make_unique<TnClientDataSet>();
    QueryInto(*ds, sql, values);
    return ds;
  }

  void QueryInto(TnClientDataSet& ds, const std::string& sql, const Variant& values) override {
    VerificarInterrupcao();
    ResultHolder r{Run(sql, values)};
    LoadRows(ds, r, sql);
  }

  // A server-side cursor read with FETCH: inside the print's snapshot it
  // lives until the transaction ends (or this cursor closes it); outside a
  // transaction it is declared WITH HOLD so that it outlives the statement.
  class PGCursor final : public TnCursor {
  public:
    PGCursor(TnPostgresConnection* owner, const std::string& sql, const Variant& values)
        : FOwner(owner), FSQL(sql), FName("nrw_cursor_" + std::to_string(++owner->FCursorCount)) {
      const bool transacao = PQtransactionStatus(owner->FConn) != PQTRANS_IDLE;
      ResultHolder r{owner->Run("DECLARE " + FName + " NO SCROLL CURSOR " + (transacao ? "" : "WITH HOLD ") +
                                    "FOR " + sql,
                                values, &FSQL)};
    }
    ~PGCursor() override {
      // Nothing to close after a failed statement undid the cursor, or once
      // the connection is gone.
      if (!FOwner->FConn || PQtransactionStatus(FOwner->FConn) == PQTRANS_INERROR) return;
      PGresult* res = PQexec(FOwner->FConn, ("CLOSE " + FName).c_str());
      const bool falhou = !res || PQresultStatus(res) != PGRES_COMMAND_OK;
      PQclear(res);
      if (falhou) FOwner->Recover();
    }

    bool Fetch(TnClientDataSet& ds, int rows) override {
      VerificarInterrupcao();
      const std::string fetch = "FETCH FORWARD " + std::to_string(std::max(1, rows)) + " FROM " + FName;
      ResultHolder r{FOwner->Aguardar(PQsendQuery(FOwner->FConn, fetch.c_str()))};
      try {
        FOwner->Check(r.res, FSQL);
      } catch (...) {
        FOwner->Recover();
        throw;
      }
      const bool linhas = PQntuples(r.res) > 0;
      if (!linhas && FCarregado) return false;
      FOwner->LoadRows(ds, r, FSQL);
      FCarregado = true;
      return linhas;
    }

  private:
    TnPostgresConnection* FOwner;
    std::string FSQL, FName;
    bool FCarregado = false;
  };

  std::unique_ptr<TnCursor> OpenCursor(const std::string& sql, const Variant& values) override {
    return std::make_unique<PGCursor>(this, sql, values);
  }

  int64_t Execute(const std::string& sql, const Variant& values) override {
    ResultHolder r{Run(sql, values)};
    const char* n = PQcmdTuples(r.res);
    return (n && *n) ? std::atoll(n) : 0;
  }

  void ExecuteScript(const std::string& script) override {
    ResultHolder r{Aguardar(PQsendQuery(FConn, script.c_str()))};
    try {
      Check(r.res, script);
    } catch (...) {
      Recover();
      throw;
    }
  }

  void BeginTransaction() override { ExecuteScript("BEGIN"); }
  void Commit() override { ExecuteScript("COMMIT"); }
  void Rollback() override {
    // Safe to call from clean-up code when no transaction is open.
    if (PQtransactionStatus(FConn) != PQTRANS_IDLE) ExecuteScript("ROLLBACK");
  }

  // The snapshot is taken by the first statement of the transaction: one
  // runs at once. A savepoint right after lets a failed statement be undone
  // without losing the snapshot (the transaction only reads).
  void BeginSnapshot() override {
    ExecuteScript(std::string("BEGIN ISOLATION LEVEL REPEATABLE READ") + (FReadOnly ? " READ ONLY" : "") +
                  "; SELECT 1; SAVEPOINT " + kSavepoint);
    FSnapshot = true;
    SnapshotBegun();
  }
  void EndSnapshot() noexcept override {
    if (!FSnapshot) return;
    FSnapshot = false;
    SnapshotEnded();
    const bool gravou = FGravou;
    FGravou = false;
    if (PQtransactionStatus(FConn) == PQTRANS_IDLE) return;
    if (gravou && PQtransactionStatus(FConn) == PQTRANS_INTRANS) {
      PGresult* r = PQexec(FConn, "COMMIT");
      const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
      if (ok) return;
    }
    if (PQtransactionStatus(FConn) != PQTRANS_IDLE) PQclear(PQexec(FConn, "ROLLBACK"));
  }

  // Outside a transaction: a transaction of its own. Inside the snapshot: a
  // savepoint of its own; once it holds, the snapshot's savepoint is taken
  // again after it, so that a failed statement later in the run goes back
  // to a point that keeps this change (and a failure of this change goes
  // back to the point before it, undoing it alone).
  int64_t ExecuteIsolated(const std::string& sql, const Variant& values) override {
    if (!FSnapshot) {
      const bool propria = PQtransactionStatus(FConn) == PQTRANS_IDLE;
      if (propria) ExecuteScript("BEGIN");
      int64_t n = 0;
      try {
        ExecuteScript("SAVEPOINT nrw_gravacao");
        n = Execute(sql, values);
        ExecuteScript("RELEASE SAVEPOINT nrw_gravacao");
        if (propria) ExecuteScript("COMMIT");
      } catch (...) {
        if (propria) PQclear(PQexec(FConn, "ROLLBACK"));
        else PQclear(PQexec(FConn, "ROLLBACK TO SAVEPOINT nrw_gravacao; RELEASE SAVEPOINT nrw_gravacao"));
        throw;
      }
      return n;
    }
    // A failure inside Execute goes back to the snapshot's savepoint,
    // which lies before this change.
    const int64_t n = Execute(sql, values);
    ExecuteScript(std::string("RELEASE SAVEPOINT ") + kSavepoint + "; SAVEPOINT " + kSavepoint);
    FGravou = true;
    return n;
  }

  class PGStatement final : public Statement {
  public:
    PGStatement(TnPostgresConnection* owner, const std::string& sql) : FOwner(owner), FSQL(sql) {
      FParsed = ParseMarkers(TranslateForPostgres(sql), true);
      FName = "nrw_stmt_" + std::to_string(++owner->FStatementCount);
      ResultHolder r{PQprepare(owner->FConn, FName.c_str(), FParsed.Text.c_str(), int(FParsed.Names.size()), nullptr)};
      owner->Check(r.res, FSQL);
    }
    ~PGStatement() override {
      std::string sql = "DEALLOCATE " + FName;
      PQclear(PQexec(FOwner->FConn, sql.c_str()));
    }
    void Run(const std::vector<Variant>& values) override {
      std::vector<Variant> vals = detail::MarkerValues(FParsed, VarArrayOf(values), FOwner->FDisplay, FSQL);
      ParamTexts p = ToParams(vals, FParsed, FOwner->FDisplay, FSQL);
      ResultHolder r{FOwner->Aguardar(PQsendQueryPrepared(FOwner->FConn, FName.c_str(), int(vals.size()),
                                                          p.Pointers.data(), nullptr, nullptr, 0))};
      FOwner->Check(r.res, FSQL);
    }
    bool FirstValue(const std::vector<Variant>& values, Variant& value) override {
      VerificarInterrupcao();
      std::vector<Variant> vals = detail::MarkerValues(FParsed, VarArrayOf(values), FOwner->FDisplay, FSQL);
      ParamTexts p = ToParams(vals, FParsed, FOwner->FDisplay, FSQL);
      ResultHolder r{FOwner->Aguardar(PQsendQueryPrepared(FOwner->FConn, FName.c_str(), int(vals.size()),
                                                          p.Pointers.data(), nullptr, nullptr, 0))};
      FOwner->Check(r.res, FSQL);
      if (PQntuples(r.res) == 0 || PQnfields(r.res) == 0) return false;
      if (PQgetisnull(r.res, 0, 0)) {
        value = Variant();
        return true;
      }
      TFieldType tipo = ftString;
      int tamanho = 0;
      ColumnKind(PQftype(r.res, 0), PQfmod(r.res, 0), tipo, tamanho);
      value = detail::TextToFieldValue(std::string(PQgetvalue(r.res, 0, 0), std::size_t(PQgetlength(r.res, 0, 0))), tipo);
      return true;
    }

  private:
    TnPostgresConnection* FOwner;
    std::string FSQL, FName;
    ParsedSQL FParsed;
  };

  std::unique_ptr<Statement> Prepare(const std::string& sql) override {
    return std::make_unique<PGStatement>(this, sql);
  }

  std::string Engine() const override { return "postgresql"; }
  std::string DisplayName() const override { return FDisplay; }

  bool TableExists(const std::string& table) override {
    auto ds = Query(
        "select 1 from information_schema.tables where lower(table_name) = lower(:t) "
        "and table_schema = any(current_schemas(true))",
        Variant(table));
    return !ds->IsEmpty();
  }

private:
  // Loads a result's columns and rows into `ds` and frees the result.
  void LoadRows(TnClientDataSet& ds, ResultHolder& r, const std::string& sql) {
    PGresult* res = r.res;
    const int ncol = PQnfields(res);
    const int nrow = PQntuples(res);
    std::vector<ResultColumn> cols(static_cast<std::size_t>(ncol));
    for (int c = 0; c < ncol; ++c) {
      cols[std::size_t(c)].Name = PQfname(res, c);
      ColumnKind(PQftype(res, c), PQfmod(res, c), cols[std::size_t(c)].Type, cols[std::size_t(c)].Size);
    }
    NomesComoEscritos(cols, sql);
    // Read into the table's blocks: no heap block per row, and the table
    // takes the blocks over without copying them.
    detail::TnRowBlocks rows(static_cast<std::size_t>(ncol));
    rows.Reserve(std::size_t(nrow));
    for (int r0 = 0; r0 < nrow; ++r0) {
      rows.BeginRow();
      for (int c = 0; c < ncol; ++c) {
        if (PQgetisnull(res, r0, c)) { rows.Push(Variant()); continue; }
        const char* text = PQgetvalue(res, r0, c);
        if (cols[std::size_t(c)].Type == ftBlob) {
          size_t len = 0;
          unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &len);
          if (!bytes) RaiseSQLError(FDisplay, "valor bytea inválido na coluna " + cols[std::size_t(c)].Name, sql);
          rows.Push(Variant::Blob(std::string(reinterpret_cast<const char*>(bytes), len)));
          PQfreemem(bytes);
        } else {
          rows.Push(detail::TextToFieldValue(std::string(text, std::size_t(PQgetlength(res, r0, c))),
                                             cols[std::size_t(c)].Type));
        }
      }
    }
    PQclear(res);
    r.res = nullptr;
    detail::LoadResultBlocks(ds, cols, std::move(rows));
  }

  void Check(PGresult* res, const std::string& sql) {
    ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
    // A statement cancelled because the user stopped the print.
    if (InterrupcaoPedida()) throw EInterrupcao();
    RaiseSQLError(FDisplay, ResultMessage(res, FConn), sql);
  }

  // Runs one statement with its values; the caller frees the result. Errors
  // show `shown` (the caller's statement when `sql` wraps it), else `sql`.
  PGresult* Run(const std::string& sql, const Variant& values, const std::string* shown = nullptr) {
    const std::string& texto = shown ? *shown : sql;
    BeforeStatement(texto);
    ParsedSQL parsed = ParseMarkers(TranslateForPostgres(sql), true);
    std::vector<Variant> vals = detail::MarkerValues(parsed, values, FDisplay, texto);
    ParamTexts p = ToParams(vals, parsed, FDisplay, texto);
    PGresult* res = Aguardar(PQsendQueryParams(FConn, parsed.Text.c_str(), int(vals.size()), p.Types.data(),
                                               p.Pointers.data(), nullptr, nullptr, 0));
    // Untyped parameters let the server take each marker's type from where it
    // stands (a number compared with a text column stays valid). Where nothing
    // tells the type (":x is null", a marker alone in the select list) the
    // server refuses; outside a transaction, or inside a print's snapshot
    // once back at its savepoint, the statement is sent again with the types
    // of the values themselves.
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    if (state && std::strcmp(state, "42P18") == 0 && (PQtransactionStatus(FConn) == PQTRANS_IDLE || FSnapshot)) {
      PQclear(res);
      Recover();
      for (std::size_t i = 0; i < vals.size(); ++i) p.Types[i] = ValueType(vals[i]);
      res = Aguardar(PQsendQueryParams(FConn, parsed.Text.c_str(), int(vals.size()), p.Types.data(),
                                       p.Pointers.data(), nullptr, nullptr, 0));
    }
    try {
      Check(res, texto);
    } catch (...) {
      PQclear(res);
      Recover();
      throw;
    }
    return res;
  }

  // The result of the statement just sent (`enviado`: what PQsend* answered),
  // as PQexec gives it: the last of its results, or an error. While the
  // server works, the stop request is looked at every tenth of a second and,
  // once asked for, the statement is cancelled on the server, again every
  // half second while it still runs: a cancel that reaches the server before
  // the statement does (asked for just as it was sent) is dropped there, and
  // a connection without a stop slot has no other cancel.
  PGresult* Aguardar(int enviado) {
    if (!enviado) return nullptr;  // Check reports the connection's message
    using Relogio = std::chrono::steady_clock;
    Relogio::time_point ultimoCancel{};
    bool cancelou = false;
    PGresult* ultimo = nullptr;
    for (;;) {
      // Each result of a script is awaited the same way.
      while (PQisBusy(FConn)) {
        if (InterrupcaoPedida() && FCancel &&
            (!cancelou || Relogio::now() - ultimoCancel >= std::chrono::milliseconds(500))) {
          char erro[256];
          PQcancel(FCancel, erro, int(sizeof erro));
          cancelou = true;
          ultimoCancel = Relogio::now();
        }
        pollfd espera{PQsocket(FConn), POLLIN, 0};
        if (espera.fd < 0) break;
        if (poll(&espera, 1, 100) < 0 && errno != EINTR) break;
        if (!PQconsumeInput(FConn)) break;  // connection lost: PQgetResult says so
      }
      PGresult* r = PQgetResult(FConn);
      if (!r) break;
      // An error stays the answer: the server runs nothing after it.
      if (ultimo && PQresultStatus(ultimo) == PGRES_FATAL_ERROR) {
        PQclear(r);
        continue;
      }
      PQclear(ultimo);
      ultimo = r;
    }
    return ultimo;
  }

  // After a failed statement inside the snapshot: back to the savepoint, so
  // that the run's next statements still read the same snapshot.
  void Recover() {
    if (FSnapshot && PQtransactionStatus(FConn) == PQTRANS_INERROR)
      PQclear(PQexec(FConn, ("ROLLBACK TO SAVEPOINT " + std::string(kSavepoint)).c_str()));
  }

  PGcancel* FCancel = nullptr;
  int FSlotParada = -1;
  static constexpr const char* kSavepoint = "nrw_leitura";
  bool FSnapshot = false;
  bool FReadOnly = false;
  bool FGravou = false;   // a change was kept inside the snapshot

  PGconn* FConn = nullptr;
  std::string FDisplay;
  int FStatementCount = 0;
  int FCursorCount = 0;
};

}  // namespace

std::unique_ptr<TnConnection> OpenPostgresConnection(const std::string& uri, bool readOnly) {
  return std::make_unique<TnPostgresConnection>(uri, readOnly);
}

}  // namespace nrw
