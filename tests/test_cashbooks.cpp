// The cash books printed through the host: the cash book (Livro Caixa) day
// by day with its closing blocks, and the cash movement with its running
// balance and the balances carried from page to page. Figures are checked
// against plain SQL over the entries (and the implanted balances) or against
// a hand-checked fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/app/runner.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/ledger/zhconsts.h"
#include "host/output/renderer.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

// "1.234,56" -> 1234.56; "" or " " -> 0.
double Num(const std::string& texto) {
  std::string t;
  for (char c : texto)
    if (c == ',') t += '.';
    else if ((c >= '0' && c <= '9') || c == '-') t += c;
  return t.empty() ? 0 : std::stod(t);
}

// A balance with its side ("1.234,56D") as a signed amount, debit positive.
double SaldoDC(const std::string& texto) {
  const double v = Num(texto);
  return !texto.empty() && texto.back() == 'C' ? -v : v;
}

double Scalar(const std::string& db, const std::string& sql, const Variant& values = Variant()) {
  auto conn = OpenConnection(db);
  auto ds = conn->Query(sql, values);
  ds->First();
  return ds->Eof() || ds->Fields(0)->IsNull() ? 0 : ds->Fields(0)->AsFloat();
}

Variant Valores(std::initializer_list<Variant> v) { return VarArrayOf(VariantArray(v)); }

// The entry lines and closing blocks of a printed cash book.
struct TDiaLivro {
  std::string Data;                       // "dd/mm/yyyy" of "Totais do dia"
  double Deb = 0, Cred = 0;               // the day's totals
  double Anterior = 0, Atual = 0;         // signed balances (debit positive)
  std::string SomaDeb, SomaCred;
  double LinhasDeb = 0, LinhasCred = 0;   // sums of the day's entry lines
};
struct TLivroCaixa {
  std::vector<TDiaLivro> Dias;
  std::multiset<std::string> Chaves;      // keys of the entry lines
  int Linhas = 0;
  std::vector<std::string> Cabecalhos;    // counterpart and property headings
  std::vector<std::string> TitulosDia;
};

TLivroCaixa LerLivro(const TPrintLog& log) {
  TLivroCaixa l;
  TDiaLivro dia;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (s.Number == 9) l.TitulosDia.push_back(s["EtqDia"]);
    if (s.Number == 12) l.Cabecalhos.push_back(s["EtqGrupo"]);
    if (s.Number != 8) continue;
    const std::string h = s["EtqHistorico"];
    const double d = Num(s["EtqDebito"]), c = Num(s["EtqCredito"]);
    if (h.rfind("Totais do dia ", 0) == 0) {
      dia.Data = h.substr(14);
      dia.Deb = d;
      dia.Cred = c;
    } else if (h == "Saldo anterior") {
      dia.Anterior = d - c;
    } else if (h == "Saldo atual") {
      dia.Atual = c - d;
    } else if (h == "Somas") {
      dia.SomaDeb = s["EtqDebito"];
      dia.SomaCred = s["EtqCredito"];
      l.Dias.push_back(dia);
      dia = TDiaLivro();
    } else {
      ++l.Linhas;
      l.Chaves.insert(s["Et_ChaveDet"]);
      dia.LinhasDeb += d;
      dia.LinhasCred += c;
    }
  }
  return l;
}

// ---------------------------------------------------------------- the demo

class CashBookDemo : public TSuiteComDemo<CashBookDemo, 4, 6000, ::testing::Test> {};

// The cash accounts' balance (debit positive) before a day, from the
// entries and the implanted balances.
double SaldoSql(const std::string& db, int empresa, const std::string& antesDe) {
  const Variant v = Valores({Variant(static_cast<long long>(empresa)), Variant(antesDe)});
  return Scalar(db,
                "select coalesce(sum(case when CONTACTBDEB in (1102, 1103) then VALORLCTOCTB else 0 end), 0) - "
                "coalesce(sum(case when CONTACTBCRED in (1102, 1103) then VALORLCTOCTB else 0 end), 0) from LCTOCTB "
                "where CODIGOEMPRESA = :e and DATALCTOCTB < :d",
                v) +
         Scalar(db,
                "select coalesce(sum(case when NATUREZASALDO < 0 then -VALORSALDO else VALORSALDO end), 0) from "
                "SALDOIMPLANTADO where CODIGOEMPRESA = :e and DATASALDO < :d and CODIGOMOEDA in (0, 1) and CONTACTB in "
                "(1102, 1103)",
                v);
}

// Each company, a quarter and a year: equal "Somas", balances chained from
// day to day, first and last balances as SQL gives them, each day's totals
// the sum of its lines, and every entry of the cash accounts printed once
// but the transfers between them.
TEST_F(CashBookDemo, DaysChainAndAgreeWithTheEntries) {
  struct TCaso {
    int Empresa;
    const char* Ini;
    const char* Fim;
    const char* IniSql;
    const char* FimSql;
  };
  const TCaso casos[] = {{1, "01/01/2024", "31/03/2024", "2024-01-01", "2024-04-01"},
                         {2, "01/01/2024", "31/03/2024", "2024-01-01", "2024-04-01"},
                         {3, "01/01/2024", "31/03/2024", "2024-01-01", "2024-04-01"},
                         {4, "01/01/2024", "31/03/2024", "2024-01-01", "2024-04-01"},
                         {1, "01/01/2023", "31/12/2023", "2023-01-01", "2024-01-01"},
                         {4, "17/08/2023", "31/12/2023", "2023-08-17", "2024-01-01"},
                         {3, "01/01/2024", "31/12/2024", "2024-01-01", "2025-01-01"}};
  for (const TCaso& c : casos) {
    SCOPED_TRACE(std::to_string(c.Empresa) + " " + c.Ini);
    TPrintResult r = PrintModule("nRptCashBook", Db,
                                 {{"pCodigoEmpresa", std::to_string(c.Empresa)}, {"pContaCtb", "1102;1103"},
                                  {"pDataInicial", c.Ini}, {"pDataFinal", c.Fim}});
    const TLivroCaixa l = LerLivro(r.Log);
    ASSERT_FALSE(l.Dias.empty());
    EXPECT_NEAR(l.Dias.front().Anterior, SaldoSql(Db, c.Empresa, c.IniSql), 0.005);
    EXPECT_NEAR(l.Dias.back().Atual, SaldoSql(Db, c.Empresa, c.FimSql), 0.005);
    // A balance of nothing goes on the credit column.
    for (const PrintedSection& s : PrintedSections(r.Log))
      if (s.Number == 8 && s["EtqHistorico"].rfind("Saldo a", 0) == 0) {
        EXPECT_NE(s["EtqDebito"], "0,00") << s["EtqHistorico"];
      }
    for (std::size_t i = 0; i < l.Dias.size(); ++i) {
      const TDiaLivro& d = l.Dias[i];
      SCOPED_TRACE(d.Data);
      EXPECT_EQ(d.SomaDeb, d.SomaCred);
      EXPECT_NEAR(d.Deb, d.LinhasDeb, 0.005);
      EXPECT_NEAR(d.Cred, d.LinhasCred, 0.005);
      EXPECT_NEAR(d.Atual, d.Anterior + d.Deb - d.Cred, 0.005);
      if (i > 0) {
        EXPECT_NEAR(d.Anterior, l.Dias[i - 1].Atual, 0.005);
      }
    }
    // The entries of the cash accounts, transfers between them left out.
    auto conn = OpenConnection(Db);
    auto chaves = conn->Query(
        "select CHAVELCTOCTB from LCTOCTB where CODIGOEMPRESA = :e and DATALCTOCTB >= :i and DATALCTOCTB < :f and "
        "CONTACTBDEB in (1102, 1103) and coalesce(CONTACTBCRED, 0) not in (1102, 1103) union all select CHAVELCTOCTB from LCTOCTB "
        "where CODIGOEMPRESA = :e and DATALCTOCTB >= :i and DATALCTOCTB < :f and CONTACTBCRED in (1102, 1103) and "
        "coalesce(CONTACTBDEB, 0) not in (1102, 1103)",
        Valores({Variant(static_cast<long long>(c.Empresa)), Variant(c.IniSql), Variant(c.FimSql)}));
    std::multiset<std::string> esperadas;
    for (chaves->First(); !chaves->Eof(); chaves->Next()) esperadas.insert(chaves->Fields(0)->AsString());
    EXPECT_EQ(l.Chaves, esperadas);
    for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
  }
}

// The rural producer's cash entries without a rural property and the one
// without a standard history are listed like the others; the entry without
// a history prints its complement alone.
TEST_F(CashBookDemo, EntriesWithoutAStandardHistoryArePrinted) {
  auto conn = OpenConnection(Db);
  auto sem = conn->Query(
      "select CHAVELCTOCTB, COMPLHIST, DATALCTOCTB from LCTOCTB where CODIGOEMPRESA = 3 and CODIGOHISTCTB is null",
      Variant());
  sem->First();
  ASSERT_FALSE(sem->Eof());
  const std::string chave = sem->Fields(0)->AsString(), compl_ = Trim(sem->Fields(1)->AsString());
  const std::string dia = DateToStr(sem->Fields(2)->AsDateTime());
  EXPECT_GE(Scalar(Db, "select count(*) from LCTOCTB L where CODIGOEMPRESA = 3 and (CONTACTBDEB in (1102, 1103) or "
                       "CONTACTBCRED in (1102, 1103)) and not exists (select 1 from LCTOCTBQ100 Q where Q.CODIGOEMPRESA "
                       "= 3 and Q.CHAVELCTOCTB = L.CHAVELCTOCTB)"),
            3);
  TPrintResult r = PrintModule("nRptCashBook", Db,
                               {{"pCodigoEmpresa", "3"}, {"pDataInicial", dia}, {"pDataFinal", dia}});
  bool achou = false;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 8 && s["Et_ChaveDet"] == chave) {
      achou = true;
      EXPECT_EQ(Trim(s["EtqHistorico"]), compl_);
    }
  EXPECT_TRUE(achou);
}

