// The expense and revenue books printed through the host: figures of a
// hand-checked fixture and of the demo ledger (plain SQL over the entries),
// branch layouts, totals below, monthly blocks, and the book frame around
// them (per-branch rows from the book-and-folio dialog, band heights, user
// line, currency text, recognition, signatures, cancelled folio ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

// Company 1 (branches 1 MATRIZ and 2 FILIAL), expenses under 4.2, revenues
// in groups 1 to 3. Company 2 has no operating-expense account.
//
// Entries (2023-12-10 before the period; the rest in the first quarter of
// 2024): Aluguel 1.000 (branch 1, Jan) + 400 (branch 2, Jan) = 1.400;
// Energia 250 (branch 1, Feb); Comissões 300 (branch 1, Feb) and an
// estorno of 500 (branch 2, Mar) = -200; Fretes nothing.
// ADMINISTRATIVAS 1.650, COMERCIAIS -200, 4.2 = 1.450 (branch 1 1.550,
// branch 2 -100). Sales 5.000 (Jan), services 800 (Feb); cash 2.000 before
// the period, 6.350 at 31/03/2024 (5.600 at the end of January, 5.850 at
// the end of February); sales 2.000 before, 7.000 after.
//
// Revenues: 1 "Vendas menos Caixa" (group 1) = sales movement - cash current
// balance + an account the chart lacks = 5.000 - 6.350 = -1.350; 2 "Serviços"
// (group 1) = 800; 3 "Vendas Médias" (group 2) = average of sales before and
// after = (2.000 + 7.000) / 2 = 4.500; 4 switched off (ORIGEMDADO 0);
// 5 "Serviços Líquidos" (group 3) = services; 6 "Comissões" (group 3) =
// minus the commissions' movement.
const char* const kLivros = R"SQL(
insert into USUARIO (CODIGOUSUARIO, NOMEUSUARIO) values (1, 'Ana Operadora');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Despesas Ltda'), (2, 'Beta Sem Despesas Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, APELIDOESTAB) values (1, 1, 'MATRIZ'), (1, 2, 'FILIAL'), (2, 1, 'MATRIZ');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4,
  NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4) values (1, 1, 2, 3, 3, 1, -1, -1, 1), (2, 1, 2, 3, 3, 1, -1, -1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (1, 1000, '1', 'ATIVO', 1, 1, 1), (1, 1101, '1.1.01', 'Caixa', 2, 1, 1),
  (1, 3000, '3', 'RECEITAS', 1, -1, 1), (1, 3101, '3.1.01', 'Vendas', 2, -1, 1), (1, 3102, '3.1.02', 'Serviços', 2, -1, 1),
  (1, 4000, '4', 'DESPESAS', 1, 1, 1), (1, 4200, '4.2', 'DESPESAS OPERACIONAIS', 1, 1, 1),
  (1, 4210, '4.2.1', 'ADMINISTRATIVAS', 1, 1, 1), (1, 4211, '4.2.1.01', 'Aluguel', 2, 1, 1),
  (1, 4212, '4.2.1.02', 'Energia', 2, 1, 1), (1, 4220, '4.2.2', 'COMERCIAIS', 1, 1, 1),
  (1, 4221, '4.2.2.01', 'Comissões', 2, 1, 1), (1, 4222, '4.2.2.02', 'Fretes', 2, 1, 1),
  (2, 1000, '1', 'ATIVO', 1, 1, 1), (2, 1101, '1.1.01', 'Caixa', 2, 1, 1);
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB) values (1, 6, 4200);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB) values
  (1, 1, 1, '2023-12-10', 1101, 3101, 2000, 'LM'),
  (1, 2, 1, '2024-01-05', 1101, 3101, 5000, 'LM'),
  (1, 3, 1, '2024-01-10', 4211, 1101, 1000, 'LM'),
  (1, 4, 2, '2024-01-20', 4211, 1101, 400, 'LM'),
  (1, 5, 1, '2024-02-05', 4212, 1101, 250, 'LM'),
  (1, 6, 2, '2024-02-05', 1101, 3102, 800, 'LM'),
  (1, 7, 1, '2024-02-15', 4221, 1101, 300, 'LM'),
  (1, 8, 2, '2024-03-10', 1101, 4221, 500, 'LM'),
  (2, 1, 1, '2024-01-05', 1101, 1101, 10, 'LM');
insert into GRURECEITA (CODIGOGRURECEITA, DESCRGRURECEITA) values (1, 'Receita Bruta'), (2, 'Receitas Médias'), (3, 'Serviços Líquidos');
insert into PLESPRECEITA (CODIGOEMPRESA, CODIGORECEITA, CODIGOGRURECEITA, DESCRRECEITA, ORIGEMDADO) values
  (1, 1, 1, 'Vendas menos Caixa', 1), (1, 2, 1, 'Serviços', 1), (1, 3, 2, 'Vendas Médias', 1), (1, 4, 2, 'Desligada', 0),
  (1, 5, 3, 'Serviços Prestados', 1), (1, 6, 3, 'Comissões', 1);
insert into PLESPRECEITASEQ (CODIGOEMPRESA, CODIGORECEITA, SEQ, CONTACTB, TIPOSALDO, OPERACAO) values
  (1, 1, 1, 3101, 2, 1), (1, 1, 2, 1101, 5, 2), (1, 1, 3, 9999, 2, 1),
  (1, 2, 1, 3102, 2, 1), (1, 3, 1, 3101, 6, 1), (1, 4, 1, 3101, 2, 1),
  (1, 5, 1, 3102, 2, 1), (1, 6, 1, 4221, 2, 2);
)SQL";

const TParams kTrimestre = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}};

// The (description, amount + parenthesis) of every line of section `secao`.
std::vector<std::pair<std::string, std::string>> Linhas(const TPrintLog& log, int secao, const char* descr,
                                                        const char* valor, const char* parent) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const PrintedSection& s : PrintedSections(log))
    if (s.Number == secao) out.push_back({s[descr], s[valor] + s[parent]});
  return out;
}

std::vector<std::pair<std::string, std::string>> LinhasDespesa(const TPrintLog& log) {
  return Linhas(log, 8, "R3", "R6", "pParentMov");
}

std::vector<std::pair<std::string, std::string>> LinhasReceita(const TPrintLog& log, int secao = 9) {
  return Linhas(log, secao, "P1", "P2", "pParenteses");
}

using TLinhas = std::vector<std::pair<std::string, std::string>>;

bool TemMensagem(const TPrintLog& log, const std::string& texto) {
  for (const TPrintMessage& m : log.Messages)
    if (m.Text == texto) return true;
  return false;
}

class LivrosFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kLivros}); }
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
  }
  static TPrintResult Imprimir(const std::string& modulo, const TParams& extra) {
    return Db->Print(modulo, MesclarParams(MesclarParams({{"pCodigoEmpresa", "1"}}, kTrimestre), extra));
  }
  static inline FixtureDb* Db = nullptr;
};

// ---------------------------------------------------------------------------
// expense book, per account

