// The accounting providers (balance, ledger rows, entry differences) and the
// ledger routines they stand on, on a hand-checked fixture and on the demo
// ledger. Every fixture test runs on SQLite and, with NRW_TEST_PG set, on
// PostgreSQL (in a schema of its own, so that parallel test processes never
// share tables).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "db/demo_generator.h"
#include "db/stored_sums.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/nutilctb.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/consultacontactb.h"
#include "host/providers/gerarsaldoctbindividual.h"
#include "host/providers/valorsaldodebcred.h"
#include "host/report/report.h"
#include "tests/test_banco.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 10, branches 1 and 2; groups 1 assets (debit), 2 liabilities and
// equity (credit), 3 revenue (credit), 4 expenses (debit). 1.2.02 is the
// contra account of the fixed assets; 1.2.03 is switched off.
// Opening balances on 31/12/2023 (also in dollars): cash 1.000,00 D, capital
// 1.000,00 C.
// January: fixed asset bought on credit 5.000,00; cash sale 2.000,00;
// depreciation 100,00. February (the period of most tests): capital paid into
// the bank 4.000,00; supplier paid from the bank 3.000,00 (origin FI); sale
// 500,00 in branch 2 (origin FS); expense 200,00 paid from branch 2's cash;
// depreciation 100,00; IFRS adjustment 30,00 (origin AI). March: sale 50,00.
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (10, 'Alfa Fixture Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB) values
  (10, 1, 'Alfa Matriz', 'MATRIZ'), (10, 2, 'Alfa Filial', 'FILIAL');
insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4,
  NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4) values (10, 1, 2, 3, 3, 1, -1, -1, 1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, EMITIRBALANCO, SITUACAOCONTA) values
  (10, 1000, '1', 'ATIVO', 1, 1, 1, 1),
  (10, 1100, '1.1', 'ATIVO CIRCULANTE', 1, 1, 1, 1),
  (10, 1101, '1.1.01', 'Caixa', 2, 1, 1, 1),
  (10, 1102, '1.1.02', 'Bancos', 2, 1, 1, 1),
  (10, 1200, '1.2', 'ATIVO NÃO CIRCULANTE', 1, 1, 1, 1),
  (10, 1201, '1.2.01', 'Imobilizado', 2, 1, 1, 1),
  (10, 1202, '1.2.02', '(-) Depreciação Acumulada', 2, -1, 1, 1),
  (10, 1203, '1.2.03', 'Conta Desativada', 2, 1, 1, 9),
  (10, 2000, '2', 'PASSIVO E PATRIMÔNIO LÍQUIDO', 1, -1, 1, 1),
  (10, 2100, '2.1', 'PASSIVO CIRCULANTE', 1, -1, 1, 1),
  (10, 2101, '2.1.01', 'Fornecedores', 2, -1, 1, 1),
  (10, 2300, '2.3', 'PATRIMÔNIO LÍQUIDO', 1, -1, 1, 1),
  (10, 2301, '2.3.01', 'Capital Social', 2, -1, 1, 1),
  (10, 3000, '3', 'RECEITAS', 1, -1, 0, 1),
  (10, 3101, '3.1', 'Vendas', 2, -1, 0, 1),
  (10, 4000, '4', 'DESPESAS', 1, 1, 0, 1),
  (10, 4101, '4.1', 'Despesas Gerais', 2, 1, 0, 1),
  (10, 4102, '4.2', 'Depreciação', 2, 1, 0, 1);
insert into PLANOESPECIDIOMA (CODIGOEMPRESA, CONTACTB, CODIGOIDIOMA, DESCRCONTA) values
  (10, 1000, 2, 'ASSETS'), (10, 1101, 2, 'Cash');
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values
  (1, 'Venda à vista'), (2, 'Pagamento'), (3, 'Integralização de capital');
insert into ORIGEMLCTOCTB (CODIGOORIGLCTOCTB, DESCRORIGLCTOCTB) values
  ('LM', 'Lançamento manual'), ('FI', 'Financeiro'), ('FS', 'Escrita fiscal'), ('AI', 'Ajuste para IFRS');
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOHISTCTB, COMPLHIST, NUMERODCTO, CODIGOORIGLCTOCTB, CODIGOUSUARIO, CODIGOLOTECTB) values
  (10, 1, 1, '2024-01-10', 1201, 2101, 5000, 2, 'NF 10', '000010', 'LM', 1, 11),
  (10, 2, 1, '2024-01-15', 1101, 3101, 2000, 1, 'Cliente A', '000011', 'LM', 1, 11),
  (10, 3, 1, '2024-01-31', 4102, 1202, 100, NULL, 'Depreciação janeiro', NULL, 'LM', 1, 11),
  (10, 4, 1, '2024-02-02', 1102, 2301, 4000, 3, NULL, NULL, 'LM', 1, 21),
  (10, 5, 1, '2024-02-05', 2101, 1102, 3000, 2, 'NF 10', NULL, 'FI', 2, 21),
  (10, 6, 2, '2024-02-10', 1101, 3101, 500, 1, 'Cliente B', '000012', 'FS', 2, 21),
  (10, 7, 2, '2024-02-20', 4101, 1101, 200, 2, 'Material', NULL, 'LM', 1, 21),
  (10, 8, 1, '2024-02-29', 4102, 1202, 100, NULL, 'Depreciação fevereiro', NULL, 'LM', 1, 21),
  (10, 10, 1, '2024-02-26', 1202, 4102, 30, NULL, 'Ajuste IFRS', NULL, 'AI', 1, 21),
  (10, 9, 1, '2024-03-15', 1101, 3101, 50, 1, NULL, NULL, 'LM', 1, 31);
insert into SALDOCTB (CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO, VALORDEB, VALORCRED) values
  (10, 1101, 1, '2023-12-31', 'SI', 1000, 0), (10, 2301, 1, '2023-12-31', 'SI', 0, 1000);
insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO) values
  (10, 1, 1, 1101, '2023-12-31', 1000, 1), (10, 1, 1, 2301, '2023-12-31', 1000, -1),
  (10, 1, 2, 1101, '2023-12-31', 200, 1), (10, 1, 2, 2301, '2023-12-31', 200, -1);
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO) values (1, 'Real', 'R$', 1), (2, 'Dólar', 'US$', 1);
insert into COTACAO (CODIGOMOEDA, DATACOTACAO, VALORCOTACAO) values
  (2, '2023-12-29', 5.0), (2, '2024-01-10', 5.0), (2, '2024-01-15', 5.0), (2, '2024-01-31', 4.0),
  (2, '2024-02-02', 4.0), (2, '2024-02-20', 5.0), (2, '2024-02-29', 5.0);
)SQL";


// ---- results ---------------------------------------------------------------------

struct TLinha {
  int64_t Conta = 0;
  std::string Classif, Descr;
  int Tipo = 0, Estab = 0, SemMov = 0, Sint = 0;
  std::string Data;
  double Ant = 0, Deb = 0, Cred = 0, Mov = 0, Atual = 0;
};

std::vector<TLinha> Linhas(TnClientDataSet* ds) {
  std::vector<TLinha> out;
  ds->SetSavePoint();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TLinha l;
    l.Conta = ds->FieldByName("CONTACTB")->AsLargeInt();
    l.Classif = ds->FieldByName("CLASSIFCONTA")->AsString();
    l.Descr = ds->FieldByName("DESCRCONTA")->AsString();
    l.Tipo = ds->FieldByName("TIPOCONTA")->AsInteger();
    l.Estab = ds->FieldByName("CODIGOESTAB")->AsInteger();
    l.Data = ds->FieldByName("DATASALDO")->AsString();
    l.Ant = ds->FieldByName("SALDOANTERIOR")->AsFloat();
    l.Deb = ds->FieldByName("DEBITO")->AsFloat();
    l.Cred = ds->FieldByName("CREDITO")->AsFloat();
    l.Mov = ds->FieldByName("MOVIMENTO")->AsFloat();
    l.Atual = ds->FieldByName("SALDOATUAL")->AsFloat();
    l.SemMov = ds->FieldByName("SEMSALDOMOV")->AsInteger();
    l.Sint = ds->FieldByName("SINTFILIAL")->AsInteger();
    out.push_back(l);
  }
  ds->RestoreSavePoint();
  return out;
}

const TLinha* Achar(const std::vector<TLinha>& v, int64_t conta, int estab = 0, const std::string& data = "") {
  for (const TLinha& l : v)
    if (l.Conta == conta && l.Estab == estab && (data.empty() || l.Data == data)) return &l;
  return nullptr;
}

// Expected amounts of one row: previous, debit, credit, movement, current.
struct TEsperado {
  int64_t Conta;
  double Ant, Deb, Cred, Mov, Atual;
};

void Conferir(const std::vector<TLinha>& v, const std::vector<TEsperado>& esperados, int estab = 0, const std::string& data = "") {
  for (const TEsperado& e : esperados) {
    const TLinha* l = Achar(v, e.Conta, estab, data);
    ASSERT_NE(l, nullptr) << "conta " << e.Conta << " filial " << estab << " " << data;
    EXPECT_DOUBLE_EQ(l->Ant, e.Ant) << e.Conta;
    EXPECT_DOUBLE_EQ(l->Deb, e.Deb) << e.Conta;
    EXPECT_DOUBLE_EQ(l->Cred, e.Cred) << e.Conta;
    EXPECT_DOUBLE_EQ(l->Mov, e.Mov) << e.Conta;
    EXPECT_DOUBLE_EQ(l->Atual, e.Atual) << e.Conta;
  }
}

std::unique_ptr<TnDMPowerParam> Criar(const std::string& classe) {
  return std::unique_ptr<TnDMPowerParam>(Nutilform::CriarDMNovo(classe, nullptr));
}

// A provider of balances set as most callers set it.
std::unique_ptr<TnDMPowerParam> Saldos(const std::string& ini, const std::string& fim,
                                       const std::vector<std::pair<std::string, std::string>>& extra = {}) {
  auto dm = Criar("TnCtbDPGerarSaldoCtbIndividual");
  dm->Param("pCodigoEmpresa")->SetValue("10");
  dm->Param("pDataInicial")->SetValue(ini);
  dm->Param("pDataFinal")->SetValue(fim);
  for (const auto& [n, v] : extra) dm->Param(n)->SetValue(v);
  dm->Executar();
  return dm;
}

// ---- the fixture, on each engine ---------------------------------------------------

class Provedores : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    if (PularPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG not set";
    Banco = std::make_unique<TBanco>(GetParam());
    Banco->CriarEsquema();
    (**Banco).ExecuteScript(kFixture);
    Nctbsfuncoes_u::LimparFiltroLctoCtb();
  }
  void TearDown() override {
    Nctbsfuncoes_u::LimparFiltroLctoCtb();
    Banco.reset();
  }
  std::unique_ptr<TBanco> Banco;
};

