// The statement-line utility: the print rule of a line by its balance and
// movement, the title-only lines, and the regime rule by the company's tax
// regime in force at the statement's date.
#include <gtest/gtest.h>

#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nutildemonstcontabil.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;
namespace U = Nutildemonstcontabil_u;

namespace {

TEST(UtilDemonstContabil, RegraDeImpressaoPeloSaldo) {
  struct TCaso {
    int Regra;
    double Saldo, Movimento;
    bool Imprime;
  };
  const TCaso casos[] = {
      {1, 0, 0, true},      {7, 0, 0, true},        {2, 0, 0, false},     {2, 0.004, 0, false},
      {2, -0.01, 0, true},  {2, 0, 12.5, true},     {3, 0.01, 0, true},   {3, 0, 5, false},
      {4, 0, 0, true},      {4, -0.01, 0, false},   {5, -3, 0, true},     {5, 0, -3, false},
      {6, 0.004, 0, true},  {6, 0.01, 0, false},    {0, 100, 100, false}, {8, 100, 0, false},
      {-1, 100, 0, false},
  };
  TnUtilDemonstContabil u;
  for (const TCaso& c : casos)
    EXPECT_EQ(u.PossoImprimirPeloSaldo(c.Regra, c.Saldo, c.Movimento), c.Imprime)
        << c.Regra << " " << c.Saldo << " " << c.Movimento;
  EXPECT_TRUE(u.SomenteTitulo(U::kImprimirTitulo));
  EXPECT_FALSE(u.SomenteTitulo(U::kImprimirSempre));
}

// The regime in force at the date: the latest start on or before it; a
// company without one takes only the lines for every regime; a regime the
// caller hands over wins over the database's.
TEST(UtilDemonstContabil, RegimeDaEmpresaNaData) {
  TempDir dir;
  auto conn = CreateSchemaDb(dir / "regime.sqlite");
  conn->ExecuteScript(
      "insert into EMPRESAREGIMETRIBUTARIO (CODIGOEMPRESA, DATAINICIOREGIME, REGIMETRIBUTARIO) values "
      "(1, '2022-01-01', 3), (1, '2024-01-01', 2), (2, '2023-06-01', 1);");
  nDMConexao::SetConnection(conn.get());
  struct TFim {
    ~TFim() { nDMConexao::SetConnection(nullptr); }
  } fim;
  struct TCaso {
    int Empresa;
    TDateTime Data;
    int Regime;
  };
  const TCaso casos[] = {
      {1, EncodeDate(2021, 12, 31), U::kRegimeNenhum},        {1, EncodeDate(2022, 1, 1), U::kRegimeSimplesNacional},
      {1, EncodeDate(2023, 12, 31), U::kRegimeSimplesNacional}, {1, EncodeDate(2024, 1, 1), U::kRegimeLucroPresumido},
      {2, EncodeDate(2024, 5, 1) + 0.75, U::kRegimeLucroReal},  {3, EncodeDate(2024, 5, 1), U::kRegimeNenhum},
  };
  TnUtilDemonstContabil u;
  for (const TCaso& c : casos) {
    u.CarregarRegimeEmpresa(c.Empresa, c.Data, VarArrayOf({}));
    EXPECT_EQ(u.Regime(), c.Regime) << c.Empresa << " " << DateToStr(c.Data);
    EXPECT_TRUE(u.PossoImprimirPeloRegime(0));
    EXPECT_EQ(u.PossoImprimirPeloRegime(U::kRegimeLucroPresumido), c.Regime == U::kRegimeLucroPresumido);
  }
  u.CarregarRegimeEmpresa(1, EncodeDate(2024, 5, 1));
  EXPECT_FALSE(u.PossoImprimirPeloRegime(U::kRegimeLucroReal));
  u.CarregarRegimeEmpresa(1, EncodeDate(2024, 5, 1), VarArrayOf({0, U::kRegimeLucroReal}));
  EXPECT_EQ(u.Regime(), U::kRegimeLucroReal);
  EXPECT_TRUE(u.PossoImprimirPeloRegime(U::kRegimeLucroReal));
  EXPECT_EQ(U::NomeRegime(U::kRegimeSimplesNacional), "Simples Nacional");
  EXPECT_EQ(U::NomeRegime(42), "");
}

}  // namespace
