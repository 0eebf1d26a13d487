// The rows a caller hands a book through "pClientRefer" (the handle of one
// of its in-memory tables): resolved in the handle registry, never
// dereferenced from the number; each company prints the rows of its own
// CODIGOEMPRESA, and the caller's filter is given back at the end.
#pragma once
#include <cstdint>
#include <string>

#include "host/core/dataset.h"
#include "host/report/params.h"

namespace nrw::livros {

class TLinhasChamador {
public:
  ~TLinhasChamador() { Restaurar(); }
  // Resolves the handle "pClientRefer" holds; one that is not a live table
  // is refused naming the parameter (TabelaDoParametro). 0: no rows.
  void Abrir(const TnpqPowerParam* params);
  bool Ativo() const { return FLinhas != nullptr; }
  // The caller handed a table without a row (its own filter applied).
  bool Vazia() const { return FLinhas && FLinhas->IsEmpty(); }
  // Rows without a CODIGOEMPRESA column can stand for one company only: with
  // more than one company in the list (field `campo`) it raises an Exception
  // that names the rows as `nomeLinhas` ("As linhas do razão informadas...").
  void VerificarEmpresas(TnClientDataSet* empresas, const std::string& campo, const std::string& nomeLinhas = "linhas");
  // The caller's rows of one company (all of them without the column),
  // narrowed further by `condicao` (a filter over the rows) when given.
  TnClientDataSet* LinhasDaEmpresa(int empresa, const std::string& condicao = "");
  // Gives the caller its own filter back.
  void Restaurar();

private:
  int32_t FReferencia = 0;
  TnClientDataSet* FLinhas = nullptr;  // not owned; looked up again by FReferencia before use at the end
  TField* FEmpresa = nullptr;
  bool FGuardado = false;
  std::string FFiltro;
  bool FFiltrado = false;
};

}  // namespace nrw::livros
