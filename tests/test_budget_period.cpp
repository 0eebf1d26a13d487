// The budget against actual over a period (nRptBudgetActualPeriod) printed
// through the host: a small hand-checked fixture for its three listings,
// branch modes, totals below, the accounts booked without a budget, cancel
// and companies; the demo for the differences and totals against plain SQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/core/rtl.h"
#include "tests/budget_print.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 40, branches 1 MATRIZ and 2 FILIAL. Group 4 is the result group
// (debit nature), group 1 holds the cash account the entries go against.
// Chart: 4 DESPESAS (S), 4.1 PESSOAL (S) with 4.1.001 Salários, 4.1.002
// Encargos and 4.1.003 Horas Extras, 4.2 ADMINISTRATIVAS (S) with 4.2.001
// Aluguel; 1 ATIVO (S) with 1.1 Caixa.
// Budget type 1 "Anual": Salários 100 (MATRIZ) and 50 (FILIAL) in January
// and 100 (MATRIZ) in February, Encargos 200 (MATRIZ) in January, Aluguel 10
// (MATRIZ) a month from January to April; type 2 "Revisado": Aluguel 25 in
// February. Booked (against Caixa): Salários 120 (MATRIZ) and 30 (FILIAL) in
// January, 80 (MATRIZ) in February; Horas Extras 500 (MATRIZ, no budget) in
// February; Aluguel 45 in March and 999 in April.
// So, type 1, budget January to March against the actual of the first
// quarter: Salários 250 / 230 (92%; MATRIZ 200 / 200, FILIAL 50 / 30),
// Encargos 200 / 0, Horas Extras 0 / 500, PESSOAL 450 / 730 (162,22%),
// Aluguel and ADMINISTRATIVAS 30 / 45 (150%), DESPESAS 480 / 775 (161,46%).
// Company 41 is a copy whose Horas Extras entry is reversed (actual -500).
const char* const kFixturePeriodo = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (40, 'Período Fixture Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (40, 1, 'Matriz', 'MATRIZ', '11222333000181', 2, 'SP'), (40, 2, 'Filial', 'FILIAL', '11222333000262', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO4, TIPOGRUPO1, TIPOGRUPO4) values (40, 1, 1, 1, 3);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (40, 4000, '4', 'DESPESAS', 1, 1), (40, 4100, '4.1', 'PESSOAL', 1, 1), (40, 411, '4.1.001', 'Salários', 2, 1),
  (40, 412, '4.1.002', 'Encargos', 2, 1), (40, 413, '4.1.003', 'Horas Extras', 2, 1),
  (40, 4200, '4.2', 'ADMINISTRATIVAS', 1, 1), (40, 421, '4.2.001', 'Aluguel', 2, 1),
  (40, 1000, '1', 'ATIVO', 1, 1), (40, 101, '1.1', 'Caixa', 2, 1);
insert into TIPOORCAMENTO (CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM) values (40, 1, 'Anual'), (40, 2, 'Revisado');
insert into ORCAMENTOCTB (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO) values
  (40, 1, 1, 411, '2024-01-01', 100), (40, 1, 2, 411, '2024-01-01', 50), (40, 1, 1, 411, '2024-02-01', 100),
  (40, 1, 1, 412, '2024-01-01', 200), (40, 1, 1, 421, '2024-01-01', 10), (40, 1, 1, 421, '2024-02-01', 10),
  (40, 1, 1, 421, '2024-03-01', 10), (40, 1, 1, 421, '2024-04-01', 10), (40, 2, 1, 421, '2024-02-01', 25);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB) values
  (40, 1, 1, '2024-01-10', 411, 101, 120, 'LM'), (40, 2, 2, '2024-01-12', 411, 101, 30, 'LM'),
  (40, 3, 1, '2024-02-10', 411, 101, 80, 'LM'), (40, 4, 1, '2024-02-15', 413, 101, 500, 'LM'),
  (40, 5, 1, '2024-03-05', 421, 101, 45, 'LM'), (40, 6, 1, '2024-04-02', 421, 101, 999, 'LM');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (41, 'Segunda Período Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO)
  select 41, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO from ESTAB where CODIGOEMPRESA = 40;
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO4, TIPOGRUPO1, TIPOGRUPO4) values (41, 1, 1, 1, 3);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO)
  select 41, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = 40;
insert into TIPOORCAMENTO (CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM)
  select 41, CODIGOTIPOORCAM, DESCRTIPOORCAM from TIPOORCAMENTO where CODIGOEMPRESA = 40;
insert into ORCAMENTOCTB (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO)
  select 41, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO from ORCAMENTOCTB where CODIGOEMPRESA = 40;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB)
  select 41, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, case when CHAVELCTOCTB = 4 then CONTACTBCRED else CONTACTBDEB end,
    case when CHAVELCTOCTB = 4 then CONTACTBDEB else CONTACTBCRED end, VALORLCTOCTB, CODIGOORIGLCTOCTB from LCTOCTB
  where CODIGOEMPRESA = 40;
)SQL";

