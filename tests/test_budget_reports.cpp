// The budget-against-actual reports printed through the host: a small
// hand-checked fixture for the lines, totals below, branch modes, types and
// companies, and the demo for the differences, totals, pages and the
// quotation line against plain SQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "db/demo_generator.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/output/renderer.h"
#include "tests/budget_print.h"
#include "tests/test_banco.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 30, branches 1 MATRIZ and 2 FILIAL. Chart: 1 DESPESAS (S), 1.1
// PESSOAL (S) with 1.1.1 Salários and 1.1.2 Encargos, 1.2 ADMINISTRATIVAS (S)
// with 1.2.1 Aluguel, 2 OUTRAS (S) with 2.1 Diversas, 9 DISPONÍVEL (S) with
// 9.1 Caixa (no result group, no budget: never listed). Every group of
// debit nature; no group is a result group, so the budget decides which
// accounts show. Salários, Encargos and Aluguel are under cost-centre control
// (centre 2 "1.01" Financeiro).
// Budget of March 2024, type 1 "Anual": Salários 100,00 (MATRIZ) and 50,00
// (FILIAL), Encargos 200,00 (MATRIZ), Aluguel 10,00 (MATRIZ), Diversas
// 1.234,56 (MATRIZ); type 7 (missing from TIPOORCAMENTO): Diversas 5,00.
// March 2024 booked: Salários 120,00 (MATRIZ) and 30,00 (FILIAL) against
// Caixa, each split whole to centre 2.
// So, type 1: Salários 150 / 150 (0,00; 100%), Encargos 200 / 0, Aluguel
// 10 / 0, Diversas 1.234,56 / 0 (difference (1.234,56)); PESSOAL 350 / 150
// (42,86%), ADMINISTRATIVAS 10 / 0, DESPESAS 360 / 150 (41,67%), OUTRAS
// 1.234,56 / 0. Company 31 is a copy of company 30.
const char* const kFixtureOrcamento = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (30, 'Orçamentos Fixture Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO) values
  (30, 1, 'Matriz', 'MATRIZ', '11222333000181', 2, 'SP'), (30, 2, 'Filial', 'FILIAL', '11222333000262', 2, 'SP');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO9) values (30, 1, 1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (30, 1000, '1', 'DESPESAS', 1, 1), (30, 1100, '1.1', 'PESSOAL', 1, 1), (30, 101, '1.1.1', 'Salários', 2, 1),
  (30, 102, '1.1.2', 'Encargos', 2, 1), (30, 1200, '1.2', 'ADMINISTRATIVAS', 1, 1), (30, 103, '1.2.1', 'Aluguel', 2, 1),
  (30, 2000, '2', 'OUTRAS', 1, 1), (30, 201, '2.1', 'Diversas', 2, 1),
  (30, 9000, '9', 'DISPONÍVEL', 1, 1), (30, 901, '9.1', 'Caixa', 2, 1);
insert into PLESPECCENCUS (CODIGOEMPRESA, CONTACTB) values (30, 101), (30, 102), (30, 103);
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA) values
  (30, 1, '1', 'Administração', 1, 1), (30, 2, '1.01', 'Financeiro', 2, 1);
insert into TIPOORCAMENTO (CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM) values (30, 1, 'Anual');
insert into ORCAMENTOCTB (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO) values
  (30, 1, 1, 101, '2024-03-01', 100), (30, 1, 2, 101, '2024-03-01', 50), (30, 1, 1, 102, '2024-03-01', 200),
  (30, 1, 1, 103, '2024-03-01', 10), (30, 1, 1, 201, '2024-03-01', 1234.56), (30, 7, 1, 201, '2024-03-01', 5);
insert into ORCAMENTOGER (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA, VALORORCADO)
  select CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, 2, CONTACTB, COMPETENCIA, VALORORCADO from ORCAMENTOCTB
  where CODIGOEMPRESA = 30;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB) values (30, 1, 1, '2024-03-10', 101, 901, 120, 'LM'), (30, 2, 2, '2024-03-12', 101, 901, 30, 'LM');
insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB,
  VALORLCTOGER) values (30, 1, 1, '2024-03-10', 2, 101, 1, 120), (30, 2, 1, '2024-03-12', 2, 101, 1, 30);
)SQL";

const char* const kCopia31 = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (31, 'Segunda Orçamentos Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO)
  select 31, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO from ESTAB where CODIGOEMPRESA = 30;
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO9) values (31, 1, 1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO)
  select 31, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = 30;
insert into PLESPECCENCUS (CODIGOEMPRESA, CONTACTB) select 31, CONTACTB from PLESPECCENCUS where CODIGOEMPRESA = 30;
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA)
  select 31, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA from CENTROCUSTO
  where CODIGOEMPRESA = 30;
insert into TIPOORCAMENTO (CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM) values (31, 1, 'Anual');
insert into ORCAMENTOCTB (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO)
  select 31, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO from ORCAMENTOCTB where CODIGOEMPRESA = 30;
insert into ORCAMENTOGER (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA, VALORORCADO)
  select 31, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA, VALORORCADO from ORCAMENTOGER
  where CODIGOEMPRESA = 30;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB)
  select 31, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB from LCTOCTB
  where CODIGOEMPRESA = 30;
insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER)
  select 31, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER from LCTOGER
  where CODIGOEMPRESA = 30;
)SQL";

