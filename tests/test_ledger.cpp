// The general ledger (Livro Razão) printed through the host: account blocks
// with the balance brought forward, entry lines with the running balance,
// day, month and account totals, the balance column modes, wrapped
// histories, continued headings, blank pages and front-and-back parity,
// consolidated cash accounts, the export table, the caller's dataset, the
// recognition on every page; and the shared book routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/form.h"
#include "reports/common/books/pages.h"
#include "reports/common/books/routines.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// Company 1 (two branches): Banco (111) with five entries over January and
// February 2024 and a balance of 500,00 brought forward; Estoques (113) with
// a balance and no entries; Caixa (114), a consolidated cash account, with
// entries of one day in two branches. Company 2: two entries of Banco Beta a
// year apart. Company 3: 120 entries on one account (several pages), book
// printed front and back. Company 4: no entries.
const char* kFixture = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.'),
  (3, 'Gama Serviços Ltda'), (4, 'Delta Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (1, 1, '11222333000181', 2, 'SP', 'MATRIZ'), (1, 2, '11222333000262', 2, 'SP', 'FILIAL'),
  (2, 1, '12345678909', 1, 'AL', 'MATRIZ'), (3, 1, '11222333000343', 2, 'SP', 'MATRIZ'),
  (4, 1, '11222333000424', 2, 'SP', 'MATRIZ');
insert into CFGEMPRESACTB (CODIGOEMPRESA, CONSOLIDACONTACAIXA, NUMERODCTO) values (1, 1, 1), (2, 0, 0), (3, 0, 0);
insert into CONTROLELIVRO (CODIGOEMPRESA, CODIGOESTAB, TIPOLIVRO, FRENTEVERSO, NUMEROLIVRO, NUMEROFOLHA) values
  (3, 1, 12, 1, 1, 2);
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Venda'), (2, 'Pagamento'),
  (3, 'Recebimentos do dia'), (4, 'Pagamentos do dia');
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB, CODIGOHISTCTBDEB, CODIGOHISTCTBCRED) values (1, 3, 114, 3, 4);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO', 1, 1), (1, 11, '1.1', 'CIRCULANTE', 1, 1), (1, 111, '1.1.01', 'Banco', 2, 1),
  (1, 112, '1.1.02', 'Clientes', 2, 1), (1, 113, '1.1.03', 'Estoques', 2, 1), (1, 114, '1.1.04', 'Caixa', 2, 1),
  (1, 2, '2', 'PASSIVO', 1, -1), (1, 211, '2.1.01', 'Fornecedores', 2, -1),
  (1, 3, '3', 'RECEITAS', 1, -1), (1, 311, '3.1.01', 'Vendas', 2, -1),
  (2, 1, '1', 'ATIVO', 1, 1), (2, 11, '1.1.01', 'Banco Beta', 2, 1), (2, 3, '3', 'RECEITAS', 1, -1),
  (2, 31, '3.1.01', 'Receita Beta', 2, -1),
  (3, 1, '1', 'ATIVO', 1, 1), (3, 11, '1.1.01', 'Banco Gama', 2, 1), (3, 3, '3', 'RECEITAS', 1, -1),
  (3, 31, '3.1.01', 'Receita Gama', 2, -1),
  (4, 1, '1', 'ATIVO', 1, 1), (4, 11, '1.1.01', 'Banco Delta', 2, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values
  (1, 1, 1, '2023-12-15', 111, 211, 500.00, 2, 'saldo', ''),
  (1, 2, 1, '2023-12-15', 113, 211, 70.00, 2, 'estoque', ''),
  (1, 10, 1, '2024-01-02', 111, 311, 100.00, 1, 'NF 1', 'D1'),
  (1, 11, 1, '2024-01-02', 111, 112, 5.00, 1, 'NF 2', 'D2'),
  (1, 12, 1, '2024-01-03', 211, 111, 30.00, 2, 'Fornecedor X', 'D3'),
  (1, 13, 1, '2024-01-31', 111, 112, 20.00, 1, 'NF 3', 'D4'),
  (1, 14, 1, '2024-02-15', 111, 311, 10.00, 1, 'NF 4', 'D5'),
  (1, 20, 1, '2024-01-05', 114, 311, 10.00, 1, 'c1', ''),
  (1, 21, 1, '2024-01-05', 114, 311, 15.00, 1, 'c2', ''),
  (1, 22, 2, '2024-01-05', 114, 311, 7.00, 1, 'c3', ''),
  (1, 23, 1, '2024-01-05', 211, 114, 4.00, 2, 'c4', ''),
  (2, 1, 1, '2024-01-31', 11, 31, 70.00, 1, '', ''),
  (2, 2, 1, '2025-01-15', 11, 31, 30.00, 1, '', '');
)SQL";

using TParams = std::vector<std::pair<std::string, std::string>>;

// The printed lines of a run, in order, with the objects' texts.
struct TLinha {
  int Pagina = 0;
  int Secao = 0;
  std::map<std::string, std::string> T;
  std::map<std::string, TPrintObject> O;
  std::string operator[](const std::string& n) const {
    auto it = T.find(n);
    return it == T.end() ? "<absent>" : it->second;
  }
};

std::vector<TLinha> Linhas(const TPrintLog& log) {
  std::vector<TLinha> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections) {
      TLinha l;
      l.Pagina = p.Index;
      l.Secao = s.Number;
      for (const TPrintObject& o : s.Objects) {
        l.T[o.Name] = o.Text;
        l.O[o.Name] = o;
      }
      out.push_back(std::move(l));
    }
  return out;
}

bool EhTotal(const TLinha& l) { return l.Secao == 8 && l["DataLcto"].rfind("*", 0) == 0; }

// The entry lines (section 8) of the block of one account, headings and
// continued headings telling which account is printed.
std::vector<TLinha> Bloco(const std::vector<TLinha>& linhas, const std::string& conta) {
  std::vector<TLinha> out;
  std::string atual;
  for (const TLinha& l : linhas) {
    if (l.Secao == 10) atual = l["EtqConta"];
    if (l.Secao == 13) atual = l["EtqContaT"];
    if (l.Secao == 12) atual = l["EtqContConta"];
    if (l.Secao == 8 && atual == "Conta: " + conta) out.push_back(l);
  }
  return out;
}

// The lines with a history that went on to the next lines joined back into
// one line per entry (a continuation line has no date).
std::vector<TLinha> Entradas(const std::vector<TLinha>& linhas) {
  std::vector<TLinha> out;
  for (const TLinha& l : linhas) {
    if (l.Secao == 8 && l["DataLcto"].empty() && !out.empty() && out.back().Secao == 8) {
      out.back().T["ValorHistorico"] += " " + l["ValorHistorico"];
      continue;
    }
    out.push_back(l);
  }
  return out;
}

// Company 3's 120 entries.
std::string LancamentosGama() {
  std::string sql;
  for (int k = 1; k <= 120; ++k)
    sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
           "VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values (3, " +
           std::to_string(k) + ", 1, '2024-01-" + (k % 28 < 9 ? "0" : "") + std::to_string(k % 28 + 1) +
           "', 11, 31, 10.00, 1, 'item " + std::to_string(k) + "', '');\n";
  return sql;
}

class GeneralLedger : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "fixture.sqlite";
    auto conn = CreateSchemaDb(Db);
    conn->ExecuteScript(kFixture);
    conn->ExecuteScript(LancamentosGama());
  }
  static void TearDownTestSuite() { delete Dir; }

  static TPrintResult Print(TParams params, int cancelAt = 0) {
    TParams all = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pImpRelCadaFilial", "0"},
                   {"pInclLivroFol", "0"}, {"pFrenteVerso", "0"}};
    for (auto& p : params) all.push_back(p);
    return PrintModule("nRptLedger", Db, all, cancelAt);
  }

  static TempDir* Dir;
  static std::string Db;
};
TempDir* GeneralLedger::Dir = nullptr;
std::string GeneralLedger::Db;

TEST_F(GeneralLedger, BlockHasHeadingPreviousBalanceEntriesAndRunningBalance) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}});
  std::vector<TLinha> linhas = Linhas(r.Log);
  std::vector<TLinha> banco = Entradas(Bloco(linhas, "111"));
  ASSERT_EQ(banco.size(), 6u);
  EXPECT_EQ(banco[0]["DataLcto"], "31/12/2023");
  EXPECT_EQ(banco[0]["ValorHistorico"], "Saldo anterior...");
  EXPECT_EQ(banco[0]["Etiqueta12"], "500,00");
  EXPECT_EQ(banco[0]["Etiqueta21"], "500,00D");
  const char* saldos[] = {"600,00D", "605,00D", "575,00D", "595,00D", "605,00D"};
  const char* chaves[] = {"10", "11", "12", "13", "14"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(banco[std::size_t(i) + 1]["Etiqueta21"], saldos[i]) << i;
    EXPECT_EQ(banco[std::size_t(i) + 1]["ValorChave"], chaves[i]) << i;
  }
  EXPECT_EQ(banco[3]["Etiqueta3"], "30,00");
  EXPECT_EQ(banco[3]["ValorContrapartida"], "211");
  EXPECT_EQ(banco[3]["ValorDocumento"], "D3");
  // The heading with the title account above it.
  bool titulo = false;
  for (const TLinha& l : linhas)
    if (l.Secao == 13 && l["EtqContaT"] == "Conta: 111") {
      titulo = true;
      EXPECT_EQ(l["EtqTituloConta"], "Título: 1.1");
      EXPECT_EQ(l["EtqDescrTitulo"], "CIRCULANTE");
    }
  EXPECT_TRUE(titulo);
  // Two branches: the branch column shows the nickname.
  EXPECT_EQ(banco[1]["EtqFilial"], "MATRIZ");
  EXPECT_TRUE(banco[1].O.at("EtqFilial").Visible);
}

