// Reading a query forward in blocks, so that a result of any size is walked
// in the memory of one block: the books read the period's entries this way.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/core/dataset.h"
#include "host/core/variant.h"
#include "host/data/connection.h"

namespace nrw {

// A query read forward in blocks: each Fetch puts the next rows of the
// result into a table. The table's fields are described at the first block
// and kept (the same field objects) for the next ones: a column the engine
// cannot type (an expression on SQLite) takes its kind from the first
// block's values. Other statements may run on the connection while a cursor
// is open; on PostgreSQL the rows come from a server-side cursor (inside the
// print's snapshot, or one that outlives its statement outside a
// transaction). A cursor must be freed before its connection; freeing it
// early ends the reading.
class TnCursor {
public:
  virtual ~TnCursor();
  // Replaces the rows of `ds` with the next rows of the result, at most
  // `rows` (at least 1), and leaves it on the first of them. False once the
  // result is exhausted: `ds` then keeps the rows and position it had (it is
  // opened empty, with the result's fields, when there was no row at all).
  virtual bool Fetch(TnClientDataSet& ds, int rows) = 0;
};

// Runs the query on the connection as a cursor positioned before its first
// row. Raises ESQLError as a query does.
std::unique_ptr<TnCursor> OpenCursor(TnConnection& conn, const std::string& sql, const Variant& values);

// One row of a query read in place (LerLinhas): a column's value read as a
// table of the same query would give it through its field (TField::AsLargeInt,
// AsFloat, AsDateTime, IsNull), without the table. Valid only during the call
// that hands it over.
class TnLinhaLida {
public:
  virtual bool IsNull(int col) const = 0;
  virtual int64_t AsLargeInt(int col) const = 0;
  virtual double AsFloat(int col) const = 0;
  virtual TDateTime AsDateTime(int col) const = 0;
  int AsInteger(int col) const { return int(AsLargeInt(col)); }

protected:
  ~TnLinhaLida() = default;
};

// Runs the query on the connection and hands its rows, in the result's
// order, to `linha`: for results read once into sums, where a table would
// cost more than the reading (SQLite reads the statement's row straight; the
// other engines walk a table of the result). Raises ESQLError as a query does.
void LerLinhas(TnConnection& conn, const std::string& sql, const Variant& values,
               const std::function<void(const TnLinhaLida&)>& linha);

// LerLinhas for a result of any size (one row per entry): the other engines
// walk it a block at a time (TnLeituraEmBlocos), so that it is never held
// whole.
void LerLinhasEmBlocos(TnConnection& conn, const std::string& sql, const Variant& values,
                       const std::function<void(const TnLinhaLida&)>& linha);

namespace Nutildb {

// A query walked forward in blocks through one table: Next past the last
// row of a block reads the next block into the same table, whose fields stay
// the same objects, so a walk over a result of any size holds one block.
// Only forward: First, filters, ranges and searches see the current block.
class TnLeituraEmBlocos {
public:
  static constexpr int kLinhasBloco = 4096;
  // Runs the query on the connection (nullptr = the current one) and reads
  // the first block.
  TnLeituraEmBlocos(const std::string& sql, const Variant& values, int linhas = kLinhasBloco,
                    TnConnection* conn = nullptr);
  ~TnLeituraEmBlocos();
  TnClientDataSet* Tabela() { return FTabela.get(); }
  bool Eof() const { return FTabela->Eof(); }
  // The next row; after the block's last row, the first of the next block.
  // At the end the table stays on its last row, as a whole table does.
  void Next();
  // Rows read so far (the blocks read, the current one included).
  int64_t Lidas() const { return FLidas; }

private:
  bool LerBloco();
  std::unique_ptr<TnCursor> FCursor;
  std::unique_ptr<TnClientDataSet> FTabela;
  int FLinhas;
  int64_t FLidas = 0;
};

}  // namespace Nutildb
}  // namespace nrw
