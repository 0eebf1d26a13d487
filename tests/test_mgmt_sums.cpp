// The management parts written by any means reach every management report
// at once: the stored monthly sums (SALDOGERMENSAL) follow plain SQL writes
// to LCTOGER and LCTOCTB on both engines, the reports read them, and every
// report prints what it prints from the parts alone.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "db/demo_generator.h"
#include "db/stored_sums.h"
#include "host/core/rtl.h"
#include "tests/mgmt_sums_check.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

int64_t Centavos(double v) { return std::llround(v * 100.0); }

bool SemPostgres(const std::string& engine) { return engine == "postgresql" && !PgSchema::Available(); }

int64_t Inteiro(TnConnection& c, const std::string& sql) { return ValorInteiro(c, sql); }

std::string Iso(const std::string& br) { return br.substr(6, 4) + "-" + br.substr(3, 2) + "-" + br.substr(0, 2); }

// Per (account, centre): the balance before `ini` (debit positive) and the
// debits and credits from `ini` to `fim`, in cents, from the parts alone.
struct TSomaGer {
  int64_t Anterior = 0, Debito = 0, Credito = 0;
};
std::map<std::pair<int64_t, int64_t>, TSomaGer> SomasDasPartes(TnConnection& c, int empresa, const std::string& ini,
                                                               const std::string& fim) {
  std::map<std::pair<int64_t, int64_t>, TSomaGer> out;
  auto ds = c.Query("select CONTACTB, CODIGOCENTROCUSTO, case when DATALCTOCTB < '" + ini + "' then 0 else 1 end, "
                    "sum(case when NATURLCTOCTB = 1 then VALORLCTOGER else 0 end), "
                    "sum(case when NATURLCTOCTB = 1 then 0 else VALORLCTOGER end) from LCTOGER where CODIGOEMPRESA = " +
                        std::to_string(empresa) + " and DATALCTOCTB <= '" + fim + "' group by 1, 2, 3",
                    Variant());
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TSomaGer& s = out[{ds->Fields(0)->AsLargeInt(), ds->Fields(1)->AsLargeInt()}];
    const int64_t d = Centavos(ds->Fields(3)->AsFloat()), k = Centavos(ds->Fields(4)->AsFloat());
    if (ds->Fields(2)->AsInteger() == 0) {
      s.Anterior += d - k;
    } else {
      s.Debito += d;
      s.Credito += k;
    }
  }
  return out;
}

// The trial balance by account and cost centre against the parts: every
// analytic centre line of an account has the parts' debits and credits of
// the period and, in absolute value, their balance before it. With a
// selection of accounts and centres (`contasSel`, `centrosSel`, given as the
// parameters in `selecao`), only their lines print.
void ConferirContaCentro(TnConnection& c, const std::string& uri, const std::string& ini, const std::string& fim,
                         const std::string& caso, const TParams& selecao = {}, const std::set<int64_t>& contasSel = {},
                         const std::set<int64_t>& centrosSel = {}) {
  TPrintResult r = PrintModule("nRptTrialBalanceAccountCostCenterMgmt", uri,
                               MesclarParams({{"pCodigoEmpresa", "1"},
                                              {"pDataInicial", ini},
                                              {"pDataFinal", fim},
                                              {"pImpSaldoZero", "1"},
                                              {"pImpCampo", "12"}},
                                             selecao));
  ASSERT_TRUE(r.Export) << caso;
  std::map<int64_t, bool> analitico;
  auto centros = c.Query("select CODIGOCENTROCUSTO, TIPOCENTROCUSTO from CENTROCUSTO where CODIGOEMPRESA = 1", Variant());
  for (centros->First(); !centros->Eof(); centros->Next())
    analitico[centros->Fields(0)->AsLargeInt()] = centros->Fields(1)->AsInteger() == 2;
  const auto esperado = SomasDasPartes(c, 1, Iso(ini), Iso(fim));
  int conferidas = 0;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) {
    if (r.Export->FieldByName("CENTROCUSTO")->IsNull()) continue;
    const int64_t centro = r.Export->FieldByName("CENTROCUSTO")->AsLargeInt();
    if (!analitico[centro]) continue;
    const int64_t conta = r.Export->FieldByName("CONTACONTABIL")->AsLargeInt();
    auto it = esperado.find({conta, centro});
    const TSomaGer s = it == esperado.end() ? TSomaGer() : it->second;
    const std::string onde = caso + ", conta " + std::to_string(conta) + ", centro " + std::to_string(centro);
    if (!contasSel.empty()) {
      EXPECT_TRUE(contasSel.count(conta)) << onde << ": outside the selection";
    }
    if (!centrosSel.empty()) {
      EXPECT_TRUE(centrosSel.count(centro)) << onde << ": outside the selection";
    }
    EXPECT_EQ(CentavosTexto(r.Export->FieldByName("DEBITO")->AsString()), s.Debito) << onde;
    EXPECT_EQ(CentavosTexto(r.Export->FieldByName("CREDITO")->AsString()), s.Credito) << onde;
    EXPECT_EQ(std::llabs(CentavosTexto(r.Export->FieldByName("SALDOANTERIOR")->AsString())), std::llabs(s.Anterior))
        << onde;
    ++conferidas;
  }
  EXPECT_GT(conferidas, selecao.empty() ? 10 : 1) << caso;
}