TEST_F(LivrosFixture, ExpensesListTheSubtreeWithTheTotalAndTheZeroRule) {
  // Zero movements left out: Fretes is missing, the rest with the hand-checked figures.
  TPrintResult r = Imprimir("nRptExpenses", {{"pImpSaldoZero", "0"}});
  const TLinhas esperadas = {{"            ADMINISTRATIVAS", "1.650,00"},
                             {"                Aluguel", "1.400,00"},
                             {"                Energia", "250,00"},
                             {"            COMERCIAIS", "(200,00)"},
                             {"                Comissões", "(200,00)"},
                             {"*** TOTAL DAS DESPESAS OPERACIONAIS: ", "1.450,00"}};
  EXPECT_EQ(LinhasDespesa(r.Log), esperadas);
  // Every account of the subtree with pImpSaldoZero 1; never the role-6 account itself.
  TLinhas todas = LinhasDespesa(Imprimir("nRptExpenses", {{"pImpSaldoZero", "1"}}).Log);
  ASSERT_EQ(todas.size(), 7u);
  EXPECT_EQ(todas[5], (std::pair<std::string, std::string>{"                Fretes", "0,00"}));
  for (const auto& l : todas) EXPECT_NE(Trim(l.first), "DESPESAS OPERACIONAIS");
  // Synthetic only.
  const TLinhas sinteticas = {{"            ADMINISTRATIVAS", "1.650,00"},
                              {"            COMERCIAIS", "(200,00)"},
                              {"*** TOTAL DAS DESPESAS OPERACIONAIS: ", "1.450,00"}};
  EXPECT_EQ(LinhasDespesa(Imprimir("nRptExpenses", {{"pImpSaldoZero", "0"}, {"pImpSintetica", "1"}}).Log), sinteticas);
  // The company without an operating-expense account is named and skipped.
  TPrintResult dois = Db->Print("nRptExpenses", MesclarParams({{"pCodigoEmpresa", "1-2"}}, kTrimestre));
  EXPECT_TRUE(TemMensagem(dois.Log, "Empresa: 0002 Beta Sem Despesas Ltda - A Conta de Despesas Operacionais não foi "
                                    "configurada!"));
  EXPECT_EQ(LinhasDespesa(dois.Log).back().second, "1.450,00");
}

TEST_F(LivrosFixture, ExpenseTotalsBelowCloseEachSyntheticSubtree) {
  TPrintResult r = Imprimir("nRptExpenses", {{"pImpSaldoZero", "0"}, {"pTotalEmBaixo", "1"}});
  const TLinhas esperadas = {{"            ADMINISTRATIVAS", ""},
                             {"                Aluguel", "1.400,00"},
                             {"                Energia", "250,00"},
                             {"            *** Total de ADMINISTRATIVAS", "1.650,00"},
                             {"            COMERCIAIS", ""},
                             {"                Comissões", "(200,00)"},
                             {"            *** Total de COMERCIAIS", "(200,00)"},
                             {"*** TOTAL DAS DESPESAS OPERACIONAIS: ", "1.450,00"}};
  EXPECT_EQ(LinhasDespesa(r.Log), esperadas);
}

TEST_F(LivrosFixture, ExpenseBranchLayoutsAddUpToTheCompany) {
  // Mode 1: a line per branch under each analytic account; synthetic lines sum the branches.
  TLinhas um = LinhasDespesa(Imprimir("nRptExpenses", {{"pImpSaldoZero", "0"}, {"pRelacionarFiliais", "1"}}).Log);
  const TLinhas esperadas1 = {{"            ADMINISTRATIVAS", "1.650,00"},
                              {"                MATRIZ - Aluguel", "1.000,00"},
                              {"                FILIAL - Aluguel", "400,00"},
                              {"                MATRIZ - Energia", "250,00"},
                              {"            COMERCIAIS", "(200,00)"},
                              {"                MATRIZ - Comissões", "300,00"},
                              {"                FILIAL - Comissões", "(500,00)"},
                              {"*** TOTAL DAS DESPESAS OPERACIONAIS: ", "1.450,00"}};
  EXPECT_EQ(um, esperadas1);
  // Mode 2: the account's upper-case total row, then its branches; mode 3
  // drops the total of an account found in one branch.
  TLinhas dois = LinhasDespesa(Imprimir("nRptExpenses", {{"pImpSaldoZero", "0"}, {"pRelacionarFiliais", "2"}}).Log);
  const TLinhas esperadas2 = {{"            ADMINISTRATIVAS", "1.650,00"},
                              {"                ALUGUEL", "1.400,00"},
                              {"                MATRIZ - Aluguel", "1.000,00"},
                              {"                FILIAL - Aluguel", "400,00"},
                              {"                ENERGIA", "250,00"},
                              {"                MATRIZ - Energia", "250,00"},
                              {"            COMERCIAIS", "(200,00)"},
                              {"                COMISSÕES", "(200,00)"},
                              {"                MATRIZ - Comissões", "300,00"},
                              {"                FILIAL - Comissões", "(500,00)"},
                              {"*** TOTAL DAS DESPESAS OPERACIONAIS: ", "1.450,00"}};
  EXPECT_EQ(dois, esperadas2);
  TLinhas tres = LinhasDespesa(Imprimir("nRptExpenses", {{"pImpSaldoZero", "0"}, {"pRelacionarFiliais", "3"}}).Log);
  TLinhas esperadas3 = esperadas2;
  esperadas3.erase(esperadas3.begin() + 4);  // ENERGIA: one branch only
  EXPECT_EQ(tres, esperadas3);
  // Mode 2 with totals below: the total row without amount, the "*** Total de" line after the branches.
  TLinhas baixo = LinhasDespesa(
      Imprimir("nRptExpenses", {{"pImpSaldoZero", "0"}, {"pRelacionarFiliais", "2"}, {"pTotalEmBaixo", "1"}}).Log);
  const TLinhas esperadasBaixo = {{"            ADMINISTRATIVAS", ""},
                                  {"                ALUGUEL", ""},
                                  {"                MATRIZ - Aluguel", "1.000,00"},
                                  {"                FILIAL - Aluguel", "400,00"},
                                  {"        *** Total de ALUGUEL", "1.400,00"},
                                  {"                ENERGIA", ""},
                                  {"                MATRIZ - Energia", "250,00"},
                                  {"        *** Total de ENERGIA", "250,00"},
                                  {"            *** Total de ADMINISTRATIVAS", "1.650,00"},
                                  {"            COMERCIAIS", ""},
                                  {"                COMISSÕES", ""},
                                  {"                MATRIZ - Comissões", "300,00"},
                                  {"                FILIAL - Comissões", "(500,00)"},
                                  {"        *** Total de COMISSÕES", "(200,00)"},
                                  {"            *** Total de COMERCIAIS", "(200,00)"},
                                  {"*** TOTAL DAS DESPESAS OPERACIONAIS: ", "1.450,00"}};
  EXPECT_EQ(baixo, esperadasBaixo);
}

TEST_F(LivrosFixture, ExpenseBooksPerBranchPrintEachBranchWithItsOwnTotal) {
  TPrintResult r = Imprimir("nRptExpenses", {{"pImpSaldoZero", "0"}, {"pImpRelCadaFilial", "1"}});
  std::vector<std::string> totais;
  for (const auto& l : LinhasDespesa(r.Log))
    if (l.first.rfind("***", 0) == 0) totais.push_back(l.second);
  // The closing total is written as an amount of the ledger, its sign in front.
  EXPECT_EQ(totais, (std::vector<std::string>{"1.550,00", "-100,00"}));
  // Each branch's last folio is cancelled: its rest holds the diagonal.
  int diagonais = 0;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 14 && s["EtqCancela"].find("**") != std::string::npos) ++diagonais;
  EXPECT_GT(diagonais, 10);
  EXPECT_EQ(r.Log.Pages.size(), 2u);
}

// A cancel in the progress display ends the account loop of the row: what
// printed stays and the row still closes with its total, which the provider
// gave whole; a cancel inside the provider ends the run without output.
TEST_F(LivrosFixture, ACancelEndsTheAccountLoopAndTheRowStillCloses) {
  bool parcial = false;
  for (int k = 1; k <= 30; ++k) {
    SCOPED_TRACE(k);
    TPrintResult r = Db->Print("nRptExpenses", MesclarParams({{"pCodigoEmpresa", "1"}, {"pImpSaldoZero", "0"}}, kTrimestre), k);
    const TLinhas l = LinhasDespesa(r.Log);
    if (!r.Log.Cancelled) {
      EXPECT_EQ(l.size(), 6u);
      continue;
    }
    if (l.empty()) continue;
    EXPECT_EQ(l.back(), (std::pair<std::string, std::string>{"*** TOTAL DAS DESPESAS OPERACIONAIS: ", "1.450,00"}));
    parcial = parcial || l.size() < 6;
  }
  EXPECT_TRUE(parcial);
}