// ---------------------------------------------------------------- a hand-checked fixture

// Company 1: cash accounts 111 and 112 under the synthetic 110 (1.1.01), an
// implanted cash balance of 1.000,00 and an entry of 500,00 before 2024, so
// 1.500,00 before the period. 02/01: sale 100,00 (into 111), payment 30,00
// (from 111), transfer 111 -> 112 of 50,00 (never printed); 03/01: 20,00
// of origin "FS" without a standard history, withdrawal 40,00 from the bank
// into 112; 04/01: payment of 2.000,00 from 112 (the balance ends at
// -370,00). Company 2 has no cash account.
const char* kCaixa = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (1, 'Alfa Indústria Ltda'), (2, 'Beta Comércio S.A.');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (1, 1, '11222333000181', 2, 'SP', 'MATRIZ'), (2, 1, '12345678909', 1, 'AL', 'MATRIZ');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3) values (1, 1, -1, -1), (2, 1, -1, -1);
insert into HISTORICOCTB (CODIGOHISTCTB, DESCRHISTCTB) values (1, 'Venda à vista'), (2, 'Pagamento'), (3, 'Saque');
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (1, 1, '1', 'ATIVO', 1, 1), (1, 11, '1.1', 'CIRCULANTE', 1, 1), (1, 110, '1.1.01', 'DISPONÍVEL', 1, 1),
  (1, 111, '1.1.01.001', 'Caixa geral', 2, 1), (1, 112, '1.1.01.002', 'Caixa da loja', 2, 1),
  (1, 120, '1.1.02', 'Banco', 2, 1), (1, 2, '2', 'PASSIVO', 1, -1), (1, 211, '2.1.01', 'Fornecedores', 2, -1),
  (1, 3, '3', 'RECEITAS', 1, -1), (1, 311, '3.1.01', 'Vendas', 2, -1),
  (2, 1, '1', 'ATIVO', 1, 1), (2, 120, '1.1.02', 'Banco Beta', 2, 1), (2, 3, '3', 'RECEITAS', 1, -1),
  (2, 311, '3.1.01', 'Receita Beta', 2, -1);
insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO)
  values (1, 1, 1, 111, '2023-12-31', 1000.00, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (1, 1, 1, '2023-12-20', 111, 311, 500.00, 1, 'NF 0', 'LN'),
  (1, 2, 1, '2024-01-02', 111, 311, 100.00, 1, 'NF 1', 'LN'),
  (1, 3, 1, '2024-01-02', 211, 111, 30.00, 2, 'Fornecedor X', 'LN'),
  (1, 4, 1, '2024-01-02', 112, 111, 50.00, 2, 'Transferência entre caixas', 'LN'),
  (1, 5, 1, '2024-01-03', 111, 311, 20.00, null, 'Venda de balcão', 'FS'),
  (1, 6, 1, '2024-01-03', 112, 120, 40.00, 3, 'Banco para a loja', 'LN'),
  (1, 7, 1, '2024-01-04', 211, 112, 2000.00, 2, 'Fornecedor Y', 'LN'),
  (2, 1, 1, '2024-01-02', 120, 311, 10.00, 1, 'NF Beta', 'LN');
insert into MOEDA (CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO) values (2, 'Dólar Americano', 'US$', 1);
insert into COTACAO (CODIGOMOEDA, DATACOTACAO, VALORCOTACAO) values (2, '2023-12-31', 4.0), (2, '2024-01-31', 5.0);
)SQL";

class CashBookFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { F = new FixtureDb({kCaixa}); }
  static void TearDownTestSuite() { delete F; }
  static TPrintResult Livro(TParams extra, std::vector<std::pair<std::string, std::string>> globais = {}) {
    TPrintRequest req = PrintRequest("nRptCashBook", F->Path,
                                     MesclarParams({{"pCodigoEmpresa", "1-2"}, {"pContaCtb", "110"},
                                                    {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"}},
                                                   extra));
    req.Globals = std::move(globais);
    return PrintReport(req);
  }
  static FixtureDb* F;
};
FixtureDb* CashBookFixture::F = nullptr;

// The closing blocks by hand: balances on the column opposite their sign,
// equal sums, the transfer left out, the implanted balance counted.
TEST_F(CashBookFixture, ClosingBlocksByHand) {
  TPrintResult r = Livro({});
  const TLivroCaixa l = LerLivro(r.Log);
  ASSERT_EQ(l.Dias.size(), 3u);
  EXPECT_EQ(l.TitulosDia, (std::vector<std::string>{" 2 de janeiro de 2024", " 3 de janeiro de 2024",
                                                    " 4 de janeiro de 2024"}));
  EXPECT_EQ(l.Chaves, (std::multiset<std::string>{"2", "3", "5", "6", "7"}));
  std::vector<std::vector<std::string>> fechamentos;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 8 && (s["EtqHistorico"].rfind("Totais", 0) == 0 || s["EtqHistorico"].rfind("Saldo", 0) == 0 ||
                          s["EtqHistorico"] == "Somas"))
      fechamentos.push_back({s["EtqHistorico"], s["EtqDebito"], s["EtqCredito"]});
  const std::vector<std::vector<std::string>> esperados = {
      {"Totais do dia 02/01/2024", "100,00", "30,00"}, {"Saldo anterior", "1.500,00", ""},
      {"Saldo atual", "", "1.570,00"},               {"Somas", "1.600,00", "1.600,00"},
      {"Totais do dia 03/01/2024", "60,00", "0,00"},   {"Saldo anterior", "1.570,00", ""},
      {"Saldo atual", "", "1.630,00"},               {"Somas", "1.630,00", "1.630,00"},
      {"Totais do dia 04/01/2024", "0,00", "2.000,00"}, {"Saldo anterior", "1.630,00", ""},
      {"Saldo atual", "370,00", ""},                 {"Somas", "2.000,00", "2.000,00"}};
  EXPECT_EQ(fechamentos, esperados);
  // Company 2 has no cash account: one company, its book ends its page.
  for (const TPrintPage& p : r.Log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 1) {
        EXPECT_EQ(Text(s, "EtqEmpresa"), "Alfa Indústria Ltda");
      }
  EXPECT_EQ(r.Log.Pages.size(), 1u);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
}

// The application's filter leaves the "FS" entry out of the lines and the
// balance (with its notice); the key column can be hidden; each day can
// end its page; counterpart headings group a day's entries.
TEST_F(CashBookFixture, FilterKeysPageEndsAndCounterparts) {
  {
    TPrintResult r = Livro({}, {{"gFiltroLctoCtbDataInicial", "01/01/2024"},
                                {"gFiltroLctoCtbDataFinal", "31/01/2024"},
                                {"gFiltroLctoCtbOrigens", "FS"}});
    const TLivroCaixa l = LerLivro(r.Log);
    ASSERT_EQ(l.Dias.size(), 3u);
    EXPECT_EQ(l.Chaves.count("5"), 0u);
    EXPECT_NEAR(l.Dias[1].Atual, 1610.0, 0.001);
    EXPECT_NEAR(l.Dias[2].Atual, -390.0, 0.001);
    bool aviso = false;
    for (const TPrintMessage& m : r.Log.Messages) aviso = aviso || m.Text == Zhconsts::nCtbSRelatorioFiltrosAtivos;
    EXPECT_TRUE(aviso);
  }
  {
    TPrintResult r = Livro({{"pEmiteChave", "0"}, {"pQuebraDiaria", "1"}});
    EXPECT_EQ(r.Log.Pages.size(), 3u);
    for (const TPrintPage& p : r.Log.Pages)
      for (const TPrintSection& s : p.Sections)
        for (const TPrintObject& o : s.Objects)
          if (o.Name == "Et_ChaveDet" || o.Name == "Et_Chave") {
            EXPECT_FALSE(o.Visible);
          }
  }
  {
    TPrintResult r = Livro({{"pEmiteContraPart", "1"}});
    const TLivroCaixa l = LerLivro(r.Log);
    EXPECT_EQ(l.Cabecalhos, (std::vector<std::string>{"311 Vendas", "211 Fornecedores", "311 Vendas",
                                                      "120 Banco", "211 Fornecedores"}));
  }
}

// Another currency: the entries at the rate of the last day (5,0), the
// balance before the period at the rate of the day before it (4,0).
TEST_F(CashBookFixture, ConvertedAmounts) {
  TPrintResult r = Livro({{"pCodigoMoeda", "2"}});
  const TLivroCaixa l = LerLivro(r.Log);
  ASSERT_EQ(l.Dias.size(), 3u);
  EXPECT_NEAR(l.Dias[0].Anterior, 375.0, 0.001);
  EXPECT_NEAR(l.Dias[0].Deb, 20.0, 0.001);
  EXPECT_NEAR(l.Dias[0].Cred, 6.0, 0.001);
  EXPECT_NEAR(l.Dias[2].Atual, 375.0 + (100 - 30 + 20 + 40 - 2000) / 5.0, 0.001);
  // Every page names the currency; in reais the line is blank.
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 1) {
      EXPECT_EQ(s["EtqValores"], "Valores expressos em Dólar Americano (US$)");
    }
  for (const char* modulo : {"nRptRuralCashBook", "nRptCashMovement"}) {
    int cabecalhos = 0;
    for (const PrintedSection& s : PrintedSections(
             F->Print(modulo, {{"pCodigoEmpresa", "1"}, {"pContaCtb", "111"}, {"pDataInicial", "01/01/2024"},
                               {"pDataFinal", "31/01/2024"}, {"pCodigoMoeda", "2"}})
                 .Log))
      if (s.Number == 1) {
        ++cabecalhos;
        EXPECT_EQ(s["EtqValores"], "Valores expressos em Dólar Americano (US$)") << modulo;
      }
    EXPECT_GT(cabecalhos, 0) << modulo;
  }
  for (const PrintedSection& s : PrintedSections(Livro({}).Log))
    if (s.Number == 1) {
      EXPECT_EQ(s["EtqValores"], "");
    }
}