const char* const kModulo = "nRptBudgetActualPeriod";

// The body of a print (sections 8 line, 11 blank, 9 type heading; brackets
// "P3" to "P6").
std::vector<std::string> Corpo(const TPrintLog& log, int pagina = -1) {
  return CorpoOrcamento(log, {8, 11, 9, 3}, pagina);
}

class OrcamentoPeriodo : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Banco = new FixtureDb({kFixturePeriodo}); }
  static void TearDownTestSuite() {
    delete Banco;
    Banco = nullptr;
  }
  static TPrintResult Imprimir(const TParams& extra, int cancelar = 0) {
    const TParams p{{"pCodigoEmpresa", "40"},         {"pDataInicial", "10/01/2024"},
                    {"pDataFinal", "10/03/2024"},     {"pDataRealizadoInicial", "01/01/2024"},
                    {"pDataRealizadoFinal", "31/03/2024"}, {"pCodigoTipoOrcamento", "1"},
                    {"pQuebraGrupo", "0"}};
    return Banco->Print(kModulo, MesclarParams(p, extra), cancelar);
  }
  static inline FixtureDb* Banco = nullptr;
};

const std::string kTipo1 = "T Tipo de Orçamento: 0001 Anual";

// The listings as a user meets them, on the hand-checked figures: the full
// listing with totals below (branch modes 0, 2 and 3), without them (mode
// 2: an account's upper-case line of all branches and its branch lines),
// the analytic-only and the synthetic-only listings.
TEST_F(OrcamentoPeriodo, Listagens) {
  struct TCaso {
    const char* Nome;
    TParams Params;
    std::vector<std::string> Esperado;
  };
  const std::vector<TCaso> casos{
      {"completa, modo 0, totais abaixo",
       {},
       {kTipo1, "-", "S|4   DESPESAS||||", "-", "S|4.1   PESSOAL||||",
        "|4.1.001   Salários|250,00|230,00|(20,00)|92,00", "|4.1.002   Encargos|200,00|0,00|(200,00)|0,00",
        "|4.1.003   Horas Extras|0,00|500,00|500,00|100,00", "|      *** Total PESSOAL|450,00|730,00|280,00|162,22",
        "-", "S|4.2   ADMINISTRATIVAS||||", "|4.2.001   Aluguel|30,00|45,00|15,00|150,00",
        "|      *** Total ADMINISTRATIVAS|30,00|45,00|15,00|150,00", "-",
        "|    *** Total DESPESAS|480,00|775,00|295,00|161,46"}},
      {"completa, modo 0, sem classificação",
       {{"pIncluiClassif", "0"}, {"pPularLinha", "0"}},
       {kTipo1, "S| DESPESAS||||", "S|   PESSOAL||||", "|       Salários|250,00|230,00|(20,00)|92,00",
        "|       Encargos|200,00|0,00|(200,00)|0,00", "|       Horas Extras|0,00|500,00|500,00|100,00",
        "|   *** Total PESSOAL|450,00|730,00|280,00|162,22", "S|   ADMINISTRATIVAS||||",
        "|       Aluguel|30,00|45,00|15,00|150,00", "|   *** Total ADMINISTRATIVAS|30,00|45,00|15,00|150,00", "-",
        "| *** Total DESPESAS|480,00|775,00|295,00|161,46"}},
      {"completa, modo 2, sem totais abaixo",
       {{"pRelacionarFiliais", "2"}, {"pTotalEmBaixo", "0"}},
       {kTipo1, "-", "S|4   DESPESAS|480,00|775,00|295,00|161,46", "-",
        "S|4.1   PESSOAL|450,00|730,00|280,00|162,22", "-", "S|4.1.001   SALÁRIOS|250,00|230,00|(20,00)|92,00",
        "|4.1.001   Salários MATRIZ|200,00|200,00|0,00|100,00", "|4.1.001   Salários FILIAL|50,00|30,00|(20,00)|60,00",
        "-", "S|4.1.002   ENCARGOS|200,00|0,00|(200,00)|0,00", "|4.1.002   Encargos MATRIZ|200,00|0,00|(200,00)|0,00",
        "-", "S|4.1.003   HORAS EXTRAS|0,00|500,00|500,00|100,00",
        "|4.1.003   Horas Extras MATRIZ|0,00|500,00|500,00|100,00", "-",
        "S|4.2   ADMINISTRATIVAS|30,00|45,00|15,00|150,00", "-", "S|4.2.001   ALUGUEL|30,00|45,00|15,00|150,00",
        "|4.2.001   Aluguel MATRIZ|30,00|45,00|15,00|150,00"}},
      {"completa, modo 2, totais abaixo",
       {{"pRelacionarFiliais", "2"}},
       {kTipo1, "-", "S|4   DESPESAS||||", "-", "S|4.1   PESSOAL||||", "-", "S|4.1.001   SALÁRIOS||||",
        "|4.1.001   Salários MATRIZ|200,00|200,00|0,00|100,00", "|4.1.001   Salários FILIAL|50,00|30,00|(20,00)|60,00",
        "|          *** Total SALÁRIOS|250,00|230,00|(20,00)|92,00", "-", "S|4.1.002   ENCARGOS||||",
        "|4.1.002   Encargos MATRIZ|200,00|0,00|(200,00)|0,00", "|          *** Total ENCARGOS|200,00|0,00|(200,00)|0,00",
        "-", "S|4.1.003   HORAS EXTRAS||||", "|4.1.003   Horas Extras MATRIZ|0,00|500,00|500,00|100,00",
        "|            *** Total HORAS EXTRAS|0,00|500,00|500,00|100,00", "-",
        "|      *** Total PESSOAL|450,00|730,00|280,00|162,22", "-", "S|4.2   ADMINISTRATIVAS||||", "-",
        "S|4.2.001   ALUGUEL||||", "|4.2.001   Aluguel MATRIZ|30,00|45,00|15,00|150,00",
        "|          *** Total Aluguel|30,00|45,00|15,00|150,00", "-",
        "|      *** Total ADMINISTRATIVAS|30,00|45,00|15,00|150,00", "-",
        "|    *** Total DESPESAS|480,00|775,00|295,00|161,46"}},
      {"completa, modo 3, totais abaixo",
       {{"pRelacionarFiliais", "3"}},
       {kTipo1, "-", "S|4   DESPESAS||||", "-", "S|4.1   PESSOAL||||", "-", "S|4.1.001   SALÁRIOS||||",
        "|4.1.001   Salários MATRIZ|200,00|200,00|0,00|100,00", "|4.1.001   Salários FILIAL|50,00|30,00|(20,00)|60,00",
        "|          *** Total SALÁRIOS|250,00|230,00|(20,00)|92,00", "-",
        "|4.1.002   Encargos MATRIZ|200,00|0,00|(200,00)|0,00", "|4.1.003   Horas Extras MATRIZ|0,00|500,00|500,00|100,00",
        "|      *** Total PESSOAL|450,00|730,00|280,00|162,22", "-", "S|4.2   ADMINISTRATIVAS||||",
        "|4.2.001   Aluguel MATRIZ|30,00|45,00|15,00|150,00", "|      *** Total ADMINISTRATIVAS|30,00|45,00|15,00|150,00",
        "-", "|    *** Total DESPESAS|480,00|775,00|295,00|161,46"}},
      {"completa, modo 1, sem totais abaixo",
       {{"pRelacionarFiliais", "1"}, {"pTotalEmBaixo", "0"}, {"pPularLinha", "0"}},
       {kTipo1, "S|4   DESPESAS|480,00|775,00|295,00|161,46", "S|4.1   PESSOAL|450,00|730,00|280,00|162,22",
        "|4.1.001   Salários MATRIZ|200,00|200,00|0,00|100,00", "|4.1.001   Salários FILIAL|50,00|30,00|(20,00)|60,00",
        "|4.1.002   Encargos MATRIZ|200,00|0,00|(200,00)|0,00", "|4.1.003   Horas Extras MATRIZ|0,00|500,00|500,00|100,00",
        "S|4.2   ADMINISTRATIVAS|30,00|45,00|15,00|150,00", "|4.2.001   Aluguel MATRIZ|30,00|45,00|15,00|150,00"}},
      {"analíticas, modo 2, sem totais abaixo",
       {{"pImpAnalitica", "1"}, {"pRelacionarFiliais", "2"}, {"pTotalEmBaixo", "0"}},
       {kTipo1, "-", "S|4.1.001   SALÁRIOS||||", "|4.1.001   Salários MATRIZ|200,00|200,00|0,00|100,00",
        "|4.1.001   Salários FILIAL|50,00|30,00|(20,00)|60,00", "-", "S|4.1.002   ENCARGOS||||",
        "|4.1.002   Encargos MATRIZ|200,00|0,00|(200,00)|0,00", "-", "S|4.1.003   HORAS EXTRAS||||",
        "|4.1.003   Horas Extras MATRIZ|0,00|500,00|500,00|100,00", "-", "S|4.2.001   ALUGUEL||||",
        "|4.2.001   Aluguel MATRIZ|30,00|45,00|15,00|150,00"}},
      {"analíticas, modo 0",
       {{"pImpAnalitica", "1"}, {"pPularLinhaAnal", "1"}},
       {kTipo1, "-", "|4.1.001   Salários|250,00|230,00|(20,00)|92,00", "-",
        "|4.1.002   Encargos|200,00|0,00|(200,00)|0,00", "-", "|4.1.003   Horas Extras|0,00|500,00|500,00|100,00", "-",
        "|4.2.001   Aluguel|30,00|45,00|15,00|150,00"}},
      {"sintéticas sem pular linha",
       {{"pImpSintetica", "1"}, {"pPularLinha", "0"}, {"pTotalEmBaixo", "0"}},
       {kTipo1, "-", "S|4   DESPESAS|480,00|775,00|295,00|161,46", "S|4.1   PESSOAL|450,00|730,00|280,00|162,22",
        "S|4.2   ADMINISTRATIVAS|30,00|45,00|15,00|150,00"}},
      {"sintéticas pulando linha, ignorando as analíticas",
       {{"pImpSintetica", "1"}, {"pImpAnalitica", "1"}, {"pPularLinhaAnal", "1"}, {"pTotalEmBaixo", "0"}},
       {kTipo1, "-", "S|4   DESPESAS|480,00|775,00|295,00|161,46", "-", "S|4.1   PESSOAL|450,00|730,00|280,00|162,22",
        "-", "S|4.2   ADMINISTRATIVAS|30,00|45,00|15,00|150,00"}},
      {"sintéticas com totais abaixo",
       {{"pImpSintetica", "1"}, {"pRelacionarFiliais", "2"}},
       {kTipo1, "-", "S|4   DESPESAS||||", "-", "S|4.1   PESSOAL||||",
        "|      *** Total PESSOAL|450,00|730,00|280,00|162,22", "-", "S|4.2   ADMINISTRATIVAS||||",
        "|      *** Total ADMINISTRATIVAS|30,00|45,00|15,00|150,00", "-",
        "|    *** Total DESPESAS|480,00|775,00|295,00|161,46"}},
  };
  for (const TCaso& c : casos) {
    const TPrintResult r = Imprimir(c.Params);
    EXPECT_EQ(Corpo(r.Log), c.Esperado) << c.Nome;
    EXPECT_EQ(r.Log.Pages.size(), 1u) << c.Nome;
    EXPECT_EQ(LayoutFaults(r.Log), std::vector<std::string>{}) << c.Nome;
  }
}