// The expense book converts its switches strictly (a text that is no number
// ends the run naming the parameter); the revenue book reads them with their
// defaults.
TEST_F(LivrosFixture, TheExpenseSwitchesConvertStrictly) {
  for (const char* n : {"pPularLinha", "pImpSaldoZero", "pInclLivroFol"}) {
    try {
      Imprimir("nRptExpenses", {{n, "x"}});
      ADD_FAILURE() << n;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(n), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(LinhasReceita(Imprimir("nRptRevenue", {{"pInclLivroFol", "x"}}).Log).size(), 5u);
}

// ---------------------------------------------------------------------------
// expense book, monthly

TEST_F(LivrosFixture, MonthlyExpenseBlocksAddTheirMonthsOnAPageEach) {
  TPrintResult r = Imprimir("nRptExpenses", {{"pModelo", "2"}, {"pImpSaldoZero", "1"}, {"pDataInicial", "15/01/2024"},
                                             {"pDataFinal", "10/03/2024"}});
  // Whole months from the first to the last; only the first level below 4.2
  // gets a block, ordered by account; a page per block.
  std::vector<PrintedSection> secoes = PrintedSections(r.Log);
  std::vector<std::string> blocos;
  std::vector<TLinhas> linhas(1);
  std::set<int> paginas;
  for (const PrintedSection& s : secoes) {
    if (s.Number == 10) {
      blocos.push_back(s["EtqNomeGrupo"]);
      paginas.insert(s.Page);
    }
    if (s.Number == 11) {
      linhas.back().push_back({s["R3"], s["R6"] + s["pParentMov"]});
      if (s["R3"] == "Total") linhas.emplace_back();
    }
  }
  linhas.pop_back();
  EXPECT_EQ(blocos, (std::vector<std::string>{"ADMINISTRATIVAS", "COMERCIAIS"}));
  EXPECT_EQ(paginas.size(), 2u);
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0], (TLinhas{{"jan/24", "1.400,00"}, {"fev/24", "250,00"}, {"mar/24", "0,00"}, {"Total", "1.650,00"}}));
  EXPECT_EQ(linhas[1], (TLinhas{{"jan/24", "0,00"}, {"fev/24", "300,00"}, {"mar/24", "(500,00)"}, {"Total", "(200,00)"}}));
  // With the zero rule a month without movement is missing from its block.
  TPrintResult z = Imprimir("nRptExpenses", {{"pModelo", "2"}, {"pImpSaldoZero", "0"}});
  int meses = 0;
  for (const PrintedSection& s : PrintedSections(z.Log))
    if (s.Number == 11 && s["R3"] != "Total") ++meses;
  EXPECT_EQ(meses, 4);
}

// ---------------------------------------------------------------------------
// revenue book

TEST_F(LivrosFixture, RevenuesAreTheSignedSumOfTheirLines) {
  TPrintResult r = Imprimir("nRptRevenue", {});
  const TLinhas grupos = Linhas(r.Log, 10, "EtqGrupo", "EtqGrupo", "EtqGrupo");
  ASSERT_EQ(grupos.size(), 3u);
  EXPECT_EQ(grupos[0].first, "Receita Bruta");
  const TLinhas esperadas = {{"Vendas menos Caixa", "(1.350,00)"},
                             {"Serviços", "800,00"},
                             {"Vendas Médias", "4.500,00"},
                             {"Serviços Prestados", "800,00"},
                             {"Comissões", "200,00"}};
  EXPECT_EQ(LinhasReceita(r.Log), esperadas);
  // Branch by branch: the total on the revenue's line, then each branch.
  TLinhas filiais = LinhasReceita(Imprimir("nRptRevenue", {{"pRelacionarFiliais", "1"}, {"pCodigoReceita", "2;6"}}).Log);
  const TLinhas esperadasFiliais = {{"Serviços", "800,00"},           {"   Filial: MATRIZ", "0,00"},
                                    {"   Filial: FILIAL", "800,00"},   {"Comissões", "200,00"},
                                    {"   Filial: MATRIZ", "(300,00)"}, {"   Filial: FILIAL", "500,00"}};
  EXPECT_EQ(filiais, esperadasFiliais);
  // With totals below, the total moves under the branches.
  TLinhas baixo = LinhasReceita(
      Imprimir("nRptRevenue", {{"pRelacionarFiliais", "1"}, {"pTotalEmBaixo", "1"}, {"pCodigoReceita", "2"}}).Log);
  EXPECT_EQ(baixo, (TLinhas{{"Serviços", ""},
                            {"   Filial: MATRIZ", "0,00"},
                            {"   Filial: FILIAL", "800,00"},
                            {"*** Total de Serviços", "800,00"}}));
}

// The quarter closed on 31/03: sales (7.000) and services (800) carried to
// equity by closing entries. The movement lines keep what the quarter
// earned; the average of the sales' balances takes the closed balance,
// (2.000 + 0) / 2 = 1.000.
TEST(LivrosEncerrados, RevenueMovementLeavesTheClosingOutAndBalancesKeepIt) {
  FixtureDb db({kLivros, R"SQL(
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (1, 2300, '2.3', 'PATRIMÔNIO LÍQUIDO', 2, -1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB) values
  (1, 20, 1, '2024-03-31', 3101, 2300, 7000, 'EN'), (1, 21, 2, '2024-03-31', 3102, 2300, 800, 'EN');
)SQL"});
  TPrintResult r = db.Print("nRptRevenue", MesclarParams({{"pCodigoEmpresa", "1"}}, kTrimestre));
  const TLinhas esperadas = {{"Vendas menos Caixa", "(1.350,00)"},
                             {"Serviços", "800,00"},
                             {"Vendas Médias", "1.000,00"},
                             {"Serviços Prestados", "800,00"},
                             {"Comissões", "200,00"}};
  EXPECT_EQ(LinhasReceita(r.Log), esperadas);
}

TEST_F(LivrosFixture, MonthlyRevenueGroupsAddTheirMonths) {
  TPrintResult r = Imprimir("nRptRevenue", {{"pModelo", "2"}});
  std::vector<TLinhas> blocos(1);
  std::vector<std::string> grupos;
  std::set<int> paginas;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 12) {
      grupos.push_back(s["EtqGrupoMensal"]);
      paginas.insert(s.Page);
    }
    if (s.Number == 13) {
      blocos.back().push_back({s["P1M"], s["P2M"] + s["pParentesesM"]});
      if (s["P1M"] == "Total") blocos.emplace_back();
    }
  }
  blocos.pop_back();
  EXPECT_EQ(grupos, (std::vector<std::string>{"Receita Bruta", "Receitas Médias", "Serviços Líquidos"}));
  EXPECT_EQ(paginas.size(), 3u);
  ASSERT_EQ(blocos.size(), 3u);
  // Group 1: sales movement - cash at the month's end + services of the month.
  EXPECT_EQ(blocos[0], (TLinhas{{"jan/24", "(600,00)"}, {"fev/24", "(5.050,00)"}, {"mar/24", "(6.350,00)"},
                                {"Total", "(12.000,00)"}}));
  // Group 2: the average of the sales balances around each month.
  EXPECT_EQ(blocos[1], (TLinhas{{"jan/24", "4.500,00"}, {"fev/24", "7.000,00"}, {"mar/24", "7.000,00"},
                                {"Total", "18.500,00"}}));
  // Group 3: two revenues of a month add up (800 and -300 give 500).
  EXPECT_EQ(blocos[2], (TLinhas{{"jan/24", "0,00"}, {"fev/24", "500,00"}, {"mar/24", "500,00"}, {"Total", "1.000,00"}}));
  // A second company row drops the first one's month rows.
  TPrintResult filiais = Imprimir("nRptRevenue", {{"pModelo", "2"}, {"pImpRelCadaFilial", "1"}, {"pCodigoReceita", "2"}});
  std::vector<std::string> totais;
  for (const PrintedSection& s : PrintedSections(filiais.Log))
    if (s.Number == 13 && s["P1M"] == "Total") totais.push_back(s["P2M"]);
  EXPECT_EQ(totais, (std::vector<std::string>{"0,00", "800,00"}));
}

