// The four analyses as a user meets them: printed through the host on a
// small hand-checked ledger and on the demo ledger, asserted on the print
// log (lines, captions, totals, percentages, pages, recognition), and the
// parameter form of the analyses.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "host/app/formsession.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/output/fontmetrics.h"
#include "host/report/baseanalisedll.h"
#include "tests/dre_fixture.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 20, groups 1 assets, 2 liabilities, 3 results (open year 2024);
// branches 1 "MATRIZ" and 2 "SUL". Balances at the end of each month, by hand:
//                     Jan      Feb      Mar      May
//   1.1.01 Caixa      1000     1000     1300     1200   (Mar: +300 loan, +50 -50 transfer)
//   1.1.02 Bancos        0      500      500      500   (Feb: sale at branch 2)
//   1.1.03 Aplicações    0        0        0        0   (Mar: 50 in and out)
//   1.2.01 Imobilizado   0        0      200      200
//   1.2.02 Depreciação   0        0     -200     -200   (a contra account)
//   1 ATIVO           1000     1500     1800     1700
//   2.1.01 Fornecedor    0        0      300      200   (May: 100 paid)
//   2.3.01 Capital    1000     1000     1000     1000
//   2 PASSIVO E PL    1000     1000     1300     1200
//   3.1.01 Vendas        0      500      500      500   (the result: assets - liabilities)
const char* const kLedger = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (20, 'Gama Análises Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, APELIDOESTAB) values (20, 1, 'MATRIZ'), (20, 2, 'SUL');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3)
  values (20, 1, 2, 3, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (20, 1, '1', 'ATIVO', 1, 1, 1), (20, 11, '1.1', 'CIRCULANTE', 1, 1, 1),
  (20, 111, '1.1.01', 'Caixa', 2, 1, 1), (20, 112, '1.1.02', 'Bancos', 2, 1, 1),
  (20, 113, '1.1.03', 'Aplicações', 2, 1, 1), (20, 12, '1.2', 'NÃO CIRCULANTE', 1, 1, 1),
  (20, 121, '1.2.01', 'Imobilizado', 2, 1, 1), (20, 122, '1.2.02', 'Depreciação', 2, -1, 1),
  (20, 2, '2', 'PASSIVO E PATRIMÔNIO', 1, -1, 1), (20, 21, '2.1', 'CIRCULANTE', 1, -1, 1),
  (20, 211, '2.1.01', 'Fornecedores', 2, -1, 1), (20, 23, '2.3', 'PATRIMÔNIO LÍQUIDO', 1, -1, 1),
  (20, 231, '2.3.01', 'Capital', 2, -1, 1), (20, 3, '3', 'RESULTADO', 1, -1, 1),
  (20, 31, '3.1', 'RECEITAS', 1, -1, 1), (20, 311, '3.1.01', 'Vendas', 2, -1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB) values
  (20, 1, 1, '2024-01-10', 111, 231, 1000, 'LM'),
  (20, 2, 2, '2024-02-15', 112, 311, 500, 'LM'),
  (20, 3, 1, '2024-03-05', 113, 111, 50, 'LM'),
  (20, 4, 1, '2024-03-06', 111, 113, 50, 'LM'),
  (20, 5, 1, '2024-03-10', 121, 122, 200, 'LM'),
  (20, 6, 1, '2024-03-20', 111, 211, 300, 'LM'),
  (20, 7, 1, '2024-05-05', 211, 111, 100, 'LM');
)SQL";

// ---- reading the print log ----

struct Linha {
  int Pagina = 0;
  int Secao = 0;
  std::map<std::string, std::string> T;
  bool Negrito = false;
  std::string operator[](const std::string& n) const {
    auto it = T.find(n);
    return it == T.end() ? "" : it->second;
  }
};

std::vector<Linha> Secoes(const TPrintLog& log, std::initializer_list<int> numeros) {
  std::vector<Linha> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (std::find(numeros.begin(), numeros.end(), s.Number) == numeros.end()) continue;
      Linha l;
      l.Pagina = p.Index;
      l.Secao = s.Number;
      for (const TPrintObject& o : s.Objects) {
        l.T[o.Name] = o.Text;
        if (o.Font.Bold) l.Negrito = true;
      }
      out.push_back(l);
    }
  return out;
}

// The line whose text label (trimmed) equals `texto`.
std::optional<Linha> Achar(const std::vector<Linha>& linhas, const std::string& campo, const std::string& texto) {
  for (const Linha& l : linhas)
    if (Trim(l[campo]) == texto) return l;
  return std::nullopt;
}