// February: balances from the opening balances and January, the period's
// debits and credits, the contra account negative, synthetic totals, and the
// identity assets = liabilities + equity + result.
TEST_P(Provedores, SaldosDoPeriodoConferidosAMao) {
  auto dm = Saldos("01/02/2024", "29/02/2024");
  auto v = Linhas(dm->ClientDataSet());
  Conferir(v, {
                  {1101, 3000, 500, 200, 300, 3300},      // cash: opening 1.000 + January sale 2.000
                  {1102, 0, 4000, 3000, 1000, 1000},
                  {1100, 3000, 4500, 3200, 1300, 4300},
                  {1201, 5000, 0, 0, 0, 5000},
                  {1202, -100, 30, 100, -70, -170},       // contra account: below zero
                  {1200, 4900, 30, 100, -70, 4830},
                  {1000, 7900, 4530, 3300, 1230, 9130},
                  {2101, 5000, 3000, 0, -3000, 2000},     // credit nature: a debit lowers it
                  {2301, 1000, 0, 4000, 4000, 5000},
                  {2000, 6000, 3000, 4000, 1000, 7000},
                  {3101, 2000, 0, 500, 500, 2500},
                  {4102, 100, 100, 30, 70, 170},
                  {4000, 100, 300, 30, 270, 370},
              });
  EXPECT_DOUBLE_EQ(Achar(v, 1000)->Atual, Achar(v, 2000)->Atual + Achar(v, 3000)->Atual - Achar(v, 4000)->Atual);
  EXPECT_TRUE(dm->GetPropertyValue("ExisteMovimento").AsBoolean());
  EXPECT_EQ(dm->Param("pUsouValorCotacaoInvalida")->GetValue(), "0");
  EXPECT_EQ(dm->Param("pImplSaldoMoedaInvalida")->GetValue(), "0");
  // One row per account, in classification order, DATASALDO the period's end.
  ASSERT_EQ(v.size(), 18u);
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1].Classif, v[i].Classif);
  EXPECT_EQ(v[0].Data, "29/02/2024");
  EXPECT_EQ(Achar(v, 1203)->SemMov, 1);
  EXPECT_EQ(Achar(v, 1201)->SemMov, 0);  // a balance without movement
}

// The previous balance from the stored daily sums and from the entries agree.
TEST_P(Provedores, SaldoAnteriorArmazenadoIgualAoDosLancamentos) {
  auto a = Saldos("01/02/2024", "31/03/2024");
  auto b = Saldos("01/02/2024", "31/03/2024", {{"pUsarSaldoArmazenado", "0"}});
  auto* pa = dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(a.get());
  auto* pb = dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(b.get());
  ASSERT_TRUE(pa && pb);
  EXPECT_TRUE(pa->UsouSaldoArmazenado());
  EXPECT_FALSE(pb->UsouSaldoArmazenado());
  auto va = Linhas(a->ClientDataSet()), vb = Linhas(b->ClientDataSet());
  ASSERT_EQ(va.size(), vb.size());
  for (std::size_t i = 0; i < va.size(); ++i) {
    EXPECT_EQ(va[i].Conta, vb[i].Conta);
    EXPECT_DOUBLE_EQ(va[i].Ant, vb[i].Ant) << va[i].Conta;
    EXPECT_DOUBLE_EQ(va[i].Atual, vb[i].Atual) << va[i].Conta;
  }
}

// Periods cut inside a month, checked by hand, from the entries alone and
// from the stored sums: an entry on the first day of the period is movement,
// one on the day before makes the previous balance, one on the last day
// counts; per branch and per month of the period.
TEST_P(Provedores, PeriodoCortadoConferidoAMaoPelosDoisCaminhos) {
  struct TLinhaEsperada {
    int Estab;
    std::string Data;  // "" = any
    TEsperado Valores;
  };
  struct TCaso {
    std::string Ini, Fim;
    std::vector<std::pair<std::string, std::string>> Extra;
    std::vector<TLinhaEsperada> Linhas;
  };
  const std::vector<TCaso> casos = {
      // 10/02 to 20/02, branch rows: the sale of 10/02 and the expense of 20/02
      // (branch 2) are the movement; cash 1.000 opening + January's 2.000 before.
      {"10/02/2024", "20/02/2024", {{"pRelacionarEstab", "1"}},
       {{0, "", {1101, 3000, 500, 200, 300, 3300}},
        {1, "", {1101, 3000, 0, 0, 0, 3000}},
        {2, "", {1101, 0, 500, 200, 300, 300}},
        {0, "", {1102, 1000, 0, 0, 0, 1000}},   // 4.000 in on 02/02, 3.000 out on 05/02
        {0, "", {1100, 4000, 500, 200, 300, 4300}},
        {0, "", {1202, -100, 0, 0, 0, -100}},   // February's depreciation and adjustment come later
        {0, "", {3101, 2000, 0, 500, 500, 2500}},
        {2, "", {3101, 0, 0, 500, 500, 500}},
        {0, "", {4101, 0, 200, 0, 200, 200}}}},
      // The same period without branch rows.
      {"10/02/2024", "20/02/2024", {},
       {{0, "", {1101, 3000, 500, 200, 300, 3300}},
        {0, "", {1102, 1000, 0, 0, 0, 1000}},
        {0, "", {1202, -100, 0, 0, 0, -100}},
        {0, "", {3101, 2000, 0, 500, 500, 2500}},
        {0, "", {4101, 0, 200, 0, 200, 200}}}},
      // 15/01 to 15/03 by month: January from its 15th, March to its 15th.
      {"15/01/2024", "15/03/2024", {{"pTipoAgruparData", "2"}},
       {{0, "01/01/2024", {1101, 1000, 2000, 0, 2000, 3000}},
        {0, "01/02/2024", {1101, 3000, 500, 200, 300, 3300}},
        {0, "01/03/2024", {1101, 3300, 50, 0, 50, 3350}},
        {0, "01/01/2024", {1201, 5000, 0, 0, 0, 5000}},  // bought on 10/01, before the period
        {0, "01/03/2024", {1201, 5000, 0, 0, 0, 5000}},
        {0, "01/01/2024", {3101, 0, 0, 2000, 2000, 2000}},
        {0, "01/02/2024", {3101, 2000, 0, 500, 500, 2500}},
        {0, "01/03/2024", {3101, 2500, 0, 50, 50, 2550}}}},
  };
  for (const TCaso& c : casos)
    for (const char* armazenado : {"0", "1"}) {
      SCOPED_TRACE(c.Ini + "-" + c.Fim + " pUsarSaldoArmazenado=" + armazenado);
      auto extra = c.Extra;
      extra.push_back({"pUsarSaldoArmazenado", armazenado});
      auto dm = Saldos(c.Ini, c.Fim, extra);
      auto* p = dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(dm.get());
      ASSERT_TRUE(p);
      if (std::string(armazenado) == "0") {
        EXPECT_FALSE(p->UsouSaldoArmazenado() || p->UsouSaldoMensal() || p->MovimentoArmazenado());
      }
      const auto v = Linhas(dm->ClientDataSet());
      for (const TLinhaEsperada& e : c.Linhas) Conferir(v, {e.Valores}, e.Estab, e.Data);
    }
}

// A second branch: company rows, branch rows where there is something, the
// branch filter, and SINTFILIAL on accounts moved in more than one branch.
TEST_P(Provedores, FiliaisRelacionadasEFiltroDeFilial) {
  auto dm = Saldos("01/02/2024", "29/02/2024", {{"pRelacionarEstab", "1"}});
  auto v = Linhas(dm->ClientDataSet());
  Conferir(v, {{1101, 3000, 500, 200, 300, 3300}, {1100, 3000, 4500, 3200, 1300, 4300}}, 0);
  Conferir(v, {{1101, 3000, 0, 0, 0, 3000}, {1102, 0, 4000, 3000, 1000, 1000}, {1100, 3000, 4000, 3000, 1000, 4000}}, 1);
  Conferir(v, {{1101, 0, 500, 200, 300, 300}, {1100, 0, 500, 200, 300, 300}}, 2);
  EXPECT_EQ(Achar(v, 1101, 0)->Sint, 1);
  EXPECT_EQ(Achar(v, 1100, 0)->Sint, 1);
  EXPECT_EQ(Achar(v, 1102, 0)->Sint, 0);
  EXPECT_EQ(Achar(v, 1102, 2), nullptr);  // nothing in branch 2
  EXPECT_EQ(Achar(v, 1101, 1)->Sint, 0);
  // The company row comes before its branch rows.
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i].Conta == v[i - 1].Conta) {
      EXPECT_LT(v[i - 1].Estab, v[i].Estab);
    }
  }

  auto so2 = Saldos("01/02/2024", "29/02/2024", {{"pCodigoEstab", "2"}});
  Conferir(Linhas(so2->ClientDataSet()), {{1101, 0, 500, 200, 300, 300}, {3101, 0, 0, 500, 500, 500}, {1201, 0, 0, 0, 0, 0}});
  auto ambos = Saldos("01/02/2024", "29/02/2024", {{"pCodigoEstab", "1-2"}});
  Conferir(Linhas(ambos->ClientDataSet()), {{1101, 3000, 500, 200, 300, 3300}});
}

// Month grouping: one row per account and month, the balance carried from
// month to month; accounts without anything in a month are left out on request.
TEST_P(Provedores, AgrupamentoPorMes) {
  auto dm = Saldos("01/01/2024", "31/03/2024", {{"pTipoAgruparData", "2"}});
  auto v = Linhas(dm->ClientDataSet());
  Conferir(v, {{1101, 1000, 2000, 0, 2000, 3000}}, 0, "01/01/2024");
  Conferir(v, {{1101, 3000, 500, 200, 300, 3300}}, 0, "01/02/2024");
  Conferir(v, {{1101, 3300, 50, 0, 50, 3350}}, 0, "01/03/2024");
  Conferir(v, {{1000, 1000, 7000, 100, 6900, 7900}}, 0, "01/01/2024");
  Conferir(v, {{1201, 5000, 0, 0, 0, 5000}}, 0, "01/03/2024");
  EXPECT_EQ(Achar(v, 1102, 0, "01/01/2024")->SemMov, 1);
  EXPECT_EQ(Achar(v, 1201, 0, "01/03/2024")->SemMov, 0);
  EXPECT_EQ(v.size(), 18u * 3);

  auto semZero = Saldos("01/01/2024", "31/03/2024", {{"pTipoAgruparData", "2"}, {"pListarContasMovimentoZero", "0"}});
  auto z = Linhas(semZero->ClientDataSet());
  EXPECT_EQ(Achar(z, 1102, 0, "01/01/2024"), nullptr);
  EXPECT_NE(Achar(z, 1102, 0, "01/02/2024"), nullptr);
  EXPECT_EQ(Achar(z, 1203), nullptr);
}

