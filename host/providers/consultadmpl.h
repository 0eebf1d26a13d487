// TnCtbDPConsultaDMPL: the statement of changes in equity of a company (or
// of a branch selection) for a period, optionally preceded by a previous
// period: its columns (the equity components) and its lines. The equity
// modules obtain it from the host's registry (Nutilform::CriarDM with the
// context "Relat") and never free it.
//
// Parameters (text; names without regard to case) and their defaults:
//   pEhRelatorio             "1"  accepted
//   pTipoSaldo               "0"  0 corporate; 1 fiscal (IFRS adjustments, origin "AI", left out)
//   pDataInicial             ""   first day of the period (required)
//   pDataFinal               ""   last day of the period (required)
//   pIncluirPeriodoAnterior  "0"  "1": the previous period's block comes first
//   pDataInicialAnt          ""   first day of the previous period
//   pDataFinalAnt            ""   last day of the previous period
//   pCodigoEmpresa           ""   company (required)
//   pCodigoEstab             ""   branch interval ("1;3", "1-4"); "" = all branches
//   pCodigoMoeda             "0"  0 or 1 = reais; the functional currency = its amounts;
//                                 another currency = converted at the daily rate
//
// Components (the columns, "DatasetPlano": visivel, DESCRICAOTIPOCONTA,
// DESCRICAOITEM, ORDEM, CLASSIFCONTA), in column order: the company's rows
// of CFGDMPL, each covering the equity accounts of its classification (the
// account itself and those under it); without rows, one component per
// analytic account under each second-level account of the equity group
// (DEFPLANOESPEC role 7), grouped under that account's description. An
// equity account belongs to the component of the longest classification
// that covers it. The company's profit account (role 4, else 1) names the
// retained-earnings component (else the last component).
//
// Lines ("DatasetDados": Historico, one text field per component named by
// its ORDEM, Total), per period block: "Saldo em dd/mm/yyyy" with the
// balance before the first day, one line per kind of movement that moved
// some component, "Saldo em dd/mm/yyyy" with the balance at the last day.
// Kinds, by the counterpart of each entry to an equity account (in this
// order): entries of origin "AA" "Ajustes de exercícios anteriores"; a
// counterpart in an asset group "Integralização de capital"; in a result
// group (CFGPLANOESPEC.TIPOGRUPOn 3) "Resultado do período"; in equity
// "Transferências entre componentes"; in a liability group "Destinações e
// distribuições"; anything else (no counterpart included) "Outras
// mutações". The result of the period not yet closed into equity (the
// balance of the result groups) counts in the retained-earnings component:
// its balance before the period in the opening line, its movement on the
// result line. Amounts are signed positive on the equity side (credit
// minus debit), rounded to cents, written as "1234,56" (pt-BR, no
// thousands separator). The closing balance is the balance provider's; a
// difference from opening plus movements (opening balances dated inside
// the period) goes to "Outras mutações", so every column adds up.
//
// Cost: one run of TnCtbDPGerarSaldoCtbIndividual per block (balances of
// every account, from the stored sums) and one grouped statement per block
// over the entries of the equity accounts (index by company, account and
// date); memory follows accounts and components, never entries.
#pragma once
#include <memory>
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnCtbDPConsultaDMPL : public TnDMPowerParam {
public:
  TnCtbDPConsultaDMPL();
  ~TnCtbDPConsultaDMPL() override;
  void Inicializar() override;
  void Executar() override;
  bool Preparado() const override { return FPreparado; }
  void Preparar() override;
  // "DatasetDados" and "DatasetPlano": the handle of the table (resolve it
  // in the handle registry); "ExisteMovimento" as the other providers.
  Variant GetPropertyValue(const std::string& name) override;
  std::string ClassName() const override { return "TnCtbDPConsultaDMPL"; }

  TnClientDataSet* DatasetDados() { return FindComponent("DatasetDados"); }
  TnClientDataSet* DatasetPlano() { return FindComponent("DatasetPlano"); }

private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
  bool FPreparado = false;
  bool FExisteMovimento = false;
};

}  // namespace nrw