// An amount as printed, "(" giving the sign.
double Numero(const std::string& texto) {
  std::string t = Trim(texto);
  bool neg = !t.empty() && t[0] == '(';
  if (neg) t = t.substr(1);
  std::string s;
  for (char c : t)
    if (c == ',') s += '.';
    else if (c != '.') s += c;
  return s.empty() ? 0 : (neg ? -1 : 1) * std::stod(s);
}

std::vector<std::string> Colunas(const Linha& l, const char* prefixo) {
  std::vector<std::string> v;
  for (int k = 1; k <= 3; ++k) v.push_back(l[prefixo + std::to_string(k)]);
  return v;
}

using V = std::vector<std::string>;

class Analises : public ::testing::Test {
protected:
  // Company 20 above and company 10 of the statement fixture.
  static void SetUpTestSuite() { Db = new FixtureDb({kLedger, kDre}); }
  static void TearDownTestSuite() {
    delete Db;
    Db = nullptr;
  }
  static inline FixtureDb* Db = nullptr;
};

// ---- balance sheet analysis ----

TEST_F(Analises, BalanceSheetColumnsTotalsAndHorizontalPercentages) {
  TPrintResult r = Db->Print("nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"},
                                                           {"pDataBase", "31/03/2024"},
                                                           {"pImpReconhecimento", "Reconhecemos a exatidão."}});
  const auto linhas = Secoes(r.Log, {8});
  const auto titulos = Secoes(r.Log, {11});
  ASSERT_EQ(titulos.size(), 2u);
  EXPECT_EQ(titulos[0]["EtqGrupo"], "ATIVO");
  EXPECT_EQ(titulos[1]["EtqGrupo"], "PASSIVO E PATRIMÔNIO");  // the liability caption keeps its blanks
  // A horizontal analysis: the percentage is an index on the first column.
  for (const auto& t : Secoes(r.Log, {15, 16}))
    for (const char* n : {"TitPerc1", "TitPerc2", "TitPerc3"})
      if (!t[n].empty()) {
        EXPECT_EQ(t[n], "Índice");
      }
  auto caixa = Achar(linhas, "Etq_R0", "Caixa");
  ASSERT_TRUE(caixa);
  EXPECT_EQ(Colunas(*caixa, "Etq_R"), (V{"1.000,00", "1.000,00", "1.300,00"}));
  EXPECT_EQ(Colunas(*caixa, "Etq_S"), (V{"100,00", "100,00", "130,00"}));
  auto bancos = Achar(linhas, "Etq_R0", "Bancos");
  ASSERT_TRUE(bancos);
  EXPECT_EQ(Colunas(*bancos, "Etq_R"), (V{"0,00", "500,00", "500,00"}));
  EXPECT_EQ(Colunas(*bancos, "Etq_S"), (V{"", "", ""}));  // no base (0 in the first column): blank
  auto depreciacao = Achar(linhas, "Etq_R0", "Depreciação");
  ASSERT_TRUE(depreciacao);
  EXPECT_EQ((*depreciacao)["Etq_R3"], "(200,00");
  EXPECT_EQ((*depreciacao)["Etq_p3"], ")");
  // The synthetic 1.2 is 0 but has accounts with balances under it; 1.1.03 is 0 without movement left.
  EXPECT_TRUE(Achar(linhas, "Etq_R0", "NÃO CIRCULANTE"));
  EXPECT_FALSE(Achar(linhas, "Etq_R0", "Aplicações"));
  EXPECT_FALSE(Achar(linhas, "Etq_R0", "Vendas"));  // result groups stay out
  auto ativo = Achar(linhas, "Etq_R0", "T O T A L  D O  A T I V O");
  ASSERT_TRUE(ativo);
  EXPECT_EQ(Colunas(*ativo, "Etq_R"), (V{"1.000,00", "1.500,00", "1.800,00"}));
  EXPECT_EQ(Colunas(*ativo, "Etq_S"), (V{"100,00", "150,00", "180,00"}));
  auto passivo = Achar(linhas, "Etq_R0", "T O T A L  D O  P A S S I V O   E   P A T R I M Ô N I O");
  ASSERT_TRUE(passivo);
  EXPECT_EQ(Colunas(*passivo, "Etq_R"), (V{"1.000,00", "1.500,00", "1.800,00"}));
  // The open year's result (0, 500, 500) shows inside equity, so assets and
  // liabilities with equity meet in every column.
  auto resultado = Achar(linhas, "Etq_R0", "Resultado do período não encerrado");
  ASSERT_TRUE(resultado);
  EXPECT_EQ(Colunas(*resultado, "Etq_R"), (V{"0,00", "500,00", "500,00"}));
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(Numero(Colunas(*ativo, "Etq_R")[k]), Numero(Colunas(*passivo, "Etq_R")[k]));
  // Each group ends its page; the recognition follows the liabilities.
  EXPECT_NE(ativo->Pagina, passivo->Pagina);
  const auto rec = Secoes(r.Log, {18});
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec[0]["MemoRec"], "Reconhecemos a exatidão.");
  EXPECT_GT(rec[0].Pagina, ativo->Pagina);
  // The column captions on every page.
  for (const Linha& h : Secoes(r.Log, {15})) EXPECT_EQ(Colunas(h, "TitE"), (V{"01/2024", "02/2024", "03/2024"}));
}