// With individual printing and no book number, each company's pages of the
// cash movement start again at the first folio.
TEST_F(CashBookDemo, CashMovementFoliosStartAgainForEachCompany) {
  TPrintResult r = PrintModule("nRptCashMovement", Db,
                               {{"pCodigoEmpresa", "1-3"}, {"pContaCtb", "1102;1103"}, {"pDataInicial", "01/01/2024"},
                                {"pDataFinal", "31/01/2024"}, {"pImpressaoIndividual", "1"}, {"pInclLivroFol", "0"}});
  std::vector<std::pair<std::string, std::string>> paginas;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 1) paginas.emplace_back(s["EtqEmpresa"], s["EtqLivroFolha"]);
  ASSERT_GT(paginas.size(), 3u);
  int folha = 0;
  std::set<std::string> empresas;
  for (std::size_t i = 0; i < paginas.size(); ++i) {
    folha = i > 0 && paginas[i].first == paginas[i - 1].first ? folha + 1 : 1;
    empresas.insert(paginas[i].first);
    char esperado[32];
    std::snprintf(esperado, sizeof esperado, "Folha: %04d", folha);
    EXPECT_EQ(paginas[i].second, esperado) << paginas[i].first << " página " << i + 1;
  }
  EXPECT_EQ(empresas.size(), 3u);
}

// ---------------------------------------------------------------- the cash movement

struct TPaginaMov {
  std::string Transporte;                  // C4 of the page's brought-forward line
  std::vector<std::string> Saldos;         // R5 of each line
  double Entradas = 0, Saidas = 0;         // sums of R3 and R4
  bool Rodape = false;
  std::string RodSaldo, RodEntrada, RodSaida, RodTexto;
  bool Totais = false;
  std::string TotEntrada, TotSaida;
};

std::vector<TPaginaMov> LerMovimento(const TPrintLog& log) {
  std::vector<TPaginaMov> out;
  for (const TPrintPage& p : log.Pages) {
    TPaginaMov m;
    for (const TPrintSection& s : p.Sections) {
      if (s.Number == 13) m.Transporte = Text(s, "EtqTransporteSaldo");
      if (s.Number == 8) {
        m.Saldos.push_back(Text(s, "EtqSaldo"));
        m.Entradas += Num(Text(s, "EtqEntrada"));
        m.Saidas += Num(Text(s, "EtqSaida"));
      }
      if (s.Number == 11) {
        m.Totais = true;
        m.TotEntrada = Text(s, "EtqTotalEntrada");
        m.TotSaida = Text(s, "EtqTotalSaida");
      }
      if (s.Number == 50) {
        m.Rodape = true;
        m.RodSaldo = Text(s, "EtqRodSaldo");
        m.RodEntrada = Text(s, "EtqRodEntrada");
        m.RodSaida = Text(s, "EtqRodSaida");
        m.RodTexto = Text(s, "EtqRodATransportar");
      }
    }
    out.push_back(m);
  }
  return out;
}

// Pages of one account (no break): each footer carries the page's last
// balance and its column sums; the next page brings that balance forward.
void VerificarPaginas(const std::vector<TPaginaMov>& pgs) {
  for (std::size_t i = 0; i < pgs.size(); ++i) {
    SCOPED_TRACE("página " + std::to_string(i + 1));
    const TPaginaMov& p = pgs[i];
    ASSERT_FALSE(p.Saldos.empty());
    const bool ultima = i + 1 == pgs.size();
    if (!ultima) {
      EXPECT_EQ(p.RodTexto, "Saldo a transportar");
      EXPECT_EQ(p.RodSaldo, p.Saldos.back());
      EXPECT_EQ(pgs[i + 1].Transporte, p.Saldos.back());
      EXPECT_NEAR(Num(p.RodEntrada), p.Entradas, 0.005);
      EXPECT_NEAR(Num(p.RodSaida), p.Saidas, 0.005);
    } else if (p.Totais) {
      EXPECT_NEAR(Num(p.TotEntrada), p.Entradas, 0.005);
      EXPECT_NEAR(Num(p.TotSaida), p.Saidas, 0.005);
    }
  }
}

TEST_F(CashBookDemo, CashMovementCarriesEachPageBalance) {
  TPrintResult r = PrintModule("nRptCashMovement", Db,
                               {{"pCodigoEmpresa", "1"}, {"pContaCtb", "1102"}, {"pDataInicial", "01/01/2024"},
                                {"pDataFinal", "31/12/2024"}});
  const std::vector<TPaginaMov> pgs = LerMovimento(r.Log);
  ASSERT_GE(pgs.size(), 2u);
  VerificarPaginas(pgs);
  // The first brought-forward balance and the last balance against SQL.
  auto saldo = [&](const char* antes) {
    return Scalar(Db,
                  "select coalesce(sum(case when CONTACTBDEB = 1102 then VALORLCTOCTB else 0 end), 0) - "
                  "coalesce(sum(case when CONTACTBCRED = 1102 then VALORLCTOCTB else 0 end), 0) from LCTOCTB where "
                  "CODIGOEMPRESA = 1 and DATALCTOCTB < :d",
                  Variant(std::string(antes)));
  };
  EXPECT_NEAR(SaldoDC(pgs.front().Transporte), saldo("2024-01-01"), 0.005);
  EXPECT_NEAR(SaldoDC(pgs.back().Saldos.back()), saldo("2025-01-01"), 0.005);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
}

// Breaks: with "pQuebra" 2 every month starts a page after its totals line.
TEST_F(CashBookDemo, CashMovementBreaksByMonth) {
  TPrintResult r = PrintModule("nRptCashMovement", Db,
                               {{"pCodigoEmpresa", "1"}, {"pContaCtb", "1102"}, {"pDataInicial", "01/01/2024"},
                                {"pDataFinal", "30/06/2024"}, {"pQuebra", "2"}});
  std::set<std::string> mesesPorPagina;
  for (const TPrintPage& p : r.Log.Pages) {
    std::set<std::string> meses;
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 8) meses.insert(Text(s, "EtqData").substr(3));
    EXPECT_EQ(meses.size(), 1u);
    for (const std::string& m : meses) mesesPorPagina.insert(m);
  }
  EXPECT_EQ(mesesPorPagina.size(), 6u);
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
}

// Company 1 of the fixture, account 111 with 90 entries of long histories
// (several pages: lines at a page's foot move whole with their amount) and
// the suppliers' account 211 of credit nature.
std::string FixtureMovimento() {
  std::string sql = kCaixa;
  sql += "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
         "VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values ";
  for (int i = 0; i < 90; ++i) {
    const int dia = 5 + i / 6;
    std::string compl_ = "Recebimento " + std::to_string(i);
    for (int k = 0; k < (i % 4) * 3; ++k) compl_ += " referente a serviços prestados";
    sql += std::string(i ? "," : "") + "(1, " + std::to_string(100 + i) + ", 1, '2024-02-" + (dia < 10 ? "0" : "") +
           std::to_string(dia) + "', " + (i % 3 ? "111, 311" : "211, 111") + ", " + std::to_string(10 + i) +
           ".25, 1, '" + compl_ + "', 'LN')";
  }
  return sql + ";";
}

