// The layout guard over every module: each module prints the demo database
// and a copy of it whose names and descriptions are as long as their columns
// allow, and no printed text may lose a character or run into another, in the
// PDF (the font's measure) or in the text output (its character columns).
// A new module joins by adding its line (or lines, one per layout worth
// checking) to kLayoutCases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "db/demo_generator.h"
#include "host/output/fontmetrics.h"
#include "tests/conciliacao_fixture.h"
#include "tests/definition_boxes.h"
#include "tests/test_support.h"
#include "tests/widest_amounts_fixture.h"

namespace {

using namespace nrw;
using namespace nrwtest;

// One print to check: the module, the parameters it is run with and, where needed, another
// definition. The same type feeds the three case tables and both fixtures, and Describe turns it
// into a trace label. Being a plain aggregate, a line of a table can be written as nested braces
// and can leave out its last member.
struct TLayoutCase {
  // This text also becomes the first part of the test's name in the INSTANTIATE_TEST_SUITE_P
  // blocks. GoogleTest accepts letters, digits and underscores there, so a module name with
  // another character could not be used as it stands.
  const char* Module;
  TParams Params;
  // Must not be null: Describe reads its first character to tell whether there is a definition to
  // show. The tests copy it into the request even when it is empty.
  const char* Definition = "";  // one of the module's other definitions ("" its own)
};

// One line per module and layout. Dates fall inside the demo's two fiscal
// years (2023 and 2024).
const TLayoutCase kLayoutCases[] = {
    // catalogue listings
    {"nRptAbbreviations", {}},
    {"nRptAbbreviations", {{"pInclLivroFol", "1"}, {"pImpressaoIndividual", "1"}}},
    {"nRptApportionmentTable", {}},
    {"nRptBudgetMgmt", {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptCompanyChartAuditRules", {}},
    {"nRptCompanyChartAvailableAccounts", {{"pCodigoEmpresa", "1"}}},
    {"nRptCompanyChartFundsStatement", {}},
    {"nRptCompanyChartHistoryGroups", {}},
    {"nRptCompanyChartIncomeStatement", {}},
    {"nRptCompanyChartIncomeStatementWithoutBalance", {}},
    {"nRptCompanyChartRatios", {}},
    {"nRptCompanyChartRevenue", {}},
    {"nRptCompanyChartStatement", {}},
    {"nRptCompanyChartWithoutBalance", {}},
    {"nRptCompanyChartWithoutBalance", {{"pInclLivroFol", "1"}}},
    {"nRptCostCenters", {}},
    {"nRptCustSuppAccountMovementChart", {}},
    {"nRptDeletedAccounts", {}},
    {"nRptEntryBatches", {}},
    {"nRptEntryOrigins", {}},
    {"nRptIncomeStatementChartWithoutBalance", {}},
    {"nRptOpeningBalances", {}},
    {"nRptOpeningBalancesMgmt", {}},
    {"nRptPersonGroups", {}},
    {"nRptStandardChartAuditRules", {}},
    {"nRptStandardChartDefinition", {}},
    {"nRptStandardChartFundsStatement", {}},
    {"nRptStandardChartHistoryGroups", {}},
    {"nRptStandardChartIncomeStatement", {}},
    {"nRptStandardChartRatios", {}},
    {"nRptStandardChartRevenue", {}},
    {"nRptStandardChartStatement", {}},
    {"nRptStandardChartWithoutBalance", {}},
    {"nRptStandardHistories", {}},
    // balance sheets: every model, and the recognition on every page
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "1"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "2"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "3"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "4"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "5"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "6"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "7"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "8"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "9"}}},
    {"nRptBalanceSheet",
     {{"pCodigoEmpresa", "2"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "1"},
      {"pImpReconhecimentoTodasFolhas", "1"}, {"pAssinSocio", "2"}, {"pAssinCont", "1"}}},
    {"nRptBalanceSheetIfrs", {{"pCodigoEmpresa", "2"}}},
    {"nRptBalanceSheetIfrs",
     {{"pCodigoEmpresa", "2"}, {"pImpReconhecimentoTodasFolhas", "1"}, {"pAssinSocio", "2"}, {"pAssinCont", "1"}}},
    // legal books, one month each, and their terms
    {"nRptJournal", {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptLedger", {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptLedgerCostCenter", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptJournalCostCenter", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptBookOpeningClosingTerms", {{"pCodigoEmpresa", "1"}, {"pTermo", "3"}, {"pNumeroUltFolha", "250"}}},
    {"nRptBookOpeningClosingTerms",
     {{"pCodigoEmpresa", "1"}, {"pTermo", "3"}, {"pNumeroUltFolha", "250"}, {"pImprimirGrafico", "1"}}},
    // trial balance and income statements
    {"nRptTrialBalances",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pTipoBalancete", "2"}}},
    // a share of the quotas, stated under the header
    {"nRptTrialBalances",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"},
      {"pPercentualCotas", "33.3333333333333"}, {"pDemonstrarUsuario", "1"}}},
    {"nRptTrialBalanceCostCenterChartMgmt", {{"pCodigoEmpresa", "1"}, {"pTotalizarCentroCusto", "1"}}},
    {"nRptTrialBalanceCostCenterChartMgmt",
     {{"pCodigoEmpresa", "2"}, {"pImprimirModoGrafico", "1"}, {"pListar", "2"}, {"pIncluiCodReduz", "1"}, {"pIncluiClassif", "1"}}},
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "1"}, {"pImpCampo", "12"}}},
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "1"}, {"pListar", "2"}, {"pGrafico", "1"}}},
    {"nRptTrialBalanceCostCenterAccountMgmt", {{"pCodigoEmpresa", "1"}, {"pImpCodigoCCusto", "1"}}},
    {"nRptTrialBalanceCostCenterAccountMgmt", {{"pCodigoEmpresa", "1"}, {"pListar", "2"}, {"pImprimirModoGrafico", "1"}}},
    // pages that open inside an account or a centre, and wrapped rows kept whole
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "2"}}},
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "2"}, {"pImpCampo", "12"}}},
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "2"}, {"pListar", "2"}}},
    {"nRptTrialBalanceCostCenterAccountMgmt", {{"pCodigoEmpresa", "2"}}},
    {"nRptTrialBalanceCashFlow",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pClassifConta", "1.1.01"},
      {"pIncluiCodReduz", "1"}, {"pUltMovim", "1"}, {"pRelacionarFiliais", "1"}}},
    {"nRptTrialBalanceCashFlow",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pClassifConta", "1.1.01"},
      {"pImprimirGrafico", "1"}, {"pTotalEmBaixo", "1"}, {"pIncluiClassif", "1"}, {"pAssinCont", "1"}}},
    {"nRptSimulatedClosingTrialBalancePeriod",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pIncluiCodReduz", "1"},
      {"pUltMovim", "1"}, {"pTotalEmBaixo", "1"}}},
    {"nRptSimulatedClosingTrialBalanceAccum",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pImprimirGrafico", "1"},
      {"pIncluiClassif", "1"}, {"pAssinCont", "1"}}},
    {"nRptIncomeStatementFiscalYear", {{"pCodigoEmpresa", "1"}}},
    {"nRptIncomeStatementQuarterly", {{"pCodigoEmpresa", "1"}}},
    // analyses
    {"nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pInclLivroFol", "1"}}},
    {"nRptIncomeStatementHorizontalAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}}},
    {"nRptTrialBalanceHorizontalAnalysis",
     {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pRelacionarFiliais", "3"}, {"pImprimirGrafico", "1"}}},
    {"nRptMonthlyTrackingHorizontalAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pListar", "4"}}},
    // monthly periods: the most and narrowest amount and variation columns
    {"nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pPeriodo", "1"}}},
    {"nRptIncomeStatementHorizontalAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pPeriodo", "1"}}},
    {"nRptTrialBalanceHorizontalAnalysis",
     {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pPeriodo", "1"}, {"pTipoAnalise", "1"}}},
    {"nRptMonthlyTrackingHorizontalAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pPeriodo", "1"}}},
    // charts
    {"nGphMonthlyTracking",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pLegenda", "3"},
      {"pAssinSocio", "1"}, {"pAssinCont", "1"}}},
    {"nRptBranchAccountComparison",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}}},
    // statements of changes in equity and of retained earnings
    {"nRptEquityChangesPortrait", {{"pCodigoEmpresa", "1-2"}}},
    {"nRptEquityChanges", {{"pCodigoEmpresa", "1-2"}, {"pInclPeriodoAnt", "1"}, {"pDataInicialPerAnt", "01/01/2023"},
                           {"pDataFinalPerAnt", "31/12/2023"}}},
    {"nRptRetainedEarnings", {{"pCodigoEmpresa", "1"}, {"pModeloDLPA", "1"}, {"pImpContaSint", "1"}}},
    {"nRptRetainedEarnings", {{"pCodigoEmpresa", "1-2"}, {"pImprimirModoGrafico", "1"}, {"pDataInicialPerAnt", "01/01/2023"},
                              {"pDataFinalPerAnt", "31/12/2023"}}},
    // balance listings and charts of accounts with balances
    {"nRptBalances",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}, {"pRelacionarFiliais", "1"},
      {"pTipoCons", "2"}}},
    {"nRptBalancesMgmt",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}, {"pEstrutura", "2"},
      {"pRelacionarFiliais", "1"}}},
    {"nRptBalancesMgmt", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptChartBalanceMovement",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pUltMovim", "1"},
      {"pAssinSocio", "1"}, {"pAssinCont", "1"}, {"pCodigoCont", "1"}, {"pInclLivroFol", "1"}}},
    {"nRptChartBalance",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pUltMovim", "1"},
      {"pAssinSocio", "1"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}, {"pTipoProcesso", "5"}}},
    // every statement definition, with the logo and with the previous period
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}}, "nRptAccountingStatementDVA"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}, {"pInclPeriodoAnt", "0"}}, "nRptAccountingStatementDFCD"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pGrafico", "1"}}, "nRptAccountingStatementDFCI"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}}, "nRptAccountingStatementDLPA"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}}, "nRptAccountingStatementDRA"},
    {"nRptFundsStatement", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}}},
    {"nRptRetainedEarnings", {{"pCodigoEmpresa", "3"}, {"pIncluirLogo", "1"}}},
    {"nRptEquityChangesPortrait", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}}},
    {"nRptEquityChanges", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}}},
    {"nRptIncomeStatementFiscalYear", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}},
    {"nRptIncomeStatementQuarterly", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}},
    {"nRptStatementByActivity", {{"pCodigoEmpresa", "1"}}},
    {"nRptBalanceSheetIfrs", {{"pCodigoEmpresa", "2"}, {"pDataFinal", "30/06/2024"}, {"pIncluirLogo", "1"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pTipoProcesso", "3"}, {"pInclPeriodoAnt", "1"}, {"pGrafico", "1"}}},
    {"nRptFundsStatement", {{"pCodigoEmpresa", "1"}, {"pInclPeriodoAnt", "1"}}},
    {"nRptStatementByActivity", {{"pCodigoEmpresa", "2"}, {"pImpRelCadaFilial", "1"}}},
    {"nRptExplanatoryNotes",
     {{"pCodigoEmpresa", "1"}, {"pImpReconhecimento", "Reconhecemos a exatidão das presentes notas explicativas."},
      {"pAssinSocio", "1"}, {"pAssinCont", "1"}, {"pCodigoCont", "1"}}},
    {"nRptExplanatoryNotes", {{"pCodigoEmpresa", "2"}, {"pIndiceNotaExplica", "1-2"}, {"pInclLivroFol", "1"}}},
    {"nRptDeclarationNbcTg1002", {{"pCodigoEmpresa", "1-2"}, {"pAssinSocio", "1"}}},
    {"nRptExplanatoryNotesPeriod", {}},
    {"nRptLetterItg1000", {{"pCodigoEmpresa", "1-2"}}},
    // trackings
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pListar", "4"}, {"pTotalEmBaixo", "1"}, {"pPularLinha", "1"}}},
    {"nRptMonthlyTracking",
     {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/03/2024"}, {"pIncluirTotais", "1"}, {"pIncluirPercent", "1"}}},
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pListar", "4"}, {"pGerarPercentualVariacao", "1"}}},
    {"nRptMonthlyTracking",
     {{"pCodigoEmpresa", "1"}, {"pGerarPercentualVariacao", "1"}, {"pIncluirTotais", "1"}, {"pIncluirPercent", "1"},
      {"pIncluiCodReduz", "0"}, {"pTotalEmBaixo", "1"}}},
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pTipoRel", "1"}, {"pMax_Col", "12"}}},
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pTipoRel", "1"}, {"pIncluirTotais", "1"}}},
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pMax_Col", "12"}, {"pDataFinal", "31/08/2024"}}},
    {"nRptMonthlyTracking",
     {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/01/2024"}, {"pIncluirTotais", "1"}, {"pIncluirPercent", "1"}}},
    {"nRptAnnualTracking", {{"pCodigoEmpresa", "2"}, {"pListar", "2"}, {"pTotalEmBaixo", "1"}}},
    {"nRptAnnualTracking", {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "01/01/2019"}, {"pAnoFinal", "31/12/2024"}}},
    {"nRptCostCenterTrackingByAccount", {{"pCodigoEmpresa", "1"}, {"pTotalizarPeriodos", "1"}}},
    {"nRptCostCenterTrackingByAccount", {{"pCodigoEmpresa", "1"}, {"pTotalizaCentroCusto", "1"}, {"pListar", "4"}}},
    // budget against actual
    {"nRptBudgetActualCompareMgmt", {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}}},
    {"nRptBudgetActualCompareMgmt",
     {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/04/2024"}, {"pRelacionarFiliais", "2"}}},
    {"nRptBudgetActualCompare",
     {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}, {"pConverteMoeda", "1"}, {"pMoeda", "2"}}},
    {"nRptBudgetActualCompare",
     {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}, {"pRelacionarFiliais", "2"},
      {"pQuebraGrupo", "0"}, {"pQuebraTipoOrcamento", "0"}}},
    {"nRptBudgetActualCompare",
     {{"pPeriodoOrcado", "01/06/2023"}, {"pPeriodoRealizado", "01/06/2023"}, {"pQuebraGrupo", "0"}}},
    {"nRptBudgetActualPeriodMgmt", {{"pDataInicial", "15/03/2024"}, {"pTotalEmBaixo", "0"}}},
    {"nRptBudgetActualPeriodMgmt", {{"pDataInicial", "15/03/2024"}, {"pRelacionarFiliais", "2"}}},
    // expense and revenue books
    {"nRptExpenses", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}, {"pInclLivroFol", "1"}, {"pAssinSocio", "1"},
                      {"pImpReconhecimento", "Reconhecemos a exatidão do presente relatório de despesas."}}},
    {"nRptExpenses", {{"pCodigoEmpresa", "1"}, {"pRelacionarFiliais", "2"}, {"pTotalEmBaixo", "1"}}},
    {"nRptExpenses", {{"pCodigoEmpresa", "1"}, {"pImpRelCadaFilial", "1"}, {"pInclLivroFol", "1"}}},
    {"nRptExpenses", {{"pCodigoEmpresa", "1-2"}, {"pModelo", "2"}, {"pAssinSocio", "1"}}},
    {"nRptRevenue", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}, {"pInclLivroFol", "1"}, {"pAssinSocio", "1"},
                     {"pImpReconhecimento", "Reconhecemos a exatidão do presente relatório de receitas."}}},
    {"nRptRevenue", {{"pCodigoEmpresa", "1"}, {"pRelacionarFiliais", "1"}, {"pTotalEmBaixo", "1"}}},
    {"nRptRevenue", {{"pCodigoEmpresa", "1"}, {"pImpRelCadaFilial", "1"}, {"pRelacionarFiliais", "1"}}},
    {"nRptRevenue", {{"pCodigoEmpresa", "1-2"}, {"pModelo", "2"}, {"pAssinSocio", "1"}}},
    {"nRptRatios", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}, {"pInclLivroFol", "1"}, {"pAssinSocio", "1"},
                    {"pImpReconhecimento", "Reconhecemos a exatidão dos presentes índices."}}},
    {"nRptRatios", {{"pCodigoEmpresa", "1-2"}, {"pModeloIndice", "2"}, {"pImprimirComoGrafico", "1"}}},
    {"nRptRatios", {{"pCodigoEmpresa", "1"}, {"pModeloIndice", "2"}, {"pImprimirComoGrafico", "0"}}},
    {"nRptRatios", {{"pCodigoEmpresa", "1-2"}, {"pImpRelCadaFilial", "1"}, {"pInclLivroFol", "1"}, {"pCodigoMoeda", "2"}}},
    {"nRptExpenses", {{"pRelacionarFiliais", "2"}, {"pPularLinha", "1"}, {"pInclLivroFol", "1"}}},
    // cash books
    {"nRptCashBook", {{"pCodigoEmpresa", "1"}}},
    {"nRptCashBook", {{"pCodigoEmpresa", "1"}, {"pCodigoMoeda", "4"}, {"pDataFinal", "31/01/2024"}}},
    {"nRptCashBook",
     {{"pCodigoEmpresa", "3"}, {"pEmiteContraPart", "1"}, {"pQuebraDiaria", "1"}, {"pDataFinal", "31/01/2024"}}},
    {"nRptRuralCashBook", {{"pCodigoEmpresa", "3"}, {"pDataFinal", "29/02/2024"}, {"pEmiteContraPart", "1"}}},
    {"nRptRuralCashBook",
     {{"pCodigoEmpresa", "1"}, {"pBasePerc", "1"}, {"pCodigoSocio", "1"}, {"pTotalizacaoMensal", "1"},
      {"pDataFinal", "29/02/2024"}}},
    {"nRptRuralCashBook",
     {{"pCodigoEmpresa", "1"}, {"pBasePerc", "1"}, {"pCodigoSocio", "1"}, {"pCodigoMoeda", "3"},
      {"pDataFinal", "31/01/2024"}}},
    {"nRptCashMovement", {{"pCodigoEmpresa", "1"}}},
    {"nRptCashMovement", {{"pCodigoEmpresa", "1-2"}, {"pCodigoMoeda", "2"}, {"pDataFinal", "31/01/2024"}}},
    {"nRptCashMovement", {{"pCodigoEmpresa", "2"}, {"pQuebra", "2"}}},
    // audit and reconciliation (the customer and supplier reconciliation, fed
    // by a table in process, is ReconciliationTableHandedInProcess below)
    {"nRptAccountingAudit", {{"pCodigoEmpresa", "1"}, {"pTipoRelatorio", "1"}, {"pControlaSaldo", "1"}}},
    {"nRptAccountingAudit", {{"pTipoRelatorio", "2"}, {"pControlaSaldo", "1"}}},
    {"nRptBankEntryStatement", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/10/2024"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptBankEntryStatement", {{"pTipoMovimento", "2"}, {"pTipoValores", "2"}}},
    {"nRptUnreconciledEntries", {{"pDataInicial", "01/10/2024"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptUnreconciledEntries",
     {{"pCodigoEmpresa", "1"}, {"pOrientacao", "1"}, {"pDataInicial", "01/10/2024"}, {"pDataFinal", "31/12/2024"}}},
    // entry checks
    {"nRptEntryCheck", {{"pCodigoEmpresa", "1-2"}, {"pDataInicial", "01/03/2023"}, {"pDataFinal", "31/03/2023"}}},
    {"nRptEntryCheck",
     {{"pCodigoEmpresa", "1"}, {"pTipoPeriodo", "2"}, {"pHoraInicial", "480"}, {"pHoraFinal", "1080"},
      {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}, {"pOrdem", "2"}}},
    {"nRptEntryCheckMgmt",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/05/2024"}, {"pOrdem", "3"}}},
    {"nRptEntryDifferences", {{"pTipoDetalhe", "2"}, {"pListarDifZero", "1"}}},
    {"nRptEntryDifferences", {{"pTipoDetalhe", "3"}}},
    {"nRptEntriesVsMgmtEntries",
     {{"pCodigoEmpresa", "1"}, {"pListaLctoDif", "1"}, {"pDataInicial", "01/06/2024"}, {"pDataFinal", "30/06/2024"}}},
    {"nRptEntriesVsMgmtEntries", {}},
    {"nRptEntriesVsMgmtEntries",
     {{"pListaLctoDif", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pCodigoMoeda", "2"}}},
    // the journal's models and layouts, with their day totals
    {"nRptJournal",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pIncDetalhado", "3"}}},
    {"nRptJournal",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pGrafico", "1"}}},
    {"nRptJournal",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pModelo", "2"},
      {"pGrafico", "1"}}},
    // budget against actual over a period: the three listings
    {"nRptBudgetActualPeriod",
     {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}, {"pDataRealizadoInicial", "01/01/2024"},
      {"pDataRealizadoFinal", "31/03/2024"}, {"pRelacionarFiliais", "2"}, {"pConverteMoeda", "1"},
      {"pCodigoMoeda", "2"}}},
    {"nRptBudgetActualPeriod",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
      {"pDataRealizadoInicial", "01/01/2024"}, {"pDataRealizadoFinal", "31/12/2024"}, {"pImpSintetica", "1"},
      {"pIncluiClassif", "0"}}},
    {"nRptBudgetActualPeriod",
     {{"pCodigoEmpresa", "1-2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/05/2024"},
      {"pDataRealizadoInicial", "01/03/2024"}, {"pDataRealizadoFinal", "31/05/2024"}, {"pImpAnalitica", "1"},
      {"pRelacionarFiliais", "3"}, {"pPularLinhaAnal", "1"}, {"pQuebraTipoOrcamento", "0"}}},
    // budget against actual month by month: 16 value columns (four months,
    // every amount) and 9 (three months, three amounts)
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "1"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "30/04/2024"},
      {"pDataInicialRealizado", "01/01/2024"}, {"pDataFinalRealizado", "30/04/2024"}}},
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "1"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "31/03/2024"},
      {"pDataInicialRealizado", "01/01/2024"}, {"pDataFinalRealizado", "31/03/2024"}, {"pListarPercentSaldo", "0"}}},
    {"nRptBudgetActualPeriod",
     {{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2023"}, {"pDataRealizadoInicial", "01/01/2023"},
      {"pDataRealizadoFinal", "31/12/2023"}, {"pQuebraGrupo", "0"}, {"pRelacionarFiliais", "3"}}},
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "1"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "31/12/2024"},
      {"pDataInicialRealizado", "10/01/2024"}, {"pDataFinalRealizado", "15/12/2024"}, {"pCodigoMoeda", "2"},
      {"pListarClassifConta", "1"}}},
    // budget against actual month by month: 12 value columns (three months,
    // every amount), in bands where the amounts need them
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "1"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "31/03/2024"},
      {"pDataInicialRealizado", "01/01/2024"}, {"pDataFinalRealizado", "31/03/2024"}}},
};

