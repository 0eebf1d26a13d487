// The report utility routines of the trial balances and balance listings:
// classification groups to include or leave out, the zero-balance rule,
// amount texts, the term text spacing and the last-movement date.
#include <gtest/gtest.h>

#include <tuple>

#include "host/books/opcoes.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/nrwutilapp.h"
#include "host/report/report.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// A small chart and a few entries: "1.1" has a sibling "1.10" that a group
// "1.1" must not take; one entry is an IFRS adjustment.
const char* kPlano = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa'), (2, 'Beta');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA) values
  (1, 1, '1', 'ATIVO', 1), (1, 11, '1.1', 'Circulante', 1), (1, 111, '1.1.01', 'Caixa', 2),
  (1, 112, '1.1.02', 'Bancos', 2), (1, 110, '1.10', 'Outros', 2), (1, 2, '2', 'PASSIVO', 1),
  (1, 21, '2.1', 'Fornecedores', 2), (1, 3, '3', 'RECEITAS', 1), (1, 31, '3.1', 'Vendas', 2),
  (2, 111, '1.1.01', 'Caixa', 2);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB,
  CODIGOORIGLCTOCTB) values
  (1, 1, 1, '2024-01-10', 111, 31, 100, 'LM'),
  (1, 2, 1, '2024-02-20', 112, 111, 40, 'LM'),
  (1, 3, 1, '2024-03-05', 21, NULL, 10, 'LM'),
  (1, 4, 1, '2024-03-25', 111, 21, 5, 'AI'),
  (2, 5, 1, '2024-04-01', 111, NULL, 7, 'LM');
)SQL";

class Nrwutil : public ::testing::Test {
protected:
  void SetUp() override {
    Conn = CreateSchemaDb(Dir / "util.sqlite");
    Conn->ExecuteScript(kPlano);
    nDMConexao::SetConnection(Conn.get());
  }
  void TearDown() override {
    nDMConexao::SetConnection(nullptr);
    Conn.reset();
  }
  TempDir Dir;
  std::unique_ptr<TnConnection> Conn;
};

// A balance table as the provider gives it, for the zero-balance rule.
std::unique_ptr<TnClientDataSet> Balanco(const std::vector<std::tuple<std::string, int, int, double, double>>& linhas) {
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  ds->FieldDefs().Add("TIPOCONTA", ftInteger);
  ds->FieldDefs().Add("CODIGOESTAB", ftInteger);
  ds->FieldDefs().Add("SALDOANTERIOR", ftFloat);
  ds->FieldDefs().Add("DEBITO", ftFloat);
  ds->CreateDataSet();
  for (const auto& [classif, tipo, estab, ant, deb] : linhas)
    ds->AppendRecord({Variant(classif), Variant(tipo), Variant(estab), Variant(ant), Variant(deb)});
  return ds;
}

TEST(NrwutilGrupos, TextoDosGruposEFiltro) {
  EXPECT_EQ(Nrwutilapp::GruposClassif(" 1.1; 3 ,1.1,, 2."), (std::vector<std::string>{"1.1", "3", "2"}));
  EXPECT_TRUE(Nrwutilapp::GruposClassif("  ").empty());
  // Anything but digits and dots never reaches a filter or a statement.
  for (const char* ruim : {"1.a", "1..2", ".1", "1' or '1'='1", "1%", "1_2"})
    EXPECT_THROW(Nrwutilapp::GruposClassif(ruim), EConvertError) << ruim;
  EXPECT_EQ(Nrwutilapp::IncluiExcluiGruposClassif(1, ""), "");
  EXPECT_THROW(Nrwutilapp::IncluiExcluiGruposClassif(3, "1"), EConvertError);

  // The conditions select on a balance table: "1.1" takes its subtree, not "1.10".
  auto ds = Balanco({{"1", 1, 0, 0, 0}, {"1.1", 1, 0, 0, 0}, {"1.1.01", 2, 0, 0, 0}, {"1.10", 2, 0, 0, 0},
                     {"2.1", 2, 0, 0, 0}, {"3.1", 2, 0, 0, 0}});
  auto classifs = [&](const std::string& filtro) {
    ds->SetFilter(filtro);
    ds->SetFiltered(true);
    std::vector<std::string> out;
    for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(ds->FieldByName("CLASSIFCONTA")->AsString());
    ds->SetFiltered(false);
    return out;
  };
  EXPECT_EQ(classifs(Nrwutilapp::IncluiExcluiGruposClassif(1, "1.1;3")), (std::vector<std::string>{"1.1", "1.1.01", "3.1"}));
  EXPECT_EQ(classifs(Nrwutilapp::IncluiExcluiGruposClassif(2, "1.1;3")), (std::vector<std::string>{"1", "1.10", "2.1"}));
  // A column of another name (cost centres).
  EXPECT_NE(Nrwutilapp::IncluiExcluiGruposClassif(1, "3", "CLASSIFCENTROCUSTO").find("CLASSIFCENTROCUSTO like '3.%'"),
            std::string::npos);
}