// The periods in the page header, and the budget months that count: the
// budget from the month of "pDataInicial" to the end of the month of
// "pDataFinal" (April's Aluguel budget and entry stay out).
TEST_F(OrcamentoPeriodo, Periodos) {
  const TPrintResult r = Imprimir({});
  const std::vector<PrintedSection> s = PrintedSections(r.Log);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s[0]["EtqPeriodo"], "Orçado: 01/2024 a 03/2024   Realizado: 01/2024 a 03/2024");
  EXPECT_EQ(s[0]["EtqTitulo"], "Orçado x Realizado do Período");
  const TPrintResult abril = Imprimir({{"pDataFinal", "30/04/2024"}, {"pDataRealizadoFinal", "30/04/2024"},
                                       {"pTotalEmBaixo", "0"}, {"pImpAnalitica", "1"}});
  EXPECT_EQ(PrintedSections(abril.Log)[0]["EtqPeriodo"], "Orçado: 01/2024 a 04/2024   Realizado: 01/2024 a 04/2024");
  const std::vector<std::string> c = Corpo(abril.Log);
  EXPECT_EQ(c.back(), "|4.2.001   Aluguel|40,00|1.044,00|1.004,00|2.610,00");
}

// The actual period is headed by its months when it runs over whole months
// and by its days when either end cuts a month.
TEST_F(OrcamentoPeriodo, RealizadoCortadoMostraOsDias) {
  const struct {
    const char* Inicial;
    const char* Final;
    const char* Cabecalho;
  } casos[] = {
      {"01/01/2024", "31/03/2024", "Realizado: 01/2024 a 03/2024"},
      {"01/02/2024", "29/02/2024", "Realizado: 02/2024 a 02/2024"},
      {"15/01/2024", "31/03/2024", "Realizado: 15/01/2024 a 31/03/2024"},
      {"01/01/2024", "20/03/2024", "Realizado: 01/01/2024 a 20/03/2024"},
      {"02/01/2024", "28/02/2024", "Realizado: 02/01/2024 a 28/02/2024"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Inicial) + " a " + c.Final);
    const TPrintResult r = Imprimir({{"pDataRealizadoInicial", c.Inicial}, {"pDataRealizadoFinal", c.Final}});
    const std::vector<PrintedSection> s = PrintedSections(r.Log);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0]["EtqPeriodo"], std::string("Orçado: 01/2024 a 03/2024   ") + c.Cabecalho);
  }
}

