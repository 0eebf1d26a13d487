// The journal by cost centre (Diário Gerencial) printed through the host:
// blocked companies, every part once on the line of its side, headings and
// day headings, continued groups and days named again, one book per branch, two companies sharing
// their first group, the layout guard.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/dataset.h"
#include "host/core/rtl.h"
#include "host/output/fontmetrics.h"
#include "tests/cost_center_books.h"
#include "tests/fixture_gerencial.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

class JournalCostCenter : public LivroGerFixture {
protected:
  TPrintResult Print(TParams extra) {
    return ImprimirLivro("nRptJournalCostCenter", "01/01/2024", "31/03/2024", std::move(extra));
  }
};

// Every part once, its counterpart in the column of its side; group and
// day headings; a close after each group.
TEST_F(JournalCostCenter, EveryPartOnceOnItsSide) {
  auto v = Linhas(Print({{"pTipoMesclarPlano", "2"}}).Log);
  std::multiset<std::string> partes;
  std::vector<std::string> grupos, dias;
  int fechamentos = 0;
  for (const TLinha& l : v) {
    if (l.Secao == 12 && !l["R6"].empty()) partes.insert(l["R6"] + " D[" + l["Memorando3"] + "] C[" + l["Memorando2"] + "]");
    if (l.Secao == 9) grupos.push_back(l["R2"]);
    if (l.Secao == 10) dias.push_back(l["EtqData"]);
    if (l.Secao == 17) ++fechamentos;
  }
  EXPECT_EQ(partes, (std::multiset<std::string>{
                        "500,00 D[] C[Centro: 5 - Loja]", "50,00 D[Centro: 5 - Loja] C[]", "600,00 D[Centro: 5 - Loja] C[]",
                        "600,00 D[Centro: 2 - Financeiro] C[]", "400,00 D[Centro: 3 - Pessoal] C[]",
                        "200,00 D[Centro: 3 - Pessoal] C[]", "300,00 D[Centro: 2 - Financeiro] C[]"}));
  EXPECT_EQ(grupos, (std::vector<std::string>{"Conta: 3101 - 3.1.01 Vendas", "Conta: 4101 - 4.1.01 Salários",
                                              "Conta: 4102 - 4.1.02 Aluguel"}));
  EXPECT_EQ(dias, (std::vector<std::string>{"Data:  20/01/2024", "Data:  15/02/2024", "Data:  10/03/2024",
                                            "Data:  10/01/2024", "Data:  20/02/2024", "Data:  05/02/2024"}));
  EXPECT_EQ(fechamentos, 3);
  // By centre: the accounts are the counterparts.
  auto c = Linhas(Print({{"pTipoMesclarPlano", "1"}}).Log);
  std::vector<std::string> centros;
  for (const TLinha& l : c)
    if (l.Secao == 9) centros.push_back(l["R2"]);
  EXPECT_EQ(centros, (std::vector<std::string>{"Centro: 2 - 1.01 Financeiro", "Centro: 3 - 1.02 Pessoal",
                                               "Centro: 5 - 2.01 Loja"}));
  int comConta = 0;
  for (const TLinha& l : c)
    if (l.Secao == 12 && l["Memorando3"] == "Conta: 4101 - Salários") ++comConta;
  EXPECT_EQ(comConta, 3);
}

// Per-branch books: the parts of each branch on pages of their own, with
// that branch in the header.
TEST_F(JournalCostCenter, BooksPerBranch) {
  TPrintResult r = Print({{"pImpRelCadaFilial", "1"}, {"pInclLivroFol", "1"}});
  std::map<int, std::set<std::string>> valores, estab;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 12 && !Text(s, "R6").empty()) valores[p.Index].insert(Text(s, "R6"));
      if (s.Number == 15) estab[p.Index].insert(Text(s, "EtqEstab"));
    }
  ASSERT_EQ(valores.size(), 2u);
  EXPECT_EQ(valores.begin()->second, (std::set<std::string>{"600,00", "400,00", "300,00"}));
  EXPECT_EQ(valores.rbegin()->second, (std::set<std::string>{"500,00", "50,00", "200,00", "600,00"}));
  ASSERT_EQ(estab.size(), 2u);
  EXPECT_NE(estab.begin()->second, estab.rbegin()->second);
}