// What sets a module's print log apart: its sections and bracket variables.
struct TModulo {
  const char* Nome;
  int Linha, Branco, Tipo, Marcador;
  TParams Datas;
};
const TModulo kGer{"nRptBudgetActualCompareMgmt", 8, 10, 11, 3,
                   {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "20/03/2024"}}};
const TModulo kCtb{"nRptBudgetActualCompare", 8, 10, 11, 3,
                   {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "20/03/2024"}}};
const TModulo kPer{"nRptBudgetActualPeriodMgmt", 8, 11, 9, 1, {{"pDataInicial", "15/03/2024"}}};
const TModulo kModulos[] = {kGer, kCtb, kPer};

std::vector<std::string> Corpo(const TPrintLog& log, const TModulo& m) {
  return CorpoOrcamento(log, {m.Linha, m.Branco, m.Tipo, m.Marcador});
}

class RelatoriosOrcamento : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Banco = new FixtureDb({kFixtureOrcamento, kCopia31}); }
  static void TearDownTestSuite() {
    delete Banco;
    Banco = nullptr;
  }
  static TPrintResult Imprimir(const TModulo& m, const TParams& extra, int cancelar = 0) {
    TParams p = MesclarParams(m.Datas, {{"pCodigoEmpresa", "30"}, {"pQuebraGrupo", "0"}, {"pCodigoTipoOrcamento", "1"}});
    return Banco->Print(m.Nome, MesclarParams(p, extra), cancelar);
  }
  static inline FixtureDb* Banco = nullptr;
};

// Totals below, no branches: synthetic lines without amounts, each closed by
// one "* Total de " line with its amounts after its subtree (deepest first,
// a blank line between totals); a negative difference in brackets.
TEST_F(RelatoriosOrcamento, TotaisAbaixoSemFiliais) {
  const std::vector<std::string> esperado{
      "T Tipo de Orçamento: 0001 Anual",
      "-",
      "S|1   DESPESAS||||",
      "-",
      "S|1.1   PESSOAL||||",
      "|1.1.1   Salários|150,00|150,00|0,00|100,00",
      "|1.1.2   Encargos|200,00|0,00|(200,00)|0,00",
      "|      * Total de PESSOAL|350,00|150,00|(200,00)|42,86",
      "-",
      "S|1.2   ADMINISTRATIVAS||||",
      "|1.2.1   Aluguel|10,00|0,00|(10,00)|0,00",
      "|      * Total de ADMINISTRATIVAS|10,00|0,00|(10,00)|0,00",
      "-",
      "|    * Total de DESPESAS|360,00|150,00|(210,00)|41,67",
      "-",
      "S|2   OUTRAS||||",
      "|2.1   Diversas|1.234,56|0,00|(1.234,56)|0,00",
      "|    * Total de OUTRAS|1.234,56|0,00|(1.234,56)|0,00",
  };
  for (const TModulo& m : kModulos) {
    const TPrintResult r = Imprimir(m, {});
    EXPECT_EQ(Corpo(r.Log, m), esperado) << m.Nome;
  }
  // Without totals below: every line with its own amounts, no total line.
  const TPrintResult r = Imprimir(kCtb, {{"pTotalEmBaixo", "0"}, {"pIncluiClassif", "0"}});
  const std::vector<std::string> c = Corpo(r.Log, kCtb);
  EXPECT_EQ(c[2], "S| DESPESAS|360,00|150,00|(210,00)|41,67");
  EXPECT_EQ(c[5], "|     Salários|150,00|150,00|0,00|100,00");
  for (const std::string& l : c) EXPECT_EQ(l.find("Total de"), std::string::npos) << l;
}

// Branch mode 2 with totals below: each analytic account in upper case
// without amounts, its branch lines with the nickname, then its total.
TEST_F(RelatoriosOrcamento, Filiais2ComTotais) {
  const std::vector<std::string> esperado{
      "T Tipo de Orçamento: 0001 Anual",
      "-",
      "S|1   DESPESAS||||",
      "-",
      "S|1.1   PESSOAL||||",
      "-",
      "S|1.1.1   SALÁRIOS||||",
      "|1.1.1   Salários MATRIZ|100,00|120,00|20,00|120,00",
      "|1.1.1   Salários FILIAL|50,00|30,00|(20,00)|60,00",
      "|     * Total de Salários|150,00|150,00|0,00|100,00",
      "-",
      "S|1.1.2   ENCARGOS||||",
      "|1.1.2   Encargos MATRIZ|200,00|0,00|(200,00)|0,00",
      "|     * Total de Encargos|200,00|0,00|(200,00)|0,00",
      "-",
      "|      * Total de PESSOAL|350,00|150,00|(200,00)|42,86",
      "-",
      "S|1.2   ADMINISTRATIVAS||||",
      "-",
      "S|1.2.1   ALUGUEL||||",
      "|1.2.1   Aluguel MATRIZ|10,00|0,00|(10,00)|0,00",
      "|     * Total de Aluguel|10,00|0,00|(10,00)|0,00",
      "-",
      "|      * Total de ADMINISTRATIVAS|10,00|0,00|(10,00)|0,00",
      "-",
      "|    * Total de DESPESAS|360,00|150,00|(210,00)|41,67",
      "-",
      "S|2   OUTRAS||||",
      "-",
      "S|2.1   DIVERSAS||||",
      "|2.1   Diversas MATRIZ|1.234,56|0,00|(1.234,56)|0,00",
      "|   * Total de Diversas|1.234,56|0,00|(1.234,56)|0,00",
      "-",
      "|    * Total de OUTRAS|1.234,56|0,00|(1.234,56)|0,00",
  };
  for (const TModulo& m : kModulos)
    EXPECT_EQ(Corpo(Imprimir(m, {{"pRelacionarFiliais", "2"}}).Log, m), esperado) << m.Nome;
}