// Accounts booked without a budget, with neither accounts without budget nor
// actual-only accounts listed: Horas Extras leaves the listing and its 500
// leave PESSOAL and DESPESAS (differences 500 lower, percentages computed
// again); listed as actual-only, nothing is taken out; a negative actual
// (company 41) takes nothing out.
TEST_F(OrcamentoPeriodo, RealizadoSemOrcamento) {
  const TParams semZero{{"pListaCtaOrcZero", "0"}, {"pListaCtaReal", "0"}, {"pTotalEmBaixo", "0"}, {"pPularLinha", "0"}};
  EXPECT_EQ(Corpo(Imprimir(semZero).Log),
            (std::vector<std::string>{kTipo1, "S|4   DESPESAS|480,00|275,00|(205,00)|57,29",
                                      "S|4.1   PESSOAL|450,00|230,00|(220,00)|51,11",
                                      "|4.1.001   Salários|250,00|230,00|(20,00)|92,00",
                                      "|4.1.002   Encargos|200,00|0,00|(200,00)|0,00",
                                      "S|4.2   ADMINISTRATIVAS|30,00|45,00|15,00|150,00",
                                      "|4.2.001   Aluguel|30,00|45,00|15,00|150,00"}));
  // By branch: the rows of all branches lose it as well.
  const std::vector<std::string> filiais =
      Corpo(Imprimir(MesclarParams(semZero, {{"pRelacionarFiliais", "2"}})).Log);
  EXPECT_EQ(filiais[1], "S|4   DESPESAS|480,00|275,00|(205,00)|57,29");
  EXPECT_EQ(filiais[2], "S|4.1   PESSOAL|450,00|230,00|(220,00)|51,11");
  for (const std::string& l : filiais) EXPECT_EQ(l.find("Horas Extras"), std::string::npos) << l;
  // Listed as actual-only.
  const std::vector<std::string> real = Corpo(Imprimir(MesclarParams(semZero, {{"pListaCtaReal", "1"}})).Log);
  EXPECT_EQ(real[1], "S|4   DESPESAS|480,00|775,00|295,00|161,46");
  EXPECT_EQ(real[5], "|4.1.003   Horas Extras|0,00|500,00|500,00|100,00");
  // A negative actual.
  const std::vector<std::string> negativo =
      Corpo(Imprimir(MesclarParams(semZero, {{"pCodigoEmpresa", "41"}})).Log);
  EXPECT_EQ(negativo, (std::vector<std::string>{kTipo1, "S|4   DESPESAS|480,00|(225,00)|(705,00)|0,00",
                                                "S|4.1   PESSOAL|450,00|(270,00)|(720,00)|0,00",
                                                "|4.1.001   Salários|250,00|230,00|(20,00)|92,00",
                                                "|4.1.002   Encargos|200,00|0,00|(200,00)|0,00",
                                                "S|4.2   ADMINISTRATIVAS|30,00|45,00|15,00|150,00",
                                                "|4.2.001   Aluguel|30,00|45,00|15,00|150,00"}));
}