TEST_F(LivrosFixture, ALineOfAnUnknownBalanceKindEndsTheRun) {
  FixtureDb db({kLivros, "update PLESPRECEITASEQ set TIPOSALDO = 7 where CODIGORECEITA = 2;"});
  try {
    db.Print("nRptRevenue", MesclarParams({{"pCodigoEmpresa", "1"}}, kTrimestre));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Empresa: 0001 Alfa Despesas Ltda - Receita 2 Serviços - Linha 1: tipo de saldo 7 inválido "
                           "(de 1 a 6).");
  }
}

// ---------------------------------------------------------------------------
// the book frame

TEST_F(LivrosFixture, FrameTextsBandsRecognitionAndSignatures) {
  struct Caso {
    const char* Modulo;
    int Linha;
  } casos[] = {{"nRptExpenses", 8}, {"nRptRevenue", 9}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Modulo);
    TPrintResult r = Imprimir(c.Modulo, {{"pTamanhoBanda", "12"},
                                         {"ReportFor", "1"},
                                         {"pDemonstrarUsuario", "1"},
                                         {"pImpReconhecimento", "Reconhecemos a exatidão deste relatório."},
                                         {"pAssinSocio", "1"}});
    EXPECT_TRUE(TemMensagem(r.Log, "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas "
                                   "na impressão dos dados!"));
    bool altura = false, reconhecimento = false, usuario = false, moeda = false;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number == c.Linha) altura = s.Height == 12;
        if (Text(s, "MemoRec").find("Reconhecemos") != std::string::npos) reconhecimento = true;
        if (s.Number == 1) {
          usuario = Text(s, "EtqUsuario").rfind("Usuário: ", 0) == 0;
          moeda = Text(s, "EtqValores").rfind("Valores expressos em", 0) == 0;
        }
      }
    EXPECT_TRUE(altura);
    EXPECT_TRUE(reconhecimento);
    EXPECT_TRUE(usuario);
    EXPECT_TRUE(moeda);
    // The fixture's company has no partner to sign: the notice names it.
    bool aviso = false;
    for (const TPrintMessage& m : r.Log.Messages)
      if (m.Text.rfind("Empresa: 0001 Alfa Despesas Ltda - ", 0) == 0 && m.Text.find("A Conta") == std::string::npos)
        aviso = true;
    EXPECT_TRUE(aviso);
    // Without "ReportFor" 1 the lines keep 16 and no notice.
    TPrintResult n = Imprimir(c.Modulo, {{"pTamanhoBanda", "12"}, {"ReportFor", "0"}});
    EXPECT_TRUE(n.Log.Messages.empty());
    for (const TPrintPage& p : n.Log.Pages)
      for (const TPrintSection& s : p.Sections) {
        if (s.Number == c.Linha) {
          EXPECT_EQ(s.Height, 16);
        }
      }
  }
}

TEST_F(LivrosFixture, ARowThatPrintsNothingOpensNoPageToCancel) {
  // Company 2 has no revenues and no expense account: no page at all.
  for (const char* modulo : {"nRptExpenses", "nRptRevenue"}) {
    TPrintResult r = Db->Print(modulo, MesclarParams({{"pCodigoEmpresa", "2"}}, kTrimestre));
    EXPECT_TRUE(r.Log.Pages.empty()) << modulo;
  }
  // A period without movement prints nothing for the row and cancels nothing.
  TPrintResult vazio = Db->Print("nRptRevenue", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2022"},
                                                 {"pDataFinal", "31/01/2022"}});
  EXPECT_TRUE(vazio.Log.Pages.empty());
}