TEST_F(Nrwutil, OmitirGruposClassifPorConta) {
  auto t = Nrwutilapp::OmitirGruposClassif(1, "1.1;3");
  std::vector<int64_t> contas;
  for (t->First(); !t->Eof(); t->Next()) contas.push_back(t->FieldByName("CONTACTB")->AsLargeInt());
  EXPECT_EQ(contas, (std::vector<int64_t>{3, 11, 31, 111, 112}));  // indexed by account; 1.10 (110) out
  EXPECT_TRUE(t->FindKey({Variant(112)}));
  EXPECT_FALSE(t->FindKey({Variant(110)}));
  // Refilled for another company and text: the same table, new rows.
  TnClientDataSet* antes = t.get();
  Nrwutilapp::OmitirGruposClassif(t, 2, "1");
  EXPECT_EQ(t.get(), antes);
  EXPECT_EQ(t->RecordCount(), 1);
  EXPECT_TRUE(t->FindKey({Variant(111)}));
  Nrwutilapp::OmitirGruposClassif(t, 1, "");
  EXPECT_TRUE(t->Active());
  EXPECT_EQ(t->RecordCount(), 0);
  EXPECT_THROW(Nrwutilapp::OmitirGruposClassif(t, 1, "1;x"), EConvertError);
}

// The zero-balance rule: own amounts first; a synthetic row at zero is kept
// when an account under it, within the condition, has an amount of the named
// columns (amounts that cancel out); analytic rows at zero never are.
TEST(NrwutilSaldoZero, AvaliarContaSaldoZero) {
  auto copia = Balanco({{"1", 1, 0, 0, 0},
                        {"1.1", 1, 0, 0, 0},
                        {"1.1.01", 2, 0, 100, 0},
                        {"1.1.02", 2, 0, -100, 0},
                        {"1.10", 2, 0, 0, 0},
                        {"1.2", 1, 0, 0, 0},
                        {"1.2.01", 2, 0, 0, 0},
                        {"1.2.01", 2, 2, 0, 30},
                        {"1.20", 2, 0, 0, 55}});
  const Variant nomes = VarArrayOf({"SALDOANTERIOR", "DEBITO"});
  const Variant zeros = VarArrayOf({0.0, 0.001});
  struct TCaso {
    int Tipo;
    const char* Classif;
    Variant Valores, Nomes;
    const char* Condicao;
    bool Esperado;
  };
  const TCaso casos[] = {
      {2, "1.1.01", VarArrayOf({100.0, 0.0}), nomes, "", true},
      {1, "1", VarArrayOf({0.0, -0.01}), nomes, "", true},      // a cent counts
      {2, "1.10", zeros, nomes, "", false},                       // analytic at zero
      {1, "1.1", zeros, nomes, "", true},                         // children cancel out
      {1, "1.1", zeros, VarArrayOf({"DEBITO"}), "", false},       // not in the named column
      {1, "1.2", zeros, nomes, "", true},                         // branch 2 has a debit
      {1, "1.2", zeros, nomes, "CODIGOESTAB = 0", false},         // not within the condition
      {1, "1.2", zeros, nomes, "CODIGOESTAB = 2", true},
      {1, "1.1.02", zeros, nomes, "", false},                     // no rows under it ("1.20" is no child of "1.2")
      {1, "1.2", Variant(0.0), Variant("DEBITO"), "", true},      // single values instead of arrays
  };
  copia->Last();
  const int rec = copia->RecNo();
  for (const TCaso& c : casos)
    EXPECT_EQ(Nrwutilapp::AvaliarContaSaldoZero(c.Tipo, c.Classif, c.Valores, c.Nomes, copia.get(), c.Condicao), c.Esperado)
        << c.Classif << " " << c.Condicao;
  EXPECT_EQ(copia->RecNo(), rec);  // the copy's cursor stays
  EXPECT_THROW(Nrwutilapp::AvaliarContaSaldoZero(1, "1", zeros, VarArrayOf({"NADA"}), copia.get(), ""), EDatabaseError);
  EXPECT_THROW(Nrwutilapp::AvaliarContaSaldoZero(1, "1", zeros, nomes, copia.get(), "CODIGOESTAB = "), EDatabaseError);
  EXPECT_FALSE(Nrwutilapp::AvaliarContaSaldoZero(1, "1", zeros, nomes, nullptr, ""));
}