// Day grouping: rows on the days with movement; an account without any keeps one row.
TEST_P(Provedores, AgrupamentoPorDia) {
  auto v = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pTipoAgruparData", "1"}})->ClientDataSet());
  Conferir(v, {{1101, 3000, 500, 0, 500, 3500}}, 0, "10/02/2024");
  Conferir(v, {{1101, 3500, 0, 200, -200, 3300}}, 0, "20/02/2024");
  Conferir(v, {{1201, 5000, 0, 0, 0, 5000}}, 0, "29/02/2024");
  int caixa = 0;
  for (const TLinha& l : v) caixa += l.Conta == 1101;
  EXPECT_EQ(caixa, 2);
}

// Origins included by the filter; the opening balances count as origin "SI".
TEST_P(Provedores, FiltroDeOrigem) {
  auto v = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pFiltroOrigemLcto", "FS"}})->ClientDataSet());
  Conferir(v, {{1101, 0, 500, 0, 500, 500}, {3101, 0, 0, 500, 500, 500}, {1102, 0, 0, 0, 0, 0}, {1100, 0, 500, 0, 500, 500}});
  auto comAbertura = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pFiltroOrigemLcto", "si; 'FS';"}})->ClientDataSet());
  Conferir(comAbertura, {{1101, 1000, 500, 0, 500, 1500}, {2301, 1000, 0, 0, 0, 1000}});
  // No movement in the period under the filter.
  auto nada = Saldos("01/02/2024", "29/02/2024", {{"pFiltroOrigemLcto", "PA"}});
  EXPECT_FALSE(nada->GetPropertyValue("ExisteMovimento").AsBoolean());
}

// Year-end closing entries (origin "EN") on 29/02: sales
// (2.000 in January in branch 1, 500 in February in branch 2) closed into
// capital for 2.500, and depreciation (100 in January; 100 less the IFRS
// 30 in February) for 170. "pMovimentoSemEncerramento" keeps them out of
// the debits, credits and movement and in the balances, so that both
// accounts end at zero while their movement is what the period earned and
// spent; an origin filter naming "EN" brings them back into the movement.
TEST_P(Provedores, MovimentoSemEncerramento) {
  (**Banco).ExecuteScript(
      "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
      "VALORLCTOCTB, CODIGOORIGLCTOCTB, CODIGOUSUARIO, CODIGOLOTECTB) values "
      "(10, 11, 1, '2024-02-29', 3101, 2301, 2500, 'EN', 1, 29), (10, 12, 1, '2024-02-29', 2301, 4102, 170, 'EN', 1, 29);");
  const std::vector<TEsperado> semEnc = {{3101, 2000, 0, 500, 500, 0},   {3000, 2000, 0, 500, 500, 0},
                                         {4102, 100, 100, 30, 70, 0},    {2301, 1000, 0, 4000, 4000, 7330},
                                         {1101, 3000, 500, 200, 300, 3300}};
  struct Caso {
    const char* Nome;
    std::vector<std::pair<std::string, std::string>> Params;
    std::vector<TEsperado> Esperados;
  } casos[] = {
      {"entradas", {{"pMovimentoSemEncerramento", "1"}, {"pUsarSaldoArmazenado", "0"}}, semEnc},
      {"somas", {{"pMovimentoSemEncerramento", "1"}}, semEnc},
      {"com filtro", {{"pMovimentoSemEncerramento", "1"}, {"pFiltroOrigemLcto", "LM; FS"}},
       {{3101, 2000, 0, 500, 500, 2500}, {4102, 100, 100, 0, 100, 200}}},
      {"sem a opção", {}, {{3101, 2000, 2500, 500, -2000, 0}, {4102, 100, 100, 200, -100, 0}, {2301, 1000, 170, 6500, 6330, 7330}}},
      {"EN pedido", {{"pMovimentoSemEncerramento", "1"}, {"pFiltroOrigemLcto", "'en'"}},
       {{3101, 0, 2500, 0, -2500, -2500}, {4102, 0, 0, 170, -170, -170}, {2301, 0, 170, 2500, 2330, 2330}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Nome);
    auto dm = Saldos("01/02/2024", "29/02/2024", c.Params);
    Conferir(Linhas(dm->ClientDataSet()), c.Esperados);
    EXPECT_TRUE(dm->GetPropertyValue("ExisteMovimento").AsBoolean());
  }
  // By branch: the closing entries were booked in branch 1.
  auto filiais = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pMovimentoSemEncerramento", "1"}, {"pRelacionarEstab", "1"}})
                            ->ClientDataSet());
  Conferir(filiais, {{3101, 2000, 0, 500, 500, 0}}, 0);
  Conferir(filiais, {{3101, 2000, 0, 0, 0, -500}}, 1);
  Conferir(filiais, {{3101, 0, 0, 500, 500, 500}}, 2);
  // By month: February's row ends at zero, March starts from it.
  auto meses = Linhas(Saldos("01/01/2024", "31/03/2024", {{"pMovimentoSemEncerramento", "1"}, {"pTipoAgruparData", "2"}})
                          ->ClientDataSet());
  Conferir(meses, {{3101, 0, 0, 2000, 2000, 2000}}, 0, "01/01/2024");
  Conferir(meses, {{3101, 2000, 0, 500, 500, 0}, {4102, 100, 100, 30, 70, 0}}, 0, "01/02/2024");
  Conferir(meses, {{3101, 0, 0, 50, 50, 50}, {4102, 0, 0, 0, 0, 0}}, 0, "01/03/2024");
  // By day: the day of the closing shows no movement and the balance falls to zero.
  auto dias = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pMovimentoSemEncerramento", "1"}, {"pTipoAgruparData", "1"}})
                         ->ClientDataSet());
  Conferir(dias, {{3101, 2000, 0, 500, 500, 2500}}, 0, "10/02/2024");
  Conferir(dias, {{3101, 2500, 0, 0, 0, 0}}, 0, "29/02/2024");
}

// The application's entry filter: entries of the listed origins within its
// dates are left out, unless the caller asks not to apply it.
TEST_P(Provedores, FiltroDeLancamentosDaAplicacao) {
  Nctbsfuncoes_u::DefinirFiltroLctoCtb(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29), "fi");
  EXPECT_TRUE(Nctbsfuncoes_u::FiltroLctoCtbAtivo(EncodeDate(2024, 2, 29)));
  EXPECT_TRUE(Nctbsfuncoes_u::FiltroLctoCtbAtivo(EncodeDate(2024, 6, 30)));
  EXPECT_FALSE(Nctbsfuncoes_u::FiltroLctoCtbAtivo(EncodeDate(2024, 1, 31)));
  auto v = Linhas(Saldos("01/02/2024", "29/02/2024")->ClientDataSet());
  Conferir(v, {{2101, 5000, 0, 0, 0, 5000}, {1102, 0, 4000, 0, 4000, 4000}});
  auto sem = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pConsiderarFiltroLctoCtb", "0"}})->ClientDataSet());
  Conferir(sem, {{2101, 5000, 3000, 0, -3000, 2000}});

  // A filter reaching before the period changes the previous balance: the
  // stored sums cannot serve then.
  Nctbsfuncoes_u::DefinirFiltroLctoCtb(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31), "LM");
  auto dm = Saldos("01/02/2024", "29/02/2024");
  EXPECT_FALSE(dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(dm.get())->UsouSaldoArmazenado());
  Conferir(Linhas(dm->ClientDataSet()), {{1101, 1000, 500, 200, 300, 1300}, {1201, 0, 0, 0, 0, 0}});
  TDateTime ini = 0, fim = 0;
  std::string origens;
  Nctbsfuncoes_u::CarregarFiltroLctoCtbAtivo(ini, fim, origens);
  EXPECT_EQ(origens, "LM");
  EXPECT_EQ(DateToStr(ini), "01/01/2024");
  Nctbsfuncoes_u::LimparFiltroLctoCtb();
  EXPECT_FALSE(Nctbsfuncoes_u::FiltroLctoCtbAtivo(EncodeDate(2024, 2, 29)));
}

// History filter, fiscal balance kind (IFRS adjustments out), share of quotas,
// language of the descriptions.
TEST_P(Provedores, HistoricoTipoSaldoPercentualEIdioma) {
  // History 1 only: the sales; opening balances have no history.
  Conferir(Linhas(Saldos("01/02/2024", "29/02/2024", {{"pCodigoHistCtb", "1"}})->ClientDataSet()),
           {{1101, 2000, 500, 0, 500, 2500}, {2301, 0, 0, 0, 0, 0}});
  Conferir(Linhas(Saldos("01/02/2024", "29/02/2024", {{"pTipoSaldoCtb", "1"}})->ClientDataSet()),
           {{1202, -100, 0, 100, -100, -200}, {4102, 100, 100, 0, 100, 200}, {1101, 3000, 500, 200, 300, 3300}});
  Conferir(Linhas(Saldos("01/02/2024", "29/02/2024", {{"pPercentualCotas", "50"}})->ClientDataSet()),
           {{1101, 1500, 250, 100, 150, 1650}, {1100, 1500, 2250, 1600, 650, 2150}});
  auto v = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pCodigoIdioma", "2"}})->ClientDataSet());
  EXPECT_EQ(Achar(v, 1101)->Descr, "Cash");
  EXPECT_EQ(Achar(v, 1000)->Descr, "ASSETS");
  EXPECT_EQ(Achar(v, 1102)->Descr, "Bancos");
}

// Account selections: a classification's subtree (the account first), one
// account, a synthetic account with its totals, balance-sheet accounts only,
// no synthetic rows.
TEST_P(Provedores, SelecaoDeContas) {
  auto sub = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pClassifConta", "1.2"}})->ClientDataSet());
  ASSERT_EQ(sub.size(), 4u);
  EXPECT_EQ(sub[0].Conta, 1200);
  Conferir(sub, {{1200, 4900, 30, 100, -70, 4830}});

  auto uma = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pContaCtb", "2101"}})->ClientDataSet());
  ASSERT_EQ(uma.size(), 1u);
  Conferir(uma, {{2101, 5000, 3000, 0, -3000, 2000}});

  auto titulo = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pContaCtb", "1100;4101"}})->ClientDataSet());
  ASSERT_EQ(titulo.size(), 2u);
  Conferir(titulo, {{1100, 3000, 4500, 3200, 1300, 4300}, {4101, 0, 200, 0, 200, 200}});

  auto balanco = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pConsiderarEntraBalanco", "1"}})->ClientDataSet());
  EXPECT_EQ(Achar(balanco, 1203), nullptr);   // switched off
  EXPECT_NE(Achar(balanco, 3101), nullptr);   // result accounts enter through the result
  EXPECT_EQ(balanco.size(), 17u);

  auto analiticas = Linhas(Saldos("01/02/2024", "29/02/2024", {{"pTotalizarSintetica", "0"}})->ClientDataSet());
  for (const TLinha& l : analiticas) EXPECT_EQ(l.Tipo, 2) << l.Conta;
  EXPECT_EQ(analiticas.size(), 10u);
}