TEST(CashMovementFixture, LongHistoriesMoveWholeAndCreditNature) {
  const std::string sql = FixtureMovimento();
  FixtureDb f({sql.c_str()});
  {
    TPrintResult r = f.Print("nRptCashMovement", {{"pCodigoEmpresa", "1"}, {"pContaCtb", "111"},
                                                  {"pDataInicial", "01/02/2024"}, {"pDataFinal", "29/02/2024"}});
    const std::vector<TPaginaMov> pgs = LerMovimento(r.Log);
    ASSERT_GT(pgs.size(), 2u);
    VerificarPaginas(pgs);
    // Balance before February: 1.000,00 implanted + 500,00 + 100,00 - 30,00 - 50,00 + 20,00.
    EXPECT_EQ(pgs.front().Transporte, "1.540,00D");
    double esperado = 1540;
    for (int i = 0; i < 90; ++i) esperado += (i % 3 ? 1 : -1) * (10 + i + 0.25);
    EXPECT_NEAR(SaldoDC(pgs.back().Saldos.back()), esperado, 0.005);
    for (const std::string& falha : LayoutFaults(r.Log)) ADD_FAILURE() << falha;
  }
  {
    // 211 is of credit nature: a credit increases it ("C" balances), a debit decreases it.
    TPrintResult r = f.Print("nRptCashMovement", {{"pCodigoEmpresa", "1"}, {"pContaCtb", "211"},
                                                  {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"}});
    std::vector<std::vector<std::string>> linhas;
    for (const PrintedSection& s : PrintedSections(r.Log))
      if (s.Number == 8) linhas.push_back({s["EtqEntrada"], s["EtqSaida"], s["EtqSaldo"]});
    const std::vector<std::vector<std::string>> esperadas = {{"", "30,00", "30,00D"}, {"", "2.000,00", "2.030,00D"}};
    EXPECT_EQ(linhas, esperadas);
  }
}

// ---------------------------------------------------------------- the rural producer's cash book

// The pages' titles and folios ("Folha: 0003 - Verso" -> 3).
struct TFolha {
  std::string Titulo;
  int Folha = 0;
  bool Verso = false;
};
std::vector<TFolha> Folhas(const TPrintLog& log) {
  std::vector<TFolha> out;
  for (const TPrintPage& p : log.Pages)
    for (const TPrintSection& s : p.Sections)
      if (s.Number == 1) {
        TFolha f;
        f.Titulo = Text(s, "EtqTitulo");
        std::string t = Text(s, "EtqLivroFolha");
        if (t == "<absent>") t = Text(s, "EtqFolha");
        const std::size_t k = t.find("Folha: ");
        if (k != std::string::npos) f.Folha = std::atoi(t.c_str() + k + 7);
        f.Verso = t.find("Verso") != std::string::npos;
        out.push_back(f);
        break;
      }
  return out;
}

// Company 3 month by month over a year: every month opens from the SQL
// balance before it and closes on the SQL balance before the next, days
// chain within the month, the "Somas" are equal, and the day's entries come
// under their property's heading ("Lançamento sem Imóvel informado" for
// those without one).
TEST_F(CashBookDemo, RuralBookMonthByMonthWithProperties) {
  TPrintResult r = PrintModule("nRptRuralCashBook", Db,
                               {{"pCodigoEmpresa", "3"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/12/2024"},
                                {"pBasePerc", "2"}});
  const TLivroCaixa l = LerLivro(r.Log);
  ASSERT_FALSE(l.Dias.empty());
  // "dd/mm/yyyy" -> the first day of its month, and of the next, as SQL dates.
  auto inicio = [](const std::string& d, int mais) {
    int a = std::atoi(d.substr(6, 4).c_str()), m = std::atoi(d.substr(3, 2).c_str()) + mais;
    if (m > 12) m -= 12, ++a;
    return std::to_string(a) + (m < 10 ? "-0" : "-") + std::to_string(m) + "-01";
  };
  for (std::size_t i = 0; i < l.Dias.size(); ++i) {
    const TDiaLivro& d = l.Dias[i];
    SCOPED_TRACE(d.Data);
    EXPECT_EQ(d.SomaDeb, d.SomaCred);
    const std::string mes = d.Data.substr(3);
    if (i == 0 || l.Dias[i - 1].Data.substr(3) != mes) {
      EXPECT_NEAR(d.Anterior, SaldoSql(Db, 3, inicio(d.Data, 0)), 0.005);
    } else {
      EXPECT_NEAR(d.Anterior, l.Dias[i - 1].Atual, 0.005);
    }
    if (i + 1 == l.Dias.size() || l.Dias[i + 1].Data.substr(3) != mes) {
      EXPECT_NEAR(d.Atual, SaldoSql(Db, 3, inicio(d.Data, 1)), 0.005);
    }
  }
  std::set<std::string> imoveis(l.Cabecalhos.begin(), l.Cabecalhos.end());
  EXPECT_TRUE(imoveis.count("Lançamento sem Imóvel informado"));
  EXPECT_TRUE(imoveis.count("1 Fazenda Boa Esperança - Rio Verde/GO"));
  EXPECT_TRUE(imoveis.count("2 Sítio Santa Luzia - Rio Verde/GO"));
  for (const std::string& f : LayoutFaults(r.Log)) ADD_FAILURE() << f;
}

// A company's name as the database holds it.
std::string NomeEmpresa(const std::string& db, int empresa) {
  return OpenConnection(db)
      ->Query("select NOMEEMPRESA from EMPRESA where CODIGOEMPRESA = " + std::to_string(empresa), Variant())
      ->Fields(0)
      ->AsString();
}

// Partner mode on company 1 (partner 1 holds 60%): every line is 60% of the
// company's line in the cash book, each month's first balance 60% of the
// company's, his name and registration on the page.
TEST_F(CashBookDemo, RuralBookOfAPartner) {
  TPrintResult rural = PrintModule("nRptRuralCashBook", Db,
                                   {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                    {"pDataFinal", "29/02/2024"}, {"pBasePerc", "1"}, {"pCodigoSocio", "1"}});
  TPrintResult livro = PrintModule("nRptCashBook", Db,
                                   {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "29/02/2024"}});
  std::map<std::string, double> empresa;
  for (const PrintedSection& s : PrintedSections(livro.Log))
    if (s.Number == 8 && s["Et_ChaveDet"] != "") empresa[s["Et_ChaveDet"]] = Num(s["EtqDebito"]) - Num(s["EtqCredito"]);
  // Each share from the entry's amount in cents, the half cent away from zero.
  std::map<std::string, long long> centavos;
  {
    auto conn = OpenConnection(Db);
    auto ds = conn->Query("select CHAVELCTOCTB, VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = 1 and DATALCTOCTB "
                          "between '2024-01-01' and '2024-02-29'",
                          Variant());
    for (ds->First(); !ds->Eof(); ds->Next())
      centavos[ds->Fields(0)->AsString()] = std::llround(ds->Fields(1)->AsFloat() * 100);
  }
  int linhas = 0;
  for (const PrintedSection& s : PrintedSections(rural.Log))
    if (s.Number == 8 && s["Et_ChaveDet"] != "") {
      ++linhas;
      ASSERT_TRUE(empresa.count(s["Et_ChaveDet"])) << s["Et_ChaveDet"];
      EXPECT_NEAR(Num(s["EtqDebito"]) - Num(s["EtqCredito"]), empresa[s["Et_ChaveDet"]] * 0.6, 0.0051);
      const long long parte = (centavos[s["Et_ChaveDet"]] * 60 + 50) / 100;
      const std::string texto = s["EtqDebito"].empty() ? s["EtqCredito"] : s["EtqDebito"];
      EXPECT_EQ(std::llround(Num(texto) * 100), parte) << s["Et_ChaveDet"];
    }
  EXPECT_EQ(linhas, int(empresa.size()));
  const TLivroCaixa l = LerLivro(rural.Log);
  ASSERT_FALSE(l.Dias.empty());
  EXPECT_NEAR(l.Dias.front().Anterior, SaldoSql(Db, 1, "2024-01-01") * 0.6, 0.0051);
  // Every day, the first of February too, opens at the close before it.
  for (std::size_t i = 1; i < l.Dias.size(); ++i) EXPECT_NEAR(l.Dias[i].Anterior, l.Dias[i - 1].Atual, 1e-6) << l.Dias[i].Data;
  bool nome = false;
  for (const PrintedSection& s : PrintedSections(rural.Log))
    if (s.Number == 13) {
      nome = true;
      EXPECT_EQ(s["EtqSocio"], "Roberto Almeida Prado");
      EXPECT_EQ(s["EtqCNPJ"].rfind("CPF: ", 0), 0u);
    }
  EXPECT_TRUE(nome);
  // A company without that partner prints nothing, and says so: alone, the
  // run has no page and the notice is why; among others (partner 3 is in
  // companies 1 and 2 only) the book of those that have him prints.
  auto avisos = [](const TPrintResult& r) {
    std::vector<std::string> v;
    for (const TPrintMessage& m : r.Log.Messages)
      if (m.Text.find("sócio") != std::string::npos) v.push_back(m.Text);
    return v;
  };
  TPrintResult sem = PrintModule("nRptRuralCashBook", Db,
                                 {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "29/02/2024"},
                                  {"pBasePerc", "1"}, {"pCodigoSocio", "9"}});
  EXPECT_TRUE(sem.Log.Pages.empty());
  EXPECT_EQ(avisos(sem), (std::vector<std::string>{"Empresa: 0001 " + NomeEmpresa(Db, 1) +
                                                   " - Não tem o sócio 9: nenhum livro do sócio foi impresso para ela."}));
  TPrintResult algumas = PrintModule("nRptRuralCashBook", Db,
                                     {{"pCodigoEmpresa", "1-4"}, {"pDataInicial", "01/01/2024"},
                                      {"pDataFinal", "31/01/2024"}, {"pBasePerc", "1"}, {"pCodigoSocio", "3"}});
  EXPECT_FALSE(algumas.Log.Pages.empty());
  std::vector<std::string> esperados;
  for (int e : {3, 4})
    esperados.push_back("Empresa: 000" + std::to_string(e) + " " + NomeEmpresa(Db, e) +
                        " - Não tem o sócio 3: nenhum livro do sócio foi impresso para ela.");
  EXPECT_EQ(avisos(algumas), esperados);
}

// The company's notice of days whose entries do not balance (company 2 of
// the demo has one) is given once by the book, not again by the trial
// balance it prints after each month.
TEST_F(CashBookDemo, RuralBookNamesTheCompanysUnbalancedDaysOnce) {
  for (const char* base : {"0", "1"}) {
    SCOPED_TRACE(std::string("pBasePerc ") + base);
    TPrintResult r = PrintModule("nRptRuralCashBook", Db,
                                 {{"pCodigoEmpresa", "2"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"},
                                  {"pBasePerc", base}, {"pCodigoSocio", "1"}, {"pTotalizacaoMensal", "1"}});
    std::set<std::string> balancetes;
    for (const PrintedSection& s : PrintedSections(r.Log))
      if (s.Number == 1 && s["EtqTitulo"] == "Balancete de Verificação") balancetes.insert(s["EtqPeriodo"]);
    int avisos = 0;
    for (const TPrintMessage& m : r.Log.Messages)
      if (m.Text.find("Há diferença entre débitos e créditos") != std::string::npos) ++avisos;
    EXPECT_EQ(balancetes.size(), 3u);
    EXPECT_EQ(avisos, 1);
  }
}

// The trial balance by movement printed inside the book after each month,
// the folios running on from the book into it and back, front and back
// without a gap: printed two-sided, every page has its side of a sheet.
// January's book ends on the front of folio 2, so its trial balance begins
// on that folio's back; the trial balance ends on the front of folio 4, so
// February's book begins on its back.
TEST_F(CashBookDemo, RuralBookMonthlyTrialBalanceContinuesTheFolios) {
  TPrintResult r = PrintModule("nRptRuralCashBook", Db,
                               {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "29/02/2024"},
                                {"pBasePerc", "0"}, {"pTotalizacaoMensal", "1"}});
  const std::vector<TFolha> f = Folhas(r.Log);
  ASSERT_GT(f.size(), 3u);
  std::vector<std::string> trechos;
  int trocasNaFrente = 0;  // a part that ends on the front of a folio, the next one beginning on its back
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (trechos.empty() || trechos.back() != f[i].Titulo) trechos.push_back(f[i].Titulo);
    SCOPED_TRACE("página " + std::to_string(i + 1));
    // The first page is the front of folio 2, then back and front by turns.
    EXPECT_EQ(f[i].Folha, 2 + int(i) / 2);
    EXPECT_EQ(f[i].Verso, i % 2 == 1);
    if (i > 0 && f[i].Titulo != f[i - 1].Titulo && !f[i - 1].Verso) ++trocasNaFrente;
  }
  EXPECT_EQ(trechos, (std::vector<std::string>{"Livro Caixa do Produtor Rural", "Balancete de Verificação",
                                               "Livro Caixa do Produtor Rural", "Balancete de Verificação"}));
  // From the book into the trial balance (page 2) and back (page 6).
  ASSERT_GE(f.size(), 6u);
  EXPECT_EQ(f[1].Titulo, "Balancete de Verificação");
  EXPECT_EQ(f[5].Titulo, "Livro Caixa do Produtor Rural");
  EXPECT_GE(trocasNaFrente, 2);
  for (const std::string& falha : LayoutFaults(r.Log)) ADD_FAILURE() << falha;
}


// ---------------------------------------------------------------- balances in cents

// Company 3, cash account 111. The amounts sum to nothing by steps that a
// running double does not land on exactly (0,10 + 0,20 - 0,30). January:
// 566,19 on the 10th, 0,01 on the 11th and 0,01 on the 12th (a half-share
// partner gets 283,095, 0,005 and 0,005: 283,10 + 0,01 + 0,01 = 283,12,
// where half of the stored 566,21 is 283,105). February: 0,10 and 0,20 in
// on the 1st, 0,30 out on the 2nd (balance nothing), 0,10 and 0,20 out on
// the 5th, 0,30 in on the 6th (nothing again), 1,00 in on the 7th.
const char* kCentavos = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (3, 'Gama Agropecuária Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (3, 1, '11444777000161', 2, 'MG', 'SEDE');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3) values (3, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (3, 1, '1', 'ATIVO', 1, 1), (3, 111, '1.1.01.001', 'Caixa', 2, 1), (3, 3, '3', 'RECEITAS', 1, -1),
  (3, 311, '3.1.01', 'Vendas', 2, -1);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, PERCENTCOTAS) values
  (3, 1, 'Ana Lúcia Ferraz', 1, '43810303623', 50), (3, 2, 'Gama Holding S.A.', 2, '11222333000181', 50);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (3, 10, 1, '2024-01-10', 111, 311, 566.19, 1, 'Safra', 'LN'),
  (3, 11, 1, '2024-01-11', 111, 311, 0.01, 1, 'Troco', 'LN'),
  (3, 12, 1, '2024-01-12', 111, 311, 0.01, 1, 'Troco', 'LN'),
  (3, 13, 1, '2024-01-31', 311, 111, 566.21, 2, 'Retirada', 'LN'),
  (3, 1, 1, '2024-02-01', 111, 311, 0.10, 1, 'A', 'LN'),
  (3, 2, 1, '2024-02-01', 111, 311, 0.20, 1, 'B', 'LN'),
  (3, 3, 1, '2024-02-02', 311, 111, 0.30, 2, 'C', 'LN'),
  (3, 4, 1, '2024-02-05', 311, 111, 0.10, 2, 'D', 'LN'),
  (3, 5, 1, '2024-02-05', 311, 111, 0.20, 2, 'E', 'LN'),
  (3, 6, 1, '2024-02-06', 111, 311, 0.30, 1, 'F', 'LN'),
  (3, 7, 1, '2024-02-07', 111, 311, 1.00, 1, 'G', 'LN');
)SQL";

