#include "host/data/nutildb.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <unordered_map>

#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection_internal.h"

namespace nrw {

// ---- the application's connection ------------------------------------------

namespace nDMConexao {
namespace {
std::atomic<TnConnection*> gConnection{nullptr};
std::atomic<int> gCodigoUsuario{0};
}  // namespace

void SetConnection(TnConnection* conn) { gConnection.store(conn); }

TnConnection* Connection() {
  TnConnection* conn = gConnection.load();
  if (!conn) throw Exception("Nenhuma conexão com o banco de dados.");
  return conn;
}

bool HasConnection() { return gConnection.load() != nullptr; }
int CodigoUsuario() { return gCodigoUsuario.load(); }
void SetCodigoUsuario(int code) { gCodigoUsuario.store(code); }
uint8_t PegarTipoCon() {
  Connection();  // raises when none is open
  return 3;
}
}  // namespace nDMConexao

// ---- the application's value list ------------------------------------------

namespace nDMDBXDataModel {
namespace {
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};
std::mutex gValuesLock;
std::map<std::string, std::string, NoCaseLess>& Values() {
  static std::map<std::string, std::string, NoCaseLess> values;
  return values;
}
}  // namespace

std::string GetValue(const std::string& name) {
  std::lock_guard<std::mutex> lock(gValuesLock);
  auto it = Values().find(name);
  return it == Values().end() ? std::string() : it->second;
}

void SetValue(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(gValuesLock);
  Values()[name] = value;
}

void Clear() {
  std::lock_guard<std::mutex> lock(gValuesLock);
  Values().clear();
}
}  // namespace nDMDBXDataModel

// ---- query results -----------------------------------------------------------

