// The budget providers (accounting and management accounts): a hand-checked
// fixture on both engines, the percentage rule, and every company, budget
// type and month of the demo's second year against plain SQL over the budget
// tables and the entries (or the management parts).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "db/demo_generator.h"
#include "host/core/exception.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/calculoorcamento.h"
#include "host/providers/dmpowerparam.h"
#include "tests/fixture_gerencial.h"
#include "tests/test_banco.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Budgets of company 20 (see kFixtureGer) for January 2024, type 1 "Anual":
// Salários 500,00 (branch 1; centres 2 and 3: 300,00 and 200,00), Aluguel
// 500,00 (branch 1, centre 2), Vendas -250,00 (branch 2, centre 5); type 2
// "Revisado" only Aluguel 400,00 in February. Groups 3 and 4 are result
// groups.
const char* const kOrcamentosFixture = R"SQL(
update CFGPLANOESPEC set TIPOGRUPO1 = 1, TIPOGRUPO3 = 3, TIPOGRUPO4 = 3 where CODIGOEMPRESA = 20;
insert into TIPOORCAMENTO (CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM) values (20, 1, 'Anual'), (20, 2, 'Revisado');
insert into ORCAMENTOCTB (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO) values
  (20, 1, 1, 4101, '2024-01-01', 500), (20, 1, 1, 4102, '2024-01-01', 500), (20, 1, 2, 3101, '2024-01-01', -250),
  (20, 2, 1, 4102, '2024-02-01', 400);
insert into ORCAMENTOGER (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA, VALORORCADO) values
  (20, 1, 1, 2, 4101, '2024-01-01', 300), (20, 1, 1, 3, 4101, '2024-01-01', 200), (20, 1, 1, 2, 4102, '2024-01-01', 500),
  (20, 1, 2, 5, 3101, '2024-01-01', -250), (20, 2, 1, 2, 4102, '2024-02-01', 400);
)SQL";

using TPar = std::vector<std::pair<std::string, std::string>>;

std::unique_ptr<TnDMPowerParam> Orcamento(bool gerencial, int empresa, const std::string& orcado,
                                          const std::string& realizado, const TPar& extra) {
  std::unique_ptr<TnDMPowerParam> dm(
      Nutilform::CriarDMNovo(gerencial ? "TnCtbDPGerarSaldoOrcGer" : "TnCtbDPGerarSaldoOrc"));
  dm->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
  dm->Param("pDataOrcamento")->SetValue(orcado);
  if (gerencial) {
    dm->Param("pDataFinalOrcamento")->SetValue(orcado);
    dm->Param("pDataRealizado")->SetValue(realizado);
    dm->Param("pDataFinalRealizado")->SetValue(realizado);
  } else {
    const TDateTime d = StrToDate(realizado);
    dm->Param("pDataRealizadoInicial")->SetValue(DateToStr(StartOfTheMonth(d)));
    dm->Param("pDataRealizadoFinal")->SetValue(DateToStr(EndOfTheMonth(d)));
  }
  for (const auto& [n, v] : extra) dm->Param(n)->SetValue(v);
  dm->Executar();
  return dm;
}

// Rows as "type|estab|classif|kind|budget|actual|difference|percent", in the
// provider's order.
std::vector<std::string> Linhas(TnDMPowerParam* dm, bool gerencial) {
  TnClientDataSet* d = dm->ClientDataSet();
  std::vector<std::string> out;
  const char* orc = gerencial ? "ORCADO" : "VALORORCADO";
  const char* real = gerencial ? "REALIZADO" : "VALORREALIZADO";
  for (d->First(); !d->Eof(); d->Next())
    out.push_back(d->FieldByName("CODIGOTIPOORCAM")->AsString() + "|" + d->FieldByName("CODIGOESTAB")->AsString() +
                  "|" + d->FieldByName("CLASSIFCONTA")->AsString() + "|" + d->FieldByName("TIPOCONTA")->AsString() +
                  "|" + FormatFloat("0.00", d->FieldByName(orc)->AsFloat()) + "|" +
                  FormatFloat("0.00", d->FieldByName(real)->AsFloat()) + "|" +
                  FormatFloat("0.00", d->FieldByName("SALDO")->AsFloat()) + "|" +
                  FormatFloat("0.00", d->FieldByName("PERCENTUAL")->AsFloat()));
  return out;
}