std::vector<std::vector<std::string>> Fechamentos(const TPrintLog& log) {
  std::vector<std::vector<std::string>> out;
  for (const PrintedSection& s : PrintedSections(log))
    if (s.Number == 8 && (s["EtqHistorico"].rfind("Totais", 0) == 0 || s["EtqHistorico"].rfind("Saldo", 0) == 0 ||
                          s["EtqHistorico"] == "Somas"))
      out.push_back({s["EtqHistorico"], s["EtqDebito"], s["EtqCredito"]});
  return out;
}

const TParams kFevereiro = {{"pCodigoEmpresa", "3"}, {"pContaCtb", "111"}, {"pDataInicial", "01/02/2024"},
                            {"pDataFinal", "29/02/2024"}};

// A balance of nothing goes on the credit column, before and after a day,
// however the amounts reached it; the cash movement shows it as "0,00D".
TEST(CashBookCents, ZeroBalanceOnTheCreditColumn) {
  FixtureDb f({kCaixa, kCentavos});
  // The balance before February from the entries: nothing.
  EXPECT_EQ(Scalar(f.Path, "select round(sum(case when CONTACTBDEB = 111 then VALORLCTOCTB * 100 else -VALORLCTOCTB * "
                           "100 end)) from LCTOCTB where CODIGOEMPRESA = 3 and DATALCTOCTB < '2024-02-01'"),
            0);
  const std::vector<std::vector<std::string>> esperados = {
      {"Totais do dia 01/02/2024", "0,30", "0,00"}, {"Saldo anterior", "", "0,00"},
      {"Saldo atual", "", "0,30"},                {"Somas", "0,30", "0,30"},
      {"Totais do dia 02/02/2024", "0,00", "0,30"}, {"Saldo anterior", "0,30", ""},
      {"Saldo atual", "", "0,00"},                {"Somas", "0,30", "0,30"},
      {"Totais do dia 05/02/2024", "0,00", "0,30"}, {"Saldo anterior", "", "0,00"},
      {"Saldo atual", "0,30", ""},                {"Somas", "0,30", "0,30"},
      {"Totais do dia 06/02/2024", "0,30", "0,00"}, {"Saldo anterior", "", "0,30"},
      {"Saldo atual", "", "0,00"},                {"Somas", "0,30", "0,30"},
      {"Totais do dia 07/02/2024", "1,00", "0,00"}, {"Saldo anterior", "", "0,00"},
      {"Saldo atual", "", "1,00"},                {"Somas", "1,00", "1,00"}};
  EXPECT_EQ(Fechamentos(f.Print("nRptCashBook", kFevereiro).Log), esperados);
  // The rural book prints the same days.
  EXPECT_EQ(Fechamentos(f.Print("nRptRuralCashBook", MesclarParams(kFevereiro, {{"pBasePerc", "0"}})).Log),
            esperados);
  std::vector<std::string> saldos;
  for (const TPaginaMov& p : LerMovimento(f.Print("nRptCashMovement", kFevereiro).Log))
    saldos.insert(saldos.end(), p.Saldos.begin(), p.Saldos.end());
  EXPECT_EQ(saldos, (std::vector<std::string>{"0,10D", "0,30D", "0,00D", "0,10C", "0,30C", "0,00D", "1,00D"}));
}

// The rural book opens each month at the balance before it, with the
// entries and the implanted balances of the months it printed before
// counted: 1.500,00 before January; January -1.870,00 (the transfer between
// the two cash accounts nets nothing); February +250,00 and an implanted
// 300,00 debit on the 15th; March -80,00 and an implanted 45,50 credit on
// the 20th.
const char* kMesesRurais = R"SQL(
insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO)
  values (1, 1, 1, 111, '2024-02-15', 300.00, 1), (1, 1, 1, 112, '2024-03-20', 45.50, -1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (1, 8, 1, '2024-02-10', 111, 311, 250.00, 1, 'NF 8', 'LN'),
  (1, 9, 1, '2024-03-05', 211, 111, 80.00, 2, 'Fornecedor Z', 'LN'),
  (1, 10, 1, '2024-04-02', 111, 311, 10.00, 1, 'NF 10', 'LN');
)SQL";

TEST(RuralCashBookMonths, EachMonthOpensAtTheBalanceBeforeIt) {
  FixtureDb f({kCaixa, kMesesRurais});
  for (const char* totalizacao : {"0", "1"}) {
    SCOPED_TRACE(totalizacao);
    const TLivroCaixa l = LerLivro(f.Print("nRptRuralCashBook", {{"pCodigoEmpresa", "1"}, {"pContaCtb", "111;112"},
                                                                 {"pDataInicial", "01/01/2024"},
                                                                 {"pDataFinal", "30/04/2024"}, {"pBasePerc", "0"},
                                                                 {"pTotalizacaoMensal", totalizacao}})
                                       .Log);
    std::map<std::string, double> aberturas;  // "mm/yyyy" -> the month's first balance
    for (const TDiaLivro& d : l.Dias) aberturas.emplace(d.Data.substr(3), d.Anterior);
    const std::map<std::string, double> esperadas = {
        {"01/2024", 1500.00}, {"02/2024", -370.00}, {"03/2024", 180.00}, {"04/2024", 54.50}};
    ASSERT_EQ(aberturas.size(), esperadas.size());
    for (const auto& [mes, saldo] : esperadas) {
      SCOPED_TRACE(mes);
      EXPECT_NEAR(aberturas[mes], saldo, 1e-9);
    }
  }
}

// SQLite and PostgreSQL print the cash books of the fixture alike.
TEST(CashBookCents, BothEnginesPrintAlike) {
  if (!PgSchema::Available()) GTEST_SKIP() << "NRW_TEST_PG not set";
  FixtureDb f({kCaixa, kCentavos});
  PgSchema schema("nrwcaixa");
  {
    auto conn = OpenConnection(schema.Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kCaixa);
    conn->ExecuteScript(kCentavos);
  }
  auto texto = [](const TPrintLog& log) {
    std::ostringstream out;
    CreateRenderer("text")->Render(log, out);
    return out.str();
  };
  const TParams janFev = {{"pCodigoEmpresa", "1-3"}, {"pContaCtb", "111;112"}, {"pDataInicial", "01/01/2024"},
                          {"pDataFinal", "29/02/2024"}};
  const std::vector<std::pair<const char*, TParams>> casos = {
      {"nRptCashBook", janFev},
      {"nRptCashBook", MesclarParams(janFev, {{"pCodigoMoeda", "2"}})},
      {"nRptRuralCashBook", MesclarParams(janFev, {{"pBasePerc", "1"}, {"pCodigoSocio", "1"}})},
      {"nRptCashMovement", janFev}};
  for (const auto& [modulo, params] : casos) {
    SCOPED_TRACE(modulo);
    const std::string lite = texto(PrintModule(modulo, f.Path, params).Log);
    EXPECT_FALSE(lite.empty());
    EXPECT_EQ(texto(PrintModule(modulo, schema.Uri(), params).Log), lite);
  }
}

