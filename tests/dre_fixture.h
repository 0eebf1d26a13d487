// The hand-checked statement fixture shared by the statement provider's
// tests and the income statements' tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "db/demo_generator.h"
#include "tests/test_support.h"

namespace nrwtest {

// A suite on a demo ledger of 4,000 entries, generated once for the suite.
class DemoLedgerSuite : public ::testing::Test {
protected:
  // GoogleTest calls this once, before the first test of a suite, and without a fixture object,
  // which is why it and the state it fills are static. The order inside matters: the directory
  // must exist before the path is built from it, and the path and options must be ready before the
  // copy. A derived fixture that declares its own SetUpTestSuite hides this one, so it has to call
  // DemoLedgerSuite::SetUpTestSuite() itself, or its tests run with Dir null and Path not set for
  // them.
  static void SetUpTestSuite() {
    // Held by a raw pointer so that the directory's lifetime runs from here to the delete in
    // TearDownTestSuite, across all tests of the suite. A member of the fixture object would be
    // rebuilt for each test. The assignment does not look at an earlier value, so a second call
    // without a teardown between them would lose the first directory.
    Dir = new TempDir();
    // Dereferences Dir, so this line cannot move above the allocation.
    Path = *Dir / "demo.sqlite";
    // Only the number of entries is set here; every other option keeps the default that
    // TDemoOptions gives it, so a change to those defaults also changes the ledger these tests
    // read.
    nrw::TDemoOptions o;
    // Shared by every suite built on this class: a test that expects particular sums, row counts
    // or page counts from the demo ledger depends on this size, and changing it can move those
    // expectations.
    o.Entries = 4000;
    // Comes last because it takes both the finished path and the finished options. The database is
    // prepared once, not per test, so whatever one test writes to the file at Path is still there
    // for the tests that run after it. Tests should therefore only read it, or work on a copy of
    // their own, to stay independent of their order.
    CopyDemoDatabase(Path, o);
  }
  // Runs once after the last test of the suite. Connections that tests opened on the database
  // should be closed by then, since the directory object that holds it ends here. A derived
  // fixture with its own TearDownTestSuite must call this one too, or the directory object is
  // never deleted.
  static void TearDownTestSuite() {
    // If creating the directory threw during the set-up, Dir is still null here and the delete
    // does nothing.
    delete Dir;
    // Dir is one variable for all fixtures derived from this class. Clearing it lets the next such
    // suite start from the same state as the first, and leaves no pointer to the deleted object
    // behind.
    Dir = nullptr;
  }
  // Inline, so that the header can be included by several test sources of one program and still
  // define a single variable, with no separate definition in a .cpp file. It is non-null only
  // between the set-up and the teardown of a suite.
  static inline TempDir* Dir = nullptr;
  // Empty until the first set-up has run, so it cannot be used where values are computed earlier,
  // such as in the parameter list of an INSTANTIATE_TEST_SUITE_P or in a static initializer. The
  // teardown does not clear it: after a suite ends it still names that suite's file, until the
  // next set-up assigns a new path.
  static inline std::string Path;
};

// Company 10: revenue 3 (credit), expenses 4 (debit); layout 50.
// 2023 (closed at 31/12 by origin EN): sale 1.000,00, deduction 100,00,
// cost 300,00 -> result 600,00. 2024 (open): sales 2.000,00 (branch 1) and
// services 500,00 (branch 2, origin FS), deduction 250,00, cost 800,00,
// administrative expense 150,00 (origin FP) -> result 1.300,00.
// Cash 1.1.01 before 2024: 1.000 - 100 - 300 = 600,00 D; in 2024 debits
// 2.500,00, credits 1.200,00. The stored daily sums (SALDOCTB 'LN') come
// from the triggers on the entries.
inline const char* const kDre = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (10, 'Alfa Resultado Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, APELIDOESTAB) values (10, 1, 'MATRIZ'), (10, 2, 'FILIAL');
insert into CFGPLANOESPEC (CODIGOEMPRESA, CODIGODRE, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4,
  NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4) values (10, 50, 1, 2, 3, 3, 1, -1, -1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA) values
  (10, 1000, '1', 'ATIVO', 1, 1, 1), (10, 1101, '1.1.01', 'Caixa', 2, 1, 1),
  (10, 2000, '2', 'PASSIVO', 1, -1, 1), (10, 2301, '2.3.01', 'Lucros Acumulados', 2, -1, 1),
  (10, 3000, '3', 'RECEITAS', 1, -1, 1), (10, 3100, '3.1', 'RECEITA BRUTA', 1, -1, 1),
  (10, 3101, '3.1.01', 'Vendas', 2, -1, 1), (10, 3102, '3.1.02', 'Serviços', 2, -1, 1),
  (10, 3200, '3.2', 'DEDUÇÕES', 1, 1, 1), (10, 3201, '3.2.01', 'Impostos sobre Vendas', 2, 1, 1),
  (10, 4000, '4', 'DESPESAS', 1, 1, 1), (10, 4100, '4.1', 'CUSTOS', 1, 1, 1), (10, 4101, '4.1.01', 'Custo', 2, 1, 1),
  (10, 4200, '4.2', 'DESPESAS OPERACIONAIS', 1, 1, 1), (10, 4201, '4.2.01', 'Administrativas', 2, 1, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB) values
  (10, 1, 1, '2023-03-15', 1101, 3101, 1000, 'LM'),
  (10, 2, 1, '2023-03-15', 3201, 1101, 100, 'LM'),
  (10, 3, 1, '2023-03-20', 4101, 1101, 300, 'LM'),
  (10, 4, 1, '2023-12-31', 3101, 2301, 1000, 'EN'),
  (10, 5, 1, '2023-12-31', 2301, 3201, 100, 'EN'),
  (10, 6, 1, '2023-12-31', 2301, 4101, 300, 'EN'),
  (10, 7, 1, '2024-02-10', 1101, 3101, 2000, 'LM'),
  (10, 8, 2, '2024-02-10', 1101, 3102, 500, 'FS'),
  (10, 9, 1, '2024-02-10', 3201, 1101, 250, 'LM'),
  (10, 10, 1, '2024-05-15', 4101, 1101, 800, 'LM'),
  (10, 11, 1, '2024-08-20', 4201, 1101, 150, 'FP');
insert into CFGDRE (CODIGODRE, DESCRDRE, MASCCLASSIFDRE, TIPODRE) values
  (50, 'DRE', '99.99', 2), (51, 'DOAR própria', '9.99', 3), (52, 'DOAR geral', '9.99', 3), (53, 'DVA', '9.99', 4);
insert into CFGDREPROCESSO (CODIGOEMPRESA, TIPOPROCESSO, CODIGODRE) values (10, 2, 51);
insert into DRE (CODIGODRE, CONTADRE, CLASSIFCONTADRE, DESCRCONTADRE, TIPOCLASSIFDRE, TIPOCONTADRE, FORMULACONTADRE,
  NATUREZACONTADRE, TIPOSALDOCONTACTB, IMPRIMIRCONTADRE, IMPCONTADREREGIME) values
  (50, 1, '01', 'RECEITA BRUTA', 1, '1', NULL, -1, 2, 1, 0),
  (50, 2, '01.01', 'Vendas', 2, '1', NULL, -1, 2, 1, 0),
  (50, 3, '01.02', 'Serviços', 2, '1', NULL, -1, 2, 2, 3),
  (50, 4, '02', 'DEDUÇÕES', 2, '1', NULL, 1, 2, 1, NULL),
  (50, 5, '03', 'RECEITA LÍQUIDA', 2, '2', NULL, -1, 2, 1, 0),
  (50, 6, '04', 'CUSTOS', 2, '1', NULL, 1, 2, 1, 0),
  (50, 7, '05', 'DESPESAS', 2, '1', NULL, 1, 2, 1, 0),
  (50, 8, '06', 'RESULTADO', 2, '2', NULL, -1, 2, 1, 0),
  (50, 9, '07', 'MARGEM (%)', 2, '3', '[8] / [5] * 100', -1, 2, 1, 0),
  (50, 10, '08', 'DIVISÃO POR ZERO', 2, '3', '[8] / ([4] - [4])', -1, 2, 1, 0),
  (50, 11, '09', 'SOMA DAS LINHAS', 1, '1', NULL, -1, 2, 7, 0),
  (50, 12, '09.01', 'Receita', 2, '1', NULL, -1, 2, 1, 0),
  (50, 13, '09.02', 'Custo', 2, '1', NULL, 1, 2, 1, 0),
  (50, 20, '10.01', 'Caixa anterior', 2, '1', NULL, 1, 1, 1, 0),
  (50, 21, '10.02', 'Caixa movimento', 2, '1', NULL, 1, 2, 1, 0),
  (50, 22, '10.03', 'Caixa débitos', 2, '1', NULL, 1, 3, 1, 0),
  (50, 23, '10.04', 'Caixa créditos', 2, '1', NULL, 1, 4, 1, 0),
  (50, 24, '10.05', 'Caixa atual', 2, '1', NULL, 1, 5, 1, 0),
  (50, 25, '10.06', 'Caixa média', 2, '1', NULL, 1, 6, 1, 0),
  (50, 26, '11', 'CIRCULAR', 2, '2', NULL, -1, 2, 1, 0),
  (51, 1, '1', 'ORIGENS PRÓPRIAS', 2, '1', NULL, -1, 2, 1, 0),
  (52, 1, '1', 'ORIGENS GERAIS', 2, '1', NULL, -1, 2, 1, 0),
  (53, 1, '1', 'VALOR ADICIONADO', 2, '1', NULL, -1, 2, 1, 0);
insert into DRECONTA (CODIGODRE, CONTADRE, CLASSIFCONTA, OPERACAO) values
  (50, 1, '3.1', 1), (50, 2, '3.1.01', 1), (50, 3, '3.1.02', 1), (50, 4, '3.2', 1), (50, 6, '4.1', 1),
  (50, 7, '4.2', 1), (50, 12, '3.1', 1), (50, 13, '4.1', 1),
  (50, 20, '1.1.01', 1), (50, 21, '1.1.01', 1), (50, 22, '1.1.01', 1), (50, 23, '1.1.01', 1), (50, 24, '1.1.01', 1),
  (50, 25, '1.1.01', 1), (51, 1, '3', 1), (52, 1, '3', 1), (53, 1, '3.1', 1);
insert into DREDETALHE (CODIGODRE, CONTADRE, CONTADRECALC, OPERACAO) values
  (50, 5, 1, 1), (50, 5, 4, 2), (50, 8, 5, 1), (50, 8, 6, 2), (50, 8, 7, 2), (50, 26, 26, 1), (50, 26, 8, 1);
)SQL";


// Company 7, a long name under Lucro Real, with the chart and entries of
// company 10 and its own layout 60 (classifications as the income statement
// prints them): title 0; group 3 (long description, no source of its own:
// the sum of 3.1 and 3.2); 3.1 revenue with 3.1.2 and 3.1.2.05 (sales,
// notes 3 and 7); 3.2 costs and expenses with 3.2.1 cost, 3.2.2
// administrative (rule 2), 3.2.3 a Lucro Real line, 3.2.4 a Simples Nacional
// line; 3.3 a rule-2 line without accounts; 4 the net result (3.1 - 3.2).
// 2024: sales 2.000,00, revenue 2.500,00, costs and expenses 800 + 150 + 250
// = 1.200,00, result 1.300,00.
inline const char* const kDreModulo = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values
  (7, 'Companhia Brasileira de Distribuição de Produtos Alimentícios e Bebidas do Nordeste Setentrional S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, APELIDOESTAB, INSCRFEDERAL, TIPOINSCR) values
  (7, 1, 'MATRIZ', '11222333000181', 2), (7, 2, 'FILIAL', '11222333000262', 2);
insert into CFGPLANOESPEC (CODIGOEMPRESA, CODIGODRE, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4,
  NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4) values (7, 60, 1, 2, 3, 3, 1, -1, -1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA)
  select 7, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, SITUACAOCONTA from PLANOESPEC where CODIGOEMPRESA = 10;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB)
  select 7, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, CODIGOORIGLCTOCTB
  from LCTOCTB where CODIGOEMPRESA = 10;
insert into EMPRESAREGIMETRIBUTARIO (CODIGOEMPRESA, DATAINICIOREGIME, REGIMETRIBUTARIO) values (7, '2023-01-01', 1);
insert into RELACNOTAEXPLINDICEPLESPEC (CODIGOEMPRESA, SEQUENCIA, CONTACTB, SEQINDICE) values (7, 1, 4, 3), (7, 1, 4, 7);
insert into CFGDRE (CODIGODRE, DESCRDRE, MASCCLASSIFDRE, TIPODRE) values (60, 'DRE longa', '9.9.9.99', 2);
insert into DRE (CODIGODRE, CONTADRE, CLASSIFCONTADRE, DESCRCONTADRE, TIPOCLASSIFDRE, TIPOCONTADRE, FORMULACONTADRE,
  NATUREZACONTADRE, TIPOSALDOCONTACTB, IMPRIMIRCONTADRE, IMPCONTADREREGIME) values
  (60, 12, '0', 'DEMONSTRAÇÃO DO RESULTADO', 2, '1', NULL, -1, 2, 7, 0),
  (60, 1, '3', 'RECEITAS, CUSTOS E DESPESAS DAS OPERAÇÕES CONTINUADAS DA COMPANHIA E SUAS CONTROLADAS NO EXERCÍCIO', 1, '1', NULL, -1, 2, 1, 0),
  (60, 2, '3.1', 'RECEITA OPERACIONAL BRUTA', 1, '1', NULL, -1, 2, 1, 0),
  (60, 3, '3.1.2', 'Receita de Vendas', 1, '1', NULL, -1, 2, 1, 0),
  (60, 4, '3.1.2.05', 'Vendas à Vista', 2, '1', NULL, -1, 2, 1, 0),
  (60, 5, '3.2', 'CUSTOS E DESPESAS', 1, '1', NULL, 1, 2, 1, 0),
  (60, 6, '3.2.1', 'Custo das Vendas', 2, '1', NULL, 1, 2, 1, 0),
  (60, 7, '3.2.2', 'Despesas Administrativas', 2, '1', NULL, 1, 2, 2, 0),
  (60, 8, '3.2.3', 'Impostos sobre Vendas - Lucro Real', 2, '1', NULL, 1, 2, 1, 1),
  (60, 9, '3.2.4', 'Impostos sobre Vendas - Simples Nacional', 2, '1', NULL, 1, 2, 1, 3),
  (60, 10, '3.3', 'Linha sem Movimento', 2, '1', NULL, 1, 2, 2, 0),
  (60, 11, '4', 'RESULTADO LÍQUIDO DO EXERCÍCIO', 2, '2', NULL, -1, 2, 1, 0);
insert into DRECONTA (CODIGODRE, CONTADRE, CLASSIFCONTA, OPERACAO) values
  (60, 2, '3.1', 1), (60, 3, '3.1.01', 1), (60, 4, '3.1.01', 1), (60, 5, '4', 1), (60, 5, '3.2', 1),
  (60, 6, '4.1', 1), (60, 7, '4.2', 1), (60, 8, '3.2', 1), (60, 9, '3.2', 1), (60, 10, '4.9', 1);
insert into DREDETALHE (CODIGODRE, CONTADRE, CONTADRECALC, OPERACAO) values (60, 11, 2, 1), (60, 11, 5, 2);
)SQL";

}  // namespace nrwtest
