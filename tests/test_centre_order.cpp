// Cost centres listed by classification come level by level with digits as
// numbers ("2.01.001" before "10.1"), in every listing that orders them so,
// printed through the host on a small fixture and asserted on the print log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/runner.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1's centres, inserted in text order with codes in reverse of the
// classification order, so neither text nor code order gives the right one.
const char* kCentros = R"SQL(
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA) values (1, 'REAL');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values
  (1, 101, '1.1.01', 'Caixa', 2), (1, 901, '10.1.01', 'Compensação', 2), (1, 301, '3.1.01', 'Receitas', 2);
insert into CENTROCUSTO (CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA) values
  (1, 4, '1.02.003', 'Suporte', 2, 1),
  (1, 1, '10.1', 'Projeto Expansão Nordeste', 2, 1),
  (1, 3, '2.01.001', 'Vendas Sul', 2, 1),
  (1, 2, '9', 'Diversos', 2, 1);
insert into TABELARATEIO (CODIGOEMPRESA, CONTACTB, CODIGOCENTROCUSTO, PERCRATEIO) values
  (1, 901, 1, 100.00),
  (1, 101, 4, 10.00), (1, 101, 1, 20.00), (1, 101, 3, 30.00), (1, 101, 2, 40.00),
  (1, 301, 1, 100.00);
insert into SALDOIMPLANTADOGER (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, CODIGOCENTROCUSTO, DATASALDO,
                                VALORSALDOGER, NATURSALDOGER) values
  (1, 1, 1, 101, 1, '2024-01-01', 10.00, 1),
  (1, 1, 1, 101, 2, '2024-01-01', 20.00, 1),
  (1, 1, 1, 101, 3, '2024-01-01', 30.00, 1),
  (1, 1, 1, 101, 4, '2024-01-01', 40.00, 1);
)SQL";

struct TCaso {
  const char* Modulo;
  int Secao;               // the section of a line that shows a centre or an account
  const char* Campo;       // the object that shows the classification
  std::vector<std::string> Esperado;
};

TEST(CentreClassificationOrder, CentresSortLevelByLevelWithDigitsAsNumbers) {
  FixtureDb fx({kDuasEmpresas, kCentros});
  const std::vector<std::string> centros{"1.02.003", "2.01.001", "9", "10.1"};
  const std::vector<TCaso> casos = {
      {"nRptCostCenters", 8, "Step_1.ClassifCentroCusto", centros},
      {"nRptOpeningBalancesMgmt", 9, "Step_1.ClassifCentroCusto", centros},
      // Accounts by classification too ("3.1.01" before "10.1.01"), then the
      // centres of each account.
      {"nRptApportionmentTable", 9, "Step_1.ClassifCentroCusto", {"1.02.003", "2.01.001", "9", "10.1", "10.1", "10.1"}},
      {"nRptApportionmentTable", 8, "EtqConta",
       {"Conta: 101  1.1.01  Caixa", "Conta: 301  3.1.01  Receitas", "Conta: 901  10.1.01  Compensação"}},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::string(c.Modulo) + " section " + std::to_string(c.Secao));
    TPrintResult r = PrintModule(c.Modulo, fx.Path, {{"pCodigoEmpresa", "1"}});
    std::vector<std::string> vistos;
    for (const PrintedSection& s : PrintedSections(r.Log))
      if (s.Number == c.Secao) vistos.push_back(s[c.Campo]);
    EXPECT_EQ(vistos, c.Esperado);
    EXPECT_FALSE(r.Log.Cancelled);
  }
}

}  // namespace