// Two companies whose first group is the same account both get the heading,
// each on pages of its own.
TEST_F(JournalCostCenter, TwoCompaniesSharingTheFirstGroup) {
  TPrintResult r = Print({{"pCodigoEmpresa", "20;22"}});
  auto v = Linhas(r.Log);
  int titulos = 0;
  for (const TLinha& l : v)
    if (l.Secao == 9 && l["R2"] == "Conta: 3101 - 3.1.01 Vendas") ++titulos;
  EXPECT_EQ(titulos, 2);
  std::set<std::string> porPagina1, porPagina2;
  for (const TPrintSection& s : r.Log.Pages.front().Sections)
    if (s.Number == 1) porPagina1.insert(Text(s, "EtqEmpresa"));
  for (const TPrintSection& s : r.Log.Pages.back().Sections)
    if (s.Number == 1) porPagina2.insert(Text(s, "EtqEmpresa"));
  EXPECT_NE(porPagina1, porPagina2);
}

// A day that goes on to the next page is named again under the column
// titles and the heading of the account it continues.
TEST_F(JournalCostCenter, ContinuedDay) {
  TnClientDataSet ds;
  CriarTabelaRazaoGer(ds, false);
  for (int i = 1; i <= 120; ++i) {
    ds.Append();
    ds.FieldByName("Data")->SetValue(Variant::Date(EncodeDate(2024, 2, 2)));
    ds.FieldByName("Sequencia")->SetAsString(std::to_string(i));
    ds.FieldByName("Historico")->SetAsString("Lançamento " + std::to_string(i));
    ds.FieldByName("ValorLctoGer")->SetAsFloat(i);
    ds.FieldByName("ContaCtb")->SetAsInteger(4101);
    ds.FieldByName("ClassifConta")->SetAsString("4.1.01");
    ds.FieldByName("DescrConta")->SetAsString("Salários");
    ds.FieldByName("CodigoCentroCusto")->SetAsInteger(2);
    ds.FieldByName("ClassifCentroCusto")->SetAsString("1.01");
    ds.FieldByName("DescrCentroCusto")->SetAsString("Financeiro");
    ds.FieldByName("CodigoEstab")->SetAsInteger(1);
    ds.FieldByName("NaturezaLctoGer")->SetAsInteger(i % 2 ? 1 : -1);
    ds.Post();
  }
  TPrintResult r = Print({{"pClientRefer", ds.HandleText()}});
  ASSERT_GE(r.Log.Pages.size(), 2u);
  int partes = 0;
  for (const TLinha& l : Linhas(r.Log))
    if (l.Secao == 12 && !l["R6"].empty()) ++partes;
  EXPECT_EQ(partes, 120);
  // Each further page names the account and the day it goes on with.
  for (std::size_t i = 1; i < r.Log.Pages.size(); ++i) {
    std::vector<std::string> abertura;
    for (const TPrintSection& s : r.Log.Pages[i].Sections)
      if (s.Number == 9 || s.Number == 10) abertura.push_back(Text(s, s.Number == 9 ? "R2" : "EtqData"));
    EXPECT_EQ(abertura, (std::vector<std::string>{"Conta: 4101 - 4.1.01 Salários (continuação)",
                                                  "Data:  02/02/2024 (continuação)"}))
        << "page " << r.Log.Pages[i].Index;
  }
  EXPECT_EQ(PaginasDentroDeGrupoSemNome(r.Log), std::vector<std::string>{});
}