// The management reports and the options that lead them along each way of
// reading: whole months, months cut at either end or inside one month,
// months and days kept apart, branches apart and filtered.
struct TCasoGer {
  const char* Modulo;
  TParams Params;
};
std::vector<TCasoGer> CasosGer() {
  const TParams ano = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}};
  const TParams cortado = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "15/03/2024"}, {"pDataFinal", "20/09/2024"}};
  const TParams dentro = {{"pCodigoEmpresa", "1"}, {"pDataInicial", "10/02/2024"}, {"pDataFinal", "25/02/2024"}};
  return {
      {"nRptCostCenterTrackingByAccount", ano},
      {"nRptCostCenterTrackingByAccount", MesclarParams(cortado, {{"pListar", "4"}})},
      {"nRptTrialBalanceCostCenterChartMgmt", MesclarParams(ano, {{"pTotalizarCentroCusto", "1"}})},
      {"nRptTrialBalanceCostCenterChartMgmt", cortado},
      {"nRptTrialBalanceAccountCostCenterMgmt", cortado},
      {"nRptTrialBalanceAccountCostCenterMgmt", dentro},
      {"nRptTrialBalanceCostCenterAccountMgmt", MesclarParams(cortado, {{"pImpSaldoZero", "0"}})},
      {"nRptBalancesMgmt", MesclarParams(ano, {{"pEstrutura", "2"}})},
      {"nRptBalancesMgmt", MesclarParams(cortado, {{"pTipoCons", "2"}, {"pRelacionarFiliais", "1"}})},
      {"nRptBalancesMgmt", MesclarParams(cortado, {{"pTipoCons", "1"}, {"pCodigoEstab", "2"}})},
      {"nRptBalancesMgmt", MesclarParams(dentro, {{"pRelacionarFiliais", "1"}, {"pCodigoEstab", "1-2"}})},
  };
}

// Prints every case, with the monthly sums and with the reports left to the
// parts alone (the table renamed away for the run).
void ConferirContraPartes(TnConnection& c, const std::string& uri, const std::string& caso) {
  std::vector<std::vector<std::string>> comSomas;
  for (const TCasoGer& k : CasosGer()) comSomas.push_back(Textos(PrintModule(k.Modulo, uri, k.Params).Log));
  c.Execute("alter table SALDOGERMENSAL rename to SALDOGERMENSAL_FORA", Variant());
  std::size_t i = 0;
  for (const TCasoGer& k : CasosGer()) {
    const std::vector<std::string> soPartes = Textos(PrintModule(k.Modulo, uri, k.Params).Log);
    EXPECT_GT(soPartes.size(), 20u) << caso << ": " << k.Modulo << " #" << i;
    EXPECT_EQ(comSomas[i], soPartes) << caso << ": " << k.Modulo << " #" << i;
    ++i;
  }
  c.Execute("alter table SALDOGERMENSAL_FORA rename to SALDOGERMENSAL", Variant());
}

class SomasGerenciais : public ::testing::TestWithParam<std::string> {};