// The consultation pair, run through the host's registry as a report runs
// it: the classes kept for the context "Relatorio", typed setters, Preparar
// while not prepared, Executar.
TnDMPowerParam* Consulta(bool gerencial, int empresa, const std::string& de, const std::string& ate,
                         const std::vector<std::pair<std::string, int>>& opcoes, const std::string& grupos = "") {
  const std::string classe = gerencial ? "TnCtbDPConsultaOrcamentoGerencial" : "TnCtbDPConsultaOrcamentoContabil";
  TnDMPowerParam* dm = Nutilform::CriarDM(classe, nullptr, "Relatorio");
  dm->Inicializar();
  dm->Param("pCodigoEmpresa")->SetAsInteger(empresa);
  dm->Param("pCodigoEstab")->SetAsString("");
  dm->Param("pDataInicialOrcado")->SetAsDate(StrToDate(de));
  dm->Param("pDataFinalOrcado")->SetAsDate(StrToDate(ate));
  dm->Param("pDataInicialRealizado")->SetAsDate(StrToDate(de));
  dm->Param("pDataFinalRealizado")->SetAsDate(EndOfTheMonth(StrToDate(ate)));
  for (const char* n : {"pTipoOrcamento", "pImprimirTipoConta", "pListarValorAcumulado", "pImprimirContaZerada",
                        "pListarClassifConta", "pCodigoMoeda"})
    dm->Param(n)->SetAsInteger(0);
  dm->Param("pGrupoContaContabil")->SetAsString(grupos);
  for (const auto& [n, v] : opcoes) dm->Param(n)->SetAsInteger(v);
  if (!dm->Preparado()) dm->Preparar();
  dm->Executar();
  return dm;
}

TnClientDataSet* Periodos(TnDMPowerParam* dm) {
  return HandleRegistry::ResolveAs<TnClientDataSet>(int32_t(dm->GetPropertyValue("CdsPeriodos").AsInteger()));
}

// Lines as "classif|kind|C1_1|C1_2|...", the amounts with two decimals.
std::vector<std::string> LinhasConsulta(TnDMPowerParam* dm) {
  std::vector<std::string> out;
  TnClientDataSet* c = dm->ClientDataSet();
  for (c->First(); !c->Eof(); c->Next()) {
    std::string t = c->FieldByName("CLASSIFCONTA")->AsString() + "|" + c->FieldByName("TIPOCONTA")->AsString();
    for (int i = 4; i < c->FieldCount(); ++i) t += "|" + FormatFloat("0.00", c->Fields(i)->AsFloat());
    out.push_back(t);
  }
  return out;
}

class ProvedoresOrcamento : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    if (PularPostgres(GetParam())) GTEST_SKIP() << "NRW_TEST_PG not set";
    Banco = std::make_unique<TBanco>(GetParam());
    Banco->CriarEsquema();
    (**Banco).ExecuteScript(kFixtureGer);
    (**Banco).ExecuteScript(kOrcamentosFixture);
    Nctbsfuncoes_u::LimparFiltroLctoCtb();
  }
  void TearDown() override { Banco.reset(); }
  std::unique_ptr<TBanco> Banco;
};

// January: Salários 500 budgeted, 1.000 booked (200%); Aluguel 500 budgeted,
// nothing booked (0%); Vendas -250 budgeted, 500 sold (100%: only the actual
// amount is above 0). Synthetic rows carry their subtree, company rows their
// branches (each with its branch rows after it); Caixa (no result group, no
// budget) has no row. Both providers give the same figures: the parts split
// every entry.
TEST_P(ProvedoresOrcamento, JaneiroConferidoAMao) {
  const std::vector<std::string> esperado{
      "1|0|3|1|-250,00|500,00|750,00|100,00",      "1|2|3|1|-250,00|500,00|750,00|100,00",
      "1|0|3.1|1|-250,00|500,00|750,00|100,00",    "1|2|3.1|1|-250,00|500,00|750,00|100,00",
      "1|0|3.1.01|2|-250,00|500,00|750,00|100,00", "1|2|3.1.01|2|-250,00|500,00|750,00|100,00",
      "1|0|4|1|1000,00|1000,00|0,00|100,00",       "1|1|4|1|1000,00|1000,00|0,00|100,00",
      "1|0|4.1|1|1000,00|1000,00|0,00|100,00",     "1|1|4.1|1|1000,00|1000,00|0,00|100,00",
      "1|0|4.1.01|2|500,00|1000,00|500,00|200,00", "1|1|4.1.01|2|500,00|1000,00|500,00|200,00",
      "1|0|4.1.02|2|500,00|0,00|-500,00|0,00",     "1|1|4.1.02|2|500,00|0,00|-500,00|0,00",
  };
  for (bool gerencial : {false, true}) {
    auto dm = Orcamento(gerencial, 20, "01/01/2024", "15/01/2024",
                        {{"pRelacionarEstab", "1"}, {gerencial ? "pCodigoTipoOrcam" : "pTipoOrcamento", "1"}});
    EXPECT_EQ(Linhas(dm.get(), gerencial), esperado) << gerencial;
    EXPECT_EQ(dm->Param("pUsouValorCotacaoInvalida")->GetValue(), "0");
    // Vendas: its branch row carries the nickname; its company row (an
    // account found in one branch) is marked so by the accounting provider;
    // ID numbers the accounts in chart order (1, 1.1.01, 3, 3.1, 3.1.01).
    TnClientDataSet* d = dm->ClientDataSet();
    d->First();
    for (int i = 0; i < 4; ++i) d->Next();
    EXPECT_EQ(d->FieldByName("CLASSIFCONTA")->AsString(), "3.1.01");
    if (!gerencial) EXPECT_EQ(d->FieldByName("SINTFILIAL")->AsInteger(), 0);
    else EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 5);
    d->Next();
    EXPECT_EQ(d->FieldByName("APELIDOESTAB")->AsString(), "FILIAL");
  }
  // Without branches: company rows only.
  auto dm = Orcamento(false, 20, "01/01/2024", "01/01/2024", {{"pTipoOrcamento", "1"}});
  EXPECT_EQ(Linhas(dm.get(), false).size(), 7u);
}