// Lengthens every name, description and history text of a database to its
// column's declared length, with Portuguese words (accents included), so that
// each listing meets the longest text its columns can hold.
void LengthenNames(const std::string& path) {
  // Works on the file in place, so it must be given a copy that no other case expects to hold
  // ordinary names. For each table it collects one assignment per text column that qualifies, then
  // runs them together in a single update.
  auto conn = OpenConnection(path);
  // Matched against the start of a column's name as the database spells it. The type is put in
  // upper case before it is compared but the name is not, so these prefixes have to be in capitals
  // like the schema's columns. A new kind of text column joins the long-name check by adding its
  // prefix here.
  static const char* const kPrefixes[] = {"DESCR", "NOME", "APELIDO", "HIST", "COMPL", "RAZAO", "TITULO", "ENDERECO",
                                          "BAIRRO", "OBS", "TEXTO"};
  // Starts with a space so that it reads as further words after the existing text. It is pasted
  // between single quotes into the SQL below, so it must hold no single quote. It is 96 characters
  // long and is appended twice, which adds up to 192 characters to a value before the cut.
  const std::string filler =
      " Manutenção de Equipamentos Agrícolas e Serviços Técnicos Especializados da Região Nordeste Ltda";
  std::vector<std::string> tables = SchemaTables();
  for (const std::string& t : tables) {
    // The column names and declared types come from the database itself, so a column added to the
    // schema is picked up without a change here. SQLite keeps the declared type as text, length
    // included, though it does not enforce that length; this is why the update has to do the
    // cutting.
    auto cols = conn->Query("select name, type from pragma_table_info('" + t + "')", Variant());
    std::vector<std::string> sets;
    for (cols->First(); !cols->Eof(); cols->Next()) {
      const std::string name = cols->Fields(0)->AsString(), type = UpperCase(cols->Fields(1)->AsString());
      // Searching backwards from position 0 can match just at the start of the name, so this is a
      // "starts with" test. DESCRCONTA passes by DESCR, while CLASSIFCONTA does not, although it
      // is text too: codes and classifications must keep their values, as prints select and group
      // by them.
      const bool nome = std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                                    [&](const char* p) { return name.rfind(p, 0) == 0; });
      // Columns of other types are passed over even when the name fits, since there is no declared
      // length to fill.
      const std::size_t par = type.find("VARCHAR(");
      if (!nome || par == std::string::npos) continue;
      // "VARCHAR(" has 8 characters, so the number is read from the first digit after the bracket
      // and atoi stops at the closing one: VARCHAR(60) gives 60. A length that is not a number
      // gives 0, and the next line drops that column.
      const int n = std::atoi(type.c_str() + par + 8);
      // Text columns declared with fewer than 20 characters keep their values. A length of exactly
      // 20 is still filled.
      if (n < 20) continue;
      // A null or empty value stays as it is, so a print that treats a missing text differently
      // still meets that case. For a VARCHAR(60) column holding "Vendas", the result is "Vendas
      // Manutenção de Equipamentos" and so on, cut at 60. SQLite's substr counts characters of a
      // text, not bytes, so an accented letter is not split in two.
      sets.push_back(name + " = case when " + name + " is null or " + name + " = '' then " + name + " else substr(" +
                     name + " || '" + filler + filler + "', 1, " + std::to_string(n) + ") end");
    }
    // A table without a qualifying column has to be skipped, because an update with an empty set
    // list is not valid SQL.
    if (sets.empty()) continue;
    // All the columns of a table go into one statement with no where clause, so its rows are
    // rewritten in one pass. The comma is put before each assignment but the first. In SQL the
    // right-hand sides see the row as it was before the update, so the order of the assignments
    // does not matter.
    std::string sql = "update " + t + " set ";
    for (std::size_t i = 0; i < sets.size(); ++i) sql += (i ? ", " : "") + sets[i];
    conn->Execute(sql, Variant());
  }
}