TEST_F(Analises, BalanceSheetVerticalZeroRulesAndPrefixes) {
  TPrintResult r = Db->Print("nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"},
                                                           {"pDataBase", "31/03/2024"}, {"pTipoAnalise", "1"},
                                                           {"pListarContasZeradas", "1"}});
  auto linhas = Secoes(r.Log, {8});
  auto caixa = Achar(linhas, "Etq_R0", "Caixa");
  ASSERT_TRUE(caixa);
  EXPECT_EQ(Colunas(*caixa, "Etq_S"), (V{"100,00", "66,67", "72,22"}));  // of the asset total
  auto ativo = Achar(linhas, "Etq_R0", "T O T A L  D O  A T I V O");
  ASSERT_TRUE(ativo);
  EXPECT_EQ(Colunas(*ativo, "Etq_S"), (V{"100,00", "100,00", "100,00"}));
  // Debits and credits that net to 0 in the last column: listed with the flag.
  EXPECT_TRUE(Achar(linhas, "Etq_R0", "Aplicações"));
  EXPECT_TRUE(Achar(linhas, "Etq_R0", "NÃO CIRCULANTE"));  // 0, with the debits and credits of its accounts
  // Include and exclude prefixes.
  r = Db->Print("nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"}, {"pDataBase", "31/03/2024"},
                                             {"pClassifConta", "1.1;2"}, {"pClassifContaExc", "'1.1.02'"}});
  linhas = Secoes(r.Log, {8});
  EXPECT_TRUE(Achar(linhas, "Etq_R0", "Caixa"));
  EXPECT_FALSE(Achar(linhas, "Etq_R0", "Bancos"));
  EXPECT_FALSE(Achar(linhas, "Etq_R0", "Imobilizado"));
  EXPECT_TRUE(Achar(linhas, "Etq_R0", "Fornecedores"));
}

TEST_F(Analises, BalanceSheetPerBranchAndCaptions) {
  TPrintResult r = Db->Print("nRptBalanceSheetAnalysis", {{"pCodigoEmpresa", "20"}, {"pPeriodo", "3"},
                                                           {"pDataBase", "15/05/2024"}, {"pImpRelCadaFilial", "1"}});
  const auto heads = Secoes(r.Log, {15});
  ASSERT_FALSE(heads.empty());
  EXPECT_EQ(Colunas(heads[0], "TitE"), (V{"4º Trim/2023", "1º Trim/2024", "2º Trim/2024"}));
  // Branch 2 holds only the bank and its sale.
  std::vector<double> bancos;
  for (const Linha& l : Secoes(r.Log, {8}))
    if (Trim(l["Etq_R0"]) == "Bancos") bancos.push_back(Numero(l["Etq_R3"]));
  EXPECT_EQ(bancos, (std::vector<double>{500}));
  auto caixa = Achar(Secoes(r.Log, {8}), "Etq_R0", "Caixa");
  ASSERT_TRUE(caixa);
  EXPECT_EQ(Colunas(*caixa, "Etq_R"), (V{"0,00", "1.300,00", "1.200,00"}));
}

// ---- trial balance analysis ----