TEST_F(GeneralLedger, AccountWithoutEntriesPrintsOnlyWithContasSemMov) {
  EXPECT_EQ(Bloco(Linhas(Print({{"pCodigoEmpresa", "1"}, {"pContasSemMov", "1"}}).Log), "113").size(), 1u);
  EXPECT_TRUE(Bloco(Linhas(Print({{"pCodigoEmpresa", "1"}, {"pContasSemMov", "0"}}).Log), "113").empty());
}

// The totals of Banco (111): debits 100 + 5 on 02/01, credit 30 on 03/01,
// debit 20 on 31/01, debit 10 on 15/02.
TEST_F(GeneralLedger, DayMonthAndAccountTotals) {
  struct TCaso {
    const char* Modo;
    std::vector<std::vector<std::string>> Totais;  // caption, debit, credit
  } casos[] = {
      {"0", {}},
      {"1", {{"Totais da conta", "135,00", "30,00"}}},
      {"2",
       {{"Totais do dia", "105,00", ""}, {"Totais do dia", "", "30,00"}, {"Totais do dia", "20,00", ""},
        {"Totais do dia", "10,00", "0,00"}, {"Totais da conta", "135,00", "30,00"}}},
      {"3", {{"Totais do mês", "125,00", "30,00"}, {"Totais do mês", "10,00", "0,00"}, {"Totais da conta", "135,00", "30,00"}}},
  };
  for (const TCaso& c : casos) {
    std::vector<TLinha> linhas = Linhas(Print({{"pCodigoEmpresa", "1"}, {"pTotalDebCred", c.Modo}}).Log);
    std::vector<std::vector<std::string>> totais;
    int espacos = 0;
    std::vector<TLinha> banco = Bloco(linhas, "111");
    for (const TLinha& l : banco)
      if (EhTotal(l)) totais.push_back({l["ValorHistorico"], l["Etiqueta12"], l["Etiqueta3"]});
    EXPECT_EQ(totais, c.Totais) << "pTotalDebCred " << c.Modo;
    // Inside the account a day or month total is followed by section 9; at
    // its end it is not.
    std::string atual;
    for (std::size_t i = 0; i + 1 < linhas.size(); ++i) {
      if (linhas[i].Secao == 13) atual = linhas[i]["EtqContaT"];
      if (atual == "Conta: 111" && EhTotal(linhas[i]) && linhas[i + 1].Secao == 9) ++espacos;
    }
    const std::map<std::string, int> esperados = {{"0", 0}, {"1", 0}, {"2", 3}, {"3", 1}};
    EXPECT_EQ(espacos, esperados.at(c.Modo)) << "pTotalDebCred " << c.Modo;
    // Text layout: as many asterisks as the date column is wide (cut to the column).
    for (const TLinha& l : banco) {
      if (EhTotal(l)) {
        EXPECT_EQ(l["DataLcto"], std::string(10, '*'));
      }
    }
  }
}

TEST_F(GeneralLedger, MonthTotalAcrossYearsAndBalanceShownPerMonth) {
  std::vector<TLinha> linhas =
      Linhas(Print({{"pCodigoEmpresa", "2"}, {"pDataFinal", "31/12/2025"}, {"pTotalDebCred", "3"}, {"pListarSaldo", "3"}}).Log);
  std::vector<TLinha> banco = Bloco(linhas, "11");
  ASSERT_EQ(banco.size(), 6u);  // balance, entry, month total, entry, month total, account total
  EXPECT_EQ(banco[1]["DataLcto"], "31/01/2024");
  EXPECT_EQ(banco[1]["Etiqueta21"], "");  // same month number a year apart: no balance
  EXPECT_EQ(banco[2]["ValorHistorico"], "Totais do mês");
  EXPECT_EQ(banco[2]["Etiqueta12"], "70,00");
  EXPECT_EQ(banco[3]["Etiqueta21"], "100,00D");
}

TEST_F(GeneralLedger, ListarSaldoModes) {
  // Banco's lines: balance brought forward, 02/01, 02/01, 03/01, 31/01, 15/02.
  struct TCaso {
    const char* Modo;
    std::vector<std::string> Saldos;
  } casos[] = {
      {"1", {"500,00D", "600,00D", "605,00D", "575,00D", "595,00D", "605,00D"}},
      {"2", {"", "", "605,00D", "575,00D", "595,00D", "605,00D"}},
      {"3", {"", "", "", "", "595,00D", "605,00D"}},
      {"4", {"", "", "", "", "", "605,00D"}},
      {"9", {"", "", "", "", "", ""}},
  };
  for (const TCaso& c : casos) {
    TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pListarSaldo", c.Modo}});
    std::vector<std::string> saldos;
    for (const TLinha& l : Entradas(Bloco(Linhas(r.Log), "111"))) saldos.push_back(l["Etiqueta21"]);
    EXPECT_EQ(saldos, c.Saldos) << "pListarSaldo " << c.Modo;
    // "SALDO" is exported only where the balance shows.
    int comSaldo = 0;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
      if (r.Export->FieldByName("CONTACTB")->AsInteger() == 111 && !r.Export->FieldByName("SALDO")->IsNull()) ++comSaldo;
    int esperado = 0;
    for (const std::string& s : c.Saldos) esperado += !s.empty();
    EXPECT_EQ(comSaldo, esperado) << "pListarSaldo " << c.Modo;
  }
}

TEST_F(GeneralLedger, ConsolidatedCashAccountPrintsRunsPerDayAndBranch) {
  std::vector<TLinha> caixa = Bloco(Linhas(Print({{"pCodigoEmpresa", "1"}, {"pTotalDebCred", "1"}}).Log), "114");
  std::vector<std::vector<std::string>> got;
  for (const TLinha& l : caixa)
    got.push_back({l["DataLcto"], l["ValorHistorico"], l["EtqFilial"], l["Etiqueta12"], l["Etiqueta3"], l["Etiqueta21"]});
  // Rows in key order: two debits in the head office, one in the branch, a
  // credit in the head office: three runs, runs without credits print no
  // credit line; the balance is computed by the account's nature.
  std::vector<std::vector<std::string>> esperado = {
      {"31/12/2023", "Saldo anterior...", "", "0,00", "", "0,00D"},
      {"05/01/2024", "Recebimentos do dia", "MATRIZ", "25,00", "", "25,00D"},
      {"05/01/2024", "Recebimentos do dia", "FILIAL", "7,00", "", "32,00D"},
      {"05/01/2024", "Pagamentos do dia", "MATRIZ", "", "4,00", "28,00D"},
      {"**********", "Totais da conta", "", "32,00", "4,00", ""},
  };
  EXPECT_EQ(got, esperado);
}

TEST_F(GeneralLedger, AccountFilterSelectsAccountsAndTheirTitles) {
  auto contas = [](const TPrintResult& r) {
    std::set<int> c;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) c.insert(r.Export->FieldByName("CONTACTB")->AsInteger());
    return c;
  };
  EXPECT_EQ(contas(Print({{"pCodigoEmpresa", "1"}, {"pContaCtb", "111"}})), (std::set<int>{111}));
  EXPECT_EQ(contas(Print({{"pCodigoEmpresa", "1"}, {"pContaCtb", "11"}})), (std::set<int>{111, 112, 113, 114}));
  EXPECT_EQ(contas(Print({{"pCodigoEmpresa", "1"}, {"pContaCtb", "211;311"}})), (std::set<int>{211, 311}));
  EXPECT_THROW(Print({{"pCodigoEmpresa", "1"}, {"pContaCtb", "1x"}}), std::exception);
}