namespace Nutildb {
namespace {

// What RefreshSQL needs to run a result's query again. Keyed by the table's
// address and checked against its handle, so a new table that happens to get
// the address of a freed one is never taken for it.
struct QueryOrigin {
  std::string SQL;
  TnConnection* Conn;  // nullptr: the application's current connection
  int32_t Handle;
};

std::mutex gOriginsLock;
std::unordered_map<const TnClientDataSet*, QueryOrigin>& Origins() {
  static std::unordered_map<const TnClientDataSet*, QueryOrigin> origins;
  return origins;
}

TnConnection* Resolve(TnConnection* conn) { return conn ? conn : nDMConexao::Connection(); }

}  // namespace

TnClientDataSet* ExecutarSQL(const std::string& sql, const Variant& values, bool, bool, int,
                             const std::string&, TnConnection* conn, bool) {
  std::unique_ptr<TnClientDataSet> ds = Resolve(conn)->Query(sql, values);
  {
    std::lock_guard<std::mutex> lock(gOriginsLock);
    Origins()[ds.get()] = QueryOrigin{sql, conn, ds->Handle()};
  }
  return ds.release();
}

void RefreshSQL(TnClientDataSet* ds, const Variant& values, bool) {
  if (!ds) throw Exception("RefreshSQL: nenhuma tabela informada.");
  QueryOrigin origin;
  {
    std::lock_guard<std::mutex> lock(gOriginsLock);
    auto it = Origins().find(ds);
    if (it == Origins().end() || it->second.Handle != ds->Handle())
      throw Exception("RefreshSQL: a tabela não foi aberta por ExecutarSQL.");
    origin = it->second;
  }
  TnConnection* conn = Resolve(origin.Conn);
  if (auto* loader = dynamic_cast<detail::TnResultLoader*>(conn)) {
    // Rows replaced in place: the table's fields, index and filter stay.
    loader->QueryInto(*ds, origin.SQL, values);
  } else {
    std::unique_ptr<TnClientDataSet> fresh = conn->Query(origin.SQL, values);
    std::string index = ds->GetIndexFieldNames();
    ds->CopyFrom(*fresh);
    if (!index.empty()) ds->SetIndexFieldNames(index);
  }
  ds->First();
}

void DestruirSQL(TnClientDataSet*& ds) {
  if (!ds) return;
  {
    std::lock_guard<std::mutex> lock(gOriginsLock);
    auto it = Origins().find(ds);
    if (it != Origins().end()) Origins().erase(it);
  }
  delete ds;
  ds = nullptr;
}

std::unique_ptr<TnClientDataSet> Query(const std::string& sql, const Variant& values) {
  return nDMConexao::Connection()->Query(sql, values);
}

TnClientDataSet* CloneCDS(TnClientDataSet* src) {
  if (!src) return nullptr;
  return src->Clone().release();
}

void CopyDataCDS(TnClientDataSet* src, TnClientDataSet* dst, bool) {
  if (!src || !dst) throw Exception("CopyDataCDS: tabela de origem ou de destino não informada.");
  if (src == dst) return;
  dst->CopyFrom(*src);
}

TnClientDataSet* TListaCDS::Buscar(const std::string& chave) const {
  for (const auto& [k, ds] : FItens)
    if (k == chave) return ds.get();
  return nullptr;
}

void TListaCDS::Guardar(const std::string& chave, std::unique_ptr<TnClientDataSet> copia) {
  for (auto& [k, ds] : FItens)
    if (k == chave) {
      ds = std::move(copia);
      return;
    }
  FItens.emplace_back(chave, std::move(copia));
}

void ListCDSPegar(std::unique_ptr<TListaCDS>& lista, TnClientDataSet* ds, const std::string& chave, bool) {
  if (!ds) throw Exception("ListCDSPegar: tabela não informada.");
  if (!lista) lista = std::make_unique<TListaCDS>();
  lista->Guardar(chave, ds->Clone());
}

void ListCDSDestruir(TListaCDS* lista) {
  if (lista) lista->Limpar();
}

std::string ValorSql(const std::string& expr, int escala) {
  TnConnection* conn = nDMConexao::Connection();
  // A column ("L.VALORLCTOCTB") that no table lets hold a decimal past the
  // scale is summed as stored: the rounding costs SQLite a thousand
  // instructions a row.
  const std::size_t ponto = expr.rfind('.');
  const std::string coluna = ponto == std::string::npos ? expr : expr.substr(ponto + 1);
  const bool identificador =
      !coluna.empty() && std::all_of(expr.begin(), expr.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
      });
  if (identificador && conn->ColunaSemCasasAlemDaEscala(coluna, escala)) return expr;
  return SqlValorNaEscala(conn->Engine(), expr, escala);
}

}  // namespace Nutildb

// ---- single values ---------------------------------------------------------

namespace nDMSQLDataSet {
namespace {
std::string SelectText(const std::string& table, const std::string& fields, const std::string& condition) {
  std::string sql = "select " + fields + " from " + table;
  if (!Trim(condition).empty()) sql += " where " + condition;
  return sql;
}
}  // namespace

Variant PegarValorCampo(const std::string& table, const std::string& fields, const std::string& condition,
                        const Variant& values) {
  std::unique_ptr<TnClientDataSet> ds =
      nDMConexao::Connection()->Query(SelectText(table, fields, condition), values);
  if (ds->IsEmpty() || ds->FieldCount() == 0) return Variant();
  ds->First();
  if (ds->FieldCount() == 1) return ds->Fields(0)->Value();
  VariantArray row;
  row.reserve(std::size_t(ds->FieldCount()));
  for (int i = 0; i < ds->FieldCount(); ++i) row.push_back(ds->Fields(i)->Value());
  return Variant(std::move(row));
}

int PegarQtdRegistro(const std::string& table, const std::string& field, const std::string& condition,
                     const Variant& values) {
  std::string counted = Trim(field).empty() ? std::string("*") : field;
  std::unique_ptr<TnClientDataSet> ds =
      nDMConexao::Connection()->Query(SelectText(table, "count(" + counted + ")", condition), values);
  if (ds->IsEmpty() || ds->FieldCount() == 0) return 0;
  ds->First();
  return int(ds->Fields(0)->Value().AsInt64());
}

}  // namespace nDMSQLDataSet

}  // namespace nrw
