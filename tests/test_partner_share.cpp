// A partner's share of an amount: the exact product of the percentage as
// stored (a double) and the amount in whole cents, over 100, the half cent
// away from zero, checked against decimal arithmetic on the percentage's
// exact decimal expansion (every double is a finite decimal), which shares
// nothing with the binary method of TParteCotas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace {

using namespace nrw;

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

// The percentage in its fewest digits reads back as the same double (what
// a book hands its trial balance), and one beyond 0 to 100 is refused
// quoting it so.
TEST(PartnerShare, PercentageTextReadsBackAndRefusalQuotesIt) {
  for (double p : {60.0, 0.0, 100.0, 100.0 / 3, 33.3333333333333, 100.0 / 7, 0.03, 1e-9}) {
    const std::string t = TParteCotas::TextoPercentual(p);
    double lido = -1;
    ASSERT_TRUE(TryStrToFloat(t, lido)) << t;
    EXPECT_EQ(lido, p) << t;
  }
  EXPECT_EQ(TParteCotas::TextoPercentual(60), "60");
  EXPECT_EQ(TParteCotas::TextoPercentual(100.0 / 3), "33,333333333333336");
  struct Recusa {
    double Percentual;
    const char* Mensagem;
  } recusas[] = {
      {150, "Percentual das cotas 150 fora de 0 a 100."},
      {100.0001, "Percentual das cotas 100,0001 fora de 0 a 100."},
      {-0.5, "Percentual das cotas -0,5 fora de 0 a 100."},
      {std::nan(""), "Percentual das cotas NaN fora de 0 a 100."},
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

}  // namespace
