// The management providers (balances per account and cost centre, ledger
// rows of the management parts) on a hand-checked fixture, on both engines,
// and on the demo ledger against the accounting balances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "db/demo_generator.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/consultarazaoger.h"
#include "host/providers/dmpowerparam.h"
#include "tests/fixture_gerencial.h"
#include "tests/test_banco.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// One result row copied out of the dataset, so a test can index rows, look ahead and compare
// neighbours after the cursor has moved on. The numeric defaults matter little, because LinhasGer
// fills each field.
struct TLinhaGer {
  int Branco = 0, Id = 0, Tipo = 0, Estab = 0;
  int64_t Centro = -1, Conta = -1;  // -1: null
  std::string Classif, Descr, Data;
  double Ant = 0, Deb = 0, Cred = 0, Mov = 0, Atual = 0;
};

// Walks the dataset from its first row to Eof and leaves the cursor there. The rows hold copies,
// so callers may pass the dataset of a temporary provider: the temporary lives until the end of
// the full expression, and the vector outlives it.
std::vector<TLinhaGer> LinhasGer(TnClientDataSet* ds) {
  std::vector<TLinhaGer> out;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TLinhaGer l;
    l.Branco = ds->FieldByName("LINHAEMBRANCO")->AsInteger();
    // Null is tested before the value is read, so a row without a centre stays distinct from a
    // code 0. The tests rely on this: Centro < 0 means an account row, Conta < 0 a centre row.
    l.Centro = ds->FieldByName("CODIGOCENTROCUSTO")->IsNull() ? -1 : ds->FieldByName("CODIGOCENTROCUSTO")->AsLargeInt();
    l.Conta = ds->FieldByName("CONTACTB")->IsNull() ? -1 : ds->FieldByName("CONTACTB")->AsLargeInt();
    l.Id = ds->FieldByName("ID")->AsInteger();
    l.Tipo = ds->FieldByName("TIPOCONTA")->AsInteger();
    l.Classif = ds->FieldByName("CLASSIFCONTA")->AsString();
    l.Descr = ds->FieldByName("DESCRCONTA")->AsString();
    l.Estab = ds->FieldByName("CODIGOESTAB")->AsInteger();
    l.Data = ds->FieldByName("DATASALDO")->AsString();
    l.Ant = ds->FieldByName("SALDOANTERIOR")->AsFloat();
    l.Deb = ds->FieldByName("DEBITO")->AsFloat();
    l.Cred = ds->FieldByName("CREDITO")->AsFloat();
    l.Mov = ds->FieldByName("MOVIMENTO")->AsFloat();
    l.Atual = ds->FieldByName("SALDOATUAL")->AsFloat();
    out.push_back(l);
  }
  return out;
}

// Runs the balance provider on the fixture's company 20 for February 2024 unless a pair says
// otherwise. The returned object must stay alive while its ClientDataSet is read.
std::unique_ptr<TnDMPowerParam> SaldosGer(const std::vector<std::pair<std::string, std::string>>& par) {
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoGerIndividual"));
  dm->Param("pCodigoEmpresa")->SetValue("20");
  dm->Param("pDataInicial")->SetValue("01/02/2024");
  dm->Param("pDataFinal")->SetValue("29/02/2024");
  // The pairs are applied after the defaults and before Executar, so a pair naming "pDataInicial"
  // or "pCodigoEmpresa" replaces the value set above. Pairs are applied in list order, so the
  // later of two with the same name wins.
  for (const auto& [n, v] : par) dm->Param(n)->SetValue(v);
  dm->Executar();
  return dm;
}

// A row as "centre|account|classif|ant|deb|cred|mov|atual" (null codes empty).
std::string Resumo(const TLinhaGer& l) {
  // Turns the -1 that stands for null into an empty field, so an account row starts with "|" and a
  // centre row has "||" after its code.
  auto cod = [](int64_t c) { return c < 0 ? std::string() : std::to_string(c); };
  return cod(l.Centro) + "|" + cod(l.Conta) + "|" + l.Classif + "|" + FormatFloat("0.00", l.Ant) + "|" +
         FormatFloat("0.00", l.Deb) + "|" + FormatFloat("0.00", l.Cred) + "|" + FormatFloat("0.00", l.Mov) + "|" +
         FormatFloat("0.00", l.Atual);
}

// With comEstab each line gets the branch code and "#" in front, as in "2#|4101|...". Without it,
// the company row and its branch rows could not be told apart in the text.
std::vector<std::string> Resumos(const std::vector<TLinhaGer>& v, bool comEstab = false) {
  std::vector<std::string> out;
  for (const TLinhaGer& l : v) out.push_back((comEstab ? std::to_string(l.Estab) + "#" : std::string()) + Resumo(l));
  return out;
}

// Runs each test once per engine, the parameter being the engine's name. Each test gets its own
// TBanco with a fresh schema and the same fixture, so the expected figures do not depend on test
// order.
class ProvedoresGer : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so Banco stays null and the test body does not run.
    // TearDown still runs, and resetting a null pointer does nothing.
    if (PularPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG not set";
    Banco = std::make_unique<TBanco>(GetParam());
    Banco->CriarEsquema();
    (**Banco).ExecuteScript(kFixtureGer);
    // The entry filter is not part of Banco, so a new database does not reset it. A filter left
    // over from elsewhere could change the sums the tests expect.
    Nctbsfuncoes_u::LimparFiltroLctoCtb();
  }
  void TearDown() override { Banco.reset(); }
  std::unique_ptr<TBanco> Banco;
};

