// A partner's share of an amount: the exact product of the percentage as
// stored (a double) and the amount in whole cents, over 100, the half cent
// away from zero, checked against decimal arithmetic on the percentage's
// exact decimal expansion (every double is a finite decimal), which shares
// nothing with the binary method of TParteCotas. Then the share as the
// reports print it: the trial balance with "pPercentualCotas", a partner's
// rural cash book and its monthly trial balances, and the refusals of a
// percentage that is none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/gerarsaldoctbindividual.h"
#include "tests/test_banco.h"
#include "tests/test_support.h"

namespace {

using namespace nrw;
using namespace nrwtest;

// a x b, both decimal digit strings.
std::string Multiplicar(const std::string& a, const std::string& b) {
  std::vector<int> r(a.size() + b.size(), 0);
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;) {
      r[i + j + 1] += (a[i] - '0') * (b[j] - '0');
      r[i + j] += r[i + j + 1] / 10;
      r[i + j + 1] %= 10;
    }
  std::string s;
  for (int d : r)
    if (!(s.empty() && d == 0)) s.push_back(char('0' + d));
  return s.empty() ? "0" : s;
}

// The share of `centavos` at `percentual`, in decimal: the percentage's
// exact expansion (glibc prints a double's exact digits) times the cents,
// then the point moved two places more, the half cent away from zero.
int64_t ParteDecimal(double percentual, int64_t centavos) {
  std::vector<char> texto(1400);
  std::snprintf(texto.data(), texto.size(), "%.1200f", percentual);
  std::string t = texto.data();
  const std::size_t ponto = t.find('.');
  std::string frac = t.substr(ponto + 1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  const std::string digitos = t.substr(0, ponto) + frac;
  const uint64_t m = centavos < 0 ? 0 - uint64_t(centavos) : uint64_t(centavos);
  std::string produto = Multiplicar(digitos, std::to_string(m));
  const std::size_t escala = frac.size() + 2;
  if (produto.size() <= escala) produto.insert(0, escala + 1 - produto.size(), '0');
  const std::string inteiro = produto.substr(0, produto.size() - escala);
  int64_t v = std::stoll(inteiro);
  if (produto[produto.size() - escala] >= '5') ++v;
  return centavos < 0 ? -v : v;
}

// Hand-checked shares: the percentage as a user or the ledger stores it,
// the amount, the share.
TEST(PartnerShare, HandCheckedCases) {
  struct Caso {
    double Percentual;
    int64_t Centavos, Parte;
    const char* Porque;
  } casos[] = {
      // 33,3333333333333 stored is 0,33333333333333298...% of each real:
      // 581.422,67 x it = 193.807,5566666665 -> 193.807,56 (the share of a
      // percentage cut to a millionth, 33,333333, is 193.807,55).
      {33.3333333333333, 58142267, 19380756, "a third typed, 1106's opening"},
      // 3.000.000,00 x it = 999.999,9999999 -> 1.000.000,00 (999.999,99 cut).
      {33.3333333333333, 300000000, 100000000, "a third typed, three millions"},
      // 9.999.999.999.999,99 x it = 3.333.333.333.333,33 less 0,0000033 -> ,33.
      {33.3333333333333, 999999999999999, 333333333333333, "a third typed, the largest amount"},
      // 100/3 stored is 33,333333333333336: a hair above a third.
      {100.0 / 3, 300000000, 100000000, "a third stored, three millions"},
      {100.0 / 3, 999999999999999, 333333333333333, "a third stored, the largest amount"},
      {100.0 / 3, 1, 0, "a third of a cent"},
      {100.0 / 3, 2, 1, "a third of two cents is 0,67 of a cent"},
      // 100/7 stored is 14,285714285714286: of the largest amount
      // 1.428.571.428.571,4285714... -> ,43.
      {100.0 / 7, 999999999999999, 142857142857143, "a seventh, the largest amount"},
      {100.0 / 7, 7, 1, "a seventh of seven cents"},
      {100.0 / 7, 35, 5, "a seventh of 35 cents"},
      {100.0 / 7, -35, -5, "a seventh of 35 cents, credited"},
      // 70 % of 846,25 is 592,375: the half cent goes up (the double
      // product 592,37499... would go down).
      {70, 84625, 59238, "half a cent, away from zero"},
      {70, -84625, -59238, "half a cent, away from zero, credited"},
      {50, 1, 1, "half of a cent"},
      {50, -3, -2, "half of three cents, credited"},
      // 0,03 stored is 0,0299999999999999988898...: of 50,00 it is 1,4999...
      // cents, not the 1,5 its decimal text says.
      {0.03, 5000, 1, "a percentage stored a hair below its text"},
      // 0,07 stored is 0,070000000000000006661...: of 50,00, 3,5000...01.
      {0.07, 5000, 4, "a percentage stored a hair above its text"},
      {0, 999999999999999, 0, "nothing"},
      {100, -999999999999999, -999999999999999, "the whole"},
      {99.99999999999999, 999999999999999, 999999999999999, "nearly the whole"},
      {1e-300, 999999999999999, 0, "next to nothing"},
      {std::numeric_limits<double>::denorm_min(), 999999999999999, 0, "the least double"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Porque);
    EXPECT_EQ(TParteCotas(c.Percentual).De(c.Centavos), c.Parte);
    EXPECT_EQ(ParteDecimal(c.Percentual, c.Centavos), c.Parte);
  }
  EXPECT_TRUE(TParteCotas(100).Inteira());
  EXPECT_FALSE(TParteCotas(99.99999999999999).Inteira());
}

// Over the whole range of amounts (to 9.999.999.999.999,99 either way, and
// beyond, to 64 bits) and of percentages (any double from 0 to 100, and the
// ones a user types with up to 13 decimals), the share is the decimal one.
TEST(PartnerShare, EqualsTheExactFractionOverTheWholeRange) {
  std::mt19937_64 gerador(20240131);
  std::uniform_real_distribution<double> qualquer(0.0, 100.0);
  std::uniform_int_distribution<int> casas(0, 13), expoente(0, 15);
  std::uniform_int_distribution<int64_t> digitos(0, std::numeric_limits<int64_t>::max());
  auto percentual = [&](int i) {
    if (i % 3 == 0) return qualquer(gerador);
    // Typed: a number of 0 to 13 decimals, read as the ledger reads it.
    const int n = casas(gerador);
    const double v = std::round(qualquer(gerador) * std::pow(10.0, n)) / std::pow(10.0, n);
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.*f", n, v);
    return std::strtod(texto, nullptr);
  };
  auto centavos = [&](int i) -> int64_t {
    // Every magnitude alike: 1 to 16 digits, then a few of 64 bits.
    const int64_t limite = i % 50 == 0 ? std::numeric_limits<int64_t>::max() / 2
                                       : static_cast<int64_t>(std::pow(10.0, expoente(gerador) + 1)) - 1;
    const int64_t v = digitos(gerador) % (limite + 1);
    return (i & 1) ? -v : v;
  };
  const int64_t extremos[] = {0, 1, -1, 5, 50, 999999999999999, -999999999999999, 500000000000000};
  for (int i = 0; i < 20000; ++i) {
    const double p = percentual(i);
    const TParteCotas cotas(p);
    for (int64_t c : {centavos(i), extremos[i % 8]}) {
      ASSERT_EQ(cotas.De(c), ParteDecimal(p, c)) << TParteCotas::TextoPercentual(p) << " % de " << c;
    }
  }
}

// The percentage handed from a report to another reads back as the same
// double; as a page or a message shows it, in the fewest digits up to 15
// that name the stored value (a stored third is 33,333333333333336 to the
// last bit, and shows as a database shows it); one beyond 0 to 100 is
// refused quoting it so.
TEST(PartnerShare, PercentageTextReadsBackAndRefusalQuotesIt) {
  for (double p : {60.0, 0.0, 100.0, 100.0 / 3, 33.3333333333333, 100.0 / 7, 0.03, 1e-9}) {
    const std::string t = TParteCotas(p).TextoExato();
    double lido = -1;
    ASSERT_TRUE(TryStrToFloat(t, lido)) << t;
    EXPECT_EQ(lido, p) << t;
  }
  EXPECT_EQ(TParteCotas(100.0 / 3).TextoExato(), "33,333333333333336");
  const std::pair<double, const char*> mostrados[] = {
      {60, "60"}, {100.0 / 3, "33,3333333333333"}, {33.3333333333333, "33,3333333333333"},
      {12.5, "12,5"}, {0.03, "0,03"}, {100.0 / 7, "14,2857142857143"}, {1e308, "1E308"}};
  for (const auto& [p, texto] : mostrados) EXPECT_EQ(TParteCotas::TextoPercentual(p), texto) << p;
  struct Recusa {
    double Percentual;
    const char* Mensagem;
  } recusas[] = {
      {150, "Percentual das cotas 150 fora de 0 a 100."},
      {100.0001, "Percentual das cotas 100,0001 fora de 0 a 100."},
      {-0.5, "Percentual das cotas -0,5 fora de 0 a 100."},
      {std::nan(""), "Percentual das cotas NaN fora de 0 a 100."},
      {1e308, "Percentual das cotas 1E308 fora de 0 a 100."},
  };
  for (const Recusa& r : recusas) {
    try {
      TParteCotas c(r.Percentual);
      ADD_FAILURE() << r.Mensagem << " accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), r.Mensagem);
    }
  }
}

// ---------------------------------------------------------------- the reports

class PartnerShareDemo : public TSuiteComDemo<PartnerShareDemo, 4, 20000, ::testing::Test> {};

// Cents of a printed amount ("1.234,56", "(1.234,56)" negative, "" nothing).
int64_t Centavos(std::string t) {
  const bool negativo = !t.empty() && t.front() == '(';
  std::string d;
  for (char c : t)
    if (c >= '0' && c <= '9') d.push_back(c);
  const int64_t v = d.empty() ? 0 : std::stoll(d);
  return negativo ? -v : v;
}

int64_t Escalar(const std::string& db, const std::string& sql) {
  auto conn = OpenConnection(db);
  auto ds = conn->Query(sql, Variant());
  return ds->Fields(0)->IsNull() ? 0 : std::llround(ds->Fields(0)->AsFloat() * 100);
}

// An account's balance in cents before a day (entries and implanted
// balances, debit positive), and its debits and credits over a period.
int64_t SaldoAntes(const std::string& db, int empresa, int conta, const std::string& dia) {
  const std::string e = std::to_string(empresa), c = std::to_string(conta);
  return Escalar(db, "select (select coalesce(sum(VALORLCTOCTB), 0) from LCTOCTB where CODIGOEMPRESA = " + e +
                         " and CONTACTBDEB = " + c + " and DATALCTOCTB < '" + dia + "') - (select coalesce(sum(" +
                         "VALORLCTOCTB), 0) from LCTOCTB where CODIGOEMPRESA = " + e + " and CONTACTBCRED = " + c +
                         " and DATALCTOCTB < '" + dia + "') + (select coalesce(sum(case when NATUREZASALDO < 0 then "
                         "-VALORSALDO else VALORSALDO end), 0) from SALDOIMPLANTADO where CODIGOEMPRESA = " + e +
                         " and CONTACTB = " + c + " and CODIGOMOEDA in (0, 1) and DATASALDO < '" + dia + "')");
}
int64_t Lado(const std::string& db, int empresa, int conta, const char* coluna, const std::string& de,
             const std::string& ate) {
  return Escalar(db, "select sum(VALORLCTOCTB) from LCTOCTB where CODIGOEMPRESA = " + std::to_string(empresa) +
                         " and " + coluna + " = " + std::to_string(conta) + " and DATALCTOCTB between '" + de +
                         "' and '" + ate + "'");
}

// A trial balance's lines of one period: classification -> (kind, the four
// figures in cents).
struct TLinhaBalancete {
  std::string Conta, Tipo;
  std::vector<int64_t> Figuras;
};
std::map<std::string, std::map<std::string, TLinhaBalancete>> Balancetes(const TPrintLog& log) {
  std::map<std::string, std::map<std::string, TLinhaBalancete>> out;
  std::string periodo;
  for (const PrintedSection& s : PrintedSections(log)) {
    if (s.Number == 1) periodo = s["EtqTitulo"] == "Balancete de Verificação" ? s["EtqPeriodo"] : "";
    if (periodo.empty() || s.Number != 10 || s["EtqContaDIS"] == "<absent>") continue;
    const std::string d = s["EdtDescrDIS"];
    out[periodo][d.substr(0, d.find(' '))] = {
        s["EtqContaDIS"], s["EtqTipoDIS"],
        {Centavos(s["EtqR5"]), Centavos(s["EtqR6"]), Centavos(s["EtqR7"]), Centavos(s["EtqR8"])}};
  }
  return out;
}

// Each synthetic line of a trial balance is the sum of the lines printed
// under it (the nearest printed line above each one is its parent).
void ConferirSinteticas(const std::map<std::string, TLinhaBalancete>& linhas, const std::string& periodo) {
  std::map<std::string, std::vector<int64_t>> somas;
  for (const auto& [classif, l] : linhas) {
    std::string pai = classif;
    while (pai.find('.') != std::string::npos) {
      pai.erase(pai.rfind('.'));
      if (!linhas.count(pai)) continue;
      std::vector<int64_t>& s = somas[pai];
      s.resize(4);
      for (int i = 0; i < 4; ++i) s[i] += l.Figuras[i];
      break;
    }
  }
  int conferidas = 0;
  for (const auto& [classif, l] : linhas)
    if (l.Tipo == "S" && somas.count(classif)) {
      ++conferidas;
      EXPECT_EQ(l.Figuras, somas[classif]) << periodo << " " << classif;
    }
  EXPECT_GT(conferidas, 5) << periodo;
}

// The trial balance of a third typed as a user types it: each account's
// figures are the exact shares of its own (1106's balance of 581.422,67
// opens at 193.807,56, where a percentage cut to a millionth gave
// 193.807,55), each synthetic line the sum of the lines under it, and the
// page says whose share it is not but how much.
TEST_F(PartnerShareDemo, TrialBalanceOfAThirdTakesEachAccountsExactShare) {
  const double terco = 33.3333333333333;
  const TPrintResult r = PrintModule("nRptTrialBalances", Db,
                                     {{"pCodigoEmpresa", "1"}, {"pDataInicial", "01/01/2024"},
                                      {"pDataFinal", "31/01/2024"}, {"pPercentualCotas", "33.3333333333333"},
                                      {"pIncluiCodReduz", "1"}, {"pIncluiClassif", "1"}});
  const auto b = Balancetes(r.Log);
  ASSERT_EQ(b.size(), 1u);
  const auto& linhas = b.begin()->second;
  ASSERT_EQ(SaldoAntes(Db, 1, 1106, "2024-01-01"), 58142267);
  // The cash, the bank accounts: before, debits, credits, after.
  for (int conta : {1102, 1103, 1105, 1106, 1107}) {
    SCOPED_TRACE(conta);
    const TLinhaBalancete* l = nullptr;
    for (const auto& [classif, x] : linhas)
      if (x.Conta == std::to_string(conta)) l = &x;
    ASSERT_TRUE(l);
    const int64_t ant = ParteDecimal(terco, SaldoAntes(Db, 1, conta, "2024-01-01")),
                  deb = ParteDecimal(terco, Lado(Db, 1, conta, "CONTACTBDEB", "2024-01-01", "2024-01-31")),
                  cred = ParteDecimal(terco, Lado(Db, 1, conta, "CONTACTBCRED", "2024-01-01", "2024-01-31"));
    EXPECT_EQ(l->Figuras, (std::vector<int64_t>{ant, deb, cred, ant + deb - cred}));
  }
  for (const auto& [classif, l] : linhas)
    if (l.Conta == "1106") {
      EXPECT_EQ(l.Figuras[0], 19380756);
    }
  ConferirSinteticas(linhas, b.begin()->first);
  for (const PrintedSection& s : PrintedSections(r.Log))
    if (s.Number == 1) {
      EXPECT_EQ(s["EtqCotas1"], "Participação nas cotas: 33,3333333333333 %");
      EXPECT_EQ(s["EtqCotas2"], "<absent>");
    }
}

// Partner 1 of company 1 holds 60 %. His book of the cash (1102) and the
// petty cash (1103) opens at the shares of their balances, 7.673,35 +
// 16.447,16 = 24.120,51 (60 % of their sum is 24.120,52), and each month
// opens and closes where the two accounts of its trial balance add up
// (February closes at 20.844,60); the trial balance's pages name him and
// his share, as the book's do.
TEST_F(PartnerShareDemo, PartnersBookAndItsTrialBalancesAgreeEachMonth) {
  const int64_t caixa = SaldoAntes(Db, 1, 1102, "2024-01-01"), fundo = SaldoAntes(Db, 1, 1103, "2024-01-01");
  ASSERT_EQ(ParteDecimal(60, caixa), 767335);
  ASSERT_EQ(ParteDecimal(60, fundo), 1644716);
  const TPrintResult r = PrintModule("nRptRuralCashBook", Db,
                                     {{"pCodigoEmpresa", "1"}, {"pBasePerc", "1"}, {"pCodigoSocio", "1"},
                                      {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/03/2024"},
                                      {"pTotalizacaoMensal", "1"}});
  // The book's first balance and last of each month ("mm/yyyy"), in cents.
  std::map<std::string, std::pair<int64_t, int64_t>> livro;
  std::string dia;
  std::set<std::vector<std::string>> quem;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 13) quem.insert({s["EtqSocio"], s["EtqCNPJ"]});
    if (s.Number == 1 && s["EtqTitulo"] == "Balancete de Verificação") quem.insert({s["EtqCotas1"], s["EtqCotas2"]});
    if (s.Number != 8) continue;
    const std::string h = s["EtqHistorico"];
    if (h.rfind("Totais do dia ", 0) == 0) dia = h.substr(h.size() - 7);
    const std::string mes = dia;
    if (h == "Saldo anterior" && !livro.count(mes)) livro[mes].first = Centavos(s["EtqDebito"]) - Centavos(s["EtqCredito"]);
    if (h == "Saldo atual") livro[mes].second = Centavos(s["EtqCredito"]) - Centavos(s["EtqDebito"]);
  }
  EXPECT_EQ(quem, (std::set<std::vector<std::string>>{
                      {"Roberto Almeida Prado", "CPF: 804.400.374-68 – Participação nas cotas: 60 %"},
                      {"Sócio: Roberto Almeida Prado", "CPF: 804.400.374-68 – Participação nas cotas: 60 %"}}));
  ASSERT_EQ(livro.size(), 3u);
  EXPECT_EQ(livro["01/2024"].first, 2412051);
  EXPECT_EQ(livro["02/2024"].second, 2084460);
  const std::map<std::string, std::string> periodos = {{"01/2024", "Período: 01/01/2024 a 31/01/2024"},
                                                       {"02/2024", "Período: 01/02/2024 a 29/02/2024"},
                                                       {"03/2024", "Período: 01/03/2024 a 31/03/2024"}};
  const auto b = Balancetes(r.Log);
  for (const auto& [mes, periodo] : periodos) {
    SCOPED_TRACE(mes);
    ASSERT_TRUE(b.count(periodo));
    const auto& linhas = b.at(periodo);
    int64_t abre = 0, fecha = 0;
    for (const auto& [classif, l] : linhas)
      if (l.Conta == "1102" || l.Conta == "1103") abre += l.Figuras[0], fecha += l.Figuras[3];
    EXPECT_EQ(livro[mes], std::make_pair(abre, fecha));
    ConferirSinteticas(linhas, periodo);
  }
}

