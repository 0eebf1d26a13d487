/*
 * Decides whether a statement line prints, through two independent tests, one on its balance and
 * one on the company's tax regime. CarregarRegimeEmpresa has to run before the regime test, which
 * compares against the stored FRegime; the balance test depends on its arguments alone.
 */
#include "host/ledger/nutildemonstcontabil.h"

#include <cmath>

#include "host/core/centavos.h"
#include "host/data/nutildb.h"

namespace nrw {
namespace Nutildemonstcontabil_u {

std::string NomeRegime(int regime) {
  switch (regime) {
    case kRegimeLucroReal: return "Lucro Real";
    case kRegimeLucroPresumido: return "Lucro Presumido";
    case kRegimeSimplesNacional: return "Simples Nacional";
    case kRegimeLucroArbitrado: return "Lucro Arbitrado";
    case kRegimeImuneIsenta: return "Imune/Isenta";
    default: return "";
  }
}

}  // namespace Nutildemonstcontabil_u

namespace {

int64_t Centavos(double v) {
  return ValorEmCentavos(v, [] { return std::string("saldo de uma conta da demonstração"); });
}

}  // namespace

void TnUtilDemonstContabil::CarregarRegimeEmpresa(int codigoEmpresa, TDateTime data, const Variant& regimes) {
  FCodigoEmpresa = codigoEmpresa;
  // Cleared first, so a company with no regime row does not inherit the previous company's.
  FRegime = Nutildemonstcontabil_u::kRegimeNenhum;
  if (regimes.IsArray()) {
    // Stops at the first non-zero code: null, 0, 3, 1 gives 3.
    for (std::size_t i = 0; i < regimes.ArrayCount() && FRegime == 0; ++i)
      if (!regimes[i].IsNull()) FRegime = regimes[i].AsInteger();
    // An array holding just zeros or nulls still ends here with regime 0, without reading the
    // database.
    if (regimes.ArrayCount() > 0) return;
  } else if (!regimes.IsNull()) {
    FRegime = regimes.AsInteger();
    return;
  }
  // With regimes starting on 01/01/2020 and 01/01/2023, a date of 30/06/2022 picks the first.
  // DateOf drops the time so that whole days are compared.
  auto ds = Nutildb::Query(
      "select R.REGIMETRIBUTARIO from EMPRESAREGIMETRIBUTARIO R where R.CODIGOEMPRESA = :pCodigoEmpresa and "
      "R.DATAINICIOREGIME = (select max(R2.DATAINICIOREGIME) from EMPRESAREGIMETRIBUTARIO R2 "
      "where R2.CODIGOEMPRESA = :pCodigoEmpresa and R2.DATAINICIOREGIME <= :pData)",
      VarArrayOf({codigoEmpresa, Variant::Date(DateOf(data))}));
  if (!ds->IsEmpty() && !ds->Fields(0)->IsNull()) FRegime = ds->Fields(0)->AsInteger();
}

bool TnUtilDemonstContabil::PossoImprimirPeloSaldo(int imprimirContaDre, double saldoAtual, double movimento) const {
  namespace U = Nutildemonstcontabil_u;
  const int64_t v = Centavos(saldoAtual);
  switch (imprimirContaDre) {
    case U::kImprimirSempre:
    case U::kImprimirTitulo: return true;
    // The one rule that looks at movement: a balance of 0 with a movement of 50 still prints.
    case U::kImprimirDiferenteZero: return v != 0 || Centavos(movimento) != 0;
    case U::kImprimirPositivo: return v > 0;
    case U::kImprimirPositivoOuZero: return v >= 0;
    case U::kImprimirNegativo: return v < 0;
    case U::kImprimirNegativoOuZero: return v <= 0;
    default: return false;
  }
}

bool TnUtilDemonstContabil::PossoImprimirPeloRegime(int impContaDreRegime) const {
  // While FRegime is 0, lines tied to a specific regime are all refused.
  return impContaDreRegime == Nutildemonstcontabil_u::kRegimeNenhum || impContaDreRegime == FRegime;
}

bool TnUtilDemonstContabil::SomenteTitulo(int imprimirContaDre) const {
  return imprimirContaDre == Nutildemonstcontabil_u::kImprimirTitulo;
}

}  // namespace nrw