// A per-branch print from the form reads the rows the book-and-folio dialog
// kept: a row switched off (INDICE 0) prints nothing, a book number 0 takes
// "pNumeroLivro"; the company-level work runs once for the two branches.
TEST_F(LivrosFixture, PerBranchRowsComeFromTheBookAndFolioDialog) {
  for (const char* modulo : {"nRptExpenses", "nRptRevenue"}) {
    SCOPED_TRACE(modulo);
    TFormOptions opt;
    opt.Module = modulo;
    opt.ModulesDir = ModulesDir();
    opt.Database = Db->Path;
    opt.DataEmissao = "13/12/2026";
    TFormSession f(opt);
    f.Alterar("pCodigoEmpresa", "1");
    f.Alterar("pDataInicial", "01/01/2024");
    f.Alterar("pDataFinal", "31/03/2024");
    f.Alterar("pInclLivroFol", "1");
    f.Alterar("pImpRelCadaFilial", "1");
    f.Alterar("pNumeroLivro", "4");
    f.DefinirUsuarioDialogo("CODIGOEMPRESA;CODIGOESTAB;LIVRO;FOLHA;INDICE\n1;1;0;7;1\n1;2;9;30;0\n", false);
    bool executou = false;
    ASSERT_NE(f.Pressionar(TextToShortCut("F6"), executou), nullptr);
    ASSERT_TRUE(executou);
    TPrintResult r = f.Imprimir();
    std::set<std::string> folhas, estabs;
    for (const PrintedSection& s : PrintedSections(r.Log)) {
      for (const char* n : {"Etiqueta20", "Etiqueta27"})
        if (s[n] != "<absent>") folhas.insert(s[n]);
      if (s.Number == 1) estabs.insert(s["EtqEstab"]);
    }
    EXPECT_EQ(folhas, (std::set<std::string>{"Livro: 0004 - Folha: 0007"}));
    EXPECT_EQ(estabs.size(), 1u);
    EXPECT_NE(estabs.begin()->find("0001"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// the demo ledger against plain SQL

class LivrosDemo : public TSuiteComDemo<LivrosDemo, 4, 4000, ::testing::Test> {};

// The movement of the role-6 subtree of a company (and branch, 0 = all) in a
// year (2024 unless said), by the nature of group 4, without the year-end
// closing entries (origin "EN") that bring a closed year's accounts to zero.
double MovimentoDespesas(const std::string& db, int empresa, int estab, int ano = 2024) {
  auto conn = OpenConnection(db);
  const std::string filial = estab ? " and L.CODIGOESTAB = " + std::to_string(estab) : "";
  auto lado = [&](const char* coluna) {
    return "(select coalesce(sum(L.VALORLCTOCTB), 0) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = "
           "L.CODIGOEMPRESA and P.CONTACTB = L." + std::string(coluna) +
           " join DEFPLANOESPEC D on D.CODIGOEMPRESA = L.CODIGOEMPRESA and D.TIPOCONTA = 6 join PLANOESPEC R on "
           "R.CODIGOEMPRESA = D.CODIGOEMPRESA and R.CONTACTB = D.CONTACTB where L.CODIGOEMPRESA = :e and "
           "(P.CLASSIFCONTA = R.CLASSIFCONTA or P.CLASSIFCONTA like R.CLASSIFCONTA || '.%') and L.DATALCTOCTB "
           "between :i and :f and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN'" + filial + ")";
  };
  auto ds = conn->Query("select " + lado("CONTACTBDEB") + " - " + lado("CONTACTBCRED") +
                            ", (select NATURGRUPO4 from CFGPLANOESPEC where CODIGOEMPRESA = :e)",
                        VarArrayOf({Variant(static_cast<long long>(empresa)),
                                    Variant::Date(StrToDate("01/01/" + std::to_string(ano))),
                                    Variant::Date(StrToDate("31/12/" + std::to_string(ano)))}));
  ds->First();
  return ds->Fields(0)->AsFloat() * ds->Fields(1)->AsFloat();
}

// The closing total as printed: "#,##0.00", a negative amount with its sign.
std::string Valor(double v) { return FormatFloat("#,##0.00", std::round(v * 100) / 100); }

TEST_F(LivrosDemo, ExpenseTotalsMatchTheEntriesOfEachCompanyAndBranch) {
  const TParams ano = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  for (int empresa : {1, 2}) {
    SCOPED_TRACE(empresa);
    TPrintResult r = PrintModule("nRptExpenses", Db, MesclarParams({{"pCodigoEmpresa", std::to_string(empresa)}}, ano));
    TLinhas linhas = LinhasDespesa(r.Log);
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.back().second, Valor(MovimentoDespesas(Db, empresa, 0)));
  }
  // Company 1 related branch by branch: the total is the sum of the branches,
  // and per branch each book closes with its branch's movement.
  TPrintResult r = PrintModule("nRptExpenses", Db,
                               MesclarParams({{"pCodigoEmpresa", "1"}, {"pRelacionarFiliais", "1"}}, ano));
  EXPECT_EQ(LinhasDespesa(r.Log).back().second, Valor(MovimentoDespesas(Db, 1, 0)));
  TPrintResult cada = PrintModule("nRptExpenses", Db,
                                  MesclarParams({{"pCodigoEmpresa", "1"}, {"pImpRelCadaFilial", "1"}}, ano));
  std::vector<std::string> totais, esperados;
  for (const auto& l : LinhasDespesa(cada.Log))
    if (l.first.rfind("*** TOTAL", 0) == 0) totais.push_back(l.second);
  auto conn = OpenConnection(Db);
  auto estabs = conn->Query("select CODIGOESTAB from ESTAB where CODIGOEMPRESA = 1 order by 1", Variant());
  for (estabs->First(); !estabs->Eof(); estabs->Next())
    esperados.push_back(Valor(MovimentoDespesas(Db, 1, estabs->Fields(0)->AsInteger())));
  // A branch without movement prints no book.
  std::vector<std::string> comMovimento;
  for (const std::string& e : esperados)
    if (e != "0,00") comMovimento.push_back(e);
  EXPECT_EQ(totais, comMovimento);
}

// A closed year: the closing entries bring every expense account back to
// zero on 31/12, yet the book shows what the year spent, and the revenue book
// what it earned.
TEST_F(LivrosDemo, AClosedYearShowsItsMovementWithoutTheClosingEntries) {
  auto conn = OpenConnection(Db);
  auto en = conn->Query("select count(*) from LCTOCTB where CODIGOORIGLCTOCTB = 'EN' and DATALCTOCTB between :i and :f",
                        VarArrayOf({Variant::Date(StrToDate("01/01/2023")), Variant::Date(StrToDate("31/12/2023"))}));
  en->First();
  ASSERT_GT(en->Fields(0)->AsInteger(), 0) << "the demo closes 2023";
  const TParams ano = {{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/12/2023"}};
  for (int empresa : {1, 2}) {
    SCOPED_TRACE(empresa);
    TPrintResult r = PrintModule("nRptExpenses", Db, MesclarParams({{"pCodigoEmpresa", std::to_string(empresa)}}, ano));
    TLinhas linhas = LinhasDespesa(r.Log);
    ASSERT_FALSE(linhas.empty());
    const double esperado = MovimentoDespesas(Db, empresa, 0, 2023);
    EXPECT_GT(esperado, 0.0);
    EXPECT_EQ(linhas.back().second, Valor(esperado));
  }
  // Asking for the closing entries by name brings them back: the book then
  // shows the closing alone, which takes the year's expenses out.
  TPrintResult fechamento =
      PrintModule("nRptExpenses", Db, MesclarParams({{"pCodigoEmpresa", "1"}, {"pFiltroOrigemLcto", "EN"}}, ano));
  TLinhas linhas = LinhasDespesa(fechamento.Log);
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(linhas.back().second, Valor(-MovimentoDespesas(Db, 1, 0, 2023)));
}

// ---------------------------------------------------------------------------
// financial ratios

// Company 1's ratios over the fixture (first quarter of 2024; the quarter
// before: cash 2.000, sales 2.000 of movement; the one before that nothing):
// 1 "Liquidez Teste" (amount, 2 decimals) = (cash + sales current balances)
//   / the sales' average balance = (6.350 + 7.000) / ((2.000 + 7.000) / 2)
//   = 13.350 / 4.500 = 2,97; the quarter before (2.000 + 2.000) / 1.000 = 4;
// 2 "Margem de Serviços" (percentage) = services' movement / sales' movement
//   = 800 / 5.000 = 16,00 %; the quarter before 0 / 2.000 = 0;
// 3 "Sem Denominador" (amount, no decimals): cash over Fretes, which has no
//   balance row (the provider lists no account without movement), minus
//   nothing: the denominator is 0 and so is the result; its other line
//   (TipoIndice 1, Operacao 3) names an account the chart lacks.
const char* const kIndices = R"SQL(
insert into PLESPINDICE (CODIGOEMPRESA, CODIGOINDICE, DESCRINDICE, TIPORESULTADO, NUMERODECIMAL, OBSERVACAO, ORIGEMDADO) values
  (1, 1, 'Liquidez Teste', 1, 2, 'Para cada real de vendas médias há [indice] reais.', 1),
  (1, 2, 'Margem de Serviços', 2, 2, 'Margem de [INDICE] no período; sem marca: ', 1),
  (1, 3, 'Sem Denominador', 1, 0, 'Nada a substituir.', 1),
  (1, 4, 'Desligado', 1, 2, '', 0);
insert into PLESPINDICESEQ (CODIGOEMPRESA, CODIGOINDICE, TIPOINDICE, SEQ, CONTACTB, TIPOSALDO, OPERACAO) values
  (1, 1, 2, 1, 1101, 5, 1), (1, 1, 2, 2, 3101, 5, 1), (1, 1, 1, 1, 3101, 6, 1),
  (1, 2, 2, 1, 3102, 2, 1), (1, 2, 1, 1, 3101, 2, 1),
  (1, 3, 2, 1, 1101, 5, 1), (1, 3, 0, 1, 4222, 5, 1), (1, 3, 1, 2, 9999, 5, 3),
  (1, 4, 2, 1, 1101, 5, 1);
)SQL";

class IndicesFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Db = new FixtureDb({kLivros, kIndices}); }
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
  }
  static TPrintResult Imprimir(const TParams& extra) {
    return Db->Print("nRptRatios", MesclarParams(MesclarParams({{"pCodigoEmpresa", "1"}}, kTrimestre), extra));
  }
  static inline FixtureDb* Db = nullptr;
};

TEST_F(IndicesFixture, ModelOnePrintsNumeratorDenominatorAndResult) {
  TPrintResult r = Imprimir({});
  std::vector<std::vector<std::string>> indices;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 11) indices.push_back({s["P1a"], s["P2a"], s["P3a"], s["P4a"], s["pDescricaoA"]});
  const std::string cifra = indices.empty() ? "" : indices[0][3].substr(3, indices[0][3].find(' ', 3) - 3);
  EXPECT_FALSE(cifra.empty());
  const std::vector<std::vector<std::string>> esperados = {
      {"Liquidez Teste", "13.350,00", "4.500,00", " = " + cifra + " 2,97", "Para cada real de vendas médias há 2,97 reais."},
      {"Margem de Serviços", "800,00", "5.000,00", " x 100 = 16,00%", "Margem de 16,00 no período; sem marca: "},
      {"Sem Denominador", "6.350", "0", " = " + cifra + " 0", "Nada a substituir."}};
  EXPECT_EQ(indices, esperados);
  // The band of model 1 is 112 high; below that with "ReportFor" 1 it warns.
  TPrintResult b = Imprimir({{"ReportFor", "1"}, {"pTamanhoBanda", "100"}});
  EXPECT_TRUE(TemMensagem(b.Log, "Para valores abaixo de 112 no espaçamento entrelinhas é possível surgirem problemas na "
                                 "impressão dos dados!"));
}