TEST_F(Analises, TrialBalanceMovementsAndBranchModes) {
  TPrintResult r = Db->Print("nRptTrialBalanceHorizontalAnalysis",
                             {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"}, {"pDataBase", "31/03/2024"},
                              {"pTipoBalancete", "2"}});
  auto linhas = Secoes(r.Log, {10});
  auto caixa = Achar(linhas, "EtqR3", "1.1.01   Caixa");
  ASSERT_TRUE(caixa);
  EXPECT_EQ(Colunas(*caixa, "EtqC"), (V{"1.000,00", "0,00", "300,00"}));
  EXPECT_EQ(Colunas(*caixa, "EtqD"), (V{"100,00", "0,00", "30,00"}));
  auto ativo = Achar(linhas, "EtqR3", "1   ATIVO");
  ASSERT_TRUE(ativo);
  EXPECT_EQ((*ativo)["EtqR2"], "S");
  EXPECT_EQ(Colunas(*ativo, "EtqC"), (V{"1.000,00", "500,00", "300,00"}));
  // Balances, per branch with the nicknames (mode 1).
  r = Db->Print("nRptTrialBalanceHorizontalAnalysis", {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"},
                                                       {"pDataBase", "31/03/2024"}, {"pTipoBalancete", "1"},
                                                       {"pRelacionarFiliais", "1"}});
  linhas = Secoes(r.Log, {10});
  auto bancosSul = Achar(linhas, "EtqR3", "1.1.02   Bancos SUL");
  ASSERT_TRUE(bancosSul);
  EXPECT_EQ(Colunas(*bancosSul, "EtqC"), (V{"0,00", "500,00", "500,00"}));
  auto caixaMatriz = Achar(linhas, "EtqR3", "1.1.01   Caixa MATRIZ");
  ASSERT_TRUE(caixaMatriz);
  EXPECT_EQ(Colunas(*caixaMatriz, "EtqC"), (V{"1.000,00", "1.000,00", "1.300,00"}));
  // Mode 3: the company line of an account in several branches, then its branch lines.
  r = Db->Print("nRptTrialBalanceHorizontalAnalysis", {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"},
                                                       {"pDataBase", "31/03/2024"}, {"pTipoBalancete", "1"},
                                                       {"pRelacionarFiliais", "3"}, {"pImpSaldoZero", "1"}});
  linhas = Secoes(r.Log, {10});
  EXPECT_TRUE(Achar(linhas, "EtqR3", "1.1.01   CAIXA"));
}

TEST_F(Analises, TrialBalanceGroupBreaksAndGraphicClosing) {
  TPrintResult r = Db->Print("nRptTrialBalanceHorizontalAnalysis",
                             {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"}, {"pDataBase", "31/03/2024"},
                              {"pTipoBalancete", "1"}, {"pQuebraGrupo", "1"}, {"pImprimirGrafico", "1"},
                              {"pImpReconhecimento", "Texto de reconhecimento."}});
  const auto linhas = Secoes(r.Log, {10});
  auto ativo = Achar(linhas, "EtqR3", "1   ATIVO");
  auto passivo = Achar(linhas, "EtqR3", "2   PASSIVO E PATRIMÔNIO");
  auto resultado = Achar(linhas, "EtqR3", "3   RESULTADO");
  ASSERT_TRUE(ativo && passivo && resultado);
  EXPECT_NE(ativo->Pagina, passivo->Pagina);
  EXPECT_NE(passivo->Pagina, resultado->Pagina);
  EXPECT_TRUE(ativo->Negrito);
  EXPECT_FALSE(Achar(linhas, "EtqR3", "1.1.01   Caixa")->Negrito);
  // Every group page closes with section 16; the company's recognition and its closing section.
  const auto fechamentos = Secoes(r.Log, {16});
  EXPECT_GE(fechamentos.size(), 3u);
  const auto rec = Secoes(r.Log, {12});
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(fechamentos.back().Pagina, rec[0].Pagina);
}

// ---- monthly tracking analysis ----