// Accounts first, February: synthetic accounts with their subtree's sums,
// each analytic account followed by its centres, amounts signed by the
// account's group, the blank-line marks and the IDs in order.
TEST_P(ProvedoresGer, ContasPrimeiroConferidasAMao) {
  auto dm = SaldosGer({});
  auto v = LinhasGer(dm->ClientDataSet());
  // Amounts follow the nature of the account's group. In group 3, a credit group, a debit of 50 is
  // a movement of -50, so 500 - 50 = 450. In group 4, a debit group, 1100 + 500 = 1600. Account
  // 4100 sums 4101 and 4102 (200 + 300 = 500), and centres 2 and 3 make up the 1100 of 4101 (700 +
  // 400).
  EXPECT_EQ(Resumos(v), (std::vector<std::string>{
                            "|3000|3|500,00|50,00|0,00|-50,00|450,00",
                            "|3100|3.1|500,00|50,00|0,00|-50,00|450,00",
                            "|3101|3.1.01|500,00|50,00|0,00|-50,00|450,00",
                            "5|3101|2.01|500,00|50,00|0,00|-50,00|450,00",
                            "|4000|4|1100,00|500,00|0,00|500,00|1600,00",
                            "|4100|4.1|1100,00|500,00|0,00|500,00|1600,00",
                            "|4101|4.1.01|1100,00|200,00|0,00|200,00|1300,00",
                            "2|4101|1.01|700,00|0,00|0,00|0,00|700,00",
                            "3|4101|1.02|400,00|200,00|0,00|200,00|600,00",
                            "|4102|4.1.02|0,00|300,00|0,00|300,00|300,00",
                            "2|4102|1.01|0,00|300,00|0,00|300,00|300,00",
                        }));
  std::vector<int> brancos, ids;
  for (const TLinhaGer& l : v) brancos.push_back(l.Branco), ids.push_back(l.Id);
  // In this result, 2 marks an account row that comes after a centre row (4000 and 4102), and 1 an
  // analytic account that comes right after a synthetic one (3101 and 4101). Centre rows have 0.
  EXPECT_EQ(brancos, (std::vector<int>{0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 0}));
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], int(i) + 1);
  // Centre rows: the centre's description, the account's kind; the period's end.
  EXPECT_EQ(v[3].Descr, "Loja");
  // The centre row carries kind 2 because its account 3101 is analytic; the synthetic account 3000
  // in row 0 has kind 1.
  EXPECT_EQ(v[3].Tipo, 2);
  EXPECT_EQ(v[0].Tipo, 1);
  EXPECT_EQ(v[0].Data, "29/02/2024");
  // This parameter is an output: it is read after Executar, and "0" is expected when no invalid
  // quotation was used.
  EXPECT_EQ(dm->Param("pUsouValorCotacaoInvalida")->GetValue(), "0");
  // Exactly these fields, in this order.
  std::vector<std::string> campos;
  for (int i = 0; i < dm->ClientDataSet()->FieldCount(); ++i) campos.push_back(dm->ClientDataSet()->Fields(i)->FieldName());
  EXPECT_EQ(campos, (std::vector<std::string>{"LINHAEMBRANCO", "CODIGOCENTROCUSTO", "CONTACTB", "ID", "TIPOCONTA",
                                              "CLASSIFCONTA", "DESCRCONTA", "CODIGOESTAB", "DATASALDO", "SALDOANTERIOR",
                                              "DEBITO", "CREDITO", "MOVIMENTO", "SALDOATUAL"}));
}

// Synthetic centres among an account's centres, with their subtree's sums.
TEST_P(ProvedoresGer, ContasPrimeiroComCentrosSinteticos) {
  auto v = LinhasGer(SaldosGer({{"pListarCentroSint", "1"}})->ClientDataSet());
  std::vector<std::string> r = Resumos(v);
  // Synthetic centre 4 now stands between account 3101 and its centre 5. It has only that centre
  // below it here, so both rows show the same sums.
  EXPECT_EQ(std::vector<std::string>(r.begin() + 3, r.begin() + 5),
            (std::vector<std::string>{"4|3101|2|500,00|50,00|0,00|-50,00|450,00", "5|3101|2.01|500,00|50,00|0,00|-50,00|450,00"}));
  // The extra row for centre 4 moves the centres of 4101 from index 7 to index 8. Centre 1 sums
  // its two centres: 700 + 400 = 1100 before, 0 + 200 = 200 in the month, 700 + 600 = 1300 after.
  EXPECT_EQ(std::vector<std::string>(r.begin() + 8, r.begin() + 11),
            (std::vector<std::string>{"1|4101|1|1100,00|200,00|0,00|200,00|1300,00", "2|4101|1.01|700,00|0,00|0,00|0,00|700,00",
                                      "3|4101|1.02|400,00|200,00|0,00|200,00|600,00"}));
}