// Mode 3: an account found in one branch shows its branch line alone, with
// its amounts and no total; mode 1: synthetic accounts and the analytic
// accounts' branch lines only.
TEST_F(RelatoriosOrcamento, Filiais3E1) {
  const std::vector<std::string> modo3{
      "T Tipo de Orçamento: 0001 Anual",
      "-",
      "S|1   DESPESAS||||",
      "-",
      "S|1.1   PESSOAL||||",
      "-",
      "S|1.1.1   SALÁRIOS||||",
      "|1.1.1   Salários MATRIZ|100,00|120,00|20,00|120,00",
      "|1.1.1   Salários FILIAL|50,00|30,00|(20,00)|60,00",
      "|     * Total de Salários|150,00|150,00|0,00|100,00",
      "-",
      "|1.1.2   Encargos MATRIZ|200,00|0,00|(200,00)|0,00",
      "|      * Total de PESSOAL|350,00|150,00|(200,00)|42,86",
      "-",
      "S|1.2   ADMINISTRATIVAS||||",
      "|1.2.1   Aluguel MATRIZ|10,00|0,00|(10,00)|0,00",
      "|      * Total de ADMINISTRATIVAS|10,00|0,00|(10,00)|0,00",
      "-",
      "|    * Total de DESPESAS|360,00|150,00|(210,00)|41,67",
      "-",
      "S|2   OUTRAS||||",
      "|2.1   Diversas MATRIZ|1.234,56|0,00|(1.234,56)|0,00",
      "|    * Total de OUTRAS|1.234,56|0,00|(1.234,56)|0,00",
  };
  for (const TModulo& m : kModulos)
    EXPECT_EQ(Corpo(Imprimir(m, {{"pRelacionarFiliais", "3"}}).Log, m), modo3) << m.Nome;
  const std::vector<std::string> modo1 = Corpo(Imprimir(kCtb, {{"pRelacionarFiliais", "1"}, {"pTotalEmBaixo", "0"}}).Log, kCtb);
  EXPECT_EQ(modo1, (std::vector<std::string>{
                       "T Tipo de Orçamento: 0001 Anual",
                       "-",
                       "S|1   DESPESAS|360,00|150,00|(210,00)|41,67",
                       "-",
                       "S|1.1   PESSOAL|350,00|150,00|(200,00)|42,86",
                       "|1.1.1   Salários MATRIZ|100,00|120,00|20,00|120,00",
                       "|1.1.1   Salários FILIAL|50,00|30,00|(20,00)|60,00",
                       "|1.1.2   Encargos MATRIZ|200,00|0,00|(200,00)|0,00",
                       "-",
                       "S|1.2   ADMINISTRATIVAS|10,00|0,00|(10,00)|0,00",
                       "|1.2.1   Aluguel MATRIZ|10,00|0,00|(10,00)|0,00",
                       "-",
                       "S|2   OUTRAS|1.234,56|0,00|(1.234,56)|0,00",
                       "|2.1   Diversas MATRIZ|1.234,56|0,00|(1.234,56)|0,00",
                   }));
}

// Synthetic accounts only, with totals below: two synthetic lines of one
// level in a row print, and every line without amounts gets its total.
TEST_F(RelatoriosOrcamento, SomenteSinteticasComTotais) {
  const std::vector<std::string> esperado{
      "T Tipo de Orçamento: 0001 Anual",
      "-",
      "S|1   DESPESAS||||",
      "-",
      "S|1.1   PESSOAL||||",
      "|      * Total de PESSOAL|350,00|150,00|(200,00)|42,86",
      "-",
      "S|1.2   ADMINISTRATIVAS||||",
      "|      * Total de ADMINISTRATIVAS|10,00|0,00|(10,00)|0,00",
      "-",
      "|    * Total de DESPESAS|360,00|150,00|(210,00)|41,67",
      "-",
      "S|2   OUTRAS||||",
      "|    * Total de OUTRAS|1.234,56|0,00|(1.234,56)|0,00",
  };
  for (const TModulo& m : kModulos) {
    const TPrintResult r = Imprimir(m, {{"pImpSintetica", "1"}});
    EXPECT_EQ(Corpo(r.Log, m), esperado) << m.Nome;
    EXPECT_TRUE(r.Log.Messages.empty()) << m.Nome;
  }
}

