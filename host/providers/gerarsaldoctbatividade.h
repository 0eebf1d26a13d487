// TnCtbDPGerarSaldoCtbAtividade: the movement of a company's accounts in a
// period split by business activity (ATIVDIFERENC; entries point at one by
// LCTOCTB.CODIGOATIVDIF), the provider behind the statement by business
// activity.
//
// Parameters (text; names without regard to case) and their defaults:
//   pCodigoEmpresa             company (required)
//   pCodigoEstab               ""   branch interval ("1;3", "1-4"); "" = all branches
//   pDataInicial               "01/01/0001" first day; blank or year 1 = no lower bound
//   pDataFinal                 ""   last day; blank = no upper bound
//   pListarContasMovimentoZero "0"  "1": every account of the chart; "0": the
//                                   accounts with movement in an activity and the
//                                   synthetic accounts above them
//   pFiltroOrigemLcto          ""   entry origins to include, ";"-separated; "" = every origin
//   pConsiderarFiltroLctoCtb   "1"  apply the application's entry filter
//   pCodigoIdioma              ""   account descriptions in that language when it has them
//   pCodigoMoeda               "0"  0 or 1 = reais; the functional currency = its amounts;
//                                   another currency = converted at the daily rate
//   pReferReport               ""   the report's handle: progress and cancel
//
// The accounts are those of the result groups (CFGPLANOESPEC.TIPOGRUPOn 3;
// without a configuration row the groups 3 to 9): the statement shows the
// period's result by activity.
//
// The activities are those of the company whose period meets the asked one
// (DATAINICIAL <= pDataFinal and DATAFINAL >= pDataInicial, a blank end
// open), in description order.
//
// Result "nClientDataSet" (the same object for the provider's whole life),
// for every listed account, in classification order, one row per activity
// (zeros included), the rows of an account consecutive: ClassifContaNumeric
// (the classification's digits), ClassifConta, TipoConta (1 synthetic, 2
// analytic), ContaCtb, DescrConta, CodigoAtividade, DescrAtividade,
// ValorDebito, ValorCredito (positive sums of the period) and Saldo (the
// movement (debits - credits) times the nature of the account's first-level
// group, as the account provider signs balances). Synthetic rows carry the
// sums of their subtree. Entries without an activity count in no row.
//
// Cost: the chart, the group natures, the activities and one aggregate over
// the period's entries grouped by account pair and activity (and day when a
// currency is converted), reading each entry once. Memory follows accounts
// times activities.
#pragma once
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnCtbDPGerarSaldoCtbAtividade : public TnDMPowerParam {
public:
  TnCtbDPGerarSaldoCtbAtividade();
  ~TnCtbDPGerarSaldoCtbAtividade() override;

  void Inicializar() override;
  void Executar() override;
  std::string ClassName() const override { return "TnCtbDPGerarSaldoCtbAtividade"; }

  // Statements the last run sent.
  int ConsultasUltimaExecucao() const { return FConsultas; }

private:
  void DefinirCampos();
  int FConsultas = 0;
};

}  // namespace nrw