TEST_F(GeneralLedger, GraphicLayoutWrapsLongHistoriesAndExportsThemWhole) {
  // A history wraps whenever it does not fit its column (256 units, 42
  // characters of the text output), however long it is: 39 wide letters do
  // not fit by the font; 96 letters of one word are cut by characters.
  const std::string h39(39, 'W');
  const std::string h120 = "Pagamento de fornecedor " + std::string(96, 'b');
  for (const auto& [hist, linhasEsperadas] : std::vector<std::pair<std::string, int>>{
           {"Curto", 1}, {h39, 2}, {h120, 4}, {"Curto\nsegunda linha", 2},
           {"Pagamento de água e esgoto Ref. 01/2024", 1}}) {
    // The caller's dataset carries the history as it is.
    TnClientDataSet ds;
    for (const char* f : {"CONTACTB", "CLASSIFCONTA", "DESCRCONTA", "DATALCTOCTB", "HISTORICO", "CONTRAPARTIDA",
                          "APELIDOESTAB", "CODIGOORIGLCTOCTB", "ORIGEMLCTO", "CHAVELCTOCTB", "NUMERODCTO", "VALORSALDODEB",
                          "VALORSALDOCRED", "CODIGOESTAB"})
      ds.FieldDefs().Add(f, ftString, 400);
    for (const char* f : {"VALORSALDOANT", "VALORLCTODEB", "VALORLCTOCRED"}) ds.FieldDefs().Add(f, ftFloat);
    ds.CreateDataSet();
    auto linha = [&](const std::string& data, const std::string& h, double deb, const std::string& saldo) {
      ds.Append();
      ds.FieldByName("CONTACTB")->SetAsString("11");
      ds.FieldByName("CLASSIFCONTA")->SetAsString("1.1.01");
      ds.FieldByName("DESCRCONTA")->SetAsString("Banco Gama");
      ds.FieldByName("DATALCTOCTB")->SetAsString(data);
      ds.FieldByName("HISTORICO")->SetAsString(h);
      ds.FieldByName("CONTRAPARTIDA")->SetAsString("31");
      ds.FieldByName("CHAVELCTOCTB")->SetAsString("7");
      ds.FieldByName("VALORLCTODEB")->SetAsFloat(deb);
      ds.FieldByName("VALORLCTOCRED")->SetAsFloat(0);
      ds.FieldByName("VALORSALDOANT")->SetAsFloat(0);
      ds.FieldByName("VALORSALDODEB")->SetAsString(saldo);
      ds.Post();
    };
    linha("", "Saldo anterior...", 0, "0,00D");
    linha("02/01/2024", hist, 12.5, "12,50D");
    TPrintResult r = Print({{"pCodigoEmpresa", "3"}, {"pImprimirGrafico", "1"}, {"pClientRefer", ds.HandleText()}});
    std::vector<TLinha> bloco = Bloco(Linhas(r.Log), "11");
    ASSERT_EQ(int(bloco.size()), 1 + linhasEsperadas) << hist.size();
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        for (const std::string& o : TextsOutsideTheirBox(s)) ADD_FAILURE() << "section " << s.Number << ": " << o;
    // The first line carries date and amounts; the next ones only history.
    EXPECT_EQ(bloco[1]["DataLcto"], "02/01/2024");
    EXPECT_EQ(bloco[1]["Etiqueta12"], "12,50");
    for (std::size_t i = 2; i < bloco.size(); ++i) {
      EXPECT_EQ(bloco[i]["DataLcto"], "");
      EXPECT_EQ(bloco[i]["Etiqueta12"], "");
    }
    EXPECT_EQ(bloco.back()["Etiqueta21"], linhasEsperadas == 1 ? "12,50D" : "");
    std::string junto;
    for (std::size_t i = 1; i < bloco.size(); ++i) junto += bloco[i]["ValorHistorico"];
    EXPECT_EQ(StringReplaceAll(junto, " ", ""), StringReplaceAll(StringReplaceAll(hist, " ", ""), "\n", ""));
    // One export row for the entry, with the whole history and the balance.
    ASSERT_EQ(r.Export->RecordCount(), 2);
    r.Export->Last();
    EXPECT_EQ(r.Export->FieldByName("HISTORICO")->AsString(), hist);
    EXPECT_EQ(r.Export->FieldByName("SALDO")->AsString(), "12,50D");
    EXPECT_DOUBLE_EQ(r.Export->FieldByName("DEBITO")->AsFloat(), 12.5);
  }
}

// The text layout breaks a history longer than its column between words, on
// lines of their own; nothing of it is lost.
TEST_F(GeneralLedger, TextLayoutBreaksLongHistoriesBetweenWords) {
  std::vector<TLinha> linhas = Linhas(Print({{"pCodigoEmpresa", "1"}, {"pContaCtb", "111"}}).Log);
  std::vector<TLinha> bloco = Bloco(linhas, "111");
  ASSERT_EQ(bloco.size(), 7u);
  EXPECT_EQ(bloco[3]["ValorHistorico"], "Pagamento");
  EXPECT_EQ(bloco[3]["Etiqueta3"], "30,00");
  EXPECT_EQ(bloco[4]["DataLcto"], "");
  EXPECT_EQ(bloco[4]["ValorHistorico"], "Fornecedor X");
  EXPECT_EQ(bloco[4]["Etiqueta3"], "");
  EXPECT_EQ(Entradas(bloco).size(), 6u);
  EXPECT_EQ(Entradas(bloco)[3]["ValorHistorico"], "Pagamento Fornecedor X");
}

TEST_F(GeneralLedger, ContinuedHeadingAfterAPageBreak) {
  TPrintResult r = Print({{"pCodigoEmpresa", "3"}});
  ASSERT_GE(r.Log.Pages.size(), 3u);
  // Every page after the first starts (after the page header and its header
  // sections) with the heading of the account under way: all of Banco Gama's
  // entries fit only on several pages; Receita Gama's block begins on a page
  // of its own lines without a continued heading before its heading.
  int continuadas = 0;
  for (std::size_t p = 1; p < r.Log.Pages.size(); ++p) {
    const auto& secs = r.Log.Pages[p].Sections;
    std::size_t i = 0;
    while (i < secs.size() && (secs[i].Number == 1 || secs[i].Number == 14 || secs[i].Number == 15)) ++i;
    ASSERT_LT(i, secs.size());
    if (secs[i].Number == 12) {
      ++continuadas;
      const std::string conta = Text(secs[i], "EtqContConta");
      EXPECT_TRUE(conta == "Conta: 11" || conta == "Conta: 31") << conta;
      EXPECT_EQ(Text(secs[i], "EtqContDescr"),
                std::string(conta == "Conta: 11" ? "Banco Gama" : "Receita Gama") + " (continuação)");
      // The page goes on with the account's lines, not with a heading.
      ASSERT_LT(i + 1, secs.size());
      EXPECT_EQ(secs[i + 1].Number, 8);
    }
  }
  EXPECT_GE(continuadas, 2);
  // Every entry of the account is in its block, in key order.
  std::vector<TLinha> banco = Bloco(Linhas(r.Log), "11");
  int entradas = 0;
  for (const TLinha& l : banco) entradas += l["ValorHistorico"].rfind("Venda", 0) == 0;
  EXPECT_EQ(entradas, 120);
}

TEST_F(GeneralLedger, FrontAndBackBookEndsOnAnEvenPageWithTheBlankBackPage) {
  for (const char* grafico : {"0", "1"}) {
    TPrintResult r = Print({{"pCodigoEmpresa", "3"}, {"pImprimirGrafico", grafico},
                            {"pImpReconhecimento", "Reconhecemos a exatidão deste livro."}});
    EXPECT_EQ(r.Log.Pages.size() % 2, 0u) << grafico;
    // The last page is the blank back page, its caption bold and larger; the
    // recognition closes the book on the page before it, and the blank page
    // holds no closing text.
    const TPrintPage& ultima = r.Log.Pages.back();
    bool emBranco = false, reconhecimento = false;
    for (const TPrintSection& s : r.Log.Pages[r.Log.Pages.size() - 2].Sections)
      reconhecimento |= Text(s, "MemoRec").find("Reconhecemos") != std::string::npos;
    for (const TPrintSection& s : ultima.Sections) {
      EXPECT_TRUE(s.Number == 1 || s.Number == 14 || s.Number == 15 || s.Number == 17) << s.Number;
      for (const TPrintObject& o : s.Objects) {
        if (o.Name == "Etiqueta6" && o.Text.find("E M   B R A N C O") != std::string::npos) {
          emBranco = true;
          EXPECT_TRUE(o.Font.Bold);
          EXPECT_EQ(o.Font.Size, 10);
        } else if (o.Name == "Etiqueta6") {
          EXPECT_FALSE(o.Font.Bold);
        }
      }
    }
    EXPECT_TRUE(emBranco) << grafico;
    EXPECT_TRUE(reconhecimento) << grafico;
  }
}

TEST_F(GeneralLedger, CompanyWithoutEntriesGetsOnePageWithoutMovement) {
  TPrintResult r = Print({{"pCodigoEmpresa", "4"}});
  ASSERT_EQ(r.Log.Pages.size(), 1u);
  int linhas = 0;
  bool texto = false;
  for (const TPrintSection& s : r.Log.Pages[0].Sections)
    if (s.Number == 17) {
      ++linhas;
      texto = texto || Text(s, "Etiqueta6").find("P E R Í O D O   S E M   M O V I M E N T O") != std::string::npos;
    }
  EXPECT_TRUE(texto);
  EXPECT_GT(linhas, 25);
  EXPECT_LE(linhas, 55);
  // No company has rows: the main query stays as it was opened.
  ASSERT_TRUE(r.Export);
  EXPECT_EQ(r.Export->FindField("HISTORICO"), nullptr);
}

TEST_F(GeneralLedger, EveryCompanyStartsItsBookOnANewPage) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1-4"}});
  std::map<std::string, std::set<int>> paginas;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 1) paginas[Text(s, "EtqEmpresa")].insert(p.Index);
  ASSERT_EQ(paginas.size(), 4u);
  // No page holds lines of two companies: each page's header names one company
  // and the export rows follow the companies in order.
  std::vector<int> ordem;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) {
    int e = r.Export->FieldByName("CODIGOEMPRESA")->AsInteger();
    if (ordem.empty() || ordem.back() != e) ordem.push_back(e);
  }
  EXPECT_EQ(ordem, (std::vector<int>{1, 2, 3}));
  // Section 11 separates blocks, and the first block of the second company too.
  int separadores = 0;
  for (const TLinha& l : Linhas(r.Log)) separadores += l.Secao == 11;
  EXPECT_GT(separadores, 3);
}