// Only the centres asked: Pessoal (1.02) holds 200,00 of the salaries'
// budget and 400,00 of January's salaries; the other accounts have no part
// there and no row.
TEST_P(ProvedoresOrcamento, CentrosDaClassificacao) {
  auto dm = Orcamento(true, 20, "01/01/2024", "01/01/2024", {{"pClassifCentroCusto", "1.02"}});
  EXPECT_EQ(Linhas(dm.get(), true), (std::vector<std::string>{"1|0|4|1|200,00|400,00|200,00|200,00",
                                                              "1|0|4.1|1|200,00|400,00|200,00|200,00",
                                                              "1|0|4.1.01|2|200,00|400,00|200,00|200,00"}));
}

// Every type with a budget in the months when none is named; a type named
// is listed even without a budget, with the actual amounts; a budget month
// apart from the actual month; the period's whole months.
TEST_P(ProvedoresOrcamento, TiposEMeses) {
  // Budget of February (type 2 only) against the actual of February.
  auto a = Orcamento(false, 20, "10/02/2024", "10/02/2024", {});
  EXPECT_EQ(Linhas(a.get(), false), (std::vector<std::string>{
                                        "2|0|3|1|0,00|-50,00|-50,00|0,00",
                                        "2|0|3.1|1|0,00|-50,00|-50,00|0,00",
                                        "2|0|3.1.01|2|0,00|-50,00|-50,00|0,00",
                                        "2|0|4|1|400,00|500,00|100,00|125,00",
                                        "2|0|4.1|1|400,00|500,00|100,00|125,00",
                                        "2|0|4.1.01|2|0,00|200,00|200,00|100,00",
                                        "2|0|4.1.02|2|400,00|300,00|-100,00|75,00",
                                    }));
  // Budget of January (type 1) against the actual of March: only the sale reversed.
  auto b = Orcamento(true, 20, "31/01/2024", "01/03/2024", {{"pCodigoTipoOrcam", "1"}});
  EXPECT_EQ(Linhas(b.get(), true), (std::vector<std::string>{
                                       "1|0|3|1|-250,00|-600,00|-350,00|0,00",
                                       "1|0|3.1|1|-250,00|-600,00|-350,00|0,00",
                                       "1|0|3.1.01|2|-250,00|-600,00|-350,00|0,00",
                                       "1|0|4|1|1000,00|0,00|-1000,00|0,00",
                                       "1|0|4.1|1|1000,00|0,00|-1000,00|0,00",
                                       "1|0|4.1.01|2|500,00|0,00|-500,00|0,00",
                                       "1|0|4.1.02|2|500,00|0,00|-500,00|0,00",
                                   }));
  // Type 3 has no budget at all: its rows hold the actual amounts.
  auto c = Orcamento(false, 20, "01/03/2024", "01/03/2024", {{"pTipoOrcamento", "3"}});
  EXPECT_EQ(Linhas(c.get(), false).size(), 3u);
  // Nothing budgeted and no type named: no row.
  auto d = Orcamento(false, 20, "01/03/2024", "01/03/2024", {});
  EXPECT_TRUE(d->ClientDataSet()->IsEmpty());
  // The same result object over runs.
  TnClientDataSet* antes = d->ClientDataSet();
  d->Param("pDataOrcamento")->SetValue("01/01/2024");
  d->Executar();
  EXPECT_EQ(d->ClientDataSet(), antes);
  EXPECT_FALSE(antes->IsEmpty());
}