// A cancel (answered from the second line on) ends the company's listing,
// and the totals already stored still print.
TEST_F(OrcamentoPeriodo, CancelamentoImprimeTotaisGuardados) {
  const TPrintResult r = Imprimir({}, 2);
  EXPECT_TRUE(r.Log.Cancelled);
  EXPECT_EQ(Corpo(r.Log), (std::vector<std::string>{kTipo1, "-", "S|4   DESPESAS||||",
                                                    "|    *** Total DESPESAS|480,00|775,00|295,00|161,46"}));
}

// Two companies: each starts a page of its own, numbered from its first folio
// under individual printing (the default) and running on without it, and
// the second company's first type gets its heading though the first company
// ended in the same type; every type starts a page (or follows a blank line).
TEST_F(OrcamentoPeriodo, EmpresasETipos) {
  const TPrintResult r = Imprimir({{"pCodigoEmpresa", "40-41"}, {"pTotalEmBaixo", "0"}});
  ASSERT_EQ(r.Log.Pages.size(), 2u);
  std::vector<std::string> cabecalhos;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 1) cabecalhos.push_back(s["EtqEmpresa"] + " | " + s["EtqFolha"]);
  EXPECT_EQ(cabecalhos, (std::vector<std::string>{"Período Fixture Ltda | Folha: 0001",
                                                  "Segunda Período Ltda | Folha: 0001"}));
  cabecalhos.clear();
  for (const PrintedSection& s :
       PrintedSections(Imprimir({{"pCodigoEmpresa", "40-41"}, {"pTotalEmBaixo", "0"}, {"pImpressaoIndividual", "0"}}).Log))
    if (s.Number == 1) cabecalhos.push_back(s["EtqEmpresa"] + " | " + s["EtqFolha"]);
  EXPECT_EQ(cabecalhos, (std::vector<std::string>{"Período Fixture Ltda | Folha: 0001",
                                                  "Segunda Período Ltda | Folha: 0002"}));
  const std::vector<std::string> segunda = Corpo(r.Log, r.Log.Pages[1].Index);
  ASSERT_FALSE(segunda.empty());
  EXPECT_EQ(segunda[0], kTipo1);
  EXPECT_EQ(segunda[2], "S|4   DESPESAS|480,00|(225,00)|(705,00)|0,00");

  // Every type: type 2 on a page of its own, or after a blank line.
  for (const char* quebra : {"1", "0"}) {
    const TPrintResult t = Imprimir({{"pCodigoTipoOrcamento", ""}, {"pQuebraTipoOrcamento", quebra}});
    std::vector<std::pair<int, std::string>> tipos;
    for (const PrintedSection& s : PrintedSections(t.Log))
      if (s.Number == 9) tipos.push_back({s.Page, s["EtqTipo"] + s["pContinua"]});
    ASSERT_EQ(tipos.size(), 2u) << quebra;
    EXPECT_EQ(tipos[1].second, "Tipo de Orçamento: 0002 Revisado");
    EXPECT_EQ(tipos[0].first != tipos[1].first, std::string(quebra) == "1");
    const std::vector<std::string> c = Corpo(t.Log);
    auto it = std::find(c.begin(), c.end(), "T Tipo de Orçamento: 0002 Revisado");
    ASSERT_NE(it, c.end());
    // The first type's totals close before the second type begins.
    auto total = std::find(c.begin(), it, "|    *** Total DESPESAS|480,00|775,00|295,00|161,46");
    EXPECT_NE(total, it) << quebra;
    if (std::string(quebra) == "0") {
      EXPECT_EQ(*(it - 1), "-");
    }
    EXPECT_NE(std::find(it, c.end(), "|4.2.001   Aluguel|25,00|45,00|20,00|180,00"), c.end());
  }
  // No company: nothing at all.
  EXPECT_TRUE(Imprimir({{"pCodigoEmpresa", "99"}}).Log.Pages.empty());
}