// A month's trial balance of a partner's book (60 %, from the month's first
// day, company 1, February 2024) asks the balance provider to share only the
// book's cash accounts entry by entry: their debits and credits are the sums
// of their entries' shares, every other account's are the shares of its
// month's sums, and the run reads those accounts' movement from the stored
// sums, the entries of the cash accounts alone one by one (the rows it
// reads beyond a run without a share are their entries' sides).
TEST_F(PartnerShareDemo, MonthOfAPartnersBookReadsOnlyTheCashEntriesOneByOne) {
  TConexaoAtual conn(Db);
  Nctbsfuncoes_u::LimparFiltroLctoCtb();
  auto rodar = [&](const std::vector<std::pair<std::string, std::string>>& extra) {
    std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbIndividual", nullptr));
    for (const auto& [n, v] : std::vector<std::pair<std::string, std::string>>{
             {"pCodigoEmpresa", "1"}, {"pDataInicial", "01/02/2024"}, {"pDataFinal", "29/02/2024"}})
      dm->Param(n)->SetValue(v);
    for (const auto& [n, v] : extra) dm->Param(n)->SetValue(v);
    dm->Executar();
    return dm;
  };
  auto figuras = [](TnDMPowerParam& dm, int conta) {
    TnClientDataSet* ds = dm.ClientDataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
      if (ds->FieldByName("CONTACTB")->AsInteger() == conta)
        return std::pair<int64_t, int64_t>(std::llround(ds->FieldByName("DEBITO")->AsFloat() * 100),
                                           std::llround(ds->FieldByName("CREDITO")->AsFloat() * 100));
    return std::pair<int64_t, int64_t>(-1, -1);
  };
  auto inteira = rodar({});
  auto socio = rodar({{"pPercentualCotas", "60"}, {"pInicioCotas", "01/02/2024"}, {"pContasCotasPorLancamento", "1102;1103"}});
  auto* p = dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(socio.get());
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->MovimentoArmazenado());
  // Each side's entries of an account in February, in cents.
  auto entradas = [&](int conta, const char* coluna) {
    std::vector<int64_t> v;
    auto ds = conn->Query("select VALORLCTOCTB from LCTOCTB where CODIGOEMPRESA = 1 and " + std::string(coluna) + " = " +
                              std::to_string(conta) + " and DATALCTOCTB between '2024-02-01' and '2024-02-29'",
                          Variant());
    for (ds->First(); !ds->Eof(); ds->Next()) v.push_back(std::llround(ds->Fields(0)->AsFloat() * 100));
    return v;
  };
  int64_t lados = 0;
  for (int conta : {1102, 1103, 1105, 1106}) {
    SCOPED_TRACE(conta);
    const std::vector<int64_t> deb = entradas(conta, "CONTACTBDEB"), cred = entradas(conta, "CONTACTBCRED");
    int64_t somaDeb = 0, somaCred = 0, partesDeb = 0, partesCred = 0;
    for (int64_t c : deb) somaDeb += c, partesDeb += ParteDecimal(60, c);
    for (int64_t c : cred) somaCred += c, partesCred += ParteDecimal(60, c);
    const bool caixa = conta == 1102 || conta == 1103;
    if (caixa) lados += int64_t(deb.size() + cred.size());
    ASSERT_GT(deb.size() + cred.size(), 1u);
    using TFiguras = std::pair<int64_t, int64_t>;
    const TFiguras esperadas =
        caixa ? TFiguras(partesDeb, partesCred) : TFiguras(ParteDecimal(60, somaDeb), ParteDecimal(60, somaCred));
    EXPECT_EQ(figuras(*socio, conta), esperadas);
  }
  EXPECT_EQ(p->LinhasLidasUltimaExecucao() -
                dynamic_cast<TnCtbDPGerarSaldoCtbIndividual*>(inteira.get())->LinhasLidasUltimaExecucao(),
            lados);
}