// Currency: each day at its rate; the opening balance in the currency from
// SALDOIMPLANTADO; flags for an outdated rate and an opening balance without
// an amount in the currency.
TEST_P(Provedores, ConversaoDeMoeda) {
  // 02/02 and 05/02 have current rates (4,00); the opening cash is US$ 200 and
  // the January sale 2.000 / 5,00.
  auto a = Saldos("01/02/2024", "05/02/2024", {{"pCodigoMoeda", "2"}});
  Conferir(Linhas(a->ClientDataSet()), {{1102, 0, 1000, 750, 250, 250}, {1101, 600, 0, 0, 0, 600}, {2101, 1000, 750, 0, -750, 250}});
  EXPECT_EQ(a->Param("pUsouValorCotacaoInvalida")->GetValue(), "0");
  EXPECT_EQ(a->Param("pImplSaldoMoedaInvalida")->GetValue(), "0");

  // 10/02 has only the rate of 02/02, eight days old: outdated.
  auto b = Saldos("01/02/2024", "29/02/2024", {{"pCodigoMoeda", "2"}});
  Conferir(Linhas(b->ClientDataSet()), {{1101, 600, 125, 40, 85, 685}});
  EXPECT_EQ(b->Param("pUsouValorCotacaoInvalida")->GetValue(), "1");

  // Without the implanted amount in dollars the opening balance is converted.
  (**Banco).Execute("delete from SALDOIMPLANTADO where CODIGOMOEDA = 2", Variant());
  auto c = Saldos("01/02/2024", "05/02/2024", {{"pCodigoMoeda", "2"}});
  Conferir(Linhas(c->ClientDataSet()), {{1101, 600, 0, 0, 0, 600}});
  EXPECT_EQ(c->Param("pImplSaldoMoedaInvalida")->GetValue(), "1");
  // The flags go back to "0" at the next run that needs none.
  c->Param("pCodigoMoeda")->SetValue("0");
  c->Executar();
  EXPECT_EQ(c->Param("pImplSaldoMoedaInvalida")->GetValue(), "0");
}

// The functional currency: its own amounts (VALORLCTOMOEDA) and the zeroing
// entries, no conversion; "ZZ" alone takes the zeroing entries; translated
// back to reais at the daily rate on request.
TEST_P(Provedores, MoedaFuncional) {
  (**Banco).ExecuteScript(
      "insert into CFGIFRSCTB (CODIGOEMPRESA, ADOTAIFRS, DATAADOCAOIFRS, USAMOEDAFUNCIONAL, CODIGOMOEDAFUNCIONAL, DATAINICIOMOEDAFUNC)"
      " values (10, 1, '2023-01-01', 1, 2, '2023-01-01');"
      "update LCTOCTB set VALORLCTOMOEDA = VALORLCTOCTB / 10;"
      "insert into ZERAMENTOCTBMOEDA (CODIGOEMPRESA, CHAVEZERAMENTO, CODIGOESTAB, DATAZERAMENTO, CONTACTBDEB, CONTACTBCRED,"
      " VALORZERAMENTO, CODIGOORIGLCTOCTB) values (10, 1, 1, '2024-02-15', 3101, 4101, 7, 'EN');");
  auto f = Saldos("01/02/2024", "29/02/2024", {{"pCodigoMoeda", "2"}});
  Conferir(Linhas(f->ClientDataSet()),
           {{1102, 0, 400, 300, 100, 100}, {1101, 400, 50, 20, 30, 430}, {3101, 200, 7, 50, 43, 243}, {4101, 0, 20, 7, 13, 13}});
  EXPECT_EQ(f->Param("pUsouValorCotacaoInvalida")->GetValue(), "0");
  EXPECT_EQ(f->Param("pImplSaldoMoedaInvalida")->GetValue(), "0");
  auto zz = Saldos("01/02/2024", "29/02/2024", {{"pCodigoMoeda", "2"}, {"pFiltroOrigemLcto", "ZZ"}});
  Conferir(Linhas(zz->ClientDataSet()), {{3101, 0, 7, 0, -7, -7}, {1101, 0, 0, 0, 0, 0}});
  auto reais = Saldos("01/02/2024", "05/02/2024", {{"pGerarMoedaFuncionalEmReais", "1"}});
  Conferir(Linhas(reais->ClientDataSet()), {{1102, 0, 1600, 1200, 400, 400}, {1101, 2000, 0, 0, 0, 2000}});
}

// The result table is one object for the provider's life: a caller's filter
// and index stay across runs; earlier parameters stay in force; Inicializar
// restores the defaults.
TEST_P(Provedores, TabelaDeResultadoMantemIdentidadeEntreExecucoes) {
  auto dm = Saldos("01/02/2024", "29/02/2024");
  TnClientDataSet* ds = dm->FindComponent("nClientDataSet");
  ASSERT_EQ(ds, dm->ClientDataSet());
  ds->SetIndexFieldNames("CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;DATASALDO;CODIGOESTAB");
  ds->SetFilter("(ContaCtb = 1101) or (ContaCtb = 1102)");
  ds->SetFiltered(true);
  dm->Param("pDataFinal")->SetValue("31/03/2024");
  dm->Executar();
  EXPECT_EQ(dm->FindComponent("nClientDataSet"), ds);
  EXPECT_EQ(ds->GetIndexFieldNames(), "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB;DATASALDO;CODIGOESTAB");
  ASSERT_EQ(ds->RecordCount(), 2);
  ds->First();
  EXPECT_EQ(ds->FieldByName("CONTACTB")->AsInteger(), 1101);
  EXPECT_DOUBLE_EQ(ds->FieldByName("SALDOATUAL")->AsFloat(), 3350);  // the new period
  // A caller empties the result between runs; the next run fills it again.
  ds->SetFiltered(false);
  ds->EmptyDataSet();
  dm->Executar();
  EXPECT_EQ(ds->RecordCount(), 18);

  dm->Param("pClassifConta")->SetValue("3");
  dm->Executar();
  EXPECT_EQ(ds->RecordCount(), 2);
  dm->Inicializar();
  EXPECT_EQ(dm->Param("pDataInicial")->GetValue(), "01/01/0001");
  EXPECT_EQ(dm->Param("pListarContasMovimentoZero")->GetValue(), "1");
  EXPECT_EQ(dm->Param("pCodigoEmpresa")->GetValue(), "");
}

// Only the company and the dates set (as the chart listings do): the
// defaults fill the rest; an open start takes everything up to the end.
TEST_P(Provedores, PadroesDosParametros) {
  auto dm = Criar("TnCtbDPGerarSaldoCtbIndividual");
  dm->Param("PCODIGOEMPRESA")->SetValue("10");  // names without regard to case
  dm->Param("pDataFinal")->SetValue("29/02/2024");
  dm->Executar();
  auto v = Linhas(dm->ClientDataSet());
  Conferir(v, {{1101, 0, 3500, 200, 3300, 3300}, {1000, 0, 12530, 3400, 9130, 9130}});
  EXPECT_EQ(v.size(), 18u);
}

// Errors: they name the parameter and never reach SQL as text.
TEST_P(Provedores, ParametrosInvalidos) {
  struct TCaso {
    std::string Nome, Valor, Trecho;
  };
  const std::vector<TCaso> casos = {
      {"pCodigoEstab", "1;x", "pCodigoEstab"},
      {"pCodigoEstab", "1' or '1'='1", "pCodigoEstab"},
      {"pContaCtb", "10-", "pContaCtb"},
      {"pCodigoHistCtb", "abc", "pCodigoHistCtb"},
      {"pDataInicial", "31/02/2024", "pDataInicial"},
      {"pCodigoMoeda", "dólar", "pCodigoMoeda"},
      {"pTipoAgruparData", "5", "pTipoAgruparData"},
      {"pReferReport", "123456789", "pReferReport"},
  };
  for (const TCaso& c : casos) {
    auto dm = Criar("TnCtbDPGerarSaldoCtbIndividual");
    dm->Param("pCodigoEmpresa")->SetValue("10");
    dm->Param(c.Nome)->SetValue(c.Valor);
    try {
      dm->Executar();
      ADD_FAILURE() << c.Nome << "=" << c.Valor << ": no exception";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message.find(c.Trecho), std::string::npos) << e.Message;
    }
  }
  auto semEmpresa = Criar("TnCtbDPGerarSaldoCtbIndividual");
  EXPECT_THROW(semEmpresa->Executar(), Exception);
  auto invertido = Criar("TnCtbDPGerarSaldoCtbIndividual");
  invertido->Param("pCodigoEmpresa")->SetValue("10");
  invertido->Param("pDataInicial")->SetValue("01/03/2024");
  invertido->Param("pDataFinal")->SetValue("01/02/2024");
  EXPECT_THROW(invertido->Executar(), Exception);
  EXPECT_THROW(Nutilform::CriarDMNovo("TnCtbDPNaoExiste", nullptr), Exception);
}

// Cancel through the report's progress: Interrompido, and nothing half-made.
TEST_P(Provedores, CancelamentoPeloRelatorio) {
  TnrwReport rep{TReportDefinition()};
  int chamadas = 0;
  rep.ProgressHandler = [&](int, int) { return ++chamadas == 2; };
  auto dm = Criar("TnCtbDPGerarSaldoCtbIndividual");
  dm->Param("pCodigoEmpresa")->SetValue("10");
  dm->Param("pReferReport")->SetValue(rep.HandleText());
  dm->Executar();
  EXPECT_TRUE(dm->Interrompido);
  EXPECT_EQ(dm->ClientDataSet()->RecordCount(), 0);
  rep.ProgressHandler = [](int, int) { return false; };
  dm->Executar();
  EXPECT_FALSE(dm->Interrompido);
  EXPECT_EQ(dm->ClientDataSet()->RecordCount(), 18);
  // A report that is gone is no longer a reference.
  std::string texto;
  {
    TnrwReport outro{TReportDefinition()};
    texto = outro.HandleText();
  }
  dm->Param("pReferReport")->SetValue(texto);
  EXPECT_THROW(dm->Executar(), Exception);
}

// A constant number of statements per run, whatever the period or the
// number of accounts: at most five, the same for every period of a grouping
// (grouping by day reads the period's movement from the entries, the others
// from the stored sums, one statement fewer).
TEST_P(Provedores, NumeroConstanteDeConsultas) {
  for (const char* agrupar : {"0", "1", "2"}) {
    std::set<int> contagens;
    for (const char* fim : {"31/01/2024", "31/03/2024", "15/03/2024"}) {
      auto dm = Saldos("01/01/2024", fim, {{"pTipoAgruparData", agrupar}, {"pRelacionarEstab", "1"}});
      contagens.insert(dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(dm.get())->ConsultasUltimaExecucao());
    }
    EXPECT_EQ(contagens.size(), 1u) << agrupar;
    EXPECT_LE(*contagens.rbegin(), 5) << agrupar;
  }
}