// The form: "pConverteMoeda" at 1 enables and requires the currency; either
// listing of one kind of account switches off the other and its blank lines;
// listing accounts without budget makes the actual-only switch pointless.
TEST_F(OrcamentoPeriodo, Formulario) {
  TFormOptions opt;
  opt.Module = kModulo;
  opt.ModulesDir = ModulesDir();
  opt.Database = Banco->Path;
  TFormSession f(opt);
  auto estado = [&](const std::string& nome) {
    for (const TEditorState& e : f.Estados())
      if (e.Name == nome) return std::string(e.Enabled ? "habilitado" : "desabilitado") + (e.Required ? "+" : "");
    return std::string("<ausente>");
  };
  struct TCaso {
    const char* Campo;
    const char* Texto;
    std::vector<std::pair<const char*, const char*>> Esperado;
  };
  const TCaso casos[] = {
      {"pConverteMoeda", "1", {{"pCodigoMoeda", "habilitado+"}}},
      {"pConverteMoeda", "0", {{"pCodigoMoeda", "desabilitado"}}},
      {"pImpSintetica", "1", {{"pImpAnalitica", "desabilitado"}, {"pPularLinhaAnal", "desabilitado"}}},
      {"pImpSintetica", "0", {{"pImpAnalitica", "habilitado+"}, {"pPularLinhaAnal", "habilitado+"}}},
      {"pImpAnalitica", "1", {{"pImpSintetica", "desabilitado"}, {"pPularLinha", "desabilitado"}}},
      {"pImpAnalitica", "0", {{"pImpSintetica", "habilitado+"}, {"pPularLinha", "habilitado+"}}},
      {"pListaCtaOrcZero", "0", {{"pListaCtaReal", "habilitado+"}}},
      {"pListaCtaOrcZero", "1", {{"pListaCtaReal", "desabilitado"}}},
  };
  for (const TCaso& c : casos) {
    f.Alterar(c.Campo, c.Texto);
    for (const auto& [campo, esperado] : c.Esperado) EXPECT_EQ(estado(campo), esperado) << c.Campo << "=" << c.Texto;
  }
}

// Descriptions as long as their column in the chart allows (100 characters),
// on a synthetic account (its line and its "*** Total " line below) and an
// analytic one, in the full listing: each wraps on its words within the
// description column, every character of it printed, the line as tall as
// its rows, the amounts on its first row; nothing overlaps or leaves its box.
TEST_F(OrcamentoPeriodo, DescricoesLongasInteiras) {
  const std::string pessoal =
      "PESSOAL Manutenção de Equipamentos Agrícolas e Serviços Técnicos Especializados da Região Nordeste";
  const std::string salarios =
      "Salários Manutenção de Equipamentos Agrícolas e Serviços Técnicos Especializados da Região Nordeste";
  ASSERT_EQ(Utf8Length(salarios), 99);
  const std::string longas = "update PLANOESPEC set DESCRCONTA = '" + pessoal +
                             "' where CODIGOEMPRESA = 40 and CONTACTB = 4100;\n"
                             "update PLANOESPEC set DESCRCONTA = '" + salarios +
                             "' where CODIGOEMPRESA = 40 and CONTACTB = 411;\n";
  const FixtureDb banco({kFixturePeriodo, longas.c_str()});
  const TPrintResult r = banco.Print(kModulo, {{"pCodigoEmpresa", "40"}, {"pDataInicial", "10/01/2024"},
                                               {"pDataFinal", "10/03/2024"}, {"pDataRealizadoInicial", "01/01/2024"},
                                               {"pDataRealizadoFinal", "31/03/2024"}, {"pCodigoTipoOrcamento", "1"}});
  std::map<std::string, int> vistas;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number != 8) continue;
      const TPrintObject* d = nullptr;
      const TPrintObject* orcado = nullptr;
      for (const TPrintObject& o : s.Objects) {
        if (o.Name == "EtqDescricao") d = &o;
        if (o.Name == "EtqOrcado") orcado = &o;
      }
      ASSERT_NE(d, nullptr);
      const std::string texto = Trim(StringReplaceAll(d->Text, "\n", " "));
      for (const std::string& esperado : {"4.1   " + pessoal, "*** Total " + pessoal, "4.1.001   " + salarios}) {
        if (texto != esperado) continue;
        ++vistas[esperado];
        const int linhas = int(std::count(d->Text.begin(), d->Text.end(), '\n')) + 1;
        EXPECT_GE(linhas, 3) << d->Text;
        EXPECT_GE(s.Height, linhas * 14) << d->Text;
        if (orcado && !orcado->Text.empty()) {
          EXPECT_EQ(orcado->Top, d->Top) << esperado;
        }
      }
    }
  EXPECT_EQ(vistas.size(), 3u);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
}

