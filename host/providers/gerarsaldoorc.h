// The budget providers: budget against actual for one company, per budget
// type and account (and branch), on the budget computation of
// host/providers/calculoorcamento.h.
//
// TnCtbDPGerarSaldoOrc (accounting accounts). Parameters (text; names without
// regard to case) and their defaults:
//   pCodigoEmpresa            company (required)
//   pCodigoEstab              ""  branch interval; "" = all branches
//   pClassifConta             ""  the accounts of that classification and under it
//   pTipoOrcamento            ""  budget types (interval text); "" = every type with a budget
//   pDataOrcamento            ""  a day of the first budget month (required)
//   pDataFinal                ""  a day of the last budget month; "" = the first month only
//   pDataRealizadoInicial     ""  first day of the actual period (required), taken as given
//   pDataRealizadoFinal       ""  last day of the actual period (required)
//   pRelacionarEstab          "0" "1": after each company row one row per branch
//   pTipoConverter            "0" "1": amounts converted into pCodigoMoeda
//   pCodigoMoeda              "0" the currency of the conversion
//   pConsiderarFiltroLctoCtb  "1" apply the application's entry filter
//   pReferReport              ""  the report's handle: progress and cancel
// Result "nClientDataSet" (the same object for the provider's life): CONTACTB,
// TIPOCONTA, CLASSIFCONTA, DESCRCONTA, VALORORCADO, VALORREALIZADO, SALDO,
// PERCENTUAL, CODIGOTIPOORCAM, CODIGOESTAB, APELIDOESTAB, SINTFILIAL.
//
// TnCtbDPGerarSaldoOrcGer (management accounts: ORCAMENTOGER and LCTOGER).
// Parameters and their defaults:
//   pCodigoEmpresa, pCodigoEstab, pRelacionarEstab, pTipoConverter,
//   pCodigoMoeda, pConsiderarFiltroLctoCtb, pReferReport  as above
//   pContaCtb                 ""  account interval; "" = all
//   pCodigoCentroCusto        ""  centre interval; "" = all
//   pClassifContaCtb          ""  the accounts of that classification and under it
//   pClassifCentroCusto       ""  the centres of that classification and under it
//   pCodigoTipoOrcam          ""  budget types, as pTipoOrcamento above
//   pDataOrcamento, pDataFinalOrcamento   days of the first and last budget months
//   pDataRealizado, pDataFinalRealizado   days of the first and last actual months
//                                 (whole months: 15/03/2024 four times reports March)
//   pCodigoIdioma             ""  language of the account descriptions
//   pTipoMesclarPlano         "2" accepted: accounts only
//   pListarContasMovimentoZero "1" accepted: an account without budget and movement has no row
// Result "nClientDataSet": ID, CONTACTB, TIPOCONTA, CLASSIFCONTA, DESCRCONTA,
// DATASALDO, ORCADO, REALIZADO, SALDO, PERCENTUAL, CODIGOTIPOORCAM,
// CODIGOESTAB, APELIDOESTAB.
//
// Both: outputs "pUsouValorCotacaoInvalida" (an outdated rate was used) and
// "pImplSaldoMoedaInvalida" (an opening balance had no amount in the
// currency), "1"/"0". Rows per budget type in chart order: an account's
// company row (CODIGOESTAB 0) and then its branch rows with their nicknames;
// ID numbers the accounts in chart order (branch rows share it); DATASALDO is
// the last day of the actual period; SINTFILIAL is 1 on a company row with
// more than one branch row, else 0. TIPOCONTA 1 synthetic (its subtree's
// sums), 2 analytic. Amounts ready to print: SALDO = REALIZADO - ORCADO,
// PERCENTUAL as Ncalculoorcamento_u::PercentualRealizado.
#pragma once
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnCtbDPGerarSaldoOrcBase : public TnDMPowerParam {
public:
  void Executar() override;
  // Statements the last run sent to the database.
  int ConsultasUltimaExecucao() const { return FConsultas; }

protected:
  explicit TnCtbDPGerarSaldoOrcBase(bool gerencial);
  void DefinirCampos();
  bool FGerencial;
  int FConsultas = 0;
};

class TnCtbDPGerarSaldoOrc : public TnCtbDPGerarSaldoOrcBase {
public:
  TnCtbDPGerarSaldoOrc();
  void Inicializar() override;
  std::string ClassName() const override { return "TnCtbDPGerarSaldoOrc"; }
};

class TnCtbDPGerarSaldoOrcGer : public TnCtbDPGerarSaldoOrcBase {
public:
  TnCtbDPGerarSaldoOrcGer();
  void Inicializar() override;
  std::string ClassName() const override { return "TnCtbDPGerarSaldoOrcGer"; }
};

}  // namespace nrw
