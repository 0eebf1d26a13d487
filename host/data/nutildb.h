// Data-access routines the modules call: queries into in-memory tables,
// single values, row counts, and the application's current connection.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/dataset.h"
#include "host/data/connection.h"

namespace nrw {

// The application's connection and logged-on user.
namespace nDMConexao {
void SetConnection(TnConnection* conn);   // not owned
TnConnection* Connection();                // raises when none is open
bool HasConnection();
int CodigoUsuario();
void SetCodigoUsuario(int code);
// The server kind of the current connection. Both of ours (SQLite and
// PostgreSQL) answer 3: a text saved in a two-byte encoding comes back
// with #0 bytes, which a repair strips. Kind 1 (a server whose long texts
// are bound as CLOB) is never answered.
uint8_t PegarTipoCon();
}  // namespace nDMConexao

// The application's value list ("gCodigoEmpresaAtiva" and friends).
namespace nDMDBXDataModel {
std::string GetValue(const std::string& name);
void SetValue(const std::string& name, const std::string& value);
void Clear();
}  // namespace nDMDBXDataModel

namespace Nutildb {

// Runs a query on the connection (nullptr = the current one) and returns an
// open table on its first row, owned by the caller. The unnamed flags, row
// count and text between the values and the connection (and the last flag)
// change nothing: every call reads the whole result into a new table the
// same way. Modules pass them as their calls were written
// (`ExecutarSQL(sql, v, true, false, -1, "", nullptr, true)`), so they are
// accepted rather than each call rewritten.
TnClientDataSet* ExecutarSQL(const std::string& sql, const Variant& values = Variant(),
                             bool = false, bool = false, int = -1, const std::string& = "",
                             TnConnection* conn = nullptr, bool = true);
// Runs the same query again with new values; back on the first row.
void RefreshSQL(TnClientDataSet* ds, const Variant& values, bool = true);
// Frees the table held by the variable and leaves it null; null is accepted.
void DestruirSQL(TnClientDataSet*& ds);
// Owning forms for host code.
std::unique_ptr<TnClientDataSet> Query(const std::string& sql, const Variant& values = Variant());
// A new table with the same fields and rows, owned by the caller.
TnClientDataSet* CloneCDS(TnClientDataSet* src);
// Afterwards dst holds src's fields and rows.
void CopyDataCDS(TnClientDataSet* src, TnClientDataSet* dst, bool = false);

// Independent copies of tables kept under keys, in the order they were kept.
class TListaCDS {
public:
  int Count() const { return int(FItens.size()); }
  const std::string& Chave(int i) const { return FItens.at(std::size_t(i)).first; }
  TnClientDataSet* Item(int i) const { return FItens.at(std::size_t(i)).second.get(); }
  // The copy kept under the key, nullptr when there is none.
  TnClientDataSet* Buscar(const std::string& chave) const;
  void Guardar(const std::string& chave, std::unique_ptr<TnClientDataSet> copia);
  void Limpar() { FItens.clear(); }

private:
  std::vector<std::pair<std::string, std::unique_ptr<TnClientDataSet>>> FItens;
};
// Keeps a copy of the table's rows and fields under the key (replacing an
// earlier copy of that key), creating the list on first use. Later changes
// to the table do not reach the copy.
void ListCDSPegar(std::unique_ptr<TListaCDS>& lista, TnClientDataSet* ds, const std::string& chave, bool = false);
// Frees the copies kept; the list stays, empty. A null list is accepted.
void ListCDSDestruir(TListaCDS* lista);

// The SQL of an amount column (or expression of one) that a statement sums
// or compares on the current connection: on SQLite an amount with more
// decimals than `escala` as PostgreSQL would have stored it
// (SqlValorNaEscala, host/core/centavos.h), elsewhere `expr` itself.
std::string ValorSql(const std::string& expr, int escala = 2);

}  // namespace Nutildb

namespace nDMSQLDataSet {
// "select <fields> from <table> where <condition>": Null when there is no
// row, one value for one column, a variant array for several. `condition` is
// caller-written SQL; values that come from input go through `values` as
// ":Name" markers, never pasted into the condition.
Variant PegarValorCampo(const std::string& table, const std::string& fields,
                        const std::string& condition, const Variant& values = Variant());
int PegarQtdRegistro(const std::string& table, const std::string& field,
                     const std::string& condition, const Variant& values = Variant());
}  // namespace nDMSQLDataSet

}  // namespace nrw