TEST_F(Analises, MonthlyColumnsSumTheirMonthsAndTheTotal) {
  TPrintResult r = Db->Print("nRptMonthlyTrackingHorizontalAnalysis",
                             {{"pCodigoEmpresa", "20"}, {"pPeriodo", "3"}, {"pDataBase", "30/06/2024"},
                              {"pListar", "4"}});
  auto linhas = Secoes(r.Log, {8});
  auto caixa = Achar(linhas, "EtqDescr", "1.1.01 Caixa");
  ASSERT_TRUE(caixa);
  EXPECT_EQ(Colunas(*caixa, "R"), (V{"0,00", "1.300,00", "(100,00"}));  // Jan 1.000 + Mar 300; May -100
  EXPECT_EQ((*caixa)["p3"], ")");
  EXPECT_EQ((*caixa)["R4"], "1.200,00");
  EXPECT_FALSE(Achar(linhas, "EtqDescr", "1.1.03 Aplicações"));  // total 0
  EXPECT_FALSE(Achar(linhas, "EtqDescr", "1.2 NÃO CIRCULANTE"));
  const auto cab = Secoes(r.Log, {11});
  ASSERT_FALSE(cab.empty());
  EXPECT_EQ(cab[0]["EtqC4"], "Total");
  EXPECT_EQ(cab[0]["EtqC1"], "4º Trim/2023");
  // Balances: the balance at the end of each column, no total column.
  r = Db->Print("nRptMonthlyTrackingHorizontalAnalysis",
                {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"}, {"pDataBase", "31/03/2024"}, {"pListar", "1"}});
  caixa = Achar(Secoes(r.Log, {8}), "EtqDescr", "1.1.01 Caixa");
  ASSERT_TRUE(caixa);
  EXPECT_EQ(Colunas(*caixa, "R"), (V{"1.000,00", "1.000,00", "1.300,00"}));
  EXPECT_EQ((*caixa)["R4"], "");
  EXPECT_EQ(Secoes(r.Log, {11})[0]["EtqC4"], "");
}

// Company 21: Caixa against Fornecedores.
const char* const kPlanoDelta = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (21, 'Delta Análises Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, APELIDOESTAB) values (21, 1, 'MATRIZ');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2) values (21, 1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (21, 1, '1', 'ATIVO', 1, 1, 1), (21, 111, '1.1.01', 'Caixa', 2, 1, 1),
  (21, 2, '2', 'PASSIVO', 1, -1, 1), (21, 211, '2.1.01', 'Fornecedores', 2, -1, 1);
)SQL";

// A first quarter whose months cancel out: Caixa moves 0,10, 0,20 and
// (0,30) in the last quarter of 2023 (a sum of binary fractions that is
// not 0) and 500,00 in February 2024. The quarter prints 0,00 and is no
// base: every percentage of the line is blank, whatever the run's order
// of adding the months.
const char* const kTrimestreQueSeAnula = R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (21, 1, 1, '2023-10-10', 111, 211, 0.10), (21, 2, 1, '2023-11-10', 111, 211, 0.20),
  (21, 3, 1, '2023-12-10', 211, 111, 0.30), (21, 4, 1, '2024-02-10', 111, 211, 500);
)SQL";

TEST(AnaliseMensal, AQuarterThatCancelsOutIsNoBaseForThePercentages) {
  FixtureDb db({kPlanoDelta, kTrimestreQueSeAnula});
  TPrintResult r = db.Print("nRptMonthlyTrackingHorizontalAnalysis",
                            {{"pCodigoEmpresa", "21"}, {"pPeriodo", "3"}, {"pDataBase", "30/06/2024"},
                             {"pListar", "4"}});
  const auto linhas = Secoes(r.Log, {8});
  for (const char* conta : {"1.1.01 Caixa", "1 ATIVO"}) {
    SCOPED_TRACE(conta);
    const auto l = Achar(linhas, "EtqDescr", conta);
    ASSERT_TRUE(l);
    EXPECT_EQ(Colunas(*l, "R"), (V{"0,00", "500,00", "0,00"}));
    EXPECT_EQ(Colunas(*l, "D"), (V{"", "", ""}));
    EXPECT_EQ((*l)["R4"], "500,00");
  }
}

// A balance that turns: Caixa holds 100,00 at January's end, owes 100,00 at
// February's and is empty at March's. The three balances are no row without
// amounts (added over the months they make 0): the line prints, in both
// groups; its movement, which does add up to 0, leaves the line out.
const char* const kSaldoQueVira = R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) values
  (21, 1, 1, '2024-01-10', 111, 211, 100), (21, 2, 1, '2024-02-10', 211, 111, 200),
  (21, 3, 1, '2024-03-10', 111, 211, 100);
)SQL";

TEST(AnaliseMensal, BalancesThatAddUpToNothingStillPrint) {
  FixtureDb db({kPlanoDelta, kSaldoQueVira});
  const TParams base{{"pCodigoEmpresa", "21"}, {"pPeriodo", "1"}, {"pDataBase", "31/03/2024"}};
  TPrintResult r = db.Print("nRptMonthlyTrackingHorizontalAnalysis", MesclarParams(base, {{"pListar", "1"}}));
  const auto linhas = Secoes(r.Log, {8});
  for (const char* conta : {"1.1.01 Caixa", "1 ATIVO"}) {
    SCOPED_TRACE(conta);
    const auto l = Achar(linhas, "EtqDescr", conta);
    ASSERT_TRUE(l);
    EXPECT_EQ(Colunas(*l, "R"), (V{"100,00", "(100,00", "0,00"}));
    EXPECT_EQ((*l)["R4"], "");
  }
  EXPECT_TRUE(Achar(linhas, "EtqDescr", "2.1.01 Fornecedores"));
  // The quarter's movement of Caixa: 0,00 in total, the rows left out (and
  // with them every row: no page).
  TPrintResult m = db.Print("nRptMonthlyTrackingHorizontalAnalysis", MesclarParams(base, {{"pListar", "4"}}));
  EXPECT_FALSE(Achar(Secoes(m.Log, {8}), "EtqDescr", "1.1.01 Caixa"));
}

