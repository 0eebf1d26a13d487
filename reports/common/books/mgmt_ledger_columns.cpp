#include "reports/common/books/mgmt_ledger_columns.h"

namespace nrw::livros {

void TColunasRazaoGer::Vincular(TnClientDataSet* ds) {
  Data = ds->FieldByName("Data");
  Sequencia = ds->FieldByName("Sequencia");
  Historico = ds->FieldByName("Historico");
  ValorLctoCtb = ds->FieldByName("ValorLctoCtb");
  ValorLctoGer = ds->FieldByName("ValorLctoGer");
  Filial = ds->FieldByName("Filial");
  ContaCtb = ds->FieldByName("ContaCtb");
  ClassifConta = ds->FieldByName("ClassifConta");
  DescrConta = ds->FieldByName("DescrConta");
  CodigoCentroCusto = ds->FieldByName("CodigoCentroCusto");
  ClassifCentroCusto = ds->FieldByName("ClassifCentroCusto");
  DescrCentroCusto = ds->FieldByName("DescrCentroCusto");
  CodigoEstab = ds->FieldByName("CodigoEstab");
  NaturezaLctoGer = ds->FieldByName("NaturezaLctoGer");
  Ordem = ds->FieldByName("Ordem");
  Saldo = ds->FindField("Saldo");
}

}  // namespace nrw::livros