// A third stored as a program computes it (100/3, 33,333333333333336 to the
// last bit) shows on the book's pages and on its trial balance's as the
// database shows it, "33,3333333333333 %"; the book and its trial balance
// still agree to the cent, each taking the share of the stored value.
TEST_F(PartnerShareDemo, StoredThirdShowsAsTheDatabaseShowsIt) {
  TempDir t;
  const std::string db = t / "terco.sqlite";
  std::filesystem::copy_file(Db, db);
  OpenConnection(db)->Execute("update SOCIO set PERCENTCOTAS = 100.0 / 3 where CODIGOEMPRESA = 1 and CODIGOSOCIO = 1",
                              Variant());
  const TPrintResult r = PrintModule("nRptRuralCashBook", db,
                                     {{"pCodigoEmpresa", "1"}, {"pBasePerc", "1"}, {"pCodigoSocio", "1"},
                                      {"pDataInicial", "01/01/2024"}, {"pDataFinal", "31/01/2024"},
                                      {"pTotalizacaoMensal", "1"}});
  std::set<std::string> partes;
  int64_t abre = 0;
  bool primeiro = true;
  for (const PrintedSection& s : PrintedSections(r.Log)) {
    if (s.Number == 13) partes.insert(s["EtqCNPJ"]);
    if (s.Number == 1 && s["EtqTitulo"] == "Balancete de Verificação") partes.insert(s["EtqCotas2"]);
    if (s.Number == 8 && s["EtqHistorico"] == "Saldo anterior" && primeiro)
      abre = Centavos(s["EtqDebito"]) - Centavos(s["EtqCredito"]), primeiro = false;
  }
  EXPECT_EQ(partes, (std::set<std::string>{"CPF: 804.400.374-68 – Participação nas cotas: 33,3333333333333 %"}));
  const auto b = Balancetes(r.Log);
  ASSERT_EQ(b.size(), 1u);
  int64_t caixas = 0;
  for (const auto& [classif, l] : b.begin()->second)
    if (l.Conta == "1102" || l.Conta == "1103") caixas += l.Figuras[0];
  EXPECT_EQ(abre, caixas);
  EXPECT_EQ(abre, ParteDecimal(100.0 / 3, SaldoAntes(Db, 1, 1102, "2024-01-01")) +
                      ParteDecimal(100.0 / 3, SaldoAntes(Db, 1, 1103, "2024-01-01")));
}

