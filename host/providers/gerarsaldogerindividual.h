// TnCtbDPGerarSaldoGerIndividual: the management balances of a company, per
// account and cost centre, the provider behind the management trial balances
// and balance listings.
//
// Parameters (text; names without regard to case; one blank counts as
// empty) and their defaults:
//   pCodigoEmpresa                 company (required)
//   pCodigoEstab                   ""    branch interval; "" = all branches
//   pCodigoCentroCusto             ""    centre interval; a synthetic code stands for the
//                                        analytic centres under it; "" = all
//   pClassifCentroCusto            ""    the centres of that classification and under it
//   pContaCtb                      ""    account interval, or a list "101;205;" (the
//                                        accounts under cost-centre control); a synthetic
//                                        code stands for the analytic accounts under it
//   pClassifContaCtb               ""    the accounts of that classification and under it
//   pDataInicial                   "01/01/0001" first day; blank or year 1 = no lower bound
//   pDataFinal                     ""    last day; blank = no upper bound
//   pCodigoMoeda                   "0"   0 or 1 reais; the functional currency reads the
//                                        parts' functional amounts; another converts at the
//                                        day's rate
//   pCodigoIdioma                  ""    language of the account descriptions
//   pRelacionarEstab               "0"   "1": after each row (CODIGOESTAB 0) one row per
//                                        branch with balance or movement
//   pTipoAgruparData               "0"   0 one row per item for the period (DATASALDO =
//                                        pDataFinal); 1 per day with movement; 2 per month
//                                        of the period (DATASALDO = its first day)
//   pTipoMesclarPlano              "2"   2 accounts first, each analytic account followed by
//                                        its centres; 1 centres first, each followed by its
//                                        accounts
//   pConsiderarFiltroLctoCtb       "1"   apply the application's entry filter
//   pFiltroOrigemLcto              ""    origins to include ("SI" = opening balances);
//                                        the parts have no zeroing entries, so "ZZ" alone
//                                        selects nothing
//   pTipoSaldoCtb                  "0"   1 fiscal: parts of IFRS adjustments (origin "AI") left out
//   pListarContasMovimentoZero     "1"   "0" leaves out the rows without balance or movement
//   pListarCentroSint              "0"   "1": synthetic centres too, with their subtree's
//                                        sums (accounts first: among an account's centres;
//                                        centres first: as title rows)
//   pListaCentroTitulo             "0"   centres first: "1" gives a synthetic centre (with
//                                        pListarCentroSint) its account rows too, summed
//                                        over its subtree; "0" lists it alone, as a title
//   pListarSinteticasSemAnaliticas "0"   "1": every synthetic account of the selection is
//                                        listed, zero where nothing below has amounts
//   pListaContaSemRateio           "0"   accounts first: "1" also lists the selected accounts
//                                        under cost-centre control (PLESPECCENCUS) that have
//                                        no management amounts, with zero rows and no centres
//   pConsiderarZeramentoGer        "1"   accepted; the parts have no zeroing entries
//   pReferReport                   ""    the report's handle: progress and cancel
// Outputs: "pUsouValorCotacaoInvalida", "pImplSaldoMoedaInvalida" ("1"/"0").
//
// Result "nClientDataSet" (the same object for the provider's life), in this
// field order: LINHAEMBRANCO, CODIGOCENTROCUSTO, CONTACTB, ID, TIPOCONTA,
// CLASSIFCONTA, DESCRCONTA, CODIGOESTAB, DATASALDO, SALDOANTERIOR, DEBITO,
// CREDITO, MOVIMENTO, SALDOATUAL.
//   Accounts first: account rows (CODIGOCENTROCUSTO null), synthetic accounts
//   carrying their subtree's sums; under each analytic account its centre
//   rows (both codes, the centre's CLASSIFCONTA and DESCRCONTA, the account's
//   TIPOCONTA). Centres first: centre rows (CONTACTB null; the centre's
//   classification, description and kind), then its account rows (both
//   codes), synthetic accounts with their sums within the centre.
//   ID numbers the items in presentation order (the rows of one item, per
//   date and branch, share it). LINHAEMBRANCO: 1 on an analytic account row
//   whose centres follow, 2 on an account row right after centre rows, else 0.
//   Amounts are signed by the nature of the account's first-level group;
//   centre rows of centres first by the nature of the centre's group
//   (CFGCENTROCUSTO, else the centre's own NATUREZA, else debit). DEBITO and
//   CREDITO are plain sums; MOVIMENTO = (DEBITO - CREDITO) x nature; SALDOATUAL
//   = SALDOANTERIOR + MOVIMENTO. An account's row is the sum of its centres'.
#pragma once
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnCtbDPGerarSaldoGerIndividual : public TnDMPowerParam {
public:
  TnCtbDPGerarSaldoGerIndividual();
  ~TnCtbDPGerarSaldoGerIndividual() override;

  void Inicializar() override;
  void Executar() override;
  std::string ClassName() const override { return "TnCtbDPGerarSaldoGerIndividual"; }

  // Statements the last run sent to the database.
  int ConsultasUltimaExecucao() const { return FConsultas; }

private:
  void DefinirCampos();
  int FConsultas = 0;
};

}  // namespace nrw