TEST_F(GeneralLedger, ExportRowsFollowThePrintedLines) {
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pTotalDebCred", "2"}});
  std::vector<TLinha> impressas;
  for (const TLinha& l : Entradas(Linhas(r.Log)))
    if (l.Secao == 8 && !EhTotal(l)) impressas.push_back(l);
  ASSERT_EQ(r.Export->RecordCount(), int(impressas.size()));
  std::size_t i = 0;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next(), ++i) {
    const TLinha& l = impressas[i];
    TnClientDataSet* e = r.Export.get();
    EXPECT_EQ(e->FieldByName("CODIGOEMPRESA")->AsInteger(), 1);
    EXPECT_EQ(e->FieldByName("CODIGOESTAB")->AsInteger(), 0);  // one book per company
    EXPECT_EQ(e->FieldByName("DATALCTO")->AsString(), l["DataLcto"]) << i;
    EXPECT_EQ(l["ValorHistorico"], e->FieldByName("HISTORICO")->AsString().substr(0, l["ValorHistorico"].size())) << i;
    auto numero = [](const std::string& t) { return Trim(t).empty() ? -1.0 : StrToFloat(StringReplaceAll(t, ".", "")); };
    EXPECT_DOUBLE_EQ(e->FieldByName("DEBITO")->IsNull() ? -1.0 : e->FieldByName("DEBITO")->AsFloat(), numero(l["Etiqueta12"])) << i;
    EXPECT_DOUBLE_EQ(e->FieldByName("CREDITO")->IsNull() ? -1.0 : e->FieldByName("CREDITO")->AsFloat(), numero(l["Etiqueta3"])) << i;
    EXPECT_EQ(e->FieldByName("SALDO")->AsString(), l["Etiqueta21"]) << i;
  }
  // A previous-balance line: the day before the start, its balance in the
  // debit column; an entry line: its document and key.
  r.Export->First();
  EXPECT_EQ(r.Export->FieldByName("DATALCTO")->AsString(), "31/12/2023");
  EXPECT_EQ(r.Export->FieldByName("HISTORICO")->AsString(), "Saldo anterior...");
  ASSERT_TRUE(r.Export->Locate("SEQUENCIA", Variant(12.0)));
  EXPECT_EQ(r.Export->FieldByName("DOCUMENTO")->AsString(), "D3");
  EXPECT_DOUBLE_EQ(r.Export->FieldByName("CONTRAPARTIDA")->AsFloat(), 211);
  EXPECT_TRUE(r.Export->FieldByName("DEBITO")->IsNull());
  EXPECT_DOUBLE_EQ(r.Export->FieldByName("CREDITO")->AsFloat(), 30);
  // Per branch, each row carries its branch.
  TPrintResult p = Print({{"pCodigoEmpresa", "1"}, {"pImpRelCadaFilial", "1"}});
  std::set<int> estabs;
  for (p.Export->First(); !p.Export->Eof(); p.Export->Next()) estabs.insert(p.Export->FieldByName("CODIGOESTAB")->AsInteger());
  EXPECT_EQ(estabs, (std::set<int>{1, 2}));
}

TEST_F(GeneralLedger, RecognitionAtTheFootOfEveryPage) {
  TPrintResult r = Print({{"pCodigoEmpresa", "3"}, {"pImpReconhecimento", "Reconhecemos a exatidão deste livro."},
                          {"pImpReconhecimentoTodasFolhas", "1"}});
  ASSERT_GE(r.Log.Pages.size(), 3u);
  for (const TPrintPage& p : r.Log.Pages) {
    int rec = 0;
    bool emBranco = false;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 20 && Text(s, "MemoRec").find("Reconhecemos") != std::string::npos) ++rec;
      emBranco |= Text(s, "Etiqueta6").find("E M   B R A N C O") != std::string::npos;
    }
    // The blank back page of the front-and-back book holds no closing text.
    EXPECT_EQ(rec, emBranco ? 0 : 1) << "página " << p.Index;
  }
  // Without the flag only the last page of the book has it.
  TPrintResult s = Print({{"pCodigoEmpresa", "3"}, {"pImpReconhecimento", "Reconhecemos a exatidão deste livro."}});
  int paginas = 0;
  for (const TPrintPage& p : s.Log.Pages)
    for (const TPrintSection& x : p.Sections)
      if (x.Number == 20) {
        ++paginas;
        break;
      }
  EXPECT_EQ(paginas, 1);
}

TEST_F(GeneralLedger, CancelEndsOnlyTheCurrentCompanysBlocks) {
  // The user cancels once, inside company 1's walk (after the provider's four
  // steps and two rows): its blocks end there, its book is closed, and
  // company 2 prints whole.
  TPrintRequest req = PrintRequest("nRptLedger", Db,
                                   {{"pCodigoEmpresa", "1-2"}, {"pDataInicial", "01/01/2024"},
                                    {"pDataFinal", "31/12/2024"}, {"pImpRelCadaFilial", "0"}});
  int chamadas = 0;
  req.Progress = [&](int, int) { return ++chamadas == 7; };
  TPrintResult r = PrintReport(req);
  EXPECT_TRUE(r.Log.Cancelled);
  std::map<int, int> linhas;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) ++linhas[r.Export->FieldByName("CODIGOEMPRESA")->AsInteger()];
  EXPECT_EQ(linhas[1], 2);
  EXPECT_EQ(linhas[2], 4);
  // Company 1's last page is closed with the diagonal before company 2 begins.
  bool diagonal = false;
  for (const TPrintSection& s : r.Log.Pages.at(0).Sections) diagonal = diagonal || s.Number == 17;
  EXPECT_TRUE(diagonal);
  // A cancel that stays on: nothing of the next companies is printed as
  // "without movement".
  TPrintResult p = Print({{"pCodigoEmpresa", "1-4"}}, 7);
  for (const TPrintPage& pg : p.Log.Pages)
    for (const TPrintSection& s : pg.Sections)
      EXPECT_EQ(Text(s, "Etiqueta6").find("P E R Í O D O"), std::string::npos);
}

TEST_F(GeneralLedger, TitleVersionFolioAndConversionErrors) {
  auto titulo = [](const TPrintResult& r) { return Text(r.Log.Pages.at(0).Sections.at(0), "EtqTipoSaldo"); };
  EXPECT_EQ(titulo(Print({{"pCodigoEmpresa", "2"}})), "Razão – Societário");
  EXPECT_EQ(titulo(Print({{"pCodigoEmpresa", "2"}, {"pTipoSaldoCtb", "1"}})), "Razão – Fiscal");
  TPrintResult f = Print({{"pCodigoEmpresa", "2"}, {"pInclLivroFol", "1"}, {"pNumeroFolha", ""}, {"pNumeroLivro", ""}});
  EXPECT_EQ(Text(f.Log.Pages.at(0).Sections.at(0), "EtqFolha"), "Folha: 0002");
  EXPECT_EQ(Text(f.Log.Pages.at(0).Sections.at(0), "EtqLivro"), "Livro: 0001");
  EXPECT_EQ(ModuleVersion("nRptLedger", ModulesDir()), "[versao: 1.1.112.0]");
  EXPECT_THROW(Print({{"pCodigoEmpresa", "2"}, {"pDataInicial", "32/01/2024"}}), std::exception);
  EXPECT_THROW(Print({{"pCodigoEmpresa", "2"}, {"pAssinSocio", ""}}), std::exception);
}

// Both legal books refuse a period that starts after it ends, before any
// query, with the system's message; a one-day period prints.
TEST_F(GeneralLedger, BooksRefuseAStartAfterTheEnd) {
  for (const char* modulo : {"nRptLedger", "nRptJournal"}) {
    std::string mensagem;
    try {
      PrintModule(modulo, Db, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/02/2024"}, {"pDataFinal", "31/01/2024"}});
    } catch (const std::exception& e) {
      mensagem = e.what();
    }
    EXPECT_EQ(mensagem,
              "Valor inválido para \"Data final\" (pDataFinal): '31/01/2024'. Anterior a \"Data inicial\" "
              "(pDataInicial) '01/02/2024'. A Data Inicial deve ser menor que a Data Final!")
        << modulo;
    EXPECT_NO_THROW(
        PrintModule(modulo, Db, {{"pCodigoEmpresa", "1"}, {"pDataInicial", "02/01/2024"}, {"pDataFinal", "02/01/2024"}}))
        << modulo;
  }
}

// The texts of every printed object, page by page.
std::vector<std::vector<std::string>> Textos(const TPrintLog& log) {
  std::vector<std::vector<std::string>> out;
  for (const TPrintPage& p : log.Pages) {
    out.emplace_back();
    for (const TPrintSection& s : p.Sections)
      for (const TPrintObject& o : s.Objects) out.back().push_back(std::to_string(s.Number) + "." + o.Name + "=" + o.Text);
  }
  return out;
}

TEST_F(GeneralLedger, PostgreSqlPrintsTheSameAsSqlite) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  PgSchema schema("nrwled");
  const std::string pg = schema.Uri();
  {
    auto conn = OpenConnection(pg);
    CreateSchema(*conn);
    conn->ExecuteScript(kFixture);
    conn->ExecuteScript(LancamentosGama());
  }
  for (const TParams& params : std::vector<TParams>{
           {{"pCodigoEmpresa", "1-4"}, {"pTotalDebCred", "3"}},
           {{"pCodigoEmpresa", "1"}, {"pImpRelCadaFilial", "1"}, {"pContaCtb", "11"}, {"pImprimirGrafico", "1"}}}) {
    TParams all = {{"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"}, {"pImpRelCadaFilial", "0"}};
    for (const auto& p : params) all.push_back(p);
    TPrintResult a = PrintModule("nRptLedger", Db, all);
    TPrintResult b = PrintModule("nRptLedger", pg, all);
    EXPECT_EQ(Textos(b.Log), Textos(a.Log));
    EXPECT_GT(a.Export->RecordCount(), 10);
    EXPECT_EQ(b.Export->RecordCount(), a.Export->RecordCount());
  }
}

// ---------------------------------------------------------------- caller's dataset