// A percentage that is none is refused before the run, naming company and
// partner (a blank one would print every amount 0,00), and so is one beyond
// 0 to 100, quoted as stored; the trial balance's quotes it as given.
TEST_F(PartnerShareDemo, PercentageThatIsNoneIsRefusedNamingWhose) {
  struct Caso {
    const char* Sql;
    std::string Args, Mensagem;
  } casos[] = {
      {"update SOCIO set PERCENTCOTAS = null where CODIGOEMPRESA = 2 and CODIGOSOCIO = 1",
       "nRptRuralCashBook -p pCodigoEmpresa=1-2 -p pBasePerc=1 -p pCodigoSocio=1",
       "Empresa 2, sócio 1: Percentual das cotas não informado."},
      {"update SOCIO set PERCENTCOTAS = 150 where CODIGOEMPRESA = 1 and CODIGOSOCIO = 1",
       "nRptRuralCashBook -p pCodigoEmpresa=1 -p pBasePerc=1 -p pCodigoSocio=1 -p pTotalizacaoMensal=1",
       "Empresa 1, sócio 1: Percentual das cotas 150 fora de 0 a 100."},
      {"update SOCIO set PERCENTCOTAS = 100.0000001 where CODIGOEMPRESA = 1 and CODIGOSOCIO = 1",
       "nRptRuralCashBook -p pCodigoEmpresa=1 -p pBasePerc=1 -p pCodigoSocio=1",
       "Empresa 1, sócio 1: Percentual das cotas 100,0000001 fora de 0 a 100."},
      {"update SOCIO set PERCENTCOTAS = 1e308 where CODIGOEMPRESA = 1 and CODIGOSOCIO = 1",
       "nRptRuralCashBook -p pCodigoEmpresa=1 -p pBasePerc=1 -p pCodigoSocio=1",
       "Empresa 1, sócio 1: Percentual das cotas 1E308 fora de 0 a 100."},
      {"", "nRptTrialBalances -p pCodigoEmpresa=1 -p pPercentualCotas=100.0001",
       "Parâmetro \"pPercentualCotas\" inválido: \"100.0001\". O percentual das cotas vai de 0 a 100."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.Mensagem);
    TempDir t;
    const std::string db = t / "demo.sqlite", saida = t / "saida.txt";
    std::filesystem::copy_file(Db, db);
    if (*c.Sql) OpenConnection(db)->Execute(c.Sql, Variant());
    const CmdResult r = RunCmd(Nrw() + " print " + c.Args + " -p pDataInicial=01/01/2024 -p pDataFinal=31/01/2024 --db " +
                               Quote(db) + " --format text -o " + Quote(saida));
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find(c.Mensagem), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(saida));
  }
}

}  // namespace