// A partner's book: each share rounds the half cent away from zero, each
// month opens at the close the month before printed, his registration
// prints with its mask and his percentage.
TEST(CashBookCents, PartnerShareAndMonthlyOpening) {
  FixtureDb f({kCaixa, kCentavos});
  TPrintResult r = f.Print("nRptRuralCashBook", {{"pCodigoEmpresa", "3"}, {"pContaCtb", "111"},
                                                  {"pDataInicial", "01/01/2024"}, {"pDataFinal", "29/02/2024"},
                                                  {"pBasePerc", "1"}, {"pCodigoSocio", "1"}});
  std::vector<std::string> linhas;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 8 && s["Et_ChaveDet"] != "") linhas.push_back(s["EtqDebito"] + "|" + s["EtqCredito"]);
  EXPECT_EQ(linhas, (std::vector<std::string>{"283,10|", "0,01|", "0,01|", "|283,11", "0,05|", "0,10|", "|0,15",
                                              "|0,05", "|0,10", "0,15|", "0,50|"}));
  const TLivroCaixa l = LerLivro(r.Log);
  ASSERT_EQ(l.Dias.size(), 9u);
  // January closes at 283,10 + 0,01 + 0,01 - 283,11 = 0,01; February opens there
  // (half of the stored 0,00 would be nothing).
  EXPECT_EQ(l.Dias[3].Data, "31/01/2024");
  EXPECT_NEAR(l.Dias[3].Atual, 0.01, 1e-9);
  EXPECT_NEAR(l.Dias[4].Anterior, 0.01, 1e-9);
  for (std::size_t i = 1; i < l.Dias.size(); ++i) EXPECT_NEAR(l.Dias[i].Anterior, l.Dias[i - 1].Atual, 1e-9);
  std::set<std::string> inscricoes;
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 13) inscricoes.insert(s["EtqCNPJ"]);
  EXPECT_EQ(inscricoes, (std::set<std::string>{"CPF: 438.103.036-23 – Participação nas cotas: 50 %"}));
  TPrintResult pj = f.Print("nRptRuralCashBook", {{"pCodigoEmpresa", "3"}, {"pContaCtb", "111"},
                                                   {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"},
                                                   {"pBasePerc", "1"}, {"pCodigoSocio", "2"}});
  for (const PrintedSection& s : PrintedSections(pj.Log))
    if (s.Number == 13) {
      EXPECT_EQ(s["EtqCNPJ"], "CNPJ: 11.222.333/0001-81 – Participação nas cotas: 50 %");
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- amounts beyond a column

// Company 5, cash account 111 (debit), no balance before 2024: one entry of
// the largest amount an amount column holds, 9.999.999.999.999,99, on
// 02/01/2024 (key 1), and 10,00 out on 05/02/2024 (key 3). The cases add
// or change entries.
const char* kLimite = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (5, 'Delta Agrícola Ltda');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (5, 1, '11444777000161', 2, 'GO', 'SEDE');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3) values (5, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (5, 1, '1', 'ATIVO', 1, 1), (5, 111, '1.1.01.001', 'Caixa', 2, 1), (5, 3, '3', 'RECEITAS', 1, -1),
  (5, 311, '3.1.01', 'Vendas', 2, -1);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, PERCENTCOTAS) values
  (5, 1, 'Ana Lúcia Ferraz', 1, '43810303623', 100);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (5, 1, 1, '2024-01-02', 111, 311, 9999999999999.99, 1, 'Safra', 'LN'),
  (5, 3, 1, '2024-02-05', 311, 111, 10.00, 2, 'Retirada', 'LN');
)SQL";

}  // namespace

// The cash reports take every amount to cents through the shared routine: an
// entry beyond what an amount column holds is refused naming the entry (and
// the stored sums that hold it, when a later period reads them), and so is a
// running balance or a day's or page's total that no column prints whole;
// the largest amount a column holds prints whole. A refused run ends with
// status 1 and writes nothing.
TEST(CashBookLimits, RefusedByNameOrPrintedWhole) {
  const std::string lancamento = "em lançamentos contábeis (LCTOCTB) da empresa 5, chave 1, coluna VALORLCTOCTB";
  const char* umEmMil = "update LCTOCTB set VALORLCTOCTB = 1e18 where CODIGOEMPRESA = 5 and CHAVELCTOCTB = 1;";
  const char* outroDia =
      "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
      "VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values "
      "(5, 2, 1, '2024-01-03', 111, 311, 9999999999999.99, 1, 'Safra', 'LN');";
  const char* mesmoDia =
      "insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED, "
      "VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values "
      "(5, 2, 1, '2024-01-02', 111, 311, 9999999999999.99, 1, 'Safra', 'LN');";
  // Half the largest amount implanted before 2024 and half in the entry:
  // the stored sums hold each, the balance after the day holds both.
  const char* metades =
      "update LCTOCTB set VALORLCTOCTB = 5000000000000 where CODIGOEMPRESA = 5 and CHAVELCTOCTB = 1;"
      "insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, "
      "NATUREZASALDO) values (5, 1, 1, 111, '2023-12-31', 5000000000000, 1);";
  const std::string janeiro = " -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024";
  const std::string fevereiro = " -p pDataInicial=01/02/2024 -p pDataFinal=29/02/2024";
  const std::string socio = " -p pBasePerc=1 -p pCodigoSocio=1";
  struct Caso {
    const char* Dados;  // what the case changes in the fixture
    const char* Modulo;
    std::string Args;
    std::string Esperado;  // the refusal's text from "Valor"; blank: status 0 and the amount printed whole
  } casos[] = {
      // 10^18 in one entry: refused where it is read, in every mode.
      {umEmMil, "nRptCashBook", janeiro, "Valor 1000000000000000000,00 " + lancamento},
      {umEmMil, "nRptCashMovement", janeiro, "Valor 1000000000000000000,00 " + lancamento},
      {umEmMil, "nRptRuralCashBook", janeiro, "Valor 1000000000000000000,00 " + lancamento},
      {umEmMil, "nRptRuralCashBook", janeiro + socio, "Valor 1000000000000000000,00 " + lancamento},
      // A later month reads it in the stored daily sums of the balance before it.
      {umEmMil, "nRptCashBook", fevereiro,
       "Valor 1000000000000000000,00 em saldos diários (SALDOCTB, VALORDEB e VALORCRED) da empresa 5, contas 111"},
      {umEmMil, "nRptCashMovement", fevereiro,
       "Valor 1000000000000000000,00 em saldos diários (SALDOCTB, VALORDEB e VALORCRED) da empresa 5, contas 111"},
      {umEmMil, "nRptRuralCashBook", fevereiro + socio,
       "Valor 1000000000000000000,00 em saldos diários (SALDOCTB, VALORDEB e VALORCRED) da empresa 5, contas 111"},
      // Two of the largest amounts on two days: the balance after the second, 19.999.999.999.999,98.
      {outroDia, "nRptCashBook", janeiro,
       "Valor 19999999999999,98 em livro caixa da empresa 5, saldo atual do dia 03/01/2024"},
      {outroDia, "nRptRuralCashBook", janeiro + socio,
       "Valor 19999999999999,98 em livro caixa da empresa 5, saldo atual do dia 03/01/2024"},
      {outroDia, "nRptCashMovement", janeiro,
       "Valor 19999999999999,98 em movimento de caixa da empresa 5, conta 111, saldo após a chave 2"},
      // Both on one day: the day's total.
      {mesmoDia, "nRptCashBook", janeiro,
       "Valor 19999999999999,98 em livro caixa da empresa 5, totais do dia 02/01/2024"},
      {mesmoDia, "nRptRuralCashBook", janeiro,
       "Valor 19999999999999,98 em livro caixa da empresa 5, totais do dia 02/01/2024"},
      {mesmoDia, "nRptCashMovement", janeiro,
       "Valor 19999999999999,98 em movimento de caixa da empresa 5, conta 111, saldo após a chave 2"},
      {metades, "nRptCashBook", janeiro,
       "Valor 10000000000000,00 em livro caixa da empresa 5, saldo atual do dia 02/01/2024"},
      {metades, "nRptRuralCashBook", janeiro + socio,
       "Valor 10000000000000,00 em livro caixa da empresa 5, saldo atual do dia 02/01/2024"},
      {metades, "nRptCashMovement", janeiro,
       "Valor 10000000000000,00 em movimento de caixa da empresa 5, conta 111, saldo após a chave 1"},
      // One of them prints whole, and so does the balance it leaves.
      {"", "nRptCashBook", janeiro, ""},
      {"", "nRptCashMovement", janeiro, ""},
      {"", "nRptRuralCashBook", janeiro + socio, ""},
  };
  auto conferir = [&](const Caso& c, const std::string& db) {
    TempDir t;
    const std::string saida = t / "saida.txt";
    const CmdResult r = RunCmd(Nrw() + " print " + c.Modulo + " --db " + Quote(db) + " -p pCodigoEmpresa=5" +
                               " -p pContaCtb=111" + c.Args + " --format text -o " + Quote(saida));
    if (c.Esperado.empty()) {
      ASSERT_EQ(r.Status, 0) << r.Err;
      EXPECT_NE(ReadFile(saida).find("9.999.999.999.999,99"), std::string::npos);
      return;
    }
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find(c.Esperado), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(" fora do limite de um valor contábil (9.999.999.999.999,99)"), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(saida));
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.Modulo) + c.Args + " / " + c.Dados);
    // The amounts and sums beyond the limit are written past the columns'
    // checks: a database made otherwise.
    FixtureDb f({kCaixa, kLimite});
    EscreverSemChecagens(f.Path, c.Dados);
    conferir(c, f.Path);
    // PostgreSQL's amount columns and stored sums hold no more than the
    // largest amount: there only the balances that add up beyond it.
    if (!PgSchema::Available() || (c.Dados != metades && *c.Dados)) continue;
    PgSchema schema("nrwlimite");
    {
      auto conn = OpenConnection(schema.Uri());
      CreateSchema(*conn);
      for (const char* sql : {kCaixa, kLimite, c.Dados})
        if (*sql) conn->ExecuteScript(sql);
    }
    conferir(c, schema.Uri());
  }
}