// Centres first: centre rows signed by the centre's group (group 1 by
// CFGCENTROCUSTO, group 2 by the centres' own credit nature), then their
// accounts with synthetic accounts summed within the centre.
TEST_P(ProvedoresGer, CentrosPrimeiro) {
  auto v = LinhasGer(SaldosGer({{"pTipoMesclarPlano", "1"}, {"pListarCentroSint", "1"}})->ClientDataSet());
  // Centre rows have an empty account. Centre 2 adds its accounts 4101 and 4102: 700 + 0 before, 0
  // + 300 in the month, 1000 after. Under centre 3, account 4100 shows 600 and not 1600, because a
  // synthetic account sums only within the centre it is listed under. Synthetic centres 1 and 4
  // appear as rows without accounts below them.
  EXPECT_EQ(Resumos(v), (std::vector<std::string>{
                            "1||1|1100,00|500,00|0,00|500,00|1600,00",
                            "2||1.01|700,00|300,00|0,00|300,00|1000,00",
                            "2|4000|4|700,00|300,00|0,00|300,00|1000,00",
                            "2|4100|4.1|700,00|300,00|0,00|300,00|1000,00",
                            "2|4101|4.1.01|700,00|0,00|0,00|0,00|700,00",
                            "2|4102|4.1.02|0,00|300,00|0,00|300,00|300,00",
                            "3||1.02|400,00|200,00|0,00|200,00|600,00",
                            "3|4000|4|400,00|200,00|0,00|200,00|600,00",
                            "3|4100|4.1|400,00|200,00|0,00|200,00|600,00",
                            "3|4101|4.1.01|400,00|200,00|0,00|200,00|600,00",
                            "4||2|500,00|50,00|0,00|-50,00|450,00",
                            "5||2.01|500,00|50,00|0,00|-50,00|450,00",
                            "5|3000|3|500,00|50,00|0,00|-50,00|450,00",
                            "5|3100|3.1|500,00|50,00|0,00|-50,00|450,00",
                            "5|3101|3.1.01|500,00|50,00|0,00|-50,00|450,00",
                        }));
  EXPECT_EQ(v[0].Tipo, 1);
  EXPECT_EQ(v[0].Descr, "Administração");
  // Without synthetic centres, and a synthetic centre as a title with its accounts.
  auto sem = Resumos(LinhasGer(SaldosGer({{"pTipoMesclarPlano", "1"}})->ClientDataSet()));
  // The 15 rows above less the two of the synthetic centres 1 and 4.
  EXPECT_EQ(sem.size(), 13u);
  EXPECT_EQ(sem[0], "2||1.01|700,00|300,00|0,00|300,00|1000,00");
  auto titulo = Resumos(LinhasGer(
      SaldosGer({{"pTipoMesclarPlano", "1"}, {"pListarCentroSint", "1"}, {"pListaCentroTitulo", "1"}})->ClientDataSet()));
  // As a title, centre 1 is followed by its own account tree. Account 4000 there joins centres 2
  // and 3: 700 + 400 = 1100 before and 1000 + 600 = 1600 after.
  EXPECT_EQ(titulo[1], "1|4000|4|1100,00|500,00|0,00|500,00|1600,00");
}

// Branch rows after each company row; the months and days of the period.
TEST_P(ProvedoresGer, FiliaisMesesEDias) {
  auto v = LinhasGer(SaldosGer({{"pRelacionarEstab", "1"}, {"pContaCtb", "4101"}})->ClientDataSet());
  std::vector<std::string> r = Resumos(v, true);
  // Finds the company row of account 4101; its branch rows are expected right behind it.
  std::size_t k = 0;
  while (k < v.size() && !(v[k].Conta == 4101 && v[k].Centro < 0)) ++k;
  // Guards the three-row slice below. If the search found nothing, k equals v.size() and the test
  // stops here instead of reading past the end.
  ASSERT_LE(k + 3, v.size());
  // Branch 0 is the company row, and the two branches add up to it: 1100 + 0 before, 0 + 200 in
  // the month, 1100 + 200 = 1300 after.
  EXPECT_EQ(std::vector<std::string>(r.begin() + long(k), r.begin() + long(k) + 3),
            (std::vector<std::string>{"0#|4101|4.1.01|1100,00|200,00|0,00|200,00|1300,00",
                                      "1#|4101|4.1.01|1100,00|0,00|0,00|0,00|1100,00",
                                      "2#|4101|4.1.01|0,00|200,00|0,00|200,00|200,00"}));
  // A branch row repeats the ID of its company row, so with "pRelacionarEstab" the ID no longer
  // identifies a single row.
  EXPECT_EQ(v[k].Id, v[k + 1].Id);
  auto m = LinhasGer(SaldosGer({{"pDataInicial", "01/01/2024"}, {"pTipoAgruparData", "2"}, {"pContaCtb", "4101"},
                                {"pCodigoCentroCusto", "3"}})
                         ->ClientDataSet());
  std::vector<std::string> meses;
  for (const TLinhaGer& l : m) meses.push_back(l.Data + "#" + Resumo(l));
  // The months are listed within each account or centre, not the whole tree once per month. Each
  // month's closing balance opens the next: 0 + 400 = 400 for January, then 400 + 200 = 600. A
  // month is dated by its first day, whereas the ungrouped result carries the last day of the
  // period.
  EXPECT_EQ(meses, (std::vector<std::string>{
                       "01/01/2024#|4000|4|0,00|400,00|0,00|400,00|400,00",
                       "01/02/2024#|4000|4|400,00|200,00|0,00|200,00|600,00",
                       "01/01/2024#|4100|4.1|0,00|400,00|0,00|400,00|400,00",
                       "01/02/2024#|4100|4.1|400,00|200,00|0,00|200,00|600,00",
                       "01/01/2024#|4101|4.1.01|0,00|400,00|0,00|400,00|400,00",
                       "01/02/2024#|4101|4.1.01|400,00|200,00|0,00|200,00|600,00",
                       "01/01/2024#3|4101|1.02|0,00|400,00|0,00|400,00|400,00",
                       "01/02/2024#3|4101|1.02|400,00|200,00|0,00|200,00|600,00",
                   }));
  auto d = LinhasGer(SaldosGer({{"pTipoAgruparData", "1"}, {"pContaCtb", "4102"}})->ClientDataSet());
  ASSERT_FALSE(d.empty());
  // Grouped by day, the last row is dated by the day of the movement and not by the period's end,
  // so no rows follow for the quiet days after 5 February.
  EXPECT_EQ(d.back().Data, "05/02/2024");
  EXPECT_EQ(Resumo(d.back()), "2|4102|1.01|0,00|300,00|0,00|300,00|300,00");
}