TEST(NrwutilValores, TextosDosValores) {
  EXPECT_EQ(Nrwutilapp::FormatValorCtb(1234.5), "1.234,50");
  EXPECT_EQ(Nrwutilapp::FormatValorCtb(-80), "-80,00");
  EXPECT_EQ(Nrwutilapp::FormatValorCtb(-0.004), "0,00");
  EXPECT_EQ(Nrwutilapp::FormatValorCtb(1234567.005), "1.234.567,01");

  TnrwReport rep{TReportDefinition()};
  Nrwutilapp::FormatarValoresComParenteses(&rep, "R3;p3", -1500.25);
  EXPECT_EQ(rep.GetParams()->GetValues("R3"), "(1.500,25");
  EXPECT_EQ(rep.GetParams()->GetValues("p3"), ")");
  Nrwutilapp::FormatarValoresComParenteses(&rep, "R3;p3", 0.001);
  EXPECT_EQ(rep.GetParams()->GetValues("R3"), "0,00");
  EXPECT_EQ(rep.GetParams()->GetValues("p3"), "");
  Nrwutilapp::FormatarValoresComParenteses(&rep, "R6", -2);
  EXPECT_EQ(rep.GetParams()->GetValues("R6"), "(2,00");

  EXPECT_EQ(Nrwutilapp::QtdNiveis("1.01.002"), 3);
  EXPECT_EQ(Nrwutilapp::PorEspacosEntrePalavras("  Termo  de\tabertura \r\n\n do   Livro  "), "Termo de abertura\n\ndo Livro");
  EXPECT_EQ(Nrwutilapp::PorEspacosEntrePalavras(""), "");
}

// The last movement on or before the final date, both sides of the entries;
// the fiscal kind alone leaves out the IFRS adjustment; one statement per
// company, date and kinds, then the cache.
TEST_F(Nrwutil, ImprimeDataUltimoMov) {
  std::unique_ptr<TnClientDataSet> cache;
  const std::vector<int> societario{tsSocietario}, fiscal{tsFiscal}, ambos{tsSocietario, tsFiscal};
  auto ultimo = [&](int empresa, int64_t conta, const std::string& fim, const std::vector<int>& tipos) {
    return Nrwutilapp::ImprimeDataUltimoMov(empresa, conta, "01/01/2024", fim, tipos, cache, 0);
  };
  EXPECT_EQ(ultimo(1, 111, "31/12/2024", societario), "25/03/2024");
  EXPECT_EQ(ultimo(1, 111, "31/12/2024", fiscal), "20/02/2024");  // the IFRS adjustment is no fiscal movement
  EXPECT_EQ(ultimo(1, 111, "31/12/2024", ambos), "25/03/2024");
  EXPECT_EQ(ultimo(1, 21, "31/12/2024", societario), "25/03/2024");
  EXPECT_EQ(ultimo(1, 112, "15/02/2024", societario), "");  // nothing up to then
  EXPECT_EQ(ultimo(1, 111, "15/02/2024", societario), "10/01/2024");
  EXPECT_EQ(ultimo(1, 110, "31/12/2024", societario), "");  // never moved
  EXPECT_EQ(ultimo(2, 111, "", societario), "01/04/2024");  // no final date
  // Later entries do not reach a company already read: the cache answers.
  Conn->Execute("insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, VALORLCTOCTB) "
                "values (1, 9, 1, '2024-06-30', 112, 1)",
                Variant());
  EXPECT_EQ(ultimo(1, 112, "31/12/2024", societario), "20/02/2024");
  std::unique_ptr<TnClientDataSet> outro;
  EXPECT_EQ(Nrwutilapp::ImprimeDataUltimoMov(1, 112, "", "31/12/2024", societario, outro, 0), "30/06/2024");
  EXPECT_THROW(ultimo(1, 111, "32/13/2024", societario), EConvertError);
}

}  // namespace