// GeneralLedger rows as the provider makes them, for a company, with a company column.
std::unique_ptr<TnClientDataSet> LinhasProvedor(const std::string& db, int empresa, const std::string& ini,
                                                const std::string& fim) {
  auto conn = OpenConnection(db);
  nDMConexao::SetConnection(conn.get());
  std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPConsultaContaCtb"));
  dp->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
  dp->Param("pDataInicial")->SetValue(ini);
  dp->Param("pDataFinal")->SetValue(fim);
  dp->Executar();
  auto out = std::make_unique<TnClientDataSet>();
  out->FieldDefs().Assign(dp->ClientDataSet()->FieldDefs());
  out->FieldDefs().Add("CODIGOEMPRESA", ftInteger);
  out->CreateDataSet();
  TnClientDataSet* src = dp->ClientDataSet();
  for (src->First(); !src->Eof(); src->Next()) {
    std::vector<Variant> row;
    for (int i = 0; i < src->FieldCount(); ++i) row.push_back(src->Fields(i)->Value());
    row.push_back(Variant(static_cast<long long>(empresa)));
    out->AppendRecord(row);
  }
  nDMConexao::SetConnection(nullptr);
  return out;
}

void Acrescentar(TnClientDataSet& dst, TnClientDataSet& src) {
  for (src.First(); !src.Eof(); src.Next()) {
    std::vector<Variant> row;
    for (int i = 0; i < src.FieldCount(); ++i) row.push_back(src.Fields(i)->Value());
    dst.AppendRecord(row);
  }
}

TEST_F(GeneralLedger, CallerDatasetPrintsEachCompanysOwnRows) {
  auto dados = LinhasProvedor(Db, 1, "01/01/2024", "31/12/2024");
  auto beta = LinhasProvedor(Db, 2, "01/01/2024", "31/12/2024");
  Acrescentar(*dados, *beta);
  dados->SetFilter("CONTACTB <> 999");
  dados->SetFiltered(true);
  TPrintResult r = Print({{"pCodigoEmpresa", "1-2"}, {"pClientRefer", dados->HandleText()}, {"pTotalDebCred", "1"}});
  std::map<int, std::set<int>> contas;
  for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
    contas[r.Export->FieldByName("CODIGOEMPRESA")->AsInteger()].insert(r.Export->FieldByName("CONTACTB")->AsInteger());
  EXPECT_EQ(contas[1], (std::set<int>{111, 112, 113, 114, 211, 311}));
  EXPECT_EQ(contas[2], (std::set<int>{11, 31}));
  // The first block's previous-balance row is not also its first entry.
  std::vector<TLinha> linhas = Linhas(r.Log);
  std::vector<TLinha> banco = Bloco(linhas, "111");
  ASSERT_FALSE(banco.empty());
  EXPECT_EQ(banco[1]["DataLcto"], "02/01/2024");
  EXPECT_EQ(banco.back()["Etiqueta12"], "135,00");
  // The caller's dataset is handed back as it came, filter included.
  EXPECT_EQ(dados->Filter(), "CONTACTB <> 999");
  EXPECT_TRUE(dados->Filtered());
  EXPECT_EQ(dados->RecordCount(), dados->TotalRecordCount());
}

TEST_F(GeneralLedger, CallerDatasetFaults) {
  // An unknown handle or an object that is not a dataset.
  try {
    Print({{"pCodigoEmpresa", "1"}, {"pClientRefer", "2147480000"}});
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("pClientRefer"), std::string::npos) << e.what();
  }
  // Rows without a company column stand for one company only.
  auto dados = LinhasProvedor(Db, 2, "01/01/2024", "31/12/2024");
  TnClientDataSet semEmpresa;
  for (int i = 0; i < 17; ++i) semEmpresa.FieldDefs().Add(dados->FieldDefs()[i].Name, dados->FieldDefs()[i].DataType,
                                                          dados->FieldDefs()[i].Size);
  semEmpresa.CreateDataSet();
  for (dados->First(); !dados->Eof(); dados->Next()) {
    std::vector<Variant> row;
    for (int i = 0; i < 17; ++i) row.push_back(dados->Fields(i)->Value());
    semEmpresa.AppendRecord(row);
  }
  EXPECT_THROW(Print({{"pCodigoEmpresa", "1-2"}, {"pClientRefer", semEmpresa.HandleText()}}), std::exception);
  TPrintResult r = Print({{"pCodigoEmpresa", "2"}, {"pClientRefer", semEmpresa.HandleText()}});
  EXPECT_EQ(r.Export->RecordCount(), 4);
  // A counterpart or key that is not a number leaves the export field empty.
  semEmpresa.Last();
  semEmpresa.Edit();
  semEmpresa.FieldByName("CONTRAPARTIDA")->SetAsString("ABC");
  semEmpresa.Post();
  TPrintResult n = Print({{"pCodigoEmpresa", "2"}, {"pClientRefer", semEmpresa.HandleText()}});
  n.Export->Last();
  EXPECT_TRUE(n.Export->FieldByName("CONTRAPARTIDA")->IsNull());
}

TEST_F(GeneralLedger, CashRunEndsWhenTheAccountChanges) {
  // Two consolidated-cash rows of one day and branch, followed by a block
  // whose previous-balance row carries the same date and branch.
  auto dados = LinhasProvedor(Db, 1, "01/01/2024", "31/12/2024");
  TnClientDataSet ds;
  ds.FieldDefs().Assign(dados->FieldDefs());
  ds.CreateDataSet();
  for (dados->First(); !dados->Eof(); dados->Next()) {
    const int conta = dados->FieldByName("CONTACTB")->AsInteger();
    if (conta != 114 && conta != 211) continue;
    std::vector<Variant> row;
    for (int i = 0; i < dados->FieldCount(); ++i) row.push_back(dados->Fields(i)->Value());
    ds.AppendRecord(row);
  }
  // Fornecedores' previous-balance row with the cash rows' date and branch.
  ASSERT_TRUE(ds.Locate("CONTACTB", Variant(211LL)));
  ds.Edit();
  ds.FieldByName("DATALCTOCTB")->SetAsString("05/01/2024");
  ds.FieldByName("CODIGOESTAB")->SetAsInteger(1);
  ds.Post();
  TPrintResult r = Print({{"pCodigoEmpresa", "1"}, {"pClientRefer", ds.HandleText()}});
  std::vector<TLinha> caixa = Bloco(Linhas(r.Log), "114");
  ASSERT_EQ(caixa.size(), 4u);
  EXPECT_EQ(caixa.back()["Etiqueta3"], "4,00");
  EXPECT_FALSE(Bloco(Linhas(r.Log), "211").empty());
}

// ---------------------------------------------------------------- demo data

class GeneralLedgerDemo : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir();
    Db = *Dir / "demo.sqlite";
    CopyDemoDatabase(Db);
  }
  static void TearDownTestSuite() { delete Dir; }
  static TempDir* Dir;
  static std::string Db;
};
TempDir* GeneralLedgerDemo::Dir = nullptr;
std::string GeneralLedgerDemo::Db;

TEST_F(GeneralLedgerDemo, EveryEntryInItsBlockAndFinalBalancesMatchTheBalanceProvider) {
  for (int empresa = 1; empresa <= 4; ++empresa) {
    TPrintResult r = PrintModule("nRptLedger", Db,
                                 {{"pCodigoEmpresa", std::to_string(empresa)}, {"pImpRelCadaFilial", "0"},
                                  {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"}});
    ASSERT_TRUE(r.Export && r.Export->FindField("SALDO")) << empresa;
    // Last balance text of each account's block, and the entry keys printed.
    std::map<int, std::string> ultimo;
    std::map<int, std::vector<int>> chaves;
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next()) {
      const int conta = r.Export->FieldByName("CONTACTB")->AsInteger();
      ultimo[conta] = r.Export->FieldByName("SALDO")->AsString();
      if (!r.Export->FieldByName("SEQUENCIA")->IsNull())
        chaves[conta].push_back(r.Export->FieldByName("SEQUENCIA")->AsInteger());
    }
    auto conn = OpenConnection(Db);
    nDMConexao::SetConnection(conn.get());
    const std::array<int, 10> naturezas = Nctbsfuncoes_u::NaturezasGrupos(empresa);
    std::unique_ptr<TnDMPowerParam> saldo(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual"));
    saldo->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
    saldo->Param("pDataInicial")->SetValue("01/01/2024");
    saldo->Param("pDataFinal")->SetValue("31/03/2024");
    saldo->Executar();
    TnClientDataSet* s = saldo->ClientDataSet();
    int comparadas = 0;
    for (s->First(); !s->Eof(); s->Next()) {
      const int conta = s->FieldByName("CONTACTB")->AsInteger();
      if (!ultimo.count(conta)) continue;
      const int natureza = naturezas[std::size_t(Nctbsfuncoes_u::GrupoClassificacao(s->FieldByName("CLASSIFCONTA")->AsString()))];
      EXPECT_EQ(ultimo[conta], livros::FormatarSaldoNatureza(s->FieldByName("SALDOATUAL")->AsFloat(), natureza))
          << "empresa " << empresa << " conta " << conta;
      ++comparadas;
    }
    EXPECT_EQ(comparadas, int(ultimo.size())) << empresa;
    // Every entry of the period is in its account's block (companies that do
    // not consolidate cash print one line per entry).
    if (empresa != 1) {
      std::unique_ptr<TnDMPowerParam> dp(Nutilform::CriarDMNovo("TnCtbDPConsultaContaCtb"));
      dp->Param("pCodigoEmpresa")->SetValue(std::to_string(empresa));
      dp->Param("pDataInicial")->SetValue("01/01/2024");
      dp->Param("pDataFinal")->SetValue("31/03/2024");
      dp->Executar();
      std::map<int, std::vector<int>> esperadas;
      TnClientDataSet* d = dp->ClientDataSet();
      for (d->First(); !d->Eof(); d->Next())
        if (!d->FieldByName("CHAVELCTOCTB")->IsNull())
          esperadas[d->FieldByName("CONTACTB")->AsInteger()].push_back(d->FieldByName("CHAVELCTOCTB")->AsInteger());
      EXPECT_EQ(chaves, esperadas) << empresa;
    }
    nDMConexao::SetConnection(nullptr);
  }
}

TEST_F(GeneralLedgerDemo, BooksPerBranchWithSignaturesKeepFrontAndBackParity) {
  // Company 1 prints its books front and back; one book per branch.
  TPrintResult r = PrintModule("nRptLedger", Db,
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"},
                                {"pImpReconhecimento", "Reconhecemos a exatidão do presente livro."},
                                {"pAssinSocio", "1"}, {"pAssinCont", "1"}, {"pCodigoCont", "1"}});
  std::map<std::string, int> paginas;
  std::map<std::string, int> assinaturas;
  std::string livro;
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 14) ++paginas[livro = Text(s, "EtqEstab")];
      if (s.Number == 23) ++assinaturas[livro];
    }
  ASSERT_EQ(paginas.size(), 3u);
  for (const auto& [estab, n] : paginas) {
    EXPECT_EQ(n % 2, 0) << estab;
    EXPECT_GE(assinaturas[estab], 1) << estab;
  }
}