// A caller's rows whose descriptions run to 6,000 characters: each group's
// heading (the account's description) prints whole once, and a page that
// opens inside the group repeats it cut with "…" to one line of its box,
// however long it is; so the pages grow with the rows. By hand: a row's
// texts take about 6,000 / 119 = 51 heading lines of 18 units (the heading's
// box holds 119 columns) and 6,000 / 24 = 250 lines of 14 units of the
// counterpart's column (24 columns), some 4,400 units, under 6 pages of the
// 811 a page's body holds (1,047 printable, 176 of header, 20 of column
// titles, 40 kept at the foot): 8 pages a row bound it.
TEST_F(JournalCostCenter, LongDescriptionsRepeatACutHeading) {
  std::string longo;
  while (longo.size() < 6000) longo += "palavra ";
  auto imprimir = [&](int linhas) {
    TnClientDataSet ds;
    CriarTabelaRazaoGer(ds, false, 7000);
    for (int i = 1; i <= linhas; ++i) {
      ds.Append();
      ds.FieldByName("Data")->SetValue(Variant::Date(EncodeDate(2024, 2, 2)));
      ds.FieldByName("Sequencia")->SetAsString(std::to_string(i));
      ds.FieldByName("Historico")->SetAsString("Lançamento " + std::to_string(i));
      ds.FieldByName("ValorLctoGer")->SetAsFloat(i);
      ds.FieldByName("ContaCtb")->SetAsInteger(5000 + i);
      ds.FieldByName("ClassifConta")->SetAsString("5." + std::to_string(i));
      ds.FieldByName("DescrConta")->SetAsString(longo);
      ds.FieldByName("CodigoCentroCusto")->SetAsInteger(2);
      ds.FieldByName("ClassifCentroCusto")->SetAsString("1.01");
      ds.FieldByName("DescrCentroCusto")->SetAsString(longo);
      ds.FieldByName("CodigoEstab")->SetAsInteger(1);
      ds.FieldByName("NaturezaLctoGer")->SetAsInteger(1);
      ds.Post();
    }
    return Print({{"pTipoMesclarPlano", "2"}, {"pClientRefer", ds.HandleText()}});
  };
  const TPrintResult r = imprimir(10);
  int cortados = 0;
  for (const TPrintPage& p : r.Log.Pages) {
    int repetidas = 0, proprias = 0;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number != 9 && s.Number != 10 && s.Number != 12) continue;
      const std::string t = Text(s, s.Number == 9 ? "R2" : s.Number == 10 ? "EtqData" : "R6");
      if (t.ends_with(" (continuação)")) {
        ++repetidas;
        if (s.Number == 9) {
          EXPECT_TRUE(t.ends_with("… (continuação)")) << "page " << p.Index << ": " << t;
          ++cortados;
        }
      } else {
        ++proprias;
      }
    }
    // At most the group's heading and the day's, a line each, then lines of the page's own.
    EXPECT_LE(repetidas, 2) << "page " << p.Index;
    EXPECT_GT(proprias, 0) << "page " << p.Index;
  }
  EXPECT_GT(cortados, 0);
  EXPECT_GE(r.Log.Pages.size(), 10u);
  EXPECT_LE(r.Log.Pages.size(), 10u * 8);
  // Twice the rows, at most twice the pages.
  EXPECT_LE(imprimir(20).Log.Pages.size(), 2 * r.Log.Pages.size() + 1);
  EXPECT_EQ(PaginasDentroDeGrupoSemNome(r.Log), std::vector<std::string>{});
}

// The caller's rows of two companies, in no order of their own: both
// companies print, the rows are reordered for the book, and the caller gets
// its table back unordered and unfiltered.
TEST_F(JournalCostCenter, CallersRowsGivenBackAsTheyWere) {
  TnClientDataSet ds;
  CriarTabelaRazaoGer(ds, true);
  // Company 22's rows first, the later day before the earlier one.
  for (auto [emp, dia, valor] : std::vector<std::tuple<int, int, double>>{{22, 20, 7}, {20, 15, 30}, {20, 5, 40}}) {
    ds.Append();
    ds.FieldByName("CODIGOEMPRESA")->SetAsInteger(emp);
    ds.FieldByName("Data")->SetValue(Variant::Date(EncodeDate(2024, 2, dia)));
    ds.FieldByName("Sequencia")->SetAsString(std::to_string(dia));
    ds.FieldByName("Historico")->SetAsString("Folha");
    ds.FieldByName("ValorLctoGer")->SetAsFloat(valor);
    ds.FieldByName("ContaCtb")->SetAsInteger(4101);
    ds.FieldByName("ClassifConta")->SetAsString("4.1.01");
    ds.FieldByName("DescrConta")->SetAsString("Salários");
    ds.FieldByName("CodigoCentroCusto")->SetAsInteger(2);
    ds.FieldByName("ClassifCentroCusto")->SetAsString("1.01");
    ds.FieldByName("DescrCentroCusto")->SetAsString("Financeiro");
    ds.FieldByName("CodigoEstab")->SetAsInteger(1);
    ds.FieldByName("NaturezaLctoGer")->SetAsInteger(1);
    ds.Post();
  }
  ASSERT_EQ(ds.GetIndexFieldNames(), "");
  TPrintResult r = Print({{"pCodigoEmpresa", "20;22"}, {"pTipoMesclarPlano", "2"}, {"pClientRefer", ds.HandleText()}});
  std::vector<std::string> valores;
  for (const TLinha& l : Linhas(r.Log))
    if (l.Secao == 12 && !l["R6"].empty()) valores.push_back(l["R6"]);
  EXPECT_EQ(valores, (std::vector<std::string>{"40,00", "30,00", "7,00"}));
  EXPECT_EQ(ds.GetIndexFieldNames(), "");
  EXPECT_FALSE(ds.Filtered());
  std::vector<int> empresas;
  for (ds.First(); !ds.Eof(); ds.Next()) empresas.push_back(ds.FieldByName("CODIGOEMPRESA")->AsInteger());
  EXPECT_EQ(empresas, (std::vector<int>{22, 20, 20}));
}