namespace {

// ---------------------------------------------------------------- a partner's monthly trial balances

// Company 6, a partner with 60 % of the quotas. Before 2024: 10,01 in the
// cash (111) and 10,02 in the bank (112), implanted. January: 0,01 sold in
// cash (key 1), 0,02 into the bank (key 2); February: 0,01 returned from
// the cash (key 3), 0,03 sold in cash (key 4); March: 1,00 sold in cash
// (key 5). The shares round both ways: 60 % of 10,01 is 6,006 (6,01, up),
// of 10,02 is 6,012 (6,01, down), of 0,01 is 0,006 (0,01), of 0,03 is
// 0,018 (0,02).
const char* kCotas = R"SQL(
insert into EMPRESA (CODIGOEMPRESA, NOMEEMPRESA) values (6, 'Sítio Boa Vista');
insert into ESTAB (CODIGOEMPRESA, CODIGOESTAB, INSCRFEDERAL, TIPOINSCR, SIGLAESTADO, APELIDOESTAB) values
  (6, 1, '11444777000161', 2, 'MG', 'SEDE');
insert into CFGPLANOESPEC (CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3) values (6, 1, -1, -1);
insert into PLANOESPEC (CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO) values
  (6, 1, '1', 'ATIVO', 1, 1), (6, 11, '1.1', 'CIRCULANTE', 1, 1), (6, 111, '1.1.01', 'Caixa', 2, 1),
  (6, 112, '1.1.02', 'Banco', 2, 1), (6, 3, '3', 'RECEITAS', 1, -1), (6, 311, '3.1', 'Vendas', 2, -1);
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, PERCENTCOTAS) values
  (6, 1, 'Ana Lúcia Ferraz', 1, '43810303623', 60);
insert into SALDOIMPLANTADO (CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO)
  values (6, 1, 1, 111, '2023-12-31', 10.01, 1), (6, 1, 1, 112, '2023-12-31', 10.02, 1);
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (6, 1, 1, '2024-01-10', 111, 311, 0.01, 1, 'Venda', 'LN'),
  (6, 2, 1, '2024-01-15', 112, 311, 0.02, 1, 'Venda', 'LN'),
  (6, 3, 1, '2024-02-05', 311, 111, 0.01, 2, 'Devolução', 'LN'),
  (6, 4, 1, '2024-02-10', 111, 311, 0.03, 1, 'Venda', 'LN'),
  (6, 5, 1, '2024-03-05', 111, 311, 1.00, 1, 'Venda', 'LN');
)SQL";

// The trial balances printed inside a book: period -> classification ->
// the four figures (before, debits, credits, after).
std::map<std::string, std::map<std::string, std::vector<std::string>>> BalancetesDoLivro(const TPrintLog& log) {
  std::map<std::string, std::map<std::string, std::vector<std::string>>> out;
  std::string periodo;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (s.Number == 1) periodo = s["EtqTitulo"] == "Balancete de Verificação" ? s["EtqPeriodo"] : "";
    if (periodo.empty() || s.Number != 10 || s["EtqContaDIS"] == "<absent>") continue;
    const std::string descr = s["EdtDescrDIS"];
    out[periodo][descr.substr(0, descr.find(' '))] = {s["EtqR5"], s["EtqR6"], s["EtqR7"], s["EtqR8"]};
  }
  return out;
}

}  // namespace

// A partner's book with its monthly trial balances: each month's balance of
// every account opens at the close the month before printed (the share of
// the whole balance before it would open February's cash at 6,01 and March's
// at 6,02), and each synthetic line is the sum of the lines under it. On
// both engines alike.
TEST(RuralCashBookMonths, PartnerTrialBalancesChainThreeMonths) {
  const TParams params = {{"pCodigoEmpresa", "6"}, {"pContaCtb", "111"}, {"pDataInicial", "01/01/2024"},
                          {"pDataFinal", "31/03/2024"}, {"pBasePerc", "1"}, {"pCodigoSocio", "1"},
                          {"pTotalizacaoMensal", "1"}};
  using TLinhas = std::map<std::string, std::vector<std::string>>;
  const std::map<std::string, TLinhas> esperados = {
      {"Período: 01/01/2024 a 31/01/2024",
       {{"1", {"12,02", "0,02", "0,00", "12,04"}},
        {"1.1", {"12,02", "0,02", "0,00", "12,04"}},
        {"1.1.01", {"6,01", "0,01", "0,00", "6,02"}},
        {"1.1.02", {"6,01", "0,01", "0,00", "6,02"}},
        {"3", {"0,00", "0,00", "0,02", "0,02"}},
        {"3.1", {"0,00", "0,00", "0,02", "0,02"}}}},
      {"Período: 01/02/2024 a 29/02/2024",
       {{"1", {"12,04", "0,02", "0,01", "12,05"}},
        {"1.1", {"12,04", "0,02", "0,01", "12,05"}},
        {"1.1.01", {"6,02", "0,02", "0,01", "6,03"}},
        {"1.1.02", {"6,02", "0,00", "0,00", "6,02"}},
        {"3", {"0,02", "0,01", "0,02", "0,03"}},
        {"3.1", {"0,02", "0,01", "0,02", "0,03"}}}},
      {"Período: 01/03/2024 a 31/03/2024",
       {{"1", {"12,05", "0,60", "0,00", "12,65"}},
        {"1.1", {"12,05", "0,60", "0,00", "12,65"}},
        {"1.1.01", {"6,03", "0,60", "0,00", "6,63"}},
        {"1.1.02", {"6,02", "0,00", "0,00", "6,02"}},
        {"3", {"0,03", "0,00", "0,60", "0,63"}},
        {"3.1", {"0,03", "0,00", "0,60", "0,63"}}}}};
  FixtureDb f({kCaixa, kCotas});
  const auto lite = BalancetesDoLivro(f.Print("nRptRuralCashBook", params).Log);
  EXPECT_EQ(lite, esperados);
  if (!PgSchema::Available()) return;
  PgSchema schema("nrwcotas");
  {
    auto conn = OpenConnection(schema.Uri());
    CreateSchema(*conn);
    conn->ExecuteScript(kCaixa);
    conn->ExecuteScript(kCotas);
  }
  EXPECT_EQ(BalancetesDoLivro(PrintModule("nRptRuralCashBook", schema.Uri(), params).Log), esperados);
}

// The bank (112) of kCotas moves in January and again in April (0,05 in on
// the 2nd, 60 % of it 0,03): the partner's book of the bank prints January
// and April, and April's trial balance opens every account at the share of
// its balance before January plus the shares of its entries since, the
// months without a trial balance counted (the cash: 6,01 + 0,01 - 0,01 +
// 0,02 + 0,60 = 6,63). The trial balance printed by itself from the same
// first day ("pInicioCotas"), which shares every account's entries one by
// one, prints the same figures: here no account has two entries on a side
// in a month, so each month's share of its sums is the sum of its shares.
TEST(RuralCashBookMonths, PartnerTrialBalanceAfterMonthsWithoutCashEntries) {
  const char* abril = R"SQL(
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (6, 6, 1, '2024-04-02', 112, 311, 0.05, 1, 'Venda', 'LN');
)SQL";
  FixtureDb f({kCaixa, kCotas, abril});
  using TLinhas = std::map<std::string, std::vector<std::string>>;
  const TLinhas abrilEsperado = {{"1", {"12,65", "0,03", "0,00", "12,68"}},
                                 {"1.1", {"12,65", "0,03", "0,00", "12,68"}},
                                 {"1.1.01", {"6,63", "0,00", "0,00", "6,63"}},
                                 {"1.1.02", {"6,02", "0,03", "0,00", "6,05"}},
                                 {"3", {"0,63", "0,00", "0,03", "0,66"}},
                                 {"3.1", {"0,63", "0,00", "0,03", "0,66"}}};
  const auto livro = BalancetesDoLivro(f.Print("nRptRuralCashBook", {{"pCodigoEmpresa", "6"}, {"pContaCtb", "112"},
                                                                     {"pDataInicial", "01/01/2024"},
                                                                     {"pDataFinal", "30/04/2024"}, {"pBasePerc", "1"},
                                                                     {"pCodigoSocio", "1"}, {"pTotalizacaoMensal", "1"}})
                                           .Log);
  ASSERT_EQ(livro.size(), 2u);
  EXPECT_EQ(livro.at("Período: 01/04/2024 a 30/04/2024"), abrilEsperado);
  const auto avulso = BalancetesDoLivro(f.Print("nRptTrialBalances", {{"pCodigoEmpresa", "6"}, {"pDataInicial", "01/04/2024"},
                                                                      {"pDataFinal", "30/04/2024"},
                                                                      {"pPercentualCotas", "60"},
                                                                      {"pInicioCotas", "01/01/2024"},
                                                                      {"pIncluiCodReduz", "1"}, {"pIncluiClassif", "1"}})
                                            .Log);
  ASSERT_EQ(avulso.size(), 1u);
  EXPECT_EQ(avulso.begin()->second, abrilEsperado);
}