TEST_F(IndicesFixture, EarlierPeriodsAreWholeMonthsOrDays) {
  struct Caso {
    const char* Inicio;
    const char* Fim;
    const char* C2;
    const char* C3;
  } casos[] = {{"01/01/2024", "31/03/2024", "01/10/2023 a 31/12/2023", "01/07/2023 a 30/09/2023"},
               {"01/02/2024", "29/02/2024", "01/01/2024 a 31/01/2024", "01/12/2023 a 31/12/2023"},
               {"10/01/2024", "19/01/2024", "31/12/2023 a 09/01/2024", "21/12/2023 a 30/12/2023"},
               {"15/01/2024", "31/03/2024", "30/10/2023 a 14/01/2024", "14/08/2023 a 29/10/2023"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Inicio);
    TPrintResult r = Imprimir({{"pModeloIndice", "2"}, {"pImprimirComoGrafico", "0"}, {"pDataInicial", c.Inicio},
                               {"pDataFinal", c.Fim}});
    bool achou = false;
    for (const PrintedSection& s : PrintedSections(r.Log))
      if (s.Number == 10 && !achou) {
        achou = true;
        EXPECT_EQ(s["TitC1"], std::string(c.Inicio) + " a " + c.Fim);
        EXPECT_EQ(s["TitC2"], c.C2);
        EXPECT_EQ(s["TitC3"], c.C3);
      }
    EXPECT_TRUE(achou);
  }
}

TEST_F(IndicesFixture, ModelTwoChartsTheUnscaledResultsOfTheThreePeriods) {
  TPrintResult r = Imprimir({{"pModeloIndice", "2"}, {"ReportFor", "1"}, {"pTamanhoBanda", "200"}});
  EXPECT_TRUE(r.Log.Messages.empty());
  std::vector<std::vector<std::string>> linhas;
  std::vector<TChartData> graficos;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 12) {
        linhas.push_back({Text(s, "P1b"), Text(s, "P2b") + Text(s, "PP1b"), Text(s, "P3b") + Text(s, "PP2b"),
                          Text(s, "P4b") + Text(s, "PP3b")});
        EXPECT_EQ(s.Height, 22);
      }
      if (s.Number == 13) {
        EXPECT_EQ(s.Height, 200);
        for (const TPrintObject& o : s.Objects)
          if (o.Chart) graficos.push_back(*o.Chart);
      }
    }
  const std::vector<std::vector<std::string>> esperadas = {{"Liquidez Teste", "2,97", "4,00", "0,00"},
                                                          {"Margem de Serviços", "16,00%", "0,00%", "0,00%"},
                                                          {"Sem Denominador", "0", "0", "0"}};
  EXPECT_EQ(linhas, esperadas);
  ASSERT_EQ(graficos.size(), 3u);
  const TChartData& margem = graficos[1];
  ASSERT_EQ(margem.Series.size(), 4u);
  EXPECT_FALSE(margem.Series[0].Active);
  std::set<uint32_t> cores;
  const char* const titulos[] = {"01/01/2024 a 31/03/2024", "01/10/2023 a 31/12/2023", "01/07/2023 a 30/09/2023"};
  const double valores[] = {0.16, 0, 0};
  for (int i = 1; i <= 3; ++i) {
    const TChartSeries& s = margem.Series[std::size_t(i)];
    EXPECT_TRUE(s.Active);
    EXPECT_EQ(s.Kind, "bar");
    EXPECT_EQ(s.Title, titulos[i - 1]);
    ASSERT_EQ(s.Values.size(), 1u);
    EXPECT_NEAR(s.Values[0], valores[i - 1], 1e-9);
    EXPECT_EQ(s.Labels, std::vector<std::string>{""});
    cores.insert(s.Color);
  }
  EXPECT_EQ(cores.size(), 3u);
  EXPECT_NEAR(graficos[0].Series[1].Values[0], 13350.0 / 4500.0, 1e-9);
  // After the run only the template series is left, active again.
  TFormOptions opt;
  opt.Module = "nRptRatios";
  opt.ModulesDir = ModulesDir();
  opt.Database = Db->Path;
  TFormSession f(opt);
  for (const auto& [n, v] : MesclarParams(MesclarParams({{"pCodigoEmpresa", "1"}, {"pModeloIndice", "2"}}, kTrimestre), {}))
    f.Alterar(n, v);
  f.Imprimir();
  TnpqChart* g = f.ReportObject()->Report->GraficoByName("Gráfico1");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->SeriesCount(), 1);
  EXPECT_TRUE(g->GetSeries(0)->Active);
  // Without the chart: one section 12 per ratio, 16 high, nothing between them.
  TPrintResult sem = Imprimir({{"pModeloIndice", "2"}, {"pImprimirComoGrafico", "0"}});
  int doze = 0, nove = 0;
  for (const PrintedSection& s : PrintedSections(sem.Log)) {
    doze += s.Number == 12;
    nove += s.Number == 9;
  }
  EXPECT_EQ(doze, 3);
  EXPECT_EQ(nove, 0);
}

