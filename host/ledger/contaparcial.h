// TnContaParcial: the account selection of the cash reports. The account
// text is an interval of reduced codes ("1102;1103", "1100-1199") in which a
// synthetic account stands for the analytic accounts under it, read as
// Nctbsfuncoes_u::PegarContasAnaliticas reads it; an empty text selects
// nothing. The company text is the interval of companies of the run.
//
// Its table (Tabela) holds, for the companies loaded with
// BuscarDadosContasCtb, one row per selected analytic account: ContaCtb,
// CodigoEmpresa, DescrConta (in the language given, else the chart's) and
// ClassifConta, ordered by company and classification and indexed on
// CodigoEmpresa, so that FindKey({company}) lands on the company's first
// account and a company's accounts follow each other.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "host/core/dataset.h"
#include "host/core/object.h"

namespace nrw {

class TnContaParcial : public TObject {
public:
  TnContaParcial(const std::string& contas, const std::string& empresas, int codigoIdioma);
  ~TnContaParcial() override;

  // Loads the company's selected analytic accounts into the table (one
  // query); a company outside the company text loads nothing. Loading a
  // company again replaces its rows.
  void BuscarDadosContasCtb(int codigoEmpresa);
  TnClientDataSet* Tabela() { return FTabela.get(); }
  // True for an account the table holds (loaded and selected).
  bool PodeImprimir(const std::string& classifConta, double contaCtb) const;
  const std::string& Contas() const { return FContas; }

private:
  std::string FContas, FEmpresas;
  int FCodigoIdioma;
  std::unique_ptr<TnClientDataSet> FTabela;
  std::set<std::pair<std::string, int64_t>> FSelecionadas;  // (classification, account)
};

}  // namespace nrw
