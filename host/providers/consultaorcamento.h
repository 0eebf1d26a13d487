// The budget consultation providers: budget against actual month by month,
// side by side, for accounting accounts (TnCtbDPConsultaOrcamentoContabil:
// ORCAMENTOCTB and LCTOCTB) or management accounts
// (TnCtbDPConsultaOrcamentoGerencial: ORCAMENTOGER and LCTOGER), on the
// budget computation of host/providers/calculoorcamento.h run once, in its
// month-by-month mode (one pass for every month, its sums kept apart by
// month). Kept by the host's registry: Nutilform::CriarDM with the context,
// Preparar while Preparado() is false, Executar, Nutilform::DestruirDM.
//
// Parameters (typed setters; names without regard to case) and defaults:
//   pCodigoEmpresa         company (required)
//   pCodigoEstab           ""  branch interval
//   pDataInicialOrcado, pDataFinalOrcado        days of the first and last budget months (required)
//   pDataInicialRealizado, pDataFinalRealizado  days of the first and last actual months (required);
//                              the number of months is the budget's
//   pTipoOrcamento         "0" budget type; 0 the company's lowest type
//   pImprimirTipoConta     "0" 1 synthetic accounts only, 2 analytic only, else both
//   pListarValorAcumulado  "0" 1 each month's amounts from the first month on
//   pImprimirContaZerada   "0" 1 keeps accounts whose every amount is zero
//   pListarClassifConta    "0" 1 puts the classification before the description
//   pGrupoContaContabil    ""  only the accounts of these classification groups
//                              (Nrwutilapp::GruposClassif)
//   pCodigoMoeda           "0" the currency the amounts are converted into
//   pGrupoCentroCusto      ""  management: only the centres of these groups
//   pCodigoIdioma          "0" management: language of the descriptions
//   pReferReport           ""  the report's handle: progress and cancel
// Budget month i (from the first budget month) is set against actual month
// i (from the first actual month).
// Results: the property "CdsPeriodos" (a table handle; the same table for
// the provider's life): per month four rows in column order, MES ("mm/yyyy"
// of the budget month), DESCRICAOCAMPO ("Orçado", "Realizado", "Saldo",
// "% Realizado") and ORDEM (the name of the data field, "C<month>_<1..4>").
// "nClientDataSet" (the same object, its fields rebuilt per run): one row
// per account in chart order with CLASSIFCONTA, ClassifDescricao,
// TIPOCONTA, DESCRICAOQUEBRA (the text a report measures for wrapping, the
// same as ClassifDescricao) and one float field per ORDEM; each month's
// figures are those TnCtbDPGerarSaldoOrc/OrcGer give for that month alone
// (accumulated: from the first month up to it), zero where they give no row.
// Both tables are empty when no account shows.
#pragma once
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnCtbDPConsultaOrcamentoBase : public TnDMPowerParam {
public:
  void Inicializar() override;
  bool Preparado() const override { return FPreparado; }
  void Preparar() override;
  void Executar() override;
  Variant GetPropertyValue(const std::string& name) override;
  TnClientDataSet* CdsPeriodos() { return FindComponent("CdsPeriodos"); }

protected:
  explicit TnCtbDPConsultaOrcamentoBase(bool gerencial);
  bool FGerencial;
  bool FPreparado = false;
};

class TnCtbDPConsultaOrcamentoContabil : public TnCtbDPConsultaOrcamentoBase {
public:
  TnCtbDPConsultaOrcamentoContabil() : TnCtbDPConsultaOrcamentoBase(false) {}
  std::string ClassName() const override { return "TnCtbDPConsultaOrcamentoContabil"; }
};

class TnCtbDPConsultaOrcamentoGerencial : public TnCtbDPConsultaOrcamentoBase {
public:
  TnCtbDPConsultaOrcamentoGerencial() : TnCtbDPConsultaOrcamentoBase(true) {}
  std::string ClassName() const override { return "TnCtbDPConsultaOrcamentoGerencial"; }
};

}  // namespace nrw