// Holds the database copies that the layout tests read. The class serves the parameterised test
// over kLayoutCases, the single tests written with TEST_F, and LargestAmounts, which derives from
// it. A TEST_F test has no parameter, so it must not call GetParam. The tests share the copies, so
// a test has to treat them as read-only or its changes would reach the tests after it.
class LayoutGuard : public ::testing::TestWithParam<TLayoutCase> {
protected:
  // GoogleTest calls this once before the first test of a suite, not before each test, so the
  // copies are made once for a whole table of cases. The TEST_F tests, the instantiated cases and
  // LargestAmounts count as separate suites, and each of them gets a setup and a teardown of its
  // own.
  static void SetUpTestSuite() {
    Dir = new TempDir();
    TDemoOptions o;
    // The four copies are made from the same options, so they differ just in what the function
    // given for each one changes. That lets a fault found on one copy and absent on another be put
    // down to the longer names or the wider amounts.
    o.Entries = 3000;
    CopyDemoDatabase(*Dir / "demo.sqlite", o);
    // The function receives the path of the database to alter. The second argument names the
    // variant, so a copy altered by another function needs a name of its own, as the three here
    // have.
    CopyPreparedDemoDatabase(*Dir / "longos.sqlite", "longos", o, [](const std::string& p) { LengthenNames(p); });
    CopyPreparedDemoDatabase(*Dir / "amplos.sqlite", "amplos", o, [](const std::string& p) { AmpliarValores(p); });
    // This copy is not among those the general layout test goes through. It is read by
    // LargestAmounts and by the single tests that look for the largest figure.
    CopyPreparedDemoDatabase(*Dir / "maximos.sqlite", "maximos", o, [](const std::string& p) { MaximizarValores(p); });
  }
  // Runs after the last test of the suite. The pointer is left as it is, so nothing may use Dir
  // between this call and the next setup, which assigns a new directory. GoogleTest finishes one
  // suite before it starts another, so two setups do not overlap.
  static void TearDownTestSuite() { delete Dir; }
  // A pointer, so that the directory is created in the setup and removed in the teardown, not at
  // the start and end of the program. It is static because GoogleTest builds a new fixture object
  // for each test, and a plain member would be lost between them.
  static TempDir* Dir;
};
TempDir* LayoutGuard::Dir = nullptr;

// Writes a case the way the command line takes it, to be shown with a failure so that the print
// can be repeated by hand. The audit-free listing nRptCompanyChartAvailableAccounts with company 1
// reads "nRptCompanyChartAvailableAccounts -p pCodigoEmpresa=1". Values are not quoted: one with
// spaces, such as the text of pImpReconhecimento, needs quotes before it is pasted into a shell.
std::string Describe(const TLayoutCase& c) {
  std::string s = c.Module;
  if (*c.Definition) s += std::string(" --definition ") + c.Definition;
  for (const auto& [k, v] : c.Params) s += " -p " + k + "=" + v;
  return s;
}