// A synthetic code in the account list stands for the accounts under it; a
// list "3101;4102;" as PLESPECCENCUS gives it; one blank is no filter.
TEST_P(ProvedoresGer, SelecaoDeContasECentros) {
  auto sint = Resumos(LinhasGer(SaldosGer({{"pContaCtb", "4100"}})->ClientDataSet()));
  // Accounts 4000, 4100, 4101 and 4102 with their three centre rows. The parent 4000 is listed
  // although the filter names 4100.
  EXPECT_EQ(sint.size(), 7u);
  EXPECT_EQ(sint[0], "|4000|4|1100,00|500,00|0,00|500,00|1600,00");
  auto lista = LinhasGer(SaldosGer({{"pContaCtb", "3101;4102;"}})->ClientDataSet());
  std::set<int64_t> contas;
  for (const TLinhaGer& l : lista) contas.insert(l.Conta);
  // Account 4101 is absent while the parents of both chosen accounts remain. The separator after
  // the last code adds nothing to the selection.
  EXPECT_EQ(contas, (std::set<int64_t>{3000, 3100, 3101, 4000, 4100, 4102}));
  auto branco = LinhasGer(SaldosGer({{"pContaCtb", " "}, {"pCodigoCentroCusto", " "}, {"pCodigoEstab", " "}})->ClientDataSet());
  // The same 11 rows as the run without filters.
  EXPECT_EQ(branco.size(), 11u);
  // A synthetic centre stands for its centres; the classification roots.
  auto centro = Resumos(LinhasGer(SaldosGer({{"pCodigoCentroCusto", "1"}})->ClientDataSet()));
  EXPECT_EQ(centro[0], "|4000|4|1100,00|500,00|0,00|500,00|1600,00");
  EXPECT_EQ(centro.size(), 7u);
  // Classification 1.02 leaves accounts 4000, 4100 and 4101 with centre 3. Root 3 on the next line
  // leaves 3000, 3100 and 3101 with centre 5.
  EXPECT_EQ(Resumos(LinhasGer(SaldosGer({{"pClassifCentroCusto", "1.02"}})->ClientDataSet())).size(), 4u);
  EXPECT_EQ(Resumos(LinhasGer(SaldosGer({{"pClassifContaCtb", "3"}})->ClientDataSet())).size(), 4u);
  // Accounts under control without parts, and every synthetic account.
  auto semRateio = Resumos(LinhasGer(SaldosGer({{"pDataInicial", "01/01/2025"}, {"pDataFinal", "31/01/2025"},
                                                {"pContaCtb", "4102"}, {"pListarContasMovimentoZero", "0"}})
                                         ->ClientDataSet()));
  // The rows are 4000, 4100, 4102 and centre 2, so hiding accounts without movement does not hide
  // one that carries a balance.
  EXPECT_EQ(semRateio.size(), 4u);  // 4102 still has its balance
  auto vazia = Resumos(LinhasGer(SaldosGer({{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/01/2023"},
                                            {"pListaContaSemRateio", "1"}})
                                     ->ClientDataSet()));
  // The accounts under control come with zero amounts, and neither their synthetic parents nor any
  // centre row is added for them.
  EXPECT_EQ(vazia, (std::vector<std::string>{"|3101|3.1.01|0,00|0,00|0,00|0,00|0,00", "|4101|4.1.01|0,00|0,00|0,00|0,00|0,00",
                                             "|4102|4.1.02|0,00|0,00|0,00|0,00|0,00"}));
  auto sintAll = LinhasGer(
      SaldosGer({{"pDataInicial", "01/01/2023"}, {"pDataFinal", "31/01/2023"}, {"pListarSinteticasSemAnaliticas", "1"}})
          ->ClientDataSet());
  EXPECT_EQ(sintAll.size(), 5u);  // 1, 3, 3.1, 4, 4.1
}

// The origin filter reaches the parts through their entries (previous
// balance and movement alike); opening balances count as "SI".
TEST_P(ProvedoresGer, FiltroDeOrigemEFilial) {
  auto fp = Resumos(LinhasGer(SaldosGer({{"pFiltroOrigemLcto", "FP"}})->ClientDataSet()));
  // The filter also applies to the previous balance: the 400 that centre 3 brought from January
  // has another origin and drops out, leaving 0 + 200 = 200. The synthetic rows are summed from
  // the filtered parts.
  EXPECT_EQ(fp, (std::vector<std::string>{"|4000|4|0,00|200,00|0,00|200,00|200,00", "|4100|4.1|0,00|200,00|0,00|200,00|200,00",
                                          "|4101|4.1.01|0,00|200,00|0,00|200,00|200,00",
                                          "3|4101|1.02|0,00|200,00|0,00|200,00|200,00"}));
  auto si = Resumos(LinhasGer(SaldosGer({{"pFiltroOrigemLcto", "SI"}, {"pContaCtb", "4101"}})->ClientDataSet()));
  // Of the 700 that centre 2 brings forward on account 4101, just 100 comes from the opening
  // balance.
  EXPECT_EQ(si.back(), "2|4101|1.01|100,00|0,00|0,00|0,00|100,00");
  auto filial2 = Resumos(LinhasGer(SaldosGer({{"pCodigoEstab", "2"}, {"pContaCtb", "4101"}})->ClientDataSet()));
  // Matches the branch 2 row in FiliaisMesesEDias: nothing brought forward, 200 in the month.
  EXPECT_EQ(filial2.back(), "3|4101|1.02|0,00|200,00|0,00|200,00|200,00");
  // The whole helper is inside the check, so the error may come from setting the parameter or from
  // running the provider.
  EXPECT_THROW(SaldosGer({{"pContaCtb", "x"}}), Exception);
  EXPECT_THROW(SaldosGer({{"pCodigoEmpresa", ""}}), Exception);
}

// The result table is one object across runs; a company without parts
// gives none.
TEST_P(ProvedoresGer, IdentidadeEEmpresaSemMovimento) {
  // Built by hand because SaldosGer makes a new provider on each call, while this test needs two
  // runs of one object.
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoGerIndividual"));
  // Taken before the first run, so the checks below show that a caller may bind to the dataset
  // early and keep the pointer across runs.
  TnClientDataSet* ds = dm->ClientDataSet();
  dm->Param("pCodigoEmpresa")->SetValue("20");
  dm->Executar();
  EXPECT_EQ(dm->ClientDataSet(), ds);
  EXPECT_GT(ds->RecordCount(), 0);
  dm->Param("pCodigoEmpresa")->SetValue("21");
  dm->Executar();
  EXPECT_EQ(dm->ClientDataSet(), ds);
  // The second run must also clear the rows of the first one, not just add none.
  EXPECT_EQ(ds->RecordCount(), 0);
}

// ---- the ledger rows ------------------------------------------------------------------

std::vector<std::string> LinhasRazao(const std::vector<std::pair<std::string, std::string>>& par) {
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPConsultaRazaoGer"));
  dm->Param("pCodigoempresa")->SetValue("20");
  dm->Param("pDataInicial")->SetValue("01/02/2024");
  dm->Param("pDataFinal")->SetValue("29/02/2024");
  // Overrides come after the defaults, as in SaldosGer. This provider's company parameter is set
  // as "pCodigoempresa", with a small "e".
  for (const auto& [n, v] : par) dm->Param(n)->SetValue(v);
  dm->Executar();
  std::vector<std::string> out;
  TnClientDataSet* ds = dm->ClientDataSet();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    auto f = [&](const char* n) { return ds->FieldByName(n)->AsString(); };
    // Ordem gives the kind of row: 1 a group heading, 2 a sub-group heading, 3 a previous balance,
    // anything else a part. Each kind prints just the columns that matter for it. Parts start with
    // "L", and a balance row ends with its Sequencia, which is expected to be empty.
    const std::string ordem = f("Ordem");
    if (ordem == "1" || ordem == "2") out.push_back(ordem + "|" + f("Historico"));
    else if (ordem == "3")
      out.push_back("3|" + f("Data") + "|" + f("ContaCtb") + "|" + f("CodigoCentroCusto") + "|" + f("ValorLctoCtb") + "|" +
                    f("NaturezaLctoGer") + "|" + f("Saldo") + "|" + f("Sequencia"));
    else
      out.push_back("L|" + f("Sequencia") + "|" + f("Data") + "|" + f("ContaCtb") + "|" + f("CodigoCentroCusto") + "|" +
                    f("ValorLctoGer") + "|" + f("ValorLctoCtb") + "|" + f("NaturezaLctoGer") + "|" + f("Filial") + "|" +
                    f("CodigoEstab") + "|" + f("Historico") + "|" + f("Saldo"));
  }
  return out;
}

