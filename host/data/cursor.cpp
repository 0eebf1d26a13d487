#include "host/data/cursor.h"

#include <algorithm>

#include "host/core/exception.h"
#include "host/data/connection_internal.h"
#include "host/data/nutildb.h"

namespace nrw {

TnCursor::~TnCursor() = default;

std::unique_ptr<TnCursor> OpenCursor(TnConnection& conn, const std::string& sql, const Variant& values) {
  auto* abre = dynamic_cast<detail::TnCursorOpener*>(&conn);
  if (!abre) throw Exception("A conexão " + conn.DisplayName() + " não lê consultas em blocos.");
  return abre->OpenCursor(sql, values);
}

namespace {

// A row of a table as TnLinhaLida: the connections that read no row in place.
class TLinhaDaTabela final : public TnLinhaLida {
public:
  explicit TLinhaDaTabela(TnClientDataSet& ds) : FDs(ds) {}
  bool IsNull(int col) const override { return FDs.Fields(col)->IsNull(); }
  int64_t AsLargeInt(int col) const override { return FDs.Fields(col)->AsLargeInt(); }
  double AsFloat(int col) const override { return FDs.Fields(col)->AsFloat(); }
  TDateTime AsDateTime(int col) const override { return FDs.Fields(col)->AsDateTime(); }

private:
  TnClientDataSet& FDs;
};

}  // namespace

void LerLinhas(TnConnection& conn, const std::string& sql, const Variant& values,
               const std::function<void(const TnLinhaLida&)>& linha) {
  if (auto* leitor = dynamic_cast<detail::TnLeitorLinhas*>(&conn)) {
    leitor->LerLinhas(sql, values, linha);
    return;
  }
  std::unique_ptr<TnClientDataSet> ds = conn.Query(sql, values);
  TLinhaDaTabela vista(*ds);
  for (ds->First(); !ds->Eof(); ds->Next()) linha(vista);
}

void LerLinhasEmBlocos(TnConnection& conn, const std::string& sql, const Variant& values,
                       const std::function<void(const TnLinhaLida&)>& linha) {
  if (auto* leitor = dynamic_cast<detail::TnLeitorLinhas*>(&conn)) {
    leitor->LerLinhas(sql, values, linha);
    return;
  }
  Nutildb::TnLeituraEmBlocos blocos(sql, values, Nutildb::TnLeituraEmBlocos::kLinhasBloco, &conn);
  TLinhaDaTabela vista(*blocos.Tabela());
  for (; !blocos.Eof(); blocos.Next()) linha(vista);
}

namespace Nutildb {

TnLeituraEmBlocos::TnLeituraEmBlocos(const std::string& sql, const Variant& values, int linhas, TnConnection* conn)
    : FCursor(OpenCursor(conn ? *conn : *nDMConexao::Connection(), sql, values)),
      FTabela(std::make_unique<TnClientDataSet>()),
      FLinhas(std::max(1, linhas)) {
  LerBloco();
}

TnLeituraEmBlocos::~TnLeituraEmBlocos() = default;

bool TnLeituraEmBlocos::LerBloco() {
  if (!FCursor) return false;
  if (!FCursor->Fetch(*FTabela, FLinhas)) {
    // The result is exhausted (the table keeps its last block): the
    // statement is freed now.
    FCursor.reset();
    return false;
  }
  FLidas += FTabela->RecordCount();
  return true;
}

void TnLeituraEmBlocos::Next() {
  FTabela->Next();
  if (FTabela->Eof()) LerBloco();
}

}  // namespace Nutildb
}  // namespace nrw