// Every type: a type missing from TIPOORCAMENTO prints its own code; each
// type starts a page, or with the break off follows a blank line.
TEST_F(RelatoriosOrcamento, TiposDeOrcamento) {
  for (const TModulo& m : kModulos) {
    const TPrintResult r = Imprimir(m, {{"pCodigoTipoOrcamento", ""}, {"pTotalEmBaixo", "0"}});
    const std::vector<PrintedSection> s = PrintedSections(r.Log);
    std::vector<std::pair<int, std::string>> tipos;
    for (const PrintedSection& x : s)
      if (x.Number == m.Tipo) tipos.push_back({x.Page, x["EtqTipo"]});
    ASSERT_EQ(tipos.size(), 2u) << m.Nome;
    EXPECT_EQ(tipos[0].second, "Tipo de Orçamento: 0001 Anual");
    EXPECT_EQ(tipos[1].second, "Tipo de Orçamento: 0007");
    EXPECT_NE(tipos[0].first, tipos[1].first) << m.Nome;
    const std::vector<std::string> c = Corpo(r.Log, m);
    EXPECT_EQ(c.back(), "|2.1   Diversas|5,00|0,00|(5,00)|0,00") << m.Nome;
    const std::vector<std::string> semQuebra =
        Corpo(Imprimir(m, {{"pCodigoTipoOrcamento", ""}, {"pQuebraTipoOrcamento", "0"}}).Log, m);
    auto it = std::find(semQuebra.begin(), semQuebra.end(), "T Tipo de Orçamento: 0007");
    ASSERT_NE(it, semQuebra.end());
    EXPECT_EQ(*(it - 1), "-");
    EXPECT_EQ(*(it - 2), "|    * Total de OUTRAS|1.234,56|0,00|(1.234,56)|0,00");
  }
}

// Two companies: each starts a page numbered 1.
TEST_F(RelatoriosOrcamento, EmpresasECancelamento) {
  for (const TModulo& m : kModulos) {
    const TPrintResult r = Imprimir(m, {{"pCodigoEmpresa", "30-31"}});
    ASSERT_EQ(r.Log.Pages.size(), 2u) << m.Nome << (r.Log.Messages.empty() ? "" : " " + r.Log.Messages[0].Text);
    std::vector<std::string> folhas;
    for (const PrintedSection& s : PrintedSections(r.Log))
      if (s.Number == 1) folhas.push_back(s["EtqFolha"] + "#" + s["EtqEmpresa"]);
    ASSERT_EQ(folhas.size(), 2u);
    EXPECT_EQ(folhas[0].substr(0, folhas[0].find('#')), folhas[1].substr(0, folhas[1].find('#'))) << m.Nome;
    EXPECT_NE(folhas[0].find("Orçamentos Fixture Ltda"), std::string::npos) << folhas[0];
    EXPECT_NE(folhas[1].find("Segunda Orçamentos Ltda"), std::string::npos) << folhas[1];

    // A cancel (answered from the second progress call on) cuts the
    // company's lines and the run goes on to the next company, which starts
    // its own page; the management comparison does not hear it.
    const std::size_t inteiro = Corpo(r.Log, m).size();
    const TPrintResult c = Imprimir(m, {{"pCodigoEmpresa", "30-31"}}, 2);
    EXPECT_TRUE(c.Log.Cancelled);
    std::vector<std::string> empresas;
    for (const PrintedSection& s : PrintedSections(c.Log))
      if (s.Number == 1) empresas.push_back(s["EtqEmpresa"]);
    EXPECT_EQ(empresas, (std::vector<std::string>{"Orçamentos Fixture Ltda", "Segunda Orçamentos Ltda"})) << m.Nome;
    if (m.Nome == std::string(kGer.Nome)) EXPECT_EQ(Corpo(c.Log, m).size(), inteiro);
    else EXPECT_LT(Corpo(c.Log, m).size(), inteiro / 2) << m.Nome;
  }
}

// An error: the management comparison reports it and keeps what it printed;
// the others let it reach the host.
TEST_F(RelatoriosOrcamento, Erro) {
  const TPrintResult r = Imprimir(kGer, {{"pCodigoTipoOrcamento", "x;y"}});
  ASSERT_EQ(r.Log.Messages.size(), 1u);
  EXPECT_EQ(r.Log.Messages[0].Kind, 0);
  EXPECT_EQ(r.Log.Messages[0].Text.rfind("Não foi possível gerar o relatório: ", 0), 0u) << r.Log.Messages[0].Text;
  EXPECT_THROW(Imprimir(kCtb, {{"pCodigoTipoOrcamento", "x;y"}}), std::exception);
  EXPECT_THROW(Imprimir(kPer, {{"pQuebraGrupo", "sim"}}), std::exception);
  // No company: nothing at all.
  EXPECT_TRUE(Imprimir(kCtb, {{"pCodigoEmpresa", "99"}}).Log.Pages.empty());
}

// ---- the demo ------------------------------------------------------------------

class RelatoriosOrcamentoDemo : public TSuiteComDemo<RelatoriosOrcamentoDemo, 4, 6000, ::testing::Test> {};

double Valor(const std::string& t) { return ValorOrcamento(t); }