TEST_F(Analises, MonthlyGroupPagesCloseWithBlankLinesAndTheClosingLine) {
  TPrintResult r = Db->Print("nRptMonthlyTrackingHorizontalAnalysis",
                             {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"}, {"pDataBase", "31/03/2024"},
                              {"pListar", "4"}, {"pQuebraGrupo", "1"}});
  // Groups 1, 2 and 3 each on a page of their own, each page closed by section 10 after blank lines.
  ASSERT_EQ(r.Log.Pages.size(), 3u);
  for (const TPrintPage& p : r.Log.Pages) {
    ASSERT_FALSE(p.Sections.empty());
    EXPECT_EQ(p.Sections.back().Number, 10);
    EXPECT_EQ(p.Sections[p.Sections.size() - 2].Number, 9);
  }
}

TEST_F(Analises, MonthlyStrictParametersNameThemselves) {
  for (const auto& [nome, valor] : TParams{{"pListar", "7"}, {"pQuebraGrupo", "x"}}) {
    try {
      Db->Print("nRptMonthlyTrackingHorizontalAnalysis", {{"pCodigoEmpresa", "20"}, {nome, valor}});
      ADD_FAILURE() << nome;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(nome), std::string::npos) << e.what();
    }
  }
}

// ---- income statement analysis (company 10 of the statement fixture) ----

TEST_F(Analises, IncomeStatementColumnsAreTheStatementOfEachSpan) {
  TPrintResult r = Db->Print("nRptIncomeStatementHorizontalAnalysis",
                             {{"pCodigoEmpresa", "10"}, {"pPeriodo", "4"}, {"pDataBase", "31/12/2024"}});
  const auto linhas = Secoes(r.Log, {8});
  auto resultado = Achar(linhas, "pDescriContaDRE", "RESULTADO");
  ASSERT_TRUE(resultado);
  // 2nd half of 2023: nothing; 1st half of 2024: 2.000 + 500 - 250 - 800 = 1.450; 2nd half: -150.
  EXPECT_EQ(Colunas(*resultado, "C"), (V{"0,00", "1.450,00", "(150,00"}));
  EXPECT_EQ((*resultado)["p3"], ")");  // contrary to the line's (credit) nature
  auto deducoes = Achar(linhas, "pDescriContaDRE", "DEDUÇÕES");
  ASSERT_TRUE(deducoes);
  EXPECT_EQ((*deducoes)["C2"], "(250,00");  // a debit line shows its positive amount in parentheses
  EXPECT_EQ((*deducoes)["p2"], ")");
  // Vertical on line 5 (RECEITA LÍQUIDA): that line is 100 in every column with an amount.
  r = Db->Print("nRptIncomeStatementHorizontalAnalysis", {{"pCodigoEmpresa", "10"}, {"pPeriodo", "4"},
                                                          {"pDataBase", "31/12/2024"}, {"pTipoAnalise", "1"},
                                                          {"pContaDRE", "5"}});
  auto liquida = Achar(Secoes(r.Log, {8}), "pDescriContaDRE", "RECEITA LÍQUIDA");
  ASSERT_TRUE(liquida);
  EXPECT_EQ((*liquida)["D2"], "100,00");
}