namespace {

// Company 6 of kCotas changed: partner 1 holds 70 % of the quotas,
// partner 2 none. Before 2024, implanted: 100,05 in the cash (111) and
// 846,25 in the bank (112). January: 846,25 sold in cash on the 10th (key
// 1), 0,05 returned from the cash on the 20th (key 2); February: 0,15 sold
// in cash on the 5th (key 3), 10,25 from the cash into the bank on the 12th
// (key 4), 0,05 sold in cash on the 20th (key 5). Every 70 % share ends in
// half a cent: of 100,05 is 70,035 (70,04), of 846,25 is 592,375 (592,38;
// the double product 592,37499... rounds down), of 0,05 is 0,035 (0,04), of
// 0,15 is 0,105 (0,11), of 10,25 is 7,175 (7,18). So the shares of a sum
// are not the share of the sum: the cash and the bank before January hold
// 70,04 + 592,38 = 662,42, where 70 % of 946,30 is 662,41; February's sales
// in cash are 0,11 + 0,04 = 0,15, where 70 % of 0,20 is 0,14.
const char* kCotasMeioCentavo = R"SQL(
update SOCIO set PERCENTCOTAS = 70 where CODIGOEMPRESA = 6 and CODIGOSOCIO = 1;
insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, PERCENTCOTAS) values
  (6, 2, 'Bruno Ferraz', 1, '12345678909', 0);
update SALDOIMPLANTADO set VALORSALDO = 100.05 where CODIGOEMPRESA = 6 and CONTACTB = 111;
update SALDOIMPLANTADO set VALORSALDO = 846.25 where CODIGOEMPRESA = 6 and CONTACTB = 112;
delete from LCTOCTB where CODIGOEMPRESA = 6;
insert into LCTOCTB (CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, CONTACTBDEB, CONTACTBCRED,
  VALORLCTOCTB, CODIGOHISTCTB, COMPLHIST, CODIGOORIGLCTOCTB) values
  (6, 1, 1, '2024-01-10', 111, 311, 846.25, 1, 'Safra', 'LN'),
  (6, 2, 1, '2024-01-20', 311, 111, 0.05, 2, 'Devolução', 'LN'),
  (6, 3, 1, '2024-02-05', 111, 311, 0.15, 1, 'Venda', 'LN'),
  (6, 4, 1, '2024-02-12', 112, 111, 10.25, 2, 'Depósito', 'LN'),
  (6, 5, 1, '2024-02-20', 111, 311, 0.05, 1, 'Venda', 'LN');
)SQL";

}  // namespace

// A partner's book of two cash accounts and its monthly trial balances
// take every share of whole cents, the half cent away from zero, each
// account's balance and each cash entry by itself, so that the book opens
// and closes each month where the two accounts of its trial balance add up
// (the transfer between them left out of the book, in both accounts of the
// trial balance); an account the book does not print, the sales (311),
// takes the share of its month's figures, as its own line shows them:
// February's credits 0,14, 70 % of 0,20. The trial balance's pages name the
// partner and his share. A partner with no quotas gets nothing: his lines
// are 0,00 and his trial balances, whose lines are all nothing, leave them
// out ("pImpSaldoZero" 0). On both engines alike.
TEST(RuralCashBookMonths, PartnerSharesOfWholeCents) {
  using TLinhas = std::map<std::string, std::vector<std::string>>;
  struct Caso {
    const char* Socio;
    std::vector<std::string> Linhas;  // entry lines, debit|credit
    std::vector<std::vector<std::string>> Fechamentos;
    std::map<std::string, TLinhas> Balancetes;
    std::set<std::vector<std::string>> Cabecalhos;  // the trial balances' lines naming the share
  };
  const std::vector<Caso> casos = {
      {"1",
       {"592,38|", "|0,04", "0,11|", "0,04|"},
       {{"Totais do dia 10/01/2024", "592,38", "0,00"}, {"Saldo anterior", "662,42", ""},
        {"Saldo atual", "", "1.254,80"}, {"Somas", "1.254,80", "1.254,80"},
        {"Totais do dia 20/01/2024", "0,00", "0,04"}, {"Saldo anterior", "1.254,80", ""},
        {"Saldo atual", "", "1.254,76"}, {"Somas", "1.254,80", "1.254,80"},
        {"Totais do dia 05/02/2024", "0,11", "0,00"}, {"Saldo anterior", "1.254,76", ""},
        {"Saldo atual", "", "1.254,87"}, {"Somas", "1.254,87", "1.254,87"},
        {"Totais do dia 20/02/2024", "0,04", "0,00"}, {"Saldo anterior", "1.254,87", ""},
        {"Saldo atual", "", "1.254,91"}, {"Somas", "1.254,91", "1.254,91"}},
       {{"Período: 01/01/2024 a 31/01/2024",
         {{"1", {"662,42", "592,38", "0,04", "1.254,76"}},
          {"1.1", {"662,42", "592,38", "0,04", "1.254,76"}},
          {"1.1.01", {"70,04", "592,38", "0,04", "662,38"}},
          {"1.1.02", {"592,38", "0,00", "0,00", "592,38"}},
          {"3", {"0,00", "0,04", "592,38", "592,34"}},
          {"3.1", {"0,00", "0,04", "592,38", "592,34"}}}},
        {"Período: 01/02/2024 a 29/02/2024",
         {{"1", {"1.254,76", "7,33", "7,18", "1.254,91"}},
          {"1.1", {"1.254,76", "7,33", "7,18", "1.254,91"}},
          {"1.1.01", {"662,38", "0,15", "7,18", "655,35"}},
          {"1.1.02", {"592,38", "7,18", "0,00", "599,56"}},
          {"3", {"592,34", "0,00", "0,14", "592,48"}},
          {"3.1", {"592,34", "0,00", "0,14", "592,48"}}}}},
       {{"Sócio: Ana Lúcia Ferraz", "CPF: 438.103.036-23 – Participação nas cotas: 70 %"}}},
      {"2",
       {"0,00|", "|0,00", "0,00|", "0,00|"},
       {{"Totais do dia 10/01/2024", "0,00", "0,00"}, {"Saldo anterior", "", "0,00"},
        {"Saldo atual", "", "0,00"}, {"Somas", "0,00", "0,00"},
        {"Totais do dia 20/01/2024", "0,00", "0,00"}, {"Saldo anterior", "", "0,00"},
        {"Saldo atual", "", "0,00"}, {"Somas", "0,00", "0,00"},
        {"Totais do dia 05/02/2024", "0,00", "0,00"}, {"Saldo anterior", "", "0,00"},
        {"Saldo atual", "", "0,00"}, {"Somas", "0,00", "0,00"},
        {"Totais do dia 20/02/2024", "0,00", "0,00"}, {"Saldo anterior", "", "0,00"},
        {"Saldo atual", "", "0,00"}, {"Somas", "0,00", "0,00"}},
       {},
       {}},
  };
  const std::vector<const char*> scripts = {kCaixa, kCotas, kCotasMeioCentavo};
  FixtureDb f(scripts);
  std::unique_ptr<PgSchema> schema;
  if (PgSchema::Available()) {
    schema = std::make_unique<PgSchema>("nrwmeiocentavo");
    auto conn = OpenConnection(schema->Uri());
    CreateSchema(*conn);
    for (const char* sql : scripts) conn->ExecuteScript(sql);
  }
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("sócio ") + c.Socio);
    const TParams params = {{"pCodigoEmpresa", "6"}, {"pContaCtb", "111;112"}, {"pDataInicial", "01/01/2024"},
                            {"pDataFinal", "29/02/2024"}, {"pBasePerc", "1"}, {"pCodigoSocio", c.Socio},
                            {"pTotalizacaoMensal", "1"}};
    std::vector<std::string> bancos = {f.Path};
    if (schema) bancos.push_back(schema->Uri());
    for (const std::string& banco : bancos) {
      SCOPED_TRACE(banco);
      const TPrintResult r = PrintModule("nRptRuralCashBook", banco, params);
      ASSERT_FALSE(r.Log.Pages.empty());
      std::vector<std::string> linhas;
      for (const PrintedSection& s : PrintedSections(r.Log))
        if (s.Number == 8 && s["Et_ChaveDet"] != "" && s["Et_ChaveDet"] != "<absent>")
          linhas.push_back(s["EtqDebito"] + "|" + s["EtqCredito"]);
      EXPECT_EQ(linhas, c.Linhas);
      EXPECT_EQ(Fechamentos(r.Log), c.Fechamentos);
      EXPECT_EQ(BalancetesDoLivro(r.Log), c.Balancetes);
      std::set<std::vector<std::string>> cabecalhos;
      for (const PrintedSection& s : PrintedSections(r.Log))
        if (s.Number == 1 && s["EtqTitulo"] == "Balancete de Verificação") cabecalhos.insert({s["EtqCotas1"], s["EtqCotas2"]});
      EXPECT_EQ(cabecalhos, c.Cabecalhos);
    }
  }
  // Printed by itself with no share ("pPercentualCotas" blank) the trial
  // balance shows the company's figures; with a share of 0 its lines are
  // 0,00 where it lists them.
  const TParams balancete = {{"pCodigoEmpresa", "6"}, {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"},
                             {"pImpSaldoZero", "1"}};
  auto caixa = [&](const TParams& p) {
    for (const PrintedSection& s : PrintedSections(f.Print("nRptTrialBalances", p).Log))
      if (s.Number == 10 && s["EtqContaDIS"] == "111") return std::vector<std::string>{s["EtqR5"], s["EtqR6"], s["EtqR7"], s["EtqR8"]};
    return std::vector<std::string>{};
  };
  EXPECT_EQ(caixa(balancete), (std::vector<std::string>{"100,05", "846,25", "0,05", "946,25"}));
  EXPECT_EQ(caixa(MesclarParams(balancete, {{"pPercentualCotas", "0"}})),
            (std::vector<std::string>{"0,00", "0,00", "0,00", "0,00"}));
  EXPECT_EQ(caixa(MesclarParams(balancete, {{"pPercentualCotas", "70"}})),
            (std::vector<std::string>{"70,04", "592,38", "0,04", "662,38"}));
}