// Company 1, March 2024: on every line the difference is the actual amount
// less the budget; every "* Total de " line shows the budget and the actual
// of its heading, plain SQL sums over the budget rows and the entries under
// its classification in the heading's nature.
TEST_F(RelatoriosOrcamentoDemo, DiferencasETotaisConferemComSql) {
  auto conn = OpenConnection(Db);
  for (const TModulo& m : {kCtb, kGer})
    for (const char* modo : {"0", "2"}) {
      const bool ger = m.Nome == std::string(kGer.Nome);
      const TPrintResult r = PrintModule(m.Nome, Db,
                                         MesclarParams(m.Datas, {{"pCodigoEmpresa", "1"}, {"pCodigoTipoOrcamento", "1"},
                                                                 {"pRelacionarFiliais", modo}}));
      std::map<std::string, std::string> titulos;  // description -> classification of the heading
      int totais = 0, linhas = 0;
      for (const PrintedSection& s : PrintedSections(r.Log)) {
        if (s.Number != m.Linha) continue;
        // A description broken over lines reads as one.
        const std::string d = StringReplaceAll(s["EtqDescricao"], "\n", " ");
        if (s["EtqOrcado"].empty()) {
          const std::string t = Trim(d);
          const std::size_t sep = t.find("   ");
          if (sep != std::string::npos) titulos[AnsiUpperCase(t.substr(sep + 3))] = t.substr(0, sep);
          continue;
        }
        ++linhas;
        EXPECT_NEAR(Valor(s["EtqDiferenca"]), Valor(s["EtqRealizado"]) - Valor(s["EtqOrcado"]), 0.005) << d;
        const std::size_t pos = d.find("* Total de ");
        if (pos == std::string::npos) continue;
        const std::string classif = titulos.at(AnsiUpperCase(d.substr(pos + 11)));
        const TDateTime mes = EncodeDate(2024, 3, 1);
        const TOrcadoRealizado sql =
            OrcadoRealizadoSql(*conn, 1, ger, 1, classif, mes, mes, mes, EncodeDate(2024, 3, 31));
        EXPECT_NEAR(Valor(s["EtqOrcado"]), sql.Orcado, 0.005) << d;
        EXPECT_NEAR(Valor(s["EtqRealizado"]), sql.Realizado, 0.005) << d;
        ++totais;
      }
      EXPECT_GT(linhas, 20) << m.Nome << " " << modo;
      EXPECT_GT(totais, 5) << m.Nome << " " << modo;
    }
}

// Long prints: a page that opens inside a budget type repeats its heading
// marked "Continuação..." (and only then); every page of a company after
// its first starts with a type heading.
TEST_F(RelatoriosOrcamentoDemo, ContinuacaoDoTipo) {
  for (const TModulo& m : kModulos) {
    const TPrintResult r = PrintModule(
        m.Nome, Db, MesclarParams(m.Datas, {{"pCodigoEmpresa", "1"}, {"pRelacionarFiliais", "2"}, {"pQuebraGrupo", "0"}}));
    const std::vector<PrintedSection> s = PrintedSections(r.Log);
    int continuacoes = 0;
    std::string tipoAnterior;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i].Number != 1 || r.Log.Pages.size() < 2) continue;
      std::size_t j = i + 1;
      while (j < s.size() && (s[j].Number == 12 || s[j].Number == 13)) ++j;
      ASSERT_LT(j, s.size());
      ASSERT_EQ(s[j].Number, m.Tipo) << m.Nome << " page " << s[i].Page;
      if (s[j]["pContinua"] == "Continuação...") {
        EXPECT_EQ(s[j]["EtqTipo"], tipoAnterior);
        EXPECT_EQ(s[j + 1].Number, m.Branco);
        ++continuacoes;
      }
      for (std::size_t k = j; k < s.size() && s[k].Page == s[i].Page; ++k)
        if (s[k].Number == m.Tipo) tipoAnterior = s[k]["EtqTipo"];
    }
    EXPECT_GT(continuacoes, 0) << m.Nome;
    EXPECT_EQ(LayoutFaults(r.Log), std::vector<std::string>{}) << m.Nome;
  }
}

// The rate line: the currency's name and the rate the conversion uses on
// the budget date (its date and value as COTACAO holds them); none without
// conversion.
TEST_F(RelatoriosOrcamentoDemo, LinhaDaCotacao) {
  auto conn = OpenConnection(Db);
  auto moeda = conn->Query("select M.CODIGOMOEDA, M.NOMEMOEDA from MOEDA M where M.CODIGOMOEDA > 1 and exists "
                           "(select 1 from COTACAO C where C.CODIGOMOEDA = M.CODIGOMOEDA) order by M.CODIGOMOEDA",
                           Variant());
  ASSERT_FALSE(moeda->IsEmpty());
  const std::string codigo = moeda->Fields(0)->AsString();
  for (const TModulo& m : {kCtb, kPer}) {
    const char* param = m.Nome == std::string(kCtb.Nome) ? "pMoeda" : "pCodigoMoeda";
    const TPrintResult r = PrintModule(
        m.Nome, Db, MesclarParams(m.Datas, {{"pCodigoEmpresa", "1"}, {"pConverteMoeda", "1"}, {param, codigo}}));
    const std::string linha = PrintedSections(r.Log).at(0)["EtqCotacao"];
    ASSERT_EQ(linha.rfind("Cotação em " + moeda->Fields(1)->AsString() + " - Data: ", 0), 0u) << linha;
    const std::size_t d = linha.find("Data: ") + 6;
    const std::string data = linha.substr(d, 10);
    const std::string valor = linha.substr(linha.find("Valor: ") + 7);
    EXPECT_LE(StrToDate(data), EncodeDate(2024, 3, 15));
    auto q = conn->Query("select VALORCOTACAO from COTACAO where CODIGOMOEDA = :m and DATACOTACAO = :d",
                         VarArrayOf({Variant(std::stoi(codigo)), Variant::Date(StrToDate(data))}));
    ASSERT_FALSE(q->IsEmpty()) << linha;
    EXPECT_EQ(valor, FormatFloat("#,##0.00", q->Fields(0)->AsFloat()));
    const TPrintResult sem = PrintModule(m.Nome, Db, MesclarParams(m.Datas, {{"pCodigoEmpresa", "1"}, {param, codigo}}));
    EXPECT_EQ(PrintedSections(sem.Log).at(0)["EtqCotacao"], "");
  }
}