// Every column of two results, row by row.
void CompararResultados(const std::vector<TLinha>& a, const std::vector<TLinha>& b, const std::string& caso) {
  ASSERT_EQ(a.size(), b.size()) << caso;
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(caso + " conta " + std::to_string(a[i].Conta) + " filial " + std::to_string(a[i].Estab) + " " + a[i].Data);
    EXPECT_EQ(a[i].Conta, b[i].Conta);
    EXPECT_EQ(a[i].Estab, b[i].Estab);
    EXPECT_EQ(a[i].Data, b[i].Data);
    EXPECT_NEAR(a[i].Ant, b[i].Ant, 0.001);
    EXPECT_NEAR(a[i].Deb, b[i].Deb, 0.001);
    EXPECT_NEAR(a[i].Cred, b[i].Cred, 0.001);
    EXPECT_NEAR(a[i].Mov, b[i].Mov, 0.001);
    EXPECT_NEAR(a[i].Atual, b[i].Atual, 0.001);
    EXPECT_EQ(a[i].SemMov, b[i].SemMov);
    EXPECT_EQ(a[i].Sint, b[i].Sint);
  }
}

// Runs of the balance provider, each made once from the stored sums (daily
// and monthly, as far as they serve) and once from the entries alone.
struct TCasoCaminhos {
  std::string Ini, Fim;
  std::vector<std::pair<std::string, std::string>> Extra;
};

// Compares the two ways for every case; returns how many runs of the first
// way read whole months from the monthly sums.
int CompararCaminhos(int empresa, const std::vector<TCasoCaminhos>& casos) {
  int mensais = 0;
  for (const TCasoCaminhos& c : casos) {
    std::string nome = c.Ini + "-" + c.Fim;
    for (const auto& [n, v] : c.Extra) nome += " " + n + "=" + v;
    std::unique_ptr<TnDMPowerParam> dm[2];
    for (int i = 0; i < 2; ++i) {
      dm[i] = Criar("TnCtbDPGerarSaldoCtbIndividual");
      dm[i]->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
      dm[i]->Param("pDataInicial")->SetValue(c.Ini);
      dm[i]->Param("pDataFinal")->SetValue(c.Fim);
      for (const auto& [n, v] : c.Extra) dm[i]->Param(n)->SetValue(v);
      if (i == 1) dm[i]->Param("pUsarSaldoArmazenado")->SetValue("0");
      dm[i]->Executar();
    }
    auto* armazenado = dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(dm[0].get());
    auto* lancamentos = dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(dm[1].get());
    EXPECT_FALSE(lancamentos->UsouSaldoMensal() || lancamentos->MovimentoArmazenado()) << nome;
    if (armazenado->UsouSaldoMensal()) ++mensais;
    EXPECT_EQ(armazenado->ExisteMovimento(), lancamentos->ExisteMovimento()) << nome;
    CompararResultados(Linhas(dm[0]->ClientDataSet()), Linhas(dm[1]->ClientDataSet()), nome);
  }
  return mensais;
}

// The stored sums follow plain SQL writes: two entries added after the
// load, on the first day of a month, where a whole month and the days before
// or after it meet; every period, cut or whole, grouped or per branch, gives
// from the monthly and daily sums the figures of the entries.
TEST_P(Provedores, SomasMantidasPelosGatilhos) {
  (**Banco).ExecuteScript(
      "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, "
      "CODIGOORIGLCTOCTB) values (10, 11, 1, '2024-03-01', 1101, 3101, 70, 'LM'), (10, 12, 1, '2024-02-01', 4101, 1102, 40, 'LM');");
  const int mensais = CompararCaminhos(10, {
      {"01/02/2024", "29/02/2024", {}},
      {"01/03/2024", "31/03/2024", {}},
      {"15/01/2024", "10/03/2024", {}},
      {"01/01/0001", "31/03/2024", {}},
      {"10/02/2024", "", {}},
      {"20/02/2024", "25/02/2024", {}},
      {"01/01/2024", "31/03/2024", {{"pTipoAgruparData", "2"}}},
      {"16/01/2024", "15/03/2024", {{"pTipoAgruparData", "2"}, {"pRelacionarEstab", "1"}}},
      {"01/01/2024", "31/03/2024", {{"pRelacionarEstab", "1"}}},
      {"01/02/2024", "31/03/2024", {{"pCodigoEstab", "2"}}},
      {"01/02/2024", "31/03/2024", {{"pContaCtb", "1100"}}},
      {"01/02/2024", "31/03/2024", {{"pTipoAgruparData", "1"}}},
      {"31/01/2024", "15/03/2024", {}},
      {"02/01/2024", "01/03/2024", {{"pTipoAgruparData", "2"}}},
  });
  EXPECT_GE(mensais, 8);
  // The hand-checked February, the previous balance from January's sums.
  auto dm = Saldos("01/02/2024", "29/02/2024");
  auto* p = dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(dm.get());
  EXPECT_TRUE(p->UsouSaldoMensal());
  EXPECT_TRUE(p->MovimentoArmazenado());
  Conferir(Linhas(dm->ClientDataSet()), {{1101, 3000, 500, 200, 300, 3300}, {1102, 0, 4000, 3040, 960, 960}});
  // An entry filter of the application leaves the movement to the entries.
  Nctbsfuncoes_u::DefinirFiltroLctoCtb(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29), "FS");
  auto f = Saldos("01/02/2024", "29/02/2024");
  EXPECT_FALSE(dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(f.get())->MovimentoArmazenado());
  EXPECT_TRUE(dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(f.get())->UsouSaldoMensal());
  Conferir(Linhas(f->ClientDataSet()), {{1101, 3000, 0, 200, -200, 2800}});
}

// A database made before the monthly sums existed still gives its balances
// from the daily sums.
TEST_P(Provedores, BancoSemSomasMensais) {
  (**Banco).ExecuteScript("drop table SALDOCTBMENSAL");
  auto dm = Saldos("01/02/2024", "29/02/2024");
  auto* p = dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(dm.get());
  EXPECT_FALSE(p->UsouSaldoMensal());
  EXPECT_FALSE(p->MovimentoArmazenado());
  EXPECT_TRUE(p->UsouSaldoArmazenado());
  Conferir(Linhas(dm->ClientDataSet()), {{1101, 3000, 500, 200, 300, 3300}, {1000, 7900, 4530, 3300, 1230, 9130}});
}

// The ledger rows: previous balance, then the entries with history,
// counterpart, branch, origin, key, document and the running balance texts.
TEST_P(Provedores, RazaoDeUmaConta) {
  auto dm = Criar("TnCtbDPConsultaContaCtb");
  dm->Param("pCodigoEmpresa")->SetValue("10");
  dm->Param("pDataInicial")->SetValue("01/02/2024");
  dm->Param("pDataFinal")->SetValue("29/02/2024");
  dm->Param("pContaCtb")->SetValue("1101");
  dm->Executar();
  TnClientDataSet* ds = dm->ClientDataSet();
  ASSERT_EQ(ds->FieldCount(), 17);
  ASSERT_EQ(ds->RecordCount(), 3);
  ds->First();
  EXPECT_TRUE(ds->FieldByName("DATALCTOCTB")->IsNull());
  EXPECT_DOUBLE_EQ(ds->FieldByName("VALORSALDOANT")->AsFloat(), 3000);
  EXPECT_EQ(ds->FieldByName("VALORSALDODEB")->AsString(), "3.000,00D");
  EXPECT_EQ(ds->FieldByName("VALORSALDOCRED")->AsString(), "");
  ds->Next();
  EXPECT_EQ(ds->FieldByName("DATALCTOCTB")->AsString(), "10/02/2024");
  EXPECT_EQ(ds->FieldByName("HISTORICO")->AsString(), "Venda à vista Cliente B");
  EXPECT_EQ(ds->FieldByName("CONTRAPARTIDA")->AsString(), "3101");
  EXPECT_EQ(ds->FieldByName("APELIDOESTAB")->AsString(), "FILIAL");
  EXPECT_EQ(ds->FieldByName("CODIGOORIGLCTOCTB")->AsString(), "FS");
  EXPECT_EQ(ds->FieldByName("ORIGEMLCTO")->AsString(), "Escrita fiscal");
  EXPECT_EQ(ds->FieldByName("CHAVELCTOCTB")->AsInteger(), 6);
  EXPECT_EQ(ds->FieldByName("NUMERODCTO")->AsString(), "000012");
  EXPECT_EQ(ds->FieldByName("CODIGOESTAB")->AsInteger(), 2);
  EXPECT_DOUBLE_EQ(ds->FieldByName("VALORLCTODEB")->AsFloat(), 500);
  EXPECT_DOUBLE_EQ(ds->FieldByName("VALORLCTOCRED")->AsFloat(), 0);
  EXPECT_EQ(ds->FieldByName("VALORSALDODEB")->AsString(), "3.500,00D");
  ds->Next();
  EXPECT_DOUBLE_EQ(ds->FieldByName("VALORLCTOCRED")->AsFloat(), 200);
  EXPECT_EQ(ds->FieldByName("VALORSALDODEB")->AsString(), "3.300,00D");
}

// The ledger rows given in blocks are the rows given whole, in every
// account order and with the debits before the credits.
TEST_P(Provedores, RazaoEmBlocosIgualAoInteiro) {
  auto linhas = [](TnDMPowerParam& provedor) {
    auto& dm = dynamic_cast<TnCtbDPConsultaContaCtb&>(provedor);
    std::vector<std::string> v;
    TnClientDataSet* ds = dm.ClientDataSet();
    do {
      for (ds->First(); !ds->Eof(); ds->Next()) {
        std::string l;
        for (int i = 0; i < ds->FieldCount(); ++i) l += ds->Fields(i)->AsString() + "|";
        v.push_back(l);
      }
    } while (dm.ProximoBloco());
    return v;
  };
  for (const char* ordem : {"1", "2", "3"})
    for (const char* debCred : {"0", "1"}) {
      SCOPED_TRACE(std::string("ordem ") + ordem + " debCred " + debCred);
      std::vector<std::string> esperado;
      for (const char* bloco : {"", "1", "2", "5"}) {
        auto dm = Criar("TnCtbDPConsultaContaCtb");
        dm->Param("pCodigoEmpresa")->SetValue("10");
        dm->Param("pDataInicial")->SetValue("01/01/2024");
        dm->Param("pDataFinal")->SetValue("31/03/2024");
        dm->Param("pOrdem")->SetValue(ordem);
        dm->Param("pListarDebCred")->SetValue(debCred);
        dm->Param("pLinhasBloco")->SetValue(bloco);
        dm->Executar();
        if (*bloco) {
          EXPECT_LE(dm->ClientDataSet()->RecordCount(), std::atoi(bloco));
        }
        std::vector<std::string> v = linhas(*dm);
        if (!*bloco) {
          esperado = v;
          EXPECT_GT(v.size(), 10u);
        } else {
          EXPECT_EQ(v, esperado) << "bloco " << bloco;
        }
      }
    }
}

