// The connection to the accounting database, behind one interface so that the
// embedded SQLite file and a PostgreSQL server serve the same modules.
//
// SQL texts carry ":Name" markers. Values are bound in the order of each
// marker's first appearance, and a repeated marker takes the same value; the
// text handed to the engine has only positional placeholders, so a value can
// never change what the statement does.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"

namespace nrw {

// A statement text split at its markers.
struct ParsedSQL {
  std::string Text;                     // the SQL with each marker replaced by an engine placeholder
  std::vector<std::string> Names;       // distinct marker names in order of first appearance
  std::vector<int> Occurrences;         // for each placeholder in Text, its index into Names
};

// Splits ":Name" markers out of SQL (quoted strings, "quoted identifiers",
// comments and "::" casts are left alone). `placeholder` gives the engine's
// spelling of the k-th placeholder (k from 1): "?" for SQLite, "$k" for PostgreSQL.
ParsedSQL ParseMarkers(const std::string& sql, bool numbered);

class TnConnection {
public:
  virtual ~TnConnection();

  // Runs a query and returns an open table positioned on its first row.
  // `values` is Null (no markers), one value, or a variant array in the order
  // of the markers' first appearance.
  virtual std::unique_ptr<TnClientDataSet> Query(const std::string& sql, const Variant& values) = 0;
  // Runs a statement that returns no rows; gives the number of rows changed.
  virtual int64_t Execute(const std::string& sql, const Variant& values) = 0;
  // Runs several statements separated by ";" with no markers (schema scripts).
  virtual void ExecuteScript(const std::string& script) = 0;

  // Runs one change in a savepoint of its own and keeps it, committing no
  // other work: outside a transaction it is a transaction of its own,
  // committed at once; inside a print's snapshot (a connection opened for
  // writing: the snapshot then holds only reads besides such changes) it is
  // kept when the snapshot ends, and a statement that fails later in the run
  // no longer undoes it. A failure undoes this change alone and raises.
  // Gives the number of rows changed.
  virtual int64_t ExecuteIsolated(const std::string& sql, const Variant& values) = 0;

  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  // One consistent state for a print run: every statement between
  // BeginSnapshot and EndSnapshot sees the database as it was when the
  // snapshot began, whatever writers commit meanwhile. PostgreSQL: one
  // REPEATABLE READ READ ONLY transaction; SQLite: one read transaction (in
  // WAL mode writers go on meanwhile; in the rollback-journal mode they wait
  // for its end). A failed statement inside leaves the snapshot usable.
  // EndSnapshot closes it (nothing to keep: it never writes) and does
  // nothing when none is open.
  virtual void BeginSnapshot() = 0;
  virtual void EndSnapshot() noexcept = 0;
  // Tells snapshots apart: a number of its own for every snapshot begun (on
  // any connection of the process), 0 outside one. What a run learned of the
  // database holds while this number stays the same.
  uint64_t SnapshotId() const { return FSnapshotId; }

  // Watches which of `tabelas` (upper-case names) the statements run from now
  // on read: before the first statement whose text names one of them (a
  // word outside quotes and comments, in any letter case), `antes` is called
  // with the names of the list that statement is the first to name, in the
  // list's order, and the statement runs after it. The statements `antes`
  // runs itself are not watched. What `antes` raises fails that statement
  // and every statement after it, on this connection, until the watch is
  // set again (WatchFailure keeps it for the caller). An empty list (or
  // `antes` empty) ends the watch.
  using TAntesDaLeitura = std::function<void(const std::vector<std::string>&)>;
  void Watch(std::vector<std::string> tabelas, TAntesDaLeitura antes);
  // What `antes` raised since the watch was set; null when nothing.
  std::exception_ptr WatchFailure() const;

  // A prepared statement for bulk writes (the demo generator): bind by position, run, reset.
  class Statement {
  public:
    virtual ~Statement();
    virtual void Run(const std::vector<Variant>& values) = 0;
    // Runs a query and gives the first column of its first row, read as a
    // query's table reads it (a value of a table's column that is not of
    // the column's kind is refused naming its row); false when there is no
    // row. For a look-up run many times with other values: it is prepared
    // once, and each run costs the engine's step and little more.
    virtual bool FirstValue(const std::vector<Variant>& values, Variant& value) = 0;
  };
  virtual std::unique_ptr<Statement> Prepare(const std::string& sql) = 0;

  // The notices about what was read since the last call, each once: a
  // text longer than its column's declared size (SQLite stores it; the
  // read cuts it to that size). PostgreSQL refuses such a text when it is
  // written, so it has none.
  virtual std::vector<std::string> TomarAvisos() { return {}; }

  // Whether no table of the database can hold, in a column named `coluna`,
  // an amount with more decimals than `escala`: each table that names such
  // a column checks, when a row is written, that it holds no decimal past
  // that (the schema's CHECK of an amount, SqlAlemDaEscala). A statement
  // then sums or compares the column as it is stored, with no rounding of
  // each value. Engines whose NUMERIC columns round as they store never
  // need it (false).
  virtual bool ColunaSemCasasAlemDaEscala(const std::string& coluna, int escala) {
    (void)coluna;
    (void)escala;
    return false;
  }

  // "sqlite" or "postgresql".
  virtual std::string Engine() const = 0;
  // The database as shown in messages: a file path, or a URI with the password masked.
  virtual std::string DisplayName() const = 0;
  virtual bool TableExists(const std::string& table) = 0;

protected:
  // Called by the engines when a snapshot begins and ends.
  void SnapshotBegun();
  void SnapshotEnded() noexcept { FSnapshotId = 0; }
  // Called by the engines before each statement they run for a caller (its
  // text as the caller wrote it): the watch (Watch) looks at it.
  void BeforeStatement(const std::string& sql) {
    if (FVigia) Vigiar(sql);
  }

private:
  struct TVigia;
  void Vigiar(const std::string& sql);

  uint64_t FSnapshotId = 0;
  std::shared_ptr<TVigia> FVigia;
};

// Opens "postgresql://..." / "postgres://..." with libpq, anything else as a
// SQLite file (which must exist unless `create` is set). `readOnly` (print
// runs) opens a SQLite file read-only and makes every PostgreSQL
// transaction read-only, so the run cannot change the user's database.
std::unique_ptr<TnConnection> OpenConnection(const std::string& target, bool create = false, bool readOnly = false);

// Whether the process's file-size limit (ulimit -f) lets a connection
// opened for writing on the SQLite file `path` in WAL mode do what it
// writes beside and into it: the log's index (-shm, 32 KiB) and the
// checkpoint of the log's changes into the database, anywhere in it (at
// most the database and the log together): a log that holds changes
// already, or, for a connection that changes the database (`escreve`), the
// one its own changes make. A read-only print under a smaller limit opens
// the file as on a folder it may not write, creating nothing beside it.
bool CabeNoLimiteDeArquivo(const std::string& path, bool escreve = false);

// The table a failed statement's message says the database lacks (SQLite's
// "no such table: X", PostgreSQL's "relation "x" does not exist"), upper
// case; "" for any other failure. A database without one of the system's
// tables is no fault of one company's data: the run stops and says so.
std::string TabelaAusente(const std::string& mensagem);

// "postgresql://user:secret@host/db" -> "postgresql://user:***@host/db".
std::string MaskConnectionTarget(const std::string& target);

}  // namespace nrw
