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