// A contra account's balance is on the credit side; a credit-nature account
// shows "C"; accounts without entries only with a balance and pContasSemMov.
TEST_P(Provedores, RazaoSaldosEContasSemMovimento) {
  auto dm = Criar("TnCtbDPConsultaContaCtb");
  dm->Param("pCodigoEmpresa")->SetValue("10");
  dm->Param("pDataInicial")->SetValue("01/02/2024");
  dm->Param("pDataFinal")->SetValue("29/02/2024");
  dm->Executar();
  TnClientDataSet* ds = dm->ClientDataSet();
  std::map<int64_t, std::vector<std::string>> saldos;
  for (ds->First(); !ds->Eof(); ds->Next())
    saldos[ds->FieldByName("CONTACTB")->AsLargeInt()].push_back(ds->FieldByName("VALORSALDODEB")->AsString() + "|" +
                                                                ds->FieldByName("VALORSALDOCRED")->AsString());
  EXPECT_EQ(saldos[1202], (std::vector<std::string>{"|100,00C", "|70,00C", "|170,00C"}));
  EXPECT_EQ(saldos[2101], (std::vector<std::string>{"|5.000,00C", "|2.000,00C"}));
  EXPECT_EQ(saldos[1201], (std::vector<std::string>{"5.000,00D|"}));  // balance, no entry
  EXPECT_EQ(saldos.count(1203), 0u);                                  // neither
  EXPECT_EQ(saldos.count(4101), 1u);
  dm->Param("pContasSemMov")->SetValue("0");
  dm->Executar();
  std::set<int64_t> contas;
  for (ds->First(); !ds->Eof(); ds->Next()) contas.insert(ds->FieldByName("CONTACTB")->AsLargeInt());
  EXPECT_EQ(contas.count(1201), 0u);
  EXPECT_EQ(contas.count(1101), 1u);
  // Listing filters select entry rows; the previous balance stays.
  dm->Param("pComplementoHist")->SetValue("cliente");
  dm->Executar();
  int entradas = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) entradas += !ds->FieldByName("DATALCTOCTB")->IsNull();
  EXPECT_EQ(entradas, 2);  // the sale on both of its sides
  dm->Param("pComplementoHist")->SetValue("100%");
  dm->Executar();
  EXPECT_EQ(ds->RecordCount(), 0);
  dm->Param("pComplementoHist")->SetValue("");
  dm->Param("pOrdem")->SetValue("9");
  EXPECT_THROW(dm->Executar(), Exception);
}

// The running balance of every account ends at the balance provider's SALDOATUAL.
TEST_P(Provedores, RazaoTerminaNoSaldoAtual) {
  for (const char* moeda : {"0", "2"}) {
    auto saldos = Saldos("01/02/2024", "29/02/2024", {{"pCodigoMoeda", moeda}});
    auto razao = Criar("TnCtbDPConsultaContaCtb");
    razao->Param("pCodigoEmpresa")->SetValue("10");
    razao->Param("pDataInicial")->SetValue("01/02/2024");
    razao->Param("pDataFinal")->SetValue("29/02/2024");
    razao->Param("pCodigoMoeda")->SetValue(moeda);
    razao->Executar();
    std::map<int64_t, double> ultimo;
    TnClientDataSet* ds = razao->ClientDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
      double v = ds->FieldByName("VALORSALDOANT")->AsFloat();
      if (!ds->FieldByName("DATALCTOCTB")->IsNull()) {
        std::string deb = ds->FieldByName("VALORSALDODEB")->AsString(), cred = ds->FieldByName("VALORSALDOCRED")->AsString();
        // The balance text after the row, back to a number signed by the nature (group 1 and 4 debit).
        std::string t = deb.empty() ? cred : deb;
        double n = StrToFloat(StringReplaceAll(t.substr(0, t.size() - 1), ".", ""));
        int natureza = (ds->FieldByName("CLASSIFCONTA")->AsString()[0] == '1' || ds->FieldByName("CLASSIFCONTA")->AsString()[0] == '4') ? 1 : -1;
        v = (deb.empty() ? -n : n) * natureza;
      }
      ultimo[ds->FieldByName("CONTACTB")->AsLargeInt()] = v;
    }
    for (const TLinha& l : Linhas(saldos->ClientDataSet())) {
      if (l.Tipo != 2) continue;
      auto it = ultimo.find(l.Conta);
      EXPECT_NEAR(it == ultimo.end() ? 0.0 : it->second, l.Atual, 0.005) << "moeda " << moeda << " conta " << l.Conta;
    }
  }
}

// The difference checker and the ledger routines on the fixture: a one-sided
// entry is found, per day and per branch.
TEST_P(Provedores, DiferencasDeLancamentos) {
  auto dm = Criar("TnDMValorSaldoDebCred");
  auto* dif = dynamic_cast<TnDMValorSaldoDebCred*>(dm.get());
  ASSERT_NE(dif, nullptr);
  dif->SetUsaAtualizacaoExternalVars(false);
  dif->SetCodigoEmpresa("10");
  dif->AbrirDiferencaGlobal();
  EXPECT_TRUE(dif->DiferencaDataSet()->IsEmpty());

  (**Banco).Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, VALORLCTOCTB, "
                    "CODIGOORIGLCTOCTB) values (10, 50, 2, '2024-02-10', 4101, 75, 'LM')",
                    Variant());
  dif->AbrirDiferencaGlobal();
  TnClientDataSet* ds = dif->DiferencaDataSet();
  ASSERT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->FieldByName("DATASALDO")->AsString(), "10/02/2024");
  EXPECT_DOUBLE_EQ(ds->FieldByName("VALORDEB")->AsFloat(), 575);
  EXPECT_DOUBLE_EQ(ds->FieldByName("VALORCRED")->AsFloat(), 500);
  EXPECT_DOUBLE_EQ(ds->FieldByName("DIFERENCA")->AsFloat(), 75);
  EXPECT_EQ(ds->FindField("CODIGOESTAB"), nullptr);
  dif->SetTipoDefirenca(1);
  EXPECT_TRUE(dif->PorFilial());
  dif->AbrirDiferencaGlobal();
  ASSERT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->FieldByName("CODIGOESTAB")->AsInteger(), 2);
  dif->SetTipoDefirenca(0);
  dif->DataFinal = EncodeDate(2024, 2, 9);
  dif->AbrirDiferencaGlobal();
  EXPECT_TRUE(ds->IsEmpty());
  // The same through the provider protocol.
  dm->Param("pCodigoEmpresa")->SetValue("10");
  dm->Param("pDataInicial")->SetValue("10/02/2024");
  dm->Executar();
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(dm->ClientDataSet(), ds);
  EXPECT_THROW(dif->SetCodigoEmpresa("dez"), Exception);

  // The detail by origin goes through the work table's own Append and Post.
  TnClientDataSet tabela;
  tabela.FieldDefs().Add("ORIGEM", ftString, 30);
  tabela.FieldDefs().Add("VALORDEB", ftFloat);
  tabela.FieldDefs().Add("VALORCRED", ftFloat);
  tabela.FieldDefs().Add("DIFERENCA", ftFloat);
  tabela.CreateDataSet();
  int posts = 0;
  tabela.BeforePost = [&](TnClientDataSet*) { ++posts; };
  const std::string sql =
      "select CODIGOORIGLCTOCTB, cast(SUM(VALORLCTODEB) as numeric(15,2)) VALORLCTODEB, "
      "cast(SUM(VALORLCTOCRED) as numeric(15,2)) VALORLCTOCRED, "
      "(cast(SUM(VALORLCTODEB) as numeric(15,2)) - cast(SUM(VALORLCTOCRED) as numeric(15,2))) DIFERENCA from ("
      " select CODIGOORIGLCTOCTB, cast(SUM(VALORLCTOCTB) as numeric(15,2)) VALORLCTODEB, cast(0 as numeric(14,2)) VALORLCTOCRED"
      " from LCTOCTB where CONTACTBDEB is not null and CODIGOEMPRESA = 10 and DATALCTOCTB = '2024-02-10' group by CODIGOORIGLCTOCTB"
      " union all select CODIGOORIGLCTOCTB, cast(0 as numeric(14,2)), cast(SUM(VALORLCTOCTB) as numeric(15,2))"
      " from LCTOCTB where CONTACTBCRED is not null and CODIGOEMPRESA = 10 and DATALCTOCTB = '2024-02-10' group by CODIGOORIGLCTOCTB"
      ") X group by CODIGOORIGLCTOCTB order by 1";
  dif->BuscarDiferencasOrigem(&tabela, "ORIGEM", sql, false);
  ASSERT_EQ(tabela.RecordCount(), 1);  // FS agrees, LM does not
  tabela.First();
  EXPECT_EQ(tabela.FieldByName("ORIGEM")->AsString(), "Origem: LM");
  EXPECT_DOUBLE_EQ(tabela.FieldByName("DIFERENCA")->AsFloat(), 75);
  dif->BuscarDiferencasOrigem(&tabela, "ORIGEM", sql, true);
  EXPECT_EQ(tabela.RecordCount(), 3);
  EXPECT_EQ(posts, 3);

  // VerificarDiferencasLcto writes one notice naming the day.
  TnrwReport rep{TReportDefinition()};
  Zhsfuncoes_u::VerificarDiferencasLcto(10, &rep);
  ASSERT_EQ(rep.Log().Messages.size(), 1u);
  EXPECT_EQ(rep.Log().Messages[0].Kind, 1);
  EXPECT_NE(rep.Log().Messages[0].Text.find("Empresa: 0010 Alfa Fixture Ltda"), std::string::npos);
  EXPECT_NE(rep.Log().Messages[0].Text.find("10/02/2024 (débitos 575,00, créditos 500,00)"), std::string::npos)
      << rep.Log().Messages[0].Text;
}