TEST_F(Analises, IncomeStatementEachColumnEqualsTheFiscalYearStatementOfItsSpan) {
  TPrintResult r = Db->Print("nRptIncomeStatementHorizontalAnalysis",
                             {{"pCodigoEmpresa", "10"}, {"pPeriodo", "3"}, {"pDataBase", "30/09/2024"}});
  auto resultado = Achar(Secoes(r.Log, {8}), "pDescriContaDRE", "RESULTADO");
  ASSERT_TRUE(resultado);
  const char* spans[][2] = {{"01/01/2024", "31/03/2024"}, {"01/04/2024", "30/06/2024"}, {"01/07/2024", "30/09/2024"}};
  for (int k = 0; k < 3; ++k) {
    TPrintResult dre = Db->Print("nRptIncomeStatementFiscalYear",
                                 {{"pCodigoEmpresa", "10"}, {"pDataInicial", spans[k][0]}, {"pDataFinal", spans[k][1]}});
    std::optional<double> valor;
    for (const TPrintPage& p : dre.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        if (s.Number == 11 && Trim(Text(s, "R1")) == "RESULTADO") {
          const std::string a = Trim(Text(s, "R2")), b = Trim(Text(s, "R3"));
          valor = Numero(a.empty() ? b : a);
        }
    ASSERT_TRUE(valor) << k;
    EXPECT_DOUBLE_EQ(std::fabs(Numero(resultado->T.at("C" + std::to_string(k + 1)))), std::fabs(*valor)) << k;
  }
}

// ---- the parameter form ----

TEST_F(Analises, FormRegeneratesTheColumnsOnBaseDateAndPeriod) {
  TFormOptions o;
  o.Module = "nRptBalanceSheetAnalysis";
  o.ModulesDir = ModulesDir();
  o.Database = Db->Path;
  TFormSession f(o);
  auto* base = dynamic_cast<TnrwBaseAnaliseDll*>(f.ReportObject());
  ASSERT_NE(base, nullptr);
  f.Digitar("pPeriodo", "1");
  EXPECT_EQ(base->MesesPorColuna, 1);
  EXPECT_EQ(DateToStr(base->DataFinal), "31/12/2024");  // the default base date
  f.Alterar("pDataBase", "10/05/2024");
  EXPECT_EQ(DateToStr(base->DataFinal), "31/12/2024");  // not before leaving the field
  f.Sair("PDATABASE");
  EXPECT_EQ(DateToStr(base->DataInicial), "01/03/2024");
  EXPECT_EQ(DateToStr(base->DataFinal), "31/05/2024");
  f.Digitar("pPeriodo", "5");
  EXPECT_EQ(DateToStr(base->DataInicial), "01/01/2022");
  EXPECT_EQ(base->PegarDescricaoColuna(3), "2024");
}

}  // namespace

// ---- on the demo ledger ----