// ---- the demo ------------------------------------------------------------------

class OrcamentoPeriodoDemo : public TSuiteComDemo<OrcamentoPeriodoDemo, 4, 6000, ::testing::Test> {};


// Company 1, budget January to March 2024 against the first quarter's
// actual, type 1, in the three listings and branch modes 0 and 2: on every
// line the difference is the actual amount less the budget; every "***
// Total " line of a synthetic account shows the budget rows and the entries
// under its classification, summed by plain SQL in the account's own
// nature (deductions lower the revenue group).
TEST_F(OrcamentoPeriodoDemo, DiferencasETotaisConferemComSql) {
  auto conn = OpenConnection(Db);
  auto somaSql = [&](const std::string& classif) {
    const TDateTime ini = EncodeDate(2024, 1, 1), fim = EncodeDate(2024, 3, 31);
    const TOrcadoRealizado v = OrcadoRealizadoSql(*conn, 1, false, 1, classif, ini, fim, ini, fim);
    return std::make_pair(v.Orcado, v.Realizado);
  };
  struct TCaso {
    const char* Nome;
    TParams Params;
  };
  const TCaso casos[] = {{"completa", {}},
                         {"completa, modo 2", {{"pRelacionarFiliais", "2"}}},
                         {"sintéticas", {{"pImpSintetica", "1"}}},
                         {"analíticas, modo 2", {{"pImpAnalitica", "1"}, {"pRelacionarFiliais", "2"}}}};
  for (const TCaso& c : casos) {
    const TPrintResult r = PrintModule(
        kModulo, Db,
        MesclarParams({{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"},
                       {"pDataRealizadoInicial", "01/01/2024"}, {"pDataRealizadoFinal", "31/03/2024"},
                       {"pCodigoTipoOrcamento", "1"}},
                      c.Params));
    std::map<std::string, std::string> titulos;  // description -> classification of a title line
    int linhas = 0, totais = 0;
    for (const PrintedSection& s : PrintedSections(r.Log)) {
      if (s.Number != 8) continue;
      const std::string d = StringReplaceAll(s["EtqDescricao"], "\n", " ");
      if (s["EtqOrcado"].empty()) {
        const std::string t = Trim(d);
        const std::size_t sep = t.find("   ");
        if (sep != std::string::npos) titulos[AnsiUpperCase(t.substr(sep + 3))] = t.substr(0, sep);
        continue;
      }
      ++linhas;
      EXPECT_NEAR(ValorOrcamento(s["EtqDiferenca"]),
                  ValorOrcamento(s["EtqRealizado"]) - ValorOrcamento(s["EtqOrcado"]), 0.005)
          << c.Nome << d;
      const std::size_t pos = d.find("*** Total ");
      if (pos == std::string::npos) continue;
      const auto it = titulos.find(AnsiUpperCase(d.substr(pos + 10)));
      ASSERT_NE(it, titulos.end()) << d;
      const auto [orcado, realizado] = somaSql(it->second);
      EXPECT_NEAR(ValorOrcamento(s["EtqOrcado"]), orcado, 0.005) << c.Nome << " " << d;
      EXPECT_NEAR(ValorOrcamento(s["EtqRealizado"]), realizado, 0.005) << c.Nome << " " << d;
      ++totais;
    }
    EXPECT_GT(linhas, 10) << c.Nome;
    EXPECT_GT(totais, 3) << c.Nome;
  }
}

// The demo's account booked without a budget: with neither accounts without
// budget nor actual-only accounts listed, it leaves the listing and every
// synthetic account above it shows its actual amount less that account's
// movement (by plain SQL).
TEST_F(OrcamentoPeriodoDemo, ContaSemOrcamentoSaiDosTotais) {
  auto conn = OpenConnection(Db);
  const std::string conta = kDemoContaSemOrcamento;
  auto mov = conn->Query("select coalesce(sum(case when L.CONTACTBDEB = P.CONTACTB then L.VALORLCTOCTB else "
                         "-L.VALORLCTOCTB end), 0) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA "
                         "and P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) where L.CODIGOEMPRESA = 1 and "
                         "P.CLASSIFCONTA = :c and L.DATALCTOCTB between '2024-01-01' and '2024-12-31'",
                         Variant(conta));
  const double movimento = std::fabs(mov->Fields(0)->AsFloat());
  ASSERT_GT(movimento, 0);
  const TParams base{{"pCodigoEmpresa", "1"},          {"pDataInicial", "01/01/2024"},
                     {"pDataFinal", "31/12/2024"},     {"pDataRealizadoInicial", "01/01/2024"},
                     {"pDataRealizadoFinal", "31/12/2024"}, {"pCodigoTipoOrcamento", "1"},
                     {"pTotalEmBaixo", "0"},          {"pImpSintetica", "1"}};
  auto realizados = [&](const TParams& p) {
    std::map<std::string, double> out;
    for (const PrintedSection& s : PrintedSections(PrintModule(kModulo, Db, MesclarParams(base, p)).Log)) {
      if (s.Number != 8) continue;
      const std::string t = Trim(s["EtqDescricao"]);
      out[t.substr(0, t.find("   "))] = ValorOrcamento(s["EtqRealizado"]);
    }
    return out;
  };
  const std::map<std::string, double> todos = realizados({});
  const std::map<std::string, double> sem = realizados({{"pListaCtaOrcZero", "0"}, {"pListaCtaReal", "0"}});
  int acima = 0;
  for (const auto& [classif, valor] : todos) {
    if (!sem.count(classif)) continue;
    const bool ancestral = conta.rfind(classif + ".", 0) == 0;
    EXPECT_NEAR(sem.at(classif), ancestral ? valor - movimento : valor, 0.005) << classif;
    acima += ancestral;
  }
  EXPECT_GE(acima, 2);
}

// Long prints of every demo company: a page that opens inside a type repeats
// its heading marked "Continuação..."; each company starts a page; nothing
// overlaps or leaves its box.
TEST_F(OrcamentoPeriodoDemo, PaginasEContinuacao) {
  const TPrintResult r = PrintModule(kModulo, Db,
                                     {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"},
                                      {"pDataRealizadoInicial", "01/01/2024"}, {"pDataRealizadoFinal", "31/03/2024"},
                                      {"pRelacionarFiliais", "2"}, {"pQuebraGrupo", "0"}});
  const std::vector<PrintedSection> s = PrintedSections(r.Log);
  int continuacoes = 0;
  std::set<std::string> empresas;
  std::string empresaAnterior;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i].Number == 9 && s[i]["pContinua"] == "Continuação...") ++continuacoes;
    if (s[i].Number != 1) continue;
    const std::string e = s[i]["EtqEmpresa"];
    // A company's pages follow one another; a new one starts a page.
    if (e != empresaAnterior) {
      EXPECT_EQ(empresas.count(e), 0u) << e;
    }
    empresas.insert(e);
    empresaAnterior = e;
  }
  EXPECT_GE(empresas.size(), 2u);
  EXPECT_GT(continuacoes, 0);
  EXPECT_EQ(LayoutFaults(r.Log), std::vector<std::string>{});
}

}  // namespace