// The stream of one company: group heading and previous balance, sub-group
// heading and previous balance, the parts with the group's running balance,
// which ends on the management balance of the group.
TEST_P(ProvedoresGer, LinhasDoRazaoGerencial) {
  // Previous balances are dated the day before the period, with nature -1 for credit and 1 for
  // debit. The balance on a part is the group's, not the sub-group's: the 200 under centre 3 shows
  // 1.300,00D, which is 1100 + 200, and not that centre's 600. Account 3101 goes from 500 credit
  // to 450 credit after a debit of 50. Centre 2 of account 4101 is listed with its balance
  // although it has no part in February.
  EXPECT_EQ(LinhasRazao({}), (std::vector<std::string>{
                                 "1|Conta: 3101 - 3.1.01   Vendas",
                                 "3|31/01/2024|3101||500|-1|500,00C|",
                                 "2|Centro de Custo: 5 - 2.01   Loja",
                                 "3|31/01/2024|3101|5|500|-1|500,00C|",
                                 "L|4|15/02/2024|3101|5|50|50|1|FILIAL|2|Venda devolução NF 1|450,00C",
                                 "1|Conta: 4101 - 4.1.01   Salários",
                                 "3|31/01/2024|4101||1100|1|1.100,00D|",
                                 "2|Centro de Custo: 2 - 1.01   Financeiro",
                                 "3|31/01/2024|4101|2|700|1|700,00D|",
                                 "2|Centro de Custo: 3 - 1.02   Pessoal",
                                 "3|31/01/2024|4101|3|400|1|400,00D|",
                                 "L|5|20/02/2024|4101|3|200|200|1|FILIAL|2|Folha complemento|1.300,00D",
                                 "1|Conta: 4102 - 4.1.02   Aluguel",
                                 "3|31/01/2024|4102||0|1|0,00D|",
                                 "2|Centro de Custo: 2 - 1.01   Financeiro",
                                 "3|31/01/2024|4102|2|0|1|0,00D|",
                                 "L|3|05/02/2024|4102|2|300|300|1|MATRIZ|1|Aluguel fevereiro|300,00D",
                             }));
  // Centres first: a centre group's balance by the centre's nature, its
  // accounts' by theirs; sub-groups by description.
  auto c = LinhasRazao({{"pTipoMesclarPlano", "1"}, {"pOrdem", "3"}});
  ASSERT_GE(c.size(), 6u);
  EXPECT_EQ(c[0], "1|Centro de Custo: 2 - 1.01   Financeiro");
  // The account column is empty because the balance is the centre's: 700 from account 4101 and 0
  // from 4102.
  EXPECT_EQ(c[1], "3|31/01/2024||2|700|1|700,00D|");
  EXPECT_EQ(c[2], "2|Conta: 4102 - 4.1.02   Aluguel");  // "Aluguel" before "Salários"
  EXPECT_EQ(c.back(), "L|4|15/02/2024|3101|5|50|50|1|FILIAL|2|Venda devolução NF 1|450,00C");
  // Listing filters select parts, not balances.
  auto f = LinhasRazao({{"pComplementoHist", "DEVOLU"}});
  int partes = 0;
  // A line's first character is its kind, so counting "L" leaves out headings and balances. The
  // upper-case filter text is expected to find "devolução" in lower case.
  for (const std::string& l : f) partes += l[0] == 'L';
  EXPECT_EQ(partes, 1);
  // The previous balance is still the full 500 although the filter hides other parts of the
  // ledger.
  EXPECT_EQ(f[1], "3|31/01/2024|3101||500|-1|500,00C|");
  EXPECT_THROW(LinhasRazao({{"pOrdem", "7"}}), Exception);
}