namespace {

class AnaliseDemo : public DemoLedgerSuite {};

// The letter-spaced total of the liability group, wider than its box,
// breaks between words only (never inside a word's letters), in the PDF's
// measure and the text output's columns; the group caption keeps its blanks;
// a vertical analysis captions its percentages "%".
TEST_F(AnaliseDemo, LetterSpacedTotalBreaksBetweenWordsOnly) {
  auto conn = OpenConnection(Path);
  auto d = conn->Query("select DESCRCONTA from PLANOESPEC where CODIGOEMPRESA = 1 and CLASSIFCONTA = '2'", Variant());
  ASSERT_FALSE(d->Eof());
  const std::string descricao = Trim(d->Fields(0)->AsString());
  ASSERT_NE(descricao.find(' '), std::string::npos);
  // The words, letter-spaced.
  std::set<std::string> palavras;
  std::istringstream w("TOTAL DO " + descricao);
  for (std::string p; w >> p;) {
    std::string espacada;
    for (int i = 1; i <= Utf8Length(p); ++i) espacada += (i > 1 ? " " : "") + Copy(p, i, 1);
    palavras.insert(espacada);
  }
  for (const char* tipo : {"0", "1"}) {
    SCOPED_TRACE(std::string("pTipoAnalise ") + tipo);
    TPrintResult r = PrintModule("nRptBalanceSheetAnalysis", Path,
                                 {{"pCodigoEmpresa", "1"}, {"pDataBase", "31/12/2024"}, {"pTipoAnalise", tipo}});
    const nrw::TPrintObject* total = nullptr;
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        for (const TPrintObject& o : s.Objects)
          if (s.Number == 8 && o.Name == "Etq_R0" && o.Text.find("P A S S I V O") != std::string::npos) total = &o;
    ASSERT_TRUE(total);
    std::istringstream linhas(total->Text);
    int n = 0;
    for (std::string l; std::getline(linhas, l); ++n) {
      EXPECT_LE(MeasureTextWidth(l, total->Font), total->Width + 0.01) << l;
      EXPECT_LE(Utf8Length(l) * 6, total->Width) << l;
      // Each line holds whole words: its pieces between runs of two blanks.
      std::string t = Trim(l);
      std::size_t i = 0;
      while (i < t.size()) {
        std::size_t f = t.find("  ", i);
        const std::string palavra = t.substr(i, f == std::string::npos ? std::string::npos : f - i);
        EXPECT_TRUE(palavras.count(palavra)) << "\"" << palavra << "\" in \"" << l << "\"";
        if (f == std::string::npos) break;
        i = t.find_first_not_of(' ', f);
      }
    }
    EXPECT_GE(n, 1);
    for (const auto& t : Secoes(r.Log, {11}))
      if (!t["EtqGrupo"].empty() && t["EtqGrupo"].find("PASSIVO") != std::string::npos) {
        EXPECT_EQ(t["EtqGrupo"], descricao);
      }
    for (const auto& t : Secoes(r.Log, {15, 16}))
      if (!t["TitPerc1"].empty()) {
        EXPECT_EQ(t["TitPerc1"], tipo[0] == '1' ? "%" : "Índice");
      }
  }
}

TEST_F(AnaliseDemo, BalanceSheetTotalsMeetInTheClosedYearAndInTheOpenOne) {
  // Q3/2023, Q4/2023 (closed at 31/12/2023), Q1/2024 (open).
  TPrintResult r = PrintModule("nRptBalanceSheetAnalysis", Path,
                               {{"pCodigoEmpresa", "1"}, {"pPeriodo", "3"}, {"pDataBase", "31/03/2024"}});
  std::vector<std::vector<double>> totais;
  for (const Linha& l : Secoes(r.Log, {8}))
    if (Trim(l["Etq_R0"]).rfind("T O T A L  D O", 0) == 0) {
      std::vector<double> v;
      for (const std::string& t : Colunas(l, "Etq_R")) v.push_back(Numero(t));
      totais.push_back(v);
    }
  ASSERT_EQ(totais.size(), 2u);
  EXPECT_NEAR(totais[0][1], totais[1][1], 0.005);
  // The open year's result at 31/03/2024, from the entries of the result groups (credit positive).
  auto conn = OpenConnection(Path);
  auto grupos = conn->Query("select TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4, TIPOGRUPO5, TIPOGRUPO6, TIPOGRUPO7, "
                            "TIPOGRUPO8, TIPOGRUPO9 from CFGPLANOESPEC where CODIGOEMPRESA = 1",
                            Variant());
  std::string digitos;
  for (int i = 0; i < 9; ++i)
    if (!grupos->Fields(i)->IsNull() && grupos->Fields(i)->AsInteger() == 3) digitos += "'" + std::to_string(i + 1) + "',";
  ASSERT_FALSE(digitos.empty());
  digitos.pop_back();
  const std::string resultado =
      "select (select coalesce(sum(L.VALORLCTOCTB), 0) from LCTOCTB L join PLANOESPEC P on P.CODIGOEMPRESA = "
      "L.CODIGOEMPRESA and P.CONTACTB = L.CONTACTBCRED where L.CODIGOEMPRESA = 1 and L.DATALCTOCTB <= '2024-03-31' "
      "and substr(P.CLASSIFCONTA, 1, 1) in (" + digitos + ")) - (select coalesce(sum(L.VALORLCTOCTB), 0) from LCTOCTB L "
      "join PLANOESPEC P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and P.CONTACTB = L.CONTACTBDEB where L.CODIGOEMPRESA = 1 "
      "and L.DATALCTOCTB <= '2024-03-31' and substr(P.CLASSIFCONTA, 1, 1) in (" + digitos + "))";
  const double esperado = conn->Query(resultado, Variant())->Fields(0)->AsFloat();
  EXPECT_GT(std::fabs(esperado), 1);
  // The open year's result shows inside equity: the totals meet.
  EXPECT_NEAR(totais[0][2], totais[1][2], 0.005);
  const std::vector<Linha> linhas = Secoes(r.Log, {8});
  const Linha* linha = nullptr;
  for (const Linha& l : linhas)
    if (Trim(l["Etq_R0"]) == "Resultado do período não encerrado") linha = &l;
  ASSERT_TRUE(linha);
  EXPECT_NEAR(Numero(Colunas(*linha, "Etq_R")[2]), esperado, 0.005);
}

}  // namespace

namespace {
// An entry with a debit and no credit on 20/02/2024: the company's entries
// differ.
const char* const kUnilateral = R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB)
  values (20, 8, 1, '2024-02-20', 112, null, 25, 'LM');
)SQL";
}  // namespace

// The trial balance analysis runs its provider once per column, and warns of
// the entries' difference once for the company, naming the day.
TEST(AnaliseBalancete, TheEntriesDifferenceNoticeComesOncePerCompany) {
  FixtureDb db({kLedger, kUnilateral});
  TPrintResult r = db.Print("nRptTrialBalanceHorizontalAnalysis",
                            {{"pCodigoEmpresa", "20"}, {"pPeriodo", "1"}, {"pDataBase", "31/03/2024"}});
  std::vector<std::string> avisos;
  for (const TPrintMessage& m : r.Log.Messages)
    if (m.Text.rfind("Empresa: 0020", 0) == 0 && m.Text.find("diferença") != std::string::npos) avisos.push_back(m.Text);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("20/02/2024"), std::string::npos) << avisos[0];
}
