// The statement-line utility of the financial statements (unit
// Nutildemonstcontabil_u, class TnUtilDemonstContabil): which lines of a
// statement layout print, by the line's print rule and balance and by the
// company's tax regime.
//
// Print rule of a line (DRE.IMPRIMIRCONTADRE), for the balance v under test:
//   1 always; 2 v <> 0 or movement in the period; 3 v > 0; 4 v >= 0;
//   5 v < 0; 6 v <= 0; 7 always, as a title without amounts; any other
//   value (0 or null included) never.
// Amounts count to the cent.
//
// Regime rule of a line (DRE.IMPCONTADREREGIME): 0 (or null) prints under
// every regime; a regime code (kRegime...) prints only for a company under
// that regime at the statement's date. The regimes of a company are the
// rows of EMPRESAREGIMETRIBUTARIO: the one in force at a date is the row
// with the latest DATAINICIOREGIME on or before it. A company without one
// prints only the lines of rule 0.
#pragma once
#include <string>

#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/core/variant.h"

namespace nrw {
namespace Nutildemonstcontabil_u {

// Tax regimes (EMPRESAREGIMETRIBUTARIO.REGIMETRIBUTARIO, DRE.IMPCONTADREREGIME).
inline constexpr int kRegimeNenhum = 0;
inline constexpr int kRegimeLucroReal = 1;
inline constexpr int kRegimeLucroPresumido = 2;
inline constexpr int kRegimeSimplesNacional = 3;
inline constexpr int kRegimeLucroArbitrado = 4;
inline constexpr int kRegimeImuneIsenta = 5;

// Print rules (DRE.IMPRIMIRCONTADRE).
inline constexpr int kImprimirSempre = 1;
inline constexpr int kImprimirDiferenteZero = 2;
inline constexpr int kImprimirPositivo = 3;
inline constexpr int kImprimirPositivoOuZero = 4;
inline constexpr int kImprimirNegativo = 5;
inline constexpr int kImprimirNegativoOuZero = 6;
inline constexpr int kImprimirTitulo = 7;

// The name of a regime ("Lucro Real"...), "" for an unknown code.
std::string NomeRegime(int regime);

}  // namespace Nutildemonstcontabil_u

class TnUtilDemonstContabil : public TObject {
public:
  TnUtilDemonstContabil() = default;

  // Loads the regime of the company in force at `data` (one statement).
  // `regimes`: when it holds values (an array of codes, or one code), they
  // are taken as the company's regime instead of the database's (the first
  // non-zero one); an empty array or Null reads the database.
  void CarregarRegimeEmpresa(int codigoEmpresa, TDateTime data, const Variant& regimes = Variant());
  int Regime() const { return FRegime; }
  int CodigoEmpresa() const { return FCodigoEmpresa; }

  // The line's print rule for the balance (and the period's movement).
  bool PossoImprimirPeloSaldo(int imprimirContaDre, double saldoAtual, double movimento) const;
  // The line's regime rule for the loaded company.
  bool PossoImprimirPeloRegime(int impContaDreRegime) const;
  // The line prints as a title, without amounts.
  bool SomenteTitulo(int imprimirContaDre) const;

private:
  int FCodigoEmpresa = 0;
  int FRegime = Nutildemonstcontabil_u::kRegimeNenhum;
};

}  // namespace nrw