namespace {

class OrcamentoPeriodoDemoPadrao : public TSuiteComDemo<OrcamentoPeriodoDemoPadrao, 4, 20000, ::testing::Test> {};

// The closed year 2023 (its closing entries, origin "EN", on 31/12): the
// year's actual is its movement without them; by plain SQL on every line of
// a result account, and the sales and operating expenses as hand-checked.
TEST_F(OrcamentoPeriodoDemoPadrao, AnoEncerradoSemEncerramento) {
  auto conn = OpenConnection(Db);
  const TDateTime ini = EncodeDate(2023, 1, 1), fim = EncodeDate(2023, 12, 31);
  const TPrintResult r = PrintModule(kModulo, Db,
                                     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2023"},
                                      {"pDataFinal", "31/12/2023"}, {"pDataRealizadoInicial", "01/01/2023"},
                                      {"pDataRealizadoFinal", "31/12/2023"}, {"pCodigoTipoOrcamento", "1"},
                                      {"pImpAnalitica", "1"}});
  int conferidas = 0;
  std::map<std::string, std::string> impresso;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number != 8 || s["EtqOrcado"].empty()) continue;
    const std::string d = Trim(s["EtqDescricao"]);
    const std::string classif = d.substr(0, d.find(' '));
    impresso[classif] = s["EtqRealizado"];
    const TOrcadoRealizado sql = OrcadoRealizadoSql(*conn, 1, false, 1, classif, ini, fim, ini, fim);
    EXPECT_NEAR(ValorOrcamento(s["EtqRealizado"]), sql.Realizado, 0.005) << classif;
    ++conferidas;
  }
  EXPECT_GT(conferidas, 20);
  EXPECT_EQ(impresso["3.1.01.001"], "9.024.372,81");
  const TOrcadoRealizado operacionais = OrcadoRealizadoSql(*conn, 1, false, 1, "4.2", ini, fim, ini, fim);
  EXPECT_NEAR(operacionais.Realizado, 897673.35, 0.005);
}

}  // namespace