// The ledger routines that read the chart: group natures, the chart cache
// and its balance-sheet code, the title re-totalling, the analytic accounts
// under a selection.
TEST_P(Provedores, RotinasDaContabilidade) {
  Variant n = Nctbsfuncoes_u::CriarNaturezaGrupos(10);
  ASSERT_EQ(n.ArrayCount(), 9u);
  EXPECT_EQ(n[0].AsInteger(), 1);
  EXPECT_EQ(n[1].AsInteger(), -1);
  EXPECT_EQ(n[3].AsInteger(), 1);
  EXPECT_EQ(n[6].AsInteger(), 1);  // no group 7: debit by default
  TnClientDataSet* cache = nullptr;
  EXPECT_EQ(Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(cache, 10, 1202, "", true), 1);  // contra asset: the group's nature
  EXPECT_EQ(Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(cache, 10, 3101, "", true), -1);
  EXPECT_EQ(Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(cache, 10, 0, "2.1.01", false), -1);
  EXPECT_EQ(Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(cache, 10, 999999, "", true), 0);
  delete cache;
  // Without the configuration row the group roots' natures serve.
  (**Banco).Execute("delete from CFGPLANOESPEC", Variant());
  EXPECT_EQ(Nctbsfuncoes_u::CriarNaturezaGrupos(10)[2].AsInteger(), -1);

  Nutilctb_u::TnUtilCtb& ctb = Nutilctb_u::ControleCTB();
  (**Banco).ExecuteScript(
      "insert into CFGPLANOESPEC (CODIGOEMPRESA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4) values (10, 1, 2, 3, 3)");
  ctb.SetCodigoEmpresa(10);
  EXPECT_EQ(ctb.DadosConta(1101).TipoBalanco, Nutilctb_u::kBalancoEntra);
  EXPECT_EQ(ctb.DadosConta(1203).TipoBalanco, Nutilctb_u::kBalancoInativa);
  EXPECT_EQ(ctb.DadosConta(3101).TipoBalanco, Nutilctb_u::kBalancoResultado);
  EXPECT_EQ(ctb.DadosConta(1202.0).ClassifConta, "1.2.02");
  EXPECT_FALSE(ctb.DadosConta(5).Encontrada);

  EXPECT_EQ(Nctbsfuncoes_u::PegarContasAnaliticas(10, "1200;2101"), "1201;1202;1203;2101");
  EXPECT_EQ(Nctbsfuncoes_u::PegarContasAnaliticas(10, ""), "");
  EXPECT_THROW(Nctbsfuncoes_u::PegarContasAnaliticas(10, "12a"), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(Engines, Provedores, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// ---- routines without a database --------------------------------------------------

TEST(RotinasContabeis, NiveisEClassificacoes) {
  struct TCaso {
    std::string Classif;
    int Niveis;
    std::string SemUltimo;
  };
  for (const TCaso& c : std::vector<TCaso>{{"1", 1, ""}, {"1.1.01", 3, "1.1"}, {"", 0, ""}, {" 2.3 ", 2, "2"}}) {
    EXPECT_EQ(Zhsfuncoes_u::QtdNiveis(c.Classif), c.Niveis) << c.Classif;
    EXPECT_EQ(Nctbsfuncoes_u::CountLevels(c.Classif), c.Niveis) << c.Classif;
    EXPECT_EQ(Zhsfuncoes_u::RetirarUltimoNivelClassificacao(c.Classif), c.SemUltimo) << c.Classif;
  }
  EXPECT_TRUE(Nctbsfuncoes_u::ClassifSubordinada("1.1.01", "1.1"));
  EXPECT_TRUE(Nctbsfuncoes_u::ClassifSubordinada("1.1", "1.1"));
  EXPECT_FALSE(Nctbsfuncoes_u::ClassifSubordinada("1.10", "1.1"));
  EXPECT_EQ(Nctbsfuncoes_u::GrupoClassificacao("3.1"), 3);
  EXPECT_EQ(Nctbsfuncoes_u::GrupoClassificacao("X.1"), 1);
  EXPECT_EQ(Nctbsfuncoes_u::GrupoClassificacao("0.1"), 1);
}

TEST(RotinasContabeis, InscricoesEMenus) {
  struct TCaso {
    int Tipo;
    std::string Numero, Esperado;
    int TipoFinal;
  };
  for (const TCaso& c : std::vector<TCaso>{{2, "12345678000195", "12.345.678/0001-95", 2},
                                           {2, "123.456.789-09", "123.456.789-09", 1},  // a CPF given as CNPJ
                                           {1, "12.345.67890/12", "12.345.67890/12", 3},
                                           {2, " sem número ", "sem número", 2}}) {
    int tipo = c.Tipo;
    EXPECT_EQ(Zhsfuncoes_u::FormatarInscrFederal(tipo, c.Numero, 1, false), c.Esperado) << c.Numero;
    EXPECT_EQ(tipo, c.TipoFinal) << c.Numero;
  }
  EXPECT_EQ(Zhsfuncoes_u::FormatarInscricaoEstadual("  "), "ISENTO");
  EXPECT_EQ(Zhsfuncoes_u::FormatarInscricaoEstadual(" 110.042.490.114 "), "110.042.490.114");
  EXPECT_EQ(Zhsfuncoes_u::GetMenuAction("actTnCtbDMOpcaoIFRS"), "Contabilidade > Configurações > Opção pelo IFRS");
  EXPECT_EQ(Zhsfuncoes_u::GetMenuAction("actOutra"), "actOutra");
}

// Title rows re-totalled from the analytic rows beneath them; branch rows of
// an account that has no company row count once; SEMSALDOMOV follows.
TEST(RotinasContabeis, TotalizacaoContasTitulo) {
  TnClientDataSet ds;
  ds.FieldDefs().Add("CONTACTB", ftInteger);
  ds.FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  ds.FieldDefs().Add("TIPOCONTA", ftInteger);
  ds.FieldDefs().Add("CODESTAB", ftInteger);
  ds.FieldDefs().Add("SEMSALDOMOV", ftInteger);
  ds.FieldDefs().Add("DEBITO", ftFloat);
  ds.FieldDefs().Add("CREDITO", ftFloat);
  ds.CreateDataSet();
  ds.AppendRecord({1, "1", 1, 0, 1, 99.0, 99.0});
  ds.AppendRecord({2, "1.1", 1, 0, 1, 0.0, 0.0});
  ds.AppendRecord({3, "1.1.01", 2, 0, 0, 10.0, 1.0});      // company row of account 3
  ds.AppendRecord({3, "1.1.01", 2, 1, 0, 6.0, 1.0});       // and its branch rows: not counted again
  ds.AppendRecord({3, "1.1.01", 2, 2, 0, 4.0, 0.0});
  ds.AppendRecord({4, "1.1.02", 1, 0, 1, 0.0, 0.0});       // a title sharing its account's classification
  ds.AppendRecord({4, "1.1.02", 2, 1, 0, 5.0, 0.0});       // branch rows only: their sum counts
  ds.AppendRecord({4, "1.1.02", 2, 2, 0, 7.0, 2.0});
  ds.AppendRecord({5, "1.10", 2, 0, 0, 1000.0, 0.0});      // not under 1.1
  ds.AppendRecord({6, "1.2", 1, 0, 0, 5.0, 5.0});          // nothing beneath
  ds.SetIndexFieldNames("CONTACTB");
  Nctbsfuncoes_u::TotalizacaoContasTitulo(&ds, true, "", 0, 1, true);
  auto valor = [&](int conta, const char* campo) {
    EXPECT_TRUE(ds.Locate("CONTACTB;TIPOCONTA", VarArrayOf({conta, 1})));
    return ds.FieldByName(campo)->AsFloat();
  };
  EXPECT_DOUBLE_EQ(valor(4, "DEBITO"), 12);
  EXPECT_DOUBLE_EQ(valor(2, "DEBITO"), 22);
  EXPECT_DOUBLE_EQ(valor(2, "CREDITO"), 3);
  EXPECT_DOUBLE_EQ(valor(1, "DEBITO"), 1022);
  EXPECT_DOUBLE_EQ(valor(6, "DEBITO"), 0);
  EXPECT_EQ(ds.FieldByName("SEMSALDOMOV")->AsInteger(), 1);
  valor(2, "DEBITO");
  EXPECT_EQ(ds.FieldByName("SEMSALDOMOV")->AsInteger(), 0);
  EXPECT_EQ(ds.GetIndexFieldNames(), "CONTACTB");
  TnClientDataSet semClassif;
  semClassif.FieldDefs().Add("X", ftInteger);
  semClassif.CreateDataSet();
  EXPECT_THROW(Nctbsfuncoes_u::TotalizacaoContasTitulo(&semClassif), EDatabaseError);
}

// ---- the demo ledger ---------------------------------------------------------------

// Per company, the cumulative one-sided difference (debits - credits) of the
// checker's rows up to a day.
double DiferencaAte(const std::vector<Zhsfuncoes_u::TnDiferencaLcto>& dif, TDateTime dia) {
  double s = 0;
  for (const auto& d : dif)
    if (d.DataSaldo <= dia) s += d.Diferenca;
  return s;
}

std::vector<int> Empresas() {
  std::vector<int> out;
  auto ds = Nutildb::Query("select CODIGOEMPRESA from EMPRESA order by CODIGOEMPRESA");
  for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(ds->Fields(0)->AsInteger());
  return out;
}

// assets = liabilities + equity + result (the signed sum of the group roots
// by their natures is zero) for every company at every month end, except for
// the deliberate one-sided entries, which leave exactly their difference.
void ConferirIdentidadeDoBalanco() {
  auto dm = Criar("TnCtbDPGerarSaldoCtbIndividual");
  for (int empresa : Empresas()) {
    std::array<int, 10> nat = Nctbsfuncoes_u::NaturezasGrupos(empresa);
    auto dif = Zhsfuncoes_u::BuscarDiferencasLcto(empresa, 0, 0, false);
    dm->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
    for (int m = 0; m < 24; ++m) {
      TDateTime dia = EndOfTheMonth(EncodeDate(kDemoFirstYear + m / 12, m % 12 + 1, 1));
      dm->Param("pDataFinal")->SetValue(DateToStr(dia));
      dm->Executar();
      double soma = 0;
      int raizes = 0;
      for (const TLinha& l : Linhas(dm->ClientDataSet()))
        if (l.Classif.find('.') == std::string::npos) {
          soma += l.Atual * nat[Nctbsfuncoes_u::GrupoClassificacao(l.Classif)];
          ++raizes;
        }
      EXPECT_GE(raizes, 4);
      EXPECT_NEAR(soma, DiferencaAte(dif, dia), 0.005) << "empresa " << empresa << " em " << DateToStr(dia);
    }
  }
}

// The checker finds exactly the demo's deliberate one-sided entries.
void ConferirDiferencasDoDemo() {
  auto dm = Criar("TnDMValorSaldoDebCred");
  auto* dif = dynamic_cast<TnDMValorSaldoDebCred*>(dm.get());
  TnrwReport rep{TReportDefinition()};
  for (int empresa : Empresas()) {
    dif->SetCodigoEmpresa(std::to_string(empresa));
    dif->AbrirDiferencaGlobal();
    TnClientDataSet* ds = dif->DiferencaDataSet();
    if (empresa != kOneSidedCompany) {
      EXPECT_TRUE(ds->IsEmpty()) << "empresa " << empresa;
      continue;
    }
    ASSERT_EQ(ds->RecordCount(), 1);
    ds->First();
    EXPECT_EQ(ds->FieldByName("DATASALDO")->AsDateTime(), EncodeDate(kOneSidedYear, kOneSidedMonth, kOneSidedDay));
    auto um = Nutildb::Query(
        "select sum(case when CONTACTBCRED is null then VALORLCTOCTB else 0 end), "
        "sum(case when CONTACTBDEB is null then VALORLCTOCTB else 0 end), "
        "sum(case when CONTACTBDEB is null then 1 else 0 end), sum(case when CONTACTBCRED is null then 1 else 0 end) "
        "from LCTOCTB where CODIGOEMPRESA = :e",
        Variant(empresa));
    EXPECT_NEAR(ds->FieldByName("DIFERENCA")->AsFloat(), um->Fields(0)->AsFloat() - um->Fields(1)->AsFloat(), 0.005);
    EXPECT_EQ(um->Fields(3)->AsInteger(), kOneSidedDebitOnly);
    EXPECT_EQ(um->Fields(2)->AsInteger(), kOneSidedCreditOnly);
  }
  for (int empresa : Empresas()) Zhsfuncoes_u::VerificarDiferencasLcto(empresa, &rep);
  ASSERT_EQ(rep.Log().Messages.size(), 1u);
  EXPECT_EQ(rep.Log().Messages[0].Text.rfind("Empresa: 0002 ", 0), 0u) << rep.Log().Messages[0].Text;
}

// The ledger's running balances end at SALDOATUAL for every account, in reais
// and in the functional currency.
void ConferirRazaoContraSaldos() {
  auto saldos = Criar("TnCtbDPGerarSaldoCtbIndividual");
  auto razao = Criar("TnCtbDPConsultaContaCtb");
  const std::string ini = "01/04/" + std::to_string(kDemoFirstYear), fim = "31/03/" + std::to_string(kDemoFirstYear + 1);
  for (int empresa : Empresas())
    for (const char* moeda : {"0", "2"}) {
      if (std::string(moeda) == "2" && empresa != kOneSidedCompany) continue;  // the functional-currency company
      for (auto* dm : {saldos.get(), razao.get()}) {
        dm->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
        dm->Param("pDataInicial")->SetValue(ini);
        dm->Param("pDataFinal")->SetValue(fim);
        dm->Param("pCodigoMoeda")->SetValue(moeda);
        dm->Executar();
      }
      std::map<int64_t, std::pair<std::string, std::string>> ultimo;
      TnClientDataSet* ds = razao->ClientDataSet();
      for (ds->First(); !ds->Eof(); ds->Next())
        ultimo[ds->FieldByName("CONTACTB")->AsLargeInt()] = {ds->FieldByName("VALORSALDODEB")->AsString(),
                                                             ds->FieldByName("VALORSALDOCRED")->AsString()};
      int conferidas = 0;
      for (const TLinha& l : Linhas(saldos->ClientDataSet())) {
        if (l.Tipo != 2) continue;
        auto it = ultimo.find(l.Conta);
        if (it == ultimo.end()) {
          EXPECT_DOUBLE_EQ(l.Atual, 0) << empresa << "/" << l.Conta;
          continue;
        }
        // The text by the group nature, as the ledger shows it.
        int natureza = Nctbsfuncoes_u::NaturezasGrupos(empresa)[Nctbsfuncoes_u::GrupoClassificacao(l.Classif)];
        const double devedor = l.Atual * natureza;
        const std::string texto = FormatFloat("#,##0.00", std::fabs(devedor));
        if (std::llround(devedor * 100) > 0 || (std::llround(devedor * 100) == 0 && natureza > 0))
          EXPECT_EQ(it->second.first, texto + "D") << empresa << "/" << l.Conta;
        else
          EXPECT_EQ(it->second.second, texto + "C") << empresa << "/" << l.Conta;
        ++conferidas;
      }
      EXPECT_GT(conferidas, 20) << empresa;
    }
}

// The stored daily sums and the entries give the same previous balances.
void ConferirCaminhosDoSaldoAnterior() {
  auto a = Criar("TnCtbDPGerarSaldoCtbIndividual");
  auto b = Criar("TnCtbDPGerarSaldoCtbIndividual");
  b->Param("pUsarSaldoArmazenado")->SetValue("0");
  for (int empresa : Empresas())
    for (auto* dm : {a.get(), b.get()}) {
      dm->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
      dm->Param("pDataInicial")->SetValue("01/07/" + std::to_string(kDemoFirstYear + 1));
      dm->Param("pDataFinal")->SetValue("30/09/" + std::to_string(kDemoFirstYear + 1));
      dm->Param("pRelacionarEstab")->SetValue("1");
      if (dm == b.get()) {
        auto va = Linhas(a->ClientDataSet());
        dm->Executar();
        auto vb = Linhas(b->ClientDataSet());
        ASSERT_EQ(va.size(), vb.size()) << empresa;
        for (std::size_t i = 0; i < va.size(); ++i) {
          EXPECT_EQ(va[i].Conta, vb[i].Conta);
          EXPECT_NEAR(va[i].Ant, vb[i].Ant, 0.001) << empresa << "/" << va[i].Conta << "/" << va[i].Estab;
          EXPECT_NEAR(va[i].Atual, vb[i].Atual, 0.001) << empresa << "/" << va[i].Conta << "/" << va[i].Estab;
        }
      } else {
        dm->Executar();
      }
    }
}

// The load's monthly sums are the sums of the daily sums, the triggers keep
// them from then on, and the provider gives from them what it gives from
// the entries, on periods cut anywhere.
void ConferirSomasMensaisDoDemo() {
  auto dif = Nutildb::Query(
      "select count(*) from (select S.CODIGOEMPRESA, S.CONTACTB, S.CODIGOESTAB, sum(S.VALORDEB) as D, sum(S.VALORCRED) as C, "
      "cast(substr(cast(S.DATASALDO as varchar(10)), 1, 4) as integer) * 100 + cast(substr(cast(S.DATASALDO as varchar(10)), 6, 2) as integer) as MES "
      "from SALDOCTB S where S.TIPOLANCAMENTO = 'LN' group by S.CODIGOEMPRESA, S.CONTACTB, S.CODIGOESTAB, "
      "cast(substr(cast(S.DATASALDO as varchar(10)), 1, 4) as integer) * 100 + cast(substr(cast(S.DATASALDO as varchar(10)), 6, 2) as integer)) A "
      "full join SALDOCTBMENSAL M on M.CODIGOEMPRESA = A.CODIGOEMPRESA and M.CONTACTB = A.CONTACTB and M.CODIGOESTAB = A.CODIGOESTAB "
      "and M.MESSALDO = A.MES where A.MES is null or M.MESSALDO is null or abs(A.D - M.VALORDEB) > 0.001 or abs(A.C - M.VALORCRED) > 0.001");
  EXPECT_EQ(dif->Fields(0)->AsInteger(), 0);
  EXPECT_TRUE(HasStoredSumTriggers(*nDMConexao::Connection()));
  const std::string a1 = std::to_string(kDemoFirstYear), a2 = std::to_string(kDemoFirstYear + 1);
  const std::vector<TCasoCaminhos> casos = {
      {"01/01/" + a2, "31/12/" + a2, {}},
      {"17/03/" + a1, "09/02/" + a2, {}},
      {"01/01/0001", "30/06/" + a2, {}},
      {"01/07/" + a2, "", {}},
      {"01/01/" + a2, "31/12/" + a2, {{"pRelacionarEstab", "1"}}},
      {"01/01/" + a2, "31/12/" + a2, {{"pTipoAgruparData", "2"}}},
      {"11/04/" + a2, "20/08/" + a2, {{"pTipoAgruparData", "2"}, {"pRelacionarEstab", "1"}}},
      {"01/01/" + a2, "31/12/" + a2, {{"pCodigoEstab", "1;3"}, {"pClassifConta", "1.1"}}},
  };
  for (int empresa : Empresas()) EXPECT_EQ(CompararCaminhos(empresa, casos), int(casos.size())) << empresa;
}

// Totals add up at every level: each synthetic row is the sum of the rows
// directly beneath it.
void ConferirSomasDasSinteticas() {
  auto dm = Criar("TnCtbDPGerarSaldoCtbIndividual");
  dm->Param("pCodigoEmpresa")->SetValue("1");
  dm->Param("pDataInicial")->SetValue("01/01/" + std::to_string(kDemoFirstYear + 1));
  dm->Param("pDataFinal")->SetValue("31/12/" + std::to_string(kDemoFirstYear + 1));
  dm->Executar();
  auto v = Linhas(dm->ClientDataSet());
  int conferidas = 0;
  for (const TLinha& s : v) {
    if (s.Tipo != 1) continue;
    double ant = 0, deb = 0, cred = 0, atual = 0;
    for (const TLinha& f : v)
      if (Zhsfuncoes_u::RetirarUltimoNivelClassificacao(f.Classif) == s.Classif)
        ant += f.Ant, deb += f.Deb, cred += f.Cred, atual += f.Atual;
    EXPECT_NEAR(ant, s.Ant, 0.005) << s.Classif;
    EXPECT_NEAR(deb, s.Deb, 0.005) << s.Classif;
    EXPECT_NEAR(cred, s.Cred, 0.005) << s.Classif;
    EXPECT_NEAR(atual, s.Atual, 0.005) << s.Classif;
    ++conferidas;
  }
  EXPECT_GT(conferidas, 20);
}

TDemoOptions DemoPequeno() {
  TDemoOptions o;
  o.Companies = 4;
  o.Entries = 8000;
  o.Seed = 5;
  return o;
}

class ProvedoresDemo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    CopyDemoDatabase(*Dir / "demo.sqlite", DemoPequeno());
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override {
    Conn = OpenConnection(*Dir / "demo.sqlite");
    nDMConexao::SetConnection(Conn.get());
    Nctbsfuncoes_u::LimparFiltroLctoCtb();
  }
  void TearDown() override {
    nDMConexao::SetConnection(nullptr);
    Conn.reset();
  }
  static TempDir* Dir;
  std::unique_ptr<TnConnection> Conn;
};
TempDir* ProvedoresDemo::Dir = nullptr;

TEST_F(ProvedoresDemo, IdentidadeDoBalancoEmTodaEmpresaEData) { ConferirIdentidadeDoBalanco(); }
TEST_F(ProvedoresDemo, DiferencasSaoExatamenteAsDoDemo) { ConferirDiferencasDoDemo(); }
TEST_F(ProvedoresDemo, RazaoTerminaNoSaldoAtualDeCadaConta) { ConferirRazaoContraSaldos(); }
TEST_F(ProvedoresDemo, SaldoAnteriorArmazenadoIgualAoDosLancamentos) { ConferirCaminhosDoSaldoAnterior(); }
TEST_F(ProvedoresDemo, SinteticasSomamSuasFilhas) { ConferirSomasDasSinteticas(); }
TEST_F(ProvedoresDemo, SomasMensaisDaCargaIguaisAosLancamentos) { ConferirSomasMensaisDoDemo(); }

// The same checks on PostgreSQL, in a schema of their own.
TEST(ProvedoresDemoPostgres, MesmasConferencias) {
  if (PularPostgres("postgresql")) GTEST_SKIP() << "NRW_TEST_PG not set";
  TBanco banco("postgresql");
  GenerateDemoData(*banco, DemoPequeno());
  Nctbsfuncoes_u::LimparFiltroLctoCtb();
  ConferirIdentidadeDoBalanco();
  ConferirDiferencasDoDemo();
  ConferirRazaoContraSaldos();
  ConferirCaminhosDoSaldoAnterior();
  ConferirSomasDasSinteticas();
}

// The monthly sums of a load on PostgreSQL.
TEST(ProvedoresDemoPostgres, SomasMensaisDaCarga) {
  if (PularPostgres("postgresql")) GTEST_SKIP() << "NRW_TEST_PG not set";
  TBanco banco("postgresql");
  GenerateDemoData(*banco, DemoPequeno());
  Nctbsfuncoes_u::LimparFiltroLctoCtb();
  ConferirSomasMensaisDoDemo();
}

}  // namespace