// Plain SQL writes as another application makes them: a part inside a month
// already summed, a part moved to another centre, account, nature, amount
// and month, a part moved to another entry, a part deleted, an entry moved
// to another branch, an entry deleted (its parts left without one), a part
// written before its entry, a part of no amount, and an insert and delete
// in one transaction (the entry left without a branch is refused by every
// print until it has one). Afterwards the stored rows are the sums of the parts,
// and every management report prints what it prints from the parts alone,
// with the parts' figures.
TEST_P(SomasGerenciais, SeguemEscritasEmSQLSimples) {
  if (SemPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG not set";
  TempDir dir;
  std::unique_ptr<PgSchema> pg;
  std::string uri = dir / "demo.sqlite";
  if (GetParam() == "postgresql") {
    pg = std::make_unique<PgSchema>("nrwsomasger");
    uri = pg->Uri();
  }
  TDemoOptions o;
  o.Companies = 2;
  o.Entries = 3000;
  o.Seed = 7;
  GenerateDemoDatabase(uri, o);
  auto c = OpenConnection(uri);
  ASSERT_GT(Inteiro(*c, "select count(*) from SALDOGERMENSAL"), 100);
  ASSERT_EQ(DiferencasSomasGer(*c), 0);

  auto parte = [&](const std::string& cond) {
    return Inteiro(*c, "select min(CHAVELCTOCTB * 100 + SEQLCTOGER) from LCTOGER where CODIGOEMPRESA = 1 and " + cond);
  };
  const int64_t marco = parte("DATALCTOCTB >= '2024-03-01'"), maio = parte("DATALCTOCTB >= '2024-05-01'"),
                junho = parte("DATALCTOCTB >= '2024-06-01'"), agosto = parte("DATALCTOCTB >= '2024-08-01'");
  ASSERT_GT(agosto, junho);
  const std::string conta = std::to_string(Inteiro(*c, "select min(CONTACTB) from LCTOGER where CODIGOEMPRESA = 1"));
  const std::string outraConta =
      std::to_string(Inteiro(*c, "select max(CONTACTB) from LCTOGER where CODIGOEMPRESA = 1"));
  const std::string centro = std::to_string(
      Inteiro(*c, "select min(CODIGOCENTROCUSTO) from LCTOGER where CODIGOEMPRESA = 1 and CONTACTB = " + conta));
  const std::string outroCentro = std::to_string(
      Inteiro(*c, "select max(CODIGOCENTROCUSTO) from LCTOGER where CODIGOEMPRESA = 1 and CONTACTB = " + outraConta));
  auto chave = [](int64_t p) { return std::to_string(p / 100); };
  auto daParte = [&](int64_t p) {
    return " where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + std::to_string(p / 100) + " and SEQLCTOGER = " +
           std::to_string(p % 100);
  };
  const std::string entradaMarco = chave(marco);
  const std::vector<std::string> escritas = {
      // a part of an existing entry inside a summed month
      "insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, "
      "VALORLCTOGER) values (1, " + entradaMarco + ", 91, '2024-03-10', " + centro + ", " + conta + ", 1, 1234.56)",
      // a part moved to another centre, account, nature, amount and month
      "update LCTOGER set CODIGOCENTROCUSTO = " + outroCentro + ", CONTACTB = " + outraConta +
          ", NATURLCTOCTB = -1, VALORLCTOGER = 77.77, DATALCTOCTB = '2024-09-17'" + daParte(maio),
      // a part moved to another entry (of another branch, perhaps)
      "update LCTOGER set CHAVELCTOCTB = " + chave(junho) + ", SEQLCTOGER = 92" + daParte(agosto),
      // a part deleted
      "delete from LCTOGER" + daParte(junho),
      // an entry moved to branch 2, another to no branch
      "update LCTOCTB set CODIGOESTAB = 2 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + entradaMarco,
      "update LCTOCTB set CODIGOESTAB = null where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + chave(maio),
      // an entry deleted: its parts stay, without an entry
      "delete from LCTOCTB where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " +
          std::to_string(Inteiro(*c, "select min(CHAVELCTOCTB) from LCTOGER where CODIGOEMPRESA = 1 and "
                                     "DATALCTOCTB >= '2024-04-01'")),
      // a part written before its entry, then the entry
      "insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, "
      "VALORLCTOGER) values (1, 990001, 1, '2024-07-05', " + centro + ", " + conta + ", -1, 500.05)",
      "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB) "
      "values (1, 990001, 2, '2024-07-05', " + outraConta + ", " + conta + ", 500.05)",
      // a part of no amount
      "insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, "
      "VALORLCTOGER) values (1, 990001, 2, '2023-02-03', " + outroCentro + ", " + conta + ", 1, 0)",
  };
  for (const std::string& sql : escritas) c->Execute(sql, Variant());
  c->BeginTransaction();
  c->Execute("insert into LCTOGER (CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, "
             "NATURLCTOCTB, VALORLCTOGER) values (1, " + entradaMarco + ", 93, '2024-03-11', " + centro + ", " + conta +
                 ", 1, 500)",
             Variant());
  c->Execute("delete from LCTOGER where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + entradaMarco + " and SEQLCTOGER = 93",
             Variant());
  c->Commit();
  EXPECT_EQ(DiferencasSomasGer(*c), 0);
  EXPECT_GT(Inteiro(*c, "select count(*) from SALDOGERMENSAL where CODIGOESTAB = -1"), 0) << "parts without an entry";

  // A print refuses the entry without a branch, naming it; given one back
  // (its parts' sums leave branch 0), the reports print.
  const std::vector<TCasoGer> casos = CasosGer();
  try {
    PrintModule(casos.front().Modulo, uri, casos.front().Params);
    ADD_FAILURE() << "impresso com um lançamento sem filial";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Valor nulo em LCTOCTB, chave (1, " + chave(maio) +
                                         "), coluna CODIGOESTAB deixa o lançamento sem filial: corrija o lançamento "
                                         "antes de imprimir.");
  }
  c->Execute("update LCTOCTB set CODIGOESTAB = 1 where CODIGOEMPRESA = 1 and CHAVELCTOCTB = " + chave(maio), Variant());
  EXPECT_EQ(DiferencasSomasGer(*c), 0);

  ConferirContaCentro(*c, uri, "01/01/2024", "31/12/2024", "ano");
  ConferirContaCentro(*c, uri, "15/03/2024", "20/09/2024", "meses cortados");
  // Two accounts and two centres out of many: the monthly sums of the others
  // stay out, whole months and cut ones alike.
  const std::string segundoCentro = std::to_string(Inteiro(
      *c, "select min(CODIGOCENTROCUSTO) from LCTOGER where CODIGOEMPRESA = 1 and CODIGOCENTROCUSTO > " + centro));
  for (const char* ini : {"01/01/2024", "15/03/2024"})
    ConferirContaCentro(*c, uri, ini, "20/09/2024", std::string("selecao desde ") + ini,
                        {{"pContaCtb", conta + ";" + outraConta}, {"pCodigoCentroCusto", centro + ";" + segundoCentro}},
                        {std::stoll(conta), std::stoll(outraConta)}, {std::stoll(centro), std::stoll(segundoCentro)});
  ConferirContraPartes(*c, uri, "depois das escritas");

  // The reports read the stored sums: a stored row changed by hand shows;
  // the rebuild gives back the rows the triggers kept.
  const TCasoGer& k = casos.front();
  const std::vector<std::string> antes = Textos(PrintModule(k.Modulo, uri, k.Params).Log);
  c->Execute("update SALDOGERMENSAL set VALORDEB = VALORDEB + 1000 where CODIGOEMPRESA = 1 and MESSALDO = 202405 and "
             "CONTACTB = " + conta + " and CODIGOCENTROCUSTO = " + centro,
             Variant());
  ASSERT_GT(Inteiro(*c, "select count(*) from SALDOGERMENSAL where CODIGOEMPRESA = 1 and MESSALDO = 202405 and "
                        "CONTACTB = " + conta + " and CODIGOCENTROCUSTO = " + centro),
            0);
  EXPECT_NE(Textos(PrintModule(k.Modulo, uri, k.Params).Log), antes);
  RebuildStoredSums(*c);
  EXPECT_EQ(DiferencasSomasGer(*c), 0);
  EXPECT_EQ(Textos(PrintModule(k.Modulo, uri, k.Params).Log), antes);
}

INSTANTIATE_TEST_SUITE_P(Motores, SomasGerenciais, ::testing::Values("sqlite", "postgresql"));

}  // namespace