// A malformed parameter names itself; a required date is required.
TEST_P(ProvedoresOrcamento, ParametrosRecusados) {
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoOrc"));
  dm->Param("pCodigoEmpresa")->SetValue("20");
  dm->Param("pDataOrcamento")->SetValue("01/01/2024");
  dm->Param("pDataRealizadoInicial")->SetValue("01/01/2024");
  try {
    dm->Executar();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("pDataRealizadoFinal"), std::string::npos) << e.what();
  }
  dm->Param("pDataRealizadoFinal")->SetValue("31/01/2024");
  dm->Param("pTipoOrcamento")->SetValue("1' or 1=1");
  EXPECT_THROW(dm->Executar(), Exception);
}

// The consultation, month by month: January and February of type 1 side by
// side, each month's four columns those of the budget provider run for that
// month alone (accumulated: from January on), zero where it has no row; the
// column table names the month groups in order. January by hand: Salários
// 500 / 1.000, Aluguel 500 / 0, Vendas -250 / 500; February Salários 0 / 200,
// Aluguel 0 / 300, Vendas 0 / -50. DestruirDM frees the kept instance.
TEST_P(ProvedoresOrcamento, ConsultaMesAMesIgualAoProvedor) {
  for (bool gerencial : {false, true}) {
    const std::string classe = gerencial ? "TnCtbDPConsultaOrcamentoGerencial" : "TnCtbDPConsultaOrcamentoContabil";
    for (bool acumulado : {false, true}) {
      TnDMPowerParam* dm = Consulta(gerencial, 20, "01/01/2024", "01/02/2024",
                                    {{"pListarValorAcumulado", acumulado ? 1 : 0}, {"pListarClassifConta", 1}});
      EXPECT_EQ(Nutilform::CriarDM(classe, nullptr, "Relatorio"), dm);
      TnClientDataSet* per = Periodos(dm);
      ASSERT_NE(per, nullptr);
      std::vector<std::string> colunas;
      for (per->First(); !per->Eof(); per->Next())
        colunas.push_back(per->FieldByName("MES")->AsString() + "|" + per->FieldByName("DESCRICAOCAMPO")->AsString() +
                          "|" + per->FieldByName("ORDEM")->AsString());
      EXPECT_EQ(colunas, (std::vector<std::string>{"01/2024|Orçado|C1_1", "01/2024|Realizado|C1_2", "01/2024|Saldo|C1_3",
                                                   "01/2024|% Realizado|C1_4", "02/2024|Orçado|C2_1",
                                                   "02/2024|Realizado|C2_2", "02/2024|Saldo|C2_3",
                                                   "02/2024|% Realizado|C2_4"}));
      // Each month against the provider run for it (company rows).
      std::map<std::string, std::vector<std::string>> porMes;
      for (int mes = 1; mes <= 2; ++mes) {
        const std::string d = "01/0" + std::to_string(mes) + "/2024";
        std::unique_ptr<TnDMPowerParam> o(
            Nutilform::CriarDMNovo(gerencial ? "TnCtbDPGerarSaldoOrcGer" : "TnCtbDPGerarSaldoOrc"));
        o->Param("pCodigoEmpresa")->SetValue("20");
        o->Param(gerencial ? "pCodigoTipoOrcam" : "pTipoOrcamento")->SetValue("1");
        o->Param("pDataOrcamento")->SetValue(acumulado ? "01/01/2024" : d);
        o->Param(gerencial ? "pDataFinalOrcamento" : "pDataFinal")->SetValue(d);
        o->Param(gerencial ? "pDataRealizado" : "pDataRealizadoInicial")->SetValue(acumulado ? "01/01/2024" : d);
        o->Param(gerencial ? "pDataFinalRealizado" : "pDataRealizadoFinal")
            ->SetValue(DateToStr(EndOfTheMonth(StrToDate(d))));
        o->Executar();
        TnClientDataSet* r = o->ClientDataSet();
        for (r->First(); !r->Eof(); r->Next()) {
          auto& v = porMes[r->FieldByName("CLASSIFCONTA")->AsString()];
          v.resize(2, "0,00|0,00|0,00|0,00");
          v[std::size_t(mes - 1)] = FormatFloat("0.00", r->FieldByName(gerencial ? "ORCADO" : "VALORORCADO")->AsFloat()) +
                                    "|" + FormatFloat("0.00", r->FieldByName(gerencial ? "REALIZADO" : "VALORREALIZADO")->AsFloat()) +
                                    "|" + FormatFloat("0.00", r->FieldByName("SALDO")->AsFloat()) + "|" +
                                    FormatFloat("0.00", r->FieldByName("PERCENTUAL")->AsFloat());
        }
      }
      std::vector<std::string> esperado;
      for (const auto& l : LinhasConsulta(dm)) {
        const std::string classif = l.substr(0, l.find('|'));
        ASSERT_TRUE(porMes.count(classif)) << classif;
        EXPECT_EQ(l.substr(l.find('|', l.find('|') + 1) + 1), porMes[classif][0] + "|" + porMes[classif][1])
            << gerencial << acumulado << " " << classif;
      }
      EXPECT_EQ(LinhasConsulta(dm).size(), porMes.size());
      // The hand-checked figures of the analytic accounts.
      std::map<std::string, std::string> mao;
      for (const auto& l : LinhasConsulta(dm)) mao[l.substr(0, l.find('|'))] = l;
      const std::string fev = acumulado ? "500,00|1200,00|700,00|240,00" : "0,00|200,00|200,00|100,00";
      EXPECT_EQ(mao["4.1.01"], "4.1.01|2|500,00|1000,00|500,00|200,00|" + fev);
      EXPECT_EQ(mao["4.1.02"], std::string("4.1.02|2|500,00|0,00|-500,00|0,00|") +
                                   (acumulado ? "500,00|300,00|-200,00|60,00" : "0,00|300,00|300,00|100,00"));
      EXPECT_EQ(mao["3.1.01"], std::string("3.1.01|2|-250,00|500,00|750,00|100,00|") +
                                   (acumulado ? "-250,00|450,00|700,00|100,00" : "0,00|-50,00|-50,00|0,00"));
      dm->ClientDataSet()->First();
      EXPECT_EQ(dm->ClientDataSet()->Fields(1)->AsString().rfind(dm->ClientDataSet()->Fields(0)->AsString() + "   ", 0), 0u);
      EXPECT_EQ(dm->ClientDataSet()->Fields(3)->AsString(), dm->ClientDataSet()->Fields(1)->AsString());
      Nutilform::DestruirDM(classe, "Relatorio");
      EXPECT_FALSE(Nutilform::CriarDM(classe, nullptr, "Relatorio")->Preparado());
      Nutilform::DestruirDM(classe, "Relatorio");
    }
  }
}