// The chart drawn for real in the PDF: the legend's period texts, and three
// bars of distinct colours inside the first chart's box with their heights in
// the ratio of the values. March 2024 against February and January:
// "Liquidez Teste" = (13.350 / 7.000, 12.850 / 7.000, 12.600 / 4.500).
TEST_F(IndicesFixture, ThePdfDrawsTheBarsAndTheLegend) {
  if (RunCmd("command -v pdftoppm && command -v pdftotext").Status != 0) GTEST_SKIP() << "poppler-utils missing";
  TempDir dir;
  const std::string pdf = dir / "indices.pdf";
  const std::string args = " -p pCodigoEmpresa=1 -p pDataInicial=01/03/2024 -p pDataFinal=31/03/2024 -p pModeloIndice=2"
                           " -p pImprimirComoGrafico=1 -p pCodigoIndice=1";
  CmdResult r = RunCmd(Quote(Nrw()) + " print nRptRatios --db " + Quote(Db->Path) + args + " -o " + Quote(pdf));
  ASSERT_EQ(r.Status, 0) << r.Out + r.Err;
  const std::string texto = RunCmd("pdftotext -enc UTF-8 " + Quote(pdf) + " -").Out;
  for (const char* t : {"01/03/2024 a 31/03/2024", "01/02/2024 a 29/02/2024", "01/01/2024 a 31/01/2024"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  // The series' colours and the chart's box, from the print log of the same run.
  TPrintResult log = Db->Print("nRptRatios", {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/03/2024"},
                                              {"pDataFinal", "31/03/2024"}, {"pModeloIndice", "2"},
                                              {"pImprimirComoGrafico", "1"}, {"pCodigoIndice", "1"}});
  const TPrintObject* grafico = nullptr;
  int topo = 0;
  for (const TPrintSection& sec : log.Log.Pages.at(0).Sections)
    for (const TPrintObject& o : sec.Objects)
      if (o.Chart && !grafico) {
        grafico = &o;
        topo = sec.Top;
      }
  ASSERT_NE(grafico, nullptr);
  ASSERT_EQ(grafico->Chart->Series.size(), 4u);
  RunCmd("pdftoppm -r 96 -f 1 -l 1 -singlefile " + Quote(pdf) + " " + Quote(dir / "p"));
  const std::string ppm = ReadFile(dir / "p.ppm");
  std::istringstream cab(ppm);
  std::string magia;
  int largura = 0, altura = 0, maximo = 0;
  cab >> magia >> largura >> altura >> maximo;
  ASSERT_EQ(magia, "P6");
  const std::size_t inicio = std::size_t(cab.tellg()) + 1;
  auto cor = [&](int x, int y) {
    const std::size_t i = inicio + (std::size_t(y) * std::size_t(largura) + std::size_t(x)) * 3;
    return (uint32_t(uint8_t(ppm[i])) << 16) | (uint32_t(uint8_t(ppm[i + 1])) << 8) | uint32_t(uint8_t(ppm[i + 2]));
  };
  // Inside the chart's box: the tallest column of each series' colour.
  const int x0 = 38 + grafico->Left, y0 = 38 + topo + grafico->Top;
  std::vector<int> alturas;
  for (int i = 1; i <= 3; ++i) {
    const uint32_t c = grafico->Chart->Series[std::size_t(i)].Color;
    int maior = 0;
    for (int x = x0; x < x0 + grafico->Width && x < largura; ++x) {
      int n = 0;
      for (int y = y0; y < y0 + grafico->Height && y < altura; ++y) n += cor(x, y) == c;
      maior = std::max(maior, n);
    }
    alturas.push_back(maior);
  }
  const double valores[] = {13350.0 / 7000.0, 12850.0 / 7000.0, 12600.0 / 4500.0};
  for (int i = 0; i < 3; ++i) ASSERT_GT(alturas[std::size_t(i)], 10) << i;
  for (int i = 1; i < 3; ++i)
    EXPECT_NEAR(double(alturas[std::size_t(i)]) / alturas[0], valores[i] / valores[0], 0.06) << i;
}

TEST_F(IndicesFixture, ALineOfAnUnknownBalanceKindEndsTheRun) {
  FixtureDb db({kLivros, kIndices, "update PLESPINDICESEQ set TIPOSALDO = 0 where CODIGOINDICE = 2;"});
  try {
    db.Print("nRptRatios", MesclarParams({{"pCodigoEmpresa", "1"}}, kTrimestre));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Empresa: 0001 Alfa Despesas Ltda - Índice 2 Margem de Serviços - Linha 1: tipo de saldo 0 "
                           "inválido (de 1 a 6).");
  }
}

// The balance of the accounts under a classification (debits less credits
// times the nature) from `de` to `ate` (dates "yyyy-mm-dd"), by plain SQL.
double SaldoClassif(const std::string& db, int empresa, const std::string& classif, int natureza, const char* de,
                    const char* ate) {
  auto conn = OpenConnection(db);
  auto lado = [&](const char* coluna) {
    return "(select coalesce(sum(L.VALORLCTOCTB), 0) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = "
           "L.CODIGOEMPRESA and P.CONTACTB = L." + std::string(coluna) +
           " where L.CODIGOEMPRESA = :e and (P.CLASSIFCONTA = :c or P.CLASSIFCONTA like :p) and L.DATALCTOCTB between "
           ":i and :f)";
  };
  auto ds = conn->Query("select " + lado("CONTACTBDEB") + " - " + lado("CONTACTBCRED"),
                        VarArrayOf({Variant(static_cast<long long>(empresa)), Variant(classif), Variant(classif + ".%"),
                                    Variant::Date(StrToDate(de)), Variant::Date(StrToDate(ate))}));
  ds->First();
  return ds->Fields(0)->AsFloat() * natureza;
}

// The demo's revenues, open year (2024) and closed year (2023), against
// plain SQL: each line's movement (of its account and every account under
// it) in the line account's own nature (credit less debit for a
// credit-nature account, debit less credit for a debit-nature one such as
// the deductions), closing entries out, added or subtracted as the line says.
// The net sales are the gross sales less the deductions.
TEST_F(LivrosDemo, DeductionsReduceTheRevenueInAnOpenAndAClosedYear) {
  auto conn = OpenConnection(Db);
  for (int empresa : {1, 2, 3, 4}) {
    for (const char* ano : {"2023", "2024"}) {
      SCOPED_TRACE(std::to_string(empresa) + " " + ano);
      auto ds = conn->Query(
          "select R.DESCRRECEITA, coalesce(sum(case when S.OPERACAO = 1 then 1 else -1 end * P.NATURSALDO * "
          "(case when L.CONTACTBDEB = A.CONTACTB then L.VALORLCTOCTB else 0 end - "
          "case when L.CONTACTBCRED = A.CONTACTB then L.VALORLCTOCTB else 0 end)), 0) "
          "from PLESPRECEITA R join PLESPRECEITASEQ S on S.CODIGOEMPRESA = R.CODIGOEMPRESA and S.CODIGORECEITA = "
          "R.CODIGORECEITA join PLANOESPEC P on P.CODIGOEMPRESA = S.CODIGOEMPRESA and P.CONTACTB = S.CONTACTB "
          "join PLANOESPEC A on A.CODIGOEMPRESA = P.CODIGOEMPRESA and (A.CLASSIFCONTA = P.CLASSIFCONTA or "
          "A.CLASSIFCONTA like P.CLASSIFCONTA || '.%') "
          "left join LCTOCTB L on L.CODIGOEMPRESA = S.CODIGOEMPRESA and A.CONTACTB in (L.CONTACTBDEB, L.CONTACTBCRED) "
          "and L.DATALCTOCTB between :i and :f and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN' "
          "where R.CODIGOEMPRESA = :e and R.ORIGEMDADO <> 0 group by R.CODIGOGRURECEITA, R.CODIGORECEITA, R.DESCRRECEITA "
          "order by R.CODIGOGRURECEITA, R.CODIGORECEITA",
          VarArrayOf({Variant::Date(StrToDate(std::string("01/01/") + ano)),
                      Variant::Date(StrToDate(std::string("31/12/") + ano)), Variant(static_cast<long long>(empresa))}));
      TLinhas esperadas;
      for (ds->First(); !ds->Eof(); ds->Next()) {
        const double v = std::round(ds->Fields(1)->AsFloat() * 100) / 100;
        esperadas.push_back({ds->Fields(0)->AsString(), v < 0 ? "(" + Valor(-v) + ")" : Valor(v)});
      }
      ASSERT_FALSE(esperadas.empty());
      TPrintResult r = PrintModule("nRptRevenue", Db,
                                   {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", std::string("01/01/") + ano},
                                    {"pDataFinal", std::string("31/12/") + ano}});
      const TLinhas linhas = LinhasReceita(r.Log);
      EXPECT_EQ(linhas, esperadas);
      // Net sales are the gross sales less the deductions (none for the rural
      // producer, whose sales bear no taxes in the demo).
      if (std::string(ano) != "2024") continue;
      const double bruta = SaldoClassif(Db, empresa, "3.1", -1, "01/01/2024", "31/12/2024");
      const double deducoes = SaldoClassif(Db, empresa, "3.2", 1, "01/01/2024", "31/12/2024");
      EXPECT_EQ(deducoes > 0, empresa != 3);
      for (const auto& l : linhas)
        if (l.first == "Receita Líquida de Vendas") {
          EXPECT_NEAR(StrToFloat(StringReplaceAll(StringReplaceAll(l.second, ".", ""), ",", ".")), bruta - deducoes, 0.005);
        }
    }
  }
}

// The net revenue of a period by plain SQL: the gross operating revenue
// (credits less debits under 3.1) less the deductions (debits less credits
// under 3.2), the year-end closing entries out.
std::string ReceitaLiquida(TnConnection& conn, int empresa, const std::string& de, const std::string& ate) {
  auto ds = conn.Query(
      "select coalesce(sum(case when P.CONTACTB = L.CONTACTBCRED then L.VALORLCTOCTB else 0 end - "
      "case when P.CONTACTB = L.CONTACTBDEB then L.VALORLCTOCTB else 0 end), 0) "
      "from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB in (L.CONTACTBDEB, "
      "L.CONTACTBCRED) where L.CODIGOEMPRESA = :e and (P.CLASSIFCONTA like '3.1.%' or P.CLASSIFCONTA like '3.2.%') "
      "and L.DATALCTOCTB between :i and :f and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN'",
      VarArrayOf({Variant(static_cast<long long>(empresa)), Variant::Date(StrToDate(de)), Variant::Date(StrToDate(ate))}));
  ds->First();
  const double v = std::round(ds->Fields(0)->AsFloat() * 100) / 100;
  return v < 0 ? "(" + Valor(-v) + ")" : Valor(v);
}

// The revenue book's "Receita Líquida de Vendas" of every demo company is the
// income statement's net revenue ("RECEITA OPERACIONAL LÍQUIDA"): a closed
// year, an open one and a month, both against plain SQL over the entries.
void ConferirReceitaLiquida(const std::string& db) {
  auto conn = OpenConnection(db);
  const std::pair<const char*, const char*> periodos[] = {
      {"01/01/2023", "31/12/2023"}, {"01/01/2024", "31/12/2024"}, {"01/03/2024", "31/03/2024"}};
  for (int empresa : {1, 2, 3, 4}) {
    for (const auto& [de, ate] : periodos) {
      SCOPED_TRACE(std::to_string(empresa) + " " + de + " a " + ate);
      const std::string esperada = ReceitaLiquida(*conn, empresa, de, ate);
      const TParams params = {{"pCodigoEmpresa", std::to_string(empresa)}, {"pDataInicial", de}, {"pDataFinal", ate}};
      std::string livro = "<ausente>";
      for (const auto& l : LinhasReceita(PrintModule("nRptRevenue", db, params).Log))
        if (l.first == "Receita Líquida de Vendas") livro = l.second;
      EXPECT_EQ(livro, esperada);
      std::string demonstracao = "<ausente>";
      for (const PrintedSection& s : PrintedSections(PrintModule("nRptIncomeStatementFiscalYear", db, params).Log))
        if (Trim(s["R1"]) == "RECEITA OPERACIONAL LÍQUIDA") demonstracao = s["R2"];
      EXPECT_EQ(demonstracao, esperada);
    }
  }
}

TEST_F(LivrosDemo, NetRevenueIsTheIncomeStatementsNetRevenue) { ConferirReceitaLiquida(Db); }

TEST_F(LivrosDemo, NetRevenueIsTheIncomeStatementsNetRevenueOnPostgreSql) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwreceitapg");
  nrw::TDemoOptions o;
  o.Companies = 4;
  o.Entries = 4000;
  GenerateDemoDatabase(schema.Uri(), o);
  ConferirReceitaLiquida(schema.Uri());
}

