// The strict parameter readers as a user meets them: a module given a value
// it cannot read stops before anything prints, with the one refusal message
// that names the parameter by its label and name, shows the value and says
// what is accepted. Values are handed over as given (no check by nrw first),
// so the module's own reading is what answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/runner.h"
#include "host/core/exception.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// A copy of the demo database, made once for the process.
const std::string& Demo() {
  static TempDir dir;
  static const std::string db = [] {
    const std::string p = dir / "demo.sqlite";
    CopyDemoDatabase(p);
    return p;
  }();
  return db;
}

// The message of the run's failure; "" when it printed.
std::string Falha(const std::string& modulo, const TParams& params) {
  try {
    PrintModule(modulo, Demo(), params);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

const char* const kInteiro = "Informe um número inteiro.";
const char* const kData = "Informe uma data válida no formato dd/mm/aaaa.";
const char* const kGrupos = "Informe grupos de classificação separados por ponto e vírgula (ex.: 1.1;3).";

TEST(ParamReaders, EveryReaderRefusesWithTheMessageNamingTheParameter) {
  // Every other parameter keeps its default.
  struct Caso {
    const char* Modulo;
    const char* Nome;
    const char* Valor;
    std::string Esperada;
    TParams Outros = {};
  } casos[] = {
      // whole numbers and flags
      {"nRptMonthlyTrackingHorizontalAnalysis", "pQuebraGrupo", "x",
       std::string("Valor inválido para \"Quebrar por grupo\" (pQuebraGrupo): 'x'. ") + kInteiro},
      {"nRptFundsStatement", "pAssinSocio", "dois",
       std::string("Valor inválido para \"Assinatura dos sócios\" (pAssinSocio): 'dois'. ") + kInteiro},
      {"nRptCostCenters", "pImpSintetica", "sim",
       std::string("Valor inválido para \"Somente sintéticos\" (pImpSintetica): 'sim'. ") + kInteiro},
      {"nRptJournal", "pGrafico", "x", std::string("Valor inválido para \"Layout gráfico\" (pGrafico): 'x'. ") + kInteiro},
      // a blank flag where the report has no default for it
      {"nRptCostCenters", "pImpSintetica", "",
       std::string("Valor inválido para \"Somente sintéticos\" (pImpSintetica): ''. ") + kInteiro},
      // dates
      {"nRptTrialBalanceCashFlow", "pDataInicial", "31/02/2024",
       std::string("Valor inválido para \"Data inicial\" (pDataInicial): '31/02/2024'. ") + kData,
       {{"pDataFinal", "31/12/2024"}}},
      {"nRptBranchAccountComparison", "pDataFinal", "31/13/2024",
       std::string("Valor inválido para \"Data final\" (pDataFinal): '31/13/2024'. ") + kData,
       {{"pDataInicial", "01/01/2024"}}},
      // one of a list of options
      {"nRptMonthlyTrackingHorizontalAnalysis", "pListar", "5",
       "Valor inválido para \"Listar\" (pListar): '5'. Valores aceitos: 1 (saldo), 2 (débitos), 3 (créditos) e 4 "
       "(movimento)."},
      // classification groups
      {"nRptTrialBalanceCostCenterChartMgmt", "pClassifConta", "3;x.1",
       std::string("Valor inválido para \"Grupos incluídos\" (pClassifConta): '3;x.1'. ") + kGrupos},
      {"nRptSimulatedClosingTrialBalancePeriod", "pClassifConta", "1..2",
       std::string("Valor inválido para \"Classificação\" (pClassifConta): '1..2'. ") + kGrupos,
       {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}}},
      {"nRptTrialBalanceHorizontalAnalysis", "pClassifContaExc", "a",
       std::string("Valor inválido para \"Grupos excluídos\" (pClassifContaExc): 'a'. ") + kGrupos},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Modulo) + " " + c.Nome + "=" + c.Valor);
    EXPECT_EQ(Falha(c.Modulo, MesclarParams(c.Outros, {{c.Nome, c.Valor}})), c.Esperada);
  }
}

// The journal reads its numbers strictly but takes the default for a blank
// value; the ledger takes the default for any text that is not a number.
TEST(ParamReaders, BlankAndLenientNumbersOfTheBooksPrintAsTheirDefaults) {
  const TParams periodo = {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/01/2023"}};
  struct Caso {
    const char* Modulo;
    const char* Nome;
    const char* Valor;
    const char* Padrao;
  } casos[] = {{"nRptJournal", "pGrafico", "", "0"},
               {"nRptJournal", "pNumeroFolha", " ", "1"},
               {"nRptLedger", "pTipoSaldoCtb", "x", "0"},
               {"nRptLedger", "pNumeroFolha", "folha", "2"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Modulo) + " " + c.Nome + "=" + c.Valor);
    TPrintResult dado = PrintModule(c.Modulo, Demo(), MesclarParams(periodo, {{c.Nome, c.Valor}}));
    TPrintResult padrao = PrintModule(c.Modulo, Demo(), MesclarParams(periodo, {{c.Nome, c.Padrao}}));
    ASSERT_FALSE(padrao.Log.Pages.empty());
    EXPECT_EQ(dado.Log.Pages.size(), padrao.Log.Pages.size());
    const std::vector<PrintedSection> a = PrintedSections(dado.Log), b = PrintedSections(padrao.Log);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k].Number, b[k].Number) << "section " << k;
      EXPECT_EQ(a[k].Texts, b[k].Texts) << "section " << k;
    }
  }
}

}  // namespace