// The options: "pImprimirTipoConta" 1 synthetic lines only, 2 analytic only,
// else both; "pImprimirContaZerada" keeps a line whose every amount is zero
// (April: Aluguel budgeted 100 in branch 1 and -100 in branch 2, nothing
// booked); nothing to list (2030, or a company without budget types) leaves
// both tables empty.
TEST_P(ProvedoresOrcamento, ConsultaOpcoes) {
  (**Banco).ExecuteScript(
      "insert into ORCAMENTOCTB (CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO) "
      "values (20, 1, 1, 4102, '2024-04-01', 100), (20, 1, 2, 4102, '2024-04-01', -100);");
  auto classes = [](TnDMPowerParam* dm) {
    std::string t;
    for (const auto& l : LinhasConsulta(dm)) t += l.substr(0, l.find('|', l.find('|') + 1)) + " ";
    return t;
  };
  struct TCaso {
    int tipoConta;
    const char* linhas;
  };
  for (const TCaso& c : {TCaso{1, "3|1 3.1|1 4|1 4.1|1 "}, TCaso{2, "3.1.01|2 4.1.01|2 4.1.02|2 "},
                         TCaso{0, "3|1 3.1|1 3.1.01|2 4|1 4.1|1 4.1.01|2 4.1.02|2 "}, TCaso{7, "3|1 3.1|1 3.1.01|2 4|1 4.1|1 4.1.01|2 4.1.02|2 "}})
    EXPECT_EQ(classes(Consulta(false, 20, "01/01/2024", "01/01/2024", {{"pImprimirTipoConta", c.tipoConta}})), c.linhas)
        << c.tipoConta;
  EXPECT_EQ(classes(Consulta(false, 20, "01/01/2024", "01/01/2024", {}, "4.1")), "4.1|1 4.1.01|2 4.1.02|2 ");
  EXPECT_EQ(classes(Consulta(false, 20, "01/04/2024", "01/04/2024", {{"pImprimirContaZerada", 1}})), "4|1 4.1|1 4.1.02|2 ");
  for (bool gerencial : {false, true}) {
    for (const auto& [empresa, de] : {std::pair<int, const char*>{20, "01/01/2030"}, {20, "01/04/2024"}, {21, "01/01/2024"}}) {
      TnDMPowerParam* dm = Consulta(gerencial, empresa, de, de, {});
      EXPECT_TRUE(dm->ClientDataSet()->IsEmpty()) << empresa << de;
      EXPECT_TRUE(Periodos(dm)->IsEmpty()) << empresa << de;
    }
  }
  Nutilform::LiberarDMsRegistrados();
}