// A heading line (a synthetic account, or an account's total over its
// branches: the demo names both in capitals) never ends a page: its first
// line goes with it.
TEST_F(LivrosDemo, NoExpenseHeadingEndsAPage) {
  for (const char* relacao : {"0", "1", "2", "3"}) {
    SCOPED_TRACE(relacao);
    TPrintResult r = PrintModule("nRptExpenses", Db,
                                 {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                  {"pRelacionarFiliais", relacao}, {"pPularLinha", "1"}});
    std::map<int, std::string> ultima;
    for (const PrintedSection& s : PrintedSections(r.Log))
      if (s.Number == 8) ultima[s.Page] = Trim(s["R3"]);
    ASSERT_GT(ultima.size(), 1u);
    for (const auto& [pagina, texto] : ultima) {
      const bool titulo = texto.rfind("***", 0) != 0 && AnsiUpperCase(texto) == texto &&
                          std::any_of(texto.begin(), texto.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
      EXPECT_FALSE(titulo) << "page " << pagina << " ends on " << texto;
    }
  }
}

// With the book's numbering, book and folio print once a page, under the header.
TEST_F(LivrosDemo, BookAndFolioPrintOnceAPage) {
  for (const char* modulo : {"nRptExpenses", "nRptRevenue"}) {
    SCOPED_TRACE(modulo);
    TPrintResult r = PrintModule(modulo, Db,
                                 {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pInclLivroFol", "1"}});
    ASSERT_FALSE(r.Log.Pages.empty());
    for (const TPrintPage& p : r.Log.Pages) EXPECT_EQ(VisibleTextsHolding(p, "Folha: "), 1) << "page " << p.Index;
  }
}

TEST_F(LivrosDemo, RatiosFollowThePlainBalancesOfTheirAccounts) {
  TPrintResult r = PrintModule("nRptRatios", Db,
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}});
  std::map<std::string, std::vector<std::string>> indices;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 11) indices[s["P1a"]] = {s["P2a"], s["P3a"], s["P4a"], s["pDescricaoA"]};
  auto fmt = [](double v) { return FormatFloat("#,##0.00", std::round(v * 100) / 100); };
  // Current liquidity: the current balance of 1.1 over that of 2.1.
  const double ativo = SaldoClassif(Db, 1, "1.1", 1, "01/01/1900", "31/12/2024");
  const double passivo = SaldoClassif(Db, 1, "2.1", -1, "01/01/1900", "31/12/2024");
  ASSERT_TRUE(indices.count("Liquidez Corrente"));
  EXPECT_EQ(indices["Liquidez Corrente"][0], fmt(ativo));
  EXPECT_EQ(indices["Liquidez Corrente"][1], fmt(passivo));
  EXPECT_EQ(indices["Liquidez Corrente"][2].substr(indices["Liquidez Corrente"][2].rfind(' ') + 1), fmt(ativo / passivo));
  // Asset turnover: the revenue's movement over the average of total assets
  // before and after the period.
  const double receita = SaldoClassif(Db, 1, "3.1", -1, "01/01/2024", "31/12/2024");
  const double antes = SaldoClassif(Db, 1, "1", 1, "01/01/1900", "31/12/2023");
  const double depois = SaldoClassif(Db, 1, "1", 1, "01/01/1900", "31/12/2024");
  const double media = std::round((antes + depois) / 2 * 100) / 100;
  ASSERT_TRUE(indices.count("Giro do Ativo"));
  EXPECT_EQ(indices["Giro do Ativo"][0], fmt(receita));
  EXPECT_EQ(indices["Giro do Ativo"][1], fmt(media));
  EXPECT_EQ(indices["Giro do Ativo"][3], "O ativo girou " + fmt(receita / media) + " vezes no período.");
  // Equity change on the previous balance, as a percentage.
  const double pl = SaldoClassif(Db, 1, "2.3", -1, "01/01/1900", "31/12/2024");
  const double plAntes = SaldoClassif(Db, 1, "2.3", -1, "01/01/1900", "31/12/2023");
  ASSERT_TRUE(indices.count("Variação do Patrimônio Líquido"));
  EXPECT_EQ(indices["Variação do Patrimônio Líquido"][2], " x 100 = " + fmt((pl - plAntes) / plAntes * 100) + "%");
}

// ---------------------------------------------------------------------------
// the month table's undo

TEST(CancelUpdates, DropsTheRowsAddedSinceTheTableWasMadeOrLoaded) {
  TnClientDataSet t;
  t.FieldDefs().Add("G", ftInteger);
  t.FieldDefs().Add("V", ftFloat);
  t.CreateDataSet();
  t.AppendRecord({Variant(1), Variant(100.0)});
  t.AppendRecord({Variant(2), Variant(-30.0)});
  t.CancelUpdates();
  EXPECT_TRUE(t.IsEmpty());
  t.AppendRecord({Variant(3), Variant(70.0)});
  t.SetIndexFieldNames("G");
  t.First();
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.FieldByName("G")->AsInteger(), 3);
  // Rows of a copy are its saved rows: only what comes after them goes.
  TnClientDataSet c;
  c.CopyFrom(t);
  c.AppendRecord({Variant(4), Variant(1.0)});
  c.CancelUpdates();
  EXPECT_EQ(c.RecordCount(), 1);
  c.First();
  EXPECT_EQ(c.FieldByName("G")->AsInteger(), 3);
}

}  // namespace
