/*
 * Turns an account text into the chart accounts a report may print. The constructor checks both
 * interval texts and creates an empty table; each BuscarDadosContasCtb call then reads one
 * company's chart, picks the accounts and writes them to the table and to a set of
 * (classification, account) pairs. PodeImprimir looks only in that set, so it answers false until
 * a load has run.
 */
#include "host/ledger/contaparcial.h"

#include <vector>

#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/intervalo.h"
#include "host/ledger/nctbsfuncoes.h"

namespace nrw {

TnContaParcial::TnContaParcial(const std::string& contas, const std::string& empresas, int codigoIdioma)
    : FContas(contas), FEmpresas(Trim(empresas)), FCodigoIdioma(codigoIdioma),
      FTabela(std::make_unique<TnClientDataSet>()) {
  // A malformed text is refused here, before anything is read or printed.
  Nctbsfuncoes_u::LerIntervaloNumerico(FContas);
  Nctbsfuncoes_u::LerIntervaloNumerico(FEmpresas);
  FTabela->FieldDefs().Add("ContaCtb", ftInteger);
  FTabela->FieldDefs().Add("CodigoEmpresa", ftInteger);
  FTabela->FieldDefs().Add("DescrConta", ftString, 100);
  FTabela->FieldDefs().Add("ClassifConta", ftString, 30);
  FTabela->CreateDataSet();
  FTabela->SetIndexFieldNames("CodigoEmpresa");
}

TnContaParcial::~TnContaParcial() = default;

void TnContaParcial::BuscarDadosContasCtb(int codigoEmpresa) {
  // The company's earlier rows go first.
  while (FTabela->FindKey({Variant(static_cast<long long>(codigoEmpresa))})) {
    // Erased before Delete, while the fields still read the row being removed.
    FSelecionadas.erase({Trim(FTabela->Fields(3)->AsString()), FTabela->Fields(0)->AsLargeInt()});
    FTabela->Delete();
  }
  // A blank company text was trimmed to empty by the constructor and lets every company through.
  if (!FEmpresas.empty() &&
      !Nctbsfuncoes_u::FaixaContem(Nctbsfuncoes_u::LerIntervaloNumerico(FEmpresas), codigoEmpresa))
    return;
  if (Nctbsfuncoes_u::LerIntervaloNumerico(FContas).empty()) return;
  // The index covers the company alone, so the order by classification has to come from this
  // query.
  auto plano = Nutildb::Query(
      "select P.CONTACTB, P.CLASSIFCONTA, P.TIPOCONTA, coalesce(I.DESCRCONTA, P.DESCRCONTA) DESCRCONTA "
      "from PLANOESPEC P left join PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA and "
      "I.CONTACTB = P.CONTACTB and I.CODIGOIDIOMA = :pCodigoIdioma where P.CODIGOEMPRESA = :pCodigoEmpresa "
      "order by P.CLASSIFCONTA, P.CONTACTB",
      VarArrayOf({Variant(static_cast<long long>(FCodigoIdioma)), Variant(static_cast<long long>(codigoEmpresa))}));
  std::vector<Nctbsfuncoes_u::TnContaPlano> linhas;
  std::vector<std::string> descricoes;
  for (plano->First(); !plano->Eof(); plano->Next()) {
    linhas.push_back({plano->Fields(0)->AsLargeInt(), Trim(plano->Fields(1)->AsString()), plano->Fields(2)->AsInteger()});
    descricoes.push_back(plano->Fields(3)->AsString());
  }
  // Each k indexes both vectors, which the loop above fills in step.
  for (std::size_t k : Nctbsfuncoes_u::SelecionarContasAnaliticas(linhas, FContas)) {
    FTabela->AppendRecord({Variant(static_cast<long long>(linhas[k].Conta)),
                           Variant(static_cast<long long>(codigoEmpresa)), Variant(descricoes[k]),
                           Variant(linhas[k].Classif)});
    FSelecionadas.insert({linhas[k].Classif, linhas[k].Conta});
  }
}

// Trims as the load does, and the cast drops any fraction: 1102.0 looks up 1102.
bool TnContaParcial::PodeImprimir(const std::string& classifConta, double contaCtb) const {
  return FSelecionadas.count({Trim(classifConta), static_cast<int64_t>(contaCtb)}) > 0;
}

}  // namespace nrw