TEST_F(GeneralLedgerDemo, EveryTextHoldsInItsBoxAndHeadingsKeepTheirFirstLine) {
  // Both layouts, by company and per branch, with totals, recognition and
  // signatures: no text outside its box (by the font and by the characters
  // of the text output), no two texts overlapping, every history whole, and
  // no page ending with an account heading whose lines start on the next.
  struct Caso {
    const char *Empresa, *Grafico, *PorFilial, *Totais;
  } casos[] = {{"1", "1", "0", "2"}, {"1", "0", "1", "1"}, {"2", "1", "1", "3"}, {"3", "0", "0", "2"},
               {"4", "1", "0", "0"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Empresa) + c.Grafico + c.PorFilial + c.Totais);
    TPrintResult r = PrintModule("nRptLedger", Db,
                                 {{"pCodigoEmpresa", c.Empresa}, {"pImprimirGrafico", c.Grafico},
                                  {"pImpRelCadaFilial", c.PorFilial}, {"pTotalDebCred", c.Totais},
                                  {"pDataInicial", "01/01/2024"}, {"pDataFinal", "20/01/2024"},
                                  {"pImpReconhecimento", "Reconhecemos a exatidão do presente livro."},
                                  {"pAssinSocio", "1"}});
    ASSERT_FALSE(r.Log.Pages.empty());
    for (const TPrintPage& p : r.Log.Pages) {
      int cabecalho = -1, linha = -1;
      for (std::size_t i = 0; i < p.Sections.size(); ++i) {
        const TPrintSection& s = p.Sections[i];
        for (const std::string& o : OverlappingTexts(s, 6)) ADD_FAILURE() << "section " << s.Number << ": " << o;
        for (const std::string& o : TextsOutsideTheirBox(s)) ADD_FAILURE() << "section " << s.Number << ": " << o;
        if (s.Number == 10 || s.Number == 13) cabecalho = int(i);
        if (s.Number == 8) linha = int(i);
      }
      if (cabecalho >= 0) {
        EXPECT_LT(cabecalho, linha) << "page " << p.Index;
      }
    }
    // The histories printed, joined back (also over a page break), are the
    // export's.
    std::vector<std::string> impressos, exportados;
    for (const TLinha& l : Linhas(r.Log))
      if (l.Secao == 8 && !EhTotal(l) && l["DataLcto"].empty() && !impressos.empty())
        impressos.back() += " " + l["ValorHistorico"];
      else if (l.Secao == 8 && !EhTotal(l))
        impressos.push_back(l["ValorHistorico"]);
    for (r.Export->First(); !r.Export->Eof(); r.Export->Next())
      exportados.push_back(r.Export->FieldByName("HISTORICO")->AsString());
    ASSERT_EQ(impressos.size(), exportados.size());
    for (std::size_t i = 0; i < impressos.size(); ++i)
      EXPECT_EQ(StringReplaceAll(impressos[i], " ", ""), StringReplaceAll(exportados[i], " ", "")) << i;
  }
}

// Long names and texts, the largest amounts and balances, every optional
// column: company 1 with one branch, company 2 with two; the text output and
// the PDF hold every character of the book.
const char* kTextosLongos = R"SQL(
insert into MUNICIPIO (SIGLAESTADO, CODIGOMUNIC, NOMEMUNIC) values ('CE', 2307304, 'Juazeiro do Norte');
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values
  (1, 'Distribuidora Central de Alimentos e Bebidas do Nordeste Ltda'),
  (2, 'Cooperativa Agroindustrial dos Produtores Rurais do Cariri');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, CODIGOMUNIC,
  APELIDOESTAB, ENDERECOESTAB, NUMENDERESTAB) values
  (1, 1, 'Distribuidora Central - Matriz', '11222333000181', 2, 'CE', 2307304, 'MATRIZ',
   'Avenida Padre Cícero Romão Batista', '12345'),
  (2, 1, 'Cooperativa Agroindustrial - Matriz', '11222333000262', 2, 'CE', 2307304, 'MATRIZ', 'Rua Sete', '1'),
  (2, 2, 'Cooperativa Agroindustrial - Entreposto de Juazeiro do Norte', '11222333000343', 2, 'CE', 2307304,
   'FILIALNORT', 'Rua Oito', '2');
insert into CFGEMPRESACTB (CODIGOEMPRESA, CONSOLIDACONTACAIXA, NUMERODCTO) values (1, 0, 1), (2, 1, 1);
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values
  (1, 'Venda da produção rural conforme nota fiscal de produtor'), (2, 'Pagamento de água e esgoto Ref.'),
  (3, 'Recebimentos do dia conforme boletim de caixa'), (4, 'Pagamentos do dia conforme boletim de caixa');
insert into DEFPLANOESPEC (CODIGOEMPRESA, TIPOCONTA, CONTACTB, CODIGOHISTCTBDEB, CODIGOHISTCTBCRED) values
  (2, 3, 1000010, 3, 4);
insert into CONTADOR (CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG, SIGLAESTADO) values
  (7, 'Maria Aparecida dos Santos Nascimento', '12345678909', '123456/O-8', 'CE');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO)
  select E.CODIGOEMPRESA, C.CONTACTB, C.CLASSIFCONTA, C.DESCRCONTA, C.TIPOCONTA, C.NATURSALDO from EMPRESA E,
  (select 1 CONTACTB, '1' CLASSIFCONTA, 'ATIVO' DESCRCONTA, 1 TIPOCONTA, 1 NATURSALDO
   union all select 11, '1.1', 'ATIVO CIRCULANTE - DISPONIBILIDADES E APLICAÇÕES FINANCEIRAS DE LIQUIDEZ', 1, 1
   union all select 1000011, '1.1.02.001.0002',
     'Distribuidora Central de Alimentos Ltda - Filial Nordeste - Conta Movimento', 2, 1
   union all select 1000010, '1.1.01.001.0001', 'Caixa Geral da Tesouraria', 2, 1
   union all select 3, '3', 'RECEITAS', 1, -1
   union all select 3000031, '3.1.01.004.0001', 'Venda da Produção Rural de Grãos e Cereais', 2, -1) C;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO)
  select E.CODIGOEMPRESA, L.CHAVE, case when E.CODIGOEMPRESA = 2 then L.ESTAB else 1 end, L.DATA, L.DEB, L.CRED,
  L.VALOR, L.HIST, L.COMPL, L.DCTO from EMPRESA E,
  (select 10000001 CHAVE, 1 ESTAB, '2024-01-02' DATA, 1000011 DEB, 3000031 CRED, 99999999.99 VALOR, 1 HIST,
     'NF 000001 - Distribuidora Central de Alimentos e Bebidas do Nordeste Ltda - entrega parcial' COMPL,
     'DOC-2023-00000000001' DCTO
   union all select 10000002, 2, '2024-01-02', 1000011, 3000031, 99999999.99, 2, '01/2024', 'D2'
   union all select 10000003, 2, '2024-01-03', 1000011, 3000031, 99999999.99, 2,
     'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW', 'D3'
   union all select 10000004, 1, '2024-01-03', 1000010, 3000031, 99999999.99, 1, 'caixa 1', ''
   union all select 10000005, 2, '2024-01-03', 1000010, 3000031, 99999999.99, 1, 'caixa 2', ''
   union all select 10000006, 1, '2024-01-04', 1000011, 3000031, 99999999.99, 1, 'x', 'D6'
   union all select 10000007, 1, '2024-01-05', 1000011, 3000031, 99999999.99, 1, 'x', 'D7'
   union all select 10000008, 1, '2024-01-06', 1000011, 3000031, 99999999.99, 1, 'x', 'D8'
   union all select 10000009, 1, '2024-01-08', 1000011, 3000031, 99999999.99, 1, 'x', 'D9'
   union all select 10000010, 1, '2024-01-09', 1000011, 3000031, 99999999.99, 1, 'x', 'D10') L;
)SQL";