// The demo's fixed cases of company 1: an expense account booked with no
// budget prints its actual amount against a budget of 0,00; the account
// budgeted in a month it does not move shows, in branch mode 3, its one
// branch line (the budget against 0,00) and no company line.
TEST_F(RelatoriosOrcamentoDemo, CasosFixosDoDemo) {
  auto conn = OpenConnection(Db);
  auto escalar = [&](const std::string& sql, const Variant& v) { return conn->Query(sql, v)->Fields(0)->AsFloat(); };
  const Variant semOrc{std::string(kDemoContaSemOrcamento)};
  EXPECT_EQ(escalar("select count(*) from ORCAMENTOCTB O join PLANOESPEC P on P.CODIGOEMPRESA = O.CODIGOEMPRESA and "
                    "P.CONTACTB = O.CONTACTB where O.CODIGOEMPRESA = 1 and P.CLASSIFCONTA = :c",
                    semOrc),
            0);
  // A month of 2024 in which it moves, and its movement (a debit-nature group).
  auto mov = conn->Query(
      "select substr(cast(L.DATALCTOCTB as varchar(10)), 6, 2), sum(case when L.CONTACTBDEB = P.CONTACTB then "
      "L.VALORLCTOCTB else -L.VALORLCTOCTB end) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA "
      "and P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) where L.CODIGOEMPRESA = 1 and P.CLASSIFCONTA = :c and "
      "L.DATALCTOCTB >= '2024-01-01' and L.DATALCTOCTB <= '2024-12-31' group by 1 order by 1",
      semOrc);
  ASSERT_FALSE(mov->IsEmpty());
  const std::string mes = "01/" + mov->Fields(0)->AsString() + "/2024";
  TPrintResult r = PrintModule(kCtb.Nome, Db,
                               {{"pCodigoEmpresa", "1"}, {"pPeriodoOrcado", mes}, {"pPeriodoRealizado", mes},
                                {"pCodigoTipoOrcamento", "1"}, {"pTotalEmBaixo", "0"}});
  bool achou = false;
  for (const PrintedSection& x : PrintedSections(r.Log))
    if (x.Number == kCtb.Linha && x["EtqDescricao"].rfind(std::string(kDemoContaSemOrcamento) + "   ", 0) == 0) {
      achou = true;
      EXPECT_EQ(x["EtqOrcado"], "0,00");
      EXPECT_NEAR(Valor(x["EtqRealizado"]), mov->Fields(1)->AsFloat(), 0.005) << x["EtqRealizado"];
    }
  EXPECT_TRUE(achou) << mes;

  // The budget without movement.
  auto orc = conn->Query(
      "select substr(cast(O.COMPETENCIA as varchar(10)), 6, 2) from ORCAMENTOCTB O join PLANOESPEC P on "
      "P.CODIGOEMPRESA = O.CODIGOEMPRESA and P.CONTACTB = O.CONTACTB where O.CODIGOEMPRESA = 1 and "
      "O.CODIGOTIPOORCAM = 1 and P.CLASSIFCONTA = :c and O.VALORORCADO = 1500 and O.COMPETENCIA >= '2024-01-01' and "
      "not exists (select 1 from LCTOCTB L where L.CODIGOEMPRESA = 1 and P.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) "
      "and L.DATALCTOCTB >= O.COMPETENCIA and L.DATALCTOCTB < date(O.COMPETENCIA, '+1 month')) order by 1",
      Variant(std::string(kDemoContaOrcadaSemMovimento)));
  ASSERT_FALSE(orc->IsEmpty());
  const std::string mesOrc = "01/" + orc->Fields(0)->AsString() + "/2024";
  r = PrintModule(kCtb.Nome, Db,
                  {{"pCodigoEmpresa", "1"}, {"pPeriodoOrcado", mesOrc}, {"pPeriodoRealizado", mesOrc},
                   {"pCodigoTipoOrcamento", "1"}, {"pRelacionarFiliais", "3"}});
  std::vector<std::string> linhas;
  for (const PrintedSection& x : PrintedSections(r.Log))
    if (x.Number == kCtb.Linha && x["EtqDescricao"].rfind(std::string(kDemoContaOrcadaSemMovimento), 0) == 0)
      linhas.push_back(x["EtqSintetica"] + "|" + x["EtqDescricao"] + "|" + x["EtqOrcado"] + "|" + x["EtqRealizado"] +
                       "|" + x["EtqDiferenca"] + x["EtqP5"]);
  EXPECT_EQ(linhas, (std::vector<std::string>{"|4.2.02.008   Seguros MATRIZ|1.500,00|0,00|(1.500,00)"})) << mesOrc;
}

}  // namespace