// Expands each TEST_P above into one test per engine. The engine's name becomes the test's suffix,
// so it may contain only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Engines, ProvedoresGer, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// ---- the demo ledger ----------------------------------------------------------------

class ProvedoresGerDemo : public ::testing::Test {
protected:
  // Generates the demo database once for the suite, since 6000 entries are costly to build per
  // test. Tests share the file, so they should only read it. The fixed seed belongs to the
  // expectations below.
  static void SetUpTestSuite() {
    Dir = new TempDir();
    TDemoOptions o;
    o.Companies = 3;
    o.Entries = 6000;
    o.Seed = 7;
    GenerateDemoDatabase(*Dir / "demo.sqlite", o);
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override {
    Conn = OpenConnection(*Dir / "demo.sqlite");
    // The global connection is a plain pointer; Conn keeps the ownership.
    nDMConexao::SetConnection(Conn.get());
    Nctbsfuncoes_u::LimparFiltroLctoCtb();
  }
  void TearDown() override {
    // Detach first, then destroy: in the other order the global pointer would briefly refer to a
    // deleted connection.
    nDMConexao::SetConnection(nullptr);
    Conn.reset();
  }
  static TempDir* Dir;
  std::unique_ptr<TnConnection> Conn;
};
TempDir* ProvedoresGerDemo::Dir = nullptr;

// 2024: every account under cost-centre control is fully apportioned (but the
// accounts of the demo's deliberate apportionment faults), so its management
// row equals the accounting provider's, and its centres add up to it.
TEST_F(ProvedoresGerDemo, ContasRateadasIguaisAoContabil) {
  const std::string ano = std::to_string(kDemoFirstYear + 1);
  for (int empresa : {1, 3}) {
    std::unique_ptr<TnDMPowerParam> ger(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoGerIndividual"));
    std::unique_ptr<TnDMPowerParam> ctb(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
    // Both providers get the same company and year, otherwise their rows could not be compared.
    for (TnDMPowerParam* dm : {ger.get(), ctb.get()}) {
      dm->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
      dm->Param("pDataInicial")->SetValue("01/01/" + ano);
      dm->Param("pDataFinal")->SetValue("31/12/" + ano);
      dm->Executar();
    }
    // Debit, credit and closing balance of the accounting provider by account, in the order the
    // checks below index them.
    std::map<int64_t, std::array<double, 3>> contabil;
    TnClientDataSet* c = ctb->ClientDataSet();
    for (c->First(); !c->Eof(); c->Next())
      contabil[c->FieldByName("CONTACTB")->AsLargeInt()] = {c->FieldByName("DEBITO")->AsFloat(), c->FieldByName("CREDITO")->AsFloat(),
                                                            c->FieldByName("SALDOATUAL")->AsFloat()};
    auto controladas = Nutildb::Query("select CONTACTB from PLESPECCENCUS where CODIGOEMPRESA = :e", Variant(empresa));
    std::set<int64_t> ctl;
    for (controladas->First(); !controladas->Eof(); controladas->Next()) ctl.insert(controladas->Fields(0)->AsLargeInt());
    // The accounts of a side whose parts do not add up to its entry.
    auto faltas = Nutildb::Query(
        "select distinct S.CONTA from LCTOCTB L join (select CODIGOEMPRESA E, CHAVELCTOCTB K, CONTACTBDEB CONTA, 1 NATUR "
        "from LCTOCTB union all select CODIGOEMPRESA, CHAVELCTOCTB, CONTACTBCRED, -1 from LCTOCTB) S on S.E = "
        "L.CODIGOEMPRESA and S.K = L.CHAVELCTOCTB join PLESPECCENCUS P on P.CODIGOEMPRESA = L.CODIGOEMPRESA and "
        "P.CONTACTB = S.CONTA where L.CODIGOEMPRESA = :e and abs(L.VALORLCTOCTB - coalesce((select sum(G.VALORLCTOGER) "
        "from LCTOGER G where G.CODIGOEMPRESA = L.CODIGOEMPRESA and G.CHAVELCTOCTB = L.CHAVELCTOCTB and G.CONTACTB = "
        "S.CONTA and G.NATURLCTOCTB = S.NATUR), 0)) > 0.001",
        Variant(empresa));
    // The query splits each entry into a debit side (1) and a credit side (-1) and compares its
    // value with the sum of the parts having the same key, account and side. An entry of 100 with
    // parts of 60 and 30 puts its account in this set; coalesce makes an entry without parts count
    // as 0. It has no date limit, so a fault in another year also excludes the account, as that
    // could affect the balance.
    std::set<int64_t> comFalta;
    for (faltas->First(); !faltas->Eof(); faltas->Next()) comFalta.insert(faltas->Fields(0)->AsLargeInt());
    // Only the company with the deliberate faults may have such accounts; a shortfall elsewhere
    // means the demo data broke the premise of this test.
    if (empresa != kApportionFaultCompany) {
      EXPECT_TRUE(comFalta.empty()) << empresa;
    }
    auto v = LinhasGer(ger->ClientDataSet());
    int conferidas = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const TLinhaGer& l = v[i];
      // Leaves analytic account rows without faults. Centre rows are added up below, and a
      // synthetic row could include a faulty account in its sum.
      if (l.Centro >= 0 || l.Tipo != 2 || comFalta.count(l.Conta)) continue;
      ASSERT_TRUE(ctl.count(l.Conta)) << l.Conta;
      // at() throws when the accounting result lacks the account, so a missing row fails the test
      // instead of comparing with zeros.
      const auto& e = contabil.at(l.Conta);
      // Half a cent of tolerance absorbs floating-point noise but not a difference of one cent.
      EXPECT_NEAR(l.Deb, e[0], 0.005) << empresa << " " << l.Classif;
      EXPECT_NEAR(l.Cred, e[1], 0.005) << empresa << " " << l.Classif;
      EXPECT_NEAR(l.Atual, e[2], 0.005) << empresa << " " << l.Classif;
      double deb = 0, cred = 0, atual = 0;
      // Relies on the centres following their account directly, and stops at the next row without
      // a centre. Synthetic centres are not requested in this run; they would be counted twice
      // here.
      for (std::size_t j = i + 1; j < v.size() && v[j].Centro >= 0; ++j) deb += v[j].Deb, cred += v[j].Cred, atual += v[j].Atual;
      EXPECT_NEAR(deb, l.Deb, 0.005);
      EXPECT_NEAR(cred, l.Cred, 0.005);
      EXPECT_NEAR(atual, l.Atual, 0.005);
      ++conferidas;
    }
    // Keeps the test from passing because the filter above skipped nearly everything: at least six
    // accounts must have been compared.
    EXPECT_GT(conferidas, 5) << empresa;
  }
}

}  // namespace

// ---- a journal's parts, a block at a time -------------------------------------------

class RazaoGerDemo : public TSuiteComDemo<RazaoGerDemo, 4, 20000, ::testing::Test> {};

// With "pSomentePartes" the ledger provider gives a journal its parts alone,
// a block at a time (its result never holds more than a block): every part
// of the company's ledger rows, with the same columns (but the group's
// running balance, which a journal does not print), in the order the
// journal prints them (group, day, branch, the other dimension, then the
// ledger's own order); per branch, the branch first. Company 1's parts of
// two years fill more than one block.
TEST_F(RazaoGerDemo, PartesDoDiarioEmBlocos) {
  TConexaoAtual conn(Db);
  Nctbsfuncoes_u::LimparFiltroLctoCtb();
  // One part with its sort keys beside its printed columns. Grupo is the account or the centre,
  // whichever leads the listing, and Outra is the other one.
  struct TParte {
    int64_t Grupo, Outra;
    int Estab;  // -1 none
    double Data;
    std::string Colunas;
  };
  auto parte = [](TnClientDataSet* ds, bool contas) {
    std::string colunas;
    // Joins the columns in dataset order, names aside, so a change in column order or count also
    // shows up as a difference. Saldo is left out because the journal does not give it.
    for (int i = 0; i < ds->FieldCount(); ++i)
      if (ds->Fields(i)->FieldName() != "Saldo") colunas += ds->Fields(i)->AsString() + "|";
    const int64_t conta = ds->FieldByName("ContaCtb")->AsLargeInt(), centro = ds->FieldByName("CodigoCentroCusto")->AsLargeInt();
    TField* estab = ds->FieldByName("CodigoEstab");
    return TParte{contas ? conta : centro, contas ? centro : conta, estab->IsNull() ? -1 : estab->AsInteger(),
                  ds->FieldByName("Data")->AsDateTime(), colunas};
  };
  // Accounts first; centres first, per branch.
  for (const auto& [contas, filialPrimeiro] : {std::pair(true, false), std::pair(false, true)}) {
    SCOPED_TRACE(std::string(contas ? "contas" : "centros") + (filialPrimeiro ? ", por filial" : ""));
    // Both runs differ in "pSomentePartes" alone, so the full ledger can serve as the expected
    // result for the block reading.
    auto provedor = [&](bool somentePartes) {
      std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPConsultaRazaoGer"));
      dm->Param("pCodigoempresa")->SetValue("1");
      dm->Param("pDataInicial")->SetValue("01/01/" + std::to_string(kDemoFirstYear));
      dm->Param("pDataFinal")->SetValue("31/12/" + std::to_string(kDemoFirstYear + 1));
      dm->Param("pTipoMesclarPlano")->SetValue(contas ? "2" : "1");
      dm->Param("pSomentePartes")->SetValue(somentePartes ? "1" : "0");
      dm->Param("pFilialPrimeiro")->SetValue(filialPrimeiro ? "1" : "0");
      dm->Executar();
      return dm;
    };
    // The ledger's rows, its parts in the journal's order.
    auto razao = provedor(false);
    std::vector<TParte> esperadas;
    TnClientDataSet* r = razao->ClientDataSet();
    // Headings and balance rows have a blank Sequencia, so this keeps the parts.
    for (r->First(); !r->Eof(); r->Next())
      if (!Trim(r->FieldByName("Sequencia")->AsString()).empty()) esperadas.push_back(parte(r, contas));
    // The sort must be stable: parts with equal keys stay in the ledger's own order, which is the
    // last criterion of the journal. A plain std::sort could swap them and cause false
    // differences.
    std::stable_sort(esperadas.begin(), esperadas.end(), [&](const TParte& a, const TParte& b) {
      // Used when the branch leads. For equal branches the comparison below decides, and Estab has
      // no effect there. A part without a branch has -1 and sorts first.
      if (filialPrimeiro && a.Estab != b.Estab) return a.Estab < b.Estab;
      return std::tie(a.Grupo, a.Data, a.Estab, a.Outra) < std::tie(b.Grupo, b.Data, b.Estab, b.Outra);
    });
    auto diario = provedor(true);
    TnClientDataSet* d = diario->ClientDataSet();
    int maiorBloco = 0;
    std::vector<std::string> lidas;
    // ProximaParte replaces Next because the dataset holds one block at a time: Next would end at
    // the last row of the block, while this call goes on to the next one. The cast is needed as
    // the factory returns the base type.
    for (d->First(); !d->Eof(); static_cast<TnCtbDPConsultaRazaoGer*>(diario.get())->ProximaParte()) {
      // Measured at each part, so the size of every block read is seen, not just the last.
      maiorBloco = std::max(maiorBloco, d->RecordCount());
      lidas.push_back(parte(d, contas).Colunas);
    }
    std::vector<std::string> esperadasColunas;
    for (const TParte& p : esperadas) esperadasColunas.push_back(p.Colunas);
    // Without more parts than one block holds, the loop would never cross a block boundary and the
    // comparison would prove little.
    ASSERT_GT(esperadas.size(), std::size_t(Nutildb::TnLeituraEmBlocos::kLinhasBloco));
    EXPECT_EQ(lidas, esperadasColunas);
    EXPECT_LE(maiorBloco, Nutildb::TnLeituraEmBlocos::kLinhasBloco);
  }
}