TEST(GeneralLedgerLayout, LongTextsAndLargestAmountsHoldInBothLayoutsAndTheTextOutput) {
  FixtureDb db({kTextosLongos});
  for (const char* grafico : {"0", "1"})
    for (const char* empresa : {"1", "2"})
      for (const char* porFilial : {"0", "1"}) {
        SCOPED_TRACE(std::string("grafico ") + grafico + " empresa " + empresa + " por filial " + porFilial);
        const TParams params = {{"pCodigoEmpresa", empresa}, {"pImprimirGrafico", grafico},
                                {"pImpRelCadaFilial", porFilial}, {"pTotalDebCred", "2"},
                                {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"},
                                {"pImpReconhecimento", "Reconhecemos a exatidão do presente livro."},
                                {"pAssinCont", "1"}, {"pCodigoCont", "7"}};
        TPrintResult r = db.Print("nRptLedger", params);
        ASSERT_FALSE(r.Log.Pages.empty());
        int linhas = 0;
        for (const TPrintPage& p : r.Log.Pages)
          for (const TPrintSection& s : p.Sections) {
            for (const std::string& o : OverlappingTexts(s, 6)) ADD_FAILURE() << "section " << s.Number << ": " << o;
            for (const std::string& o : TextsOutsideTheirBox(s)) ADD_FAILURE() << "section " << s.Number << ": " << o;
            linhas += s.Number == 8;
          }
        EXPECT_GT(linhas, 12);
        // The text output shows the amounts and the running balance whole;
        // the history and the document go on over lines of their own.
        std::string cmd = Nrw() + " print nRptLedger --db " + Quote(db.Path);
        for (const auto& [n, v] : params) cmd += " -p " + Quote(n + "=" + v);
        const CmdResult t = RunCmd(cmd);
        ASSERT_EQ(t.Status, 0) << t.Err;
        if (std::string(porFilial) == "0" || std::string(empresa) == "1") {
          EXPECT_NE(t.Out.find(" 99.999.999,99 "), std::string::npos);
          // Eight entries of 99.999.999,99 in the bank account; ten in revenue.
          EXPECT_NE(t.Out.find("799.999.999,92D"), std::string::npos) << t.Out;
          EXPECT_NE(t.Out.find("999.999.999,90C"), std::string::npos);
        }
        EXPECT_NE(t.Out.find("DOC-2023-00"), std::string::npos);
        EXPECT_NE(t.Out.find(std::string(10, 'W')), std::string::npos);
        EXPECT_EQ(t.Out.find("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
                  std::string::npos);
      }
}

// Five companies of one branch, each with the figures of one case of the
// amount columns' width (the period is February 2024): 1, an entry of
// 999.999.999,99, the widest the layout's columns hold; 2, a balance of
// 1.000.000.000,00 brought forward from January and an entry of 1,00;
// 3, the bank account debited 700.000.000,00, credited as much, debited
// again (its debits of the month sum to 1.400.000.000,00, no balance passes
// 700.000.000,00); 4, an entry of 9.999.999.999.999,99; 5, entries of 10,00.
const char* kValoresLargos = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Um Ltda'), (2, 'Dois Ltda'), (3, 'Três Ltda'),
  (4, 'Quatro Ltda'), (5, 'Cinco Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB)
  select CODIGOEMPRESA, 1, '11222333000181', 2, 'SP', 'MATRIZ' from EMPRESA;
insert into CFGEMPRESACTB (CODIGOEMPRESA, CONSOLIDACONTACAIXA, NUMERODCTO) select CODIGOEMPRESA, 0, 1 from EMPRESA;
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Venda'), (2, 'Pagamento');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO)
  select CODIGOEMPRESA, 111, '1.1.01', 'Banco', 2, 1 from EMPRESA
  union all select CODIGOEMPRESA, 211, '2.1.01', 'Fornecedores', 2, -1 from EMPRESA
  union all select CODIGOEMPRESA, 311, '3.1.01', 'Vendas', 2, -1 from EMPRESA;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, NUMERODCTO) values
  (1, 1, 1, '2024-02-10', 111, 311, 999999999.99, 1, 'NF 1', 'D1'),
  (2, 1, 1, '2024-01-10', 111, 311, 600000000.00, 1, 'NF 1', 'D1'),
  (2, 2, 1, '2024-01-20', 111, 311, 400000000.00, 1, 'NF 2', 'D2'),
  (2, 3, 1, '2024-02-10', 111, 311, 1.00, 1, 'NF 3', 'D3'),
  (3, 1, 1, '2024-02-05', 111, 211, 700000000.00, 1, 'Empréstimo', 'D1'),
  (3, 2, 1, '2024-02-06', 211, 111, 700000000.00, 2, 'Pagamento', 'D2'),
  (3, 3, 1, '2024-02-07', 111, 211, 700000000.00, 1, 'Empréstimo', 'D3'),
  (4, 1, 1, '2024-02-10', 111, 311, 9999999999999.99, 1, 'NF 1', 'D1'),
  (5, 1, 1, '2024-02-10', 111, 311, 10.00, 1, 'NF 1', 'D1'),
  (5, 2, 1, '2024-02-11', 111, 311, 10.00, 1, 'NF 2', 'D2');
)SQL";

// The debit, credit and balance columns are as wide as the company's widest
// figure needs in the text output (6 units a character: 14 for the debit and
// credit, 15 for the balance, in the layout), the history giving the room;
// every figure prints whole and no text leaves its box. The stored sums
// bound the figures: a database without monthly sums reads the days.
TEST(GeneralLedgerLayout, AmountColumnsAsWideAsTheCompanysWidestFigure) {
  struct TCaso {
    const char* Empresa;
    const char* Totais;
    int Largura;                        // of the debit and credit columns
    std::vector<std::string> Textos;  // printed whole in the amount columns
  } casos[] = {
      {"5", "0", 84, {"10,00", "20,00D"}},
      {"1", "1", 84, {"999.999.999,99", "999.999.999,99D", "999.999.999,99C"}},
      {"2", "0", 96, {"1.000.000.000,00", "1.000.000.000,00D", "1.000.000.001,00D"}},
      {"3", "0", 84, {"700.000.000,00", "700.000.000,00D", "0,00D"}},
      {"3", "1", 96, {"1.400.000.000,00", "700.000.000,00"}},
      {"4", "2", 120, {"9.999.999.999.999,99", "9.999.999.999.999,99D", "9.999.999.999.999,99C"}},
  };
  FixtureDb db({kValoresLargos});
  const std::string semMensais = db.Dir / "sem_mensais.sqlite";
  std::filesystem::copy_file(db.Path, semMensais);
  OpenConnection(semMensais)->ExecuteScript("drop table SALDOCTBMENSAL;");
  for (const TCaso& c : casos)
    for (const std::string& banco : {db.Path, semMensais})
      for (const char* grafico : {"0", "1"}) {
        SCOPED_TRACE(std::string("empresa ") + c.Empresa + " totais " + c.Totais + " grafico " + grafico + " " + banco);
        const TParams params = {{"pCodigoEmpresa", c.Empresa}, {"pDataInicial", "01/02/2024"},
                                {"pDataFinal", "29/02/2024"}, {"pTotalDebCred", c.Totais},
                                {"pImprimirGrafico", grafico}, {"pImpRelCadaFilial", "0"}};
        TPrintResult r = PrintModule("nRptLedger", banco, params);
        std::set<std::string> valores;
        int linhas = 0, titulos = 0;
        for (const TLinha& l : Linhas(r.Log)) {
          if (l.Secao == 15) {
            // The columns' titles: as wide as the columns, the balance's
            // ending at the right edge of the line.
            ++titulos;
            EXPECT_EQ(l.O.at("TitDebito").Width, c.Largura);
            EXPECT_EQ(l.O.at("TitCredito").Width, c.Largura);
            EXPECT_EQ(l.O.at("TitSaldo").Width, c.Largura + 6);
            EXPECT_EQ(l.O.at("TitSaldo").Left + l.O.at("TitSaldo").Width, 718);
            EXPECT_EQ(l.O.at("TitCredito").Left + c.Largura + 6, l.O.at("TitSaldo").Left);
          }
          if (l.Secao != 8) continue;
          ++linhas;
          for (const char* n : {"Etiqueta12", "Etiqueta3", "Etiqueta21"}) valores.insert(l[n]);
        }
        EXPECT_GT(titulos, 0);
        EXPECT_GT(linhas, 2);
        for (const std::string& t : c.Textos) EXPECT_TRUE(valores.count(t)) << t;
        for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
        // The text output holds the widest figure whole.
        std::string cmd = Nrw() + " print nRptLedger --db " + Quote(banco);
        for (const auto& [n, v] : params) cmd += " -p " + Quote(n + "=" + v);
        const CmdResult t = RunCmd(cmd);
        ASSERT_EQ(t.Status, 0) << t.Err;
        EXPECT_NE(t.Out.find(" " + c.Textos.front()), std::string::npos) << t.Out;
      }
}

// The caller's rows print as they come: their widest figure widens the
// columns as the stored sums do for the provider's rows.
TEST(GeneralLedgerLayout, CallerRowsWidenTheAmountColumnsToo) {
  FixtureDb db({kValoresLargos});
  for (const auto& [empresa, largura] : std::vector<std::pair<int, int>>{{4, 120}, {5, 84}}) {
    auto dados = LinhasProvedor(db.Path, empresa, "01/02/2024", "29/02/2024");
    TPrintResult r = db.Print("nRptLedger", {{"pCodigoEmpresa", std::to_string(empresa)},
                                             {"pDataInicial", "01/02/2024"}, {"pDataFinal", "29/02/2024"},
                                             {"pImpRelCadaFilial", "0"}, {"pClientRefer", dados->HandleText()}});
    int titulos = 0, inteiros = 0;
    for (const TLinha& l : Linhas(r.Log)) {
      if (l.Secao == 15) {
        ++titulos;
        EXPECT_EQ(l.O.at("TitDebito").Width, largura) << empresa;
      }
      if (l.Secao == 8 && l["Etiqueta12"] == "9.999.999.999.999,99") ++inteiros;
    }
    EXPECT_GT(titulos, 0);
    EXPECT_EQ(inteiros > 0, empresa == 4);
    for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  }
}

// The same widths on PostgreSQL.
TEST(GeneralLedgerLayout, AmountColumnsOnPostgreSqlAsOnSqlite) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  FixtureDb db({kValoresLargos});
  PgSchema schema("nrwledlarg");
  {
    auto conn = OpenConnection(schema.Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kValoresLargos);
  }
  for (const char* totais : {"0", "1"}) {
    const TParams params = {{"pCodigoEmpresa", "1-5"}, {"pDataInicial", "01/02/2024"}, {"pDataFinal", "29/02/2024"},
                            {"pTotalDebCred", totais}, {"pImpRelCadaFilial", "0"}};
    TPrintResult a = db.Print("nRptLedger", params);
    TPrintResult b = PrintModule("nRptLedger", schema.Uri(), params);
    // The columns of each company's pages, and every text, as on SQLite.
    auto larguras = [](const TPrintResult& r) {
      std::vector<int> v;
      for (const TLinha& l : Linhas(r.Log))
        if (l.Secao == 15) v.push_back(l.O.at("TitDebito").Width);
      return v;
    };
    const std::vector<int> sqlite = larguras(a);
    EXPECT_EQ(larguras(b), sqlite);
    EXPECT_NE(std::find(sqlite.begin(), sqlite.end(), 120), sqlite.end());
    EXPECT_EQ(Textos(b.Log), Textos(a.Log));
  }
}