// Every module on the demo database, on the long-name copy and on the copy
// with the widest amounts: some pages, and not one layout fault.
TEST_P(LayoutGuard, NoTextLosesACharacterOrOverlaps) {
  // One test covers the three copies, so a case appears once in the results and the trace tells
  // which copy a failure belongs to. The checks inside the loop do not stop the test, so a fault
  // on the first copy does not hide those on the other two.
  const TLayoutCase& c = GetParam();
  for (const char* db : {"demo.sqlite", "longos.sqlite", "amplos.sqlite"}) {
    SCOPED_TRACE(Describe(c) + " on " + db);
    // The request is built first and the definition set on it afterwards, because the helper takes
    // no definition. For most cases an empty text is set, which stands for the module's own
    // definition.
    TPrintRequest req = PrintRequest(c.Module, *Dir / db, c.Params);
    req.Definition = c.Definition;
    TPrintResult r = PrintReport(req);
    // Without this check a case whose dates or company select nothing would pass, since a log
    // without pages has no text that could be at fault.
    EXPECT_FALSE(r.Log.Pages.empty());
    // Each fault becomes a failure of its own, so one run lists everything that has to be put
    // right in a layout. With a single check on the whole list, the messages would have to be read
    // out of one long line.
    for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  }
}

// The layouts that print the largest amount a column holds, on the copy
// whose one entry per company is of 9.999.999.999.999,99: the figure (and
// its negative, a balance of the credited account) prints whole, with no
// layout fault.
const TLayoutCase kLargestAmountCases[] = {
    {"nRptBankEntryStatement", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/10/2024"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptBankEntryStatement", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptBankEntryStatement",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pTipoValores", "2"}}},
    {"nRptChartBalance",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pUltMovim", "1"},
      {"pAssinSocio", "1"}}},
    {"nRptIncomeStatementFiscalYear", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}},
    {"nRptJournal", {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptJournal",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pIncDetalhado", "3"}}},
    {"nRptJournal",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pGrafico", "1"}}},
    {"nRptJournal",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pModelo", "2"},
      {"pGrafico", "1"}}},
    {"nRptJournal",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pModelo", "2"}}},
    // Statements and balances.
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}, {"pTipoProcesso", "5"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pTipoProcesso", "5"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pTipoProcesso", "3"}, {"pInclPeriodoAnt", "1"}, {"pGrafico", "1"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}, "nRptAccountingStatementDVA"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}, {"pInclPeriodoAnt", "0"}}, "nRptAccountingStatementDFCD"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pGrafico", "1"}}, "nRptAccountingStatementDFCI"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}, "nRptAccountingStatementDLPA"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}}, "nRptAccountingStatementDRA"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pGrafico", "1"}, {"pInclPeriodoAnt", "1"}},
     "nRptAccountingStatementDRA"},
    {"nRptIncomeStatementFiscalYear", {{"pCodigoEmpresa", "2"}, {"pImprimirModoGrafico", "1"}}},
    {"nRptIncomeStatementQuarterly", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}},
    {"nRptIncomeStatementQuarterly", {{"pCodigoEmpresa", "2"}, {"pImprimirModoGrafico", "1"}}},
    {"nRptFundsStatement", {{"pCodigoEmpresa", "2"}, {"pInclPeriodoAnt", "1"}}},
    {"nRptRetainedEarnings", {{"pCodigoEmpresa", "2"}, {"pImprimirModoGrafico", "1"}}},
    {"nRptEquityChangesPortrait", {{"pCodigoEmpresa", "1-2"}}},
    {"nRptEquityChangesPortrait", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}},
    {"nRptEquityChanges", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}},
    {"nRptStatementByActivity", {{"pCodigoEmpresa", "2"}, {"pImpRelCadaFilial", "1"}}},
    {"nRptExplanatoryNotes", {{"pCodigoEmpresa", "2"}}},
    {"nRptRatios", {{"pCodigoEmpresa", "1-2"}, {"pImpRelCadaFilial", "1"}, {"pInclLivroFol", "1"}, {"pCodigoMoeda", "2"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "1"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "3"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "2"}}},
    {"nRptBalanceSheet",
     {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "2"}, {"pGrafico", "1"}}},
    {"nRptBalanceSheetIfrs", {{"pCodigoEmpresa", "2"}, {"pDataFinal", "30/06/2024"}, {"pIncluirLogo", "1"}}},
    {"nRptBalanceSheetIfrs", {{"pCodigoEmpresa", "2"}, {"pDataFinal", "31/12/2024"}, {"pGrafico", "1"}}},
    {"nRptTrialBalances",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pTipoBalancete", "2"}}},
    {"nRptTrialBalances",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pTipoBalancete", "6"},
      {"pIncluiCodReduz", "1"}, {"pUltMovim", "1"}}},
    {"nRptTrialBalances",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pImprimirGrafico", "1"}}},
    {"nRptSimulatedClosingTrialBalancePeriod",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pIncluiCodReduz", "1"},
      {"pUltMovim", "1"}, {"pTotalEmBaixo", "1"}}},
    {"nRptSimulatedClosingTrialBalancePeriod",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pImprimirGrafico", "1"}}},
    {"nRptSimulatedClosingTrialBalanceAccum",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pImprimirGrafico", "1"},
      {"pIncluiClassif", "1"}, {"pAssinCont", "1"}}},
    {"nRptSimulatedClosingTrialBalanceAccum",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptTrialBalanceCashFlow",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pClassifConta", "1.1.01"},
      {"pIncluiCodReduz", "1"}, {"pUltMovim", "1"}, {"pRelacionarFiliais", "1"}}},
    {"nRptBalances", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptChartBalanceMovement",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pUltMovim", "1"},
      {"pAssinSocio", "1"}, {"pAssinCont", "1"}, {"pCodigoCont", "1"}, {"pInclLivroFol", "1"}}},
    {"nRptChartBalanceMovement", {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptLedgerCostCenter",
     {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pGrafico", "1"}}},
    {"nRptJournalCostCenter", {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptJournalCostCenter",
     {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"},
      {"pImprimirModoGrafico", "1"}}},
    // Management, budget, tracking, cash and checks.
    {"nRptBudgetActualCompareMgmt", {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}}},
    {"nRptBudgetActualCompare",
     {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}, {"pRelacionarFiliais", "2"},
      {"pQuebraGrupo", "0"}, {"pQuebraTipoOrcamento", "0"}}},
    {"nRptBudgetActualPeriodMgmt", {{"pDataInicial", "15/03/2024"}, {"pRelacionarFiliais", "2"}}},
    {"nRptBudgetActualPeriod",
     {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"},
      {"pDataRealizadoInicial", "01/03/2024"}, {"pDataRealizadoFinal", "31/03/2024"}, {"pImpSintetica", "1"}}},
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "2"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "30/04/2024"},
      {"pDataInicialRealizado", "01/01/2024"}, {"pDataFinalRealizado", "30/04/2024"}}},
    {"nRptCashBook", {{"pCodigoEmpresa", "1"}, {"pContaCtb", "1107"}}},
    {"nRptCashBook", {{"pCodigoEmpresa", "1"}, {"pContaCtb", "1107"}, {"pEmiteContraPart", "1"}, {"pQuebraDiaria", "1"}}},
    {"nRptRuralCashBook", {{"pCodigoEmpresa", "1"}, {"pContaCtb", "1107"}}},
    {"nRptCashMovement", {{"pCodigoEmpresa", "1"}, {"pContaCtb", "1107"}}},
    {"nRptCashMovement", {{"pCodigoEmpresa", "3"}, {"pContaCtb", "1105"}, {"pQuebra", "2"}}},
    {"nRptAccountingAudit", {{"pCodigoEmpresa", "1"}, {"pTipoRelatorio", "1"}, {"pControlaSaldo", "1"}}},
    {"nRptAccountingAudit", {{"pTipoRelatorio", "2"}, {"pControlaSaldo", "1"}}},
    {"nRptEntryCheck", {{"pCodigoEmpresa", "1-3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptEntryCheck",
     {{"pCodigoEmpresa", "1"}, {"pTipoPeriodo", "2"}, {"pHoraInicial", "480"}, {"pHoraFinal", "1080"},
      {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}, {"pOrdem", "2"}}},
    {"nRptEntryCheckMgmt", {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptEntriesVsMgmtEntries",
     {{"pCodigoEmpresa", "2"}, {"pListaLctoDif", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptIncomeStatementHorizontalAnalysis", {{"pCodigoEmpresa", "2"}, {"pDataBase", "31/03/2024"}, {"pPeriodo", "1"}}},
    {"nRptTrialBalanceHorizontalAnalysis",
     {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pRelacionarFiliais", "3"}, {"pImprimirGrafico", "1"}}},
    {"nRptTrialBalanceHorizontalAnalysis",
     {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pPeriodo", "1"}, {"pTipoAnalise", "1"}}},
    {"nRptMonthlyTrackingHorizontalAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pPeriodo", "1"}}},
    {"nRptCostCenterTrackingByAccount", {{"pCodigoEmpresa", "2"}, {"pTotalizaCentroCusto", "1"}, {"pListar", "4"}}},
    // Books.
    {"nRptLedger", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptLedger",
     {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "30/04/2024"}, {"pContraPartida", "1"},
      {"pChaveLcto", "1"}, {"pImpNumDocumento", "1"}, {"pImpRelCadaFilial", "0"}, {"pTotalDebCred", "2"}}},
    {"nRptLedger",
     {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pImprimirGrafico", "1"},
      {"pTotalDebCred", "3"}}},
    {"nRptLedger",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "30/06/2024"}, {"pContraPartida", "0"},
      {"pChaveLcto", "0"}, {"pImpNumDocumento", "0"}, {"pListarSaldo", "4"}, {"pImprimirGrafico", "1"}}},
    {"nRptLedger",
     {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/04/2024"}, {"pDataFinal", "31/12/2024"}, {"pListarSaldo", "3"},
      {"pTotalDebCred", "1"}}},
    // Trackings and analyses.
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "3"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptMonthlyTracking",
     {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/03/2024"}, {"pIncluirTotais", "1"}, {"pIncluirPercent", "1"}}},
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pListar", "4"}, {"pGerarPercentualVariacao", "1"}}},
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pMax_Col", "12"}, {"pDataFinal", "31/08/2024"}}},
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}, {"pTipoRel", "1"}, {"pMax_Col", "12"}}},
    {"nRptMonthlyTracking",
     {{"pCodigoEmpresa", "0"}, {"pListar", "2"}, {"pTotalEmBaixo", "1"}, {"pIncluiCodReduz", "1"},
      {"pIncluirTotais", "1"}, {"pDataFinal", "30/04/2024"}}},
    {"nRptAnnualTracking", {{"pCodigoEmpresa", "2"}, {"pListar", "2"}, {"pTotalEmBaixo", "1"}}},
    {"nRptAnnualTracking", {{"pCodigoEmpresa", "1"}, {"pAnoInicial", "01/01/2019"}, {"pAnoFinal", "31/12/2024"}}},
    {"nRptAnnualTracking",
     {{"pCodigoEmpresa", "1"}, {"pIncluiCodReduz", "1"}, {"pAnoInicial", "01/01/2023"}, {"pAnoFinal", "31/12/2024"}}},
    {"nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pInclLivroFol", "1"}}},
    {"nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pPeriodo", "1"}}},
    {"nRptBalanceSheetAnalysis",
     {{"pCodigoEmpresa", "1-3"}, {"pDataBase", "30/06/2024"}, {"pTipoAnalise", "1"}, {"pIncluirLogo", "1"}}},
    // Others.
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "3"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "4"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "5"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "6"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "7"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "8"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "9"}}},
    {"nRptBalanceSheet",
     {{"pCodigoEmpresa", "2"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "1"},
      {"pImpReconhecimentoTodasFolhas", "1"}, {"pAssinSocio", "2"}, {"pAssinCont", "1"}}},
    {"nRptTrialBalanceCashFlow",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
      {"pClassifConta", "1.1.01"}, {"pImprimirGrafico", "1"}, {"pTotalEmBaixo", "1"}, {"pIncluiClassif", "1"},
      {"pAssinCont", "1"}}},
    {"nRptTrialBalanceCostCenterChartMgmt", {{"pCodigoEmpresa", "2"}, {"pTotalizarCentroCusto", "1"}}},
    {"nRptTrialBalanceCostCenterChartMgmt",
     {{"pCodigoEmpresa", "2"}, {"pImprimirModoGrafico", "1"}, {"pListar", "2"}, {"pIncluiCodReduz", "1"},
      {"pIncluiClassif", "1"}}},
    {"nRptTrialBalanceCostCenterChartMgmt",
     {{"pCodigoEmpresa", "2"}, {"pImprimirModoGrafico", "1"}, {"pTotalizarCentroCusto", "1"},
      {"pIncluiCodReduz", "1"}}},
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "2"}, {"pImpCampo", "12"}}},
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "2"}, {"pGrafico", "1"}, {"pImpCampo", "12"}}},
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "2"}, {"pListar", "2"}, {"pGrafico", "1"}}},
    {"nRptTrialBalanceCostCenterAccountMgmt", {{"pCodigoEmpresa", "2"}, {"pImpCodigoCCusto", "1"}}},
    {"nRptTrialBalanceCostCenterAccountMgmt",
     {{"pCodigoEmpresa", "2"}, {"pListar", "2"}, {"pImprimirModoGrafico", "1"}}},
    {"nRptBalances",
     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"},
      {"pRelacionarFiliais", "1"}, {"pTipoCons", "2"}}},
    {"nRptBalancesMgmt",
     {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}, {"pEstrutura", "2"},
      {"pRelacionarFiliais", "1"}}},
    {"nRptBalancesMgmt", {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptEquityChanges",
     {{"pCodigoEmpresa", "1-2"}, {"pInclPeriodoAnt", "1"}, {"pDataInicialPerAnt", "01/01/2023"},
      {"pDataFinalPerAnt", "31/12/2023"}}},
    {"nRptRetainedEarnings", {{"pCodigoEmpresa", "2"}, {"pModeloDLPA", "1"}, {"pImpContaSint", "1"}}},
    {"nRptRetainedEarnings",
     {{"pCodigoEmpresa", "1-2"}, {"pImprimirModoGrafico", "1"}, {"pDataInicialPerAnt", "01/01/2023"},
      {"pDataFinalPerAnt", "31/12/2023"}}},
    {"nRptFundsStatement", {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}}},
    {"nRptStatementByActivity", {{"pCodigoEmpresa", "2"}}},
    {"nRptExplanatoryNotes",
     {{"pCodigoEmpresa", "1"}, {"pImpReconhecimento", "Reconhecemos a exatidão das presentes notas explicativas."},
      {"pAssinSocio", "1"}, {"pAssinCont", "1"}, {"pCodigoCont", "1"}}},
    {"nRptExplanatoryNotes", {{"pCodigoEmpresa", "2"}, {"pIndiceNotaExplica", "1-2"}, {"pInclLivroFol", "1"}}},
    {"nRptRevenue",
     {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}, {"pInclLivroFol", "1"}, {"pAssinSocio", "1"},
      {"pImpReconhecimento", "Reconhecemos a exatidão do presente relatório de receitas."}}},
    {"nRptRevenue", {{"pCodigoEmpresa", "2"}, {"pRelacionarFiliais", "1"}, {"pTotalEmBaixo", "1"}}},
    {"nRptRevenue", {{"pCodigoEmpresa", "2"}, {"pImpRelCadaFilial", "1"}, {"pRelacionarFiliais", "1"}}},
    {"nRptRevenue", {{"pCodigoEmpresa", "1-2"}, {"pModelo", "2"}, {"pAssinSocio", "1"}}},
    {"nRptRatios",
     {{"pCodigoEmpresa", "2"}, {"pIncluirLogo", "1"}, {"pInclLivroFol", "1"}, {"pAssinSocio", "1"},
      {"pImpReconhecimento", "Reconhecemos a exatidão dos presentes índices."}}},
    {"nRptBudgetActualCompareMgmt",
     {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}, {"pRelacionarFiliais", "2"}}},
    {"nRptBudgetActualCompare",
     {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}, {"pConverteMoeda", "1"}, {"pMoeda", "2"}}},
    {"nRptBudgetActualPeriodMgmt", {{"pDataInicial", "15/03/2024"}, {"pTotalEmBaixo", "0"}}},
    {"nRptBudgetActualPeriod",
     {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}, {"pDataRealizadoInicial", "01/01/2024"},
      {"pDataRealizadoFinal", "31/03/2024"}, {"pRelacionarFiliais", "2"}, {"pConverteMoeda", "1"},
      {"pCodigoMoeda", "2"}}},
    {"nRptBudgetActualPeriod",
     {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
      {"pDataRealizadoInicial", "01/01/2024"}, {"pDataRealizadoFinal", "31/12/2024"}, {"pImpSintetica", "1"},
      {"pIncluiClassif", "0"}}},
    {"nRptBudgetActualPeriod",
     {{"pCodigoEmpresa", "1-2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/05/2024"},
      {"pDataRealizadoInicial", "01/03/2024"}, {"pDataRealizadoFinal", "31/05/2024"}, {"pImpAnalitica", "1"},
      {"pRelacionarFiliais", "3"}, {"pPularLinhaAnal", "1"}, {"pQuebraTipoOrcamento", "0"}}},
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "2"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "31/03/2024"},
      {"pDataInicialRealizado", "01/01/2024"}, {"pDataFinalRealizado", "31/03/2024"}, {"pListarPercentSaldo", "0"}}},
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "2"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "31/03/2024"},
      {"pDataInicialRealizado", "01/01/2024"}, {"pDataFinalRealizado", "31/03/2024"}}},
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "2"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "31/12/2024"},
      {"pDataInicialRealizado", "10/01/2024"}, {"pDataFinalRealizado", "15/12/2024"}, {"pCodigoMoeda", "2"},
      {"pListarClassifConta", "1"}}},
    {"nRptUnreconciledEntries", {{"pDataInicial", "01/10/2024"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptUnreconciledEntries",
     {{"pCodigoEmpresa", "1"}, {"pOrientacao", "1"}, {"pDataInicial", "01/10/2024"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptEntryCheckMgmt",
     {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/05/2024"}, {"pOrdem", "3"}}},
    {"nRptEntriesVsMgmtEntries",
     {{"pListaLctoDif", "1"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"}, {"pCodigoMoeda", "2"}}},
    {"nRptIncomeStatementHorizontalAnalysis", {{"pCodigoEmpresa", "2"}, {"pDataBase", "30/09/2024"}}},
    {"nRptIncomeStatementHorizontalAnalysis",
     {{"pCodigoEmpresa", "2"}, {"pDataBase", "31/12/2024"}, {"pPeriodo", "5"}, {"pTipoAnalise", "1"}}},
    {"nRptTrialBalanceHorizontalAnalysis", {{"pCodigoEmpresa", "2"}, {"pDataBase", "30/09/2024"}}},
    {"nRptMonthlyTrackingHorizontalAnalysis", {{"pCodigoEmpresa", "2"}, {"pDataBase", "30/09/2024"}}},
    {"nRptCostCenterTrackingByAccount",
     {{"pCodigoEmpresa", "2"}, {"pListar", "4"}, {"pTotalizarPeriodos", "1"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptMonthlyTrackingHorizontalAnalysis", {{"pCodigoEmpresa", "2"}, {"pDataBase", "30/09/2024"}, {"pListar", "4"}}},
    {"nRptBalanceSheet",
     {{"pCodigoEmpresa", "2"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "1"}, {"pInclPeriodoAnt", "1"},
      {"pDataBalancoAnt", "31/12/2023"}}},
    {"nRptBalanceSheet",
     {{"pCodigoEmpresa", "2"}, {"pDataFinal", "31/12/2024"}, {"pModeloBalanco", "3"}, {"pInclPeriodoAnt", "1"},
      {"pDataBalancoAnt", "31/12/2023"}, {"pGrafico", "1"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pInclPeriodoAnt", "1"}}, "nRptAccountingStatementDFCI"},
    {"nRptAccountingStatement",
     {{"pCodigoEmpresa", "2"}, {"pGrafico", "1"}, {"pInclPeriodoAnt", "1"}}, "nRptAccountingStatementDVA"},
    {"nRptAccountingStatement",
     {{"pCodigoEmpresa", "2"}, {"pGrafico", "1"}, {"pInclPeriodoAnt", "1"}}, "nRptAccountingStatementDLPA"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pTipoProcesso", "1"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pTipoProcesso", "2"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "2"}, {"pTipoProcesso", "6"}}},
};

// A layout on a copy holding the largest amount: it prints whole, with no
// layout fault.
void ConferirValorMaximo(const TLayoutCase& c, const std::string& db) {
  // The trace carries the case into the failures raised here. Without it they would point at this
  // helper's lines, which are the same for both suites that call it.
  SCOPED_TRACE(Describe(c));
  TPrintRequest req = PrintRequest(c.Module, db, c.Params);
  req.Definition = c.Definition;
  TPrintResult r = PrintReport(req);
  // In a helper, ASSERT returns from the helper and not from the test that called it. That is
  // enough here, because the tests that call this function do nothing after it.
  ASSERT_FALSE(r.Log.Pages.empty());
  // Counts the texts that show the largest amount in full, over the whole print. At least one is
  // asked for, not one per page. This also proves that the case reaches the large entry: if its
  // company or dates missed it, the print might have no layout fault and still check nothing.
  int inteiros = 0;
  for (const TPrintPage& p : r.Log.Pages) inteiros += VisibleTextsHolding(p, kValorMaximoTexto);
  EXPECT_GT(inteiros, 0);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
}

// A layout whose amount columns widen only for the figures that need it:
// an ordinary print keeps the definition's columns and description (their
// boxes read from the module's JSON), and a print holding the largest
// amount widens each column to hold its 20 characters, the columns' gaps
// and the line's right edge kept, the description narrowed by what the
// columns took.
struct TColunasDefinidas {
  // Names the module whose definition file gives the expected boxes. The two logs handed in along
  // with it must come from the same module, or the boxes compared would belong to different
  // reports.
  const char* Modulo;
  // The number of the section in the print log where the objects are looked up. Headings and value
  // lines lie in different sections, so each needs a check of its own.
  int Secao;
  // The order matters: the check follows the right edges from one name to the next, and takes the
  // last name as the column that ends the line.
  std::vector<std::string> Valores;  // left to right
  // The object that gives up room. Its left edge must stay and its width must shrink by exactly
  // what the value columns gained.
  std::string Descricao;
};
// Compares three sources for the same objects: the definition, an ordinary print and a print with
// the largest amount. The ordinary print must match the definition; the other must keep both ends
// of the line while the room moves from the description to the amounts. A failed ASSERT leaves
// this function at once, so the checks on the description are skipped when a column is not found.
void ConferirColunasDefinidas(const TPrintLog& comum, const TPrintLog& maximo, const TColunasDefinidas& c) {
  const TReportDefinition def = DefinicaoDoModulo(c.Modulo);
  // Sums what each column gained over its defined width. With columns defined 90 and 100 wide that
  // print 120 and 120 wide, it ends at 30 + 20 = 50, and a description defined 300 wide must then
  // print 250 wide.
  int tomado = 0;
  int direita = 0;  // the right edge of the last column
  // Ends the loop holding the defined box of the last name in the list, whose right edge is the
  // one the widened line must keep. The list therefore has to name at least one column.
  TCaixaDefinida ultima;
  for (const std::string& nome : c.Valores) {
    SCOPED_TRACE(nome);
    const TCaixaDefinida definida = CaixaDefinida(def, nome);
    const TPrintObject* o = ObjetoDaSecao(comum, c.Secao, nome);
    const TPrintObject* m = ObjetoDaSecao(maximo, c.Secao, nome);
    // Has to come before the comparisons, which read through both pointers. It also refuses a box
    // with a negative left edge, so a name missing from a log, or without a usable box in the
    // definition, stops the check here.
    ASSERT_TRUE(o && m && definida.Left >= 0);
    // Equality, not a minimum: columns that widen when the figures do not need it would fail here,
    // even if the text fitted.
    EXPECT_EQ(o->Left, definida.Left);
    EXPECT_EQ(o->Width, definida.Width);
    // The largest amount, 9.999.999.999.999,99, has 20 characters: 15 digits, four dots and the
    // comma. The width is measured in the units of one column of the text output, so a box that
    // passes holds the figure there as well.
    EXPECT_GE(m->Width, 20 * kTextColumnUnits);
    tomado += m->Width - definida.Width;
    // Taking the maximum and then asking for equality means that this column must end no further
    // left than the ones before it. If a widened column slid past its right-hand neighbour, the
    // neighbour's edge would be smaller than the maximum and the check would fail.
    direita = std::max(direita, m->Left + m->Width);
    EXPECT_EQ(direita, m->Left + m->Width);
    ultima = definida;
  }
  // The line must end where the definition ends it, so the columns have to grow towards the left.
  // Growing to the right would push the last amount past the edge of the line.
  EXPECT_EQ(direita, ultima.Right());
  const TCaixaDefinida descricao = CaixaDefinida(def, c.Descricao);
  const TPrintObject* d = ObjetoDaSecao(comum, c.Secao, c.Descricao);
  const TPrintObject* dm = ObjetoDaSecao(maximo, c.Secao, c.Descricao);
  // The same guard as for the columns, needed before the two pointers are read below.
  ASSERT_TRUE(d && dm && descricao.Left >= 0);
  EXPECT_EQ(d->Width, descricao.Width);
  // With the left edge fixed here, the right edge fixed above and the width taken from the
  // description equal to the width the columns gained, the total of the gaps along the line cannot
  // have changed.
  EXPECT_EQ(dm->Left, d->Left);
  EXPECT_EQ(dm->Width, descricao.Width - tomado);
}

// A partner's book holds his share of each amount: 60 % of the largest
// amount a column holds prints whole in the book and in its monthly trial
// balance.
TEST_F(LayoutGuard, RuralBookPartnerSharePrintsWhole) {
  // Runs the book first without and then with the monthly totals. The ASSERT on the pages ends the
  // whole test, so when the first print is empty the second one is not made.
  for (const char* mensal : {"0", "1"}) {
    SCOPED_TRACE(mensal);
    TPrintResult r = PrintModule("nRptRuralCashBook", *Dir / "maximos.sqlite",
                                 {{"pCodigoEmpresa", "1"}, {"pContaCtb", "1107"}, {"pBasePerc", "1"},
                                  {"pCodigoSocio", "1"}, {"pTotalizacaoMensal", mensal}});
    ASSERT_FALSE(r.Log.Pages.empty());
    // 60 % of 9.999.999.999.999,99 is 5.999.999.999.999,994, which prints with two decimals as
    // 5.999.999.999.999,99. Looking for the share and not for the full amount shows that the
    // percentage was applied before the figure was printed.
    int inteiros = 0;
    for (const TPrintPage& p : r.Log.Pages) inteiros += VisibleTextsHolding(p, "5.999.999.999.999,99");
    EXPECT_GT(inteiros, 0);
    // The credited client's share closes the month's trial balance negative.
    if (std::string(mensal) == "1") {
      // The brackets are part of the text looked for, so a negative that lost its closing bracket
      // at the edge of its box would not be counted. The amount has 20 characters and the
      // bracketed form 22, which makes it the harder one to fit.
      int negativos = 0;
      for (const TPrintPage& p : r.Log.Pages) negativos += VisibleTextsHolding(p, "(5.999.999.999.999,99)");
      EXPECT_GT(negativos, 0);
    }
    for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  }
}
// Adds nothing to the fixture but a suite name. GoogleTest ties a parameterised test to the name
// it was written under, so the cases of kLargestAmountCases run PrintWhole and not the general
// layout test. The setup, the teardown and Dir are inherited, so this suite makes the four copies
// for itself as well.
class LargestAmounts : public LayoutGuard {};

// The whole check lies in the helper, which LargestOtherAmounts calls too with another copy. A
// change to what "prints whole" means therefore reaches both tables of cases.
TEST_P(LargestAmounts, PrintWhole) { ConferirValorMaximo(GetParam(), *Dir / "maximos.sqlite"); }


// ValuesIn copies the table, and each of its lines becomes one test. The function below names the
// tests; without it they would be told apart by their number alone.
INSTANTIATE_TEST_SUITE_P(EveryLayout, LargestAmounts, ::testing::ValuesIn(kLargestAmountCases),
                         [](const ::testing::TestParamInfo<TLayoutCase>& i) {
                           // The index keeps the names unique, which GoogleTest requires, since a
                           // module has as many lines as it has layouts. The first two cases are
                           // nRptBankEntryStatement_0 and nRptBankEntryStatement_1. A line put in
                           // the middle of the table changes the number of those after it, which
                           // matters when a test is picked by name.
                           return std::string(i.param.Module) + "_" + std::to_string(i.index);
                         });

// The layouts that read the largest amount where the first copy holds none,
// on the copy MaximizarOutrosValores makes: the expense books (an operating
// expense of 9.999.999.999.999,99), the declaration (a partner's capital of
// that amount), the credit card statement, the opening balances and the
// management budget listing (one row each of that amount), and the entries'
// differences (that opening balance is a debit with no credit on its day).
const TLayoutCase kLargestOtherCases[] = {
    {"nRptExpenses", {{"pCodigoEmpresa", "1"}, {"pIncluirLogo", "1"}, {"pInclLivroFol", "1"}, {"pAssinSocio", "1"},
                      {"pImpReconhecimento", "Reconhecemos a exatidão do presente relatório de despesas."}}},
    {"nRptExpenses", {{"pCodigoEmpresa", "1"}, {"pRelacionarFiliais", "2"}, {"pTotalEmBaixo", "1"}}},
    {"nRptExpenses", {{"pCodigoEmpresa", "1"}, {"pImpRelCadaFilial", "1"}, {"pInclLivroFol", "1"}}},
    {"nRptExpenses", {{"pCodigoEmpresa", "1-2"}, {"pModelo", "2"}, {"pAssinSocio", "1"}}},
    {"nRptExpenses", {{"pRelacionarFiliais", "2"}, {"pPularLinha", "1"}, {"pInclLivroFol", "1"}}},
    {"nRptDeclarationNbcTg1002", {{"pCodigoEmpresa", "1-2"}, {"pAssinSocio", "1"}}},
    {"nRptBankEntryStatement", {{"pTipoMovimento", "2"}, {"pTipoValores", "2"}}},
    {"nRptBankEntryStatement", {{"pTipoMovimento", "2"}}},
    {"nRptOpeningBalances", {}},
    {"nRptOpeningBalances", {{"pQuebra", "2"}}},
    {"nRptOpeningBalancesMgmt", {}},
    {"nRptBudgetMgmt", {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}}},
    {"nRptEntryDifferences", {{"pTipoDetalhe", "2"}, {"pListarDifZero", "1"}}},
    {"nRptEntryDifferences", {{"pTipoDetalhe", "3"}}},
};

// Derives straight from TestWithParam and not from LayoutGuard, because its cases need one copy
// with other rows raised to the largest amount. It would otherwise prepare four databases that
// they do not read.
class LargestOtherAmounts : public ::testing::TestWithParam<TLayoutCase> {
protected:
  // Made once for the suite, as in LayoutGuard. The TEST_F test of this class belongs to a suite
  // apart from the instantiated cases, so the copy is prepared for each of the two.
  static void SetUpTestSuite() {
    Dir = new TempDir();
    TDemoOptions o;
    o.Entries = 3000;
    // The name of the variant differs from "maximos" because another function alters this copy:
    // the two hold the largest amount in different tables.
    CopyPreparedDemoDatabase(*Dir / "outros.sqlite", "maximos-outros", o,
                             [](const std::string& p) { MaximizarOutrosValores(p); });
  }
  static void TearDownTestSuite() { delete Dir; }
  // A static of this class, separate from the one in LayoutGuard, so the two fixtures do not share
  // a directory or its lifetime.
  static TempDir* Dir;
};
TempDir* LargestOtherAmounts::Dir = nullptr;

TEST_P(LargestOtherAmounts, PrintWhole) { ConferirValorMaximo(GetParam(), *Dir / "outros.sqlite"); }

// The prefix EveryLayout is used for LargestAmounts too. That is allowed, because an
// instantiation's name has to be unique just within its own suite.
INSTANTIATE_TEST_SUITE_P(EveryLayout, LargestOtherAmounts, ::testing::ValuesIn(kLargestOtherCases),
                         [](const ::testing::TestParamInfo<TLayoutCase>& i) {
                           // The index counts over the whole table, not per module: the five
                           // expense lines end in _0 to _4, and the declaration that follows them
                           // is nRptDeclarationNbcTg1002_5.
                           return std::string(i.param.Module) + "_" + std::to_string(i.index);
                         });

// The management opening balances and the management budget listing: the
// demo's figures print in the definition's columns, the copy holding the
// largest amount widens them.
TEST_F(LargestOtherAmounts, AmountColumnsWidenOnlyForTheLargestFigures) {
  // The fixture holds just the altered copy, so the ordinary database needed for comparison is
  // made here. This directory is local and is removed when the test ends.
  TempDir dir;
  TDemoOptions o;
  // Has to match the number of entries used in SetUpTestSuite. The two databases should differ in
  // the raised amounts alone, or a change in a column's width could come from other rows.
  o.Entries = 3000;
  CopyDemoDatabase(dir / "demo.sqlite", o);
  // Joins a print with the columns to check in it. The module is named twice in each case, once
  // for the print and once for its definition, and the two names must agree.
  struct TCaso {
    const char* Module;
    TParams Params;
    TColunasDefinidas Colunas;
  };
  // The first case has two amount columns, so the description must give up the room that both
  // gain; the second has one column. The numbers 9 and 8 are the sections that hold the value
  // lines.
  const TCaso casos[] = {
      {"nRptOpeningBalancesMgmt", {}, {"nRptOpeningBalancesMgmt", 9, {"EtqDebito", "EtqCredito"}, "EtqNome"}},
      {"nRptBudgetMgmt",
       {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}},
       {"nRptBudgetMgmt", 8, {"Step_1.ValorOrcado"}, "EtqConta"}},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.Module);
    // Both prints take the same parameters and differ in the database alone. The first must come
    // out in the definition's columns and the second in widened ones.
    TPrintResult comum = PrintModule(c.Module, dir / "demo.sqlite", c.Params);
    TPrintResult maximo = PrintModule(c.Module, *Dir / "outros.sqlite", c.Params);
    ConferirColunasDefinidas(comum.Log, maximo.Log, c.Colunas);
  }
}

// The free codes of a range, read back from the text output: every free code
// is there whole (the text output used to drop the last code of lines the
// font's measure let through), and no used code is.
TEST_F(LayoutGuard, TextOutputShowsEveryFreeCode) {
  // Used twice: the program prints from this database, and the test reads the expected codes from
  // the same file. The range is 1995 to 2130, which holds 136 codes.
  const std::string db = *Dir / "demo.sqlite";
  // Runs the program itself, because the fault looked for shows in the text it writes and not in
  // the print log. The path is quoted for the shell; the other arguments hold no spaces.
  CmdResult r = RunCmd(Nrw() + " print nRptCompanyChartAvailableAccounts --db " + Quote(db) +
                       " -p pCodigoEmpresa=1 -p pNumeracaoInicial=1995 -p pNumeracaoFinal=2130 -p pTipoNumeracao=0");
  // The error output is added to the message, since the exit code alone would not tell why the
  // print failed. Going on after a failure would report all the free codes as missing.
  ASSERT_EQ(r.Status, 0) << r.Err;
  auto conn = OpenConnection(db);
  // Asks the chart of accounts directly, so the expected result does not depend on the module
  // under test. Both limits of "between" are included, as they are in the loop at the end.
  auto usadas = conn->Query(
      "select CONTACTB from PLANOESPEC where CODIGOEMPRESA = 1 and CONTACTB between 1995 and 2130", Variant());
  std::set<int> usada;
  for (usadas->First(); !usadas->Eof(); usadas->Next()) usada.insert(usadas->Fields(0)->AsInteger());
  // The lines of codes: "1995, 1996, ..." (a line that starts with a digit).
  std::set<int> impressa;
  // Reads the output line by line and keeps the lines that can hold codes. Titles and headings
  // that begin with a letter or a space, and empty lines, are passed over.
  std::istringstream linhas(r.Out);
  for (std::string l; std::getline(linhas, l);) {
    if (l.empty() || l[0] < '0' || l[0] > '9') continue;
    std::istringstream codigos(l);
    // The pieces between commas are trimmed and turned into numbers. A comma at the very end of a
    // line gives no further piece, so it does no harm. A code cut short is still read, but as
    // another number: 2130 without its last digit becomes 213, and the check below then finds 2130
    // missing.
    for (std::string c; std::getline(codigos, c, ',');) impressa.insert(std::stoi(Trim(c)));
  }
  int livres = 0;
  // Goes through the whole range and not through the codes that were printed, so a missing code is
  // noticed as well as one too many. The printed codes are kept in a set, which means that a code
  // printed twice counts once.
  for (int c = 1995; c <= 2130; ++c) {
    if (usada.count(c)) {
      EXPECT_EQ(impressa.count(c), 0u) << c;
    } else {
      ++livres;
      EXPECT_EQ(impressa.count(c), 1u) << c;
    }
  }
  // Guards the test against having nothing to check. Of the 136 codes at least 101 must be free,
  // so at most 35 may be in use; with few free codes the list could be too short to fill the lines
  // where the last code matters.
  EXPECT_GT(livres, 100);
}

// The tracking by cost centre's total column of balances is the last
// month's balance: March and April each hold the largest amount, and the
// total prints it whole, once (their sum is no balance the ledger holds).
TEST_F(LayoutGuard, TrackingTotalOfBalancesIsTheLastMonthsWhole) {
  // The copy with one very large entry per company. Company 2 is used here, with the parameters
  // below asking for balances and for a total over the periods.
  const std::string db = *Dir / "maximos.sqlite";
  const std::string args = " --db " + Quote(db) + " -p pCodigoEmpresa=2 -p pListar=4 -p pTotalizarPeriodos=1";
  // The first run ends with the month of the large entry, the second one month later. In the
  // second run two months carry the same balance, and that is where adding the months up would
  // differ from taking the last one.
  for (const char* fim : {"31/03/2024", "30/04/2024"}) {
    SCOPED_TRACE(fim);
    const CmdResult r = RunCmd(Nrw() + " print nRptCostCenterTrackingByAccount" + args + " -p pDataFinal=" + fim);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The figure must appear twice on one line with four spaces between, which is how the last
    // month and the total stand side by side. A figure cut short or run into its neighbour would
    // break this exact text.
    EXPECT_NE(r.Out.find(std::string(kValorMaximoTexto) + "    " + kValorMaximoTexto), std::string::npos) << r.Out;
    // 19.999.999.999.999,98 is twice 9.999.999.999.999,99, the total that adding March and April
    // would give. It is looked for in the whole output, so it must not turn up on another line
    // either.
    EXPECT_EQ(r.Out.find("19.999.999.999.999,98"), std::string::npos) << r.Out;
  }
}

// The branch comparison draws each account's branches as a chart: on the
// largest-amount copy a bar holds 9.999.999.999.999,99, the chart's table
// fits its columns, and the text output writes the figure whole.
TEST_F(LayoutGuard, BranchComparisonChartsTheLargestAmount) {
  const std::string db = *Dir / "maximos.sqlite";
  // Kept in one place because the report is printed twice, once through the host for its chart
  // data and once by the program for its text. Both prints must be of the same period and company.
  const TParams params = {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  TPrintResult r = PrintModule("nRptBranchAccountComparison", db, params);
  int barras = 0;
  // Goes down from page to section to object, and reads the chart's series just for the objects
  // that have one. The comparison with the amount is exact, so a bar that was rounded, scaled or
  // changed on its way into the chart is not counted.
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      for (const TPrintObject& o : s.Objects)
        if (o.Chart)
          for (const TChartSeries& serie : o.Chart->Series)
            barras += int(std::count(serie.Values.begin(), serie.Values.end(), 9999999999999.99));
  // The figure has to be in the data of some bar before the layout says anything: a chart drawn
  // without it would have no fault to show.
  EXPECT_GT(barras, 0);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  // Turns the same parameters into arguments for the program. They go in without quotes, which
  // works because no value here has a space.
  std::string args;
  for (const auto& [k, v] : params) args += " -p " + k + "=" + v;
  const CmdResult t = RunCmd(Nrw() + " print nRptBranchAccountComparison --db " + Quote(db) + args);
  ASSERT_EQ(t.Status, 0) << t.Err;
  // The text looked for joins the branch's name and its amount with two spaces, so it proves both
  // that the figure is whole and that it stands on the line of the right branch.
  EXPECT_NE(t.Out.find(std::string("Matriz  ") + kValorMaximoTexto), std::string::npos) << t.Out;
}

// Gives the cases to the one TEST_P of LayoutGuard. The tests written with TEST_F on the same
// class are not repeated for them and run once each, under the plain suite name.
INSTANTIATE_TEST_SUITE_P(EveryModule, LayoutGuard, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<TLayoutCase>& i) {
                           // As in the other tables, the index tells apart the lines of one
                           // module: the first two are nRptAbbreviations_0 and
                           // nRptAbbreviations_1.
                           return std::string(i.param.Module) + "_" + std::to_string(i.index);
                         });

// The customer and supplier reconciliation on the movement table a calling
// screen hands over (the test CSV, plus a line whose history fills its column).
TEST_F(LayoutGuard, ReconciliationTableHandedInProcess) {
  // The report gets the text of a handle to this table and not its rows, so the table has to live
  // until the prints are done. It is also why the test prints inside its own process and does not
  // start the program.
  std::unique_ptr<TnClientDataSet> t = TabelaDoCsv();
  // The values go in by position, so they must follow the order of the table's columns. The
  // history is 90 characters long. The last value is the balance, handed over as text that is
  // already formatted, so the print has to fit it as the caller wrote it.
  t->AppendRecord({Variant(2LL), Variant(9LL), Variant::Date(StrToDate("30/03/2024")), Variant(2102LL),
                   Variant(std::string(
                       "Manutenção de Equipamentos Agrícolas e Serviços Técnicos Especializados da Região Nordeste")),
                   Variant(9999999999.99), Variant(9999999999.99), Variant(std::string("9999999999")),
                   Variant(std::string("-9.999.999.999,99"))});
  // The rows come from the handed table in both runs. The second database adds long names around
  // them, so both the caller's long history and the long names are met.
  for (const char* db : {"demo.sqlite", "longos.sqlite"}) {
    SCOPED_TRACE(db);
    TPrintResult r = PrintModule("nRptSupplierReconciliation", *Dir / db,
                                 {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                  {"pDados", t->HandleText()}});
    // Both copies must print the same number of pages, so the longer names may not push the report
    // on to a third one.
    EXPECT_EQ(r.Log.Pages.size(), 2u);
    for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  }
}

// The income statement analysis and the customer and supplier
// reconciliation (its columns read from their titles: a line's balance
// takes the blank room beside its box): the demo's figures print in the
// definition's columns, the largest amount widens them.
TEST_F(LayoutGuard, AmountColumnsWidenOnlyForTheLargestFigures) {
  // Shared by both prints of the analysis, so that the database is the one thing that differs
  // between them.
  const TParams analise = {{"pCodigoEmpresa", "2"}, {"pDataBase", "30/09/2024"}};
  {
    // The block around this part ends the trace with it. Otherwise this module's name would also
    // be shown with failures of the reconciliation further down.
    SCOPED_TRACE("nRptIncomeStatementHorizontalAnalysis");
    TPrintResult comum = PrintModule("nRptIncomeStatementHorizontalAnalysis", *Dir / "demo.sqlite", analise);
    TPrintResult maximo = PrintModule("nRptIncomeStatementHorizontalAnalysis", *Dir / "maximos.sqlite", analise);
    const char* const modulo = "nRptIncomeStatementHorizontalAnalysis";
    // Checks the value lines. The headings are checked separately below, because they lie in
    // another section with objects of their own and could stay narrow while the amounts under them
    // widen.
    ConferirColunasDefinidas(comum.Log, maximo.Log, {modulo, 8, {"C1", "C2", "C3"}, "pDescriContaDRE"});
    // The column headings over them, on the company's pages.
    ConferirColunasDefinidas(comum.Log, maximo.Log,
                             {modulo, 11, {"TitValor1", "TitValor2", "TitValor3"}, "EtqDescr"});
  }
  SCOPED_TRACE("nRptSupplierReconciliation");
  std::unique_ptr<TnClientDataSet> demo = TabelaDoCsv();
  // The function is asked about the lines of the CSV and refuses each one, so the table keeps its
  // columns but none of the test rows. The row added next is then the one that decides the widths.
  std::unique_ptr<TnClientDataSet> maior = TabelaDoCsv([](const std::vector<std::string>&) { return false; });
  // Debit, credit and balance all hold the largest amount, so the three columns checked below each
  // have a reason to widen. The balance is given as text with a minus sign, which makes it 21
  // characters long.
  maior->AppendRecord({Variant(2LL), Variant(1LL), Variant::Date(StrToDate("15/03/2024")), Variant(2102LL),
                       Variant(std::string("Fatura do maior valor")), Variant(9999999999999.99),
                       Variant(9999999999999.99), Variant(std::string("700")),
                       Variant("-" + std::string(kValorMaximoTexto))});
  // Both prints read the ordinary database, because the amounts come from the table handed over.
  // The table is passed as a plain pointer and stays owned by the test, which keeps it alive
  // during the print.
  auto conciliacao = [&](TnClientDataSet* t) {
    return PrintModule("nRptSupplierReconciliation", *Dir / "demo.sqlite",
                       {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                        {"pDados", t->HandleText()}});
  };
  TPrintResult comum = conciliacao(demo.get());
  TPrintResult maximo = conciliacao(maior.get());
  // The columns are found by their titles in section 1, and the title of the history is the one
  // that gives up the room.
  ConferirColunasDefinidas(comum.Log, maximo.Log,
                           {"nRptSupplierReconciliation", 1, {"TitDebito", "TitCredito", "TitSaldo"}, "TitHistorico"});
}

// The reconciliation on a handed table whose one client has a debit and
// another a credit of the largest amount a column holds: each prints whole,
// with the running balance the caller wrote.
TEST_F(LayoutGuard, ReconciliationTableWithTheLargestAmounts) {
  // Starts from the table's columns without rows, as in the test above, so the figures counted at
  // the end can come from the two rows added here and not from the CSV.
  std::unique_ptr<TnClientDataSet> t = TabelaDoCsv([](const std::vector<std::string>&) { return false; });
  // The first client has the amount as a debit, with a zero credit and a positive balance.
  t->AppendRecord({Variant(2LL), Variant(1LL), Variant::Date(StrToDate("15/03/2024")), Variant(2102LL),
                   Variant(std::string("Fatura do maior valor")), Variant(9999999999999.99), Variant(0.0),
                   Variant(std::string("700")), Variant(std::string(kValorMaximoTexto))});
  // The second client has it as a credit, with a zero debit and a balance that starts with a minus
  // sign. Using two clients puts the amount in both columns without one movement cancelling the
  // other.
  t->AppendRecord({Variant(3LL), Variant(1LL), Variant::Date(StrToDate("20/03/2024")), Variant(2102LL),
                   Variant(std::string("Pagamento do maior valor")), Variant(0.0), Variant(9999999999999.99),
                   Variant(std::string("701")), Variant("-" + std::string(kValorMaximoTexto))});
  TPrintResult r = PrintModule("nRptSupplierReconciliation", *Dir / "demo.sqlite",
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                {"pDados", t->HandleText()}});
  ASSERT_FALSE(r.Log.Pages.empty());
  int inteiros = 0;
  for (const TPrintPage& p : r.Log.Pages) inteiros += VisibleTextsHolding(p, kValorMaximoTexto);
  // Four is the count of figures handed in: the debit and its balance for one client, the credit
  // and its balance for the other. More are accepted, since totals may repeat the amount, but
  // fewer would mean that one of the four was lost or cut.
  EXPECT_GE(inteiros, 4);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
}

}  // namespace
