// Pieces shared by the SQLite and PostgreSQL connections and the data-access
// routines: turning the caller's values into one value per marker, building
// error messages, and loading a result straight into an existing table (so that
// re-running a query keeps the table's fields alive for callers that hold them).
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"
#include "host/data/connection.h"
#include "host/data/cursor.h"

namespace nrw::detail {

// One value per distinct marker, in the order of ParsedSQL::Names. `values` is
// Null (no markers, or the one marker's value is null), a single value for a
// single marker, or a variant array. Raises ESQLError (through `fail`) when the
// count does not match the markers.
std::vector<Variant> MarkerValues(const ParsedSQL& parsed, const Variant& values,
                                  const std::string& database, const std::string& sql);

// The start of a statement for messages: blanks collapsed, about 60 characters.
std::string StatementExcerpt(const std::string& sql);

// "Erro no banco de dados <database>: <message> [<statement excerpt>]".
[[noreturn]] void RaiseSQLError(const std::string& database, const std::string& message,
                                const std::string& sql);

// Strict ISO date or timestamp text: "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.fff...]]"
// (also with "T"), optionally followed by a time zone ("Z", "+03", "-03:00"),
// which is ignored. `hasTime` tells whether a time part was present.
bool ParseISODateTime(const std::string& s, TDateTime& out, bool& hasTime);

// ISO text for binding a date value: date only when there is no time of day.
std::string DateVariantToISO(TDateTime d);

// Shortest text that reads back as the same double, with "." as separator.
std::string DoubleToSQLText(double v);

// Whole-text number parsing in the C locale ("." decimal), blanks around allowed.
bool ParseInt64Text(const std::string& s, int64_t& out);
bool ParseDoubleText(const std::string& s, double& out);

// A column value given as text by the engine, converted to the field's kind:
// numbers, ISO dates, booleans ("t"/"f", "true"/"false", "1"/"0"). Text that
// does not convert is kept as text rather than lost.
Variant TextToFieldValue(const std::string& text, TFieldType type);

// Same, taking over the text when it is kept as text (no copy).
Variant TextToFieldValue(std::string&& text, TFieldType type);

// The rows of a result as it is read: values in row order, in blocks of
// TnClientDataSet::kBulkBlockRows rows, so that the table takes the blocks
// over as they are (LoadResultBlocks) and no row has a heap block of its own.
class TnRowBlocks {
public:
  explicit TnRowBlocks(std::size_t columns) : FColumns(columns) {}
  std::size_t Columns() const { return FColumns; }
  std::size_t Rows() const { return FRows; }
  // Starts a row; its values follow with Push, exactly Columns() of them.
  // Room for the first `rows` rows at once: a cursor knows its block's size,
  // and its rows are then read without the first block growing.
  void Reserve(std::size_t rows) {
    constexpr std::size_t kRows = std::size_t(TnClientDataSet::kBulkBlockRows);
    if (FBlocks.empty()) FBlocks.emplace_back();
    FBlocks.front().reserve(std::min(rows, kRows) * FColumns);
  }
  void BeginRow() {
    constexpr std::size_t kRows = std::size_t(TnClientDataSet::kBulkBlockRows);
    if (FRows % kRows == 0 && FRows / kRows == FBlocks.size()) {
      FBlocks.emplace_back();
      // The first block grows as rows come (small results stay small); the
      // next ones are reserved whole.
      if (FBlocks.size() > 1) {
        FBlocks.back().reserve(kRows * FColumns);
        AdviseHugePages(FBlocks.back().data(), kRows * FColumns * sizeof(Variant));
      }
    }
    ++FRows;
  }
  void Push(Variant&& v) { FBlocks.back().push_back(std::move(v)); }
  Variant& At(std::size_t row, std::size_t col) {
    constexpr std::size_t kRows = std::size_t(TnClientDataSet::kBulkBlockRows);
    return FBlocks[row / kRows][(row % kRows) * FColumns + col];
  }
  const Variant& At(std::size_t row, std::size_t col) const {
    constexpr std::size_t kRows = std::size_t(TnClientDataSet::kBulkBlockRows);
    return FBlocks[row / kRows][(row % kRows) * FColumns + col];
  }
  std::vector<std::vector<Variant>>& Blocks() { return FBlocks; }

private:
  std::size_t FColumns;
  std::size_t FRows = 0;
  std::vector<std::vector<Variant>> FBlocks;
};

// A result column as the engines describe it.
struct ResultColumn {
  std::string Name;
  TFieldType Type = ftString;
  int Size = 0;
};

// Loads columns and rows into `ds`. When `ds` is open with the same field names
// and types it keeps its fields and index and only its rows are replaced;
// otherwise it is rebuilt. Duplicate column names get "_1", "_2"... Leaves the
// table on its first row.
void LoadResult(TnClientDataSet& ds, const std::vector<ResultColumn>& columns,
                std::vector<std::vector<Variant>>&& rows);

// Same with the rows read into blocks: each block is handed to the table
// whole (TnClientDataSet::BulkAppendRows), without a copy.
void LoadResultBlocks(TnClientDataSet& ds, const std::vector<ResultColumn>& columns, TnRowBlocks&& rows);

// Implemented by our connections: run a query and load it into an existing table.
class TnResultLoader {
public:
  virtual ~TnResultLoader();
  virtual void QueryInto(TnClientDataSet& ds, const std::string& sql, const Variant& values) = 0;
};

// Implemented by our connections: run a query to be read in blocks (cursor.h).
class TnCursorOpener {
public:
  virtual ~TnCursorOpener();
  virtual std::unique_ptr<TnCursor> OpenCursor(const std::string& sql, const Variant& values) = 0;
};

// Implemented by the connections that read a result's rows in place
// (cursor.h, LerLinhas).
class TnLeitorLinhas {
public:
  virtual ~TnLeitorLinhas();
  virtual void LerLinhas(const std::string& sql, const Variant& values,
                         const std::function<void(const TnLinhaLida&)>& linha) = 0;
};

// Case-insensitive (ASCII) equality.
bool SameName(const std::string& a, const std::string& b);

}  // namespace nrw::detail

namespace nrw {
// Rewrites SQL spelling that PostgreSQL does not accept (outside strings,
// quoted identifiers and comments); see postgres_connection.cpp.
std::string TranslateForPostgres(const std::string& sql);
}  // namespace nrw