// ---------------------------------------------------------------- shared routines

TEST(LivrosRotinas, FormatarSaldoNatureza) {
  struct {
    double Valor;
    int Natureza;
    const char* Texto;
  } casos[] = {{0, 1, "0,00D"},           {0, -1, "0,00C"},         {-1234.5, 1, "1.234,50C"},
               {1234.567, 1, "1.234,57D"}, {1234.5, -1, "1.234,50C"}, {-1234.5, -1, "1.234,50D"},
               {-1234.5, 0, "-1234,50"},   {-0.004, 1, "0,00D"}};
  for (const auto& c : casos) EXPECT_EQ(livros::FormatarSaldoNatureza(c.Valor, c.Natureza), c.Texto) << c.Valor;
}

// Lines broken by measuring every candidate line whole: at blanks, a word
// longer than a line cut by characters, blanks at a break dropped.
std::vector<std::string> QuebraMedindoTudo(const std::string& texto, TnpqLabel* l) {
  auto cabe = [&](const std::string& t) {
    return Utf8Length(t) <= std::max(1, l->Width / 6) && TnrwReport::TextWidth(t, l->Font) <= l->Width;
  };
  if (cabe(texto)) return {texto};
  std::vector<std::string> out;
  std::string linha;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t j = texto.find_first_not_of(' ', i);
    if (j == std::string::npos) break;
    std::size_t k = std::min(texto.find(' ', j), texto.size());
    const std::string brancos = texto.substr(i, j - i), palavra = texto.substr(j, k - j);
    i = k;
    if (cabe(linha + brancos + palavra)) {
      linha += brancos + palavra;
      continue;
    }
    if (!linha.empty()) out.push_back(linha);
    linha.clear();
    if (cabe(palavra)) {
      linha = palavra;
      continue;
    }
    for (std::size_t c = 0; c < palavra.size();) {
      std::size_t n = 1;
      while (c + n < palavra.size() && (static_cast<unsigned char>(palavra[c + n]) & 0xC0) == 0x80) ++n;
      const std::string ch = palavra.substr(c, n);
      c += n;
      if (!linha.empty() && !cabe(linha + ch)) {
        out.push_back(linha);
        linha.clear();
      }
      linha += ch;
    }
  }
  if (!linha.empty() || out.empty()) out.push_back(linha);
  return out;
}

// The breaking decides most lines by bounds of their characters' widths:
// it must break every text where measuring each candidate line does, in
// narrow and wide columns, regular, bold and small type, with accents,
// other characters and words longer than a line.
TEST(LivrosRotinas, QuebrarNaLarguraBreaksWhereMeasuringEveryLineDoes) {
  TReportDefinition def = TReportDefinition::LoadFromText(R"({"sections": [
    {"number": 8, "height": 14, "objects": [
      {"kind": "label", "name": "A", "caption": "", "left": 0, "top": 0, "width": 48, "height": 14},
      {"kind": "label", "name": "B", "caption": "", "left": 0, "top": 0, "width": 118, "height": 14},
      {"kind": "label", "name": "C", "caption": "", "left": 0, "top": 0, "width": 118, "height": 14,
       "font": {"bold": true}},
      {"kind": "label", "name": "D", "caption": "", "left": 0, "top": 0, "width": 385, "height": 14,
       "font": {"size": 6}}]}]})",
                                                          "teste");
  TnrwReport rep(def);
  const std::vector<std::string> palavras = {"Recebimento", "de", "duplicata", "Dupl.", "702295", "-", "Cooperativa",
                                             "Agroindustrial", "Ação", "PREÇO", "Ltda", "WWWWWWWWWWWWWWWWWWWW", "iiii",
                                             "São", "Paulo—SP", "€100,00", "½", "mmmmmm", "1.234,56D", "ÇÃÕÉÍÚ"};
  std::vector<std::string> textos = {"", " ", "   ", "curto", "  começa com brancos", "termina com brancos   "};
  uint32_t semente = 12345;
  for (int t = 0; t < 300; ++t) {
    std::string texto;
    const int n = 1 + int((semente = semente * 1103515245u + 12345u) >> 16) % 12;
    for (int w = 0; w < n; ++w) {
      semente = semente * 1103515245u + 12345u;
      texto += (w ? std::string(1 + (semente >> 30) % 2, ' ') : "") + palavras[(semente >> 16) % palavras.size()];
    }
    textos.push_back(texto);
  }
  for (const char* nome : {"A", "B", "C", "D"}) {
    TnpqLabel* l = rep.LabelByName(nome);
    ASSERT_NE(l, nullptr);
    for (const std::string& texto : textos) {
      std::vector<std::string> linhas{texto};
      livros::QuebrarNaLargura(linhas, l);
      EXPECT_EQ(linhas, QuebraMedindoTudo(texto, l)) << nome << ": " << texto;
    }
  }
}

TEST(LivrosRotinas, AplicarEstiloSectionTouchesLabelsAndMemosOfThatSectionOnly) {
  TReportDefinition def = TReportDefinition::LoadFromText(R"({"sections": [
    {"number": 8, "height": 14, "objects": [
      {"kind": "label", "name": "A", "caption": "a", "left": 0, "top": 0, "width": 10, "height": 10},
      {"kind": "memo", "name": "M", "caption": "m", "left": 0, "top": 0, "width": 10, "height": 10},
      {"kind": "shape", "name": "L", "shape": "hline", "left": 0, "top": 0, "width": 10, "height": 1}]},
    {"number": 9, "height": 14, "objects": [
      {"kind": "label", "name": "B", "caption": "b", "left": 0, "top": 0, "width": 10, "height": 10}]}]})",
                                                          "teste");
  TnrwReport rep(def);
  livros::AplicarEstiloSection(&rep, 8, fsBold);
  EXPECT_EQ(rep.LabelByName("A")->Font.Style, int(fsBold));
  EXPECT_EQ(rep.LabelByName("M")->Font.Style, int(fsBold));
  EXPECT_EQ(rep.LabelByName("B")->Font.Style, 0);
  livros::AplicarEstiloSection(&rep, 8, 0);
  EXPECT_EQ(rep.LabelByName("A")->Font.Style, 0);
  livros::AplicarEstiloSection(&rep, 77, fsBold);  // no such section: nothing happens
  EXPECT_EQ(rep.LabelByName("B")->Font.Style, 0);
}

TEST(LivrosRotinas, DoParamChangeClearsCompanyFieldsWhenTheActiveCompanyChanges) {
  TnpqPowerParam params;
  for (const char* n : {"pCodigoEstab", "pNumeroLivro", "pNumeroFolha", "pDataFinal"}) params.AddParam(n, "7");
  TnFrmVisual form;
  std::vector<std::unique_ptr<TnFraControle>> eds;
  for (const char* n : {"pCodigoEstab", "pNumeroLivro", "pNumeroFolha", "pDataFinal"})
    eds.push_back(std::make_unique<TnFraControle>(&form, &params, params.Param(n)));
  std::string anterior;
  nDMDBXDataModel::SetValue("gCodigoEmpresaAtiva", "1");
  EXPECT_TRUE(livros::DoParamChange(&params, anterior));
  EXPECT_EQ(params.GetValues("pCodigoEstab"), "");
  EXPECT_EQ(params.GetValues("pNumeroFolha"), "");
  EXPECT_EQ(params.GetValues("pDataFinal"), "7");
  EXPECT_EQ(anterior, "1");
  params.SetValues("pCodigoEstab", "3");
  EXPECT_FALSE(livros::DoParamChange(&params, anterior));  // same company: untouched
  EXPECT_EQ(params.GetValues("pCodigoEstab"), "3");
  nDMDBXDataModel::SetValue("gCodigoEmpresaAtiva", "2");
  EXPECT_TRUE(livros::DoParamChange(&params, anterior));
  EXPECT_EQ(params.GetValues("pCodigoEstab"), "");
  nDMDBXDataModel::SetValue("gCodigoEmpresaAtiva", "");
}

}  // namespace