namespace {

// The demo as `nrw demo-db` makes it, for the figures checked by hand.
class RelatoriosOrcamentoDemoPadrao : public TSuiteComDemo<RelatoriosOrcamentoDemoPadrao, 4, 20000, ::testing::Test> {};

// The amounts of a printed line by its description's start ("3.2.01.001 ").
std::vector<std::string> LinhaDaConta(const TPrintLog& log, const TModulo& m, const std::string& classif) {
  for (const PrintedSection& s : PrintedSections(log))
    if (s.Number == m.Linha && s["EtqDescricao"].rfind(classif + "   ", 0) == 0)
      return {s["EtqOrcado"], s["EtqRealizado"], s["EtqDiferenca"] + s["EtqP5"], s["EtqPercentual"]};
  return {};
}

// The amounts of a "* Total de " line by its description.
std::pair<double, double> TotalDe(const TPrintLog& log, const TModulo& m, const std::string& descr) {
  for (const PrintedSection& s : PrintedSections(log))
    if (s.Number == m.Linha && Trim(StringReplaceAll(s["EtqDescricao"], "\n", " ")) == "* Total de " + descr)
      return {Valor(s["EtqOrcado"]), Valor(s["EtqRealizado"])};
  ADD_FAILURE() << "no total of " << descr;
  return {0, 0};
}

// Company 1, March 2024: a deduction from revenue (debit nature under the
// credit group 3) prints its budget and its actual on its own side, both
// positive, and the revenue total subtracts the deductions on both sides:
// the figures by plain SQL, the line as hand-checked. Accounting and
// management accounts alike.
TEST_F(RelatoriosOrcamentoDemoPadrao, DeducoesNaNaturezaDaConta) {
  auto conn = OpenConnection(Db);
  const TDateTime mes = EncodeDate(2024, 3, 1), fim = EncodeDate(2024, 3, 31);
  const TPrintResult r = PrintModule(kCtb.Nome, Db,
                                     {{"pCodigoEmpresa", "1"}, {"pPeriodoOrcado", "01/03/2024"},
                                      {"pPeriodoRealizado", "01/03/2024"}, {"pCodigoTipoOrcamento", "1"}});
  EXPECT_EQ(LinhaDaConta(r.Log, kCtb, "3.2.01.001"),
            (std::vector<std::string>{"125.061,00", "124.604,32", "(456,68)", "99,63"}));
  const TOrcadoRealizado icms = OrcadoRealizadoSql(*conn, 1, false, 1, "3.2.01.001", mes, mes, mes, fim);
  EXPECT_NEAR(icms.Orcado, 125061.00, 0.005);
  EXPECT_NEAR(icms.Realizado, 124604.32, 0.005);
  for (const TModulo& m : {kCtb, kGer}) {
    const bool ger = m.Nome == std::string(kGer.Nome);
    const TPrintResult x = PrintModule(m.Nome, Db,
                                       {{"pCodigoEmpresa", "1"}, {"pPeriodoOrcado", "01/03/2024"},
                                        {"pPeriodoRealizado", "01/03/2024"}, {"pCodigoTipoOrcamento", "1"}});
    // Revenue = gross sales + other revenue - deductions, each in its own nature.
    const TOrcadoRealizado bruta = OrcadoRealizadoSql(*conn, 1, ger, 1, "3.1", mes, mes, mes, fim);
    const TOrcadoRealizado deducoes = OrcadoRealizadoSql(*conn, 1, ger, 1, "3.2", mes, mes, mes, fim);
    const TOrcadoRealizado outras = OrcadoRealizadoSql(*conn, 1, ger, 1, "3.3", mes, mes, mes, fim);
    EXPECT_GT(deducoes.Orcado, 0) << m.Nome;
    EXPECT_GT(deducoes.Realizado, 0) << m.Nome;
    const auto [orcado, realizado] = TotalDe(x.Log, m, "RECEITAS");
    EXPECT_NEAR(orcado, bruta.Orcado - deducoes.Orcado + outras.Orcado, 0.005) << m.Nome;
    EXPECT_NEAR(realizado, bruta.Realizado - deducoes.Realizado + outras.Realizado, 0.005) << m.Nome;
    const auto [orcDed, realDed] = TotalDe(x.Log, m, "DEDUÇÕES DA RECEITA BRUTA");
    EXPECT_NEAR(orcDed, deducoes.Orcado, 0.005) << m.Nome;
    EXPECT_NEAR(realDed, deducoes.Realizado, 0.005) << m.Nome;
  }
}

// A closed year (2023: its year-end closing entries, origin "EN", bring the
// result accounts to zero on 31/12): December's actual is the month's
// movement without them, by plain SQL, for both modules; with them the
// sales account would print the year's sales reversed.
TEST_F(RelatoriosOrcamentoDemoPadrao, EncerramentoForaDoRealizado) {
  auto conn = OpenConnection(Db);
  const TDateTime mes = EncodeDate(2023, 12, 1), fim = EncodeDate(2023, 12, 31);
  ASSERT_GT(conn->Query("select count(*) from LCTOCTB where CODIGOEMPRESA = 1 and CODIGOORIGLCTOCTB = 'EN' and "
                        "DATALCTOCTB between :a and :b",
                        VarArrayOf({Variant::Date(mes), Variant::Date(fim)}))
                ->Fields(0)
                ->AsInteger(),
            0);
  for (const TModulo& m : {kCtb, kGer}) {
    const bool ger = m.Nome == std::string(kGer.Nome);
    const TPrintResult r = PrintModule(m.Nome, Db,
                                       {{"pCodigoEmpresa", "1"}, {"pPeriodoOrcado", "01/12/2023"},
                                        {"pPeriodoRealizado", "01/12/2023"}, {"pCodigoTipoOrcamento", "1"}});
    int conferidas = 0;
    for (const char* classif : {"3.1.01.001", "3.2.01.001", "4.2.01.001"}) {
      const std::vector<std::string> l = LinhaDaConta(r.Log, m, classif);
      if (l.empty()) continue;
      const TOrcadoRealizado sql = OrcadoRealizadoSql(*conn, 1, ger, 1, classif, mes, mes, mes, fim);
      EXPECT_NEAR(Valor(l[1]), sql.Realizado, 0.005) << m.Nome << " " << classif;
      EXPECT_GT(Valor(l[1]), 0) << m.Nome << " " << classif;
      ++conferidas;
    }
    EXPECT_GE(conferidas, 2) << m.Nome;
    const TOrcadoRealizado receitas = OrcadoRealizadoSql(*conn, 1, ger, 1, "3", mes, mes, mes, fim);
    EXPECT_NEAR(TotalDe(r.Log, m, "RECEITAS").second, receitas.Realizado, 0.005) << m.Nome;
  }
  const std::vector<std::string> vendas = LinhaDaConta(
      PrintModule(kCtb.Nome, Db,
                  {{"pCodigoEmpresa", "1"}, {"pPeriodoOrcado", "01/12/2023"}, {"pPeriodoRealizado", "01/12/2023"},
                   {"pCodigoTipoOrcamento", "1"}})
          .Log,
      kCtb, "3.1.01.001");
  ASSERT_EQ(vendas.size(), 4u);
  EXPECT_EQ(vendas[1], "357.574,23");
}

// No page ends on a title line (a synthetic account's, or an account's over
// its branches) whose lines begin on the next page: without a page per group,
// in the branch modes 0 and 2, over the months of both years.
TEST_F(RelatoriosOrcamentoDemo, TituloComSuasLinhas) {
  int paginas = 0;
  for (const char* modo : {"0", "2"})
    for (const char* mes : {"01/03/2023", "01/06/2023", "01/12/2023", "01/06/2024", "01/12/2024"}) {
      const TPrintResult r = PrintModule(kCtb.Nome, Db,
                                         {{"pPeriodoOrcado", mes}, {"pPeriodoRealizado", mes},
                                          {"pRelacionarFiliais", modo}, {"pQuebraGrupo", "0"}});
      for (std::size_t i = 0; i + 1 < r.Log.Pages.size(); ++i) {
        ++paginas;
        const std::vector<std::string> corpo = CorpoOrcamento(r.Log, {kCtb.Linha, kCtb.Branco, kCtb.Tipo, 3}, r.Log.Pages[i].Index);
        ASSERT_FALSE(corpo.empty());
        const std::string& ultima = corpo.back();
        EXPECT_FALSE(ultima.rfind("S|", 0) == 0 && ultima.find("||||") != std::string::npos)
            << mes << " mode " << modo << " page " << i + 1 << ": " << ultima;
        EXPECT_NE(ultima.rfind("T ", 0), 0u) << mes << " mode " << modo << " page " << i + 1;
      }
    }
  EXPECT_GT(paginas, 50);
}

}  // namespace

