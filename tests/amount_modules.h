// Every module that reads entries or another money column, with
// parameters under which it reads them, and what a print of one tells of
// an amount past the limit: the shared refusal naming where it was read,
// and the figures a print shows. Shared by the tests of amounts beyond the
// limit and of one rule for the amounts on every path.
#pragma once
#include <cstdint>
#include <exception>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "host/app/runner.h"
#include "test_support.h"

namespace nrwtest {

// Turns a module, its parameters and an optional definition into one case, and gives the tools to
// print that case and judge what came back. ImprimirCaso builds the request from a case and either
// fills a print result or returns the exception's text. RecusaPeloNome then tells the shared
// refusal from other failures, while Figuras turns printed text into whole cents, so that amounts
// compare exactly as integers. The case table copies kAno, directly or through Mais, so kAno has
// to stay defined above it.
struct TCaso {
  const char* Module;
  TParams Params;
  // Empty, not null, when the case names no definition: the stream operator below dereferences it.
  const char* Definition = "";
};

inline std::ostream& operator<<(std::ostream& os, const TCaso& c) {
  // A case prints as nRptAccountingStatement@nRptAccountingStatementDRA pCodigoEmpresa=1, which
  // keeps apart cases that share a module. The explicit empty std::string gives both branches of
  // the conditional one type.
  os << c.Module << (*c.Definition ? std::string("@") + c.Definition : std::string());
  for (const auto& [n, v] : c.Params) os << " " << n << "=" << v;
  return os;
}

inline const TParams kAno = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
// Takes its argument by value and leaves kAno as it is. The calls in the table add only names that
// kAno lacks, such as pModelo, so no case depends on which side wins for a duplicate.
inline TParams Mais(TParams extra) { return MesclarParams(kAno, extra); }

// A module may stand here more than once: nRptAccountingStatement by definition, nRptJournal by
// pModelo, nRptRuralCashBook by company. The module name alone therefore does not identify a case.
// An empty list passes no parameters.
inline const TCaso kModulosComValores[] = {
    {"nRptAbbreviations", {}},
    {"nRptAccountingAudit", {{"pCodigoEmpresa", "1"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}}},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}}, "nRptAccountingStatementDFCD"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}}, "nRptAccountingStatementDFCI"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}}, "nRptAccountingStatementDLPA"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}}, "nRptAccountingStatementDRA"},
    {"nRptAccountingStatement", {{"pCodigoEmpresa", "1"}}, "nRptAccountingStatementDVA"},
    {"nRptAnnualTracking", {{"pCodigoEmpresa", "1"}}},
    {"nRptBalanceSheet", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}}},
    {"nRptBalanceSheetIfrs", {{"pCodigoEmpresa", "2"}}},
    {"nRptBalances", kAno},
    {"nRptBalancesMgmt", kAno},
    {"nRptBankEntryStatement", {{"pCodigoEmpresa", "1"}}},
    {"nRptBranchAccountComparison", kAno},
    {"nRptBudgetActualByPeriods",
     {{"pCodigoEmpresa", "1"}, {"pDataInicialOrcado", "01/01/2024"}, {"pDataFinalOrcado", "31/03/2024"},
      {"pDataInicialRealizado", "01/01/2024"}, {"pDataFinalRealizado", "31/03/2024"}}},
    {"nRptBudgetActualCompare", {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}}},
    {"nRptBudgetActualCompareMgmt", {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}}},
    {"nRptBudgetActualPeriod", Mais({{"pDataRealizadoInicial", "01/01/2024"}, {"pDataRealizadoFinal", "31/12/2024"}})},
    {"nRptBudgetActualPeriodMgmt", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"}}},
    {"nRptBudgetMgmt", {}},
    {"nRptCashBook", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptCashMovement", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptChartBalance", kAno},
    {"nRptChartBalanceMovement", kAno},
    {"nRptCostCenterTrackingByAccount", {{"pCodigoEmpresa", "1"}}},
    {"nRptDeclarationNbcTg1002", {}},
    {"nRptEntriesVsMgmtEntries", kAno},
    {"nRptEntryCheck", kAno},
    {"nRptEntryCheckMgmt", kAno},
    {"nRptEntryDifferences", {}},
    {"nRptEquityChanges", {{"pCodigoEmpresa", "1"}}},
    {"nRptEquityChangesPortrait", {{"pCodigoEmpresa", "1"}}},
    {"nRptExpenses", {{"pCodigoEmpresa", "1"}}},
    {"nRptExplanatoryNotes", {{"pCodigoEmpresa", "1"}}},
    {"nRptFundsStatement", {{"pCodigoEmpresa", "1"}}},
    {"nGphMonthlyTracking", kAno},
    {"nRptIncomeStatementFiscalYear", {{"pCodigoEmpresa", "1"}}},
    {"nRptIncomeStatementHorizontalAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}}},
    {"nRptIncomeStatementQuarterly", {{"pCodigoEmpresa", "1"}}},
    {"nRptJournal", kAno},
    {"nRptJournal", Mais({{"pModelo", "2"}})},
    {"nRptJournalCostCenter", kAno},
    {"nRptLedger", kAno},
    {"nRptLedgerCostCenter", kAno},
    {"nRptMonthlyTracking", {{"pCodigoEmpresa", "1"}}},
    {"nRptMonthlyTrackingHorizontalAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}}},
    {"nRptOpeningBalances", {}},
    {"nRptOpeningBalancesMgmt", {}},
    {"nRptRatios", {{"pCodigoEmpresa", "1"}}},
    {"nRptRetainedEarnings", {{"pCodigoEmpresa", "1"}}},
    {"nRptRevenue", {{"pCodigoEmpresa", "1"}}},
    {"nRptRuralCashBook", {{"pCodigoEmpresa", "1"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptRuralCashBook", {{"pCodigoEmpresa", "3"}, {"pDataFinal", "31/12/2024"}}},
    {"nRptSimulatedClosingTrialBalanceAccum", kAno},
    {"nRptSimulatedClosingTrialBalancePeriod", kAno},
    {"nRptStatementByActivity", {{"pCodigoEmpresa", "1"}}},
    {"nRptTrialBalanceAccountCostCenterMgmt", {{"pCodigoEmpresa", "1"}}},
    {"nRptTrialBalanceCashFlow", Mais({{"pClassifConta", "1.1.01"}})},
    {"nRptTrialBalanceCostCenterAccountMgmt", {{"pCodigoEmpresa", "1"}}},
    {"nRptTrialBalanceCostCenterChartMgmt", {{"pCodigoEmpresa", "1"}}},
    {"nRptTrialBalanceHorizontalAnalysis", {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}}},
    {"nRptTrialBalances", kAno},
    {"nRptUnreconciledEntries", {{"pCodigoEmpresa", "1"}}},
};

// The shared refusal: the amount, where it was read, and the limit.
inline bool RecusaPeloNome(const std::string& texto) {
  // The refused amount has no thousands dots but the limit has them, as in "Valor
  // 10000000000000,00 em X fora do limite...". The \S after "em" demands a place, so a refusal
  // that does not say where it read the amount fails to match.
  static const std::regex recusa(
      R"(Valor -?\d+,\d\d em \S.* fora do limite de um valor contábil \(9\.999\.999\.999\.999,99\))");
  // A search, not a full match, so other text may surround the refusal.
  return std::regex_search(texto, recusa);
}

// The cents of each figure of `texto` ("1.234,56", "-12,00", "(1.234,56)").
inline std::vector<int64_t> Figuras(const std::string& texto) {
  // Without the dotted alternative "1.234,56" would be read as 234,56. Parentheses stay outside
  // the match, so "(1.234,56)" gives 123456 while "-12,00" gives -1200.
  static const std::regex figura(R"(-?\d{1,3}(?:\.\d{3})+,\d\d|-?\d+,\d\d)");
  std::vector<int64_t> v;
  for (auto it = std::sregex_iterator(texto.begin(), texto.end(), figura); it != std::sregex_iterator(); ++it) {
    std::string digitos;
    // The minus sign is kept and counts towards the length tested below.
    for (char ch : it->str())
      if (ch != '.' && ch != ',') digitos += ch;
    // Past 64 bits a figure is wrong whatever it says.
    if (digitos.size() > 19) {
      // The marker holds the figure's place in the list, and the digits never reach std::stoll,
      // which throws on a value out of range.
      v.push_back(INT64_MAX);
      continue;
    }
    // The pattern demands two decimals, so the digits without separators are already cents.
    v.push_back(std::stoll(digitos));
  }
  return v;
}

// Prints `c` on `db` into `r`; a refusal's text, or "" when it printed.
inline std::string ImprimirCaso(const TCaso& c, const std::string& db, nrw::TPrintResult& r) {
  nrw::TPrintRequest req = PrintRequest(c.Module, db, c.Params);
  req.Definition = c.Definition;
  try {
    // Assigned only when the print returns; after an exception `r` still holds what the caller
    // passed in, so look at the returned text first.
    r = nrw::PrintReport(req);
  } catch (const std::exception& e) {
    // Takes in every std::exception, not just the refusal of an amount, so a text that is not
    // empty still has to go through RecusaPeloNome.
    return e.what();
  }
  return "";
}

}  // namespace nrwtest