INSTANTIATE_TEST_SUITE_P(Engines, ProvedoresOrcamento, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// The percentage of the budget reached.
TEST(PercentualOrcamento, Regra) {
  struct {
    double Orcado, Realizado, Esperado;
  } casos[] = {{0, 0, 0}, {500, 0, 0}, {500, 1000, 200}, {-500, 1000, 100}, {300, 100, 33.33}, {300, -100, 0}};
  for (const auto& c : casos)
    EXPECT_DOUBLE_EQ(Ncalculoorcamento_u::PercentualRealizado(c.Orcado, c.Realizado), c.Esperado)
        << c.Orcado << " " << c.Realizado;
}

// ---- the demo ledger -------------------------------------------------------------

class ProvedoresOrcamentoDemo : public TSuiteComDemo<ProvedoresOrcamentoDemo, 4, 6000, ::testing::Test> {
protected:
  void SetUp() override {
    Conn = OpenConnection(Db);
    nDMConexao::SetConnection(Conn.get());
    Nctbsfuncoes_u::LimparFiltroLctoCtb();
  }
  void TearDown() override {
    nDMConexao::SetConnection(nullptr);
    Conn.reset();
  }
  std::unique_ptr<TnConnection> Conn;
};

using TChave = std::tuple<int64_t, int>;  // account, branch

// The month's budget of a type per account and branch, by plain SQL.
std::map<TChave, double> OrcadoSql(bool gerencial, int empresa, int tipo, const std::string& mes) {
  auto q = Nutildb::Query(std::string("select CONTACTB, CODIGOESTAB, sum(VALORORCADO) from ") +
                              (gerencial ? "ORCAMENTOGER" : "ORCAMENTOCTB") +
                              " where CODIGOEMPRESA = :e and CODIGOTIPOORCAM = :t and COMPETENCIA = :m"
                              " group by CONTACTB, CODIGOESTAB",
                          VarArrayOf({Variant(empresa), Variant(tipo), Variant::Date(StrToDate(mes))}));
  std::map<TChave, double> r;
  for (q->First(); !q->Eof(); q->Next()) r[{q->Fields(0)->AsLargeInt(), q->Fields(1)->AsInteger()}] = q->Fields(2)->AsFloat();
  return r;
}

// Each account's own nature (1 debit, -1 credit) by plain SQL.
std::map<int64_t, int> NaturezasSql(int empresa) {
  auto q = Nutildb::Query("select CONTACTB, NATURSALDO from PLANOESPEC where CODIGOEMPRESA = :e", Variant(empresa));
  std::map<int64_t, int> r;
  for (q->First(); !q->Eof(); q->Next()) r[q->Fields(0)->AsLargeInt()] = q->Fields(1)->AsInteger() < 0 ? -1 : 1;
  return r;
}

// The month's movement per account and branch, (debits - credits) x the
// account's own nature, by plain SQL over the entries or the management
// parts, the year-end closing entries (origin "EN") left out.
std::map<TChave, double> RealizadoSql(bool gerencial, int empresa, const std::string& mes) {
  const TDateTime d = StrToDate(mes);
  const Variant v = VarArrayOf({Variant(empresa), Variant::Date(d), Variant::Date(std::floor(EndOfTheMonth(d)))});
  auto q = gerencial
               ? Nutildb::Query("select G.CONTACTB, L.CODIGOESTAB, sum(G.VALORLCTOGER * G.NATURLCTOCTB) from LCTOGER G "
                                "join LCTOCTB L on L.CODIGOEMPRESA = G.CODIGOEMPRESA and L.CHAVELCTOCTB = G.CHAVELCTOCTB "
                                "where G.CODIGOEMPRESA = :e and G.DATALCTOCTB >= :d1 and G.DATALCTOCTB <= :d2 "
                                "and coalesce(L.CODIGOORIGLCTOCTB, '') <> 'EN' group by G.CONTACTB, L.CODIGOESTAB",
                                v)
               : Nutildb::Query("select CONTACTB, CODIGOESTAB, sum(V) from ("
                                " select CONTACTBDEB as CONTACTB, CODIGOESTAB, VALORLCTOCTB as V from LCTOCTB"
                                " where CODIGOEMPRESA = :e and DATALCTOCTB >= :d1 and DATALCTOCTB <= :d2"
                                " and CONTACTBDEB is not null and coalesce(CODIGOORIGLCTOCTB, '') <> 'EN'"
                                " union all"
                                " select CONTACTBCRED, CODIGOESTAB, -VALORLCTOCTB from LCTOCTB"
                                " where CODIGOEMPRESA = :e and DATALCTOCTB >= :d1 and DATALCTOCTB <= :d2"
                                " and CONTACTBCRED is not null and coalesce(CODIGOORIGLCTOCTB, '') <> 'EN'"
                                ") X group by CONTACTB, CODIGOESTAB",
                                v);
  const std::map<int64_t, int> natureza = NaturezasSql(empresa);
  std::map<TChave, double> r;
  for (q->First(); !q->Eof(); q->Next()) {
    const int64_t conta = q->Fields(0)->AsLargeInt();
    r[{conta, q->Fields(1)->AsInteger()}] = q->Fields(2)->AsFloat() * natureza.at(conta);
  }
  return r;
}

// Every company, budget type and month of 2024, both providers, branch rows
// on: each analytic branch row's budget and actual are the SQL sums (the
// accounting provider lists every result account that moved, the
// management one every account with parts); its company row is the sum of
// its branch rows, a synthetic row the sum of the analytic company rows
// under it turned to its nature; SALDO and PERCENTUAL follow from the row's
// own amounts.
TEST_F(ProvedoresOrcamentoDemo, TodoMesDe2024ConfereComSql) {
  const int ano = kDemoFirstYear + 1;
  int linhas = 0;
  for (bool gerencial : {false, true})
    for (int empresa = 1; empresa <= 4; ++empresa)
      for (int mes = 1; mes <= 12; ++mes) {
        const std::string data = "01/" + FormatFloat("00", mes) + "/" + std::to_string(ano);
        const std::map<TChave, double> real = RealizadoSql(gerencial, empresa, data);
        const std::map<int64_t, int> natureza = NaturezasSql(empresa);
        for (int tipo : {1, 2}) {
          if (gerencial && tipo == 2) continue;
          auto dm = Orcamento(gerencial, empresa, data, data,
                              {{"pRelacionarEstab", "1"}, {gerencial ? "pCodigoTipoOrcam" : "pTipoOrcamento",
                                                           std::to_string(tipo)}});
          const std::map<TChave, double> orc = OrcadoSql(gerencial, empresa, tipo, data);
          TnClientDataSet* d = dm->ClientDataSet();
          TField* fConta = d->FieldByName("CONTACTB");
          TField* fEstab = d->FieldByName("CODIGOESTAB");
          TField* fTipo = d->FieldByName("TIPOCONTA");
          TField* fClassif = d->FieldByName("CLASSIFCONTA");
          TField* fOrc = d->FieldByName(gerencial ? "ORCADO" : "VALORORCADO");
          TField* fReal = d->FieldByName(gerencial ? "REALIZADO" : "VALORREALIZADO");
          // company rows by classification, with the account's nature
          std::map<std::string, std::pair<double, double>> analiticas, sinteticas;
          std::map<std::string, int> naturezaClassif;
          std::map<int64_t, std::pair<double, double>> somaFiliais, empresaLinha;
          std::set<TChave> vistas;
          for (d->First(); !d->Eof(); d->Next()) {
            const double o = fOrc->AsFloat(), r = fReal->AsFloat();
            EXPECT_NEAR(d->FieldByName("SALDO")->AsFloat(), r - o, 0.005);
            EXPECT_DOUBLE_EQ(d->FieldByName("PERCENTUAL")->AsFloat(), Ncalculoorcamento_u::PercentualRealizado(o, r));
            const std::string classif = fClassif->AsString();
            const int estab = fEstab->AsInteger();
            naturezaClassif[classif] = natureza.at(fConta->AsLargeInt());
            if (fTipo->AsInteger() == 1) {
              if (estab == 0) sinteticas[classif] = {o, r};
              continue;
            }
            const int64_t conta = fConta->AsLargeInt();
            if (estab == 0) {
              analiticas[classif] = {o, r};
              empresaLinha[conta] = {o, r};
              continue;
            }
            const TChave k{conta, estab};
            vistas.insert(k);
            auto io = orc.find(k);
            auto ir = real.find(k);
            EXPECT_NEAR(o, io == orc.end() ? 0.0 : io->second, 0.005) << empresa << " " << data << " " << classif;
            EXPECT_NEAR(r, ir == real.end() ? 0.0 : ir->second, 0.005) << empresa << " " << data << " " << classif;
            somaFiliais[conta].first += o;
            somaFiliais[conta].second += r;
            ++linhas;
          }
          // Every budget of the month shows.
          for (const auto& [k, v] : orc) {
            if (std::fabs(v) >= 0.005) {
              EXPECT_TRUE(vistas.count(k)) << empresa << " " << data << " " << std::get<0>(k);
            }
          }
          if (gerencial) {
            for (const auto& [k, v] : real) {
              if (std::fabs(v) >= 0.005) {
                EXPECT_TRUE(vistas.count(k)) << empresa << " " << data << " " << std::get<0>(k);
              }
            }
          }
          for (const auto& [conta, v] : empresaLinha) {
            EXPECT_NEAR(v.first, somaFiliais[conta].first, 0.005) << conta;
            EXPECT_NEAR(v.second, somaFiliais[conta].second, 0.005) << conta;
          }
          // A synthetic row: the analytic rows under it, each turned to its nature.
          for (const auto& [classif, v] : sinteticas) {
            double o = 0, r = 0;
            for (const auto& [c, a] : analiticas)
              if (c.rfind(classif + ".", 0) == 0) {
                const int sinal = naturezaClassif[c] * naturezaClassif[classif];
                o += a.first * sinal, r += a.second * sinal;
              }
            EXPECT_NEAR(v.first, o, 0.005) << empresa << " " << data << " " << classif;
            EXPECT_NEAR(v.second, r, 0.005) << empresa << " " << data << " " << classif;
          }
        }
      }
  EXPECT_GT(linhas, 1000);
}


// The consultation over the demo's 2024, type 1, analytic lines: each
// month's budget and actual columns are the plain SQL sums of that month
// over the account's branches, and every account budgeted in a month has
// its line.
TEST_F(ProvedoresOrcamentoDemo, ConsultaDe2024ConfereComSql) {
  const std::string ano = std::to_string(kDemoFirstYear + 1);
  int celulas = 0;
  for (bool gerencial : {false, true})
    for (int empresa = 1; empresa <= 4; ++empresa) {
      TnDMPowerParam* dm = Consulta(gerencial, empresa, "01/01/" + ano, "01/12/" + ano,
                                    {{"pTipoOrcamento", 1}, {"pImprimirTipoConta", 2}});
      std::map<std::string, int64_t> conta;
      auto plano = Nutildb::Query("select CLASSIFCONTA, CONTACTB from PLANOESPEC where CODIGOEMPRESA = :e",
                                  Variant(empresa));
      for (plano->First(); !plano->Eof(); plano->Next()) conta[plano->Fields(0)->AsString()] = plano->Fields(1)->AsLargeInt();
      TnClientDataSet* c = dm->ClientDataSet();
      ASSERT_FALSE(c->IsEmpty()) << empresa;
      for (int mes = 1; mes <= 12; ++mes) {
        const std::string data = "01/" + FormatFloat("00", mes) + "/" + ano;
        std::map<int64_t, double> orc, real;
        for (const auto& [k, v] : OrcadoSql(gerencial, empresa, 1, data)) orc[std::get<0>(k)] += v;
        for (const auto& [k, v] : RealizadoSql(gerencial, empresa, data)) real[std::get<0>(k)] += v;
        std::set<int64_t> vistas;
        for (c->First(); !c->Eof(); c->Next()) {
          const int64_t k = conta.at(c->FieldByName("CLASSIFCONTA")->AsString());
          vistas.insert(k);
          const double o = c->FieldByName("C" + std::to_string(mes) + "_1")->AsFloat();
          const double r = c->FieldByName("C" + std::to_string(mes) + "_2")->AsFloat();
          EXPECT_NEAR(o, orc[k], 0.005) << gerencial << " " << empresa << " " << data << " " << k;
          EXPECT_NEAR(r, real[k], 0.005) << gerencial << " " << empresa << " " << data << " " << k;
          EXPECT_NEAR(c->FieldByName("C" + std::to_string(mes) + "_3")->AsFloat(), r - o, 0.005);
          ++celulas;
        }
        for (const auto& [k, v] : orc) {
          if (std::fabs(v) >= 0.005) {
            EXPECT_TRUE(vistas.count(k)) << gerencial << " " << empresa << " " << data << " " << k;
          }
        }
      }
    }
  Nutilform::LiberarDMsRegistrados();
  EXPECT_GT(celulas, 1000);
}

}  // namespace