namespace {

// The demo generated on PostgreSQL prints the budget reports exactly as on
// SQLite: an open and a closed year, the branch modes, a cut actual period
// and converted amounts.
TEST_F(RelatoriosOrcamentoDemo, PostgreSqlImprimeIgualAoSqlite) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrworcpg");
  nrw::TDemoOptions o;
  o.Companies = 4;
  o.Entries = 6000;
  GenerateDemoDatabase(schema.Uri(), o);
  auto texto = [](const TPrintLog& log) {
    std::ostringstream out;
    CreateRenderer("json")->Render(log, out);
    return out.str();
  };
  struct TCaso {
    const char* Modulo;
    TParams Params;
  };
  const TCaso casos[] = {
      {"nRptBudgetActualCompare", {{"pPeriodoOrcado", "01/12/2023"}, {"pPeriodoRealizado", "01/12/2023"}}},
      {"nRptBudgetActualCompare",
       {{"pPeriodoOrcado", "01/03/2024"}, {"pPeriodoRealizado", "01/03/2024"}, {"pRelacionarFiliais", "2"},
        {"pQuebraGrupo", "0"}}},
      {"nRptBudgetActualCompareMgmt", {{"pPeriodoOrcado", "01/12/2023"}, {"pPeriodoRealizado", "01/12/2023"}}},
      {"nRptBudgetActualPeriod",
       {{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2023"}, {"pDataRealizadoInicial", "01/01/2023"},
        {"pDataRealizadoFinal", "31/12/2023"}, {"pQuebraGrupo", "0"}}},
      {"nRptBudgetActualPeriodMgmt", {{"pDataInicial", "15/12/2023"}}},
      {"nRptBudgetActualByPeriods",
       {{"pCodigoEmpresa", "1"}, {"pDataInicialOrcado", "01/04/2024"}, {"pDataFinalOrcado", "30/06/2024"},
        {"pDataInicialRealizado", "10/04/2024"}, {"pDataFinalRealizado", "15/06/2024"}, {"pTipoRelatorio", "1"},
        {"pListarOrcado", "1"}, {"pListarRealizado", "1"}, {"pCodigoMoeda", "2"}}},
      {"nRptBudgetActualByPeriods",
       {{"pCodigoEmpresa", "1"}, {"pDataInicialOrcado", "01/01/2023"}, {"pDataFinalOrcado", "31/12/2023"},
        {"pDataInicialRealizado", "01/01/2023"}, {"pDataFinalRealizado", "31/12/2023"}, {"pTipoRelatorio", "0"},
        {"pListarOrcado", "1"}, {"pListarRealizado", "1"}}},
  };
  for (const TCaso& c : casos) {
    const TPrintResult s = PrintModule(c.Modulo, Db, c.Params);
    const TPrintResult g = PrintModule(c.Modulo, schema.Uri(), c.Params);
    ASSERT_FALSE(s.Log.Pages.empty()) << c.Modulo;
    EXPECT_EQ(texto(s.Log), texto(g.Log)) << c.Modulo;
  }
}

}  // namespace