// A malformed interval is refused naming the parameter that holds it,
// whether or not the other one is filled.
TEST_F(JournalCostCenter, MalformedIntervalNamesItsParameter) {
  struct TCaso {
    TParams Valores;
    const char* Nome;
  };
  for (const TCaso& c : {TCaso{{{"pCodigoEstab", "1;x"}}, "pCodigoEstab"},
                         TCaso{{{"pCodigoEmpresa", ""}, {"pCodigoEstab", "1;x"}}, "pCodigoEstab"},
                         TCaso{{{"pCodigoEmpresa", "20;x"}}, "pCodigoEmpresa"}}) {
    try {
      Print(c.Valores);
      ADD_FAILURE() << "no error for " << c.Nome;
    } catch (const std::exception& e) {
      const std::string esperado = std::string("Parâmetro \"") + c.Nome + "\" com intervalo inválido: ";
      EXPECT_EQ(std::string(e.what()).substr(0, esperado.size()), esperado) << e.what();
    }
  }
}

// ---- the demo ledger and the layout guard ------------------------------------------

const char* kNomesLongos = R"SQL(
update PLANOESPEC set DESCRCONTA = 'Despesas com salários, ordenados, gratificações, férias e décimo terceiro do pessoal'
  where CODIGOEMPRESA = 20 and CONTACTB = 4101;
update CENTROCUSTO set DESCRCENTROCUSTO = 'Departamento financeiro, contas a pagar e tesouraria central'
  where CODIGOEMPRESA = 20 and CODIGOCENTROCUSTO = 2;
update PLANOESPEC set CLASSIFCONTA = '4.1.01.001.0001' where CODIGOEMPRESA = 20 and CONTACTB = 4101;
update LCTOCTB set COMPLHIST = 'complemento muito longo do histórico do lançamento para ocupar mais de uma linha inteira da coluna de históricos'
  where CODIGOEMPRESA = 20;
)SQL";

void ConferirLayout(const TPrintLog& log) { ConferirLayoutLivroGer(log, 15); }

// Company 2 of the demo has one-sided entries: blocked with its message;
// the others print; every text stays in its box in both layouts.
TEST(JournalCostCenterDemo, BlockedCompanyAndLayout) {
  TempDir dir;
  TDemoOptions o;
  o.Companies = 3;
  o.Entries = 3000;
  o.Seed = 4;
  GenerateDemoDatabase(dir / "demo.sqlite", o);
  FixtureDb longos({kFixtureGer, kNomesLongos});
  for (const char* grafico : {"0", "1"})
    for (const char* mescla : {"1", "2"}) {
      SCOPED_TRACE(std::string("grafico ") + grafico + " mescla " + mescla);
      TPrintResult r = PrintModule("nRptJournalCostCenter", dir / "demo.sqlite",
                                   {{"pCodigoEmpresa", "1-3"}, {"pDataInicial", "01/03/2024"}, {"pDataFinal", "31/03/2024"},
                                    {"pImprimirModoGrafico", grafico}, {"pTipoMesclarPlano", mescla}});
      int erros = 0;
      for (const TPrintMessage& m : r.Log.Messages)
        if (m.Kind == 0) {
          EXPECT_EQ(m.Text, "Empresa: 0002 Metalúrgica Atlântico S.A. - Possui diferenças nos lançamentos! Relatório desta "
                            "empresa foi bloqueado.");
          ++erros;
        }
      EXPECT_EQ(erros, 1);
      std::set<std::string> empresas;
      for (const TPrintPage& p : r.Log.Pages)
        for (const TPrintSection& s : p.Sections)
          if (s.Number == 1) empresas.insert(Text(s, "EtqEmpresa"));
      EXPECT_EQ(empresas.size(), 2u);
      for (const std::string& e : empresas) EXPECT_EQ(e.find("Atlântico"), std::string::npos);
      ConferirLayout(r.Log);
      ConferirLayout(longos.Print("nRptJournalCostCenter", {{"pCodigoEmpresa", "20"}, {"pDataInicial", "01/01/2024"},
                                                            {"pDataFinal", "31/03/2024"}, {"pImprimirModoGrafico", grafico},
                                                            {"pTipoMesclarPlano", mescla}})
                         .Log);
    }
}

}  // namespace
